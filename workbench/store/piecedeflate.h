#pragma once

#include <QByteArray>
#include <cstddef>
#include <functional>
#include <vector>

// One zlib stream made of a text that comes in pieces: each piece is written and compressed on
// its own (several at once, on threads), and the compressed pieces are joined in order into one
// stream that any zlib reader inflates to the pieces' text one after the other. Only the pieces
// being worked on are ever held as text.
namespace lumora {

// Fills `text` with the piece's bytes (it holds an earlier piece's bytes, whose room may be reused).
using PieceWriter = std::function<void(std::size_t piece, std::vector<char>& text)>;

// The stream of `pieces` pieces with libdeflate at `level`, on at most `threads` threads (the
// calling one among them). False when the compressor fails or memory runs out; `packed` is then
// left as it was.
bool DeflatePieces(std::size_t pieces, const PieceWriter& writePiece, int level, int threads,
                   QByteArray& packed);

// How many threads a compression takes: the processors this process may run on, at most four.
int CompressionThreads();

} // namespace lumora
