#pragma once

#include <QWidget>

class QFrame;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QStackedLayout;

namespace lumora {

struct SelectedUrlDetails;

// The pane beside the URL list: the selected URL's thumbnail, response values, keywords and
// description, or instead its saved HTML source or visible text.
class TPropertiesPane final : public QWidget {
    Q_OBJECT

public:
    enum class Page { Properties, Html, Text };

    explicit TPropertiesPane(QWidget* parent = nullptr);

    // Empties every field, the image and both memos.
    void clear();
    void show(const SelectedUrlDetails& details);
    void setPage(Page page);
    Page page() const { return page_; }
    bool hasThumbnail() const;
    // The frames around the four property rows.
    const QList<QFrame*>& propertyFrames() const { return rowFrames_; }

    QLabel* Image1 = nullptr;
    QLineEdit* PropEdit3 = nullptr;      // content length
    QLineEdit* PropEdit4 = nullptr;      // content type
    QLineEdit* PropEdit5 = nullptr;      // charset
    QLineEdit* PropEdit6 = nullptr;      // last modified
    QPlainTextEdit* PropMemo1 = nullptr; // keywords
    QPlainTextEdit* PropMemo2 = nullptr; // description
    QPlainTextEdit* Memo1 = nullptr;     // HTML source
    QPlainTextEdit* Memo2 = nullptr;     // visible text

private:
    QWidget* properties_ = nullptr;
    QList<QFrame*> rowFrames_; // around the four property rows
    QWidget* PanelHTMLTEXT = nullptr;
    QStackedLayout* pages_ = nullptr;
    QStackedLayout* memos_ = nullptr;
    Page page_ = Page::Properties;
};

} // namespace lumora
