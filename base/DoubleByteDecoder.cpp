/*
 * Builds lookup tables for a charset of single bytes and lead-trail pairs by asking iconv how it
 * converts each byte and each pair to host-order UTF-16, then decodes with those tables alone.
 * Build classifies every byte as a single unit, a refused byte or a lead, fills the 65536-entry
 * pair table row by row, and returns nullptr when iconv answers in a shape the tables cannot hold.
 * For builds and caches the CP936 decoder; Decode and DecodePart only read the finished tables, so
 * they make no iconv calls.
 */
#include "base/DoubleByteDecoder.h"

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstring>
#include <iconv.h>
#include <iterator>

namespace {

// Host byte order lets the bytes iconv writes be read directly as char16_t.
constexpr const char* kHostUtf16 = std::endian::native == std::endian::little ? "UTF-16LE" : "UTF-16BE";
// The value iconv_open returns on failure.
const iconv_t kNoIconv = reinterpret_cast<iconv_t>(-1);

class Descriptor {
public:
    explicit Descriptor(const std::string& from) : m_cd(iconv_open(kHostUtf16, from.c_str())) {}
    ~Descriptor() {
        if (m_cd != kNoIconv) {
            iconv_close(m_cd);
        }
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    iconv_t Get() const { return m_cd; }

private:
    iconv_t m_cd;
};

struct Step {
    std::size_t consumed = 0; // bytes
    std::size_t produced = 0; // units
    int error = 0;            // 0 when the whole input was converted
};

// One conversion from a fresh state, flushed when it ran through.
Step Convert(iconv_t cd, const char* bytes, std::size_t size, char16_t* out, std::size_t room) {
    // Resets the conversion state, so nothing left from an earlier call on the same descriptor
    // affects this one.
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    auto* in = const_cast<char*>(bytes);
    std::size_t inLeft = size;
    auto* to = reinterpret_cast<char*>(out);
    // room counts units, while iconv counts bytes.
    std::size_t toLeft = room * 2;
    Step step;
    if (iconv(cd, &in, &inLeft, &to, &toLeft) == static_cast<std::size_t>(-1)) {
        step.error = errno;
    } else if (iconv(cd, nullptr, nullptr, &to, &toLeft) == static_cast<std::size_t>(-1)) {
        step.error = errno;
    }
    step.consumed = size - inLeft;
    // With room 512 and 1020 output bytes left, produced is 512 - 510 = 2 units.
    step.produced = room - toLeft / 2;
    return step;
}

} // namespace

std::unique_ptr<DoubleByteDecoder> DoubleByteDecoder::Build(const std::string& iconvName) {
    // Closed by its destructor on every return, including the nullptr ones.
    const Descriptor cd(iconvName);
    if (cd.Get() == kNoIconv) {
        return nullptr;
    }
    std::unique_ptr<DoubleByteDecoder> decoder(new DoubleByteDecoder);
    char16_t units[512];
    // Every byte alone: one unit, refused, or cut off (the lead of a pair).
    for (int b = 0; b < 256; ++b) {
        const char byte = static_cast<char>(b);
        const Step step = Convert(cd.Get(), &byte, 1, units, std::size(units));
        // U+FFFD by default, so refused bytes and leads read it from m_single.
        decoder->m_single[b] = 0xFFFD;
        if (step.error == 0 && step.consumed == 1 && step.produced == 1) {
            decoder->m_kind[b] = kSingle;
            decoder->m_single[b] = units[0];
        } else if (step.error == EILSEQ && step.consumed == 0 && step.produced == 0) {
            decoder->m_kind[b] = kInvalid;
        } else if (step.error == EINVAL && step.consumed == 0 && step.produced == 0) {
            decoder->m_kind[b] = kLead;
        } else {
            // Any other answer, such as two units for one byte or output with nothing consumed,
            // cannot be put into the tables.
            return nullptr;
        }
    }
    decoder->m_pairs = std::make_unique_for_overwrite<char16_t[]>(65536);
    // Filled with the marker first, so pairs never answered stay refused.
    std::fill_n(decoder->m_pairs.get(), 65536, kNoUnit);
    // Every lead with every trail, pair after pair in one input: iconv runs
    // through the pairs it takes and stops at the start of one it refuses,
    // which is then marked and stepped over.
    for (int lead = 0; lead < 256; ++lead) {
        if (decoder->m_kind[lead] != kLead) {
            continue;
        }
        char pairs[512];
        for (int trail = 0; trail < 256; ++trail) {
            pairs[2 * trail] = static_cast<char>(lead);
            pairs[2 * trail + 1] = static_cast<char>(trail);
        }
        // Row of 256 entries for this lead, indexed by trail.
        char16_t* row = decoder->m_pairs.get() + (lead << 8);
        for (std::size_t at = 0; at < sizeof pairs;) {
            const Step step = Convert(cd.Get(), pairs + at, sizeof pairs - at, units, std::size(units));
            // Whole pairs, one unit each, never the marker.
            if (step.consumed % 2 != 0 || step.produced != step.consumed / 2 ||
                std::find(units, units + step.produced, kNoUnit) != units + step.produced) {
                return nullptr;
            }
            // If iconv refuses the pair with trail 5, the first call consumes 10 bytes into
            // row[0..4], at becomes 10 and then 12, and the next call starts at trail 6.
            std::copy_n(units, step.produced, row + at / 2);
            at += step.consumed;
            if (step.error == 0) {
                break;
            }
            if (step.error != EILSEQ) {
                return nullptr; // a pair that needs more bytes: not a double-byte charset
            }
            at += 2; // refused: stays kNoUnit
        }
    }
    return decoder;
}

const DoubleByteDecoder* DoubleByteDecoder::For(std::string_view iconvName) {
    if (iconvName != "CP936") {
        return nullptr;
    }
    // Built once under thread-safe static initialisation; a failed build is kept as nullptr and
    // not retried.
    static const std::unique_ptr<DoubleByteDecoder> gbk = Build("CP936");
    return gbk.get();
}

std::size_t DoubleByteDecoder::Decode(std::string_view bytes, char16_t* out) const noexcept {
    std::size_t at = 0;
    return DecodePart(bytes, at, bytes.size(), out);
}

std::size_t DoubleByteDecoder::DecodePart(std::string_view bytes, std::size_t& at, std::size_t stop,
                                          char16_t* out) const noexcept {
    const auto* const first = reinterpret_cast<const unsigned char*>(bytes.data());
    const unsigned char* p = first + at;
    // Decoding stops before last, but a lead may still read its trail from anywhere up to end.
    const unsigned char* const last = first + std::min(stop, bytes.size());
    const unsigned char* const end = first + bytes.size();
    char16_t* o = out;
    while (p < last) {
        const unsigned c = *p;
        if (m_kind[c] == kLead) {
            // The trail is taken even when it lies at or past stop: bytes {lead, trail} with stop
            // 1 give one unit and move at to 2.
            if (end - p >= 2) {
                const char16_t unit = m_pairs[(c << 8) | p[1]];
                if (unit != kNoUnit) {
                    *o++ = unit;
                    p += 2;
                    continue;
                }
            }
            *o++ = 0xFFFD; // the next byte starts afresh
            ++p;
            continue;
        }
        *o++ = m_single[c]; // U+FFFD for a refused byte
        ++p;
    }
    // Reports where decoding stopped, so the next stretch starts from here.
    at = static_cast<std::size_t>(p - first);
    return static_cast<std::size_t>(o - out);
}
