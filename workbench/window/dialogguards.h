#pragma once

namespace lumora {

// One flag per modal command: while its dialog is open, a second invocation of the same command
// does nothing.
struct DialogGuards {
    bool projectDialog = false; // New / Rename Project
    bool urlDialog = false;     // New URL / Edit
    bool options = false;
    bool search = false;
    bool checkUrl = false;
    bool about = false;
    bool checkForUpdates = false;
    bool webLoader = false; // the web page loader window is open
    bool thumbnail = false;
};

// Holds one guard for its lifetime; entered() is false when the guard was already held.
class GuardScope {
public:
    explicit GuardScope(bool& guard) : guard_(guard), entered_(!guard) {
        if (entered_)
            guard_ = true;
    }
    ~GuardScope() {
        if (entered_)
            guard_ = false;
    }
    GuardScope(const GuardScope&) = delete;
    GuardScope& operator=(const GuardScope&) = delete;

    bool entered() const { return entered_; }

private:
    bool& guard_;
    bool entered_;
};

} // namespace lumora
