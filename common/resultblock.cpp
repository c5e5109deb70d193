/*
 * Shares one fixed-size record between processes through a named POSIX memory object. Create()
 * makes the object and removes its name at the end; Open() attaches to an existing one. The marker
 * at the front tells whether the body behind it is whole: write() sets it last, and a reader
 * checks isComplete() before relying on read().
 */
#include "common/resultblock.h"

#include "common/resultrecord.h"

#include <atomic>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace lumora {

namespace {

constexpr mode_t kBlockMode = 0600;

char* MapBlock(int fd) {
    // MAP_SHARED makes writes visible to the other process; the mapping outlives the descriptor,
    // which the callers close.
    void* view = ::mmap(nullptr, kResultRecordSize, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    return view == MAP_FAILED ? nullptr : static_cast<char*>(view);
}

// Bytes 1-4 are read and written as one aligned 32-bit word (the mapping starts on a page), so the
// marker is never seen half written.
std::atomic_ref<std::uint32_t> MarkerWord(char* view) {
    return std::atomic_ref<std::uint32_t>(*reinterpret_cast<std::uint32_t*>(view));
}

// Copying keeps the byte order of the text and asks no alignment of the source.
std::uint32_t WordOf(const char* fourBytes) {
    std::uint32_t word;
    std::memcpy(&word, fourBytes, sizeof word);
    return word;
}

} // namespace

std::optional<ResultBlock> ResultBlock::Create(const QByteArray& name) {
    if (name.isEmpty())
        return std::nullopt;
    ::shm_unlink(name.constData());
    // With O_EXCL the call fails if the name exists again after the unlink, so an object made by
    // someone else is never adopted.
    const int fd = ::shm_open(name.constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, kBlockMode);
    if (fd < 0)
        return std::nullopt;
    // The umask may have taken bits away; the block is the user's alone either way.
    char* view = nullptr;
    // A new object has size 0, and touching a mapped page beyond its end would raise SIGBUS.
    if (::fchmod(fd, kBlockMode) == 0 && ::ftruncate(fd, kResultRecordSize) == 0)
        view = MapBlock(fd);
    ::close(fd);
    if (!view) {
        ::shm_unlink(name.constData());
        return std::nullopt;
    }
    ResultBlock block(name, view, true);
    // The new memory is zeroed; a record starts as spaces, with no completion marker.
    block.fillSpaces();
    return block;
}

std::optional<ResultBlock> ResultBlock::Open(const QByteArray& name) {
    if (name.isEmpty())
        return std::nullopt;
    const int fd = ::shm_open(name.constData(), O_RDWR | O_CLOEXEC, 0);
    if (fd < 0)
        return std::nullopt;
    struct stat info {};
    char* view = nullptr;
    // Accepts only the user's own object of the exact size, without group or other permissions:
    // mode 0640 leaves 0040 under the mask and is refused.
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_uid == ::geteuid() &&
        (info.st_mode & 0077) == 0 && info.st_size == kResultRecordSize)
        view = MapBlock(fd);
    ::close(fd);
    if (!view)
        return std::nullopt;
    return ResultBlock(name, view, false);
}

ResultBlock::ResultBlock(QByteArray name, char* view, bool unlinkAtEnd)
    : name_(std::move(name)), view_(view), unlinkAtEnd_(unlinkAtEnd) {
}

// The source is left with a null view and no duty to unlink, so its destructor does nothing.
ResultBlock::ResultBlock(ResultBlock&& other) noexcept
    : name_(std::move(other.name_)), view_(std::exchange(other.view_, nullptr)),
      unlinkAtEnd_(std::exchange(other.unlinkAtEnd_, false)) {
}

ResultBlock& ResultBlock::operator=(ResultBlock&& other) noexcept {
    // Without this test a self-assignment would unmap the view it is meant to keep.
    if (this != &other) {
        release();
        name_ = std::move(other.name_);
        view_ = std::exchange(other.view_, nullptr);
        unlinkAtEnd_ = std::exchange(other.unlinkAtEnd_, false);
    }
    return *this;
}

ResultBlock::~ResultBlock() {
    release();
}

void ResultBlock::release() {
    if (view_)
        ::munmap(view_, kResultRecordSize);
    // Unlinking removes only the name; a process that has the block mapped keeps its memory.
    if (view_ && unlinkAtEnd_)
        ::shm_unlink(name_.constData());
    view_ = nullptr;
    unlinkAtEnd_ = false;
}

bool ResultBlock::write(QByteArrayView record) {
    if (record.size() != kResultRecordSize)
        return false;
    MarkerWord(view_).store(WordOf(record.data()), std::memory_order_relaxed);
    std::memcpy(view_ + kMarkerWidth, record.data() + kMarkerWidth, kResultRecordSize - kMarkerWidth);
    // Orders the body before the marker: a reader that sees the completion marker and passes its
    // acquire fence also sees the whole body.
    std::atomic_thread_fence(std::memory_order_release);
    MarkerWord(view_).store(WordOf(kCompletionMarker), std::memory_order_relaxed);
    return true;
}

bool ResultBlock::isComplete() const {
    const bool complete = MarkerWord(view_).load(std::memory_order_relaxed) == WordOf(kCompletionMarker);
    if (complete)
        std::atomic_thread_fence(std::memory_order_acquire);
    return complete;
}

QByteArray ResultBlock::read() const {
    QByteArray text(kResultRecordSize, Qt::Uninitialized);
    // The marker is loaded before the body, so a completion marker in the returned text vouches
    // for the body copied after it. An unfinished record is returned as it stands.
    const std::uint32_t marker = MarkerWord(view_).load(std::memory_order_relaxed);
    std::atomic_thread_fence(std::memory_order_acquire);
    std::memcpy(text.data(), &marker, sizeof marker);
    std::memcpy(text.data() + kMarkerWidth, view_ + kMarkerWidth, kResultRecordSize - kMarkerWidth);
    return text;
}

void ResultBlock::fillSpaces() {
    // The marker is withdrawn before the body is overwritten.
    MarkerWord(view_).store(WordOf("    "), std::memory_order_relaxed);
    std::atomic_thread_fence(std::memory_order_release);
    std::memset(view_ + kMarkerWidth, ' ', kResultRecordSize - kMarkerWidth);
}

// Leaves the body as it is; the fence puts earlier writes to it ahead of the marker, as in
// write().
void ResultBlock::markComplete() {
    std::atomic_thread_fence(std::memory_order_release);
    MarkerWord(view_).store(WordOf(kCompletionMarker), std::memory_order_relaxed);
}

} // namespace lumora
