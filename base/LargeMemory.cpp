/*
 * Gives allocation hints to the kernel and the heap, and checks whether an allocation of a given
 * size can succeed now.
 */
#include "base/LargeMemory.h"

#include <cstdint>
#include <cstdlib>
#include <malloc.h>
#include <sys/mman.h>

namespace {
constexpr std::uintptr_t kHugePage = 2u * 1024 * 1024;
constexpr std::size_t kWorthIt = 4u * 1024 * 1024;
} // namespace

void AdviseLargeBuffer(void* data, std::size_t size) noexcept {
    if (!data || size < kWorthIt) {
        return;
    }
    const auto begin = reinterpret_cast<std::uintptr_t>(data);
    // Rounds the start up and the end down to 2 MiB: a 5 MiB buffer at 0x100000 ends at 0x600000,
    // so first is 0x200000 and 4 MiB is advised.
    const std::uintptr_t first = (begin + kHugePage - 1) & ~(kHugePage - 1);
    const std::uintptr_t last = (begin + size) & ~(kHugePage - 1);
    if (last > first) {
        (void)madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
    }
}

void ReturnFreeHeapPages() noexcept {
#if defined(__GLIBC__)
    (void)malloc_trim(0);
#endif
}

bool CanHoldBytes(std::size_t bytes) noexcept {
    if (bytes == SIZE_MAX) {
        return false;
    }
    // Asks for 1 byte when zero is requested, because malloc(0) may return null without failing.
    void* probe = std::malloc(bytes == 0 ? 1 : bytes);
    if (!probe) {
        return false;
    }
    std::free(probe);
    return true;
}
