#pragma once
// MD5 of several messages at once: one message per lane of the processor's
// vector unit, so the rounds of eight messages cost about what one costs in
// a scalar MD5. For many small messages in memory (the digests of a folder's
// files); a lane whose message is done takes the next one at once.
//
// Use: while a lane is free, Start a message in it (its bytes stay valid and
// unchanged until it is done); then Run, which returns once at least one
// message is done and hands each finished one to the callback. Drain with
// Run until Busy() is 0.

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>

class CMd5Lanes {
public:
    static constexpr int kLanes = 8;
    using Digest = std::array<unsigned char, 16>;
    using DoneFunction = std::function<void(int lane, const Digest& digest)>;

    CMd5Lanes();

    // A free lane, or -1 when all are busy.
    int FreeLane() const noexcept;
    int Busy() const noexcept { return m_busy; }
    // Starts the message in the free lane `lane`.
    void Start(int lane, const void* data, std::size_t size) noexcept;
    // Runs the busy lanes until at least one message is done (nothing when
    // none is busy); `done` gets each finished lane, which is free again.
    void Run(const DoneFunction& done);

    // Runs every busy lane to its end one message after another, without the
    // vector: for the last one or two messages, when no more will come.
    void RunEachAlone(const DoneFunction& done);

    // The digest of one message the same way (for tests and single messages).
    static Digest Of(const void* data, std::size_t size);

private:
    Digest LaneDigest(int lane) const noexcept;

    struct Lane {
        const unsigned char* data = nullptr;
        std::size_t fullBlocks = 0;
        std::size_t tailBlocks = 0;
        std::size_t next = 0; // the next block to process
        bool busy = false;
        alignas(64) unsigned char tail[128] = {};
    };
    // The state words, word-major: m_state[w][lane].
    alignas(32) std::uint32_t m_state[4][kLanes];
    Lane m_lanes[kLanes];
    int m_busy = 0;
};
