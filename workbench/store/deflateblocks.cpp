/*
 * Walks a raw deflate stream block by block to find where its final block begins and where the
 * stream ends, both as bit positions, without producing the unpacked data. FindDeflateEnd reads
 * each block header and hands the body to the Skip function of its type. These share one
 * BitReader, whose position moves on through the stream, and decode symbols with HuffmanCode just
 * far enough to know how many bits to pass over. Running out of input sets a flag in the reader
 * that is never cleared, so a caller may take several values and check once.
 */
#include "workbench/store/deflateblocks.h"

#include <array>

namespace lumora {

namespace {

constexpr int kMaxCodeBits = 15;
constexpr int kFastBits = 10; // codes up to this long are looked up at once
// The fixed code assigns all 288 symbols, though the last two are no valid lengths; SkipCodes
// refuses them.
constexpr int kLitLenSymbols = 288;
constexpr int kDistSymbols = 30;
constexpr int kEndOfBlock = 256;

// Indexed by the symbol less 257: symbol 265 is entry 8 and has one extra bit.
constexpr std::array<std::uint8_t, 29> kLengthExtraBits{0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                                        2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
constexpr std::array<std::uint8_t, 30> kDistExtraBits{0, 0, 0, 0, 1, 1, 2, 2,  3,  3,  4,  4,  5,  5,  6,
                                                      6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};
// The order in which a dynamic block gives the lengths of its code-length code.
constexpr std::array<std::uint8_t, 19> kCodeLengthOrder{16, 17, 18, 0, 8,  7, 9,  6, 10, 5,
                                                        11, 4,  12, 3, 13, 2, 14, 1, 15};

// Bits are taken from the lowest bit of each byte up, as deflate packs them.
class BitReader {
public:
    BitReader(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}

    // The next n bits (n at most 16); past the end the reader is spent and gives zeros.
    std::uint32_t take(int n) {
        refill();
        if (n > count_) {
            spent_ = true;
            return 0;
        }
        // The mask is built in 64 bits; for n = 0 it is empty, so symbols without extra bits need
        // no special case.
        const auto value = static_cast<std::uint32_t>(buffer_ & ((std::uint64_t(1) << n) - 1));
        buffer_ >>= n;
        count_ -= n;
        return value;
    }
    // The next kFastBits bits without taking them, zeros past the end.
    std::uint32_t peekFast() {
        refill();
        return static_cast<std::uint32_t>(buffer_ & ((1U << kFastBits) - 1));
    }
    bool drop(int n) {
        if (n > count_) {
            spent_ = true;
            return false;
        }
        buffer_ >>= n;
        count_ -= n;
        return true;
    }
    // Bytes enter the buffer whole, so the remainder is what is left of the current byte: with 61
    // bits buffered after a 3-bit header, 5 are dropped.
    void toByteBoundary() { drop(count_ % 8); }
    // Skips whole bytes; only on a byte boundary.
    bool skipBytes(std::size_t n) {
        // The buffer has read ahead, so its bytes count as the first ones skipped; only the rest
        // moves next_.
        const std::size_t buffered = std::size_t(count_) / 8;
        if (n <= buffered) {
            drop(int(n * 8));
            return true;
        }
        n -= buffered;
        buffer_ = 0;
        count_ = 0;
        // Compared with what remains, as next_ + n could overflow.
        if (n > size_ - next_) {
            spent_ = true;
            return false;
        }
        next_ += n;
        return true;
    }
    // Bits loaded less bits still waiting: 8 bytes loaded and 61 bits left means position 3.
    std::size_t position() const { return next_ * 8 - std::size_t(count_); }
    bool spent() const { return spent_; }

private:
    void refill() {
        // At 56 bits or fewer a whole byte still fits into the 64.
        while (count_ <= 56 && next_ < size_) {
            buffer_ |= std::uint64_t(data_[next_++]) << count_;
            count_ += 8;
        }
    }

    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t next_ = 0;
    std::uint64_t buffer_ = 0;
    int count_ = 0;
    bool spent_ = false;
};

// A canonical Huffman code: short codes through a table indexed by the next kFastBits bits, long
// ones (and the gaps of an incomplete code) bit by bit.
class HuffmanCode {
public:
    // False for lengths that over-subscribe the code.
    bool build(const std::uint8_t* lengths, int symbols) {
        counts_.fill(0);
        for (int s = 0; s < symbols; ++s)
            ++counts_[lengths[s]];
        // Length 0 marks a symbol that is not used; it must not take part in the code.
        counts_[0] = 0;
        // The number of codes still free at each length, doubling with every bit. Below zero there
        // are more symbols than codes; above zero at the end the code is incomplete, which is
        // accepted.
        int left = 1;
        for (int len = 1; len <= kMaxCodeBits; ++len) {
            left = left * 2 - counts_[std::size_t(len)];
            if (left < 0)
                return false;
        }
        // Where the symbols of each length start in sorted_, which is ordered by length and then
        // by symbol. Lengths 2, 1, 3, 3 for symbols 0 to 3 give the order 1, 0, 2, 3 and the codes
        // 0, 10, 110, 111.
        std::array<int, kMaxCodeBits + 2> offsets{};
        for (int len = 1; len <= kMaxCodeBits; ++len)
            offsets[std::size_t(len + 1)] = offsets[std::size_t(len)] + counts_[std::size_t(len)];
        for (int s = 0; s < symbols; ++s) {
            if (lengths[s] != 0)
                sorted_[std::size_t(offsets[lengths[s]]++)] = std::uint16_t(s);
        }
        // Each code's value, and its bits reversed into the order they arrive in.
        fast_.fill(0);
        std::uint32_t code = 0;
        int index = 0;
        for (int len = 1; len <= kMaxCodeBits; ++len) {
            for (int n = 0; n < counts_[std::size_t(len)]; ++n, ++code, ++index) {
                if (len > kFastBits)
                    continue;
                std::uint32_t reversed = 0;
                for (int b = 0; b < len; ++b)
                    reversed |= ((code >> b) & 1U) << (len - 1 - b);
                const auto entry = std::uint32_t(sorted_[std::size_t(index)]) | (std::uint32_t(len) << 16);
                // The bits above the code belong to whatever follows, so every index with these
                // low bits gets the entry. Code 110 arrives as 011, and fills 3, 11, 19 and so on.
                // The length in the upper half is at least 1, so an entry of 0 means no short
                // code, even for symbol 0.
                for (std::uint32_t at = reversed; at < (1U << kFastBits); at += 1U << len)
                    fast_[at] = entry;
            }
            code <<= 1;
        }
        return true;
    }

    // The next symbol, or -1 when the bits are no code.
    int decode(BitReader& bits) const {
        const std::uint32_t entry = fast_[bits.peekFast()];
        // The peeked index may have been padded with zeros at the end of the input; drop fails
        // when the code needs more bits than there are.
        if (entry != 0)
            return bits.drop(int(entry >> 16)) ? int(entry & 0xFFFF) : -1;
        // Peeking took nothing, so the code is read again from its first bit. first is the lowest
        // code of the current length and index its place in sorted_. In the example in build, 110
        // has reached code 6, first 6 and index 2 at length 3, which is symbol 2.
        int code = 0;
        int first = 0;
        int index = 0;
        for (int len = 1; len <= kMaxCodeBits; ++len) {
            code |= int(bits.take(1));
            const int count = counts_[std::size_t(len)];
            if (code - first < count)
                return bits.spent() ? -1 : sorted_[std::size_t(index + code - first)];
            index += count;
            first = (first + count) << 1;
            code <<= 1;
        }
        return -1;
    }

private:
    std::array<int, kMaxCodeBits + 1> counts_{};
    std::array<std::uint16_t, kLitLenSymbols> sorted_{};
    std::array<std::uint32_t, std::size_t(1) << kFastBits> fast_{};
};

// Codes until the end of the block, skipping the extra bits of lengths and distances.
bool SkipCodes(BitReader& bits, const HuffmanCode& litLen, const HuffmanCode& dist) {
    for (;;) {
        const int symbol = litLen.decode(bits);
        if (symbol < 0)
            return false;
        if (symbol < kEndOfBlock)
            continue;
        if (symbol == kEndOfBlock)
            return true;
        const int length = symbol - kEndOfBlock - 1;
        if (length >= int(kLengthExtraBits.size()))
            return false;
        bits.take(kLengthExtraBits[std::size_t(length)]);
        const int distance = dist.decode(bits);
        if (distance < 0 || distance >= kDistSymbols)
            return false;
        bits.take(kDistExtraBits[std::size_t(distance)]);
        if (bits.spent())
            return false;
    }
}

bool SkipStored(BitReader& bits) {
    bits.toByteBoundary();
    const std::uint32_t length = bits.take(16);
    const std::uint32_t complement = bits.take(16);
    // The second word must be the first with all bits inverted: length 5 goes with 0xFFFA.
    if (bits.spent() || (length ^ 0xFFFF) != complement)
        return false;
    return bits.skipBytes(length);
}

bool SkipFixed(BitReader& bits) {
    // Built on the first call and shared by later ones. The 30 distance codes of 5 bits leave two
    // patterns unassigned, for which decode gives -1.
    static const auto codes = [] {
        std::array<std::uint8_t, kLitLenSymbols> litLen{};
        for (int s = 0; s < kLitLenSymbols; ++s)
            litLen[std::size_t(s)] = s < 144 ? 8 : s < 256 ? 9 : s < 280 ? 7 : 8;
        std::array<std::uint8_t, kDistSymbols> dist{};
        dist.fill(5);
        std::pair<HuffmanCode, HuffmanCode> built;
        built.first.build(litLen.data(), kLitLenSymbols);
        built.second.build(dist.data(), kDistSymbols);
        return built;
    }();
    return SkipCodes(bits, codes.first, codes.second);
}

bool SkipDynamic(BitReader& bits) {
    const int litLenCount = int(bits.take(5)) + 257;
    const int distCount = int(bits.take(5)) + 1;
    const int codeLengthCount = int(bits.take(4)) + 4;
    // The fields can hold up to 288 and 32; these limits keep the lengths array large enough.
    if (bits.spent() || litLenCount > 286 || distCount > kDistSymbols)
        return false;
    // Lengths the block does not give stay 0, so their symbols are unused.
    std::array<std::uint8_t, 19> codeLengthLengths{};
    for (int i = 0; i < codeLengthCount; ++i)
        codeLengthLengths[kCodeLengthOrder[std::size_t(i)]] = std::uint8_t(bits.take(3));
    HuffmanCode codeLengths;
    if (!codeLengths.build(codeLengthLengths.data(), 19))
        return false;
    // Both codes' lengths form one sequence, so a repeat may run from the literal lengths into the
    // distance lengths.
    std::array<std::uint8_t, 286 + kDistSymbols> lengths{};
    for (int index = 0; index < litLenCount + distCount;) {
        const int symbol = codeLengths.decode(bits);
        if (symbol < 0)
            return false;
        if (symbol < 16) {
            lengths[std::size_t(index++)] = std::uint8_t(symbol);
            continue;
        }
        std::uint8_t value = 0;
        int repeat = 0;
        // 16 repeats the previous length 3 to 6 times and so cannot come first; 17 gives 3 to 10
        // zeros and 18 gives 11 to 138.
        if (symbol == 16) {
            if (index == 0)
                return false;
            value = lengths[std::size_t(index - 1)];
            repeat = 3 + int(bits.take(2));
        } else if (symbol == 17) {
            repeat = 3 + int(bits.take(3));
        } else {
            repeat = 11 + int(bits.take(7));
        }
        if (bits.spent() || index + repeat > litLenCount + distCount)
            return false;
        while (repeat-- > 0)
            lengths[std::size_t(index++)] = value;
    }
    // Without a code for the end symbol the block could not end.
    if (lengths[kEndOfBlock] == 0)
        return false;
    HuffmanCode litLen;
    HuffmanCode dist;
    // A distance code with no symbols passes, as a block of literals alone needs none; a length
    // symbol in it then fails at its distance.
    if (!litLen.build(lengths.data(), litLenCount) || !dist.build(lengths.data() + litLenCount, distCount))
        return false;
    return SkipCodes(bits, litLen, dist);
}

} // namespace

bool FindDeflateEnd(const std::uint8_t* data, std::size_t size, DeflateEnd& end) {
    BitReader bits(data, size);
    for (;;) {
        // Taken before the three header bits, so that it points at the final-block bit itself.
        const std::size_t header = bits.position();
        const bool final = bits.take(1) != 0;
        const std::uint32_t type = bits.take(2);
        // Stays false for type 3, which is no block type.
        bool whole = false;
        if (type == 0)
            whole = SkipStored(bits);
        else if (type == 1)
            whole = SkipFixed(bits);
        else if (type == 2)
            whole = SkipDynamic(bits);
        if (!whole || bits.spent())
            return false;
        if (!final)
            continue;
        const std::size_t stop = bits.position();
        // The stream must end in its last byte, and the bits after its end must be zero.
        if ((stop + 7) / 8 != size)
            return false;
        if (stop % 8 != 0 && (data[size - 1] >> (stop % 8)) != 0)
            return false;
        end.finalBlockBit = header;
        end.endBit = stop;
        return true;
    }
}

} // namespace lumora
