#pragma once
// Large buffers (a decoded file, a converted text) are touched page by page
// as they are written; on many machines each first touch of a 4 KiB page is
// a costly fault. Asking for transparent huge pages over such a buffer turns
// thousands of faults into a few. Advice only: nothing changes when the
// kernel declines.

#include <cstddef>

// Gives the advice for the whole 2 MiB pages inside [data, data + size) when
// the buffer is at least a few MiB; smaller buffers are left alone.
void AdviseLargeBuffer(void* data, std::size_t size) noexcept;

// Hands the heap's free pages back to the system. For the end of a burst of
// short-lived allocations (the start-up's settings text, decoded pictures and
// layouts), so the program does not keep that peak for the rest of its run.
void ReturnFreeHeapPages() noexcept;
