/*
 * Feeds hand-written JSON to ParseDocumentSnapshot and compares the resulting DocumentSnapshot
 * field by field, then checks the table of names behind ProtocolName. The parser cases run from a
 * full snapshot, through input that gives no snapshot at all and values of the wrong type that
 * read as empty, to input larger than the limits in snapshotlimits. The two subjects meet in
 * protocolName, which the JSON does not carry: its expected value follows from the scheme of the
 * address.
 */
#include "browser/documentsnapshot.h"
#include "browser/protocolname.h"

#include <gtest/gtest.h>

namespace lumora {
namespace {

TEST(ParseDocumentSnapshot, readsDocumentValuesElementsAndFrames) {
    const QByteArray json = R"({
      "address": "http://example.test/index.html", "title": "Index", "domain": "example.test",
      "charset": "windows-1251", "lastModified": "03/04/2021 10:11:12", "fileSize": 1234,
      "rootOuterHtml": "<html><body><a href=\"x\">X</a></body></html>", "rootOuterText": "X",
      "elements": [
        {"tag": "HTML", "text": "X"},
        {"tag": "META", "name": " description", "content": "About us"},
        {"tag": "A", "text": "X", "href": "http://example.test/x"},
        {"tag": "P"}
      ],
      "frames": [
        {"address": "https://example.test/frame.html", "title": "Frame", "fileSize": null,
         "elements": [{"tag": "DIV", "text": "inside"}], "frames": []}
      ],
      "truncated": false
    })";
    const std::optional<DocumentSnapshot> snapshot = ParseDocumentSnapshot(json);
    // The lines below dereference the optional, so a failed parse must end the test here.
    ASSERT_TRUE(snapshot);
    EXPECT_EQ(snapshot->address, u"http://example.test/index.html");
    EXPECT_EQ(snapshot->title, u"Index");
    EXPECT_EQ(snapshot->domain, u"example.test");
    EXPECT_EQ(snapshot->charset, u"windows-1251");
    EXPECT_EQ(snapshot->lastModified, u"03/04/2021 10:11:12");
    // No key in the JSON holds this text. The http scheme of the address gives it, and the frame
    // further down, with an https address, gets the other name.
    EXPECT_EQ(snapshot->protocolName, u"HyperText Transfer Protocol");
    EXPECT_EQ(snapshot->fileSize, 1234);
    EXPECT_EQ(snapshot->rootOuterText, u"X");
    EXPECT_FALSE(snapshot->truncated);

    ASSERT_EQ(snapshot->elements.size(), 4u);
    EXPECT_EQ(snapshot->elements[1].tagName, u"META");
    EXPECT_EQ(snapshot->elements[1].metaName, u" description"); // as written, spaces kept
    EXPECT_EQ(snapshot->elements[1].metaContent, u"About us");
    EXPECT_EQ(snapshot->elements[2].href, u"http://example.test/x");
    EXPECT_EQ(snapshot->elements[2].outerText, u"X");
    // The fourth element has a tag but no text key. A missing key reads as an empty string and
    // does not drop the element.
    EXPECT_TRUE(snapshot->elements[3].outerText.isEmpty());

    ASSERT_EQ(snapshot->frames.size(), 1u);
    const DocumentSnapshot& frame = snapshot->frames[0];
    EXPECT_EQ(frame.title, u"Frame");
    EXPECT_EQ(frame.protocolName, u"HyperText Transfer Protocol with Privacy");
    // A null size leaves the optional without a value, which is not the same as a size of 0.
    EXPECT_FALSE(frame.fileSize);
    ASSERT_EQ(frame.elements.size(), 1u);
    EXPECT_EQ(frame.elements[0].outerText, u"inside");
}

TEST(ParseDocumentSnapshot, refusesTextThatIsNoSnapshot) {
    // An object without an address, or with one that is not a string, is refused as a whole, while
    // other keys may be missing. The last input is cut off before its closing brace.
    for (const char* json : {"", "not json", "[1, 2]", "\"text\"", "{}", R"({"address": 5})",
                             R"({"address": "http://a.test/")"}) {
        EXPECT_FALSE(ParseDocumentSnapshot(QByteArray(json))) << json;
    }
}

TEST(ParseDocumentSnapshot, mistypedValuesReadAsEmpty) {
    const std::optional<DocumentSnapshot> snapshot = ParseDocumentSnapshot(
        R"({"address": "file:///tmp/a.htm", "title": 7, "fileSize": "12", "elements": [3, {"tag": 1}],
            "frames": {"address": "x"}})");
    ASSERT_TRUE(snapshot);
    EXPECT_TRUE(snapshot->title.isEmpty());
    // The string "12" is not converted to the number 12; a value of the wrong type counts as
    // absent.
    EXPECT_FALSE(snapshot->fileSize);
    ASSERT_EQ(snapshot->elements.size(), 1u); // the number is no element
    EXPECT_TRUE(snapshot->elements[0].tagName.isEmpty());
    // An object stands where an array is expected, so its address does not make it a frame.
    EXPECT_TRUE(snapshot->frames.empty());
    EXPECT_EQ(snapshot->protocolName, u"File Protocol");
}

// The script enforces the limits in the page; the parser holds to them whatever arrives.
TEST(ParseDocumentSnapshot, holdsToTheLimitsWhateverArrives) {
    using namespace snapshotlimits;
    QByteArray elements;
    // The comma goes before each element but the first, which keeps the joined text valid JSON.
    // Together with the long P element placed ahead of them, the page offers kMaxElements + 6
    // elements.
    for (int i = 0; i < kMaxElements + 5; ++i)
        elements += (i ? "," : "") + QByteArray(R"({"tag": "A"})");
    const QByteArray longText(kMaxElementText + 100, 'w');
    // The P element comes first so that it is among the elements kept, and its shortened text can
    // be checked at index 0.
    const QByteArray json = R"({"address": "http://a.test/", "elements": [{"tag": "P", "text": ")" +
                            longText + R"("}, )" + elements + R"(], "frames": [{"address": "http://a.test/f",
                            "elements": [{"tag": "B"}], "frames": [{"address": "http://a.test/deeper"}]}]})";
    const std::optional<DocumentSnapshot> snapshot = ParseDocumentSnapshot(json);
    ASSERT_TRUE(snapshot);
    EXPECT_TRUE(snapshot->truncated);
    EXPECT_EQ(snapshot->elements.size(), static_cast<size_t>(kMaxElements));
    EXPECT_EQ(snapshot->elements[0].outerText.size(), kMaxElementText);
    ASSERT_EQ(snapshot->frames.size(), 1u);
    EXPECT_TRUE(snapshot->frames[0].elements.empty()); // the element budget is shared and spent
    EXPECT_TRUE(snapshot->frames[0].frames.empty());   // frames inside frames are not read
}

TEST(ProtocolName, namesTheKnownSchemes) {
    // The second and third rows show that case does not matter and that a trailing colon is
    // accepted. An unknown scheme and an empty one give the same text.
    const struct {
        const char* scheme;
        const char* name;
    } cases[] = {
        {"http", "HyperText Transfer Protocol"},
        {"HTTPS", "HyperText Transfer Protocol with Privacy"},
        {"https:", "HyperText Transfer Protocol with Privacy"},
        {"file", "File Protocol"},
        {"ftp", "File Transfer Protocol"},
        {"about", "About Protocol"},
        {"gopher", "Unknown Protocol"},
        {"", "Unknown Protocol"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ProtocolName(QString::fromLatin1(c.scheme)), QString::fromLatin1(c.name)) << c.scheme;
}

} // namespace
} // namespace lumora
