#pragma once
// The failures of a run over files (rename, delete, move, copy, gather,
// classification, export) and the summary that ends such a run: what it
// counted, then the first failures one per line with their reasons.

#include "base/CWString.h"
#include "base/FileSystem.h"

#include <cstdint>

class CWinControl;

class FailureList {
public:
    // Failures listed one by one; a box taller than a screen hides its own button.
    static constexpr std::int32_t kListed = 10;

    // One failure: `what` failed (a path, "a → b"), `reason` says why.
    void Add(const CWString& what, const CWString& reason);
    // The same with the common reason of a file act's result.
    void Add(const CWString& what, const FileResult& result);

    // A row that was done, with what the user is told of what it left (a
    // file another program still holds open): listed after the failures.
    void AddNote(const CWString& what, const CWString& note);

    // Of failures alone.
    std::int32_t Count() const noexcept { return m_count; }
    bool IsEmpty() const noexcept { return m_count == 0; }
    bool HasNotes() const noexcept { return m_noteCount != 0; }

    // "\r\n\r\n失败的文件及原因：" and a line "what：reason" for each of the
    // first kListed failures, then "……另有 N 个失败未列出" for the rest;
    // then "\r\n\r\n已完成，但请留意：" and the notes so; empty when
    // nothing failed and nothing is noted.
    CWString Text() const;

private:
    CWString m_lines;
    std::int32_t m_count = 0;
    CWString m_noteLines;
    std::int32_t m_noteCount = 0;
};

// Ends a run that had failures or notes: `head` (its counts) and the
// failures and notes in a box with the caption "信息:" and the warning icon.
// A run without either shows nothing here; it keeps its own quiet end. True
// when a box was shown.
bool ShowFailureSummary(const CWinControl* owner, const CWString& head, const FailureList& failures);
