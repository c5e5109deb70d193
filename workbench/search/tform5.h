#pragma once

#include "workbench/search/urlsearch.h"

#include <QDialog>
#include <functional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QStatusBar;

namespace lumora {

class UserMessages;

// What the search window needs from the URL list it searches. Called on the GUI thread only.
struct SearchHost {
    // What the search looks at, one entry per display row.
    std::function<QList<SearchRow>()> rows;
    // Adds the display rows to the list's selection and scrolls them into view.
    std::function<void(const QList<qsizetype>& rows)> selectRows;
    // How the rows are searched; empty for the usual search.
    RowFinder finder;
};

// The "Search:" dialog: a phrase is looked for in the URL list's records and saved page texts, and
// the matching rows are added to the list's selection. The search runs on threads of its own;
// closing the window while it runs stops it, and nothing waits for its threads.
class TForm5 final : public QDialog {
    Q_OBJECT
public:
    static constexpr int kMaxPhraseLength = 256;

    TForm5(SearchHost host, UserMessages& messages, QWidget* parent = nullptr);

    QLabel* Label1 = nullptr;       // "Search Phrase:"
    QLineEdit* Edit1 = nullptr;     // the phrase; Enter presses Find
    QPushButton* Button1 = nullptr; // "Find"
    QCheckBox* CheckBox1 = nullptr; // "Case Sensitive"
    QStatusBar* StatusBar1 = nullptr;

    // Find: searches for the trimmed phrase; the rows and the message follow when it is done.
    void Button1Click();
    bool isSearching() const { return search_.isRunning(); }
    // Drops a running search: its result never reaches the list.
    void AbandonSearch();

    // The close button, Escape or Alt+F4: a running search is stopped, and the window closes.
    void reject() override;

private:
    void SearchFinished(const QList<qsizetype>& matches);

    SearchHost host_;
    UserMessages& messages_;
    UrlSearch search_;
};

} // namespace lumora
