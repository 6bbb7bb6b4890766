// The edit box's own context menu behaves like a Win32 menu loop: the box
// hears WM_ENTERIDLE while the menu is up and keeps the keyboard focus.
#include "base/MessagePump.h"
#include "base/ui/EditMessages.h"
#include "base/ui/WinDefs.h"
#include "base/ui/detail/WindowBridge.h"
#include "base/ui/rg_edit_box.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QContextMenuEvent>
#include <QWidget>

#include <vector>

namespace {

class Recorder : public CBaseObject {
public:
    std::vector<unsigned> messages;
    CEventReceiverHandle receiver{this};
};

int Record(CBaseObject* owner, CBaseObject*, std::intptr_t, unsigned message, std::uintptr_t, std::intptr_t) {
    static_cast<Recorder*>(owner)->messages.push_back(message);
    return 0;
}

TEST(EditContextMenu, ReportsTheMenuLoopAndKeepsTheFocus) {
    Recorder recorder;
    rg_edit_box box;
    box.AnyMessage.Bind(&Record, recorder.receiver);
    box.AttachListener();
    ASSERT_TRUE(box.Create(nullptr, 100, 100, 200, 24));
    box.Show();
    box.SetFocus();
    PumpMessages();
    QWidget* widget = rg_ui::detail::ControlAccess::Widget(box);
    ASSERT_NE(widget, nullptr);

    recorder.messages.clear();
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5), widget->mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(widget, &event);
    ASSERT_TRUE(WaitWithMessagesUntil([] { return QApplication::activePopupWidget() != nullptr; }, 5000));
    PumpMessages();
    // What the box heard while its menu was up.
    const std::vector<unsigned> heard = recorder.messages;
    QApplication::activePopupWidget()->close();
    PumpMessages();

    ASSERT_FALSE(heard.empty());
    EXPECT_EQ(heard.front(), WM_ENTERIDLE);
    for (unsigned message : heard) {
        EXPECT_NE(message, WM_KILLFOCUS) << "the menu takes no focus";
        EXPECT_NE(message, WM_SETFOCUS);
    }
    box.DestroyWnd();
}

} // namespace
