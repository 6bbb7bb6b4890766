// The banner's news fetch against a local HTTPS server on 127.0.0.1 whose
// certificate a test authority signed; the web layer trusts that authority
// through its test seam (verification stays on).
#include "base/Clock.h"
#include "base/GuiThread.h"
#include "base/LimitedChild.h"
#include "base/ui/SvgDocument.h"
#include "base/Thread.h"
#include "base/ui/detail/QtConvert.h"
#include "base/ui/detail/WindowBridge.h"
#include "base/ui/rg_timer.h"
#include "mainwindow/detail/BannerLayout.h"
#include "tests/mainwindow/BannerTestSupport.h"
#include "tests/support/PeakResident.h"
#include "tests/support/PrintTo.h"
#include "tests/web/support/LocalHttpServer.h"
#include "tests/web/support/LocalTlsServer.h"
#include "web/rg_QiaolunWangYeFangWenLei.h"

#include <unistd.h>

#include <QApplication>
#include <QBuffer>
#include <QByteArray>
#include <QHelpEvent>
#include <QImage>
#include <QLabel>
#include <QString>
#include <QToolTip>
#include <QtGlobal>

#include <signal.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <new>
#include <set>
#include <string>
#include <functional>
#include <vector>

namespace {

using namespace banner_test;
using namespace std::string_literals;
using Banner = rg_QiaolunPinPaiHengFuLei1;

constexpr char kRedIcon[] =
    R"(<svg xmlns="http://www.w3.org/2000/svg" width="24" height="24"><rect width="24" height="24" fill="#FF0000"/></svg>)";

constexpr std::size_t kNewsReplyBytes = 256 * 1024;

TlsReply Ok(const std::string& body) {
    return {LocalHttpServer::Reply(200, "OK", {}, body)};
}

// Serves fixed replies by path.
class NewsServer {
public:
    NewsServer(const std::string& caFile, std::map<std::string, TlsReply> replies)
        : m_replies(std::move(replies)), m_server(caFile, [this](const std::string& target) {
              const auto found = m_replies.find(target);
              return found != m_replies.end() ? found->second
                                              : TlsReply{LocalHttpServer::Reply(404, "Not Found", {}, "")};
          }) {}
    CWString Host() const {
        std::string url = m_server.Url();
        url.pop_back(); // the trailing "/"
        return CWString::FromUtf8(url);
    }
    std::vector<std::string> Targets() const { return m_server.Targets(); }

private:
    std::map<std::string, TlsReply> m_replies;
    LocalTlsServer m_server;
};

class BannerNewsTest : public BannerFixture {
protected:
    void SetUp() override {
        BannerFixture::SetUp();
        m_caFile = m_folder + "/test-authority.pem";
    }
    void TearDown() override {
        SetHttpTrustedCaFileForTests({});
        SetWebRequestTimeoutForTests(0);
        BannerFixture::TearDown();
    }
    void TrustTestAuthority() { SetHttpTrustedCaFileForTests(CWString::FromUtf8(m_caFile)); }
    // The centre pixel of the news button's picture.
    static COLORREF NewsPictureCentre(const Banner& banner) {
        const rg_WeiTuDuiXiangLei& picture = banner.NewsButton.NormalPicture;
        return picture.GetPixelColour(picture.GetWidth() / 2, picture.GetHeight() / 2);
    }
    std::string m_caFile;
};

TEST_F(BannerNewsTest, ShortlyAfterCreationTheServedIconAndTextReachTheNewsButton) {
    NewsServer server(m_caFile,
                      {{"/NewsInfo/icon.svg", Ok(kRedIcon)}, {"/NewsInfo/icon.txt", Ok("**新版本 3.6 已发布")}});
    TrustTestAuthority();
    SetBannerSetting(kNewsHostKey, server.Host() + u"/");
    Banner banner;
    CreateOnForm(banner);
    ASSERT_FALSE(banner.NewsButton.NormalPicture.IsEmpty()) << "the built-in icon first";
    EXPECT_NE(NewsPictureCentre(banner), 0x0000FFu);

    ASSERT_TRUE(
        WaitUntil([&] { return banner.NewsLink.GetTooltip() == u"新版本 3.6 已发布" && !banner.IsDrawingNewsIcon(); }));
    EXPECT_EQ(banner.NewsButton.GetTooltip(), u"新版本 3.6 已发布");
    EXPECT_EQ(NewsPictureCentre(banner), 0x0000FFu) << "the served red icon (COLORREF 0x0000FF)";
    EXPECT_EQ(banner.NewsButton.NormalPicture.GetWidth(), 55);
    const std::vector<std::string> expected = {"/NewsInfo/icon.svg", "/NewsInfo/icon.txt"};
    EXPECT_EQ(server.Targets(), expected);
    EXPECT_EQ(banner.NewsClock.GetInterval(), 0) << "once per creation";
}

TEST_F(BannerNewsTest, RefusedIconsLeaveTheBuiltInIconAndTheTextRulesStillApply) {
    const std::string oversized = std::string(kRedIcon).insert(5, "<!--" + std::string(300 * 1024, 'x') + "-->");
    struct Row {
        const char* name;
        TlsReply icon;
    };
    const Row rows[] = {
        {"oversized", Ok(oversized)},
        {"invalid SVG", Ok("<svg><rect></svg")},
        {"not an SVG", Ok("<html><body>no icon</body></html>")},
        {"an error page", TlsReply{LocalHttpServer::Reply(500, "Oops", {}, "")}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        NewsServer server(m_caFile, {{"/NewsInfo/icon.svg", row.icon}, {"/NewsInfo/icon.txt", Ok("*今日更新")}});
        TrustTestAuthority();
        SetBannerSetting(kNewsHostKey, server.Host());
        Banner banner;
        CreateOnForm(banner);
        const rg_WeiTuDuiXiangLei builtIn = banner.NewsButton.NormalPicture;
        const CWString tip = banner.NewsButton.GetTooltip();
        banner.OnClockTick(&banner.NewsClock);
        ASSERT_TRUE(WaitUntil([&] { return !banner.IsDrawingNewsIcon(); })) << "the icon was never shown or dropped";

        EXPECT_TRUE(banner.NewsButton.NormalPicture.SharesStoreWith(builtIn));
        EXPECT_EQ(banner.NewsButton.GetTooltip(), tip + u"今日更新");
        EXPECT_EQ(banner.NewsLink.GetTooltip(), tip + u"今日更新");
        EXPECT_FALSE(banner.IsFetchingNews());
        banner.DestroyWnd();
    }
}

// The log lines of one category while it lives.
class LogCapture {
public:
    explicit LogCapture(const char* category) {
        Category() = category;
        Lines().clear();
        m_previous = qInstallMessageHandler(&LogCapture::Handle);
    }
    ~LogCapture() { qInstallMessageHandler(m_previous); }
    std::vector<std::string> Taken() const {
        std::lock_guard lock(Mutex());
        return Lines();
    }

private:
    static std::string& Category() {
        static std::string category;
        return category;
    }
    static std::vector<std::string>& Lines() {
        static std::vector<std::string> lines;
        return lines;
    }
    static std::mutex& Mutex() {
        static std::mutex mutex;
        return mutex;
    }
    static void Handle(QtMsgType, const QMessageLogContext& context, const QString& text) {
        if (context.category && Category() == context.category) {
            std::lock_guard lock(Mutex());
            Lines().push_back(text.toStdString());
        }
    }
    QtMessageHandler m_previous = nullptr;
};

// The icons that cost the helper far more than an icon may, each made only
// of what the allow-list takes: an image whose frame is far larger than its
// picture, style rules over nested groups, a long path drawn many times.
struct CostlyIcon {
    const char* name;
    std::string icon;
};
std::vector<CostlyIcon> CostlyIcons(const std::string& head) {
    const std::string gif = "GIF89a\0\0\0\0\0\0\0\x2c\0\0\0\0\xe0\x15\xe0\x15\0\x02\x01\x2c\0;"s; // 0x0 around 5600x5600
    std::string rules;
    std::string nested;
    for (int i = 1; i <= 1000; ++i) {
        rules += "q" + std::to_string(i) + " g{fill:red}";
        nested += "<g>";
    }
    for (int i = 1; i <= 1000; ++i) {
        nested += "</g>";
    }
    std::string path = R"(<path id="p" stroke="#00f" stroke-width="30" d="M0 27)";
    while (path.size() < 68 * 1024) {
        path += "l1 25l1-25";
    }
    std::string uses;
    for (int i = 0; i < 100; ++i) {
        uses += R"(<use xlink:href="#p"/>)";
    }
    return {
        {"1,000 style rules over 1,000 nested groups", head + "<style>" + rules + "</style>" + nested + "</svg>"},
        {"a 68 KB path drawn by 100 <use>", head + "<defs>" + path + R"("/></defs>)" + uses + "</svg>"},
        {"a 0x0 GIF whose frame is 5600x5600",
         head + R"(<image width="55" height="55" xlink:href="data:image/gif;base64,)" +
             QByteArray::fromStdString(gif).toBase64().toStdString() + R"("/></svg>)"},
    };
}

// Served icons made only of what the allow-list takes, each costing far
// more than an icon may: dropped with a line in the log, the built-in icon stays.
TEST_F(BannerNewsTest, ServedIconsCostingTooMuchAreDroppedWithALineInTheLog) {
    const std::string head = R"(<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" )"
                             R"(width="55" height="55">)";
    for (const auto& [name, icon] : CostlyIcons(head)) {
        SCOPED_TRACE(name);
        NewsServer server(m_caFile, {{"/NewsInfo/icon.svg", Ok(icon)}, {"/NewsInfo/icon.txt", Ok("*今日更新")}});
        TrustTestAuthority();
        SetBannerSetting(kNewsHostKey, server.Host());
        Banner banner;
        CreateOnForm(banner);
        const rg_WeiTuDuiXiangLei builtIn = banner.NewsButton.NormalPicture;
        const LogCapture log("rg.mainwindow");
        banner.OnClockTick(&banner.NewsClock);
        ASSERT_TRUE(WaitUntil([&] { return !banner.IsDrawingNewsIcon(); })) << "the icon was never shown or dropped";

        EXPECT_TRUE(banner.NewsButton.NormalPicture.SharesStoreWith(builtIn));
        const std::vector<std::string> lines = log.Taken();
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines[0].rfind("news icon dropped: ", 0), 0u) << lines[0];
        banner.DestroyWnd();
    }
}

// The fetched icon is checked and drawn on a thread of its own: while it is,
// the window handles its messages. The seam holds the drawing until the
// window has shown it keeps working.
TEST_F(BannerNewsTest, TheWindowHandlesMessagesWhileTheFetchedIconIsCheckedAndDrawn) {
    struct Hold {
        std::mutex mutex;
        std::condition_variable changed;
        bool entered = false;
        bool onGuiThread = false;
        bool released = false;
    };
    const auto hold = std::make_shared<Hold>();
    banner_detail::SetNewsIconDrawObserverForTests([hold] {
        std::unique_lock lock(hold->mutex);
        hold->entered = true;
        hold->onGuiThread = IsGuiThread();
        hold->changed.notify_all();
        // Bounded, so a drawing on the window's thread ends the test instead of hanging it.
        hold->changed.wait_for(lock, std::chrono::seconds(5), [&] { return hold->released; });
    });
    NewsServer server(m_caFile, {{"/NewsInfo/icon.svg", Ok(kRedIcon)}, {"/NewsInfo/icon.txt", Ok("*今日更新")}});
    TrustTestAuthority();
    SetBannerSetting(kNewsHostKey, server.Host());
    Banner banner;
    CreateOnForm(banner);

    banner.OnClockTick(&banner.NewsClock);
    const auto entered = [&] {
        std::lock_guard lock(hold->mutex);
        return hold->entered;
    };
    EXPECT_TRUE(WaitUntil(entered)) << "the icon was never checked";
    bool handled = false;
    ASSERT_TRUE(PostToGuiThread([&] { handled = true; }));
    EXPECT_TRUE(WaitUntil([&] { return handled; }, 2000)) << "no message was handled while the icon was drawn";
    {
        std::lock_guard lock(hold->mutex);
        EXPECT_FALSE(hold->onGuiThread) << "the icon was checked and drawn on the window's thread";
        hold->released = true;
        hold->changed.notify_all();
    }
    EXPECT_TRUE(WaitUntil([&] { return !banner.IsDrawingNewsIcon() && NewsPictureCentre(banner) == 0x0000FFu; }))
        << "the served red icon reaches the button";
    banner_detail::SetNewsIconDrawObserverForTests({});
}

// Each helper child's start and end, as the platform layer reports them.
class ChildWatch {
public:
    ChildWatch() {
        SetChildStartObserverForTests([this](int pid) {
            std::lock_guard lock(m_mutex);
            m_started.push_back(pid);
        });
        SetChildEndObserverForTests([this](const ChildEnd& end) {
            std::lock_guard lock(m_mutex);
            m_ended.push_back(end);
        });
    }
    ~ChildWatch() {
        SetChildStartObserverForTests({});
        SetChildEndObserverForTests({});
    }
    std::vector<int> Started() const {
        std::lock_guard lock(m_mutex);
        return m_started;
    }
    std::vector<ChildEnd> Ended() const {
        std::lock_guard lock(m_mutex);
        return m_ended;
    }

private:
    mutable std::mutex m_mutex;
    std::vector<int> m_started;
    std::vector<ChildEnd> m_ended;
};

std::string PngBase64(int side, QRgb colour) {
    QImage image(side, side, QImage::Format_ARGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes.toBase64().toStdString();
}

// `leaf` (id "l0") drawn through three levels of nested <use>, `fanout` to a level.
std::string UseTree(const std::string& leaf, int fanout) {
    std::string icon = R"(<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" )"
                       R"(width="55" height="55"><defs>)" +
                       leaf;
    for (int level = 1; level <= 3; ++level) {
        icon += "<g id=\"l" + std::to_string(level) + "\">";
        for (int i = 0; i < fanout; ++i) {
            icon += "<use xlink:href=\"#l" + std::to_string(level - 1) + "\"/>";
        }
        icon += "</g>";
    }
    return icon + R"(</defs><use xlink:href="#l3"/></svg>)";
}

// The red icon with a word the stand-in helper acts on.
std::string Marked(const std::string& word) {
    return std::string(kRedIcon).replace(std::string(kRedIcon).find("<rect "), 6, "<rect id=\"" + word + "\" ");
}

// Icons that pass every bound the check counts, yet cost seconds of CPU to
// draw (what drawing costs is the area covered), and decoders that never
// end: the helper is stopped at its limits, whatever the shape, and the
// built-in icon stays.
TEST_F(BannerNewsTest, FetchedIconsCostingSecondsToDrawAreStoppedAtTheHelpersLimits) {
    struct Row {
        const char* name;
        std::string icon;
        bool standIn;                // the stand-in helper draws it
        int wallClockMs;             // 0: the helper's real wall clock
        std::set<ChildEnding> ends;  // how the helper may have ended
    };
    // Only the row of the wall clock runs under the real one: a loaded
    // machine may take longer than that just to start the helper, and the
    // other rows prove another limit, or none.
    const std::set<ChildEnding> cpuLimit = {ChildEnding::Signalled};
    const std::set<ChildEnding> cpuLimitOrDone = {ChildEnding::Signalled, ChildEnding::Exited};
    const Row rows[] = {
        {"a 2x2 picture rotated, through three levels of <use>",
         UseTree(R"x(<image id="l0" width="55" height="55" transform="rotate(30 27 27)" )x"
                 R"(xlink:href="data:image/png;base64,)" +
                     PngBase64(2, qRgba(0, 128, 255, 200)) + R"("/>)",
                 20),
         false, kHelperWallClockMs, cpuLimitOrDone},
        {"a 70 px translucent glyph, the same way",
         UseTree(R"(<text id="l0" y="60" font-size="70" fill="#00f" fill-opacity="0.5">W</text>)", 15), false,
         kHelperWallClockMs, cpuLimitOrDone},
        {"a full-canvas picture at opacity 0.7 offset by 0.3 px, the same way",
         UseTree(R"(<image id="l0" x="0.3" y="0.3" width="55" height="55" opacity="0.7" )"
                 R"(xlink:href="data:image/png;base64,)" +
                     PngBase64(2, qRgb(255, 0, 0)) + R"("/>)",
                 20),
         false, kHelperWallClockMs, cpuLimitOrDone},
        {"a decoder that loops for ever", Marked("spin"), true, kHelperWallClockMs, cpuLimit},
        {"a decoder that waits for ever", Marked("sleep"), true, 0, {ChildEnding::WallClock}},
        {"a helper that gives fewer bytes", Marked("short"), true, kHelperWallClockMs, {ChildEnding::Exited}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const rg_ui::SvgDocument::IconVerdict verdict = rg_ui::SvgDocument::CheckIcon(row.icon.data(), row.icon.size());
        ASSERT_TRUE(verdict.Taken) << "passes every counted bound: " << verdict.Reason << ", drawing work " << verdict.DrawWork;
        SetHelperProgramFolderForTests(row.standIn ? RG_STAND_IN_HELPER_DIR : RG_ICON_HELPER_DIR);
        rg_ui::SetSvgHelperWallClockForTests(row.wallClockMs);
        NewsServer server(m_caFile, {{"/NewsInfo/icon.svg", Ok(row.icon)}, {"/NewsInfo/icon.txt", Ok("*今日更新")}});
        TrustTestAuthority();
        SetBannerSetting(kNewsHostKey, server.Host());
        Banner banner;
        CreateOnForm(banner);
        const rg_WeiTuDuiXiangLei builtIn = banner.NewsButton.NormalPicture;
        const ChildWatch children;
        const LogCapture log("rg.mainwindow");
        banner.OnClockTick(&banner.NewsClock);
        ASSERT_TRUE(WaitUntil([&] { return !banner.IsDrawingNewsIcon() && !children.Ended().empty(); }))
            << "the icon was never shown or dropped";

        const std::vector<ChildEnd> ends = children.Ended();
        ASSERT_FALSE(ends.empty());
        // A fast release build may finish a shape within the limits: then it is shown.
        const bool finished = ends[0].Ending == ChildEnding::Exited && ends[0].ExitCode == 0 && !row.standIn;
        EXPECT_EQ(banner.NewsButton.NormalPicture.SharesStoreWith(builtIn), !finished);
        const std::vector<std::string> lines = log.Taken();
        ASSERT_EQ(lines.size(), finished ? 0u : 1u);
        if (!finished) {
            EXPECT_EQ(lines[0].rfind("news icon dropped: ", 0), 0u) << lines[0];
        }
        ASSERT_EQ(ends.size(), 1u) << "one helper per icon";
        EXPECT_EQ(ends[0].Pid, children.Started().at(0));
        EXPECT_TRUE(row.ends.count(ends[0].Ending)) << "ended as " << static_cast<int>(ends[0].Ending);
        if (ends[0].Ending == ChildEnding::Exited) {
            EXPECT_EQ(ends[0].ExitCode, 0) << "a helper that gave up is broken";
        }
        if (ends[0].Ending == ChildEnding::Signalled) {
            // The kernel's CPU limit ends it (the drawings stopped here cost
            // 4 to 15 s without it). The CPU count it is reaped with is by
            // clock ticks and its teardown, which vary with the load.
            EXPECT_EQ(ends[0].Signal, SIGXCPU) << "not the CPU limit's end";
        }
        banner.DestroyWnd();
    }
}

// Closing the window or the program while the helper draws kills it at once:
// nothing waits for a drawing. The stand-in waits for ever without CPU, so
// only its wall clock would end it otherwise.
TEST_F(BannerNewsTest, ClosingWhileTheIconIsDrawnKillsTheHelperAtOnce) {
    SetHelperProgramFolderForTests(RG_STAND_IN_HELPER_DIR);
    for (const bool destroyTheObject : {true, false}) {
        SCOPED_TRACE(destroyTheObject ? "the banner destroyed" : "its window closed");
        const std::string icon = Marked("sleep");
        NewsServer server(m_caFile, {{"/NewsInfo/icon.svg", Ok(icon)}, {"/NewsInfo/icon.txt", Ok("*今日更新")}});
        TrustTestAuthority();
        SetBannerSetting(kNewsHostKey, server.Host());
        const ChildWatch children;
        auto banner = std::make_unique<Banner>();
        CreateOnForm(*banner);
        banner->OnClockTick(&banner->NewsClock);
        ASSERT_TRUE(WaitUntil([&] { return !children.Started().empty(); })) << "the helper never started";
        ASSERT_TRUE(banner->IsDrawingNewsIcon());

        if (destroyTheObject) {
            banner.reset();
        } else {
            banner->DestroyWnd();
        }

        ASSERT_TRUE(WaitUntil([&] { return !children.Ended().empty(); })) << "the helper was never reaped";
        const ChildEnd end = children.Ended().at(0);
        EXPECT_EQ(end.Ending, ChildEnding::Stopped) << "killed by the close, not by its clock";
        EXPECT_EQ(end.Signal, SIGKILL);
        EXPECT_NE(kill(end.Pid, 0), 0) << "the helper is gone";
        if (banner) {
            EXPECT_TRUE(WaitUntil([&] { return !banner->IsDrawingNewsIcon(); }));
        }
    }
}

// Whether process `pid` has named itself `name`.
bool Named(int pid, const std::string& name) {
    std::ifstream comm("/proc/" + std::to_string(pid) + "/comm");
    std::string line;
    return std::getline(comm, line) && line == name;
}

// A helper taken over by a fault in its decoder, started by the banner in
// place of the icon helper, tries to leave the program's reach (its group,
// session and death signal among the ways) and lives on: closing the window
// still kills it, and it is gone.
TEST_F(BannerNewsTest, ClosingKillsAHelperThatTriedToLeaveTheProgramsReach) {
    SetHelperProgramFolderForTests(RG_ESCAPING_HELPER_DIR);
    rg_ui::SetSvgHelperWallClockForTests(60000); // only the close ends it
    NewsServer server(m_caFile, {{"/NewsInfo/icon.svg", Ok(kRedIcon)}, {"/NewsInfo/icon.txt", Ok("*今日更新")}});
    TrustTestAuthority();
    SetBannerSetting(kNewsHostKey, server.Host());
    const ChildWatch children;
    Banner banner;
    CreateOnForm(banner);
    const rg_WeiTuDuiXiangLei builtIn = banner.NewsButton.NormalPicture;
    banner.OnClockTick(&banner.NewsClock);
    ASSERT_TRUE(WaitUntil([&] { return !children.Started().empty(); })) << "the helper never started";
    const int helper = children.Started().at(0);
    ASSERT_TRUE(WaitUntil([&] { return Named(helper, "rg-stay") || !children.Ended().empty(); }, 60000))
        << "it never got through its attempts";
    ASSERT_TRUE(children.Ended().empty()) << "it ended before its attempts were through";

    banner.DestroyWnd();

    ASSERT_TRUE(WaitUntil([&] { return !children.Ended().empty(); })) << "the helper was never reaped";
    const ChildEnd end = children.Ended().at(0);
    EXPECT_EQ(end.Ending, ChildEnding::Stopped) << "killed by the close";
    EXPECT_EQ(end.Signal, SIGKILL);
    EXPECT_NE(kill(end.Pid, 0), 0) << "the helper is gone";
    EXPECT_TRUE(banner.NewsButton.NormalPicture.SharesStoreWith(builtIn));
}

// A long news text becomes a short tooltip, once, when it arrives.
TEST_F(BannerNewsTest, ALongNewsTextBecomesABoundedTooltip) {
    std::string text = "**";
    for (int line = 0; text.size() < kNewsReplyBytes; ++line) {
        text += "第" + std::to_string(line) + "行新闻 news line\n";
    }
    text.resize(kNewsReplyBytes);
    NewsServer server(m_caFile, {{"/NewsInfo/icon.txt", Ok(text)}});
    TrustTestAuthority();
    SetBannerSetting(kNewsHostKey, server.Host());
    Banner banner;
    CreateOnForm(banner);
    const CWString builtIn = banner.NewsButton.GetTooltip();
    banner.OnClockTick(&banner.NewsClock);

    const CWString tip = banner.NewsButton.GetTooltip();
    ASSERT_NE(tip, builtIn);
    EXPECT_EQ(banner.NewsLink.GetTooltip(), tip);
    EXPECT_LE(tip.GetLength(), banner_detail::kNewsTooltipMaxChars);
    EXPECT_TRUE(tip.EndsWith(u"…"));
    EXPECT_EQ(tip.Left(10), CWString::FromUtf8(text.substr(2)).Left(10)) << "the text's beginning";
    int lines = 1;
    for (int i = 0; i < tip.GetLength(); ++i) {
        lines += tip[i] == u'\n' ? 1 : 0;
    }
    EXPECT_LE(lines, banner_detail::kNewsTooltipMaxLines);
}

// What this process itself has spent: CPU of all its threads (no child's)
// and its peak resident size since test_support::ResetPeakResident.
struct OwnCost {
    double CpuSeconds = 0;
    long PeakKb = 0;
};

OwnCost OwnCostSoFar() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; };
    return {seconds(usage.ru_utime) + seconds(usage.ru_stime), test_support::PeakResidentKb()};
}

// "url(#" again and again, unclosed, to `bytes` bytes: each reference runs
// on to the end of what holds it.
std::string UnclosedReferences(std::size_t bytes) {
    std::string text;
    text.reserve(bytes);
    while (text.size() + 5 <= bytes) {
        text += "url(#";
    }
    return text;
}

// Icons made of thousands of references, and the costly shapes the check
// refuses, fetched and handed on by the real banner: they cost the program's
// own process (its threads, not the drawing helper) no more CPU and memory
// than a plain icon does, whether the icon is waited for or the banner is
// closed while it is drawn. The program only counts the bytes; the helper
// reads them. A relative bound with room to spare: the faults this catches
// cost seconds and hundreds of megabytes.
TEST_F(BannerNewsTest, IconsOfThousandsOfReferencesCostTheProgramNoMoreThanAPlainIcon) {
    const std::string head = R"(<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" )"
                             R"(width="55" height="55">)";
    const auto inAttribute = [&](std::size_t bytes) {
        return head + R"(<rect width="55" height="55" fill=")" + UnclosedReferences(bytes) + R"("/></svg>)";
    };
    const auto inStyleSheet = [&](std::size_t bytes) {
        return head + "<style>rect{fill:" + UnclosedReferences(bytes) + R"(}</style><rect width="55" height="55"/></svg>)";
    };
    const std::size_t underCap = kNewsReplyBytes - 256;
    std::vector<CostlyIcon> rows = {
        {"10,000 url(# in one fill attribute (50 KB)", inAttribute(50 * 1024)},
        {"20,000 in one fill attribute (100 KB)", inAttribute(100 * 1024)},
        {"52,000 in one fill attribute, just under the reply cap", inAttribute(underCap)},
        {"210,000 in one fill attribute (1 MB, over the reply cap)", inAttribute(1024 * 1024)},
        {"10,000 in a style sheet (50 KB)", inStyleSheet(50 * 1024)},
        {"52,000 in a style sheet, just under the reply cap", inStyleSheet(underCap)},
        {"210,000 in a style sheet (1 MB)", inStyleSheet(1024 * 1024)},
    };
    for (CostlyIcon& old : CostlyIcons(head)) {
        rows.push_back(std::move(old));
    }
    SetHelperProgramFolderForTests(RG_ICON_HELPER_DIR);
    rg_ui::SetSvgHelperWallClockForTests(kHelperWallClockMs);
    // One fetch of `icon`; with `closeWhileDrawn` the banner goes as soon as
    // the drawing has begun, as when the program is closed then.
    const auto fetch = [&](const std::string& icon, bool closeWhileDrawn) {
        NewsServer server(m_caFile, {{"/NewsInfo/icon.svg", Ok(icon)}, {"/NewsInfo/icon.txt", Ok("*今日更新")}});
        TrustTestAuthority();
        SetBannerSetting(kNewsHostKey, server.Host());
        auto banner = std::make_unique<Banner>();
        CreateOnForm(*banner);
        const CWString tip = banner->NewsButton.GetTooltip();
        // This fetch's own peak, not the highest of every test before it.
        EXPECT_TRUE(test_support::ResetPeakResident());
        const OwnCost before = OwnCostSoFar();
        banner->OnClockTick(&banner->NewsClock);
        EXPECT_EQ(banner->NewsButton.GetTooltip(), tip + u"今日更新") << "the fetch went on to the text";
        if (closeWhileDrawn) {
            banner.reset();
        } else {
            EXPECT_TRUE(WaitUntil([&] { return !banner->IsDrawingNewsIcon(); })) << "never shown or dropped";
            banner.reset();
        }
        const OwnCost after = OwnCostSoFar();
        return OwnCost{after.CpuSeconds - before.CpuSeconds, after.PeakKb - before.PeakKb};
    };
    for (const bool close : {false, true}) {
        SCOPED_TRACE(close ? "closed while drawn" : "waited for");
        // The plain icon twice: the first fetch also pays for what any first one does.
        fetch(kRedIcon, close);
        const OwnCost plain = fetch(kRedIcon, close);
        for (const CostlyIcon& row : rows) {
            SCOPED_TRACE(row.name);
            const OwnCost cost = fetch(row.icon, close);
            EXPECT_LE(cost.CpuSeconds, 3 * plain.CpuSeconds + 0.5)
                << "the program's own CPU, beside " << plain.CpuSeconds << " s for a plain icon";
            EXPECT_LE(cost.PeakKb, std::max(plain.PeakKb, 0L) + 64 * 1024)
                << "the program's peak memory grew by " << cost.PeakKb << " KB";
        }
    }
    SetHelperProgramFolderForTests({});
    rg_ui::SetSvgHelperWallClockForTests(0);
}

// A drawing that throws on the drawing thread drops the icon with a line in
// the log; the program goes on, and the banner no longer waits for it.
TEST_F(BannerNewsTest, ADrawingThatThrowsDropsTheIconAndNothingElse) {
    struct Row {
        const char* name;
        std::function<void()> thrower;
        const char* logged;
    } const rows[] = {
        {"a standard exception", [] { throw std::bad_alloc(); }, "news icon dropped: drawing it failed: std::bad_alloc"},
        {"anything else", [] { throw 42; }, "news icon dropped: drawing it failed"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        banner_detail::SetNewsIconDrawObserverForTests(row.thrower);
        NewsServer server(m_caFile, {{"/NewsInfo/icon.svg", Ok(kRedIcon)}, {"/NewsInfo/icon.txt", Ok("*今日更新")}});
        TrustTestAuthority();
        SetBannerSetting(kNewsHostKey, server.Host());
        Banner banner;
        CreateOnForm(banner);
        const rg_WeiTuDuiXiangLei builtIn = banner.NewsButton.NormalPicture;
        const LogCapture log("rg.mainwindow");
        banner.OnClockTick(&banner.NewsClock);
        ASSERT_TRUE(WaitUntil([&] { return !banner.IsDrawingNewsIcon(); })) << "the banner still waits for the icon";
        banner_detail::SetNewsIconDrawObserverForTests({});

        EXPECT_TRUE(banner.NewsButton.NormalPicture.SharesStoreWith(builtIn));
        EXPECT_EQ(log.Taken(), std::vector<std::string>{row.logged});
        // The next fetch draws as before.
        banner.OnClockTick(&banner.NewsClock);
        EXPECT_TRUE(WaitUntil([&] { return !banner.IsDrawingNewsIcon() && NewsPictureCentre(banner) == 0x0000FFu; }));
        banner.DestroyWnd();
    }
}

// The tooltip Qt shows for `control` when the pointer rests on it: its
// label, or null.
QLabel* HoverTooltip(CWinControl& control) {
    QWidget* widget = rg_ui::detail::ControlAccess::Widget(control);
    if (!widget) {
        return nullptr;
    }
    QHelpEvent hover(QEvent::ToolTip, QPoint(5, 5), widget->mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(widget, &hover);
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (top->objectName() == QLatin1String("qtooltip_label") && top->isVisible()) {
            return qobject_cast<QLabel*>(top);
        }
    }
    return nullptr;
}

// A news text of characters that draw nothing, or of marks stacked on one
// letter: what the tooltip shows is bounded once each is spelt out, so the
// tooltip stays a small part of the window.
TEST_F(BannerNewsTest, ANewsTextOfMarksMakesASmallTooltip) {
    std::u16string zeroWidth = u"**";
    std::u16string stacked = u"**a";
    std::u16string mixed = u"**新版本";
    for (int i = 0; i < 3000; ++i) {
        zeroWidth += u'\u200B';
        stacked += u'\u0301';
        mixed += i % 3 == 0 ? u'\u202E' : i % 3 == 1 ? u'\u0489' : u'\uFEFF';
    }
    struct Row {
        const char* name;
        std::u16string text;
    };
    const Row rows[] = {
        {"zero-width spaces", zeroWidth},
        {"combining marks on one letter", stacked},
        {"overrides, enclosing marks and byte-order marks", mixed},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        NewsServer server(m_caFile, {{"/NewsInfo/icon.txt", Ok(CWString(row.text).ToUtf8())}});
        TrustTestAuthority();
        SetBannerSetting(kNewsHostKey, server.Host());
        Banner banner;
        CreateOnForm(banner);
        const CWString builtIn = banner.NewsButton.GetTooltip();
        banner.OnClockTick(&banner.NewsClock);
        ASSERT_NE(banner.NewsButton.GetTooltip(), builtIn);

        const QWidget* window = rg_ui::detail::ControlAccess::Widget(form);
        ASSERT_NE(window, nullptr);
        for (CWinControl* hovered : {static_cast<CWinControl*>(&banner.NewsButton.DisplayPainter),
                                     static_cast<CWinControl*>(&banner.NewsLink)}) {
            QLabel* tip = HoverTooltip(*hovered);
            ASSERT_NE(tip, nullptr);
            const QString shown = tip->text();
            EXPECT_LE(shown.size(), banner_detail::kNewsTooltipMaxChars) << "what the tooltip shows, spelt out";
            EXPECT_TRUE(shown.endsWith(QStringLiteral("…")));
            EXPECT_EQ(shown, rg_ui::detail::ToQString(banner.NewsButton.GetTooltip().View()))
                << "the tooltip as set is the one shown: nothing grows after the cut";
            const QSize size = tip->size();
            EXPECT_LE(static_cast<double>(size.width()) * size.height(),
                      static_cast<double>(window->width()) * window->height() / 4)
                << size.width() << "x" << size.height() << " over a window of " << window->width() << "x"
                << window->height();
            QToolTip::hideText();
        }
        banner.DestroyWnd();
    }
}

TEST_F(BannerNewsTest, NothingIsFetchedWithoutAnHttpsHost) {
    LocalHttpServer plain(
        [](const ReceivedRequest&) { return ServerReply{LocalHttpServer::Reply(200, "OK", {}, kRedIcon)}; });
    for (const CWString& host : {CWString(), CWString::FromUtf8(plain.Url(""))}) {
        SCOPED_TRACE(host.ToUtf8());
        SetBannerSetting(kNewsHostKey, host);
        Banner banner;
        CreateOnForm(banner);
        const CWString tip = banner.NewsButton.GetTooltip();
        banner.OnClockTick(&banner.NewsClock);
        EXPECT_EQ(banner.NewsButton.GetTooltip(), tip);
        EXPECT_EQ(banner.NewsClock.GetInterval(), 0);
        banner.DestroyWnd();
    }
    EXPECT_EQ(plain.RequestCount(), 0) << "an http address is never asked";
}

TEST_F(BannerNewsTest, UntrustedCertificateFetchesNothing) {
    NewsServer server(m_caFile, {{"/NewsInfo/icon.svg", Ok(kRedIcon)}, {"/NewsInfo/icon.txt", Ok("**x")}});
    SetBannerSetting(kNewsHostKey, server.Host()); // the test authority is not trusted here
    Banner banner;
    CreateOnForm(banner);
    const CWString tip = banner.NewsButton.GetTooltip();
    banner.OnClockTick(&banner.NewsClock);
    EXPECT_EQ(banner.NewsButton.GetTooltip(), tip);
    EXPECT_NE(NewsPictureCentre(banner), 0x0000FFu);
    EXPECT_TRUE(server.Targets().empty()) << "no request passes a failed handshake";
}

// A 20 ms timer that notes the logo's place and counts its own ticks.
struct Watcher : CBaseObject {
    Banner* banner = nullptr;
    std::set<int> placesWhileFetching;
    int ticksWhileFetching = 0;
    rg_timer timer;
    CEventReceiverHandle receiver{this};

    explicit Watcher(Banner& b) : banner(&b) {
        timer.Tick.Bind(
            [](CBaseObject* owner, CBaseObject*, std::intptr_t) {
                auto* w = static_cast<Watcher*>(owner);
                if (w->banner->IsFetchingNews()) {
                    ++w->ticksWhileFetching;
                    w->placesWhileFetching.insert(w->banner->LogoButton.GetLeft());
                }
                return 0;
            },
            receiver);
        timer.SetInterval(20);
    }
    ~Watcher() override { timer.SetInterval(0); }
};

TEST_F(BannerNewsTest, SilentServerTimesOutWhileTheWindowKeepsRunning) {
    NewsServer server(m_caFile,
                      {{"/NewsInfo/icon.svg", TlsReply{{}, true}}, {"/NewsInfo/icon.txt", TlsReply{{}, true}}});
    TrustTestAuthority();
    SetWebRequestTimeoutForTests(400);
    SetBannerSetting(kNewsHostKey, server.Host());
    Banner banner;
    CreateOnForm(banner);
    const rg_WeiTuDuiXiangLei builtIn = banner.NewsButton.NormalPicture;
    const CWString tip = banner.NewsButton.GetTooltip();
    Watcher watcher(banner);

    banner.OnClockTick(&banner.NewsClock);

    EXPECT_FALSE(banner.IsFetchingNews());
    EXPECT_TRUE(banner.NewsButton.NormalPicture.SharesStoreWith(builtIn));
    EXPECT_EQ(banner.NewsButton.GetTooltip(), tip);
    EXPECT_GE(watcher.ticksWhileFetching, 10) << "other timers kept ticking during the wait";
    EXPECT_GE(watcher.placesWhileFetching.size(), 10u) << "the logo kept sliding during the wait";
}

TEST_F(BannerNewsTest, ClosingTheWindowEndsAFetchThatWaitsLongBeforeItsTimeOut) {
    struct Row {
        const char* name;
        bool closeTheParent; // as when the main window closes
    };
    for (const Row row : {Row{"the banner's window", false}, Row{"the parent window", true}}) {
        SCOPED_TRACE(row.name);
        NewsServer server(m_caFile, {{"/NewsInfo/icon.svg", TlsReply{{}, true}}});
        TrustTestAuthority();
        SetWebRequestTimeoutForTests(60000);
        SetBannerSetting(kNewsHostKey, server.Host());
        Banner banner;
        CreateOnForm(banner);
        struct Closer : CBaseObject {
            CWinControl* target = nullptr;
            Banner* banner = nullptr;
            const NewsServer* server = nullptr;
            rg_timer timer;
            CEventReceiverHandle receiver{this};
        } closer;
        closer.target = row.closeTheParent ? static_cast<CWinControl*>(&form) : &banner;
        closer.banner = &banner;
        closer.server = &server;
        closer.timer.Tick.Bind(
            [](CBaseObject* owner, CBaseObject*, std::intptr_t) {
                auto* c = static_cast<Closer*>(owner);
                // Once the request has arrived, however slow the machine, so the
                // server has seen it and the close is what ends the wait.
                if (c->banner->IsFetchingNews() && !c->server->Targets().empty() && c->target->HasWindow()) {
                    c->target->DestroyWnd();
                }
                return 0;
            },
            closer.receiver);
        closer.timer.SetInterval(100);
        const std::uint64_t start = TickCount64();

        banner.OnClockTick(&banner.NewsClock);

        closer.timer.SetInterval(0);
        EXPECT_FALSE(banner.HasWindow());
        EXPECT_LT(TickCount64() - start, 10000u);
        EXPECT_EQ(server.Targets(), std::vector<std::string>{"/NewsInfo/icon.svg"})
            << "neither repeated nor followed by the text request";
    }
}

} // namespace
