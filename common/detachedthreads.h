#pragma once

// Threads that nobody joins: a status probe or a search that was given up ends by itself, at the
// latest at its own time limit, and whatever it finds is dropped. Each such thread holds a token
// for as long as it runs. A program waits for the tokens at its very end, with its event loop
// running, so that no thread is still inside a library while the process takes it down.
namespace lumora {

class DetachedThreads {
public:
    // Held by one running thread; it counts as ended when the token goes.
    class Token {
    public:
        Token() = default;
        Token(Token&& other) noexcept : held_(other.held_) { other.held_ = false; }
        Token& operator=(Token&& other) noexcept;
        Token(const Token&) = delete;
        Token& operator=(const Token&) = delete;
        ~Token() { release(); }

        // The thread could not be started after all: it no longer counts.
        void release();

    private:
        friend class DetachedThreads;
        bool held_ = false;
    };

    // Taken before the thread is started, then moved into it.
    static Token Begin();
    static int Live();
    // Runs the calling thread's event loop until no token is held any more or `limitMs` has
    // passed. True when every thread has ended.
    static bool AwaitAll(int limitMs);
};

} // namespace lumora
