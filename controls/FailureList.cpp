#include "controls/FailureList.h"

#include "base/ui/Dialogs.h"
#include "core/FileHelpers.h"
#include "text/PathText.h"

namespace {

// One more "name：text" line of a list that shows its first `listed` only.
void AddLine(std::int32_t& count, CWString& lines, std::int32_t listed, const CWString& what, const CWString& text) {
    if (++count > listed) {
        return;
    }
    lines += u"\r\n";
    // A name's line breaks and other controls shown, so it cannot fake a line.
    lines += VisibleName(what);
    lines += u"：";
    lines += text;
}

} // namespace

void FailureList::Add(const CWString& what, const CWString& reason) {
    AddLine(m_count, m_lines, kListed, what, reason);
}

void FailureList::AddNote(const CWString& what, const CWString& note) {
    AddLine(m_noteCount, m_noteLines, kListed, what, note);
}

void FailureList::Add(const CWString& what, const FileResult& result) {
    // Only listed lines need their text. A failure about an entry inside
    // (one that went while its folder was copied) names that entry.
    const bool inside =
        !result.path.IsEmpty() && result.status != FileStatus::SourceKept && result.status != FileStatus::KeptHidden;
    Add(inside ? result.path : what, m_count < kListed ? FileFailureReason(result) : CWString());
}

namespace {

// A head, its listed lines, and how many more there are.
void AppendSection(CWString& text, const char16_t* head, const CWString& lines, std::int32_t count,
                   std::int32_t listed, const char16_t* unlisted) {
    if (count <= 0) {
        return;
    }
    text += u"\r\n\r\n";
    text += head;
    text += lines;
    if (count > listed) {
        text += u"\r\n……另有 ";
        text.AppendInt(count - listed);
        text += unlisted;
    }
}

} // namespace

CWString FailureList::Text() const {
    CWString text;
    AppendSection(text, u"失败的文件及原因：", m_lines, m_count, kListed, u" 个失败未列出");
    AppendSection(text, u"已完成，但请留意：", m_noteLines, m_noteCount, kListed, u" 个未列出");
    return text;
}

bool ShowFailureSummary(const CWinControl* owner, const CWString& head, const FailureList& failures) {
    if (failures.IsEmpty() && !failures.HasNotes()) {
        return false;
    }
    rg_ui::ShowMessageBox(owner, head + failures.Text(), CWString::Const(u"信息:"), MB_OK | MB_ICONWARNING);
    return true;
}
