#pragma once

#include "workbench/store/settings.h"

#include <QSize>
#include <QString>

// The capture settings the Options dialog edits: screenshot size, update, proxy and history values. They
// are compared, kept and restored together.
namespace lumora {

struct CaptureSettings {
    int scrSize = 2;
    int scrWidth = 800;
    int scrHeight = 600;
    int threadCount = 3;
    bool createScr = true;
    bool createThumb = true;
    bool useProxy = false;
    QString proxyServer;
    QString proxyPort;
    QString proxyUser;
    QString proxyPassw;
    // The stored password could not be opened: it stays stored until another one is set.
    bool proxyPasswUnreadable = false;
    int historyCaptures = 10;
    int historyMiB = 1024;

    bool operator==(const CaptureSettings&) const = default;

    static CaptureSettings Of(const Settings& settings);
    void applyTo(Settings& settings) const;
};

inline constexpr int kFewestThreads = 1;
inline constexpr int kMostThreads = 10;
inline constexpr int kSmallestScreenshotSide = 1;
inline constexpr int kLargestScreenshotSide = 2400;
inline constexpr int kMostHistoryCaptures = 1000;
inline constexpr int kMostHistoryMiB = 1048576;

// The size of a screenshot preset: 1 to 4 are fixed sizes, 5 is the screen. Choice 6 ("Other")
// and anything else have no size of their own: an invalid size.
QSize ScreenshotPresetSize(int choice, QSize screen);

// A proxy port as the Options dialog accepts it: no text, or a number from 1 to 65536 (spaces
// around it allowed). Text that is not a number counts as too large.
bool IsAcceptedProxyPort(const QString& text);

} // namespace lumora
