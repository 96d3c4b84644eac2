#include "ProcessPolicy.h"

#include <sqlite3.h>

#include <cstdlib>  // defines __GLIBC__ on the C library that has mallopt
#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace corvane {

void PrepareProcess() {
    // SQLite counts every allocation under a lock unless told, before it starts, not to; the
    // program never asks for the counts, and a save allocates for every trigger it fires.
    // (Once a connection is open SQLite refuses it, and keeps counting.)
    sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0);
#if defined(__GLIBC__)
    // A save allocates and frees in waves of megabytes (its rows' statements with their
    // triggers' journals and frames, the complement's text and its check). The C library gives
    // the free top of the heap back to the system after each wave once it passes 128 KiB, or
    // what its last freed large block set, and the next save touches every page anew: 2,200
    // page faults a 1,000-line waybill. Kept up to 64 MiB, blocks up to 16 MiB from the heap.
    mallopt(M_TRIM_THRESHOLD, 64 << 20);
    mallopt(M_MMAP_THRESHOLD, 16 << 20);
#endif
}

}  // namespace corvane
