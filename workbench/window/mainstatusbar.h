#pragma once

#include <QStatusBar>

class QLabel;
class QProgressBar;

namespace lumora {

// The main window's status bar: the project count, the URL count and the current project's folder
// in three panels (100, 100 and the rest), and a progress bar lying over the bar from x 200 that
// operations show while they run.
class MainStatusBar final : public QStatusBar {
    Q_OBJECT
public:
    explicit MainStatusBar(QWidget* parent = nullptr);

    void setProjectCount(qsizetype count);
    void setUrlCount(qsizetype count);
    void setProjectFolder(const QString& folder);

    QString projectCountText() const;
    QString urlCountText() const;
    QString projectFolderText() const;
    QProgressBar* progressBar() const { return progress_; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QLabel* projects_;
    QLabel* urls_;
    QLabel* folder_;
    QProgressBar* progress_;
};

} // namespace lumora
