// A small form with every native piece, rendered offscreen; its picture is
// written as a test artifact (demo_form.png in the build tree).
#include "base/ui/CWinForm.h"
#include "base/ui/CWinHyperLink.h"
#include "base/ui/CWinStatusBar.h"
#include "base/ui/NativeFont.h"
#include "base/ui/Shell.h"
#include "base/ui/rg_ChaoJiBianJiKuang.h"
#include "base/ui/rg_HuoHuaDaiMaBianJiKuang.h"
#include "base/ui/rg_edit_box.h"
#include "base/ui/rg_label7.h"
#include "base/ui/rg_painter.h"
#include "base/ui/rg_timer.h"
#include "tests/support/PrintTo.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>

#include <filesystem>
#include <fstream>

namespace {

// The label's rectangle is shared by CreateControls and the test's ink count, so the count scans
// exactly the area the label covers.
constexpr int kLabelLeft = 230;
constexpr int kLabelTop = 10;
constexpr int kLabelWidth = 260;
constexpr int kLabelHeight = 30;

class DemoForm : public CWinForm {
public:
    rg_painter Painter;
    rg_timer Timer;
    rg_edit_box Edit;
    rg_label7 Label;
    CWinHyperLink Link;
    rg_ChaoJiBianJiKuang Rich;
    rg_HuoHuaDaiMaBianJiKuang Editor;
    CWinStatusBar Status;
    int Ticks = 0;
    int Paints = 0;
    // The destructor body runs before the members are destroyed, so detaching here cuts the event
    // bindings while Painter and Timer still exist.
    CEventReceiverHandle Receiver{this};

    ~DemoForm() override { Receiver.Detach(); }

    int DesignedWidth() const override { return 640; }
    int DesignedHeight() const override { return 400; }

    void BindEvents() override {
        // Events are bound through Receiver, which passes this form as the owner that the static
        // handlers cast back to DemoForm.
        Painter.Paint.Bind(&DemoForm::OnPaint, Receiver);
        Painter.AttachListener();
        Timer.Tick.Bind(&DemoForm::OnTick, Receiver);
    }

    void CreateControls() override {
        // The base form's controls are created first; each control below gets its own id, 101 to
        // 108.
        CWinForm::CreateControls();
        const CWString font = rg_ui::kDefaultFontText;
        Painter.SetFontText(font);
        Painter.Create(this, 10, 10, 210, 120, 101);
        // The timer is created as a control with a zero-size rectangle; it starts ticking only
        // once SetInterval gives it a period.
        Timer.Create(this, 0, 0, 0, 0, 102);
        Label.SetText(u"巧纶·易名坊 中文标签");
        Label.SetFontText(font);
        Label.SetBackColour(0xFFFFFF);
        Label.Create(this, kLabelLeft, kLabelTop, kLabelWidth, kLabelHeight, 103);
        Edit.SetText(u"编辑框 edit box");
        Edit.SetCueBanner(u"请输入");
        Edit.SetFontText(font);
        Edit.Create(this, 230, 50, 260, 26, 104);
        Link.SetText(u"软件主页");
        Link.SetAddress(u"https://example.com/");
        Link.SetFontText(font);
        Link.Create(this, 230, 90, 120, 24, 105);
        Rich.SetText(u"富文本编辑框\r\nplain text, undo, wrap");
        Rich.SetFontText(font);
        Rich.Create(this, 10, 140, 300, 200, 106);
        Editor.Create(this, 320, 140, 310, 200, 107);
        Editor.SetText(u"// Scintilla 编辑器\nint main() { return 0; }\n");
        Editor.StyleSetFont(STYLE_DEFAULT, rg_ui::ResolvedFontFamily(font));
        Status.SetFontText(font);
        Status.SetPartsText(u"230\n0\n-1\n位置\n\n100\n0\n-1\n状态\n\n-1\n0\n-1\n其它\n");
        Status.Create(this, 0, 0, 640, kDefaultCoordinate, 108);
        // The status bar is created first so its height is known, then moved to the bottom: its
        // top is the client height minus that height.
        Status.SetPosition(0, GetClientHeight() - Status.GetHeight());
        Timer.SetInterval(15);
    }

    // Each paint redraws the whole painter surface, then the text with the current tick count, and
    // counts itself so the test can wait for at least one paint.
    static int OnPaint(CBaseObject* owner, CBaseObject*, std::intptr_t, int, int, int, int) {
        auto& form = *static_cast<DemoForm*>(owner);
        rg_painter& p = form.Painter;
        p.SetBackColour(0xF7EFE6);
        p.SetPen(0xDB8417);
        p.SetBrushColour(0xFBF1E5);
        p.Rectangle(0, 0, p.GetSurfaceWidth(), p.GetSurfaceHeight());
        p.SetPen(0x0000FF, 1, PenStyle::Dot);
        p.MoveTo(10, 100);
        p.LineTo(200, 100);
        p.SetTextColour(0x000000);
        CWString text(u"画板 painter\n计时 ");
        text.AppendInt(form.Ticks);
        p.DrawText(10, 10, text);
        ++form.Paints;
        return 0;
    }

    static int OnTick(CBaseObject* owner, CBaseObject*, std::intptr_t) {
        auto& form = *static_cast<DemoForm*>(owner);
        // After the third tick an interval of 0 stops the timer, so the test's loop can see Ticks
        // reach 3 and then stop waiting.
        if (++form.Ticks >= 3) {
            form.Timer.SetInterval(0);
        }
        // Asking for a redraw on every tick makes the painted tick count follow the timer.
        form.Painter.Redraw();
        return 0;
    }
};

TEST(DemoForm, RendersEveryPieceWithChineseTextInTheDefaultFont) {
    DemoForm form;
    form.SetCaption(u"演示窗口");
    ASSERT_TRUE(form.CreateForm());
    form.Show();
    QElapsedTimer clock;
    clock.start();
    // Events are pumped for up to 5000 ms, in slices of at most 20 ms, until three ticks and at
    // least one paint have happened.
    while ((form.Ticks < 3 || form.Paints == 0) && clock.elapsed() < 5000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    EXPECT_GE(form.Ticks, 3) << "the timer ticks on the GUI thread";
    EXPECT_GT(form.Paints, 0) << "the painter's paint event ran";

    const rg_WeiTuDuiXiangLei shot = rg_ui::GrabWindowImage(form);
    ASSERT_FALSE(shot.IsEmpty());
    // The grabbed picture can be larger than the logical client area on a scaled display; with a
    // 640-wide client and a 1280-wide shot the scale is 2, so logical (230, 10) is read at (460,
    // 20).
    const double scale = static_cast<double>(shot.GetWidth()) / form.GetClientWidth();
    int inked = 0;
    for (int y = kLabelTop; y < kLabelTop + kLabelHeight; ++y) {
        for (int x = kLabelLeft; x < kLabelLeft + kLabelWidth; ++x) {
            // The label's background is white, so any pixel in its rectangle that is not 0xFFFFFF
            // counts as ink from its text.
            if (shot.GetPixelColour(static_cast<int>(x * scale), static_cast<int>(y * scale)) != 0xFFFFFF) {
                ++inked;
            }
        }
    }
    EXPECT_GT(inked, 100) << "the label's Chinese text was drawn";

    // RG_ARTIFACT_DIR comes from the build; the folder is created first in case it does not exist
    // yet.
    const std::filesystem::path folder = RG_ARTIFACT_DIR;
    std::filesystem::create_directories(folder);
    const std::vector<std::uint8_t> png = shot.ToPng();
    ASSERT_FALSE(png.empty());
    std::ofstream out(folder / "demo_form.png", std::ios::binary);
    out.write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
    EXPECT_TRUE(out.good());
}

} // namespace
