/*
 * Computes the MD5 digests of up to eight messages side by side, one per 32-bit lane of an
 * eight-lane vector type. Start copies a message's last partial block and its padding into the
 * lane's tail and sets the lane's state words to MD5's start values. Run then feeds one 64-byte
 * block per lane on each pass to a round function picked once for the processor, and returns after
 * the first pass in which a message ends. RunEachAlone finishes the busy lanes with a scalar
 * round, resuming each lane's state and block position where the vector passes left them. The
 * state is word-major so that word w of all eight lanes loads as one vector.
 */
#include "base/Md5Lanes.h"

#include <cstring>

namespace {

// Eight 32-bit lanes; the compiler maps them onto the vector unit there is.
typedef std::uint32_t V8 __attribute__((vector_size(32)));

// MD5 reads message words little-endian, which is the host order on the x86 processors this file
// dispatches for; memcpy lets the block be at any alignment.
std::uint32_t Load32(const unsigned char* p) noexcept {
    std::uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

// Works on a scalar or on a V8, where a scalar shift count applies to every lane; s is between 4
// and 23 in every step here, so neither shift is by 32.
#define RG_MD5_ROTL(x, s) (((x) << (s)) | ((x) >> (32 - (s))))
// The cast gives the constant the lanes' type, so against a V8 it is added to every lane alike.
#define RG_MD5_STEP(f, a, b, c, d, m, k, s)                                                                            \
    a += f(b, c, d) + (m) + static_cast<std::uint32_t>(k);                                                              \
    a = RG_MD5_ROTL(a, s) + (b)
// Picks c's bit where b has a 1 and d's where b has a 0: with b = 1, d ^ (c ^ d) is c.
#define RG_MD5_F(b, c, d) ((d) ^ ((b) & ((c) ^ (d))))
// Picks b's bit where d has a 1 and c's where d has a 0: with d = 1, c ^ (b ^ c) is b.
#define RG_MD5_G(b, c, d) ((c) ^ ((d) & ((b) ^ (c))))
// The parity of the three words, bit by bit.
#define RG_MD5_H(b, c, d) ((b) ^ (c) ^ (d))
// Bitwise, c XOR (b OR NOT d).
#define RG_MD5_I(b, c, d) ((c) ^ ((b) | ~(d)))

// The 64 steps of one block over the words a, b, c, d and the message m[16].
#define RG_MD5_ROUNDS(a, b, c, d, m) \
    do { \
        RG_MD5_STEP(RG_MD5_F, a, b, c, d, m[0], 0xd76aa478, 7); \
        RG_MD5_STEP(RG_MD5_F, d, a, b, c, m[1], 0xe8c7b756, 12); \
        RG_MD5_STEP(RG_MD5_F, c, d, a, b, m[2], 0x242070db, 17); \
        RG_MD5_STEP(RG_MD5_F, b, c, d, a, m[3], 0xc1bdceee, 22); \
        RG_MD5_STEP(RG_MD5_F, a, b, c, d, m[4], 0xf57c0faf, 7); \
        RG_MD5_STEP(RG_MD5_F, d, a, b, c, m[5], 0x4787c62a, 12); \
        RG_MD5_STEP(RG_MD5_F, c, d, a, b, m[6], 0xa8304613, 17); \
        RG_MD5_STEP(RG_MD5_F, b, c, d, a, m[7], 0xfd469501, 22); \
        RG_MD5_STEP(RG_MD5_F, a, b, c, d, m[8], 0x698098d8, 7); \
        RG_MD5_STEP(RG_MD5_F, d, a, b, c, m[9], 0x8b44f7af, 12); \
        RG_MD5_STEP(RG_MD5_F, c, d, a, b, m[10], 0xffff5bb1, 17); \
        RG_MD5_STEP(RG_MD5_F, b, c, d, a, m[11], 0x895cd7be, 22); \
        RG_MD5_STEP(RG_MD5_F, a, b, c, d, m[12], 0x6b901122, 7); \
        RG_MD5_STEP(RG_MD5_F, d, a, b, c, m[13], 0xfd987193, 12); \
        RG_MD5_STEP(RG_MD5_F, c, d, a, b, m[14], 0xa679438e, 17); \
        RG_MD5_STEP(RG_MD5_F, b, c, d, a, m[15], 0x49b40821, 22); \
        RG_MD5_STEP(RG_MD5_G, a, b, c, d, m[1], 0xf61e2562, 5); \
        RG_MD5_STEP(RG_MD5_G, d, a, b, c, m[6], 0xc040b340, 9); \
        RG_MD5_STEP(RG_MD5_G, c, d, a, b, m[11], 0x265e5a51, 14); \
        RG_MD5_STEP(RG_MD5_G, b, c, d, a, m[0], 0xe9b6c7aa, 20); \
        RG_MD5_STEP(RG_MD5_G, a, b, c, d, m[5], 0xd62f105d, 5); \
        RG_MD5_STEP(RG_MD5_G, d, a, b, c, m[10], 0x02441453, 9); \
        RG_MD5_STEP(RG_MD5_G, c, d, a, b, m[15], 0xd8a1e681, 14); \
        RG_MD5_STEP(RG_MD5_G, b, c, d, a, m[4], 0xe7d3fbc8, 20); \
        RG_MD5_STEP(RG_MD5_G, a, b, c, d, m[9], 0x21e1cde6, 5); \
        RG_MD5_STEP(RG_MD5_G, d, a, b, c, m[14], 0xc33707d6, 9); \
        RG_MD5_STEP(RG_MD5_G, c, d, a, b, m[3], 0xf4d50d87, 14); \
        RG_MD5_STEP(RG_MD5_G, b, c, d, a, m[8], 0x455a14ed, 20); \
        RG_MD5_STEP(RG_MD5_G, a, b, c, d, m[13], 0xa9e3e905, 5); \
        RG_MD5_STEP(RG_MD5_G, d, a, b, c, m[2], 0xfcefa3f8, 9); \
        RG_MD5_STEP(RG_MD5_G, c, d, a, b, m[7], 0x676f02d9, 14); \
        RG_MD5_STEP(RG_MD5_G, b, c, d, a, m[12], 0x8d2a4c8a, 20); \
        RG_MD5_STEP(RG_MD5_H, a, b, c, d, m[5], 0xfffa3942, 4); \
        RG_MD5_STEP(RG_MD5_H, d, a, b, c, m[8], 0x8771f681, 11); \
        RG_MD5_STEP(RG_MD5_H, c, d, a, b, m[11], 0x6d9d6122, 16); \
        RG_MD5_STEP(RG_MD5_H, b, c, d, a, m[14], 0xfde5380c, 23); \
        RG_MD5_STEP(RG_MD5_H, a, b, c, d, m[1], 0xa4beea44, 4); \
        RG_MD5_STEP(RG_MD5_H, d, a, b, c, m[4], 0x4bdecfa9, 11); \
        RG_MD5_STEP(RG_MD5_H, c, d, a, b, m[7], 0xf6bb4b60, 16); \
        RG_MD5_STEP(RG_MD5_H, b, c, d, a, m[10], 0xbebfbc70, 23); \
        RG_MD5_STEP(RG_MD5_H, a, b, c, d, m[13], 0x289b7ec6, 4); \
        RG_MD5_STEP(RG_MD5_H, d, a, b, c, m[0], 0xeaa127fa, 11); \
        RG_MD5_STEP(RG_MD5_H, c, d, a, b, m[3], 0xd4ef3085, 16); \
        RG_MD5_STEP(RG_MD5_H, b, c, d, a, m[6], 0x04881d05, 23); \
        RG_MD5_STEP(RG_MD5_H, a, b, c, d, m[9], 0xd9d4d039, 4); \
        RG_MD5_STEP(RG_MD5_H, d, a, b, c, m[12], 0xe6db99e5, 11); \
        RG_MD5_STEP(RG_MD5_H, c, d, a, b, m[15], 0x1fa27cf8, 16); \
        RG_MD5_STEP(RG_MD5_H, b, c, d, a, m[2], 0xc4ac5665, 23); \
        RG_MD5_STEP(RG_MD5_I, a, b, c, d, m[0], 0xf4292244, 6); \
        RG_MD5_STEP(RG_MD5_I, d, a, b, c, m[7], 0x432aff97, 10); \
        RG_MD5_STEP(RG_MD5_I, c, d, a, b, m[14], 0xab9423a7, 15); \
        RG_MD5_STEP(RG_MD5_I, b, c, d, a, m[5], 0xfc93a039, 21); \
        RG_MD5_STEP(RG_MD5_I, a, b, c, d, m[12], 0x655b59c3, 6); \
        RG_MD5_STEP(RG_MD5_I, d, a, b, c, m[3], 0x8f0ccc92, 10); \
        RG_MD5_STEP(RG_MD5_I, c, d, a, b, m[10], 0xffeff47d, 15); \
        RG_MD5_STEP(RG_MD5_I, b, c, d, a, m[1], 0x85845dd1, 21); \
        RG_MD5_STEP(RG_MD5_I, a, b, c, d, m[8], 0x6fa87e4f, 6); \
        RG_MD5_STEP(RG_MD5_I, d, a, b, c, m[15], 0xfe2ce6e0, 10); \
        RG_MD5_STEP(RG_MD5_I, c, d, a, b, m[6], 0xa3014314, 15); \
        RG_MD5_STEP(RG_MD5_I, b, c, d, a, m[13], 0x4e0811a1, 21); \
        RG_MD5_STEP(RG_MD5_I, a, b, c, d, m[4], 0xf7537e82, 6); \
        RG_MD5_STEP(RG_MD5_I, d, a, b, c, m[11], 0xbd3af235, 10); \
        RG_MD5_STEP(RG_MD5_I, c, d, a, b, m[2], 0x2ad7d2bb, 15); \
        RG_MD5_STEP(RG_MD5_I, b, c, d, a, m[9], 0xeb86d391, 21); \
    } while (0)

// One 64-byte block of each lane. Inlined into one function per vector unit
// below; no helper takes or gives a vector, so the width stays the caller's.
__attribute__((always_inline)) inline void BlocksBody(std::uint32_t (*state)[CMd5Lanes::kLanes],
                                                      const unsigned char* const blocks[8]) {
    // Word-major message words; no helper takes or gives a vector, so the
    // vector width stays the clone's own.
    alignas(32) std::uint32_t words[16][CMd5Lanes::kLanes];
    // Transposes the blocks: row i holds word i of all eight blocks, so one row becomes one
    // vector.
    for (int l = 0; l < CMd5Lanes::kLanes; ++l) {
        for (int i = 0; i < 16; ++i) {
            words[i][l] = Load32(blocks[l] + 4 * i);
        }
    }
    // memcpy reinterprets each 32-byte row as one V8; both arrays hold 16 times 32 bytes.
    V8 m[16];
    std::memcpy(m, words, sizeof m);
    V8 a, b, c, d;
    // Row w of the state is word w of all eight lanes.
    std::memcpy(&a, state[0], sizeof a);
    std::memcpy(&b, state[1], sizeof b);
    std::memcpy(&c, state[2], sizeof c);
    std::memcpy(&d, state[3], sizeof d);
    // The values the block started from, kept for MD5's closing addition.
    const V8 a0 = a, b0 = b, c0 = c, d0 = d;

    RG_MD5_ROUNDS(a, b, c, d, m);

    a += a0;
    b += b0;
    c += c0;
    d += d0;
    // Idle lanes' rows change as well; Start sets a lane's words again before it takes a message,
    // so nothing reads them.
    std::memcpy(state[0], &a, sizeof a);
    std::memcpy(state[1], &b, sizeof b);
    std::memcpy(state[2], &c, sizeof c);
    std::memcpy(state[3], &d, sizeof d);
}

// One block of one message, word by word: cheaper than the vector for the
// last one or two messages of a run.
void ScalarBlock(std::uint32_t state[4], const unsigned char* block) {
    // Same steps as the vector body, on plain 32-bit words of a single message.
    std::uint32_t m[16];
    for (int i = 0; i < 16; ++i) {
        m[i] = Load32(block + 4 * i);
    }
    std::uint32_t a = state[0], b = state[1], c = state[2], d = state[3];
    RG_MD5_ROUNDS(a, b, c, d, m);
    state[0] += a;
    state[1] += b;
    state[2] += c;
    state[3] += d;
}

// With AVX-512 a rotation and each round function are one instruction.
__attribute__((target("avx512f,avx512vl"))) void BlocksAvx512(std::uint32_t (*state)[CMd5Lanes::kLanes],
                                                               const unsigned char* const blocks[8]) {
    // The target attribute lets the inlined body use AVX-512 instructions; the same source is
    // compiled again below for AVX2 and for the baseline.
    BlocksBody(state, blocks);
}
__attribute__((target("avx2"))) void BlocksAvx2(std::uint32_t (*state)[CMd5Lanes::kLanes],
                                                const unsigned char* const blocks[8]) {
    BlocksBody(state, blocks);
}
void BlocksPortable(std::uint32_t (*state)[CMd5Lanes::kLanes], const unsigned char* const blocks[8]) {
    BlocksBody(state, blocks);
}

using BlocksFunction = void (*)(std::uint32_t (*)[CMd5Lanes::kLanes], const unsigned char* const[8]);
// Chosen once while statics are initialized; __builtin_cpu_init has to run before
// __builtin_cpu_supports when this may run ahead of other constructors.
const BlocksFunction Blocks = [] {
    __builtin_cpu_init();
    // AVX-512 first, then AVX2; otherwise the baseline clone, where the compiler lowers the vector
    // operations to what the default target offers.
    return __builtin_cpu_supports("avx512vl") ? BlocksAvx512
           : __builtin_cpu_supports("avx2")   ? BlocksAvx2
                                              : BlocksPortable;
}();

#undef RG_MD5_ROTL
#undef RG_MD5_ROUNDS
#undef RG_MD5_STEP
#undef RG_MD5_F
#undef RG_MD5_G
#undef RG_MD5_H
#undef RG_MD5_I

// MD5's start values for a, b, c and d, written into a lane by Start.
constexpr std::uint32_t kStart[4] = {0x67452301, 0xefcdab89, 0x98badcfe, 0x10325476};
// Given to idle lanes so that every pass has eight readable blocks; no digest is ever read from
// those lanes.
alignas(64) constexpr unsigned char kIdleBlock[64] = {};

} // namespace

// Zeroed so idle rows start out defined; a lane's own words are set when Start gives it a message.
CMd5Lanes::CMd5Lanes() {
    std::memset(m_state, 0, sizeof m_state);
}

// The lowest-numbered free lane.
int CMd5Lanes::FreeLane() const noexcept {
    for (int l = 0; l < kLanes; ++l) {
        if (!m_lanes[l].busy) {
            return l;
        }
    }
    return -1;
}

void CMd5Lanes::Start(int lane, const void* data, std::size_t size) noexcept {
    Lane& l = m_lanes[lane];
    l.data = static_cast<const unsigned char*>(data);
    // For a 100-byte message: one full block, and rest is 36.
    l.fullBlocks = size / 64;
    const std::size_t rest = size % 64;
    // The padding: the last bytes, 0x80, zeros and the length in bits.
    std::memset(l.tail, 0, sizeof l.tail);
    // Skipped when rest is 0, so an empty message never reads data.
    if (rest > 0) {
        std::memcpy(l.tail, l.data + l.fullBlocks * 64, rest);
    }
    l.tail[rest] = 0x80;
    // With rest 36, 36 + 9 is 45, so one tail block: 0x80 at byte 36 and the length in bytes 56 to
    // 63. With rest 56, 56 + 9 is 65, so there are two, and the length goes in bytes 120 to 127.
    l.tailBlocks = rest + 9 <= 64 ? 1 : 2;
    // The length in bits, stored low byte first: 100 bytes is 800 bits, 0x320, giving 0x20 then
    // 0x03.
    const std::uint64_t bits = static_cast<std::uint64_t>(size) * 8;
    for (int i = 0; i < 8; ++i) {
        l.tail[l.tailBlocks * 64 - 8 + i] = static_cast<unsigned char>(bits >> (8 * i));
    }
    // next counts the full blocks first, then the tail blocks.
    l.next = 0;
    l.busy = true;
    for (int w = 0; w < 4; ++w) {
        m_state[w][lane] = kStart[w];
    }
    ++m_busy;
}

// Each pass of the loop processes exactly one block of every busy lane.
void CMd5Lanes::Run(const DoneFunction& done) {
    if (m_busy == 0) {
        return;
    }
    for (;;) {
        const unsigned char* blocks[kLanes];
        for (int l = 0; l < kLanes; ++l) {
            const Lane& lane = m_lanes[l];
            // With one full block and two tail blocks, next 2 points at tail + 64.
            blocks[l] = !lane.busy                        ? kIdleBlock
                        : lane.next < lane.fullBlocks     ? lane.data + lane.next * 64
                                                          : lane.tail + (lane.next - lane.fullBlocks) * 64;
        }
        Blocks(m_state, blocks);
        int finished[kLanes];
        int count = 0;
        for (int l = 0; l < kLanes; ++l) {
            Lane& lane = m_lanes[l];
            // Only busy lanes advance; a lane ends when next reaches its full plus tail blocks.
            if (lane.busy && ++lane.next == lane.fullBlocks + lane.tailBlocks) {
                lane.busy = false;
                --m_busy;
                finished[count++] = l;
            }
        }
        // Handed out after the bookkeeping: `done` may start new messages.
        for (int f = 0; f < count; ++f) {
            // The digest is computed before done runs, so a done that restarts this same lane
            // cannot change what it was handed.
            done(finished[f], LaneDigest(finished[f]));
        }
        // Lanes still busy keep their block position and continue at the next Run.
        if (count > 0) {
            return;
        }
    }
}

// Lanes are taken in order: a message that done starts in a higher lane is run in this same call,
// while one started in a lower lane stays busy.
void CMd5Lanes::RunEachAlone(const DoneFunction& done) {
    for (int l = 0; l < kLanes; ++l) {
        Lane& lane = m_lanes[l];
        if (!lane.busy) {
            continue;
        }
        // Gathers this lane's column of the word-major state.
        std::uint32_t state[4] = {m_state[0][l], m_state[1][l], m_state[2][l], m_state[3][l]};
        for (; lane.next < lane.fullBlocks + lane.tailBlocks; ++lane.next) {
            ScalarBlock(state, lane.next < lane.fullBlocks ? lane.data + lane.next * 64
                                                           : lane.tail + (lane.next - lane.fullBlocks) * 64);
        }
        // Written back so that LaneDigest reads the finished words.
        for (int w = 0; w < 4; ++w) {
            m_state[w][l] = state[w];
        }
        lane.busy = false;
        --m_busy;
        done(l, LaneDigest(l));
    }
}

// Each state word is written low byte first, a, then b, c and d: 0x11223344 gives 44 33 22 11.
CMd5Lanes::Digest CMd5Lanes::LaneDigest(int l) const noexcept {
    Digest digest;
    for (int w = 0; w < 4; ++w) {
        for (int i = 0; i < 4; ++i) {
            digest[static_cast<std::size_t>(4 * w + i)] = static_cast<unsigned char>(m_state[w][l] >> (8 * i));
        }
    }
    return digest;
}

// With only lane 0 busy, the first Run finishes the message and sets result.
CMd5Lanes::Digest CMd5Lanes::Of(const void* data, std::size_t size) {
    CMd5Lanes lanes;
    lanes.Start(0, data, size);
    Digest result{};
    while (lanes.Busy() > 0) {
        lanes.Run([&](int, const Digest& d) { result = d; });
    }
    return result;
}
