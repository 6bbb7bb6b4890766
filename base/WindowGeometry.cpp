/*
 * Holds the installed geometry source under a mutex; each query copies it under the lock, then
 * calls the source's function outside the lock, answering an empty geometry when no function is
 * set.
 */
#include "base/WindowGeometry.h"

#include <mutex>

namespace {

std::mutex g_mutex;
WindowGeometrySource g_source;

WindowGeometrySource CurrentSource() {
    std::lock_guard lock(g_mutex);
    return g_source;
}

} // namespace

void SetWindowGeometrySource(const WindowGeometrySource& source) {
    std::lock_guard lock(g_mutex);
    g_source = source;
}

WindowGeometry GetControlGeometry(const CWinControl& control) {
    const WindowGeometrySource source = CurrentSource();
    return source.OfControl ? source.OfControl(control) : WindowGeometry{};
}

WindowGeometry GetWindowGeometry(int handle) {
    const WindowGeometrySource source = CurrentSource();
    // Handle 0 answers an empty geometry without asking the source.
    return handle != 0 && source.OfHandle ? source.OfHandle(handle) : WindowGeometry{};
}
