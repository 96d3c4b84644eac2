#pragma once
// The environment of a child process whose peak memory a test bounds. The C library fills
// every block it hands out and every block freed (MALLOC_PERTURB_), so each page allocated
// is touched: the process's peak (VmHWM) then counts what was allocated, not only what was
// written, and a bound holds for the memory a file makes the program take.
#include <QProcessEnvironment>

namespace corvane::test {

inline QProcessEnvironment AllocationTouchingEnvironment() {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("MALLOC_PERTURB_"), QStringLiteral("165"));
    return env;
}

}  // namespace corvane::test
