/*
 * Collects a project's title and description and reports through saved() whether they were
 * confirmed. Save and Enter in the title box both end in Button1Click, which runs the duplicate
 * test before it closes the dialog. Moving from the title to the description runs the same test
 * earlier, by way of the event filter. The window caption decides whether that test does anything,
 * and testing_ keeps it from running inside itself.
 */
#include "workbench/dialogs/projectdialog.h"

#include "common/fixedtext.h"

#include <QApplication>
#include <QEvent>
#include <QFocusEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextCursor>

namespace lumora {

namespace {

constexpr int kTitleLimit = 128;
constexpr int kDescriptionLimit = 256;

} // namespace

TForm4::TForm4(const QString& caption, QList<QByteArray> existingTitles, UserMessages& messages,
               QWidget* parent)
    : QDialog(parent), existingTitles_(std::move(existingTitles)), messages_(messages) {
    setWindowTitle(caption);
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::MSWindowsFixedSizeDialogHint);

    Label1 = new QLabel(QStringLiteral("Title:"), this);
    Edit1 = new QLineEdit(this);
    Edit1->setMaxLength(kTitleLimit);
    Edit1->setText(QStringLiteral("Project"));
    Label2 = new QLabel(QStringLiteral("Description:"), this);
    Memo1 = new QPlainTextEdit(this);
    // Tab moves on to the buttons instead of putting a tab character into the description.
    Memo1->setTabChangesFocus(true);
    Button1 = new QPushButton(QStringLiteral("Save"), this);
    Button2 = new QPushButton(QStringLiteral("Cancel"), this);
    // Buttons in a QDialog are auto-default unless told otherwise. With that off, Enter reaches
    // Save only through the event filter on Edit1.
    Button1->setAutoDefault(false);
    Button2->setAutoDefault(false);
    connect(Button1, &QPushButton::clicked, this, &TForm4::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &TForm4::Button2Click);
    connect(Memo1, &QPlainTextEdit::textChanged, this, &TForm4::LimitDescription);
    Edit1->installEventFilter(this);

    auto* grid = new QGridLayout;
    grid->addWidget(Label1, 0, 0);
    grid->addWidget(Edit1, 0, 1);
    grid->addWidget(Label2, 1, 0, Qt::AlignTop);
    grid->addWidget(Memo1, 1, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(Button1);
    buttons->addWidget(Button2);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid, 1);
    layout->addLayout(buttons);
    setFixedSize(524, 207);
}

QString TForm4::title() const {
    return Edit1->text().trimmed();
}

QString TForm4::description() const {
    return Memo1->toPlainText().trimmed();
}

void TForm4::Button1Click() {
    if (IsDuplicateTitle())
        return;
    saved_ = true;
    accept();
}

void TForm4::Button2Click() {
    saved_ = false;
    reject();
}

bool TForm4::IsDuplicateTitle() {
    // The caption doubles as the mode: with any other text every title passes, so a rename may
    // keep its own title.
    if (windowTitle() != QStringLiteral("New Project:") || testing_)
        return false;
    // The comparison is on UTF-8 bytes, so with "Project" in the list "project" is still accepted.
    const QByteArray title = TrimValue(Edit1->text().toUtf8());
    if (!existingTitles_.contains(title))
        return false;
    // The message box takes the focus from the title box; its return must not test again.
    testing_ = true;
    messages_.error(QStringLiteral("Project already exists!     "));
    testing_ = false;
    Edit1->setFocus();
    return true;
}

bool TForm4::LeftForAnotherField(const QEvent* event) const {
    // Switching to another window or pressing Cancel is no leaving of the title for the form.
    const Qt::FocusReason reason = static_cast<const QFocusEvent*>(event)->reason();
    const bool moved = reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason ||
                       reason == Qt::MouseFocusReason || reason == Qt::OtherFocusReason;
    // Qt has already set the new focus widget when FocusOut arrives. A move to Save is not
    // counted, because its click runs the test itself.
    return moved && QApplication::focusWidget() == Memo1;
}

void TForm4::Edit1Exit() {
    IsDuplicateTitle();
}

void TForm4::Edit1KeyPress() {
    // Without this return Button1Click would test the same title again and show the message twice.
    if (IsDuplicateTitle())
        return;
    Button1Click();
}

bool TForm4::eventFilter(QObject* watched, QEvent* event) {
    if (watched == Edit1) {
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                Edit1KeyPress();
                // Enter is used up here, so neither the line edit nor the dialog acts on it a
                // second time.
                return true;
            }
        } else if (event->type() == QEvent::FocusOut && isVisible() && LeftForAnotherField(event)) {
            Edit1Exit();
        }
    }
    return QDialog::eventFilter(watched, event);
}

// QPlainTextEdit has no length limit of its own, so the text is cut after each change. With 300
// characters after a paste, the last 44 go and a cursor at 300 moves to 256. setPlainText()
// triggers this slot again, and that inner call returns at the size check.
void TForm4::LimitDescription() {
    const QString text = Memo1->toPlainText();
    if (text.size() <= kDescriptionLimit)
        return;
    QTextCursor cursor = Memo1->textCursor();
    const int position = cursor.position();
    Memo1->setPlainText(text.left(kDescriptionLimit));
    cursor.setPosition(qMin(position, kDescriptionLimit));
    Memo1->setTextCursor(cursor);
}

} // namespace lumora
