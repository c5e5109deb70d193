#pragma once

#include <QDialog>

class QLineEdit;
class QPushButton;

namespace lumora {

// The URL dialog of New URL and Edit: one address of up to 2048 characters. It checks nothing;
// the caller decides what a saved address means.
class TForm3 final : public QDialog {
    Q_OBJECT
public:
    explicit TForm3(const QString& caption, QWidget* parent = nullptr);

    bool saved() const { return saved_; }
    QLineEdit* Edit1 = nullptr;
    QPushButton* Button1 = nullptr; // "Save"
    QPushButton* Button2 = nullptr; // "Cancel"

    void Button1Click();
    void Button2Click();

private:
    bool saved_ = false;
};

} // namespace lumora
