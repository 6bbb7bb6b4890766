/*
 * Installs and removes a per-user desktop entry that makes a program the default handler of one
 * MIME type, and edits mimeapps.list as plain text lines so that unrelated groups and keys stay as
 * they were. Install first works out which default it displaces. It writes the entry with that
 * default remembered under a private key, then names itself the default and puts itself first
 * among the added associations. Uninstall reads the remembered default back and restores it only
 * while the list still names this entry first, drops the id from the added associations, rewrites
 * the list and deletes the entry. Every read failure other than a missing file ends the call
 * before anything is written.
 */
#include "base/DesktopEntry.h"

#include "base/CMemBlock.h"
#include "base/FileContent.h"
#include "base/FileNameCodec.h"
#include "base/FileSystemPrivate.h"

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

namespace {

// Key inside the written entry that keeps the displaced default, escaped, so that uninstall can
// put it back.
constexpr std::string_view kPreviousDefaultKey = "X-Yimingfang-Previous-Default";
constexpr std::string_view kDefaultGroup = "[Default Applications]";
constexpr std::string_view kAddedGroup = "[Added Associations]";

std::string XdgFolder(const char* variable, const char* fallbackUnderHome) {
    return rg_fs_detail::XdgFolder(variable, fallbackUnderHome);
}

// Splits on '\n' and drops one trailing '\r'. A final newline adds no empty line: "a\nb\n" gives
// {"a","b"}, and empty text gives no lines.
std::vector<std::string> SplitLines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) {
            end = text.size();
        }
        std::string line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        lines.push_back(std::move(line));
        start = end + 1;
    }
    return lines;
}

// Every line gets a '\n', so a file that ended with a newline comes back byte for byte, and one
// that did not gains a newline.
std::string JoinLines(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) {
        text += line;
        text += '\n';
    }
    return text;
}

// The whole file in `text`, none when there is no file. Any other failure
// is the result, so a file that could not be read is never written over.
FileResult ReadWhole(const CWString& path, std::optional<std::string>& text) {
    text.reset();
    CMemBlock bytes;
    const FileResult read = ReadFileBytes(path, bytes);
    if (read.status == FileStatus::NotFound) {
        return {};
    }
    if (!read.Ok()) {
        return read;
    }
    text.emplace(reinterpret_cast<const char*>(bytes.GetData()), static_cast<std::size_t>(bytes.GetSize()));
    return {};
}

// Any line starting with '[' counts as a header, so FindKey leaves the current group at any such
// line.
bool IsGroupLine(const std::string& line) {
    return !line.empty() && line.front() == '[';
}

// The line index of `key` inside `group`; -1 when missing. `groupAt` gets the
// group's header line (-1 when the group is missing).
int FindKey(const std::vector<std::string>& lines, std::string_view group, std::string_view key, int& groupAt) {
    // The header must match the whole line, and the key must be followed directly by '=', so "Key
    // =x" is not found. A repeated group counts as inside again, while groupAt keeps the first
    // header.
    groupAt = -1;
    bool inside = false;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::string& line = lines[i];
        if (IsGroupLine(line)) {
            inside = line == group;
            if (inside && groupAt < 0) {
                groupAt = static_cast<int>(i);
            }
            continue;
        }
        if (inside && line.size() > key.size() && line.compare(0, key.size(), key) == 0 && line[key.size()] == '=') {
            return static_cast<int>(i);
        }
    }
    return -1;
}

std::optional<std::string> GetValue(const std::vector<std::string>& lines, std::string_view group,
                                    std::string_view key) {
    int groupAt = -1;
    const int at = FindKey(lines, group, key, groupAt);
    if (at < 0) {
        return std::nullopt;
    }
    // The value is everything after "key=", untrimmed.
    return lines[static_cast<std::size_t>(at)].substr(key.size() + 1);
}

// Sets (or with no value removes) key=value in the group, adding the group when needed.
void SetValue(std::vector<std::string>& lines, std::string_view group, std::string_view key,
              const std::optional<std::string>& value) {
    int groupAt = -1;
    const int at = FindKey(lines, group, key, groupAt);
    if (at >= 0) {
        if (value) {
            lines[static_cast<std::size_t>(at)] = std::string(key) + "=" + *value;
            return;
        }
        // If only blank lines remain before the next header or the end, the header and the blanks
        // around it go. For example, removing k from {"[A]","k=1","","[B]"} leaves {"[B]"}.
        lines.erase(lines.begin() + at);
        // A group left without keys goes too, with the blank lines before it.
        std::size_t next = static_cast<std::size_t>(groupAt) + 1;
        while (next < lines.size() && lines[next].empty()) {
            ++next;
        }
        if (next == lines.size() || IsGroupLine(lines[next])) {
            std::size_t first = static_cast<std::size_t>(groupAt);
            while (first > 0 && lines[first - 1].empty()) {
                --first;
            }
            lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(first),
                        lines.begin() + static_cast<std::ptrdiff_t>(next));
        }
        return;
    }
    if (!value) {
        return;
    }
    const std::string line = std::string(key) + "=" + *value;
    if (groupAt < 0) {
        // A new group is set off by a blank line unless the list is empty or already ends in one.
        if (!lines.empty() && !lines.back().empty()) {
            lines.emplace_back();
        }
        lines.emplace_back(group);
        lines.push_back(line);
        return;
    }
    // After the group's last key line.
    std::size_t insertAt = static_cast<std::size_t>(groupAt) + 1;
    // The scan runs to the next header and then backs over trailing blanks, so that the separator
    // stays before the next group. For example, {"[A]","x=1","","[B]"} becomes
    // {"[A]","x=1","k=v","","[B]"}.
    while (insertAt < lines.size() && !IsGroupLine(lines[insertAt])) {
        ++insertAt;
    }
    while (insertAt > static_cast<std::size_t>(groupAt) + 1 && lines[insertAt - 1].empty()) {
        --insertAt;
    }
    lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(insertAt), line);
}

// Empty pieces are skipped: "a;;b;" gives {"a","b"}. Stepping past the end stops the loop after
// the last piece.
std::vector<std::string> SplitIds(const std::string& value) {
    std::vector<std::string> ids;
    std::size_t start = 0;
    while (start <= value.size()) {
        std::size_t end = value.find(';', start);
        if (end == std::string::npos) {
            end = value.size();
        }
        if (end > start) {
            ids.push_back(value.substr(start, end - start));
        }
        start = end + 1;
    }
    return ids;
}

// Each id ends with ';', the form the list uses. No ids give "".
std::string JoinIds(const std::vector<std::string>& ids) {
    std::string value;
    for (const std::string& id : ids) {
        value += id;
        value += ';';
    }
    return value;
}

// Every copy of `id` is removed, and the rest keep their order.
std::string WithoutId(const std::string& value, const std::string& id) {
    std::vector<std::string> ids = SplitIds(value);
    std::erase(ids, id);
    return JoinIds(ids);
}

// The string escape of desktop-entry values.
std::string EscapeValue(std::string_view value) {
    std::string out;
    for (const char c : value) {
        switch (c) {
        case '\\':
            out += "\\\\";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        default:
            out += c;
        }
    }
    return out;
}

// Also reads "\s" as a space. A backslash with an unknown letter yields just that letter, and a
// lone backslash at the end is kept.
std::string UnescapeValue(std::string_view value) {
    std::string out;
    for (std::size_t i = 0; i < value.size(); ++i) {
        if (value[i] != '\\' || i + 1 == value.size()) {
            out += value[i];
            continue;
        }
        const char next = value[++i];
        out += next == 'n' ? '\n' : next == 'r' ? '\r' : next == 't' ? '\t' : next == 's' ? ' ' : next;
    }
    return out;
}

// The id is used as the file name as given.
CWString EntryPath(const CWString& id) {
    return GetUserApplicationsFolder() + CWString::Const(u"/") + id;
}

} // namespace

CWString GetUserApplicationsFolder() {
    return NativeToPath(XdgFolder("XDG_DATA_HOME", "/.local/share") + "/applications");
}

CWString GetUserMimeAppsListPath() {
    return NativeToPath(XdgFolder("XDG_CONFIG_HOME", "/.config") + "/mimeapps.list");
}

// Wraps the argument in double quotes, puts a backslash before " ` $ and \, and doubles % so no
// field code is expanded. For example, a%b$c becomes "a%%b\$c". Install then passes Exec through
// EscapeValue, which doubles that backslash again, as the two levels of desktop-entry escaping
// require.
CWString QuoteDesktopExecArgument(const CWString& argument) {
    std::u16string out = u"\"";
    for (const char16_t c : argument.View()) {
        if (c == u'"' || c == u'`' || c == u'$' || c == u'\\') {
            out += u'\\';
        } else if (c == u'%') {
            out += u'%';
        }
        out += c;
    }
    out += u'"';
    return CWString(out);
}

FileResult InstallDefaultApplication(const CWString& id, const CWString& name, const CWString& exec,
                                     const CWString& mimeType) {
    const std::string idText = id.ToUtf8();
    const std::string typeText = mimeType.ToUtf8();
    const CWString listPath = GetUserMimeAppsListPath();
    std::optional<std::string> listText;
    if (FileResult read = ReadWhole(listPath, listText); !read.Ok()) {
        return read;
    }
    // With no list file this starts from an empty list.
    std::vector<std::string> list = SplitLines(listText.value_or(std::string()));

    // The default this entry replaces: what the list names now, unless that
    // is this entry already (installed before), whose entry then keeps it.
    std::string previous = GetValue(list, kDefaultGroup, typeText).value_or(std::string());
    // Only when this entry already heads the default is the earlier remembered value carried over,
    // so reinstalling never records the entry as its own predecessor.
    if (const std::vector<std::string> ids = SplitIds(previous); !ids.empty() && ids.front() == idText) {
        std::optional<std::string> entry;
        if (FileResult read = ReadWhole(EntryPath(id), entry); !read.Ok()) {
            return read;
        }
        // A missing entry file leaves nothing to restore.
        previous =
            entry ? UnescapeValue(
                        GetValue(SplitLines(*entry), "[Desktop Entry]", kPreviousDefaultKey).value_or(std::string()))
                  : std::string();
    }

    std::string entry = "[Desktop Entry]\n";
    entry += "Type=Application\n";
    entry += "Name=" + EscapeValue(name.ToUtf8()) + "\n";
    entry += "Exec=" + EscapeValue(exec.ToUtf8()) + "\n";
    entry += "MimeType=" + typeText + ";\n";
    entry += "NoDisplay=true\n";
    entry += "Terminal=false\n";
    entry += std::string(kPreviousDefaultKey) + "=" + EscapeValue(previous) + "\n";
    // The entry is written before the list. If the list write fails, the entry exists but no
    // default points at it.
    if (FileResult made = CreateFolderWithParents(GetUserApplicationsFolder()); !made.Ok()) {
        return made;
    }
    if (FileResult written = WriteFileAtomically(EntryPath(id), entry); !written.Ok()) {
        return written;
    }

    // The default becomes this id alone. In the added associations the id moves to the front and
    // the others keep their order: "a;b;me;" becomes "me;a;b;".
    SetValue(list, kDefaultGroup, typeText, idText + ";");
    const std::string added = GetValue(list, kAddedGroup, typeText).value_or(std::string());
    SetValue(list, kAddedGroup, typeText, idText + ";" + WithoutId(added, idText));
    // The folder that holds the list may not exist yet.
    if (FileResult made = CreateFolderWithParents(NativeToPath(XdgFolder("XDG_CONFIG_HOME", "/.config"))); !made.Ok()) {
        return made;
    }
    return WriteFileAtomically(listPath, JoinLines(list));
}

FileResult UninstallDefaultApplication(const CWString& id, const CWString& mimeType) {
    const std::string idText = id.ToUtf8();
    const std::string typeText = mimeType.ToUtf8();
    const CWString entryPath = EntryPath(id);
    std::string previous;
    std::optional<std::string> entry;
    // With no entry file, `previous` stays empty, and the default key is removed rather than
    // restored.
    if (FileResult read = ReadWhole(entryPath, entry); !read.Ok()) {
        return read;
    }
    if (entry) {
        previous =
            UnescapeValue(GetValue(SplitLines(*entry), "[Desktop Entry]", kPreviousDefaultKey).value_or(std::string()));
    }

    const CWString listPath = GetUserMimeAppsListPath();
    std::optional<std::string> text;
    if (FileResult read = ReadWhole(listPath, text); !read.Ok()) {
        return read;
    }
    if (text) {
        std::vector<std::string> list = SplitLines(*text);
        const std::optional<std::string> current = GetValue(list, kDefaultGroup, typeText);
        if (current) {
            const std::vector<std::string> ids = SplitIds(*current);
            // When something else is now the default, the list's default is left as it is.
            if (!ids.empty() && ids.front() == idText) {
                SetValue(list, kDefaultGroup, typeText,
                         previous.empty() ? std::nullopt : std::optional<std::string>(previous));
            }
        }
        if (const std::optional<std::string> added = GetValue(list, kAddedGroup, typeText)) {
            const std::string rest = WithoutId(*added, idText);
            // Removing the last id removes the key, and with it a group that had no other keys.
            SetValue(list, kAddedGroup, typeText, rest.empty() ? std::nullopt : std::optional<std::string>(rest));
        }
        if (FileResult written = WriteFileAtomically(listPath, JoinLines(list)); !written.Ok()) {
            return written;
        }
    }
    // The entry is removed last, after the list is written. With no list at all, the entry is
    // still removed.
    if (PathExists(entryPath)) {
        return RemoveFile(entryPath);
    }
    return {};
}
