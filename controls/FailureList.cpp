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

CWString FailureList::Text() const {
    CWString text;
    if (m_count > 0) {
        text += u"\r\n\r\n失败的文件及原因：";
        text += m_lines;
        if (m_count > kListed) {
            text += u"\r\n……另有 ";
            text.AppendInt(m_count - kListed);
            text += u" 个失败未列出";
        }
    }
    if (m_noteCount > 0) {
        text += u"\r\n\r\n已完成，但请留意：";
        text += m_noteLines;
        if (m_noteCount > kListed) {
            text += u"\r\n……另有 ";
            text.AppendInt(m_noteCount - kListed);
            text += u" 个未列出";
        }
    }
    return text;
}

bool ShowFailureSummary(const CWinControl* owner, const CWString& head, const FailureList& failures) {
    if (failures.IsEmpty() && !failures.HasNotes()) {
        return false;
    }
    rg_ui::ShowMessageBox(owner, head + failures.Text(), CWString::Const(u"信息:"), MB_OK | MB_ICONWARNING);
    return true;
}
