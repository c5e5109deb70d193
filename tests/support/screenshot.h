#pragma once

#include <QDir>
#include <QImage>
#include <QString>
#include <QWidget>
#include <gtest/gtest.h>

namespace lumora::test {

// Saves a picture as PNG into the folder that LUMORA_SCREENSHOT_DIR names, to be looked at.
inline void SaveScreenshot(const QImage& image, const QString& name) {
    const QString dir = qEnvironmentVariable("LUMORA_SCREENSHOT_DIR");
    if (dir.isEmpty())
        return;
    QDir().mkpath(dir);
    EXPECT_TRUE(image.save(dir + QLatin1Char('/') + name, "PNG")) << name.toStdString();
}

// The same for what a widget shows now.
inline void SaveScreenshot(QWidget& widget, const QString& name) {
    SaveScreenshot(widget.grab().toImage(), name);
}

} // namespace lumora::test
