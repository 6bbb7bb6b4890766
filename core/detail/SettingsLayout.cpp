#include "core/detail/SettingsLayout.h"

#include "core/detail/SettingsFileIo.h"
#include "core/rg_QiaolunNeiCunPeiZhiJiLei.h"

#include <utility>

namespace settings_detail {

namespace {

constexpr std::u16string_view kCrLf = u"\r\n";

std::u16string_view Trimmed(std::u16string_view text) {
    while (!text.empty() && IsPlatformBlank(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && IsPlatformBlank(text.back())) {
        text.remove_suffix(1);
    }
    return text;
}

bool HasEdgeBlank(std::u16string_view text) {
    return !text.empty() && (IsPlatformBlank(text.front()) || IsPlatformBlank(text.back()));
}

// The value as the file keeps it: cut where it would end the line.
CWString StoredValue(const CWString& value) {
    return IsStorableText(value.View()) ? value : StorableText(value.View());
}

// A line the program writes for a key: key=value, the value as stored.
CWString KeyLine(std::u16string_view key, const CWString& value) {
    const CWString stored = StoredValue(value);
    CWString line;
    line.Reserve(static_cast<int>(key.size()) + stored.GetLength() + 1);
    line.Append(key).Append(u'=').Append(stored.View());
    return line;
}

} // namespace

SettingsLine ReadSettingsLine(std::u16string_view line) {
    SettingsLine read;
    const std::u16string_view trimmed = Trimmed(line);
    if (trimmed.size() >= 2 && trimmed.front() == u'[' && trimmed.back() == u']') {
        read.kind = SettingsLine::Kind::Section;
        read.name = Trimmed(trimmed.substr(1, trimmed.size() - 2));
        return read;
    }
    const std::size_t equals = line.find(u'=');
    if (equals == std::u16string_view::npos) {
        return read;
    }
    const std::u16string_view keyPart = line.substr(0, equals);
    read.kind = SettingsLine::Kind::Key;
    read.handWritten = !keyPart.empty() && IsPlatformBlank(keyPart.back());
    read.name = Trimmed(keyPart);
    read.valueAt = static_cast<std::uint32_t>(equals + 1);
    read.value = line.substr(equals + 1);
    if (read.handWritten) {
        read.value = Trimmed(read.value);
    }
    return read;
}

std::u16string_view LineSeparatorOf(std::u16string_view text) {
    if (text.find(kCrLf) != std::u16string_view::npos) {
        return kCrLf;
    }
    if (text.find(u'\r') != std::u16string_view::npos) {
        return u"\r";
    }
    return u"\n";
}

void ForEachPiece(std::u16string_view text, std::u16string_view separator,
                  const std::function<void(std::u16string_view)>& each) {
    for (;;) {
        const std::size_t end = text.find(separator);
        if (end == std::u16string_view::npos) {
            each(text);
            return;
        }
        each(text.substr(0, end));
        text.remove_prefix(end + separator.size());
    }
}

SettingsLayout::SettingsLayout(CWString text) : m_text(std::move(text)) {
    const std::u16string_view all = m_text.View();
    // A text of one line gets the program's line end for the lines it gains.
    m_separator = all.find_first_of(u"\r\n") == std::u16string_view::npos ? kCrLf : LineSeparatorOf(all);
    // Sized once: on these machines every page a growing array touches costs.
    std::size_t pieces = 1;
    for (std::size_t at = all.find(m_separator); at != std::u16string_view::npos;
         at = all.find(m_separator, at + m_separator.size())) {
        ++pieces;
    }
    m_lines.reserve(pieces);
    SectionInfo* section = nullptr;
    ForEachPiece(all, m_separator, [&](std::u16string_view raw) {
        const std::size_t index = m_lines.size();
        Line& line = m_lines.emplace_back();
        line.raw = raw;
        line.read = ReadSettingsLine(raw);
        switch (line.read.kind) {
        case SettingsLine::Kind::Section:
            section = &m_sections[line.read.name];
            section->insertAfter = index;
            break;
        case SettingsLine::Kind::Key:
            if (!section) {
                line.read.kind = SettingsLine::Kind::Other; // before the first section
                break;
            }
            section->keys[line.read.name] = index;
            section->insertAfter = index;
            break;
        case SettingsLine::Kind::Other:
            if (section && !Trimmed(raw).empty()) {
                section->hasNotes = true;
            }
            break;
        }
    });
    m_terminated = !all.empty() && m_lines.back().raw.empty();
}

void SettingsLayout::ParseInto(rg_QiaolunNeiCunPeiZhiJiLei& set) const {
    rg_WenBenDaoWenBenHaXiBiao* section = nullptr;
    for (const Line& line : m_lines) {
        if (line.read.kind == SettingsLine::Kind::Section) {
            section = &set.GetOrAddSection(CWString(line.read.name));
        } else if (line.read.kind == SettingsLine::Kind::Key) {
            section->Set(line.read.name, CWString(line.read.value));
        }
    }
}

CWString SettingsLayout::Merge(const rg_QiaolunNeiCunPeiZhiJiLei& set, const std::function<void()>& pump) const {
    std::u16string_view separator = m_separator;
    for (;;) {
        bool breaksLines = false;
        CWString out;
        out.Reserve(m_text.GetLength() + 256);
        bool any = false;
        bool endsWithAdded = false;
        enum Origin { Kept, Changed, Added };
        const auto emit = [&](std::u16string_view line, Origin origin) {
            if (any) {
                out.Append(separator);
            }
            out.Append(line);
            any = true;
            endsWithAdded = origin == Added;
            const bool isNew = origin != Kept;
            // A lone CR or LF in a file whose lines end in the other one
            // would split the line when the file is read again.
            if (isNew && separator != kCrLf && line.find_first_of(u"\r\n") != std::u16string_view::npos) {
                breaksLines = true;
            }
        };

        const rg_WenBenDaoWenBenHaXiBiao* table = nullptr;
        const SectionInfo* info = nullptr;
        bool dropBlock = false;
        const std::size_t count = m_lines.size() - (m_terminated ? 1 : 0);
        // One line of the file as it is written now.
        const auto writeLine = [&](std::size_t i) {
            const Line& line = m_lines[i];
            if (line.read.kind == SettingsLine::Kind::Section) {
                pump();
                info = &m_sections.at(line.read.name);
                table = set.FindSection(line.read.name);
                // A deleted section goes with all its lines, as the profile
                // functions delete one; one whose keys were all deleted keeps
                // its line only for the user's notes in it.
                dropBlock = table == nullptr;
                if (!dropBlock && (!table->IsEmpty() || info->hasNotes || info->keys.empty())) {
                    emit(line.raw, Kept);
                }
                return;
            }
            if (dropBlock) {
                return;
            }
            if (line.read.kind != SettingsLine::Kind::Key) {
                emit(line.raw, Kept);
                return;
            }
            const CWString* value = table->Find(line.read.name);
            if (!value) {
                return; // the key was deleted
            }
            // A repeated key holds the value of its last line; earlier ones
            // stay as they are.
            if (*value == line.read.value || info->keys.at(line.read.name) != i) {
                emit(line.raw, Kept);
                return;
            }
            const CWString stored = StoredValue(*value);
            CWString changed;
            if (!line.read.handWritten) {
                changed.Append(line.raw.substr(0, line.read.valueAt)).Append(stored.View());
            } else if (!HasEdgeBlank(stored.View())) {
                // "键 = 值" keeps its blanks around "=".
                const std::u16string_view after = line.raw.substr(line.read.valueAt);
                std::size_t blanks = 0;
                while (blanks < after.size() && IsPlatformBlank(after[blanks])) {
                    ++blanks;
                }
                changed.Append(line.raw.substr(0, line.read.valueAt + blanks)).Append(stored.View());
            } else {
                // Blanks at the value's ends would be read as the line's.
                changed = KeyLine(line.read.name, *value);
            }
            emit(changed.View(), Changed);
        };
        for (std::size_t i = 0; i < count; ++i) {
            writeLine(i);
            if (!dropBlock && info && info->insertAfter == i) {
                table->ForEach([&](const CWString& key, const CWString& value) {
                    if (!info->keys.contains(key.View())) {
                        emit(KeyLine(key.View(), value).View(), Added);
                    }
                });
            }
        }

        // New sections, in the set's order, fixed before any message runs.
        std::vector<CWString> added;
        set.SectionIndex.ForEach([&](const CWString& name, std::int32_t) {
            if (!m_sections.contains(name.View())) {
                added.push_back(name);
            }
        });
        for (const CWString& name : added) {
            pump();
            const rg_WenBenDaoWenBenHaXiBiao* fresh = set.FindSection(name.View());
            if (!fresh || fresh->IsEmpty()) {
                continue;
            }
            CWString header;
            header.Append(u'[').Append(name.View()).Append(u']');
            emit(header.View(), Added);
            fresh->ForEach(
                [&](const CWString& key, const CWString& value) { emit(KeyLine(key.View(), value).View(), Added); });
        }
        if (any && (m_terminated || endsWithAdded)) {
            out.Append(separator);
        }
        if (!breaksLines) {
            return out;
        }
        separator = kCrLf;
    }
}

} // namespace settings_detail
