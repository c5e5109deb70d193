#include "workbench/store/piecedeflate.h"

#include "workbench/store/deflateblocks.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <libdeflate.h>
#include <memory>
#include <mutex>
#include <new>
#include <sched.h>
#include <system_error>
#include <thread>
#include <zlib.h>

namespace lumora {

namespace {

constexpr int kMostThreads = 4;
// What a piece needs beyond its compressed bytes: the empty stored block that follows a middle one.
constexpr std::size_t kJoinRoom = 5;

struct FreeCompressor {
    void operator()(libdeflate_compressor* compressor) const { libdeflate_free_compressor(compressor); }
};

// The two bytes in front of the stream: deflate with a 32 KiB window, and the level's class as
// zlib and libdeflate write it.
QByteArray ZlibHeader(int level) {
    const int levelClass = level < 2 ? 0 : level < 6 ? 1 : level == 6 ? 2 : 3;
    const int cmf = 0x78;
    int flg = levelClass << 6;
    flg += 31 - (cmf * 256 + flg) % 31;
    QByteArray header;
    header.append(char(cmf));
    header.append(char(flg));
    return header;
}

// Turns a whole raw deflate stream into the middle of a longer one: its final block is no longer
// final, and an empty stored block after it ends on a byte boundary, where the next piece starts.
bool MakeMiddlePiece(std::vector<char>& out, std::size_t& size) {
    DeflateEnd end;
    if (!FindDeflateEnd(reinterpret_cast<const std::uint8_t*>(out.data()), size, end))
        return false;
    out[end.finalBlockBit / 8] = char(out[end.finalBlockBit / 8] & ~(1 << (end.finalBlockBit % 8)));
    // The stored block's three header bits (zero: not final, stored) need room in the last byte's
    // zero bits after the end; otherwise they go into a byte of their own.
    size = (end.endBit + 7) / 8;
    const std::size_t room = (8 - end.endBit % 8) % 8;
    if (room < 3)
        out[size++] = 0;
    for (const char byte : {char(0), char(0), char(0xFF), char(0xFF)}) // length 0, its complement
        out[size++] = byte;
    return true;
}

// The pieces, taken in order by every thread and appended to the stream in order.
class PieceJob {
public:
    PieceJob(std::size_t pieces, const PieceWriter& writePiece, int level, QByteArray& stream)
        : pieces_(pieces), writePiece_(writePiece), level_(level), stream_(stream) {}

    void work() {
        try {
            const std::unique_ptr<libdeflate_compressor, FreeCompressor> compressor(
                libdeflate_alloc_compressor(level_));
            if (!compressor) {
                fail();
                return;
            }
            std::vector<char> text;
            std::vector<char> out;
            for (std::size_t piece = next_++; piece < pieces_; piece = next_++) {
                writePiece_(piece, text);
                out.resize(libdeflate_deflate_compress_bound(compressor.get(), text.size()) + kJoinRoom);
                std::size_t size = libdeflate_deflate_compress(compressor.get(), text.data(), text.size(),
                                                               out.data(), out.size() - kJoinRoom);
                const bool compressed = size != 0 && (piece + 1 == pieces_ || MakeMiddlePiece(out, size));
                const uLong checksum = libdeflate_adler32(1, text.data(), text.size());
                if (!append(piece, compressed, out.data(), size, checksum, text.size()))
                    return;
            }
        } catch (const std::bad_alloc&) {
            fail();
        }
    }

    bool failed() const { return failed_; }
    uLong checksum() const { return checksum_; }

private:
    // Waits for the pieces before this one, then appends it.
    bool append(std::size_t piece, bool compressed, const char* bytes, std::size_t size, uLong checksum,
                std::size_t textSize) {
        std::unique_lock<std::mutex> lock(mutex_);
        turn_.wait(lock, [&] { return failed_ || appended_ == piece; });
        if (failed_)
            return false;
        if (!compressed) {
            failed_ = true;
            turn_.notify_all();
            return false;
        }
        stream_.append(bytes, qsizetype(size));
        checksum_ = adler32_combine(checksum_, checksum, z_off_t(textSize));
        ++appended_;
        turn_.notify_all();
        return true;
    }

    void fail() {
        const std::lock_guard<std::mutex> lock(mutex_);
        failed_ = true;
        turn_.notify_all();
    }

    const std::size_t pieces_;
    const PieceWriter& writePiece_;
    const int level_;
    QByteArray& stream_;
    std::atomic<std::size_t> next_{0};
    std::mutex mutex_;
    std::condition_variable turn_;
    std::size_t appended_ = 0;
    bool failed_ = false;
    uLong checksum_ = 1; // the Adler-32 of no bytes
};

} // namespace

bool DeflatePieces(std::size_t pieces, const PieceWriter& writePiece, int level, int threads,
                   QByteArray& packed) {
    if (pieces == 0)
        return false;
    try {
        QByteArray stream = ZlibHeader(level);
        PieceJob job(pieces, writePiece, level, stream);
        std::vector<std::thread> helpers;
        const std::size_t helperCount = std::min<std::size_t>(std::size_t(std::max(threads, 1)), pieces) - 1;
        // Once a helper runs, nothing may leave this function before it is joined: a thread that
        // cannot be started, for want of memory or of threads, only leaves the work to fewer.
        try {
            helpers.reserve(helperCount);
            for (std::size_t t = 0; t < helperCount; ++t)
                helpers.emplace_back([&job] { job.work(); });
        } catch (const std::system_error&) {
        } catch (const std::bad_alloc&) {
        }
        job.work();
        for (std::thread& helper : helpers)
            helper.join();
        if (job.failed())
            return false;
        const uLong checksum = job.checksum();
        for (const int shift : {24, 16, 8, 0})
            stream.append(char((checksum >> shift) & 0xFF));
        stream.squeeze();
        packed = std::move(stream);
        return true;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

int CompressionThreads() {
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    int count = int(std::thread::hardware_concurrency());
    if (sched_getaffinity(0, sizeof allowed, &allowed) == 0)
        count = CPU_COUNT(&allowed);
    return std::clamp(count, 1, kMostThreads);
}

} // namespace lumora
