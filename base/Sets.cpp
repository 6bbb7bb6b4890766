/*
 * Implements copying, equality and streaming for the hashed byte-string set. Loading builds a
 * fresh core and swaps it in only after every entry was read, so a short stream leaves the set
 * unchanged.
 */
#include "base/Sets.h"

void rg_ZiJieJiMoXuHaXiJi::CopyFrom(const rg_ZiJieJiMoXuHaXiJi& other) {
    CBaseObject::CopyFrom(other);
    m_core = other.m_core;
}

bool rg_ZiJieJiMoXuHaXiJi::Equals(const CBaseObject* other) const {
    const rg_ZiJieJiMoXuHaXiJi* o = SameClass(this, other);
    // Equal counts plus every key of this set found in the other means the same keys, since
    // neither set holds duplicates.
    if (!o || o->GetCount() != GetCount()) {
        return false;
    }
    bool equal = true;
    m_core.ForEach([&](const std::string& key, rg_detail::NoValue) { equal = equal && o->Contains(key); });
    return equal;
}

void rg_ZiJieJiMoXuHaXiJi::SaveToStream(ObjectStream& stream) const {
    stream.WriteInt32(GetCount());
    m_core.ForEach([&](const std::string& key, rg_detail::NoValue) {
        stream.WriteBytes(key.data(), static_cast<int>(key.size()));
    });
}

void rg_ZiJieJiMoXuHaXiJi::LoadFromStream(ObjectStream& stream) {
    std::int32_t count = 0;
    if (!stream.ReadCount(count)) {
        return;
    }
    rg_detail::HashCore<std::string, rg_detail::NoValue> loaded;
    CMemBlock bytes;
    for (std::int32_t i = 0; i < count; ++i) {
        if (!stream.ReadBytes(bytes)) {
            return;
        }
        // A byte string repeated in the stream is kept once.
        loaded.Emplace(std::string(bytes.View()));
    }
    m_core = std::move(loaded);
}
