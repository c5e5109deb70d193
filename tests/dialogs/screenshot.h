#pragma once

#include <QDir>
#include <QString>
#include <QWidget>

namespace lumora::test {

// Saves a picture of the window into LUMORA_SCREENSHOT_DIR, when that is set, to be looked at.
inline void saveDialogScreenshot(QWidget& widget, const QString& name) {
    const QString dir = qEnvironmentVariable("LUMORA_SCREENSHOT_DIR");
    if (dir.isEmpty())
        return;
    QDir().mkpath(dir);
    widget.grab().save(dir + QLatin1Char('/') + name);
}

} // namespace lumora::test
