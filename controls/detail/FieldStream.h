#pragma once
// Moving a control's fields through an object stream and copying them, one
// overload per kind of field: flags and colours as 32-bit values, texts as
// texts, objects (children, arrays, tables) through their own slots.

#include "base/CBaseObject.h"
#include "base/CMemBlock.h"
#include "base/CWString.h"
#include "base/ObjectStream.h"
#include "base/ui/rg_WeiTuDuiXiangLei.h"

#include <cstdint>
#include <type_traits>
#include <vector>

namespace field_stream {

inline void Put(ObjectStream& s, std::int32_t v) {
    s.WriteInt32(v);
}
inline void Put(ObjectStream& s, std::uint32_t v) {
    s.WriteInt32(static_cast<std::int32_t>(v));
}
inline void Put(ObjectStream& s, std::int64_t v) {
    s.WriteInt64(v);
}
inline void Put(ObjectStream& s, const CWString& v) {
    s.WriteText(v.View());
}
inline void Put(ObjectStream& s, const CMemBlock& v) {
    s.WriteBytes(v.GetData(), v.GetSize());
}
// A picture travels as PNG bytes.
inline void Put(ObjectStream& s, const rg_WeiTuDuiXiangLei& v) {
    const std::vector<std::uint8_t> png = v.ToPng();
    s.WriteBytes(png.data(), static_cast<int>(png.size()));
}
inline void Put(ObjectStream& s, const CBaseObject& v) {
    v.SaveToStream(s);
}
inline void Get(ObjectStream& s, std::int32_t& v) {
    s.ReadInt32(v);
}
inline void Get(ObjectStream& s, std::uint32_t& v) {
    std::int32_t raw = 0;
    if (s.ReadInt32(raw)) {
        v = static_cast<std::uint32_t>(raw);
    }
}
inline void Get(ObjectStream& s, std::int64_t& v) {
    s.ReadInt64(v);
}
inline void Get(ObjectStream& s, CWString& v) {
    s.ReadText(v);
}
inline void Get(ObjectStream& s, CMemBlock& v) {
    s.ReadBytes(v);
}
inline void Get(ObjectStream& s, rg_WeiTuDuiXiangLei& v) {
    CMemBlock bytes;
    if (s.ReadBytes(bytes)) {
        v = rg_WeiTuDuiXiangLei::FromBytes(bytes.GetData(), static_cast<std::size_t>(bytes.GetSize()));
    }
}
inline void Get(ObjectStream& s, CBaseObject& v) {
    v.LoadFromStream(s);
}

// Values by assignment, objects by their own member copy.
template <typename V> void Copy(V& target, const V& source) {
    if constexpr (std::is_base_of_v<CBaseObject, V>) {
        target.CopyFrom(source);
    } else {
        target = source;
    }
}

} // namespace field_stream
