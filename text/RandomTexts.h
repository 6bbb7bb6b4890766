#pragma once
// The program's random helpers over the platform generator (rg_rand, one state
// per thread): seeding, integers over wide ranges, random texts of digits,
// letters and Chinese character pools, and list joining with random
// separators.
//
// Before each draw of these helpers (and of RandomBetween, through the draw
// hook installed by this file) a RandomSeededFlag of 0 is set to 1 and the
// calling thread is seeded from the tick count; worker threads seed
// themselves with SeedRandomFromClock.
//
// The character pools are filled on first use and never emptied; they are
// meant for the user-interface thread and take no lock.

#include "base/Arrays.h"
#include "base/CWString.h"

#include <array>
#include <atomic>
#include <cstdint>

// Program-wide, 0 until some thread has been seeded.
extern std::atomic<std::int32_t> RandomSeededFlag;

// Seeds the calling thread with the seconds since 1970 plus its thread id
// (the tick count when that sum is 0) and sets RandomSeededFlag.
void SeedRandomFromClock();
// When RandomSeededFlag is 0: sets it and seeds the calling thread from the
// tick count.
void EnsureRandomSeeded();

// A random integer between 0 and n inclusive (n may be negative). Wide spans
// are drawn as a product of small factors, so the result is not uniform.
std::int32_t RandomUpTo(std::int32_t n);

struct RandomSplit {
    std::int32_t factor;
    std::int32_t quotient;
};
// factor: 1 when sqrt(a) < 10, else the largest power of ten not above it;
// quotient: a / factor.
RandomSplit SplitForRandom(std::int32_t a);

enum CharPoolKind : std::int32_t {
    CharPoolFrequent = 0,      // 498 most frequent characters
    CharPoolCommon = 1,        // 2500 common characters
    CharPoolSecondary = 2,     // 1000 secondary common characters
    CharPoolAllCommon = 3,     // pools 1 and 2, 3500 characters
    CharPoolSurnames = 4,      // 400 surnames of the hundred-surnames rhyme
    CharPoolNumerals = 5,      // 零一二三四五六七八九十
    CharPoolNumeralsUnits = 6, // 零一二三四五六七八九十百千万亿
    CharPoolCount = 7,
};

enum RandomCharKind : std::int32_t {
    RandomCharDigit = 0,
    RandomCharLower = 1,
    RandomCharUpper = 2,
    RandomCharPoolFirst = 6, // 6..12: pool kind - 6
    RandomCharKindCount = 13,
};
// One flag per RandomCharKind code; codes 3, 4, 5 and 9 have no effect.
using RandomCharFlags = std::array<bool, RandomCharKindCount>;

// The four built-in lists (0 frequent, 1 common, 2 secondary, 3 surnames);
// empty for other numbers.
CWConstString GetRandomCharList(std::int32_t list);

// Fills the pool of that kind (-1: all pools) while it is empty.
void FillCharPools(std::int32_t kind);
// The pool as filled so far (an empty array for kinds outside 0..6).
const rg_ZiFuShuZuLei& GetCharPool(std::int32_t kind);
// Appends one random character of a filled pool; nothing for an empty pool or
// another kind.
void AppendPoolChar(std::int32_t kind, CWString& text);

// Lengths are drawn between the two bounds, given in either order; a length
// of 0 or less gives empty text.
CWString MakeRandomPoolText(std::int32_t minLength, std::int32_t maxLength, std::int32_t kind);
CWString MakeRandomText(std::int32_t minLength, std::int32_t maxLength, const RandomCharFlags& flags);
CWString MakeRandomAlnumText(std::int32_t minLength, std::int32_t maxLength, bool digits, bool lower, bool upper);

// Joins the items. A non-empty separator list gives each item a separator
// drawn from it. mainName reduces each item to its file name without
// extension, trim removes blanks from both ends. With separatorBeforeEvery the
// separator goes before every item but the first; otherwise only between
// non-empty items. Prefix and suffix wrap every item, empty ones too.
CWString JoinTexts(const CMStringArray& list, const CWString& separator, bool separatorBeforeEvery, bool mainName,
                   bool trim, const CMStringArray* separators = nullptr, const CWString& prefix = CWString(),
                   const CWString& suffix = CWString());
