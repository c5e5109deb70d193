#pragma once

#include <QObject>
#include <QTimer>

class QSystemTrayIcon;

namespace lumora {

// The workbench's icon in the notification area while an update runs in tray mode: a diamond that
// steps through five colours on each refresh, with the window caption as its tooltip.
class TrayIcon final : public QObject {
    Q_OBJECT
public:
    explicit TrayIcon(QObject* parent = nullptr);
    ~TrayIcon() override;

    void add();                           // registers the icon with an empty image and tooltip
    void refresh(const QString& caption); // next frame; tooltip = caption cut to 127 characters
    void remove();                        // unregisters the icon

    bool isAdded() const { return added_; }
    int frame() const { return frame_; } // the frame the last refresh showed, 0 to 4
    QString toolTip() const;

    // AnyTrayTmr: refreshes the icon every 2 seconds while it runs.
    void startAnimation(const QString& caption);
    void stopAnimation();
    bool isAnimating() const { return timer_.isActive(); }

Q_SIGNALS:
    // A right-button press on the icon.
    void contextRequested();
    // A left-button click on the icon.
    void clicked();

private:
    QSystemTrayIcon* icon_;
    QTimer timer_;
    QString caption_;
    int frame_ = -1;
    bool added_ = false;
};

} // namespace lumora
