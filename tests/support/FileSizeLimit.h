#pragma once
// While one lives, this process writes no file past `bytes` (the system's file-size
// limit): a write beyond it fails as on a full disk, and the system's signal for it goes
// to the process, which must be ready for it. Zero lifts the limit for a while.
#include <sys/resource.h>

namespace corvane::test {

class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &before_);
        rlimit limit = before_;
        limit.rlim_cur = bytes > 0 ? bytes : before_.rlim_max;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit() { setrlimit(RLIMIT_FSIZE, &before_); }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit before_{};
};

}  // namespace corvane::test
