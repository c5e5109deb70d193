#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <optional>

// A slot's result block: a 2048-byte POSIX shared-memory object that the workbench creates for an
// update run and the slot's worker fills. There is no lock: the worker writes the marker "7301" into
// bytes 1-4 after everything else (release), and a reader takes the other bytes only after it has
// seen the marker (acquire).
namespace lumora {

class ResultBlock {
public:
    // The workbench's side: removes a stale object of that name, creates it anew (mode 0600,
    // 2048 bytes) and fills it with spaces. The block is unlinked when this object goes.
    static std::optional<ResultBlock> Create(const QByteArray& name);
    // The worker's side: opens an existing block, never creates one. Refuses an object of another
    // user, one that others may open, and one that is not exactly 2048 bytes.
    static std::optional<ResultBlock> Open(const QByteArray& name);

    ResultBlock(ResultBlock&& other) noexcept;
    ResultBlock& operator=(ResultBlock&& other) noexcept;
    ResultBlock(const ResultBlock&) = delete;
    ResultBlock& operator=(const ResultBlock&) = delete;
    ~ResultBlock();

    const QByteArray& name() const { return name_; }

    // The worker's write: all 2048 bytes of the record in order (its bytes 1-4 first), then the
    // completion marker over bytes 1-4. False for a record that is not 2048 bytes.
    bool write(QByteArrayView record);
    // True when bytes 1-4 read "7301"; what follows the check sees everything written before it.
    bool isComplete() const;
    // The 2048 bytes as they are now.
    QByteArray read() const;
    // Empties the block for the slot's next URL: spaces in all 2048 bytes, marker bytes first.
    void fillSpaces();
    // The workbench completing a block itself when its worker ran out of time.
    void markComplete();

private:
    ResultBlock(QByteArray name, char* view, bool unlinkAtEnd);
    void release();

    QByteArray name_;
    char* view_ = nullptr;
    bool unlinkAtEnd_ = false;
};

} // namespace lumora
