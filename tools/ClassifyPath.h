#pragma once
// The new path of one file in a classification run: the path template with
// every bracketed variable replaced by its value for the file.
//
// Values go in per path component and are never scanned again for
// variables. The path variables (父路径, 父段, 父段子 and their 父父/父父父
// forms) come from the file's own path and insert its levels as they are.
// Every other value is one name: "/" and NUL in it become "_", and a name
// that is "." or "..", or leaves a whole component empty, fails the file,
// so nothing typed into a list or found in a name adds a level or climbs out.
// A component the template makes (not only the file's own levels) that
// holds a control character fails the file too: no name made here is one a
// user cannot type.

#include "base/CWString.h"

#include <cstdint>
#include <string_view>

// What the run knows of the file besides its path.
struct ClassifyFileContext {
    // The chosen folder without its trailing "/"; empty for the main list.
    CWString RootFolder;
    // "[序号]": the number the file gets when it is classified.
    std::int32_t Serial = 1;
    // "[批次]" and "[关键字]" as the run worked them out.
    CWString Batch;
    CWString Keyword;
    // Where the file's write time is read; the file's path when empty.
    CWString ReadFrom;
    // The file could not be held for reading: its time is not read by its
    // path instead, and 年, 月 and 日 are those of a missing file.
    bool Unread = false;
};

enum class ClassifyPathError {
    None,
    DotName,     // a name value is "." or ".."
    EmptyName,   // a component made of name values is empty
    NotAbsolute, // the new path does not start with "/"
    InvalidName, // a name made by the template is no valid new name (a control character)
};

struct ClassifyPathResult {
    CWString Path;
    ClassifyPathError Error = ClassifyPathError::None;
    bool Ok() const noexcept { return Error == ClassifyPathError::None; }
};

// One of the names the template may use between "[" and "]".
bool IsClassifyVariable(std::u16string_view name);

// The value of a variable for `file` (the file's write time is read only for
// 年, 月 and 日); an unknown name gives an empty text. Name values come back
// as they are, before the "/" -> "_" of BuildClassifyPath.
CWString ClassifyVariableValue(std::u16string_view name, const CWString& file, const ClassifyFileContext& context);

// The template with its variables replaced for `file`.
ClassifyPathResult BuildClassifyPath(const CWString& pathTemplate, const CWString& file,
                                     const ClassifyFileContext& context);

// The reason shown in the report for a failed path.
CWString ClassifyPathErrorText(ClassifyPathError error);

// The distinct names between brackets of the template that are no variable,
// as "[名1] [名2]"; empty when every name is known.
CWString UnknownClassifyVariables(const CWString& pathTemplate);
