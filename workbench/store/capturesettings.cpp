/*
 * Copies the capture settings out of the full settings and back, and holds the rules for two of
 * the dialog's inputs. Of and applyTo must cover the same fields, or a value is lost on the way.
 */
#include "workbench/store/capturesettings.h"

#include <array>

namespace lumora {

CaptureSettings CaptureSettings::Of(const Settings& s) {
    // The values are matched by position, so their order must be that of the members in
    // CaptureSettings; two swapped neighbours of one type would still compile.
    return {s.scrSize,         s.scrWidth,    s.scrHeight,  s.threadCount,
            s.createScr,       s.createThumb, s.useProxy,   s.proxyServer,
            s.proxyPort,       s.proxyUser,   s.proxyPassw, s.proxyPasswUnreadable,
            s.historyCaptures, s.historyMiB};
}

void CaptureSettings::applyTo(Settings& s) const {
    s.scrSize = scrSize;
    s.scrWidth = scrWidth;
    s.scrHeight = scrHeight;
    s.threadCount = threadCount;
    s.createScr = createScr;
    s.createThumb = createThumb;
    s.useProxy = useProxy;
    s.proxyServer = proxyServer;
    s.proxyPort = proxyPort;
    s.proxyUser = proxyUser;
    s.proxyPassw = proxyPassw;
    s.proxyPasswUnreadable = proxyPasswUnreadable;
    s.historyCaptures = historyCaptures;
    s.historyMiB = historyMiB;
}

QSize ScreenshotPresetSize(int choice, QSize screen) {
    static constexpr std::array<QSize, 4> kFixedSizes{{{640, 480}, {800, 600}, {1024, 768}, {1280, 960}}};
    if (choice >= 1 && choice <= 4)
        return kFixedSizes[static_cast<std::size_t>(choice - 1)];
    if (choice == 5)
        return screen;
    // A default QSize is -1 by -1, which isValid() reports as false.
    return {};
}

bool IsAcceptedProxyPort(const QString& text) {
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return true;
    // Stays false for text that is not a decimal number and for one too large for qlonglong.
    bool number = false;
    const qlonglong port = trimmed.toLongLong(&number);
    return number && port >= 1 && port <= 65536;
}

} // namespace lumora
