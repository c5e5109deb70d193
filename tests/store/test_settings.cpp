/*
 * Checks how settings are read from an INI file, corrected and written back. ReadSettings takes
 * the file, the screen size and the secret store; unusable values give way to defaults, window
 * geometry is limited to the screen, and the file stays as it was. Writing is split in two:
 * WriteProgramSettings stores options and the proxy password, WriteWindowSettings the window
 * state, and both keep foreign lines. The password passes through SecretStore both ways, and a
 * flag in Settings marks a stored one that could not be opened, so that the next write does not
 * blank it.
 */
#include "tests/support/tempfolder.h"
#include "workbench/store/inifile.h"
#include "workbench/store/secretstore.h"
#include "workbench/store/settings.h"

#include <QFile>
#include <QRandomGenerator>
#include <QRect>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace lumora {
namespace {

using namespace Qt::Literals::StringLiterals;
using test::ReadAll;
using test::TempFolder;
using ::testing::AllOf;
using ::testing::Ge;
using ::testing::Le;

// Many expected values come from this size: 1024 - 64 = 960 for left, 768 - 64 = 704 for top, 768
// - 30 = 738 for height.
constexpr QSize kScreen{1024, 768};

template <std::size_t N> std::ostream& operator<<(std::ostream& os, const std::array<int, N>& values) {
    for (int value : values)
        os << value << ' ';
    return os;
}

} // namespace

// GoogleTest finds this by argument-dependent lookup, which searches lumora, where Settings lives,
// but not the unnamed namespace inside it. That is why the unnamed namespace is closed before this
// function and opened again after it.
void PrintTo(const Settings& s, std::ostream* os) {
    *os << "\n  " << s.shrinkScr << ' ' << s.preview.toStdString() << ' ' << s.saveDocType << ' '
        << s.saveScrType << ' ' << s.importDirectory.toStdString() << ' ' << s.htmlDirectory.toStdString()
        << ' ' << s.scrDirectory.toStdString() << ' ' << s.previewDirectory.toStdString() << " | "
        << s.previewStyle << " | " << s.startSelected << s.updateSelected << s.updateTray << s.createScr
        << s.createThumb << ' ' << s.threadCount << " | " << s.scrSize << ' ' << s.scrWidth << 'x'
        << s.scrHeight << " | " << s.useProxy << ' ' << s.proxyServer.toStdString() << ':'
        << s.proxyPort.toStdString() << ' ' << s.proxyUser.toStdString() << ' ' << s.proxyPassw.toStdString();
    const WindowSettings& w = s.window;
    *os << "\n  " << w.winMax << ' ' << w.left << ',' << w.top << ' ' << w.width << 'x' << w.height << ' '
        << w.sh << ' ' << w.wu << ' ' << w.showMode << " | " << w.projectColumns << "| "
        << w.projectColumnWidths << "| " << w.sortColPreview.toStdString() << ' ' << w.sortPlusPreview
        << " | " << w.urlColumns << "| " << w.urlColumnWidths << "| " << w.sortColURLs.toStdString() << ' '
        << w.sortPlusURLs << " | " << w.wbLeft << ',' << w.wbTop << ' ' << w.wbWidth << 'x' << w.wbHeight;
}

namespace {

class SettingsFile : public ::testing::Test {
protected:
    // Goes through the real file and replaces it, so several calls in one test each start from the
    // given text.
    Settings read(const QByteArray& text, QSize screen = kScreen) {
        folder.write(u"kvt.ini"_s, text);
        return ReadSettings(iniPath, screen, secrets);
    }
    // Looks at the file itself, without the corrections of ReadSettings. A missing key gives no
    // value, while a key with nothing after the equals sign gives an empty string, and the tests
    // tell the two apart.
    std::optional<QString> stored(QStringView section, QStringView key) const {
        return IniFile::Load(iniPath).value(section, key);
    }

    TempFolder folder;
    QString iniPath = folder.file(u"kvt.ini"_s);
    QString keyPath = folder.file(u"config/secret.key"_s);
    SecretStore secrets{keyPath};
};

// What holds after any read, whatever the file said.
void ExpectCorrected(const Settings& s, QSize screen) {
    EXPECT_THAT(s.saveDocType, AllOf(Ge(1), Le(4)));
    EXPECT_THAT(s.saveScrType, AllOf(Ge(1), Le(5)));
    EXPECT_THAT(s.previewStyle, AllOf(Ge(1), Le(3)));
    EXPECT_THAT(s.threadCount, AllOf(Ge(1), Le(10)));
    EXPECT_THAT(s.scrSize, AllOf(Ge(1), Le(6)));
    EXPECT_THAT(s.scrWidth, AllOf(Ge(1), Le(std::max(2400, screen.width()))));
    EXPECT_THAT(s.scrHeight, AllOf(Ge(1), Le(std::max(2400, screen.height()))));
    const WindowSettings& w = s.window;
    EXPECT_THAT(w.showMode, AllOf(Ge(1), Le(2)));
    EXPECT_LE(w.height, screen.height() - 30);
    EXPECT_LE(w.width, screen.width());
    EXPECT_LE(w.top, screen.height() - 64);
    EXPECT_LE(w.left, screen.width() - 64);
    EXPECT_LE(w.wbHeight, screen.height() - 30);
    EXPECT_LE(w.wbWidth, screen.width());
    EXPECT_LE(w.wbTop, screen.height() - 64);
    EXPECT_LE(w.wbLeft, screen.width() - 64);
    for (int column : w.projectColumns)
        EXPECT_THAT(column, AllOf(Ge(0), Le(4)));
    for (int column : w.urlColumns)
        EXPECT_THAT(column, AllOf(Ge(0), Le(5)));
    for (int width : w.projectColumnWidths)
        EXPECT_GE(width, 4);
    for (int width : w.urlColumnWidths)
        EXPECT_GE(width, 4);
}

// The missing file is read first, because read("") then creates an empty one. The main window is
// centred: (768 - 552) / 2 = 108 and (1024 - 775) / 2 = 124, with the half pixel dropped.
TEST_F(SettingsFile, AnEmptyOrMissingFileGivesTheDefaults) {
    Settings expected;
    expected.window.top = (768 - 552) / 2;
    expected.window.left = (1024 - 775) / 2;
    expected.window.wbHeight = 768 - 30; // the loader window's default height does not fit
    EXPECT_EQ(ReadSettings(iniPath, kScreen, secrets), expected);

    const Settings s = read("");
    EXPECT_EQ(s, expected);
    EXPECT_EQ(s.previewStyle, 1);
    EXPECT_EQ(s.threadCount, 3);
    EXPECT_EQ(s.scrSize, 2);
    EXPECT_EQ(QSize(s.scrWidth, s.scrHeight), QSize(800, 600));
    EXPECT_TRUE(s.createScr);
    EXPECT_TRUE(s.createThumb);
    EXPECT_FALSE(s.useProxy);
    EXPECT_EQ(s.window.showMode, 1);
    EXPECT_EQ(QRect(s.window.left, s.window.top, s.window.width, s.window.height), QRect(124, 108, 775, 552));
}

// The getter is a plain function pointer, so the table can hold lambdas without captures; booleans
// are turned into int to share one type.
struct KeyCase {
    const char* text;
    int (*value)(const Settings&);
    int expected;
};

int ThreadCount(const Settings& s) {
    return s.threadCount;
}
int Col4Urls(const Settings& s) {
    return s.window.urlColumnWidths[3];
}

// A number outside its range takes the default and is not moved to the nearest limit:
// ThreadCount=11 gives 3, not 10. Text that is not wholly a number, such as 7x, or too large for
// the type also gives the default. Section and key names ignore case, and a key in the wrong
// section has no effect. Column widths have two fallbacks: Col4URLs=2 is a number but too narrow
// and gives 80, whereas "wide" is no number and gives 200.
const KeyCase kKeyCases[] = {
    {"[Update]\nThreadCount=0", ThreadCount, 3},
    {"[Update]\nThreadCount=10", ThreadCount, 10},
    {"[Update]\nThreadCount=1", ThreadCount, 1},
    {"[Update]\nThreadCount=11", ThreadCount, 3},
    {"[Update]\nThreadCount=-2", ThreadCount, 3},
    {"[Update]\nThreadCount=ten", ThreadCount, 3},
    {"[Update]\nThreadCount=7x", ThreadCount, 3},
    {"[Update]\nThreadCount=", ThreadCount, 3},
    {"[Update]\nThreadCount=99999999999", ThreadCount, 3},
    {"[update]\nTHREADCOUNT = 7 ", ThreadCount, 7},
    {"[Program]\nThreadCount=7", ThreadCount, 3},
    {"[Program]\nSaveDocType=4", [](const Settings& s) { return s.saveDocType; }, 4},
    {"[Program]\nSaveDocType=5", [](const Settings& s) { return s.saveDocType; }, 1},
    {"[Program]\nSaveScrType=1", [](const Settings& s) { return s.saveScrType; }, 1},
    {"[Program]\nSaveScrType=6", [](const Settings& s) { return s.saveScrType; }, 5},
    {"[Style]\nPreviewStyle=3", [](const Settings& s) { return s.previewStyle; }, 3},
    {"[Style]\nPreviewStyle=0", [](const Settings& s) { return s.previewStyle; }, 1},
    {"[Screenshot]\nScrSize=7", [](const Settings& s) { return s.scrSize; }, 2},
    {"[Window]\nShowMode=2", [](const Settings& s) { return s.window.showMode; }, 2},
    {"[Window]\nShowMode=3", [](const Settings& s) { return s.window.showMode; }, 1},
    {"[Window]\nSortPlusPreview=0", [](const Settings& s) { return s.window.sortPlusPreview; }, 0},
    {"[Window]\nSortPlusURLs=-3", [](const Settings& s) { return s.window.sortPlusURLs; }, -3},
    // Booleans: any non-zero integer is true, anything else keeps the default.
    {"[Update]\nCreateScr=0", [](const Settings& s) { return int{s.createScr}; }, 0},
    {"[Update]\nCreateThumb=no", [](const Settings& s) { return int{s.createThumb}; }, 1},
    {"[Proxy]\nUseProxy=-1", [](const Settings& s) { return int{s.useProxy}; }, 1},
    {"[Update]\nUpdateTray=true", [](const Settings& s) { return int{s.updateTray}; }, 0},
    {"[Program]\nShrinkScr=2", [](const Settings& s) { return int{s.shrinkScr}; }, 1},
    // Column widths: too narrow takes the repair width, which is not the default.
    {"[Window]\nCol4URLs=2", Col4Urls, 80},
    {"[Window]\nCol4URLs=4", Col4Urls, 4},
    {"[window]\ncol4urls=-7", Col4Urls, 80},
    {"[Window]\nCol4URLs=wide", Col4Urls, 200},
    {"[Window]\n", Col4Urls, 200},
    {"[Window]\nCol1URLs=3", [](const Settings& s) { return s.window.urlColumnWidths[0]; }, 180},
    {"[Window]\nCol2URLs=0", [](const Settings& s) { return s.window.urlColumnWidths[1]; }, 190},
    {"[Window]\nCol5URLs=1", [](const Settings& s) { return s.window.urlColumnWidths[4]; }, 200},
    {"[Window]\nCol1Preview=3", [](const Settings& s) { return s.window.projectColumnWidths[0]; }, 180},
    {"[Window]\nCol2Preview=3", [](const Settings& s) { return s.window.projectColumnWidths[1]; }, 190},
    {"[Window]\nCol4Preview=3", [](const Settings& s) { return s.window.projectColumnWidths[3]; }, 200},
    // Window geometry on a 1024 x 768 screen.
    {"[Window]\nLeft=5000", [](const Settings& s) { return s.window.left; }, 960},
    {"[Window]\nTop=5000", [](const Settings& s) { return s.window.top; }, 704},
    {"[Window]\nHeight=5000", [](const Settings& s) { return s.window.height; }, 738},
    {"[Window]\nWidth=5000", [](const Settings& s) { return s.window.width; }, 1024},
    {"[Window]\nHeight=400", [](const Settings& s) { return s.window.top; }, 184},
    {"[Window]\nWidth=1000", [](const Settings& s) { return s.window.left; }, 12},
    {"[Window]\nWinMax=1", [](const Settings& s) { return int{s.window.winMax}; }, 1},
    {"[Window]\nWinMax=1\nHeight=400\nTop=5", [](const Settings& s) { return s.window.height; }, 552},
    {"[Window]\nWinMax=1\nHeight=400\nTop=5", [](const Settings& s) { return s.window.top; }, 108},
    {"[Window]\nSH=5000", [](const Settings& s) { return s.window.sh; }, 5000},
    {"[Window]\nWBHeight=5000", [](const Settings& s) { return s.window.wbHeight; }, 738},
    {"[Window]\nWBWidth=5000", [](const Settings& s) { return s.window.wbWidth; }, 1024},
    {"[Window]\nWBTop=5000", [](const Settings& s) { return s.window.wbTop; }, 704},
    {"[Window]\nWBLeft=5000", [](const Settings& s) { return s.window.wbLeft; }, 960},
    {"[Window]\nWBLeft=30", [](const Settings& s) { return s.window.wbLeft; }, 30},
};

// The window rows of the table follow other rules. A value too large is cut to the screen limit,
// so Left=5000 gives 960. If the position is missing, it is centred from the given size: (768 -
// 400) / 2 = 184 and (1024 - 1000) / 2 = 12. With WinMax=1 the stored height and top are ignored,
// which leaves the default 552 and its centred top, 108.
TEST_F(SettingsFile, ReadsAndCorrectsEachKey) {
    for (const KeyCase& c : kKeyCases)
        EXPECT_EQ(c.value(read(c.text)), c.expected) << c.text;
}

// The value starts after the first equals sign, so a second one belongs to the text. Blanks at
// both ends are dropped, and the bytes are read as UTF-8.
TEST_F(SettingsFile, ReadsTexts) {
    const Settings s =
        read("[Program]\nPreview=0123456789abcdefghi\nScrDirectory = /home/u/shots = \xC3\xA9 \n"
             "[Proxy]\nProxyServer=proxy.local\nProxyPort=8080\n[Window]\nSortColURLs=URL Status\n");
    EXPECT_EQ(s.preview, u"0123456789abcdefghi"_s);
    EXPECT_EQ(s.scrDirectory, u"/home/u/shots = \u00e9"_s);
    EXPECT_EQ(s.proxyServer, u"proxy.local"_s);
    EXPECT_EQ(s.proxyPort, u"8080"_s);
    EXPECT_EQ(s.window.sortColURLs, u"URL Status"_s);
    EXPECT_EQ(s.importDirectory, QString());
    EXPECT_EQ(s.releaseSite, Settings().releaseSite) << "a missing text takes its default";
    EXPECT_EQ(read("[program]\nreleasesite = http://127.0.0.1:8080/site \n").releaseSite,
              u"http://127.0.0.1:8080/site"_s);
}

struct PresetCase {
    const char* text;
    QSize screen;
    QSize expected;
};

// Presets 1 to 4 have fixed sizes, preset 5 takes the screen size and preset 6 the stored one. If
// one stored side is outside 1 to 2400 on this screen, both are replaced: 3000 x 700 gives 1024 x
// 768, not 1024 x 700. A side that is merely missing falls back alone, so a height of 500 gives
// 1024 x 500.
TEST_F(SettingsFile, TheScreenshotPresetDecidesTheSize) {
    const PresetCase cases[] = {
        {"ScrSize=1\nScrWidth=1500\nScrHeight=1000", kScreen, {640, 480}},
        {"ScrSize=2", kScreen, {800, 600}},
        {"ScrSize=3", kScreen, {1024, 768}},
        {"ScrSize=4", kScreen, {1280, 960}},
        {"ScrSize=5\nScrWidth=1500\nScrHeight=1000", {1600, 900}, {1600, 900}},
        // No screen (the command line): the size the workbench stored with the preset.
        {"ScrSize=5\nScrWidth=1500\nScrHeight=1000", QSize(), {1500, 1000}},
        {"ScrSize=5\nScrWidth=3000\nScrHeight=1000", QSize(), {1024, 768}},
        {"ScrSize=6\nScrWidth=1500\nScrHeight=1000", kScreen, {1500, 1000}},
        {"ScrSize=6\nScrWidth=2400\nScrHeight=1", kScreen, {2400, 1}},
        {"ScrSize=6\nScrWidth=3000\nScrHeight=700", kScreen, {1024, 768}},
        {"ScrSize=6\nScrWidth=700\nScrHeight=2401", kScreen, {1024, 768}},
        {"ScrSize=6\nScrWidth=700\nScrHeight=0", kScreen, {1024, 768}},
        {"ScrSize=6\nScrHeight=500", kScreen, {1024, 500}},
    };
    for (const PresetCase& c : cases) {
        const Settings s = read("[Screenshot]\n"_ba + c.text, c.screen);
        EXPECT_EQ(QSize(s.scrWidth, s.scrHeight), c.expected) << c.text;
    }
}

// Settings hold the corrected size, not the text of the file, so a write replaces 3000 x 700. The
// preset number itself stays 6.
TEST_F(SettingsFile, TheEffectiveScreenshotSizeIsWrittenBack) {
    const Settings s = read("[Screenshot]\nScrSize=6\nScrWidth=3000\nScrHeight=700\n");
    ASSERT_TRUE(WriteProgramSettings(iniPath, s, secrets));
    EXPECT_EQ(stored(u"Screenshot", u"ScrWidth"), u"1024"_s);
    EXPECT_EQ(stored(u"Screenshot", u"ScrHeight"), u"768"_s);
    EXPECT_EQ(stored(u"Screenshot", u"ScrSize"), u"6"_s);
}

// One position beyond the limit, 4 for projects and 5 for URLs, throws away the valid ones too: 4,
// 7, 0 gives 1, 2, 3, 4 and not 4, 2, 0, 4.
TEST_F(SettingsFile, OneColumnPositionOutOfRangeResetsItsWholeList) {
    using Projects = std::array<int, 4>;
    using Urls = std::array<int, 5>;
    EXPECT_EQ(read("[Window]\nColumn1Preview=4\nColumn2Preview=7\nColumn3Preview=0").window.projectColumns,
              (Projects{1, 2, 3, 4}));
    EXPECT_EQ(read("[Window]\nColumn1Preview=4\nColumn2Preview=0\nColumn3Preview=1\nColumn4Preview=2")
                  .window.projectColumns,
              (Projects{4, 0, 1, 2}));
    // A word counts as a missing value, not as one out of range: column 2 takes its default, 2,
    // and the 3 in column 1 stays, even though column 3 holds 3 as well.
    EXPECT_EQ(read("[Window]\nColumn1Preview=3\nColumn2Preview=none").window.projectColumns,
              (Projects{3, 2, 3, 4}));
    EXPECT_EQ(read("[Window]\nColumn1URLs=5\nColumn5URLs=0").window.urlColumns, (Urls{5, 2, 3, 4, 0}));
    EXPECT_EQ(read("[Window]\nColumn1URLs=5\nColumn3URLs=6").window.urlColumns, (Urls{1, 2, 3, 4, 5}));
    EXPECT_EQ(read("[Window]\nColumn1URLs=5\nColumn4URLs=-1").window.urlColumns, (Urls{1, 2, 3, 4, 5}));
}

// Left is limited to 1024 - 64 = 960, and preset 5 has neither a screen nor a stored size to use.
TEST_F(SettingsFile, AnEmptyScreenSizeCountsAs1024x768) {
    const Settings s = read("[Window]\nLeft=5000\n[Screenshot]\nScrSize=5", QSize());
    EXPECT_EQ(s.window.left, 960);
    EXPECT_EQ(QSize(s.scrWidth, s.scrHeight), QSize(1024, 768));
}

// Values that pass the corrections, so that writing and reading give back the same struct. winMax
// is false, as a maximised window would make the reader drop the geometry, and scrSize is 6, the
// preset that keeps 1500 x 1100. The password has a non-ASCII letter, an equals sign and a
// semicolon to try the storage.
Settings Unusual() {
    Settings s;
    s.shrinkScr = true;
    s.preview = u"0123456789abcdefghi"_s;
    s.saveDocType = 3;
    s.saveScrType = 2;
    s.importDirectory = u"/home/u/lists = mine"_s;
    s.htmlDirectory = u"/home/u/html"_s;
    s.scrDirectory = u"/home/u/\u00e9crans"_s;
    s.previewDirectory = u"/home/u/previews"_s;
    s.releaseSite = u"https://releases.example.org"_s;
    s.previewStyle = 3;
    s.startSelected = s.updateSelected = s.updateTray = true;
    s.createScr = s.createThumb = false;
    s.threadCount = 10;
    s.scrSize = 6;
    s.scrWidth = 1500;
    s.scrHeight = 1100;
    s.useProxy = true;
    s.proxyServer = u"proxy.example"_s;
    s.proxyPort = u"3128"_s;
    s.proxyUser = u"me"_s;
    s.proxyPassw = u"p\u00e4ss=w;rd"_s;
    WindowSettings& w = s.window;
    // Filled by position: a member added or moved in WindowSettings shifts the values after it, so
    // this list must change with it.
    w = {false,
         700,
         900,
         10,
         20,
         250,
         320,
         2,
         {4, 3, 0, 1},
         {301, 121, 122, 201},
         u"Created"_s,
         0,
         {5, 0, 1, 2, 3},
         {310, 130, 140, 90, 210},
         u"URL Status"_s,
         0,
         800,
         1000,
         40,
         50};
    return s;
}

// Both writes are needed, as neither stores all keys. The larger screen matters too: on 1024 x 768
// the loader window would come back cut to a height of 738.
TEST_F(SettingsFile, WhatIsWrittenIsReadBack) {
    const Settings s = Unusual();
    ASSERT_TRUE(WriteProgramSettings(iniPath, s, secrets));
    ASSERT_TRUE(WriteWindowSettings(iniPath, s));
    EXPECT_EQ(ReadSettings(iniPath, QSize(1920, 1080), secrets), s);
    // Booleans are written as 1 and 0.
    EXPECT_EQ(stored(u"Update", u"UpdateTray"), u"1"_s);
    EXPECT_EQ(stored(u"Update", u"CreateScr"), u"0"_s);
}

// Preview and ShrinkScr lie in the section Program but belong to the window write, so the section
// does not tell which function stores a key.
TEST_F(SettingsFile, EachWriteStoresItsOwnKeysOnly) {
    const Settings s = Unusual();
    ASSERT_TRUE(WriteProgramSettings(iniPath, s, secrets));
    EXPECT_EQ(stored(u"Program", u"SaveDocType"), u"3"_s);
    EXPECT_EQ(stored(u"Proxy", u"ProxyUser"), u"me"_s);
    EXPECT_FALSE(stored(u"Program", u"Preview"));
    EXPECT_FALSE(stored(u"Program", u"ShrinkScr"));
    EXPECT_FALSE(stored(u"Window", u"WinMax"));

    // Removed so that the second writer starts from nothing; otherwise keys left by the first
    // would be found.
    QFile::remove(iniPath);
    ASSERT_TRUE(WriteWindowSettings(iniPath, s));
    EXPECT_EQ(stored(u"Program", u"Preview"), s.preview);
    EXPECT_EQ(stored(u"Program", u"ShrinkScr"), u"1"_s);
    EXPECT_EQ(stored(u"Window", u"Col4URLs"), u"90"_s);
    EXPECT_EQ(stored(u"Window", u"Column1Preview"), u"4"_s);
    EXPECT_EQ(stored(u"Window", u"WBLeft"), u"50"_s);
    EXPECT_FALSE(stored(u"Program", u"SaveDocType"));
    EXPECT_FALSE(stored(u"Proxy", u"ProxyUser"));
}

// The writer matches names without regard to case and changes the line that exists: savedoctype=2
// becomes savedoctype=3 in place, and no second [Program] section appears. Comments, foreign keys
// and sections, CR LF line ends and the blank line before [Plugins] have to survive.
TEST_F(SettingsFile, WritingKeepsTheRestOfTheFile) {
    const QByteArray before = "; my notes\r\n[program]\r\nsavedoctype=2\r\nMyOwnKey=mine\r\n\r\n"
                              "[Plugins]\r\nEnabled=1\r\n[Window]\r\nOldKey=x\r\n";
    folder.write(u"kvt.ini"_s, before);
    Settings s = Unusual();
    ASSERT_TRUE(WriteProgramSettings(iniPath, s, secrets));
    ASSERT_TRUE(WriteWindowSettings(iniPath, s));
    const QByteArray after = ReadAll(iniPath);
    EXPECT_TRUE(after.startsWith("; my notes\r\n[program]\r\nsavedoctype=3\r\nMyOwnKey=mine\r\n"))
        << after.data();
    EXPECT_TRUE(after.contains("\r\n\r\n[Plugins]\r\nEnabled=1\r\n[Window]\r\nOldKey=x\r\n")) << after.data();
    EXPECT_FALSE(after.contains("\n[Program]")) << after.data();
    EXPECT_EQ(ReadSettings(iniPath, QSize(1920, 1080), secrets), s);
}

TEST_F(SettingsFile, APlainPasswordIsStoredProtectedAtTheNextWrite) {
    const Settings s = read("[Proxy]\nProxyPassw=hunter2\n");
    EXPECT_EQ(s.proxyPassw, u"hunter2"_s);
    // Reading alone changes nothing.
    EXPECT_EQ(ReadAll(iniPath), "[Proxy]\nProxyPassw=hunter2\n");

    ASSERT_TRUE(WriteProgramSettings(iniPath, s, secrets));
    EXPECT_FALSE(ReadAll(iniPath).contains("hunter2"));
    EXPECT_TRUE(stored(u"Proxy", u"ProxyPassw")->startsWith(u"enc:"_s));
    EXPECT_EQ(ReadSettings(iniPath, kScreen, secrets).proxyPassw, u"hunter2"_s);
}

TEST_F(SettingsFile, AnEmptyPasswordIsStoredEmpty) {
    Settings s = read("[Proxy]\nProxyPassw=hunter2\n");
    s.proxyPassw.clear();
    ASSERT_TRUE(WriteProgramSettings(iniPath, s, secrets));
    // The key must still be there with an empty value; a missing key would fail this comparison.
    EXPECT_EQ(stored(u"Proxy", u"ProxyPassw"), QString());
    EXPECT_FALSE(QFile::exists(keyPath));
}

// The write returns false, yet the other settings are stored and ProxyPassw is emptied. Keeping
// the older value would leave a password the user has replaced, and writing the new one would put
// it there in clear text.
TEST_F(SettingsFile, APasswordThatCannotBeProtectedIsNotWrittenAndNothingOlderStays) {
    const QString blocker = folder.write(u"blocker"_s, "no folder here");
    const QString openKey = folder.write(u"open.key"_s, QByteArray(32, 'k'));
    ASSERT_TRUE(QFile::setPermissions(openKey, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup |
                                                   QFile::ReadOther)); // readable by all
    const SecretStore olderProtected(folder.file(u"older/secret.key"_s));
    const struct {
        const char* name;
        QString keyFile;
        QString older; // what the file held
        const char* reason;
    } cases[] = {
        {"no key folder", blocker + u"/secret.key"_s, u"old"_s, "cannot be made"},
        {"a key others may read", openKey, u"old"_s, "may be used by other users (permissions 644)"},
        {"an older protected one", openKey, olderProtected.protect(u"old"_s), "(chmod 600)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Settings s = read((u"[Proxy]\nProxyPassw="_s + c.older + u"\n"_s).toUtf8());
        s.proxyPassw = u"new secret"_s;
        // Reading the third older value leaves this flag set, since it was sealed with another
        // key. Clearing it marks the password as newly given.
        s.proxyPasswUnreadable = false;
        s.threadCount = 5;
        QString error;
        EXPECT_FALSE(WriteProgramSettings(iniPath, s, SecretStore(c.keyFile), &error));
        EXPECT_TRUE(error.startsWith(u"the proxy password is not stored, as it cannot be protected. "_s))
            << error.toStdString();
        EXPECT_TRUE(error.contains(QString::fromUtf8(c.reason))) << error.toStdString();
        EXPECT_EQ(stored(u"Proxy", u"ProxyPassw"), QString());
        EXPECT_EQ(stored(u"Update", u"ThreadCount"), u"5"_s) << "the rest is written";
        EXPECT_FALSE(ReadAll(iniPath).contains("new secret"));
        EXPECT_FALSE(ReadAll(iniPath).contains("old"));
    }
    EXPECT_EQ(ReadAll(openKey), QByteArray(32, 'k')) << "a refused key file is left alone";
}

TEST_F(SettingsFile, APasswordWhoseKeyFileIsRefusedIsReportedWhenRead) {
    Settings first = read("");
    first.proxyPassw = u"hunter2"_s;
    ASSERT_TRUE(WriteProgramSettings(iniPath, first, secrets));
    // Starts non-empty to prove that a successful read clears it.
    QString problem = u"stale"_s;
    EXPECT_EQ(ReadSettings(iniPath, kScreen, secrets, &problem).proxyPassw, u"hunter2"_s);
    EXPECT_TRUE(problem.isEmpty());

    // One read bit for others, mode 604, is enough for a refusal. The password then reads as
    // empty, and the flag tells this apart from a password that was never set.
    ASSERT_TRUE(QFile::setPermissions(keyPath, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther));
    const Settings refused = ReadSettings(iniPath, kScreen, secrets, &problem);
    EXPECT_TRUE(refused.proxyPassw.isEmpty());
    EXPECT_TRUE(refused.proxyPasswUnreadable);
    EXPECT_TRUE(problem.contains(u"may be used by other users (permissions 604)"_s)) << problem.toStdString();
}

// A protected password whose key cannot be read (the key file is gone, or another user's) is
// never blanked by a later write; a password the user sets anew replaces it.
TEST_F(SettingsFile, APasswordWhoseKeyCannotBeReadStaysAsStored) {
    Settings first = read("");
    first.proxyPassw = u"hunter2"_s;
    ASSERT_TRUE(WriteProgramSettings(iniPath, first, secrets));
    const QString protectedValue = *stored(u"Proxy", u"ProxyPassw");
    ASSERT_TRUE(protectedValue.startsWith(u"enc:"_s));

    // Points to a key file that does not exist yet, so the stored text cannot be opened with it.
    const SecretStore elsewhere(folder.file(u"other/secret.key"_s));
    Settings s = ReadSettings(iniPath, kScreen, elsewhere);
    EXPECT_TRUE(s.proxyPassw.isEmpty());
    EXPECT_TRUE(s.proxyPasswUnreadable);
    s.threadCount = 7;
    // Succeeds without a key, because the flag is set and the stored text is carried over
    // unopened.
    ASSERT_TRUE(WriteProgramSettings(iniPath, s, elsewhere));
    EXPECT_EQ(stored(u"Proxy", u"ProxyPassw"), protectedValue);
    EXPECT_EQ(ReadSettings(iniPath, kScreen, secrets).proxyPassw, u"hunter2"_s)
        << "the right key opens it again";

    // With the flag cleared, the new password is protected with the second store's own key, which
    // is made at this write, and the old text is replaced.
    s.proxyPassw = u"new one"_s;
    s.proxyPasswUnreadable = false;
    ASSERT_TRUE(WriteProgramSettings(iniPath, s, elsewhere));
    EXPECT_EQ(ReadSettings(iniPath, kScreen, elsewhere).proxyPassw, u"new one"_s);
}

// Mixes real section and key names with stray values, so that some of the text gets past the
// parser and reaches the corrections; about one step in four adds a random byte. The count is 1 to
// 199, as the upper bound is excluded.
QByteArray RandomIniText(QRandomGenerator& random) {
    static const QByteArray pieces[] = {
        "[Window]\n",
        "[Update]\r\n",
        "[Screenshot]\r",
        "[proxy]\n",
        "ThreadCount=",
        "ScrSize=",
        "ScrWidth=",
        "Column2URLs=",
        "Col3Preview=",
        "Height=",
        "Top=",
        "WinMax=",
        "ProxyPassw=enc:",
        "=",
        "\n",
        "\0",
        "-",
        "99999999999",
        "7",
        "0",
        " ",
    };
    QByteArray text;
    const int count = random.bounded(1, 200);
    for (int i = 0; i < count; ++i) {
        if (random.bounded(4) == 0)
            text.append(static_cast<char>(random.bounded(256)));
        else
            text.append(pieces[random.bounded(static_cast<int>(std::size(pieces)))]);
    }
    return text;
}

// The extreme heights try the centring: 768 minus -2147483648 exceeds the largest int, 2147483647.
// The _ba suffix keeps the zero bytes of the fourth text, where a plain char pointer would stop at
// the first.
TEST_F(SettingsFile, DamagedFilesGiveCorrectedValuesAndStayAsTheyAre) {
    QList<QByteArray> texts = {
        "[Update]\nThreadCount=7\n[Window]\nShowMo",
        "[Update]\nThreadCo",
        "[Upd",
        "\0\0\0[Update]\0\nThreadCount=\0"_ba,
        "[Window]\nHeight=-99999999\nWidth=2147483647\nTop=-2147483648\n",
        "[Window]\nHeight=-2147483648\nWidth=-2147483648\n",
    };
    // The fixed seed gives the same thirty texts in each run, so a failure can be repeated.
    QRandomGenerator random(7301);
    for (int i = 0; i < 30; ++i)
        texts.append(RandomIniText(random));
    for (const QByteArray& text : texts) {
        const Settings s = read(text);
        ExpectCorrected(s, kScreen);
        EXPECT_EQ(ReadAll(iniPath), text);
    }
    EXPECT_EQ(read("[Update]\nThreadCount=7\n[Window]\nShowMo").threadCount, 7);
}

TEST_F(SettingsFile, AnOversizedFileReadsAsEmptyAndIsReplacedAtTheNextWrite) {
    // The valid 23 bytes in front push the file over MaxFileSize. ThreadCount then reads as the
    // default 3, not 7, which shows that an oversized file is not used even in part.
    QByteArray text = "[Update]\nThreadCount=7\n";
    text.append(IniFile::MaxFileSize, 'x');
    const Settings s = read(text);
    EXPECT_EQ(s.threadCount, 3);
    EXPECT_EQ(QFileInfo(iniPath).size(), text.size());

    ASSERT_TRUE(WriteProgramSettings(iniPath, s, secrets));
    EXPECT_LT(QFileInfo(iniPath).size(), 4096);
    EXPECT_EQ(stored(u"Update", u"ThreadCount"), u"3"_s);
}

// The settings writers do not create a missing folder, unlike SecretStore, which makes the one for
// its key.
TEST_F(SettingsFile, AFileThatCannotBeWrittenIsReported) {
    const QString nowhere = folder.file(u"missing/kvt.ini"_s);
    EXPECT_FALSE(WriteProgramSettings(nowhere, Settings(), secrets));
    EXPECT_FALSE(WriteWindowSettings(nowhere, Settings()));
}

} // namespace
} // namespace lumora
