/*
 * Builds the search dialog and drives one background search at a time for it. A click or Enter
 * trims the phrase, takes a fresh snapshot of the rows from the host and hands both to the search
 * object, which answers later by signal. Finishing or abandoning restores the button and the
 * cursor. Matches come back as positions in that snapshot and go to the host unchanged.
 */
#include "workbench/search/tform5.h"

#include "common/urltext.h"
#include "common/usermessages.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QVBoxLayout>

namespace lumora {

// search_ is built from host_.finder, so host_ has to stay declared before search_; the parameter
// itself is already moved from.
TForm5::TForm5(SearchHost host, UserMessages& messages, QWidget* parent)
    : QDialog(parent), host_(std::move(host)), messages_(messages), search_(host_.finder) {
    setWindowTitle(QStringLiteral("Search:"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::MSWindowsFixedSizeDialogHint);
    setModal(true);

    Label1 = new QLabel(QStringLiteral("Search Phrase:"), this);
    Edit1 = new QLineEdit(this);
    Edit1->setMaxLength(kMaxPhraseLength);
    Button1 = new QPushButton(QStringLiteral("Find"), this);
    Button1->setDefault(true);
    CheckBox1 = new QCheckBox(QStringLiteral("Case Sensitive"), this);
    CheckBox1->setChecked(false);
    StatusBar1 = new QStatusBar(this);
    StatusBar1->setSizeGripEnabled(false);

    auto* fields = new QGridLayout;
    fields->addWidget(Label1, 0, 0, 1, 2);
    fields->addWidget(Edit1, 1, 0);
    fields->addWidget(Button1, 1, 1);
    fields->addWidget(CheckBox1, 2, 0, 1, 2);
    fields->setColumnStretch(0, 1);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* body = new QWidget(this);
    body->setLayout(fields);
    layout->addWidget(body, 1);
    layout->addWidget(StatusBar1);
    setFixedSize(352, 117);

    connect(Button1, &QPushButton::clicked, this, &TForm5::Button1Click);
    connect(Edit1, &QLineEdit::returnPressed, this, &TForm5::Button1Click);
    connect(&search_, &UrlSearch::finished, this, &TForm5::SearchFinished);
}

void TForm5::Button1Click() {
    // Enter in the edit field is connected here and Button1 is also the default button, so a call
    // during a running search is ignored.
    if (search_.isRunning())
        return;
    const QString phrase = TrimSpacesAndControls(Edit1->text()).toString();
    Button1->setEnabled(false);
    setCursor(Qt::WaitCursor);
    search_.start(host_.rows(), phrase, CheckBox1->isChecked());
}

void TForm5::AbandonSearch() {
    if (!search_.isRunning())
        return;
    search_.abandon();
    Button1->setEnabled(true);
    unsetCursor();
}

void TForm5::reject() {
    // Abandoning comes first: a result arriving after the window closed would still change the
    // selection and show a message.
    AbandonSearch();
    QDialog::reject();
}

void TForm5::SearchFinished(const QList<qsizetype>& matches) {
    Button1->setEnabled(true);
    unsetCursor();
    host_.selectRows(matches);
    messages_.show(MessageKind::Information,
                   QStringLiteral("Search completed!\nFound - ") + QString::number(matches.size()) +
                       QStringLiteral(".     "),
                   QStringLiteral("Search Result:"));
}

} // namespace lumora
