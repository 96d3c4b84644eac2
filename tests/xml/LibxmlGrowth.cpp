// The reference validator's memory for libxml2, set up before any test runs.
//
// A value outside a long enumeration makes libxml2 write its message by appending the
// set's values one by one to a text, each time reallocating it a little larger. The SAT's
// product keys make that text hundreds of kilobytes long: where realloc copies the block
// every time (the sanitizer's allocator does; the C library's moves large blocks without
// copying), one such message took minutes. A block libxml2 grows is given as much again
// as it asked for, so that a text grown piece by piece is copied a few times rather than
// once per piece. What the validator reads and reports is the same either way.
#include <libxml/xmlmemory.h>

#include <cstdlib>
#include <cstring>
#include <mutex>
#include <unordered_map>

namespace {

// Below this a block is grown as asked: only the long texts are worth the spare room.
constexpr size_t kSmall = 4096;

std::mutex& guard() {
    static std::mutex m;
    return m;
}

// The blocks that have spare room, with the size each really has.
std::unordered_map<void*, size_t>& room() {
    static std::unordered_map<void*, size_t> r;
    return r;
}

void* grow(void* block, size_t size) {
    if (!block) return std::malloc(size);
    std::lock_guard lock(guard());
    auto it = room().find(block);
    if (it != room().end()) {
        if (size <= it->second) return block;
        room().erase(it);
    }
    const size_t capacity = size < kSmall ? size : 2 * size;
    void* grown = std::realloc(block, capacity);
    if (grown && capacity > size) room()[grown] = capacity;
    return grown;
}

void release(void* block) {
    if (!block) return;
    {
        std::lock_guard lock(guard());
        room().erase(block);
    }
    std::free(block);
}

// A block libxml2 already holds (none, at this point) is grown and freed alike.
const bool kInstalled = [] {
    room();
    return xmlMemSetup(release, std::malloc, grow, strdup) == 0;
}();

}  // namespace
