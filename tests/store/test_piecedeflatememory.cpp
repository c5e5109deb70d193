// The compression of a list in pieces when memory runs out on the thread that asked for it, at each
// allocation in turn: the answer is false with the stream left as it was, or the whole stream;
// never an end of the program with threads still running. The allocator of this program fails the
// chosen allocation of the armed thread.
#include "tests/support/zlibinflate.h"
#include "workbench/store/piecedeflate.h"

#include <QByteArray>
#include <cstdlib>
#include <gtest/gtest.h>
#include <new>
#include <vector>

namespace {

thread_local long failingAllocation = 0; // 0: none fails
thread_local long allocations = 0;

} // namespace

void* operator new(std::size_t size) {
    if (failingAllocation > 0 && ++allocations == failingAllocation)
        throw std::bad_alloc();
    if (void* memory = std::malloc(size != 0 ? size : 1))
        return memory;
    throw std::bad_alloc();
}

void operator delete(void* memory) noexcept {
    std::free(memory);
}

void operator delete(void* memory, std::size_t) noexcept {
    std::free(memory);
}

namespace lumora {
namespace {

TEST(PieceDeflateMemory, anAllocationThatFailsGivesFalseOrTheWholeStream) {
    std::vector<QByteArray> pieces;
    QByteArray whole;
    for (int i = 0; i < 8; ++i) {
        pieces.push_back(QByteArray(5000 + i, char('a' + i)).append(QByteArray::number(i)));
        whole += pieces.back();
    }
    const PieceWriter writer = [&pieces](std::size_t piece, std::vector<char>& text) {
        text.assign(pieces[piece].begin(), pieces[piece].end());
    };
    int failed = 0;
    for (long failing = 1; failing <= 60; ++failing) {
        QByteArray packed = "stale";
        allocations = 0;
        failingAllocation = failing;
        const bool ok = DeflatePieces(pieces.size(), writer, 6, 4, packed);
        failingAllocation = 0;
        if (ok) {
            EXPECT_EQ(test::ZlibInflate(packed, whole.size()), whole) << "allocation " << failing;
        } else {
            ++failed;
            EXPECT_EQ(packed, "stale") << "allocation " << failing;
        }
    }
    EXPECT_GT(failed, 0); // the allocations of the calling thread were reached
}

} // namespace
} // namespace lumora
