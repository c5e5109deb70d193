/*
 * Asks for one address and records in saved_ whether it was confirmed; the text itself is read
 * from Edit1.
 */
#include "workbench/dialogs/urldialog.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace lumora {

TForm3::TForm3(const QString& caption, QWidget* parent) : QDialog(parent) {
    setWindowTitle(caption);
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::MSWindowsFixedSizeDialogHint);

    Edit1 = new QLineEdit(this);
    Edit1->setMaxLength(2048);
    Edit1->setText(QStringLiteral("http://"));
    Button1 = new QPushButton(QStringLiteral("Save"), this);
    Button2 = new QPushButton(QStringLiteral("Cancel"), this);
    // Enter in the address box saves, like the Save button.
    Button1->setDefault(true);
    Button1->setAutoDefault(true);
    // An auto-default button becomes the default when it gets the focus. With that off, Enter on
    // Cancel still saves, while Space presses Cancel.
    Button2->setAutoDefault(false);
    connect(Button1, &QPushButton::clicked, this, &TForm3::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &TForm3::Button2Click);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(Button1);
    buttons->addWidget(Button2);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Edit1);
    layout->addStretch(1);
    layout->addLayout(buttons);
    setFixedSize(524, 94);
}

void TForm3::Button1Click() {
    // Set before accept(), whose signals may lead a receiver to read saved().
    saved_ = true;
    accept();
}

void TForm3::Button2Click() {
    // Escape and the close button skip this slot; after those a new dialog still reports false
    // from its initial value.
    saved_ = false;
    reject();
}

} // namespace lumora
