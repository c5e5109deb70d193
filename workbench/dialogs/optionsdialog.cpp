#include "workbench/dialogs/optionsdialog.h"

#include "common/usermessages.h"

#include <QCheckBox>
#include <QEvent>
#include <QFocusEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

namespace lumora {
namespace {

const QString kPortRefused = QStringLiteral("Value must be between 1 and 65536");

// A spin box whose text box is one of the dialog's named edits.
class EditSpinBox final : public QSpinBox {
public:
    // With typed false the text is read-only, but the arrows still step the value.
    EditSpinBox(int minimum, int maximum, bool typed, QWidget* parent) : QSpinBox(parent) {
        setRange(minimum, maximum);
        lineEdit()->setReadOnly(!typed);
    }
    QLineEdit* edit() const { return lineEdit(); }
};

QPushButton* DialogButton(const QString& caption, QWidget* parent) {
    auto* button = new QPushButton(caption, parent);
    // Enter belongs to the proxy boxes, which move the focus with it.
    button->setAutoDefault(false);
    return button;
}

bool IsEnter(const QEvent* event) {
    if (event->type() != QEvent::KeyPress)
        return false;
    // Qt reports the main Enter key and the one on the keypad as two different keys.
    const int key = static_cast<const QKeyEvent*>(event)->key();
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

// Leaving a box for another control of the dialog; not the window losing its activation.
bool IsLeaving(const QEvent* event) {
    if (event->type() != QEvent::FocusOut)
        return false;
    // Opening a box's context menu gives a popup reason, and switching to another window an
    // activation reason. In both cases the user is still at work in the box, so its text is not
    // taken over yet.
    const Qt::FocusReason reason = static_cast<const QFocusEvent*>(event)->reason();
    return reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason;
}

} // namespace

// The settings and messages are held by reference and must outlive the dialog. Both functions must
// be callable: screenSize is already called during construction unless the stored size choice is
// "Other". BuildLayout has to run before FormCreate, which fills the widgets it makes.
TForm2::TForm2(Settings& settings, SettingsWriter write, UserMessages& messages, ScreenSize screenSize,
               QWidget* parent)
    : QDialog(parent), settings_(settings), write_(std::move(write)), messages_(messages),
      screenSize_(std::move(screenSize)) {
    setWindowTitle(QStringLiteral("Options"));
    // CustomizeWindowHint turns off the default title bar buttons, so the window gets just the
    // hints listed here.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::MSWindowsFixedSizeDialogHint);
    BuildLayout();
    FormCreate();
}

void TForm2::BuildLayout() {
    PageControl1 = new QTabWidget(this);
    PageControl1->tabBar()->setStyleSheet(QStringLiteral("QTabBar::tab { min-width: 80px; }"));

    auto* screenshot = new QWidget;
    GroupBox1 = new QGroupBox(QStringLiteral(" Screenshot Size: "), screenshot);
    RadioButton1 = new QRadioButton(QStringLiteral("640 x 480"), GroupBox1);
    RadioButton2 = new QRadioButton(QStringLiteral("800 x 600"), GroupBox1);
    RadioButton3 = new QRadioButton(QStringLiteral("1024 x 768"), GroupBox1);
    RadioButton4 = new QRadioButton(QStringLiteral("1280 x 960"), GroupBox1);
    RadioButton5 = new QRadioButton(QStringLiteral("Screen Size"), GroupBox1);
    RadioButton6 = new QRadioButton(QStringLiteral("Other"), GroupBox1);
    Label2 = new QLabel(QStringLiteral("Width:"), GroupBox1);
    auto* width = new EditSpinBox(kSmallestScreenshotSide, kLargestScreenshotSide, true, GroupBox1);
    UpDown2 = width;
    Edit2 = width->edit();
    Label3 = new QLabel(QStringLiteral("Height:"), GroupBox1);
    auto* height = new EditSpinBox(kSmallestScreenshotSide, kLargestScreenshotSide, true, GroupBox1);
    UpDown3 = height;
    Edit3 = height->edit();
    auto* sizes = new QGridLayout(GroupBox1);
    const QList<QRadioButton*> radios{RadioButton1, RadioButton2, RadioButton3,
                                      RadioButton4, RadioButton5, RadioButton6};
    for (int i = 0; i < radios.size(); ++i)
        sizes->addWidget(radios[i], i % 3, i / 3);
    sizes->addWidget(Label2, 0, 2);
    sizes->addWidget(UpDown2, 0, 3);
    sizes->addWidget(Label3, 1, 2);
    sizes->addWidget(UpDown3, 1, 3);
    sizes->setColumnStretch(1, 1);
    auto* screenshotLayout = new QVBoxLayout(screenshot);
    screenshotLayout->addWidget(GroupBox1);
    screenshotLayout->addStretch(1);

    auto* update = new QWidget;
    Label1 = new QLabel(QStringLiteral("Threads: "), update);
    auto* threads = new EditSpinBox(kFewestThreads, kMostThreads, false, update);
    UpDown1 = threads;
    Edit1 = threads->edit();
    CheckBox2 = new QCheckBox(QStringLiteral("Create Screenshot"), update);
    CheckBox3 = new QCheckBox(QStringLiteral("Create Thumbnail"), update);
    auto* updateLayout = new QGridLayout(update);
    updateLayout->addWidget(Label1, 0, 0);
    updateLayout->addWidget(UpDown1, 0, 1);
    updateLayout->addWidget(CheckBox2, 1, 0, 1, 3);
    updateLayout->addWidget(CheckBox3, 2, 0, 1, 3);
    updateLayout->setColumnStretch(2, 1);
    updateLayout->setRowStretch(3, 1);

    auto* proxy = new QWidget;
    CheckBox1 = new QCheckBox(QStringLiteral("Use Proxy Server"), proxy);
    Label37 = new QLabel(QStringLiteral("Proxy:"), proxy);
    Edit8 = new QLineEdit(proxy);
    Label38 = new QLabel(QStringLiteral("Port:"), proxy);
    Edit9 = new QLineEdit(proxy);
    Edit9->setMaxLength(5);
    // Only digits get in, typed or pasted.
    Edit9->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), Edit9));
    Edit9->setFixedWidth(60);
    Label39 = new QLabel(QStringLiteral("User Name:"), proxy);
    Edit10 = new QLineEdit(proxy);
    Label40 = new QLabel(QStringLiteral("Password:"), proxy);
    Edit11 = new QLineEdit(proxy);
    Edit11->setEchoMode(QLineEdit::Password);
    Edit11->setStyleSheet(QStringLiteral("QLineEdit { lineedit-password-character: 42; }"));
    auto* proxyLayout = new QGridLayout(proxy);
    proxyLayout->addWidget(CheckBox1, 0, 0, 1, 4);
    proxyLayout->addWidget(Label37, 1, 0);
    proxyLayout->addWidget(Edit8, 1, 1);
    proxyLayout->addWidget(Label38, 1, 2);
    proxyLayout->addWidget(Edit9, 1, 3);
    proxyLayout->addWidget(Label39, 2, 0);
    proxyLayout->addWidget(Edit10, 2, 1);
    proxyLayout->addWidget(Label40, 3, 0);
    proxyLayout->addWidget(Edit11, 3, 1);
    proxyLayout->setColumnStretch(1, 1);
    proxyLayout->setRowStretch(4, 1);

    PageControl1->addTab(screenshot, QStringLiteral("Screenshot"));
    PageControl1->addTab(update, QStringLiteral("Update"));
    PageControl1->addTab(proxy, QStringLiteral("Proxy"));
    PageControl1->addTab(BuildHistoryPage(), QStringLiteral("History"));

    Button1 = DialogButton(QStringLiteral("Ok"), this);
    Button2 = DialogButton(QStringLiteral("Cancel"), this);
    Button3 = DialogButton(QStringLiteral("Apply"), this);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(Button1);
    buttons->addWidget(Button2);
    buttons->addWidget(Button3);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(PageControl1, 1);
    layout->addLayout(buttons);
    setFixedSize(418, 243);

    for (int i = 0; i < radios.size(); ++i) {
        connect(radios[i], &QRadioButton::toggled, this, [this, choice = i + 1](bool on) {
            if (on)
                RadioButtonClick(choice);
        });
    }
    connect(UpDown1, &QSpinBox::valueChanged, this, &TForm2::Edit1Change);
    connect(UpDown2, &QSpinBox::valueChanged, this, &TForm2::Edit2Change);
    connect(UpDown3, &QSpinBox::valueChanged, this, &TForm2::Edit3Change);
    connect(CheckBox1, &QCheckBox::toggled, this, &TForm2::CheckBox1Click);
    connect(CheckBox2, &QCheckBox::toggled, this, &TForm2::CheckBox2Click);
    connect(CheckBox3, &QCheckBox::toggled, this, &TForm2::CheckBox3Click);
    connect(Edit9, &QLineEdit::textChanged, this, &TForm2::Edit9Change);
    for (QLineEdit* box : {Edit8, Edit9, Edit10, Edit11})
        box->installEventFilter(this);
    connect(Button1, &QPushButton::clicked, this, &TForm2::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &TForm2::Button2Click);
    connect(Button3, &QPushButton::clicked, this, &TForm2::Button3Click);
}

QWidget* TForm2::BuildHistoryPage() {
    auto* page = new QWidget;
    HistoryCaptures = new QSpinBox(page);
    HistoryCaptures->setRange(0, kMostHistoryCaptures);
    HistoryCaptures->setSpecialValueText(QStringLiteral("None"));
    HistoryMiB = new QSpinBox(page);
    HistoryMiB->setRange(1, kMostHistoryMiB);
    HistoryMiB->setSuffix(QStringLiteral(" MiB"));
    auto* layout = new QGridLayout(page);
    layout->addWidget(new QLabel(QStringLiteral("Earlier captures kept per URL:"), page), 0, 0);
    layout->addWidget(HistoryCaptures, 0, 1);
    layout->addWidget(new QLabel(QStringLiteral("At most per project:"), page), 1, 0);
    layout->addWidget(HistoryMiB, 1, 1);
    layout->setColumnStretch(2, 1);
    layout->setRowStretch(2, 1);
    connect(HistoryCaptures, &QSpinBox::valueChanged, this, [this](int value) {
        settings_.historyCaptures = value;
        UpdateApply();
    });
    connect(HistoryMiB, &QSpinBox::valueChanged, this, [this](int value) {
        settings_.historyMiB = value;
        UpdateApply();
    });
    return page;
}

void TForm2::FormCreate() {
    // The snapshot comes before LoadControls because loading can itself change the settings, for
    // example by bringing a scrSize of 0 up to 1. UpdateApply then compares the loaded state with
    // what was stored.
    snapshot_ = CaptureSettings::Of(settings_);
    LoadControls();
    PageControl1->setCurrentIndex(0);
    UpdateApply();
}

void TForm2::LoadControls() {
    loading_ = true;
    const QList<QRadioButton*> radios{RadioButton1, RadioButton2, RadioButton3,
                                      RadioButton4, RadioButton5, RadioButton6};
    const int choice = qBound(1, settings_.scrSize, 6);
    for (QRadioButton* radio : radios) {
        const QSignalBlocker quiet(radio);
        radio->setChecked(radio == radios[choice - 1]);
    }
    RadioButtonClick(choice);
    UpDown1->setValue(settings_.threadCount);
    CheckBox2->setChecked(settings_.createScr);
    CheckBox3->setChecked(settings_.createThumb);
    HistoryCaptures->setValue(settings_.historyCaptures);
    HistoryMiB->setValue(settings_.historyMiB);
    CheckBox1->setChecked(settings_.useProxy);
    EnableProxyBoxes(settings_.useProxy);
    Edit8->setText(settings_.proxyServer);
    Edit9->setText(settings_.proxyPort);
    Edit10->setText(settings_.proxyUser);
    Edit11->setText(settings_.proxyPassw);
    loading_ = false;
}

// The up-downs show the size without their change handlers: a screen larger than the up-downs'
// range must not become the width of "Other".
void TForm2::ShowScreenshotSize() {
    const QSignalBlocker quietWidth(UpDown2);
    const QSignalBlocker quietHeight(UpDown3);
    UpDown2->setValue(settings_.scrWidth);
    UpDown3->setValue(settings_.scrHeight);
}

void TForm2::EnableSizeBoxes(bool enabled) {
    for (QWidget* control : {static_cast<QWidget*>(Label2), static_cast<QWidget*>(Label3),
                             static_cast<QWidget*>(UpDown2), static_cast<QWidget*>(UpDown3)})
        control->setEnabled(enabled);
}

void TForm2::EnableProxyBoxes(bool enabled) {
    for (QWidget* control :
         std::initializer_list<QWidget*>{Label37, Edit8, Label38, Edit9, Label39, Edit10, Label40, Edit11})
        control->setEnabled(enabled);
}

// Stores the choice and brings scrWidth, scrHeight and the size boxes in line with it. The order
// differs by case: "Other" shows the size first and reads back what the boxes could hold, whereas
// a preset goes to the settings first and is then shown.
void TForm2::RadioButtonClick(int choice) {
    settings_.scrSize = choice;
    if (choice == 6) {
        ShowScreenshotSize();
        // "Other" keeps the present size as far as the up-downs can hold it.
        settings_.scrWidth = UpDown2->value();
        settings_.scrHeight = UpDown3->value();
        EnableSizeBoxes(true);
    } else {
        // The screen size is asked for at each call, so "Screen Size" follows the screen as it is
        // at that moment. A preset beyond the range of the boxes stays whole in the settings while
        // the boxes show their limit.
        const QSize size = ScreenshotPresetSize(choice, screenSize_());
        settings_.scrWidth = size.width();
        settings_.scrHeight = size.height();
        ShowScreenshotSize();
        EnableSizeBoxes(false);
    }
    UpdateApply();
}

void TForm2::Edit1Change() {
    // The box has the same upper limit, so qMin changes nothing as long as the two agree.
    settings_.threadCount = qMin(UpDown1->value(), kMostThreads);
    UpdateApply();
}

void TForm2::Edit2Change() {
    // Runs for changes made in the box itself, since ShowScreenshotSize blocks this signal. The
    // same holds for the height in Edit3Change.
    settings_.scrWidth = UpDown2->value();
    UpdateApply();
}

void TForm2::Edit3Change() {
    settings_.scrHeight = UpDown3->value();
    UpdateApply();
}

void TForm2::CheckBox1Click() {
    settings_.useProxy = CheckBox1->isChecked();
    // Disabled boxes keep their texts, so switching the proxy off and on again loses nothing.
    EnableProxyBoxes(settings_.useProxy);
    UpdateApply();
}

void TForm2::CheckBox2Click() {
    settings_.createScr = CheckBox2->isChecked();
    UpdateApply();
}

void TForm2::CheckBox3Click() {
    settings_.createThumb = CheckBox3->isChecked();
    UpdateApply();
}

void TForm2::Edit8Exit() {
    // The settings get the trimmed text, while the box goes on showing what was typed.
    settings_.proxyServer = Edit8->text().trimmed();
    UpdateApply();
}

void TForm2::Edit9Change() {
    // The port reaches the settings at every change of the text, which is why WriteAndSnapshot
    // does not read this box again.
    settings_.proxyPort = Edit9->text();
    UpdateApply();
}

bool TForm2::Edit9Exit() {
    if (!IsAcceptedProxyPort(Edit9->text())) {
        // The focus goes back before the message appears. If the message takes the activation from
        // this window, IsLeaving does not count that as leaving the box, so the check is not
        // started again by it.
        Edit9->setFocus();
        messages_.error(kPortRefused);
        return false;
    }
    settings_.proxyPort = Edit9->text().trimmed();
    UpdateApply();
    return true;
}

void TForm2::Edit10Exit() {
    settings_.proxyUser = Edit10->text().trimmed();
    UpdateApply();
}

void TForm2::Edit11Exit() {
    TakePassword();
    UpdateApply();
}

void TForm2::TakePassword() {
    // The comparison needs the old password, so it must come before the assignment. With an
    // unreadable password both sides are empty and the mark stays; typing "abc" makes them differ
    // and clears it.
    const QString typed = Edit11->text().trimmed();
    // A stored password that could not be opened shows empty; only a new one replaces it.
    if (typed != settings_.proxyPassw)
        settings_.proxyPasswUnreadable = false;
    settings_.proxyPassw = typed;
}

bool TForm2::eventFilter(QObject* watched, QEvent* event) {
    // Enter moves on: server -> port -> user name -> password -> server.
    const QList<QLineEdit*> ring{Edit8, Edit9, Edit10, Edit11};
    // Other watched objects give -1 and go to the base class unchanged.
    const qsizetype place = ring.indexOf(watched);
    if (place < 0)
        return QDialog::eventFilter(watched, event);
    if (IsEnter(event)) {
        // From the password box, place 3, (3 + 1) % 4 leads back to the server at 0. Moving the
        // focus sends the old box a FocusOut with the Tab reason, which comes through this filter
        // again and stores its text. Returning true keeps Enter from reaching the box or the
        // dialog.
        ring[(place + 1) % ring.size()]->setFocus(Qt::TabFocusReason);
        return true;
    }
    // A focus change while the dialog is hidden is not the user leaving a box, so it stores
    // nothing and raises no port message.
    if (IsLeaving(event) && isVisible()) {
        if (watched == Edit8)
            Edit8Exit();
        else if (watched == Edit9)
            Edit9Exit();
        else if (watched == Edit10)
            Edit10Exit();
        else
            Edit11Exit();
    }
    // The event is passed on even after it was handled, because the line edit needs its own
    // FocusOut, for instance to stop its cursor.
    return QDialog::eventFilter(watched, event);
}

void TForm2::UpdateApply() {
    // While loading, the controls are filled one after another, and a comparison would judge a
    // half-loaded state.
    if (!loading_)
        Button3->setEnabled(CaptureSettings::Of(settings_) != snapshot_);
}

void TForm2::WriteAndSnapshot() {
    // The texts of the proxy boxes count as left: a click on a button takes the focus from them
    // anyway, and a button pressed without a focus change must not apply older values.
    settings_.proxyServer = Edit8->text().trimmed();
    settings_.proxyUser = Edit10->text().trimmed();
    TakePassword();
    // The snapshot is renewed after the write, so a later Cancel goes back to the values applied
    // here and not to those from the opening of the dialog.
    write_(settings_);
    snapshot_ = CaptureSettings::Of(settings_);
    Button3->setEnabled(false);
}

void TForm2::Button3Click() {
    WriteAndSnapshot();
}

void TForm2::Button1Click() {
    // Ok writes even when nothing differs from the snapshot.
    WriteAndSnapshot();
    accept();
}

void TForm2::Button2Click() {
    // The undo sits in this handler and not in reject(). Escape and the close box go to reject()
    // directly, so they leave the edits in the settings.
    snapshot_.applyTo(settings_);
    // The controls must be reloaded, or the dialog would show the discarded values when the same
    // object is opened again. Loading may adjust the settings once more, so "Apply" is worked out
    // after it.
    LoadControls();
    UpdateApply();
    QDialog::reject();
}

} // namespace lumora
