// A quit while the input box waits ends Show instead of leaving it spinning
// in a loop that can no longer process the close. Its own binary: a quit is
// final for the application object.
#include "base/KnownFolders.h"
#include "base/MessagePump.h"
#include "base/ui/rg_timer.h"
#include "controls/IconResources.h"
#include "controls/rg_QiaolunShuRuKuangLei.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

class Quitter : public CBaseObject {
public:
    rg_timer timer;
    CEventReceiverHandle receiver{this};
};

TEST(InputBoxQuit, AQuitEndsShowWithZero) {
    char pattern[] = "/tmp/rg_input_box_quit_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    SetProgramFolderForTests(CWString::FromUtf8(pattern));
    RegisterIconResources();

    rg_QiaolunShuRuKuangLei box;
    Quitter quitter;
    quitter.timer.Tick.Bind(
        [](CBaseObject* owner, CBaseObject*, std::intptr_t) {
            static_cast<Quitter*>(owner)->timer.SetInterval(0);
            PostQuitMessage(0);
            return 0;
        },
        quitter.receiver);
    quitter.timer.SetInterval(20);
    CWString result = u"unchanged";
    EXPECT_EQ(box.Show(u"text", u"", u"", &result), 0);
    EXPECT_EQ(result, u"unchanged");
    EXPECT_FALSE(box.HasWindow());
    EXPECT_FALSE(CanPumpMessages());

    SetProgramFolderForTests(CWString());
    std::filesystem::remove_all(pattern);
}

} // namespace
