#include "mainwindow/detail/ReaderRowTexts.h"

#include "text/DateTimeFields.h"
#include "text/NumberTexts.h"
#include "text/PathText.h"

#include <array>
#include <charconv>

namespace reader_detail {

namespace {

constexpr const char16_t* kRowTimeTemplate = u"[年]-[月]-[日] [时]:[分]:[秒]";
// Enough distinct sizes for a folder of many files; the cache starts over
// past it, so it never grows with the read.
constexpr std::size_t kSizeCacheLimit = 65536;

// At least two digits, as the date template writes its fields.
char16_t* PutField(char16_t* out, std::int32_t value) {
    std::array<char, 12> digits{};
    const auto result = std::to_chars(digits.data(), digits.data() + digits.size(), value);
    const std::ptrdiff_t length = result.ptr - digits.data();
    if (length < 2) {
        *out++ = u'0';
    }
    for (const char* c = digits.data(); c != result.ptr; ++c) {
        *out++ = static_cast<char16_t>(*c);
    }
    return out;
}

} // namespace

CWString RowFolder(const CWString& path) {
    CWString parent = GetParentPath(path);
    if (parent.IsEmpty() && path.GetLength() > 1 && path.View().front() == u'/' &&
        path.View().find(u'/', 1) == std::u16string_view::npos) {
        parent = CWString(u"/");
    }
    return parent;
}

CWString RowTimeText(double oleDate) {
    rg_QiaolunRiJiShiJianLei t;
    if (oleDate >= 1.0) {
        t.FromOleDate(oleDate);
    }
    if (oleDate < 1.0 || t.Year < 0 || t.Month < 0 || t.Day < 0 || t.Hour < 0 || t.Minute < 0 || t.Second < 0) {
        // "Now" and dates without fields: the general path.
        return FormatDateTimeText(CWString::Const(kRowTimeTemplate), oleDate);
    }
    std::array<char16_t, 64> buffer{};
    char16_t* p = buffer.data();
    p = PutField(p, t.Year);
    *p++ = u'-';
    p = PutField(p, t.Month);
    *p++ = u'-';
    p = PutField(p, t.Day);
    *p++ = u' ';
    p = PutField(p, t.Hour);
    *p++ = u':';
    p = PutField(p, t.Minute);
    *p++ = u':';
    p = PutField(p, t.Second);
    return CWString(std::u16string_view(buffer.data(), static_cast<std::size_t>(p - buffer.data())));
}

const CWString& RowSizeTexts::Get(std::int64_t bytes) {
    const auto it = m_texts.find(bytes);
    if (it != m_texts.end()) {
        return it->second;
    }
    if (m_texts.size() >= kSizeCacheLimit) {
        m_texts.clear();
    }
    return m_texts.emplace(bytes, FormatByteSize(bytes)).first->second;
}

} // namespace reader_detail
