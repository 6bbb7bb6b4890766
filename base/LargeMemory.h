#pragma once
// Large buffers (a decoded file, a converted text) are touched page by page
// as they are written; on many machines each first touch of a 4 KiB page is
// a costly fault. Asking for transparent huge pages over such a buffer turns
// thousands of faults into a few. Advice only: nothing changes when the
// kernel declines.

#include <cstddef>
#include <cstdint>
#include <new>

// Gives the advice for the whole 2 MiB pages inside [data, data + size) when
// the buffer is at least a few MiB; smaller buffers are left alone.
void AdviseLargeBuffer(void* data, std::size_t size) noexcept;

// Hands the heap's free pages back to the system. For the end of a burst of
// short-lived allocations (the start-up's settings text, decoded pictures and
// layouts), so the program does not keep that peak for the rest of its run.
void ReturnFreeHeapPages() noexcept;

// Whether `bytes` more can be had now: a block of that size is there to take
// (it is given back at once). Work whose size comes from outside (a file's
// text and the copies made of it) asks for its whole working set first, so
// that one file fails instead of the work breaking off half-way.
bool CanHoldBytes(std::size_t bytes) noexcept;

// Asks for a working set of `bytes` (a sum that overflowed is SIZE_MAX);
// throws std::bad_alloc when it cannot be had, as the allocation would.
inline void RequireWorkingSet(std::size_t bytes) {
    if (!CanHoldBytes(bytes)) {
        throw std::bad_alloc();
    }
}

// a * b + c bytes, SIZE_MAX when that does not fit.
constexpr std::size_t WorkingSetBytes(std::size_t a, std::size_t b, std::size_t c = 0) noexcept {
    if (b != 0 && a > (SIZE_MAX - c) / b) {
        return SIZE_MAX;
    }
    return a * b + c;
}
