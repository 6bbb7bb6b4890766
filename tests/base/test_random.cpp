/*
 * Checks a per-thread random generator. rg_srand seeds only the calling thread, and a thread never
 * seeded starts as if seeded with 1. RandomCombined joins two draws, RandomBetween accepts its
 * bounds in either order and covers the whole int range, and a hook runs before each draw.
 */
#include "base/Random.h"

#include <gtest/gtest.h>

#include <climits>
#include <thread>
#include <vector>

namespace {

// The first five draws after seeding with 1.
const int kSequenceFromOne[] = {41, 18467, 6334, 26500, 19169};

std::vector<int> Draw(int count) {
    std::vector<int> values;
    for (int i = 0; i < count; ++i) {
        values.push_back(rg_rand());
    }
    return values;
}

} // namespace

TEST(Random, SequenceFromSeedOne) {
    rg_srand(1);
    EXPECT_EQ(Draw(5), std::vector<int>(std::begin(kSequenceFromOne), std::end(kSequenceFromOne)));
}

TEST(Random, EachThreadHasItsOwnState) {
    rg_srand(7);
    const std::vector<int> expected = Draw(4);
    rg_srand(7);
    const std::vector<int> firstHalf = Draw(2);

    std::vector<int> otherThread;
    std::thread worker([&] { otherThread = Draw(5); }); // never seeded: starts from 1
    worker.join();

    const std::vector<int> secondHalf = Draw(2);
    EXPECT_EQ(otherThread, std::vector<int>(std::begin(kSequenceFromOne), std::end(kSequenceFromOne)));
    // The other thread's five draws did not advance this thread, so its four draws continue as one
    // unbroken run.
    EXPECT_EQ((std::vector<int>{firstHalf[0], firstHalf[1], secondHalf[0], secondHalf[1]}), expected);
}

TEST(Random, CombinedJoinsTwoDraws) {
    rg_srand(1);
    // The first draw fills the high 16 bits and the second the low 16 bits.
    EXPECT_EQ(RandomCombined(), (41 << 16) | 18467);
}

TEST(Random, BetweenTakesBoundsInEitherOrder) {
    rg_srand(99);
    const int forward = RandomBetween(3, 9);
    rg_srand(99);
    EXPECT_EQ(RandomBetween(9, 3), forward);

    bool sawLow = false;
    bool sawHigh = false;
    for (int i = 0; i < 1000; ++i) {
        const int value = RandomBetween(5, -5);
        ASSERT_GE(value, -5);
        ASSERT_LE(value, 5);
        sawLow = sawLow || value == -5;
        sawHigh = sawHigh || value == 5;
    }
    EXPECT_TRUE(sawLow && sawHigh);
    EXPECT_EQ(RandomBetween(4, 4), 4);
}

TEST(Random, BetweenOverTheWholeIntRange) {
    const int combined = (41 << 16) | 18467;
    rg_srand(1);
    // Across the whole int range the combined value is added to INT_MIN as it is. For a span of
    // two values the result is INT_MAX - 1 plus combined % 2.
    EXPECT_EQ(RandomBetween(INT_MIN, INT_MAX), INT_MIN + combined);
    rg_srand(1);
    EXPECT_EQ(RandomBetween(INT_MAX, INT_MIN), INT_MIN + combined);
    rg_srand(1);
    EXPECT_EQ(RandomBetween(INT_MAX - 1, INT_MAX), INT_MAX - 1 + combined % 2);
}

TEST(Random, DrawHookRunsBeforeEachDraw) {
    static int calls = 0;
    calls = 0;
    // A hook that reseeds shows it runs before each draw, not after.
    SetRandomDrawHook([] {
        ++calls;
        rg_srand(1);
    });
    const int value = RandomBetween(0, INT_MAX);
    SetRandomDrawHook(nullptr);
    // RandomBetween draws twice and the hook reseeds before each draw, so both halves are 41.
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(value, (41 << 16) | 41);
}
