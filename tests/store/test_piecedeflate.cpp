#include "tests/support/recordfixtures.h"
#include "tests/support/zlibinflate.h"
#include "workbench/store/deflateblocks.h"
#include "workbench/store/listcodec.h"
#include "workbench/store/piecedeflate.h"

#include <gtest/gtest.h>
#include <libdeflate.h>
#include <random>
#include <vector>
#include <zlib.h>

namespace lumora {
namespace {

QByteArray Noise(qsizetype size, unsigned seed) {
    std::mt19937 random(seed);
    QByteArray bytes(size, Qt::Uninitialized);
    for (char& c : bytes)
        c = static_cast<char>(random() % 256);
    return bytes;
}

// Words with now and then a run, so that the compressors make blocks of every kind.
QByteArray Prose(qsizetype size, unsigned seed) {
    static const char* words[] = {"list ", "record ", "http://a.test/ ", "\r\n", "     ", "Ünïcödé ", "x"};
    std::mt19937 random(seed);
    QByteArray text;
    while (text.size() < size)
        text += words[random() % std::size(words)];
    text.truncate(size);
    return text;
}

QByteArray LibdeflateRaw(const QByteArray& text, int level) {
    libdeflate_compressor* compressor = libdeflate_alloc_compressor(level);
    QByteArray out(qsizetype(libdeflate_deflate_compress_bound(compressor, size_t(text.size()))),
                   Qt::Uninitialized);
    const size_t size = libdeflate_deflate_compress(compressor, text.constData(), size_t(text.size()),
                                                    out.data(), size_t(out.size()));
    libdeflate_free_compressor(compressor);
    out.truncate(qsizetype(size));
    return out;
}

QByteArray ZlibRaw(const QByteArray& text, int level, int strategy) {
    z_stream stream{};
    if (deflateInit2(&stream, level, Z_DEFLATED, -15, 8, strategy) != Z_OK)
        return {};
    QByteArray out(qsizetype(deflateBound(&stream, uLong(text.size()))), Qt::Uninitialized);
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.constData()));
    stream.avail_in = uInt(text.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = uInt(out.size());
    const int result = deflate(&stream, Z_FINISH);
    out.truncate(qsizetype(stream.total_out));
    deflateEnd(&stream);
    return result == Z_STREAM_END ? out : QByteArray();
}

// zlib's own account of a raw stream, block by block: where the last block's header starts, and
// the byte boundary after the stream's end (in bits).
bool ZlibDeflateEnd(const QByteArray& raw, DeflateEnd& end) {
    z_stream stream{};
    if (inflateInit2(&stream, -15) != Z_OK)
        return false;
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(raw.constData()));
    stream.avail_in = uInt(raw.size());
    std::vector<char> out(1 << 16);
    std::size_t lastBoundary = 0;
    int result = Z_OK;
    while (result == Z_OK) {
        stream.next_out = reinterpret_cast<Bytef*>(out.data());
        stream.avail_out = uInt(out.size());
        result = inflate(&stream, Z_BLOCK);
        const std::size_t at = std::size_t(stream.total_in) * 8 - std::size_t(stream.data_type & 7);
        // 128: just after a block's end (or before the first block); 64: in the last block.
        if (result == Z_OK && (stream.data_type & 128) && !(stream.data_type & 64))
            lastBoundary = at;
        if (result == Z_STREAM_END) {
            end.finalBlockBit = lastBoundary;
            end.endBit = at;
        }
        if (result == Z_BUF_ERROR && stream.avail_in == 0)
            break;
    }
    inflateEnd(&stream);
    return result == Z_STREAM_END;
}

// The whole text zlib inflates from a raw stream, or a mark that it failed.
QByteArray ZlibInflateRaw(const QByteArray& raw) {
    z_stream stream{};
    if (inflateInit2(&stream, -15) != Z_OK)
        return "(not inflated)";
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(raw.constData()));
    stream.avail_in = uInt(raw.size());
    QByteArray text;
    std::vector<char> out(1 << 16);
    int result = Z_OK;
    while (result == Z_OK) {
        stream.next_out = reinterpret_cast<Bytef*>(out.data());
        stream.avail_out = uInt(out.size());
        result = inflate(&stream, Z_NO_FLUSH);
        text.append(out.data(), qsizetype(out.size() - stream.avail_out));
    }
    inflateEnd(&stream);
    return result == Z_STREAM_END ? text : QByteArray("(not inflated)");
}

// The stream with its final block made not final and, from `endBit` on, an empty final block of
// fixed codes (final bit, type 01, the end-of-block code 0000000). Only a right end bit makes a
// stream that inflates to the same text.
QByteArray WithEmptyBlockAt(QByteArray raw, const DeflateEnd& end) {
    raw[qsizetype(end.finalBlockBit / 8)] =
        char(raw[qsizetype(end.finalBlockBit / 8)] & ~(1 << (end.finalBlockBit % 8)));
    raw.resize(qsizetype(end.endBit / 8 + 3), '\0');
    std::size_t bit = end.endBit;
    for (const int value : {1, 1, 0}) {
        if (value)
            raw[qsizetype(bit / 8)] = char(raw[qsizetype(bit / 8)] | (1 << (bit % 8)));
        ++bit;
    }
    return raw;
}

// The block walk agrees with zlib about streams of every block type, from both compressors.
TEST(DeflateBlocks, findsTheFinalBlockAndTheEndAsZlibDoes) {
    const std::pair<const char*, QByteArray> texts[] = {
        {"empty", {}},
        {"one byte", "a"},
        {"short", "http://example.test/\r\n"},
        {"noise (stored blocks)", Noise(200'000, 1)},
        {"prose", Prose(700'000, 2)},
        {"runs", QByteArray(1'000'000, ' ') + "end"},
        {"records", Prose(50'000, 3) + Noise(70'000, 4) + QByteArray(300'000, ' ') + Prose(400'000, 5)},
    };
    for (const auto& [name, text] : texts) {
        std::vector<std::pair<std::string, QByteArray>> streams;
        for (const int level : {0, 1, 6, 12})
            streams.emplace_back("libdeflate " + std::to_string(level), LibdeflateRaw(text, level));
        for (const int level : {1, 6, 9})
            streams.emplace_back("zlib " + std::to_string(level), ZlibRaw(text, level, Z_DEFAULT_STRATEGY));
        streams.emplace_back("zlib fixed codes", ZlibRaw(text, 6, Z_FIXED));
        streams.emplace_back("zlib stored", ZlibRaw(text, 0, Z_DEFAULT_STRATEGY));
        for (const auto& [writer, raw] : streams) {
            ASSERT_FALSE(raw.isEmpty()) << name << " by " << writer;
            DeflateEnd expected;
            ASSERT_TRUE(ZlibDeflateEnd(raw, expected)) << name << " by " << writer;
            DeflateEnd found;
            const auto* bytes = reinterpret_cast<const std::uint8_t*>(raw.constData());
            ASSERT_TRUE(FindDeflateEnd(bytes, std::size_t(raw.size()), found)) << name << " by " << writer;
            EXPECT_EQ(found.finalBlockBit, expected.finalBlockBit) << name << " by " << writer;
            EXPECT_EQ((found.endBit + 7) / 8 * 8, expected.endBit) << name << " by " << writer;
            EXPECT_EQ(ZlibInflateRaw(WithEmptyBlockAt(raw, found)), text) << name << " by " << writer;
            if (found.endBit % 8 != 0) { // one bit short, the end-of-block code is cut
                DeflateEnd early = found;
                --early.endBit;
                EXPECT_NE(ZlibInflateRaw(WithEmptyBlockAt(raw, early)), text) << name << " by " << writer;
            }
            // Cut short, or with bytes after its end, it is not one whole stream.
            DeflateEnd ignored;
            EXPECT_FALSE(FindDeflateEnd(bytes, std::size_t(raw.size() - 1), ignored))
                << name << " by " << writer;
            const QByteArray longer = raw + '\x01';
            EXPECT_FALSE(FindDeflateEnd(reinterpret_cast<const std::uint8_t*>(longer.constData()),
                                        std::size_t(longer.size()), ignored))
                << name << " by " << writer;
        }
    }
}

TEST(DeflateBlocks, bytesThatAreNoStreamAreRefused) {
    const QByteArray cases[] = {
        {},
        QByteArray(1, '\x07'),                 // block type 3 does not exist
        QByteArray("\x01\x05\x00\xfb\xff", 5), // a stored block whose length and complement disagree
        QByteArray("\x01\x05\x00\xfa", 4),     // its header cut off
        QByteArray("\x01\x05\x00\xfa\xff"
                   "abc",
                   8), // three of its five bytes
        Noise(64, 9),
        QByteArray(100, '\xff'),
    };
    for (const QByteArray& bytes : cases) {
        DeflateEnd end;
        EXPECT_FALSE(FindDeflateEnd(reinterpret_cast<const std::uint8_t*>(bytes.constData()),
                                    std::size_t(bytes.size()), end))
            << bytes.left(8).toHex().constData();
    }
    const QByteArray whole("\x01\x05\x00\xfa\xff"
                           "abcde",
                           10);
    DeflateEnd end;
    ASSERT_TRUE(FindDeflateEnd(reinterpret_cast<const std::uint8_t*>(whole.constData()), 10, end));
    EXPECT_EQ(end.finalBlockBit, 0U);
    EXPECT_EQ(end.endBit, 80U);
}

// Texts in pieces of every kind, the pieces joined into one stream: zlib inflates it to the pieces
// one after the other, checksum included, and the bytes do not depend on the number of threads.
TEST(PieceDeflate, zlibInflatesTheJoinedPiecesToTheWholeText) {
    const std::pair<const char*, std::vector<QByteArray>> cases[] = {
        {"one piece", {"only this\r\n"}},
        {"an empty piece among others", {"a", {}, "b", {}}},
        {"noise between prose", {Prose(300'000, 1), Noise(300'000, 2), Prose(10, 3), Noise(1, 4)}},
        {"runs", {QByteArray(2'000'000, ' '), QByteArray(1, ' '), QByteArray(70'000, 'a')}},
        {"many small", std::vector<QByteArray>(300, "0123456789")},
    };
    for (const auto& [name, pieces] : cases) {
        QByteArray whole;
        for (const QByteArray& piece : pieces)
            whole += piece;
        const PieceWriter writer = [&pieces = pieces](std::size_t piece, std::vector<char>& text) {
            text.assign(pieces[piece].begin(), pieces[piece].end());
        };
        QByteArray first;
        for (const int threads : {1, 2, 4}) {
            for (const int level : {1, 6, 12}) {
                QByteArray packed = "stale";
                ASSERT_TRUE(DeflatePieces(pieces.size(), writer, level, threads, packed)) << name;
                EXPECT_EQ(test::ZlibInflate(packed, whole.size()), whole)
                    << name << ", level " << level << ", " << threads << " threads";
                if (level == 6 && threads == 1) {
                    first = packed;
                } else if (level == 6) {
                    EXPECT_EQ(packed, first) << name << ", " << threads << " threads";
                }
            }
        }
    }
}

// URL records with the fields at their edges, in lists that make one piece, several pieces and a
// record larger than a piece: zlib inflates the saved bytes to exactly the list's text.
TEST(PieceDeflate, listsOfEdgeCaseRecordsKeepTheirTextExactly) {
    const QByteArray longUrl = "http://long.test/" + QByteArray(600, 'p') + "\xC3\xA9";
    const RecordList edges{
        test::MakeUrlRecord({test::FixtureKey(1), "http://a.test/", "A title"}),
        test::MakeUrlRecord({test::FixtureKey(2), longUrl, QByteArray("\xE6\x97\xA5\xE6\x9C\xAC", 6)}),
        test::MakeUrlRecord({test::FixtureKey(3), "", ""}),
        test::MakeUrlRecord({test::FixtureKey(4), "http://b.test/?q=a b&c", "  spaced  ", "404",
                             "01/02/2020 10:00:00", "03/04/2021 11:12:13", '7'}),
        "",
        "short damaged record",
        QByteArray(1'500, ' '),
    };
    RecordList severalPieces;
    for (int i = 0; i < 9'000; ++i)
        severalPieces.append(edges[i % edges.size()] + QByteArray::number(i));
    RecordList hugeRecord = edges;
    hugeRecord.insert(3, Prose(9 << 20, 7).replace('\r', ' ').replace('\n', ' '));
    const std::pair<const char*, RecordList> lists[] = {
        {"edges", edges}, {"several pieces", severalPieces}, {"a record larger than a piece", hugeRecord}};
    for (const auto& [name, list] : lists) {
        const QByteArray text = ListText(list);
        QByteArray packed;
        ASSERT_TRUE(EncodeList(list, packed)) << name;
        EXPECT_EQ(test::ZlibInflate(packed, text.size()), text) << name;
        for (const int threads : {1, 3}) {
            QByteArray again;
            ASSERT_TRUE(EncodeList(list, again, kListCompressionLevel, threads)) << name;
            EXPECT_EQ(again, packed) << name << ", " << threads << " threads";
        }
        RecordList back;
        ASSERT_TRUE(DecodeList(packed, back)) << name;
        EXPECT_EQ(back, list) << name;
    }
}

} // namespace
} // namespace lumora
