#pragma once
// The platform runtime's rand/srand: the classic linear generator with one
// state per thread (a thread never seeded starts from 1), so a sequence is
// reproducible from its seed on any thread.

#include <cstdint>

// 0..32767: state = state * 214013 + 2531011, result bits 16..30.
int rg_rand();
void rg_srand(unsigned int seed);

// Two rg_rand draws joined as (first << 16) | second: 0..0x7FFF7FFF.
std::int32_t RandomCombined();

// lo + (RandomCombined() mod (hi - lo + 1)) for bounds in either order; the span
// is taken in 64 bits, so INT_MIN..INT_MAX neither overflows nor divides by zero.
int RandomBetween(int a, int b);

// Called before each rg_rand of RandomBetween. The text services install
// their seeded-flag check here (the flag belongs to them); none by default.
using RandomDrawHook = void (*)();
void SetRandomDrawHook(RandomDrawHook hook);
