#pragma once

#include "workbench/store/capturesettings.h"

#include <QDialog>
#include <functional>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTabWidget;

namespace lumora {

class UserMessages;

// The "Options" dialog: screenshot size, update and proxy settings. It edits the settings in
// memory directly, keeps a snapshot of the capture values to undo them, and has them written by
// `write` on Ok and Apply. Closing it by its close box leaves the changes in memory unwritten.
class TForm2 final : public QDialog {
    Q_OBJECT
public:
    using SettingsWriter = std::function<void(const Settings&)>;
    using ScreenSize = std::function<QSize()>;

    TForm2(Settings& settings, SettingsWriter write, UserMessages& messages, ScreenSize screenSize,
           QWidget* parent = nullptr);

    QTabWidget* PageControl1 = nullptr;
    // "Screenshot"
    QGroupBox* GroupBox1 = nullptr; // " Screenshot Size: "
    QRadioButton* RadioButton1 = nullptr;
    QRadioButton* RadioButton2 = nullptr;
    QRadioButton* RadioButton3 = nullptr;
    QRadioButton* RadioButton4 = nullptr;
    QRadioButton* RadioButton5 = nullptr; // "Screen Size"
    QRadioButton* RadioButton6 = nullptr; // "Other"
    QLabel* Label2 = nullptr;             // "Width:"
    QLineEdit* Edit2 = nullptr;           // the text of UpDown2
    QSpinBox* UpDown2 = nullptr;
    QLabel* Label3 = nullptr; // "Height:"
    QLineEdit* Edit3 = nullptr;
    QSpinBox* UpDown3 = nullptr;
    // "Update"
    QLabel* Label1 = nullptr;   // "Threads: "
    QLineEdit* Edit1 = nullptr; // read-only, the text of UpDown1
    QSpinBox* UpDown1 = nullptr;
    QCheckBox* CheckBox2 = nullptr; // "Create Screenshot"
    QCheckBox* CheckBox3 = nullptr; // "Create Thumbnail"
    // "Proxy"
    QCheckBox* CheckBox1 = nullptr; // "Use Proxy Server"
    QLabel* Label37 = nullptr;
    QLineEdit* Edit8 = nullptr; // server
    QLabel* Label38 = nullptr;
    QLineEdit* Edit9 = nullptr; // port
    QLabel* Label39 = nullptr;
    QLineEdit* Edit10 = nullptr; // user name
    QLabel* Label40 = nullptr;
    QLineEdit* Edit11 = nullptr; // password, shown as "*"
    // "History"
    QSpinBox* HistoryCaptures = nullptr; // earlier captures kept per URL, 0: none
    QSpinBox* HistoryMiB = nullptr;      // the most the history of a project takes
    QPushButton* Button1 = nullptr;      // "Ok"
    QPushButton* Button2 = nullptr;      // "Cancel"
    QPushButton* Button3 = nullptr;      // "Apply"

    // The "History" page.
    QWidget* BuildHistoryPage();
    void RadioButtonClick(int choice); // RadioButton1Click to RadioButton6Click
    void Edit1Change();
    void Edit2Change();
    void Edit3Change();
    void CheckBox1Click();
    void CheckBox2Click();
    void CheckBox3Click();
    void Edit8Exit();
    void Edit9Change(); // after each key: ProxyPort follows the box
    // False when the port was refused: the focus is back in the box and the user was told.
    bool Edit9Exit();
    void Edit10Exit();
    void Edit11Exit();
    void TakePassword();
    void Button1Click(); // Ok
    void Button2Click(); // Cancel
    void Button3Click(); // Apply

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildLayout();
    void FormCreate();
    void LoadControls();
    void ShowScreenshotSize();
    void EnableSizeBoxes(bool enabled);
    void EnableProxyBoxes(bool enabled);
    // Enables "Apply" when any capture value differs from the snapshot.
    void UpdateApply();
    void WriteAndSnapshot();

    Settings& settings_;
    SettingsWriter write_;
    UserMessages& messages_;
    ScreenSize screenSize_;
    CaptureSettings snapshot_;
    // While the controls are filled from the settings, their handlers leave "Apply" alone.
    bool loading_ = false;
};

} // namespace lumora
