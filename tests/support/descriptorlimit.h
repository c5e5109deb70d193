#pragma once

#include <sys/resource.h>

namespace lumora::test {

// While it lives, the process may open no file, socket or shared memory object: every open fails
// with EMFILE. The descriptors already open stay usable.
class NoNewDescriptors {
public:
    NoNewDescriptors() {
        ::getrlimit(RLIMIT_NOFILE, &saved_);
        rlimit none = saved_;
        none.rlim_cur = 0;
        ::setrlimit(RLIMIT_NOFILE, &none);
    }
    ~NoNewDescriptors() { ::setrlimit(RLIMIT_NOFILE, &saved_); }
    NoNewDescriptors(const NoNewDescriptors&) = delete;
    NoNewDescriptors& operator=(const NoNewDescriptors&) = delete;

private:
    rlimit saved_{};
};

} // namespace lumora::test
