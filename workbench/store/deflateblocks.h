#pragma once

#include <cstddef>
#include <cstdint>

// The block structure of a raw deflate stream (RFC 1951), read without inflating it: where its
// final block starts and where the stream ends, to the bit. With these a whole stream can be made
// the middle part of a longer one: its final-block bit cleared, and an empty stored block after
// its end brings the next part to a byte boundary.
namespace lumora {

struct DeflateEnd {
    std::size_t finalBlockBit = 0; // the bit that marks the final block (BFINAL), from the start
    std::size_t endBit = 0;        // the first bit after the final block's end-of-block code
};

// Walks the blocks and their codes from the first byte. False when the bytes are not one whole
// deflate stream that ends in its last byte, with only zero bits after its end.
bool FindDeflateEnd(const std::uint8_t* data, std::size_t size, DeflateEnd& end);

} // namespace lumora
