#pragma once
// A charset of single bytes and lead-trail byte pairs (GBK) decoded by
// tables instead of iconv's per-character steps. The tables are iconv's own
// answers, asked once per process for every single byte and every pair, so
// the text comes out the same as iconv gives it, U+FFFD included: a byte
// iconv refuses (alone, or as the lead of a pair it refuses) gives U+FFFD
// and the next byte starts afresh; a lead byte at the end gives U+FFFD.
// Any thread.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

class DoubleByteDecoder {
public:
    // The decoder of a charset by its iconv name; nullptr for charsets it
    // does not take over (only CP936), and when iconv's answers do not fit
    // single bytes and pairs giving one code unit each.
    static const DoubleByteDecoder* For(std::string_view iconvName);

    // Builds the tables from iconv's conversion from `iconvName` to UTF-16 in
    // host order; nullptr when it does not fit (see For).
    static std::unique_ptr<DoubleByteDecoder> Build(const std::string& iconvName);

    // Decodes `bytes` into `out`, which has room for bytes.size() units (no
    // byte gives more than one); returns the number of units written.
    std::size_t Decode(std::string_view bytes, char16_t* out) const noexcept;
    // The same for a stretch: decodes from `at` while it is below `stop` and
    // moves it on (a pair that starts before `stop` is taken whole, so `at`
    // may end one past it). Stretch after stretch gives what Decode gives.
    std::size_t DecodePart(std::string_view bytes, std::size_t& at, std::size_t stop, char16_t* out) const noexcept;

private:
    DoubleByteDecoder() = default;

    static constexpr char16_t kNoUnit = 0xFFFF; // no character maps to U+FFFF
    enum : std::uint8_t { kInvalid, kSingle, kLead };
    std::uint8_t m_kind[256] = {};
    char16_t m_single[256] = {};
    std::unique_ptr<char16_t[]> m_pairs; // lead << 8 | trail; kNoUnit where iconv refuses the pair
};
