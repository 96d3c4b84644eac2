#include "ProcessPolicy.h"

#include <sqlite3.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>  // defines __GLIBC__ on the C library that has mallopt
#include <cstring>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

#if defined(__SANITIZE_ADDRESS__)
#define CORVANE_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define CORVANE_SANITIZED 1
#endif
#endif

namespace corvane {

namespace {

#if !defined(CORVANE_SANITIZED)
// SQLite's own blocks, kept for reuse on the thread that frees them. A save allocates and
// frees the same few sizes hundreds of times a document: each trigger's frame, and each
// page its statements keep in their journals (kilobyte pieces, all freed together when the
// statement ends). The C library keeps only seven free blocks of a size at hand; past them
// each block goes through its bins, at some hundred instructions a call, a twelfth of a
// whole import. Sizes: multiples of 16 up to 1 KiB, then powers of two up to 64 KiB;
// larger ones go straight to the C library.
namespace sqlite_memory {

constexpr int kSmall = 64;               // 16, 32, ... 1024
constexpr int kClasses = kSmall + 6;     // 2, 4, 8, 16, 32, 64 KiB
constexpr int kDirect = kClasses;        // a block of its own size
constexpr std::size_t kKeptBytes = 16u << 20;  // a thread keeps at most this much for reuse

// Before each block: its class and its size (kept 16 bytes, so blocks stay aligned as the
// C library aligns them).
struct Header {
    std::uint64_t size;  // what the block holds
    std::uint64_t kind;  // its class, or kDirect
};
static_assert(sizeof(Header) == 16);

struct FreeBlock {
    FreeBlock* next;
};

// Zero-initialised storage with no destructor: it stays readable while the thread ends.
struct Kept {
    FreeBlock* head[kClasses];
    std::size_t bytes;
    bool armed;  // the thread's flush is registered
    bool ended;  // the thread is ending: blocks go back to the C library
};
thread_local Kept t_kept;

void flush() {
    for (FreeBlock*& head : t_kept.head)
        while (head) {
            FreeBlock* next = head->next;
            std::free(reinterpret_cast<Header*>(head) - 1);
            head = next;
        }
    t_kept.bytes = 0;
}

struct Flush {
    ~Flush() {
        t_kept.ended = true;
        flush();
    }
};

Kept& kept() {
    if (!t_kept.armed) {
        t_kept.armed = true;
        static thread_local Flush flushOnExit;
        (void)flushOnExit;
    }
    return t_kept;
}

int classOf(std::size_t n) {
    if (n <= 1024) return n == 0 ? 0 : int((n + 15) / 16) - 1;
    if (n > (std::size_t(64) << 10)) return kDirect;
    int c = kSmall;
    for (std::size_t cap = 2048; cap < n; cap <<= 1) ++c;
    return c;
}

std::size_t capacityOf(int c) { return c < kSmall ? std::size_t(c + 1) * 16 : std::size_t(2048) << (c - kSmall); }

// What SQLite asks for, at least a byte.
std::size_t wanted(int n) { return n <= 0 ? 1 : std::size_t(n); }

// What a block of class c made for `want` bytes holds.
std::size_t blockSize(std::size_t want, int c) {
    return c == kDirect ? (want + 15) & ~std::size_t(15) : capacityOf(c);
}

void* allocate(int n) {
    const std::size_t want = wanted(n);
    const int c = classOf(want);
    if (c != kDirect) {
        Kept& k = kept();
        if (FreeBlock* b = k.head[c]) {
            k.head[c] = b->next;
            k.bytes -= capacityOf(c);
            return b;
        }
    }
    const std::size_t size = blockSize(want, c);
    auto* h = static_cast<Header*>(std::malloc(sizeof(Header) + size));
    if (!h) return nullptr;
    h->size = size;
    h->kind = std::uint64_t(c);
    return h + 1;
}

void release(void* p) {
    if (!p) return;
    Header* h = static_cast<Header*>(p) - 1;
    const int c = int(h->kind);
    if (c != kDirect) {
        Kept& k = t_kept;
        if (!k.ended && k.bytes + h->size <= kKeptBytes) {
            kept();
            auto* b = static_cast<FreeBlock*>(p);
            b->next = k.head[c];
            k.head[c] = b;
            k.bytes += h->size;
            return;
        }
    }
    std::free(h);
}

int sizeOf(void* p) { return p ? int((static_cast<Header*>(p) - 1)->size) : 0; }

void* reallocate(void* p, int n) {
    if (!p) return allocate(n);
    const std::size_t have = std::size_t(sizeOf(p));
    if (n > 0 && std::size_t(n) <= have) return p;
    void* q = allocate(n);
    if (!q) return nullptr;
    std::memcpy(q, p, std::min(have, std::size_t(sizeOf(q))));
    release(p);
    return q;
}

int roundUp(int n) {
    const std::size_t want = wanted(n);
    return int(blockSize(want, classOf(want)));
}

int init(void*) { return SQLITE_OK; }
void shutdown(void*) {}

const sqlite3_mem_methods kMethods{allocate, release, reallocate, sizeOf, roundUp, init, shutdown, nullptr};

}  // namespace sqlite_memory
#endif

}  // namespace

void PrepareProcess() {
    // SQLite counts every allocation under a lock unless told, before it starts, not to; the
    // program never asks for the counts, and a save allocates for every trigger it fires.
    // (Once a connection is open SQLite refuses it, and keeps counting.)
    sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0);
#if !defined(CORVANE_SANITIZED)
    // (A sanitized build leaves SQLite on the C library, where the sanitizer sees each block.)
    sqlite3_config(SQLITE_CONFIG_MALLOC, &sqlite_memory::kMethods);
#endif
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
