/*
 * Builds the per-entry step callback for folder moves. It is a mutable lambda that holds its own
 * texts and a ProgressReporter, checks the shared alive flag, and on each due tick rewrites the
 * main title and pumps the waiting messages.
 */
#include "controls/FolderMoveProgress.h"

#include "base/MessagePump.h"
#include "base/ProgressReporter.h"
#include "base/ui/CWinForm.h"
#include "controls/MainWindowAccess.h"
#include "controls/UiUtilities.h"

#include <utility>

namespace {

CWString Count(long long value) {
    CWString text;
    text.AppendInt(value);
    return text;
}

} // namespace

FolderMoveSteps::Step EntryMoveSteps(const std::shared_ptr<bool>& alive, CWString head, CWString done, CWString name,
                                     const std::int32_t& stop, CWString tail, CWString* shownTitle) {
    return [alive, head = std::move(head), done = std::move(done), name = std::move(name), tail = std::move(tail),
            &stop, shownTitle, reporter = ProgressReporter()](long long entries, bool goingBack) mutable {
        // Checked first, so the step touches no window once alive is false.
        if (!*alive) {
            return false;
        }
        if (reporter.Due()) {
            SetTitleHint(goingBack ? u"正在放回原处：还有 " + Count(entries) + u" 项 " + name
                                   : head + done + Count(entries) + u" 项" + tail);
            if (shownTitle && MainWindowPointer) {
                *shownTitle = MainWindowPointer->MainForm().GetCaption();
            }
            PumpMessages();
        }
        // Checked again because the messages just handled may have cleared alive or set stop.
        return *alive && stop == 0;
    };
}
