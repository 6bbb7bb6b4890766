// The application object: the loop runs until the main window closes.
#include "base/ui/Application.h"
#include "base/ui/CWinForm.h"
#include "base/ui/DisplayScale.h"

#include <gtest/gtest.h>

#include <QApplication>

#include <string>
#include <vector>

namespace {

// The one application of this test binary lives in this test alone.
TEST(ApplicationTest, LoopEndsWhenTheMainWindowCloses) {
    // QApplication needs argc and argv to stay valid for as long as it lives, so they are static
    // rather than locals of the test.
    static int argc = 1;
    static char name[] = "test_application";
    static char* argv[] = {name, nullptr};
    rg_ui::CApplication app(argc, argv);
    EXPECT_EQ(rg_ui::CApplication::Instance(), &app);
    EXPECT_GE(DisplayScale, 1.0);

    std::vector<std::string> log;
    rg_ui::CApplication::Hooks hooks;
    // Only messages at WM_USER or above are logged; returning 0 swallows message 1990, so it never
    // reaches the form, while 1993 goes on.
    hooks.PreFilter = [&](const WindowMessage& m) {
        if (m.Message >= WM_USER) {
            log.push_back("prefilter " + std::to_string(m.Message));
        }
        return m.Message == 1990 ? 0 : 1; // 1990 is swallowed
    };
    hooks.Exit = [&] { log.push_back("exit"); };
    app.SetHooks(hooks);

    // Without a main window there is no loop.
    EXPECT_EQ(app.Run(), 0);
    // With no main window, Run returns at once but still calls the Exit hook.
    EXPECT_EQ(log, (std::vector<std::string>{"exit"}));
    log.clear();

    class MainForm : public CWinForm {
    public:
        std::vector<std::string>* log = nullptr;
        bool OnWindowMessage(const WindowMessage& m, std::intptr_t& result) override {
            if (m.Message == 1990 || m.Message == 1993) {
                log->push_back("form " + std::to_string(m.Message));
                // Closing the main window from inside its own handler is what ends the loop that
                // the second Run call starts.
                PostMessage(WM_CLOSE);
                return true;
            }
            return CWinForm::OnWindowMessage(m, result);
        }
    } form;
    form.log = &log;
    ASSERT_TRUE(form.CreateForm());
    app.SetMainWindow(&form);
    EXPECT_TRUE(form.PostMessage(1990));
    EXPECT_TRUE(form.PostMessage(1993));
    EXPECT_EQ(app.Run(), 0);
    EXPECT_FALSE(form.HasWindow());
    // Both posted messages pass the prefilter in order, only 1993 reaches the form, and the exit
    // hook runs last, after the window is gone.
    EXPECT_EQ(log, (std::vector<std::string>{"prefilter 1990", "prefilter 1993", "form 1993", "exit"}));
}

} // namespace
