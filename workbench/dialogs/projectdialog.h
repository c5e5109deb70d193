#pragma once

#include "common/usermessages.h"

#include <QByteArray>
#include <QDialog>
#include <QList>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace lumora {

// The project dialog of New Project and Rename Project: a title of up to 128 characters and a
// description of up to 256. In "New Project:" mode a title that another project already has
// (trimmed, exact case) is refused with a message.
class TForm4 final : public QDialog {
    Q_OBJECT
public:
    // existingTitles: the trimmed titles of the catalogue's projects, for the duplicate test.
    TForm4(const QString& caption, QList<QByteArray> existingTitles, UserMessages& messages,
           QWidget* parent = nullptr);

    bool saved() const { return saved_; }
    QString title() const;       // trimmed
    QString description() const; // trimmed

    QLabel* Label1 = nullptr;
    QLineEdit* Edit1 = nullptr;
    QLabel* Label2 = nullptr;
    QPlainTextEdit* Memo1 = nullptr;
    QPushButton* Button1 = nullptr; // "Save"
    QPushButton* Button2 = nullptr; // "Cancel"

    void Button1Click();
    void Button2Click();
    void Edit1Exit();
    void Edit1KeyPress(); // Enter in the title box
    // True (after telling the user) when the title is taken in "New Project:" mode.
    bool IsDuplicateTitle();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool LeftForAnotherField(const QEvent* event) const;
    void LimitDescription();

    QList<QByteArray> existingTitles_;
    UserMessages& messages_;
    bool saved_ = false;
    bool testing_ = false;
};

} // namespace lumora
