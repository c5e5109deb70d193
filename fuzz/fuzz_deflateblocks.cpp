// Feeds arbitrary bytes to the block walk that joins compressed pieces of a list. Whatever it
// says of them must hold, and where zlib inflates the same bytes as one whole raw stream, both
// must end it in the same byte.
#include "workbench/store/deflateblocks.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>
#include <zlib.h>

namespace {

// The bytes zlib takes for one whole raw deflate stream at their start, or 0 when there is none.
std::size_t ZlibStreamBytes(const std::uint8_t* data, std::size_t size) {
    z_stream stream{};
    if (inflateInit2(&stream, -15) != Z_OK)
        return 0;
    stream.next_in = const_cast<Bytef*>(data);
    stream.avail_in = static_cast<uInt>(size);
    std::vector<unsigned char> out(1 << 16);
    int result = Z_OK;
    while (result == Z_OK) {
        stream.next_out = out.data();
        stream.avail_out = static_cast<uInt>(out.size());
        result = inflate(&stream, Z_NO_FLUSH);
    }
    const std::size_t used = result == Z_STREAM_END ? std::size_t(stream.total_in) : 0;
    inflateEnd(&stream);
    return used;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    lumora::DeflateEnd end;
    if (!lumora::FindDeflateEnd(data, size, end))
        return 0;
    // The end lies in the last byte, after the final block's header, whose bit is set.
    if ((end.endBit + 7) / 8 != size || end.finalBlockBit + 3 > end.endBit ||
        ((data[end.finalBlockBit / 8] >> (end.finalBlockBit % 8)) & 1) == 0)
        std::abort();
    const std::size_t zlibBytes = ZlibStreamBytes(data, size);
    if (zlibBytes != 0 && zlibBytes != size)
        std::abort();
    return 0;
}
