/*
 * Holds the registered notepad host in one atomic pointer; a release store pairs with acquire
 * loads.
 */
#include "notepad/NotepadDocumentHost.h"

#include <atomic>

namespace {
std::atomic<NotepadDocumentHost*> g_host{nullptr};
}

void SetNotepadDocumentHost(NotepadDocumentHost* host) noexcept {
    g_host.store(host, std::memory_order_release);
}

NotepadDocumentHost* GetNotepadDocumentHost() noexcept {
    return g_host.load(std::memory_order_acquire);
}
