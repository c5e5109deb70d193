/*
 * Two stacked layouts decide what the pane shows: the outer one switches between the scrolling
 * property page and the memo panel, the inner one between the HTML and text memos. The constructor
 * builds every widget once; afterwards show() and clear() change only contents and setPage()
 * changes only visibility. A page can therefore be switched without loading the details again.
 */
#include "workbench/window/propertiespane.h"

#include "workbench/window/selecteddetails.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace lumora {

namespace {

const QColor kFieldBackground(0xE6, 0xEB, 0xEB);
const QColor kPaneBackground(0xC8, 0xC8, 0xC8);
const QColor kRowFrameBackground(0xF5, 0xF5, 0xEB);
constexpr QSize kThumbnailSize(250, 187);

// Window and Base get the same colour because labels and frames draw their background from the
// first, and edits and memos from the second. The text colour is set in two roles for the same
// reason.
void Paint(QWidget* widget, const QColor& background, const QColor& text = Qt::black) {
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, background);
    palette.setColor(QPalette::Base, background);
    palette.setColor(QPalette::WindowText, text);
    palette.setColor(QPalette::Text, text);
    widget->setPalette(palette);
    // A child widget does not fill its background with the Window colour unless this is set.
    widget->setAutoFillBackground(true);
}

QLabel* PropertyLabel(const char* caption, QWidget* parent) {
    auto* label = new QLabel(QString::fromLatin1(caption), parent);
    label->setMinimumWidth(80);
    Paint(label, Qt::cyan, QColor(0x00, 0x00, 0x80));
    return label;
}

QLineEdit* PropertyEdit(QWidget* parent) {
    auto* edit = new QLineEdit(parent);
    edit->setReadOnly(true);
    edit->setFrame(false);
    Paint(edit, kFieldBackground);
    return edit;
}

QPlainTextEdit* Memo(QWidget* parent, bool wrap) {
    auto* memo = new QPlainTextEdit(parent);
    memo->setReadOnly(true);
    memo->setFrameShape(QFrame::NoFrame);
    // Without wrapping, long lines keep their shape and are reached with a horizontal scroll bar.
    memo->setLineWrapMode(wrap ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
    Paint(memo, kFieldBackground);
    return memo;
}

} // namespace

TPropertiesPane::TPropertiesPane(QWidget* parent) : QWidget(parent) {
    Paint(this, kPaneBackground);
    // The properties keep their sizes and scroll when the pane is smaller than they are.
    auto* scroller = new QScrollArea(this);
    // Lets the property page grow with the pane; without it the page would stay at its own size.
    scroller->setWidgetResizable(true);
    scroller->setFrameShape(QFrame::NoFrame);
    // The viewport and the page inside it stay unfilled so that the pane's grey shows through.
    scroller->viewport()->setAutoFillBackground(false);
    properties_ = new QWidget(scroller);
    properties_->setAutoFillBackground(false);
    scroller->setWidget(properties_);
    auto* column = new QVBoxLayout(properties_);
    column->setContentsMargins(4, 4, 4, 4);
    Image1 = new QLabel(properties_);
    // The two extra pixels each way hold the one-pixel frame: 252 by 189 outside leaves 250 by 187
    // for the image.
    Image1->setFixedSize(kThumbnailSize + QSize(2, 2));
    Image1->setFrameStyle(QFrame::Box | QFrame::Plain);
    // The image is stretched to the label, so one with other proportions appears distorted.
    Image1->setScaledContents(true);
    column->addWidget(Image1, 0, Qt::AlignHCenter);

    // Each property row sits in a frame of its own.
    PropEdit3 = PropertyEdit(properties_);
    PropEdit4 = PropertyEdit(properties_);
    PropEdit5 = PropertyEdit(properties_);
    PropEdit6 = PropertyEdit(properties_);
    const std::pair<const char*, QLineEdit*> rows[] = {{" Content Length", PropEdit3},
                                                       {" Content Type", PropEdit4},
                                                       {" Charset", PropEdit5},
                                                       {" Last Modified", PropEdit6}};
    // The array order is the order on screen. Each edit is created on the property page and moved
    // into its row's frame here, which then owns it.
    for (const auto& [caption, edit] : rows) {
        auto* frame = new QFrame(properties_);
        Paint(frame, kRowFrameBackground);
        auto* line = new QHBoxLayout(frame);
        line->setContentsMargins(2, 2, 2, 2);
        line->setSpacing(1);
        line->addWidget(PropertyLabel(caption, frame));
        edit->setParent(frame);
        line->addWidget(edit, 1);
        rowFrames_.append(frame);
        column->addWidget(frame);
    }
    column->addWidget(new QLabel(QStringLiteral("Keywords:"), properties_));
    PropMemo1 = Memo(properties_, true);
    // Both memos have stretch 1 and share the height that the fixed rows leave over.
    column->addWidget(PropMemo1, 1);
    column->addWidget(new QLabel(QStringLiteral("Description:"), properties_));
    PropMemo2 = Memo(properties_, true);
    column->addWidget(PropMemo2, 1);

    PanelHTMLTEXT = new QWidget(this);
    memos_ = new QStackedLayout(PanelHTMLTEXT);
    Memo1 = Memo(PanelHTMLTEXT, false);
    Memo2 = Memo(PanelHTMLTEXT, true);
    memos_->addWidget(Memo1);
    memos_->addWidget(Memo2);

    // setPage() relies on this order: index 0 is the property page, index 1 the memo panel.
    pages_ = new QStackedLayout(this);
    pages_->addWidget(scroller);
    pages_->addWidget(PanelHTMLTEXT);
}

// The current page stays selected; only the contents go.
void TPropertiesPane::clear() {
    for (QLineEdit* edit : {PropEdit3, PropEdit4, PropEdit5, PropEdit6})
        edit->clear();
    for (QPlainTextEdit* memo : {PropMemo1, PropMemo2, Memo1, Memo2})
        memo->clear();
    // A null pixmap is what makes hasThumbnail() return false.
    Image1->setPixmap(QPixmap());
}

// Every field is overwritten, so no clear() is needed between two URLs. This overload hides
// QWidget::show(), which has to be called by its qualified name on a TPropertiesPane.
void TPropertiesPane::show(const SelectedUrlDetails& details) {
    PropEdit3->setText(details.contentLength);
    PropEdit4->setText(details.protocol);
    PropEdit5->setText(details.charset);
    PropEdit6->setText(details.lastModified);
    PropMemo1->setPlainText(details.keywords);
    PropMemo2->setPlainText(details.description);
    // An image file that cannot be loaded also gives a null pixmap, the same as having no
    // thumbnail.
    Image1->setPixmap(details.thumbnailPath.isEmpty() ? QPixmap() : QPixmap(details.thumbnailPath));
    // Set as plain text so that the markup is displayed as source and not rendered.
    Memo1->setPlainText(details.html);
    Memo2->setPlainText(details.text);
}

void TPropertiesPane::setPage(Page page) {
    page_ = page;
    pages_->setCurrentIndex(page == Page::Properties ? 0 : 1);
    // For the property page this selects Memo1 too, which has no visible effect while the memo
    // panel is hidden.
    memos_->setCurrentWidget(page == Page::Text ? Memo2 : Memo1);
}

bool TPropertiesPane::hasThumbnail() const {
    return !Image1->pixmap().isNull();
}

} // namespace lumora
