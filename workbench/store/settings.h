#pragma once

#include "common/proxyenvironment.h"
#include "common/urltext.h"

#include <QSize>
#include <QString>
#include <array>

// The in-memory settings of kvt.ini. ReadSettings fills every value, falling back to the default
// and applying the corrections; the program works on these values, and only the two write
// operations touch the file.
namespace lumora {

class IniFile;
class SecretStore;

struct WindowSettings {
    bool winMax = false;
    int height = 552;
    int width = 775;
    int top = 0;                                                // default: centred, computed from the screen
    int left = 0;                                               // default: centred, computed from the screen
    int sh = 220;                                               // project list pane height
    int wu = 300;                                               // properties pane width
    int showMode = 1;                                           // 1 URL manager, 2 review view
    std::array<int, 4> projectColumns{1, 2, 3, 4};              // Column1Preview..Column4Preview
    std::array<int, 4> projectColumnWidths{300, 120, 120, 200}; // Col1Preview..Col4Preview
    QString sortColPreview;
    int sortPlusPreview = 1;
    std::array<int, 5> urlColumns{1, 2, 3, 4, 5};                // Column1URLs..Column5URLs
    std::array<int, 5> urlColumnWidths{300, 120, 120, 200, 200}; // Col1URLs..Col5URLs
    QString sortColURLs;
    int sortPlusURLs = 1;
    int wbHeight = 768;
    int wbWidth = 1024;
    int wbTop = 0;
    int wbLeft = 0;

    bool operator==(const WindowSettings&) const = default;
};

struct Settings {
    // [Program]
    bool shrinkScr = false;
    QString preview; // key of the project selected last
    int saveDocType = 1;
    int saveScrType = 5;
    QString importDirectory;
    QString htmlDirectory;
    QString scrDirectory;
    QString previewDirectory;
    // The address under which the maker publishes the version list and the updates page. Until
    // there is a release site it lies in the reserved .invalid domain, so a check fails honestly.
    QString releaseSite = QStringLiteral("https://releases.varnel-lumora.invalid");
    // [Style]
    int previewStyle = 1; // 1 Simple, 2 Gallery, 3 Gray Granite
    // [Update]
    bool startSelected = false;
    bool updateSelected = false;
    bool updateTray = false;
    bool createScr = true;
    bool createThumb = true;
    int threadCount = 3;
    // [History]: the earlier captures kept per URL (0: none) and the most the project's history takes
    int historyCaptures = 10;
    int historyMiB = 1024;
    // [Screenshot] (effective values after the preset is applied)
    int scrSize = 2;
    int scrWidth = 800;
    int scrHeight = 600;
    // [Proxy]
    bool useProxy = false;
    QString proxyServer;
    QString proxyPort;
    QString proxyUser;
    QString proxyPassw; // plain in memory; stored protected
    // The file holds a protected password that could not be opened (its key is missing or not
    // readable): the file keeps it as it is until the user sets another one (then clear this).
    bool proxyPasswUnreadable = false;
    // [Window]
    WindowSettings window;

    bool operator==(const Settings&) const = default;
};

// Reads the whole file once. A missing or unreadable file, section or key, or a value that is not
// a number where one is expected, gives the default. screen is the screen's size in pixels, used
// for the screen-dependent defaults and corrections (an empty size counts as 1024 x 768, and the
// "Screen Size" screenshot preset then keeps the stored screenshot size). A protected proxy
// password that cannot be opened leaves the reason in *passwordProblem (empty otherwise).
Settings ReadSettings(const QString& iniPath, QSize screen, const SecretStore& secrets,
                      QString* passwordProblem = nullptr);
// The same over a text already parsed.
Settings ReadSettings(const IniFile& ini, QSize screen, const SecretStore& secrets,
                      QString* passwordProblem = nullptr);

// Writes [Program] (without Preview and ShrinkScr), [Style], [Update], [Screenshot] and [Proxy].
// Other sections and keys in the file are kept. Returns false when the file could not be written.
// The proxy password is stored protected. When it cannot be protected, it is not stored at all
// (nor is any older value kept in its place) and the rest is written: false, with the reason in
// *error, as when the file cannot be written.
bool WriteProgramSettings(const QString& iniPath, const Settings& settings, const SecretStore& secrets,
                          QString* error = nullptr);

// Writes ShrinkScr and Preview in [Program] and the whole [Window] section.
bool WriteWindowSettings(const QString& iniPath, const Settings& settings);

// The proxy values as the link import takes them (to remove the proxy login from addresses).
ProxyCredentials ProxyCredentialsOf(const Settings& settings);
// The login answered to a proxy that asks: empty when the proxy values are off.
ProxyLogin ProxyLoginOf(const Settings& settings);

} // namespace lumora
