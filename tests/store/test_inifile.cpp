/*
 * Checks how IniFile reads, changes and writes INI text. Most tests parse bytes with FromText,
 * look keys up or change them with setValue, then compare toText byte for byte, so a change to any
 * untouched line fails too. The last three go through real files in a temporary folder, where save
 * reports failure by its result and Load gives an empty IniFile instead.
 */
#include "tests/support/tempfolder.h"
#include "workbench/store/inifile.h"

#include <QDir>
#include <QRandomGenerator>
#include <gtest/gtest.h>

namespace lumora {
namespace {

using namespace Qt::Literals::StringLiterals;
using test::ReadAll;
using test::TempFolder;

// Turns an absent key into a visible marker, so a failed comparison prints something readable.
// Tests that expect absence call ini.value directly, because a key could hold the marker text
// itself.
QString Value(const IniFile& ini, const char16_t* section, const char16_t* key) {
    return ini.value(section, key).value_or(u"<missing>"_s);
}

TEST(IniFile, LooksUpSectionsAndKeysWithoutRegardToCase) {
    const IniFile ini = IniFile::FromText("[Program]\nThreadCount = 5 \n[window]\nWinMax=1\n");
    EXPECT_EQ(Value(ini, u"PROGRAM", u"threadcount"), u"5");
    EXPECT_EQ(Value(ini, u"Window", u"WINMAX"), u"1");
    EXPECT_FALSE(ini.value(u"Window", u"ThreadCount"));
    EXPECT_FALSE(ini.value(u"Other", u"WinMax"));
}

TEST(IniFile, ReadsEveryKindOfLineBreak) {
    for (const QByteArray& breakText : {QByteArray("\n"), QByteArray("\r\n"), QByteArray("\r")}) {
        const QByteArray text = "[A]" + breakText + "k=1" + breakText + "[B]" + breakText + "k=2" + breakText;
        const IniFile ini = IniFile::FromText(text);
        // The break is printed as hex (0d0a for CR LF), since the raw characters would not show in
        // a failure message.
        EXPECT_EQ(Value(ini, u"A", u"k"), u"1") << breakText.toHex().constData();
        EXPECT_EQ(Value(ini, u"B", u"k"), u"2") << breakText.toHex().constData();
        EXPECT_EQ(ini.toText(), text) << breakText.toHex().constData();
    }
}

TEST(IniFile, IgnoresLinesThatAreNoKeysOfASection) {
    // The first line stands above every section, so not even an empty section name finds it. Words
    // after the closing bracket do not stop "[A]" from opening its section.
    const IniFile ini = IniFile::FromText("above=0\n[A] trailing words\n;k=1\n#k=2\n=3\nnoequals\n[B\nk=4\n");
    EXPECT_FALSE(ini.value(u"", u"above"));
    // "[B" is no section line, so k=4 belongs to A; the comments before it are not keys.
    EXPECT_EQ(Value(ini, u"A", u"k"), u"4");
    EXPECT_FALSE(ini.value(u"B", u"k"));
}

TEST(IniFile, FirstLineOfAKeyWinsAndARepeatedSectionIsOneSection) {
    IniFile ini = IniFile::FromText("[A]\nk=1\nk=2\n[B]\n[a]\nk=3\nm=4\n");
    EXPECT_EQ(Value(ini, u"A", u"k"), u"1");
    EXPECT_EQ(Value(ini, u"A", u"m"), u"4");
    ini.setValue(u"A", u"k", u"9"_s);
    // A new key goes after the last block of the section, here the one spelled "[a]", while the
    // line above changes only the first k and leaves k=2 and k=3 alone.
    ini.setValue(u"A", u"n", u"5"_s);
    EXPECT_EQ(ini.toText(), "[A]\nk=9\nk=2\n[B]\n[a]\nk=3\nm=4\nn=5\n");
}

// Untouched lines stay byte for byte, whatever they hold, as long as the line breaks agree.
TEST(IniFile, KeepsEveryLineItDoesNotChange) {
    // The _ba literal carries its length, so the zero byte in the nul line does not end the text
    // early.
    const QByteArray text = "\xEF\xBB\xBF; comment\r\n\r\n[Program]\r\n  Spaced Key  =  v  \r\n"
                            "junk \xFF\xFE bytes\r\nnul=a\0b\r\n[Empty]\r\n"_ba;
    const IniFile ini = IniFile::FromText(text);
    EXPECT_EQ(ini.toText(), text);
    EXPECT_EQ(Value(ini, u"Program", u"spaced key"), u"v");
    EXPECT_EQ(Value(ini, u"Program", u"nul"), QString(u"a\0b"_s));

    QRandomGenerator random(20240521);
    for (int round = 0; round < 50; ++round) {
        QByteArray bytes(random.bounded(1, 2000), '\0');
        for (char& c : bytes)
            c = static_cast<char>(random.bounded(256));
        // With LF as the only break and one at the very end, the random text has uniform line
        // breaks and must come back unchanged.
        bytes.replace('\r', '\n');
        bytes.append('\n');
        EXPECT_EQ(IniFile::FromText(bytes).toText(), bytes) << "round " << round;
    }
}

TEST(IniFile, ChangesAKeyInItsPlaceWithItsSpelling) {
    IniFile ini = IniFile::FromText("[Window]\r\n  HEIGHT = 1\r\n; note\r\nWidth=2\r\n");
    // The key keeps the file's HEIGHT, not the caller's Height, but the rewritten line loses its
    // indent and the spaces around the equals sign.
    ini.setValue(u"window", u"Height", u"900"_s);
    EXPECT_EQ(ini.toText(), "[Window]\r\nHEIGHT=900\r\n; note\r\nWidth=2\r\n");
}

TEST(IniFile, AddsKeysAtTheEndOfTheirSectionAndSectionsAtTheEnd) {
    IniFile ini = IniFile::FromText("[A]\nx=1\n; about B\n\n[B]\ny=2");
    // z lands right after x=1, above the comment and blank line that lead into [B].
    ini.setValue(u"a", u"z", u"3"_s);
    ini.setValue(u"C", u"k", u"\u00e9t\u00e9"_s);
    ini.setValue(u"C", u"m", u"4"_s);
    EXPECT_EQ(ini.toText(), "[A]\nx=1\nz=3\n; about B\n\n[B]\ny=2\n[C]\nk=\xC3\xA9t\xC3\xA9\nm=4\n");
    EXPECT_EQ(Value(ini, u"c", u"K"), u"\u00e9t\u00e9");

    IniFile fresh;
    fresh.setValue(u"Program", u"Preview", u"k"_s);
    EXPECT_EQ(fresh.toText(), "[Program]\nPreview=k\n");
}

TEST(IniFile, AValueWithLineBreaksStaysOneLine) {
    IniFile ini;
    ini.setValue(u"A", u"k", u"one\n[B]\r\nx=2"_s);
    const IniFile reread = IniFile::FromText(ini.toText());
    // Each break character becomes one space, so LF gives one and CR LF gives two. Written raw,
    // the value would open a section B on rereading.
    EXPECT_EQ(Value(reread, u"A", u"k"), u"one [B]  x=2");
    EXPECT_FALSE(reread.value(u"B", u"x"));
}

TEST(IniFile, SavesAndLoadsAFile) {
    TempFolder folder;
    const QString path = folder.file(u"kvt.ini"_s);
    IniFile ini;
    ini.setValue(u"A", u"k", u"v"_s);
    ASSERT_TRUE(ini.save(path));
    EXPECT_EQ(ReadAll(path), "[A]\nk=v\n");
    EXPECT_EQ(Value(IniFile::Load(path), u"a", u"K"), u"v");
    // Nothing is left beside the file.
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files), QStringList{u"kvt.ini"_s});
}

TEST(IniFile, ReportsAFileThatCannotBeWritten) {
    TempFolder folder;
    IniFile ini;
    ini.setValue(u"A", u"k", u"v"_s);
    EXPECT_FALSE(ini.save(folder.file(u"missing/kvt.ini"_s)));
    // A folder in the file's place stays a folder.
    QDir(folder.path()).mkdir(u"kvt.ini"_s);
    EXPECT_FALSE(ini.save(folder.file(u"kvt.ini"_s)));
    EXPECT_TRUE(QFileInfo(folder.file(u"kvt.ini"_s)).isDir());
}

TEST(IniFile, LoadsNothingFromAMissingOrOversizedFile) {
    TempFolder folder;
    EXPECT_TRUE(IniFile::Load(folder.file(u"missing.ini"_s)).toText().isEmpty());

    QByteArray text = "[A]\nk=v\n";
    // Pads the 8 starting bytes to exactly MaxFileSize with one long comment line, which leaves k
    // readable. One more byte makes Load return nothing at all rather than a shortened text.
    text.append(IniFile::MaxFileSize - text.size(), ';');
    const QString atLimit = folder.write(u"limit.ini"_s, text);
    EXPECT_EQ(Value(IniFile::Load(atLimit), u"A", u"k"), u"v");
    text.append(';');
    const QString aboveLimit = folder.write(u"above.ini"_s, text);
    EXPECT_TRUE(IniFile::Load(aboveLimit).toText().isEmpty());
}

} // namespace
} // namespace lumora
