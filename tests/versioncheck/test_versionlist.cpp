/*
 * Checks the version list from both ends: what the command line tool writes or refuses, and what
 * ReadVersionList makes of good, odd and broken bytes. A list is zlib-packed text with a signature
 * line followed by one fixed-column line per release. Most inputs are written as plain text and
 * packed here, so that a case can hold lines the tool would never write. The last test covers how
 * a release site's address is turned into the two addresses the check uses.
 */
#include "tests/support/tempfolder.h"
#include "tests/versioncheck/versionfixtures.h"
#include "workbench/store/listcodec.h"
#include "workbench/store/settings.h"
#include "workbench/versioncheck/versionlist.h"

#include <QFile>
#include <QProcess>
#include <gtest/gtest.h>
#include <zlib.h>

namespace lumora {
namespace {

using namespace Qt::Literals::StringLiterals;

// Packs text as a single zlib stream. compressBound gives the largest size the result can have;
// compress2 then puts the real size into the same variable, and the buffer is cut to it.
QByteArray Packed(const QByteArray& text) {
    QByteArray packed(int(compressBound(uLong(text.size()))), Qt::Uninitialized);
    uLongf size = uLongf(packed.size());
    compress2(reinterpret_cast<Bytef*>(packed.data()), &size,
              reinterpret_cast<const Bytef*>(text.constData()), uLong(text.size()), 6);
    packed.resize(qsizetype(size));
    return packed;
}

const QByteArray kSignature = kVersionListSignature;

TEST(VersionList, TheToolWritesFixedColumnsUnderTheSignature) {
    const QByteArray packed = test::VersionListFromTool(
        {u"00001001,2.0,7"_s, u"00004002,1.3,190,2024-05-01,2MB,x"_s, u"00004002,9.9,999"_s});
    RecordList lines;
    ASSERT_TRUE(DecodeList(packed, lines));
    // The signature and three entries make four lines, so lines[2] is the second entry.
    ASSERT_EQ(lines.size(), 4);
    EXPECT_EQ(lines[0], kSignature);
    // The columns are 8, 6, 4, 10, 6 and 6 bytes wide and padded with spaces: 1.3 takes three more
    // to fill its six, and 190 one more to fill its four.
    EXPECT_EQ(lines[2], "000040021.3   190 2024-05-012MB   x     ");

    // The first entry of the product counts; other products are passed over.
    const VersionListReading reading = ReadVersionList(packed, kProductNumber);
    EXPECT_TRUE(reading.valid);
    EXPECT_EQ(reading.version, "1.3");
    EXPECT_EQ(reading.build, "190");
}

TEST(VersionList, TheToolRefusesWhatDoesNotFitItsColumns) {
    test::TempFolder folder;
    const QString output = folder.file(u"list.dat"_s);
    // In order: nine characters for the eight of the product, eight for the six of the version, no
    // build, a character outside ASCII, seven values for six columns, and no entry at all. Each
    // must end with code 2 and leave no output file.
    for (const QStringList& entries :
         {QStringList{u"000040021,1.3,190"_s}, QStringList{u"00004002,1.3.10.2,190"_s},
          QStringList{u"00004002,1.3"_s}, QStringList{u"00004002,1.\u00e93,190"_s},
          QStringList{u"00004002,1.3,190,a,b,c,d"_s}, QStringList{}}) {
        QProcess tool;
        tool.start(QStringLiteral(VERSIONLIST_TOOL), QStringList{output} + entries);
        ASSERT_TRUE(tool.waitForFinished(10000));
        EXPECT_EQ(tool.exitCode(), 2) << entries.join(u' ').toStdString();
        EXPECT_FALSE(tool.readAllStandardError().isEmpty());
        EXPECT_FALSE(QFile::exists(output));
    }
}

TEST(VersionList, ReadsWhatTheListSaysOfTheProduct) {
    // Columns are cut by bytes and then trimmed, so " 1.4  " reads as 1.4, and two three-byte
    // dashes fill the version column exactly. In "short lines" the bare 00004002 is already the
    // product's first entry, so the later 1.3 does not count. The signature has to be the whole
    // first line; only a line end of \r\n is tolerated.
    const struct {
        const char* name;
        QByteArray text;
        bool valid;
        QByteArray version;
        QByteArray build;
    } cases[] = {
        {"the product", kSignature + "\r\n000040021.3   190 \r\n", true, "1.3", "190"},
        {"no line end", kSignature + "\n00004002 1.4   191", true, "1.4", "191"},
        {"no entry for it", kSignature + "\n000010012.0   7   \n", true, "", ""},
        {"the signature only", kSignature, true, "", ""},
        {"short lines", kSignature + "\n0000400\n00004002\n000040021.3\n", true, "", ""},
        {"short line of it", kSignature + "\n000040021.3\n", true, "1.3", ""},
        {"non-ASCII lines",
         kSignature + "\n\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\n00004002\xE2\x80\x94\xE2\x80\x94 190 \n", true,
         "\xE2\x80\x94\xE2\x80\x94", "190"},
        {"empty", "", false, "", ""},
        {"wrong signature", "plKD6UG60SAxtsR6kxm8vPnAMAZ0UpbHRv6fnF18\n000040021.3   190 \n", false, "", ""},
        {"signature with a space", kSignature + " \n000040021.3   190 \n", false, "", ""},
        {"signature on line 2", "\n" + kSignature + "\n000040021.3   190 \n", false, "", ""},
        {"non-ASCII signature", "\xC3\xA9" + kSignature + "\n000040021.3   190 \n", false, "", ""},
    };
    for (const auto& c : cases) {
        const VersionListReading reading =
            ReadVersionList(c.text.isEmpty() ? QByteArray() : Packed(c.text), kProductNumber);
        EXPECT_EQ(reading.valid, c.valid) << c.name;
        EXPECT_EQ(reading.version, c.version) << c.name;
        EXPECT_EQ(reading.build, c.build) << c.name;
    }
}

TEST(VersionList, BytesThatAreNotAListAreNotValid) {
    const QByteArray good = Packed(kSignature + "\n000040021.3   190 \n");
    // The undamaged list is accepted first, so the refusals below come from what each case
    // changes.
    ASSERT_TRUE(ReadVersionList(good, kProductNumber).valid);
    // Cutting three bytes reaches into the checksum that ends a zlib stream, so the text may
    // unpack and still be refused. The damage replaces four bytes by four, which keeps the length
    // unchanged.
    const struct {
        const char* name;
        QByteArray packed;
    } cases[] = {
        {"plain text", kSignature + "\n000040021.3   190 \n"},
        {"a truncated stream", good.first(good.size() - 3)},
        {"a damaged stream", QByteArray(good).replace(4, 4, QByteArray("\xFF\x00\xFF\x00", 4))},
        {"gzip, not zlib", QByteArray("\x1F\x8B\x08\x00", 4) + good},
        // A few kilobytes that inflate beyond any version list.
        {"a zlib bomb", Packed(kSignature + "\n" + QByteArray(kVersionListTextLimit + 1, ' '))},
    };
    for (const auto& c : cases)
        EXPECT_FALSE(ReadVersionList(c.packed, kProductNumber).valid) << c.name;
}

TEST(VersionList, AReleaseSiteGivesItsTwoAddresses) {
    // The blanks around the address are trimmed, and both results lie below its path /lumora/
    // instead of replacing it.
    const auto site = ReleaseAddressesOf(u" https://releases.example.org/lumora/ "_s);
    ASSERT_TRUE(site);
    EXPECT_EQ(site->updatesPage, QUrl(u"https://releases.example.org/lumora/products/updates/index.html"_s));
    EXPECT_EQ(site->versionList, QUrl(u"https://releases.example.org/lumora/files/verdatae.dat"_s));
    EXPECT_TRUE(ReleaseAddressesOf(Settings().releaseSite)) << "the default is a well-formed address";
    EXPECT_TRUE(QUrl(Settings().releaseSite).host().endsWith(u".invalid"_s));

    // Refused are an empty text, a missing scheme, schemes other than web ones, a missing host and
    // an address with a query.
    for (const QString& text : {u""_s, u"releases.example.org"_s, u"ftp://example.org"_s, u"file:///etc"_s,
                                u"https://"_s, u"https://example.org/?list=1"_s, u"javascript:alert(1)"_s})
        EXPECT_FALSE(ReleaseAddressesOf(text)) << text.toStdString();
}

} // namespace
} // namespace lumora
