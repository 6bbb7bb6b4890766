/*
 * Reads RLIMIT_NOFILE and sets the soft limit to the hard limit, skipping the set call when they
 * already match.
 */
#include "base/OpenFileLimit.h"

#include <sys/resource.h>

bool RaiseOpenFileLimit() noexcept {
    struct rlimit limit {};
    if (getrlimit(RLIMIT_NOFILE, &limit) != 0)
        return false;
    if (limit.rlim_cur == limit.rlim_max)
        return true;
    limit.rlim_cur = limit.rlim_max;
    return setrlimit(RLIMIT_NOFILE, &limit) == 0;
}
