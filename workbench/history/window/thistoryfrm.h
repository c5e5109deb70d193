#pragma once

#include "workbench/history/capturelistmodel.h"
#include "workbench/history/image/capturecomparison.h"

#include <QDialog>

class QComboBox;
class QLabel;
class QStackedWidget;
class QTableView;
class QTextBrowser;

namespace lumora {

// The "History" window of one URL: its captures, the current one first, and a compare view of
// any two of them: side by side, or the later one with the earlier one laid over it and the
// changed regions outlined, and the text diff with added and removed lines coloured. The
// comparison is made on a worker thread; the window never waits for it.
class THistoryFrm final : public QDialog {
    Q_OBJECT
public:
    enum class View { SideBySide, Overlay };

    // The URL's record and the project folder its files are in.
    THistoryFrm(const QString& projectFolder, const QByteArray& urlRecord, QWidget* parent = nullptr);

    const CaptureListModel& captureModel() const { return model_; }
    // Compares the two listed captures (rows of the list; 0 is the current one).
    void compare(int earlierRow, int laterRow);
    void setView(View view);
    View view() const;

    // What the compare view shows now.
    const CaptureComparison& comparison() const { return comparison_; }
    QString diffText() const;
    QString problem() const { return problem_; }

Q_SIGNALS:
    // The comparison asked for last is shown.
    void comparisonShown();

private:
    void buildLayout();
    void choicesChanged();
    void showComparison(const CaptureComparison& comparison);

    CaptureListModel model_;
    QString problem_;
    QTableView* list_ = nullptr;
    QComboBox* earlier_ = nullptr;
    QComboBox* later_ = nullptr;
    QComboBox* viewChoice_ = nullptr;
    QLabel* summary_ = nullptr;
    QStackedWidget* pictures_ = nullptr;
    QLabel* beforePicture_ = nullptr;
    QLabel* afterPicture_ = nullptr;
    QLabel* overlayPicture_ = nullptr;
    QTextBrowser* diff_ = nullptr;
    CaptureComparison comparison_;
    int generation_ = 0;
};

} // namespace lumora
