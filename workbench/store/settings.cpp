#include "workbench/store/settings.h"

#include "workbench/store/capturesettings.h"
#include "workbench/store/inifile.h"
#include "workbench/store/secretstore.h"

#include <algorithm>
#include <array>
#include <limits>
#include <optional>
#include <type_traits>
#include <variant>

namespace lumora {

namespace {

constexpr QStringView kProgram = u"Program";
constexpr QStringView kStyle = u"Style";
constexpr QStringView kUpdate = u"Update";
constexpr QStringView kScreenshot = u"Screenshot";
constexpr QStringView kProxy = u"Proxy";
constexpr QStringView kHistory = u"History";
constexpr QStringView kWindow = u"Window";

// Which write operation stores the key.
enum class WrittenBy { Program, Window };

// An integer above its screen limit becomes the limit.
enum class AtMost { Unlimited, ScreenHeightLess30, ScreenWidth, ScreenHeightLess64, ScreenWidthLess64 };

using Member = std::variant<bool Settings::*, int Settings::*, QString Settings::*, bool WindowSettings::*,
                            int WindowSettings::*, QString WindowSettings::*>;

constexpr int kNoMin = std::numeric_limits<int>::min();
constexpr int kNoMax = std::numeric_limits<int>::max();

struct KeyRule {
    QStringView section;
    QStringView key;
    WrittenBy writtenBy;
    Member member;
    int fallback = 0; // booleans and integers; a text falls back to empty
    int min = kNoMin;
    int max = kNoMax;
    AtMost atMost = AtMost::Unlimited;
};

using enum WrittenBy;
using enum AtMost;

// Every key that a plain rule covers; the keys with rules of their own follow the table.
// An integer outside min..max becomes the default; one above its screen limit becomes the limit.
// A missing text takes the default of its Settings member.
// clang-format off
const KeyRule kKeys[] = {
    // section    key                   written by  member                           default  min..max  screen limit
    {kProgram,    u"ShrinkScr",         Window,  &Settings::shrinkScr},
    {kProgram,    u"Preview",           Window,  &Settings::preview},
    {kProgram,    u"SaveDocType",       Program, &Settings::saveDocType,              1,   1, 4},
    {kProgram,    u"SaveScrType",       Program, &Settings::saveScrType,              5,   1, 5},
    {kProgram,    u"ImportDirectory",   Program, &Settings::importDirectory},
    {kProgram,    u"HTMLDirectory",     Program, &Settings::htmlDirectory},
    {kProgram,    u"ScrDirectory",      Program, &Settings::scrDirectory},
    {kProgram,    u"PreviewDirectory",  Program, &Settings::previewDirectory},
    {kProgram,    u"ReleaseSite",       Program, &Settings::releaseSite},
    {kStyle,      u"PreviewStyle",      Program, &Settings::previewStyle,             1,   1, 3},
    {kUpdate,     u"StartSelected",     Program, &Settings::startSelected,            0},
    {kUpdate,     u"UpdateSelected",    Program, &Settings::updateSelected,           0},
    {kUpdate,     u"UpdateTray",        Program, &Settings::updateTray,               0},
    {kUpdate,     u"CreateScr",         Program, &Settings::createScr,                1},
    {kUpdate,     u"CreateThumb",       Program, &Settings::createThumb,              1},
    {kUpdate,     u"ThreadCount",       Program, &Settings::threadCount,              3,   1, 10},
    {kHistory,    u"Captures",          Program, &Settings::historyCaptures,          10,  0, kMostHistoryCaptures},
    {kHistory,    u"ProjectMiB",        Program, &Settings::historyMiB,               1024, 1, kMostHistoryMiB},
    // The preset then decides the effective width and height (ApplyScreenshotPreset).
    {kScreenshot, u"ScrSize",           Program, &Settings::scrSize,                  2,   1, 6},
    {kScreenshot, u"ScrWidth",          Program, &Settings::scrWidth,                 1024},
    {kScreenshot, u"ScrHeight",         Program, &Settings::scrHeight,                768},
    // ProxyPassw is stored protected (ReadProxyPassword, WriteProxyPassword).
    {kProxy,      u"UseProxy",          Program, &Settings::useProxy,                 0},
    {kProxy,      u"ProxyServer",       Program, &Settings::proxyServer},
    {kProxy,      u"ProxyPort",         Program, &Settings::proxyPort},
    {kProxy,      u"ProxyUser",         Program, &Settings::proxyUser},
    // Height, Width, Top and Left depend on WinMax and the screen (ReadWindowGeometry); the
    // column keys go by groups (ReadColumnPositions, ReadColumnWidths).
    {kWindow,     u"WinMax",            Window,  &WindowSettings::winMax,             0},
    // The window keeps SH and WU inside its client area.
    {kWindow,     u"SH",                Window,  &WindowSettings::sh,                 220},
    {kWindow,     u"WU",                Window,  &WindowSettings::wu,                 300},
    {kWindow,     u"ShowMode",          Window,  &WindowSettings::showMode,           1,   1, 2},
    {kWindow,     u"SortColPreview",    Window,  &WindowSettings::sortColPreview},
    {kWindow,     u"SortPlusPreview",   Window,  &WindowSettings::sortPlusPreview,    1}, // 0 descending
    {kWindow,     u"SortColURLs",       Window,  &WindowSettings::sortColURLs},
    {kWindow,     u"SortPlusURLs",      Window,  &WindowSettings::sortPlusURLs,       1}, // 0 descending
    {kWindow,     u"WBHeight",          Window,  &WindowSettings::wbHeight,           768,  kNoMin, kNoMax, ScreenHeightLess30},
    {kWindow,     u"WBWidth",           Window,  &WindowSettings::wbWidth,            1024, kNoMin, kNoMax, ScreenWidth},
    {kWindow,     u"WBTop",             Window,  &WindowSettings::wbTop,              0,    kNoMin, kNoMax, ScreenHeightLess64},
    {kWindow,     u"WBLeft",            Window,  &WindowSettings::wbLeft,             0,    kNoMin, kNoMax, ScreenWidthLess64},
};
// clang-format on

// A column width below this is no width.
constexpr int kNarrowestColumn = 4;
// Widths that replace one too narrow; they differ from the defaults.
constexpr std::array<int, 4> kProjectWidthRepairs{180, 190, 120, 200};
constexpr std::array<int, 5> kUrlWidthRepairs{180, 190, 120, 80, 200};

constexpr QSize kFallbackScreen{1024, 768};

int Limit(AtMost atMost, QSize screen) {
    switch (atMost) {
    case ScreenHeightLess30:
        return screen.height() - 30;
    case ScreenWidth:
        return screen.width();
    case ScreenHeightLess64:
        return screen.height() - 64;
    case ScreenWidthLess64:
        return screen.width() - 64;
    case Unlimited:
        break;
    }
    return kNoMax;
}

// Decimal text, trimmed; anything else is no number.
std::optional<int> ReadInt(const IniFile& ini, QStringView section, QStringView key) {
    const std::optional<QString> text = ini.value(section, key);
    if (!text)
        return std::nullopt;
    bool ok = false;
    const int number = text->toInt(&ok);
    return ok ? std::optional(number) : std::nullopt;
}

void WriteInt(IniFile& ini, QStringView section, QStringView key, int value) {
    ini.setValue(section, key, QString::number(value));
}

template <typename S, typename T> auto& Field(S& settings, T Settings::*member) {
    return settings.*member;
}

template <typename S, typename T> auto& Field(S& settings, T WindowSettings::*member) {
    return settings.window.*member;
}

void ReadKey(const IniFile& ini, const KeyRule& rule, QSize screen, Settings& settings) {
    std::visit(
        [&](auto member) {
            auto& value = Field(settings, member);
            using T = std::remove_reference_t<decltype(value)>;
            if constexpr (std::is_same_v<T, QString>) {
                static const Settings defaults;
                value = ini.value(rule.section, rule.key).value_or(Field(defaults, member));
            } else if constexpr (std::is_same_v<T, bool>) {
                value = ReadInt(ini, rule.section, rule.key).value_or(rule.fallback) != 0;
            } else {
                int number = ReadInt(ini, rule.section, rule.key).value_or(rule.fallback);
                if (number < rule.min || number > rule.max)
                    number = rule.fallback;
                value = std::min(number, Limit(rule.atMost, screen));
            }
        },
        rule.member);
}

void WriteKey(IniFile& ini, const KeyRule& rule, const Settings& settings) {
    std::visit(
        [&](auto member) {
            const auto& value = Field(settings, member);
            using T = std::remove_cvref_t<decltype(value)>;
            if constexpr (std::is_same_v<T, QString>)
                ini.setValue(rule.section, rule.key, value);
            else
                WriteInt(ini, rule.section, rule.key, int{value});
        },
        rule.member);
}

void WriteKeys(IniFile& ini, WrittenBy writer, const Settings& settings) {
    for (const KeyRule& rule : kKeys) {
        if (rule.writtenBy == writer)
            WriteKey(ini, rule, settings);
    }
}

// Presets 1 to 4 are fixed sizes, 5 is the screen, 6 the stored size when it is sensible; so is 5
// when no screen is known.
void ApplyScreenshotPreset(Settings& settings, QSize screen) {
    QSize size = ScreenshotPresetSize(settings.scrSize, screen);
    if (!size.isValid()) {
        size = QSize(settings.scrWidth, settings.scrHeight);
        const auto sensible = [](int side) {
            return side >= kSmallestScreenshotSide && side <= kLargestScreenshotSide;
        };
        if (!sensible(size.width()) || !sensible(size.height()))
            size = QSize(1024, 768);
    }
    settings.scrWidth = size.width();
    settings.scrHeight = size.height();
}

// Where a window of the size starts when it is centred on the screen (any size read from the file).
int Centred(int screenSide, int windowSide) {
    return static_cast<int>((qint64{screenSide} - windowSide) / 2);
}

// A maximised window keeps the default size and position; the default position centres it.
void ReadWindowGeometry(const IniFile& ini, QSize screen, WindowSettings& window) {
    const WindowSettings defaults;
    const auto read = [&](QStringView key, int fallback) {
        return window.winMax ? fallback : ReadInt(ini, kWindow, key).value_or(fallback);
    };
    window.height = std::min(read(u"Height", defaults.height), Limit(ScreenHeightLess30, screen));
    window.width = std::min(read(u"Width", defaults.width), Limit(ScreenWidth, screen));
    window.top =
        std::min(read(u"Top", Centred(screen.height(), window.height)), Limit(ScreenHeightLess64, screen));
    window.left =
        std::min(read(u"Left", Centred(screen.width(), window.width)), Limit(ScreenWidthLess64, screen));
}

void WriteWindowGeometry(IniFile& ini, const WindowSettings& window) {
    WriteInt(ini, kWindow, u"Height", window.height);
    WriteInt(ini, kWindow, u"Width", window.width);
    WriteInt(ini, kWindow, u"Top", window.top);
    WriteInt(ini, kWindow, u"Left", window.left);
}

// "Column1Preview", "Col3URLs": a key of one of the column groups of the two lists.
QString ColumnKey(QStringView stem, std::size_t index, QStringView list) {
    return stem + QString::number(index + 1) + list;
}

// The column at each place of a list, 0 for none. One place out of range resets the whole group.
template <std::size_t N>
std::array<int, N> ReadColumnPositions(const IniFile& ini, QStringView list,
                                       const std::array<int, N>& defaults) {
    std::array<int, N> positions{};
    for (std::size_t i = 0; i < N; ++i)
        positions[i] = ReadInt(ini, kWindow, ColumnKey(u"Column", i, list)).value_or(defaults[i]);
    const auto outOfRange = [](int column) {
        return column < 0 || column > static_cast<int>(N);
    };
    return std::ranges::any_of(positions, outOfRange) ? defaults : positions;
}

// The width of each column (by column, not by place). One too narrow takes its repair width.
template <std::size_t N>
std::array<int, N> ReadColumnWidths(const IniFile& ini, QStringView list, const std::array<int, N>& defaults,
                                    const std::array<int, N>& repairs) {
    std::array<int, N> widths{};
    for (std::size_t i = 0; i < N; ++i) {
        widths[i] = ReadInt(ini, kWindow, ColumnKey(u"Col", i, list)).value_or(defaults[i]);
        if (widths[i] < kNarrowestColumn)
            widths[i] = repairs[i];
    }
    return widths;
}

template <std::size_t N>
void WriteColumnGroup(IniFile& ini, QStringView stem, QStringView list, const std::array<int, N>& values) {
    for (std::size_t i = 0; i < N; ++i)
        WriteInt(ini, kWindow, ColumnKey(stem, i, list), values[i]);
}

void ReadColumns(const IniFile& ini, WindowSettings& window) {
    const WindowSettings defaults;
    window.projectColumns = ReadColumnPositions(ini, u"Preview", defaults.projectColumns);
    window.projectColumnWidths =
        ReadColumnWidths(ini, u"Preview", defaults.projectColumnWidths, kProjectWidthRepairs);
    window.urlColumns = ReadColumnPositions(ini, u"URLs", defaults.urlColumns);
    window.urlColumnWidths = ReadColumnWidths(ini, u"URLs", defaults.urlColumnWidths, kUrlWidthRepairs);
}

void WriteColumns(IniFile& ini, const WindowSettings& window) {
    WriteColumnGroup(ini, u"Column", u"Preview", window.projectColumns);
    WriteColumnGroup(ini, u"Col", u"Preview", window.projectColumnWidths);
    WriteColumnGroup(ini, u"Column", u"URLs", window.urlColumns);
    WriteColumnGroup(ini, u"Col", u"URLs", window.urlColumnWidths);
}

constexpr QStringView kProxyPassword = u"ProxyPassw";

// A plain value from an older file is taken as the password; the next write protects it.
void ReadProxyPassword(const IniFile& ini, const SecretStore& secrets, Settings& settings, QString* problem) {
    const QString stored = ini.value(kProxy, kProxyPassword).value_or(QString());
    QString reason;
    settings.proxyPassw = secrets.reveal(stored, &reason);
    settings.proxyPasswUnreadable = !stored.isEmpty() && settings.proxyPassw.isEmpty();
    if (problem)
        *problem = settings.proxyPasswUnreadable ? reason : QString();
}

// Never written in plain text. A stored password that could not be opened stays as it is (it is
// protected). A password that cannot be protected is not written, and no older value stays in
// its place, a plain one from an older file least of all: false with the reason in *error.
bool WriteProxyPassword(IniFile& ini, const Settings& settings, const SecretStore& secrets, QString* error) {
    const QString& password = settings.proxyPassw;
    if (password.isEmpty() && settings.proxyPasswUnreadable)
        return true;
    QString reason;
    const QString stored = secrets.protect(password, &reason);
    ini.setValue(kProxy, kProxyPassword, stored);
    if (password.isEmpty() || !stored.isEmpty())
        return true;
    if (reason.endsWith(u'.'))
        reason.chop(1);
    if (error)
        *error = QStringLiteral("the proxy password is not stored, as it cannot be protected. ") + reason;
    return false;
}

} // namespace

Settings ReadSettings(const IniFile& ini, QSize screen, const SecretStore& secrets,
                      QString* passwordProblem) {
    // Without a screen the "Screen Size" preset keeps the size stored with it, the size of the
    // screen the workbench saw last.
    const bool screenKnown = screen.width() >= 1 && screen.height() >= 1;
    if (!screenKnown)
        screen = kFallbackScreen;
    Settings settings;
    for (const KeyRule& rule : kKeys)
        ReadKey(ini, rule, screen, settings);
    ApplyScreenshotPreset(settings, screenKnown ? screen : QSize());
    ReadProxyPassword(ini, secrets, settings, passwordProblem);
    ReadWindowGeometry(ini, screen, settings.window);
    ReadColumns(ini, settings.window);
    return settings;
}

Settings ReadSettings(const QString& iniPath, QSize screen, const SecretStore& secrets,
                      QString* passwordProblem) {
    return ReadSettings(IniFile::Load(iniPath), screen, secrets, passwordProblem);
}

bool WriteProgramSettings(const QString& iniPath, const Settings& settings, const SecretStore& secrets,
                          QString* error) {
    IniFile ini = IniFile::Load(iniPath);
    WriteKeys(ini, WrittenBy::Program, settings);
    QString passwordError;
    const bool passwordWritten = WriteProxyPassword(ini, settings, secrets, &passwordError);
    if (!ini.save(iniPath)) {
        if (error)
            *error = QStringLiteral("the settings file cannot be written");
        return false;
    }
    if (!passwordWritten && error)
        *error = passwordError;
    return passwordWritten;
}

bool WriteWindowSettings(const QString& iniPath, const Settings& settings) {
    IniFile ini = IniFile::Load(iniPath);
    WriteKeys(ini, WrittenBy::Window, settings);
    WriteWindowGeometry(ini, settings.window);
    WriteColumns(ini, settings.window);
    return ini.save(iniPath);
}

ProxyCredentials ProxyCredentialsOf(const Settings& settings) {
    return {settings.useProxy, settings.proxyUser, settings.proxyPassw};
}

ProxyLogin ProxyLoginOf(const Settings& settings) {
    if (!settings.useProxy)
        return {};
    return {settings.proxyUser.toUtf8(), settings.proxyPassw.toUtf8()};
}

} // namespace lumora
