// The icon cache file reader: any bytes give either no index at all or an
// index whose every record lies inside the bytes, with a head that reads back
// as its key and length; never a crash or a hang.
#include "controls/detail/IconCacheFile.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

std::uint32_t U32(const std::uint8_t* p) {
    std::uint32_t v = 0;
    std::memcpy(&v, p, 4);
    return v;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    icon_cache::IconRecordIndex index;
    if (!index.Build(data, size)) {
        if (index.GetCount() != 0) {
            std::abort();
        }
        return 0;
    }
    index.ForEach([&](const icon_cache::IconKey& key, const icon_cache::IconRecordPlace& place) {
        const std::size_t head = icon_cache::RecordHeadSize(key);
        if (place.DataOffset < head || place.DataOffset > size || place.DataLength > size - place.DataOffset) {
            std::abort();
        }
        const std::uint8_t* h = data + place.DataOffset - head;
        if (U32(h) != place.DataLength || static_cast<std::int32_t>(U32(h + 4)) != key.SourceHash ||
            static_cast<std::int32_t>(U32(h + 8)) != key.Width ||
            static_cast<std::int32_t>(U32(h + 12)) != key.Height ||
            static_cast<std::int32_t>(U32(h + 16)) != key.Format ||
            (key.Background != 0 && U32(h + 20) != key.Background)) {
            std::abort();
        }
        if (index.Find(key) != &place) {
            std::abort();
        }
    });
    return 0;
}
