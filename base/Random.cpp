/*
 * Keeps one generator state per thread and one hook for the whole process. Only RandomBetween
 * draws through HookedRand, so the hook runs before each of its two draws, while rg_rand and
 * RandomCombined never call it.
 */
#include "base/Random.h"

#include <atomic>

namespace {

thread_local std::uint32_t t_state = 1;
std::atomic<RandomDrawHook> g_drawHook{nullptr};

int HookedRand() {
    if (RandomDrawHook hook = g_drawHook.load(std::memory_order_acquire)) {
        hook();
    }
    return rg_rand();
}

} // namespace

int rg_rand() {
    // Unsigned arithmetic wraps modulo 2^32. From seed 1 the state becomes 2745024 and the result
    // is 41.
    t_state = t_state * 214013u + 2531011u;
    return static_cast<int>((t_state >> 16) & 0x7FFFu);
}

void rg_srand(unsigned int seed) {
    t_state = seed;
}

std::int32_t RandomCombined() {
    const std::int32_t first = rg_rand();
    return (first << 16) | rg_rand();
}

int RandomBetween(int a, int b) {
    const std::int64_t lo = a < b ? a : b;
    const std::int64_t hi = a < b ? b : a;
    const std::int32_t first = HookedRand();
    const std::int64_t combined = (static_cast<std::int64_t>(first) << 16) | HookedRand();
    // For RandomBetween(5, 1), lo is 1 and the span is 5, so the result lies in 1..5. combined is
    // never negative.
    return static_cast<int>(lo + combined % (hi - lo + 1));
}

void SetRandomDrawHook(RandomDrawHook hook) {
    g_drawHook.store(hook, std::memory_order_release);
}
