/*
 * Turns a classification path template into one file's new path. ScanTemplate splits the template
 * into literal text and bracketed names, and BuildClassifyPath feeds the literals and each name's
 * value from ClassifyVariableValue into a PathBuilder. PathBuilder appends them and checks each
 * "/"-delimited component as it closes. Path variables go in through Literal, so their slashes
 * start new levels; all other values go in through NameValue and stay inside one component.
 * UnknownClassifyVariables runs the same scan only to collect names that match no variable.
 */
#include "tools/ClassifyPath.h"

#include "base/FileSystem.h"
#include "base/NumberText.h"
#include "base/OleDate.h"
#include "core/FileHelpers.h"
#include "text/PathText.h"

#include <array>
#include <vector>

namespace {

// Values of these names are inserted with their slashes intact, so they may span several levels.
// All names outside this list are treated as single names.
constexpr std::array<std::u16string_view, 7> kPathVariables = {u"父路径", u"父父路径", u"父父父路径", u"父段",
                                                               u"父父段", u"父父父段", u"父段子"};
constexpr std::array<std::u16string_view, 12> kNameVariables = {
    u"父名", u"父父名", u"父父父名", u"文件名", u"主名", u"扩展名", u"年", u"月", u"日", u"序号", u"批次", u"关键字"};

bool IsPathVariable(std::u16string_view name) {
    for (const std::u16string_view known : kPathVariables) {
        if (name == known)
            return true;
    }
    return false;
}

// The parent path without its leading "/".
CWString Segment(const CWString& path) {
    return GetParentPath(path, false, true);
}

// "父段子": the part of the parent path below the chosen folder; without a
// chosen folder (the main list) the same as "父段".
CWString SubSegment(const CWString& file, const CWString& root) {
    const CWString parent = GetParentPath(file);
    if (root.IsEmpty())
        return Segment(file);
    if (parent == root)
        return CWString();
    // For root "/a" and file "/a/b/c/x.txt" the parent is "/a/b/c", the prefix is "/a/", and the
    // result is "b/c". A parent outside the root falls back to the whole segment below.
    const CWString prefix = AddTrailingBackslash(root);
    if (parent.StartsWith(prefix.View()))
        return parent.Mid(prefix.GetLength());
    return Segment(file);
}

int DatePart(const CWString& file, const ClassifyFileContext& context, int part) {
    DateTimeFields fields;
    // With Unread set the file is not touched at all. Otherwise the time is read from ReadFrom
    // when it is given, else from the file itself.
    const double written =
        context.Unread ? kMissingFileTime : GetFileWriteTime(context.ReadFrom.IsEmpty() ? file : context.ReadFrom);
    // If the read time cannot be split into fields, the fields of the missing-file time are used,
    // so year, month and day always have values.
    if (!OleDateToDateTimeFields(written, fields))
        OleDateToDateTimeFields(kMissingFileTime, fields);
    // part 0 gives the year, 1 the month, and any other value the day.
    return part == 0 ? fields.year : part == 1 ? fields.month : fields.day;
}

// One name: "/" and NUL cannot be part of it.
CWString AsName(CWString value) {
    for (int i = 0; i < value.GetLength(); ++i) {
        if (value[i] == u'/' || value[i] == u'\0')
            value.SetAt(i, u'_');
    }
    return value;
}

bool IsDotName(std::u16string_view name) {
    return name == u"." || name == u"..";
}

// Builds the path component by component and checks the components that
// hold name values.
class PathBuilder {
public:
    explicit PathBuilder(int expectedLength) { m_path.Reserve(expectedLength); }
    // Each "/" in the text closes the current component, so EndComponent checks it before the
    // slash is appended. For Literal(u"x/y"), "x" is appended, the component is checked, then "/y"
    // follows. `made` is false only for the file's own levels.
    void Literal(std::u16string_view text, bool made = true) {
        std::size_t at = 0;
        for (std::size_t slash = text.find(u'/'); slash != std::u16string_view::npos; slash = text.find(u'/', at)) {
            m_path += text.substr(at, slash - at);
            // m_made is updated before EndComponent, so template text just before the slash counts
            // for the component being closed.
            m_made = m_made || (made && slash > at);
            EndComponent();
            m_path += u'/';
            at = slash + 1;
        }
        m_path += text.substr(at);
        m_made = m_made || (made && at < text.size());
    }
    // The file's own levels, as they are on disk.
    void PathValue(const CWString& value) { Literal(value.View(), false); }
    void NameValue(const CWString& value) {
        // This test catches a value that is itself "." or "..". EndComponent catches a dot name
        // formed with neighbouring text, e.g. "[主名]." with an empty 主名 gives the component ".".
        if (IsDotName(value.View()))
            Fail(ClassifyPathError::DotName);
        // The explicit length 2 keeps the NUL in the set; a view built from the literal alone
        // would end at the NUL and search only for "/".
        if (value.FindOneOf(std::u16string_view(u"/\0", 2)) >= 0)
            m_path += AsName(value).View();
        else
            m_path += value.View();
        m_hasName = true;
        m_made = true;
    }
    ClassifyPathResult Finish() {
        // Closes the last component, which no slash follows. NotAbsolute is reported only when no
        // earlier error was recorded.
        EndComponent();
        ClassifyPathResult result;
        result.Error = m_error;
        if (result.Ok() && !m_path.StartsWith(u"/"))
            result.Error = ClassifyPathError::NotAbsolute;
        result.Path = std::move(m_path);
        return result;
    }

private:
    void EndComponent() {
        // Components that hold a name value get the name checks. Components made only of the
        // file's own levels are not checked. Components with template text are checked only for
        // control characters.
        const std::u16string_view component = m_path.View().substr(static_cast<std::size_t>(m_start));
        if (m_hasName) {
            if (component.empty())
                Fail(ClassifyPathError::EmptyName);
            else if (IsDotName(component))
                Fail(ClassifyPathError::DotName);
            else if (!IsValidNewName(component))
                Fail(ClassifyPathError::InvalidName);
        } else if (m_made && HoldsControlCharacter(component)) {
            Fail(ClassifyPathError::InvalidName); // typed into the template
        }
        m_hasName = false;
        m_made = false;
        // For the template "/a", the leading slash first closes the empty component at position 0,
        // which holds no name and no made text and so passes. m_start then becomes 1, the start of
        // "a".
        m_start = m_path.GetLength() + 1; // past the "/" that follows
    }
    void Fail(ClassifyPathError error) {
        // Only the first error is kept; later ones are dropped so the report names the earliest
        // problem.
        if (m_error == ClassifyPathError::None)
            m_error = error;
    }

    CWString m_path;
    // Start in m_path of the component now being built.
    int m_start = 0;
    // Set by NameValue and cleared at each component end.
    bool m_hasName = false;
    // The component holds text of the template or a name value, not only
    // levels of the file's own path.
    bool m_made = false;
    ClassifyPathError m_error = ClassifyPathError::None;
};

// Calls `onName` for every non-empty name between "[" and the next "]", and
// `onLiteral` for the text around them, left to right.
template <typename Literal, typename Name> void ScanTemplate(std::u16string_view text, Literal onLiteral, Name onName) {
    // For "a[年]b[]c[x" the calls are: literal "a", name "年", literal "b", literal "", literal
    // "[]", then literal "c[x", because the last "[" has no "]" after it. A "[" inside brackets
    // stays in the name: "[a[b]" gives the name "a[b".
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t open = text.find(u'[', at);
        // With no "[" left, close stays npos, and the rest of the text is passed on as one
        // literal.
        const std::size_t close = open == std::u16string_view::npos ? open : text.find(u']', open + 1);
        if (close == std::u16string_view::npos) {
            onLiteral(text.substr(at));
            return;
        }
        onLiteral(text.substr(at, open - at));
        const std::u16string_view name = text.substr(open + 1, close - open - 1);
        if (name.empty())
            onLiteral(u"[]");
        else
            onName(name);
        at = close + 1;
    }
}

} // namespace

bool IsClassifyVariable(std::u16string_view name) {
    if (IsPathVariable(name))
        return true;
    for (const std::u16string_view known : kNameVariables) {
        if (name == known)
            return true;
    }
    return false;
}

CWString ClassifyVariableValue(std::u16string_view name, const CWString& file, const ClassifyFileContext& context) {
    // Applies GetParentPath `levels` times, so 父路径 takes one level off the file and 父父父路径 three.
    const auto parent = [](const CWString& path, int levels) {
        CWString result = path;
        for (int i = 0; i < levels; ++i)
            result = GetParentPath(result);
        return result;
    };
    // Names are compared whole, so the order of these tests does not matter. A name found in
    // neither list falls through to the empty text at the end.
    if (name == u"父路径")
        return parent(file, 1);
    if (name == u"父父路径")
        return parent(file, 2);
    if (name == u"父父父路径")
        return parent(file, 3);
    if (name == u"父段")
        return Segment(file);
    if (name == u"父父段")
        return Segment(parent(file, 1));
    if (name == u"父父父段")
        return Segment(parent(file, 2));
    if (name == u"父段子")
        return SubSegment(file, context.RootFolder);
    if (name == u"父名")
        return GetFileName(parent(file, 1));
    if (name == u"父父名")
        return GetFileName(parent(file, 2));
    if (name == u"父父父名")
        return GetFileName(parent(file, 3));
    if (name == u"文件名")
        return GetFileName(file);
    if (name == u"主名")
        return GetMainName(file);
    if (name == u"扩展名")
        return GetExtension(file);
    if (name == u"年")
        return IntToText(DatePart(file, context, 0));
    if (name == u"月")
        return IntToText(DatePart(file, context, 1));
    if (name == u"日")
        return IntToText(DatePart(file, context, 2));
    if (name == u"序号")
        return IntToText(context.Serial);
    if (name == u"批次")
        return context.Batch;
    if (name == u"关键字")
        return context.Keyword;
    return CWString();
}

ClassifyPathResult BuildClassifyPath(const CWString& pathTemplate, const CWString& file,
                                     const ClassifyFileContext& context) {
    // The template length plus 128 code units is reserved up front as room for the inserted
    // values.
    PathBuilder builder(pathTemplate.GetLength() + 128);
    ScanTemplate(
        pathTemplate.View(), [&](std::u16string_view text) { builder.Literal(text); },
        [&](std::u16string_view name) {
            // The same value lookup goes through PathValue or NameValue depending on the list, and
            // that choice decides whether slashes in the value create levels.
            if (IsPathVariable(name))
                builder.PathValue(ClassifyVariableValue(name, file, context));
            else
                builder.NameValue(ClassifyVariableValue(name, file, context));
        });
    return builder.Finish();
}

CWString ClassifyPathErrorText(ClassifyPathError error) {
    switch (error) {
    case ClassifyPathError::None:
        return CWString();
    case ClassifyPathError::DotName:
        return CWString::Const(u"变量的值是“.”或“..”，不能作为文件夹名或文件名");
    case ClassifyPathError::EmptyName:
        return CWString::Const(u"变量的值为空，路径中会出现没有名字的文件夹或文件");
    case ClassifyPathError::NotAbsolute:
        return CWString::Const(u"新文件路径不是以“/”开头的完整路径");
    case ClassifyPathError::InvalidName:
        // InvalidName borrows the file-status wording, so it reads the same as the other
        // invalid-name failures the program reports.
        return FileFailureReason({FileStatus::InvalidName, 0});
    }
    return CWString();
}

CWString UnknownClassifyVariables(const CWString& pathTemplate) {
    // The views point into pathTemplate, which outlives this function's use of them. The linear
    // search keeps the first-seen order: "[年][甲][甲][乙]" gives "[甲] [乙]".
    std::vector<std::u16string_view> unknown;
    ScanTemplate(
        pathTemplate.View(), [](std::u16string_view) {},
        [&](std::u16string_view name) {
            if (IsClassifyVariable(name))
                return;
            for (const std::u16string_view seen : unknown) {
                if (seen == name)
                    return;
            }
            unknown.push_back(name);
        });
    CWString text;
    for (const std::u16string_view name : unknown) {
        if (!text.IsEmpty())
            text += u" ";
        text += u"[";
        text += name;
        text += u"]";
    }
    return text;
}
