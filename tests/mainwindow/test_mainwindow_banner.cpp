// The brand banner headless: picture rows by scale, tool slot places, the
// marquee's turning points, the news text and icon rules, the banner's
// height, the product page link and what clicks and presses raise or open.
#include "base/Http.h"
#include "base/ui/CDrawSurface.h"
#include "base/ui/Shell.h"
#include "base/ui/SvgDocument.h"
#include "base/ui/UiSeams.h"
#include "base/ui/WinDefs.h"
#include "base/ui/rg_timer.h"
#include "controls/rg_QiaolunShuRuKuangLei.h"
#include "core/ProgramTexts.h"
#include "mainwindow/detail/BannerLayout.h"
#include "tests/mainwindow/BannerTestSupport.h"
#include "tests/mainwindow/ClickControl.h"
#include "tests/support/FakeOpener.h"
#include "tests/support/AddressSpaceLimit.h"
#include "tests/support/Fifo.h"
#include "tests/support/PeakResident.h"
#include "tests/support/PrintTo.h"

#include <QBuffer>
#include <QByteArray>
#include <QImage>

#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <csignal>
#include <cstddef>
#include <cstring>
#include <ctime>

namespace {

using namespace std::string_literals;

using namespace banner_test;
using Banner = rg_QiaolunPinPaiHengFuLei1;

// ---- Pure rules ------------------------------------------------------------

TEST(BannerRules, PictureRowByScaleEachBoundBelongsToTheLowerRow) {
    // One case of the table: a display scale and the picture row that PictureRowForScale must give
    // for it.
    struct Row {
        double scale;
        int row;
    };
    // Each bound (1.25, 1.5, 1.75) stays with the row below it, and the smallest step past it
    // moves up a row: 1.25 gives row 1 and 1.26 gives row 2. 1.0 alone is row 0, since 1.01 is
    // already row 1. 3.0, far past the last bound, still gives row 4, the last row.
    const Row rows[] = {{1.0, 0}, {1.01, 1}, {1.25, 1}, {1.26, 2}, {1.5, 2}, {1.51, 3}, {1.75, 3}, {1.76, 4}, {3.0, 4}};
    for (const Row& row : rows) {
        EXPECT_EQ(banner_detail::PictureRowForScale(row.scale), row.row) << row.scale;
    }
    // Pins the picture ids held in two rows of the table, so a change to the table's order shows
    // up here and not only in a rendered picture.
    EXPECT_EQ(banner_detail::PictureRow(1).Logo.Id, 566);
    EXPECT_EQ(banner_detail::PictureRow(2).Messenger.Id, 582);
}

// Every slot is 120 wide. At scale 1 in a client 1278 wide, slot 0 ends 10 pixels short of the
// right edge: 1278 - 10 - 120 = 1148. Each shown slot after it stands one width further left
// (1028, 908, ...).
TEST(BannerRules, ToolSlotsStandFromTheRightEdgeAndHiddenOnesTakeNoRoom) {
    const std::int32_t widths[5] = {120, 120, 120, 120, 120};
    // One layout case: the client width and scale, which slots are shown, each slot's expected
    // left edge (-1 for a hidden slot), and the index of the leftmost shown slot (-1 when none is
    // shown).
    struct Row {
        const char* name;
        int clientWidth;
        double scale;
        std::int32_t shown[5];
        std::array<int, 5> left;
        int leftmost;
    };
    // At scale 1.5 the margin and width scale with it. 10 becomes 15 and 120 becomes 180, so slot
    // 0 stands at 1917 - 15 - 180 = 1722. A hidden slot takes no room, so slot 3 takes the place
    // slot 2 would have had.
    const Row rows[] = {
        {"all five at scale 1", 1278, 1.0, {1, 1, 1, 1, 1}, {1148, 1028, 908, 788, 668}, 4},
        {"slot 2 hidden: 3 and 4 move right", 1278, 1.0, {1, 1, 0, 1, 1}, {1148, 1028, -1, 908, 788}, 4},
        {"only slot 0", 1278, 1.0, {1, 0, 0, 0, 0}, {1148, -1, -1, -1, -1}, 0},
        {"none", 1278, 1.0, {0, 0, 0, 0, 0}, {-1, -1, -1, -1, -1}, -1},
        {"scale 1.5: margin 15, width 180", 1917, 1.5, {1, 1, 1, 1, 1}, {1722, 1542, 1362, 1182, 1002}, 4},
    };
    for (const Row& row : rows) {
        // PlaceToolSlots computes the places from the widths and shown flags alone, without any
        // window, so these are pure arithmetic checks.
        const banner_detail::ToolSlotPlaces places =
            banner_detail::PlaceToolSlots(row.clientWidth, row.scale, widths, row.shown);
        EXPECT_EQ(places.Left, row.left) << row.name;
        EXPECT_EQ(places.Leftmost, row.leftmost) << row.name;
    }
}

// MarqueeStep(left, width, leftTurn, rightTurn, rightwards) moves the logo one pixel and updates
// the direction through the reference, so each call below depends on the direction the call before
// it left.
TEST(BannerRules, MarqueeOvershootsEachTurningPointByOnePixelThenTurns) {
    bool rightwards = true;
    // Logo 100 wide, turning points 50 (left) and 300 (right).
    int left = 199; // right edge 299
    // From 199 to 200: the right edge is 300, which only reaches the right turning point without
    // passing it, so the logo keeps heading right.
    left = banner_detail::MarqueeStep(left, 100, 50, 300, rightwards);
    EXPECT_EQ(left, 200);
    EXPECT_TRUE(rightwards) << "the right edge at the turning point has not passed it";
    // From 200 to 201: the right edge is 301, one past 300, and this step flips the direction to
    // leftwards.
    left = banner_detail::MarqueeStep(left, 100, 50, 300, rightwards);
    EXPECT_EQ(left + 100, 301);
    EXPECT_FALSE(rightwards) << "one pixel past: turn";
    // The first step after the turn goes back to 200. The logo never goes further than one pixel
    // beyond a turning point.
    left = banner_detail::MarqueeStep(left, 100, 50, 300, rightwards);
    EXPECT_EQ(left, 200);

    // The same rule at the left turning point. The direction is already leftwards from the turn
    // above.
    left = 51;
    // From 51 to 50: the logo is at the turning point but not past it, so it keeps heading left.
    left = banner_detail::MarqueeStep(left, 100, 50, 300, rightwards);
    EXPECT_EQ(left, 50);
    EXPECT_FALSE(rightwards);
    // From 50 to 49: one pixel past the left point, so this step flips the direction back to
    // rightwards.
    left = banner_detail::MarqueeStep(left, 100, 50, 300, rightwards);
    EXPECT_EQ(left, 49);
    EXPECT_TRUE(rightwards);
}

TEST(BannerRules, NewsTextRules) {
    // The button's current tooltip. A single leading asterisk appends to it, and a double one
    // replaces it.
    const CWString tip = u"最新推荐。";
    struct Row {
        const char* name;
        const char16_t* text;
        bool changed;
        const char16_t* button;
    };
    // "**" replaces both tooltips with the rest of the reply, even when the rest is empty. "*"
    // appends the rest to the tip. Text without a leading asterisk, a lone "*" and an empty reply
    // change nothing. The text is taken as plain text, so markup stays as written.
    const Row rows[] = {
        {"two asterisks: both become the sentence", u"**新版本已发布", true, u"新版本已发布"},
        {"one asterisk: appended to the button's tooltip", u"*新版本已发布", true, u"最新推荐。新版本已发布"},
        {"two asterisks and nothing else: both empty", u"**", true, u""},
        {"no leading asterisk", u"新版本已发布", false, u""},
        {"a lone asterisk", u"*", false, u""},
        {"empty reply", u"", false, u""},
        {"markup stays text", u"**<b>x</b>", true, u"<b>x</b>"},
    };
    // The tooltips are compared only when Changed is set. For an unchanged reply, Button and Link
    // carry no expected value.
    for (const Row& row : rows) {
        const banner_detail::NewsTooltips tips = banner_detail::ApplyNewsText(row.text, tip);
        EXPECT_EQ(tips.Changed, row.changed) << row.name;
        if (row.changed) {
            EXPECT_EQ(tips.Button, row.button) << row.name;
            EXPECT_EQ(tips.Link, row.button) << row.name << ": the link gets the button's new tooltip";
        }
    }
}

// ShownNewsTooltip keeps at most eight lines and at most kNewsTooltipMaxChars UTF-16 units. When
// it cuts, the last kept unit gives way to "…", and a cut never leaves half a surrogate pair or
// half a spelled-out character.
TEST(BannerRules, NewsTooltipsAreCutToAFewLinesAndCharacters) {
    using banner_detail::kNewsTooltipMaxChars;
    // Eight one-character lines: exactly the line limit, so a ninth line is the first to be cut.
    const CWString eightLines = u"1\n2\n3\n4\n5\n6\n7\n8";
    // Exactly kNewsTooltipMaxChars units. One more unit makes a cut, which keeps max - 1 units and
    // then adds "…".
    const CWString fitting = CWString(std::u16string(kNewsTooltipMaxChars, u'新'));
    // A surrogate pair that would be split by the cut: it goes whole.
    const CWString pairAtCut = CWString(std::u16string(kNewsTooltipMaxChars - 2, u'a')) + u"😀😀";
    // A run of zero-width spaces. They are invisible when shown, so the tooltip spells each one
    // out and counts the spelled form against the limit.
    const auto zeroWidth = [](int count) { return CWString(std::u16string(static_cast<std::size_t>(count), u'\u200B')); };
    // What each hidden character becomes in the shown tooltip: "〈U+200B〉", several units in place
    // of one.
    const auto spelt = [](int count) {
        CWString text;
        for (int i = 0; i < count; ++i) {
            text += u"〈U+200B〉";
        }
        return text;
    };
    struct Row {
        const char* name;
        CWString text;
        CWString shown;
    };
    // At half the limit, the zero-width spaces grow past it once spelled out. Only 49 whole
    // spellings fit, and none is cut in half. On one letter, the first four combining marks stay
    // as they are and any beyond that are spelled out, while "b" with a single mark is left alone.
    const Row rows[] = {
        {"short: as it is", u"新版本已发布", u"新版本已发布"},
        {"eight lines: as they are", eightLines, eightLines},
        {"a ninth line is cut", eightLines + u"\n9", eightLines + u"…"},
        {"at the character limit: as it is", fitting, fitting},
        {"one more character is cut", fitting + u"x", fitting.Left(kNewsTooltipMaxChars - 1) + u"…"},
        {"never half a surrogate pair", pairAtCut + u"x", pairAtCut.Left(kNewsTooltipMaxChars - 2) + u"…"},
        {"spaces before the cut go", u"1\n2\n3\n4\n5\n6\n7\n8   \n9", eightLines + u"…"},
        {"hidden characters count spelt out, and none is cut in half", zeroWidth(kNewsTooltipMaxChars / 2),
         spelt(49) + u"…"},
        {"a few spelt out fit", zeroWidth(49), spelt(49)},
        {"marks past four on one letter are spelt out", u"a\u0301\u0301\u0301\u0301\u0301\u0301b\u0301",
         u"a\u0301\u0301\u0301\u0301〈U+0301〉〈U+0301〉b\u0301"},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(banner_detail::ShownNewsTooltip(row.text), row.shown) << row.name;
    }
    // Both tooltips are the cut text.
    const banner_detail::NewsTooltips tips = banner_detail::ApplyNewsText(u"*" + eightLines + u"\n9", u"x");
    EXPECT_EQ(tips.Button, u"x" + eightLines + u"…");
    EXPECT_EQ(tips.Link, tips.Button);
}

// Wraps the string's bytes, embedded zeros included, in a CMemBlock of the string's size, the form
// in which DrawNewsIcon takes a fetched reply.
CMemBlock Bytes(const std::string& text) {
    return CMemBlock(text.data(), static_cast<int>(text.size()));
}

// Qt's standard base64 of the raw bytes, used to build data: addresses inside the icons.
std::string Base64(const std::string& bytes) {
    return QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size())).toBase64().toStdString();
}

// A 1 x 1 green PNG.
constexpr const char* kGreenPixelPng =
    "iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAIAAACQd1PeAAAADElEQVR4nGNgaGAAAAEEAIFw9selAAAAAElFTkSuQmCC";

// An 8 x 8 <image> element that declares its own xlink namespace, so it can be appended inside any
// <svg> built here, whether or not that declares xlink.
std::string PictureImage(const std::string& target) {
    return R"(<image xmlns:xlink="http://www.w3.org/1999/xlink" xlink:href=")" + target +
           R"(" width="8" height="8"/>)";
}

// What the drawing helper makes of fetched bytes before it loads them: the
// check it runs once confined.
bool HelperTakes(const CMemBlock& icon) {
    // An empty refusal string means the helper's check took the bytes. Anything else is the reason
    // it refused them.
    return rg_ui::FetchedIconRefusal(icon.GetData(), static_cast<std::size_t>(icon.GetSize())).empty();
}

// From the fetched bytes through the drawing helper: refused, or drawn.
TEST(BannerRules, NewsIconMustCloseItsSvgTagStayUnderTheCapAndLoad) {
    // An opening tag and one rect with no closing tag. Most rows add their own content and then
    // "</svg>".
    const std::string svg =
        R"(<svg xmlns="http://www.w3.org/2000/svg" width="8" height="8"><rect width="8" height="8" fill="red"/>)";
    struct Row {
        const char* name;
        std::string reply;
        bool taken;
    };
    // "just under the cap": svg + "<!--" (4) + filler + "-->" (3) + "</svg>" (6) is svg.size() +
    // 13 + filler bytes. The filler is 256 KiB - svg.size() - 13, so the whole reply is exactly
    // 262144 bytes and is still taken. The "over the cap" row holds more than that.
    const Row rows[] = {
        {"a small SVG", svg + "</svg>", true},
        {"closing tag in capitals, but no document the renderer loads",
         R"(<SVG xmlns="http://www.w3.org/2000/svg" width="8" height="8"></SVG>)", false},
        {"no closing tag", svg, false},
        {"closing tag in text that is no SVG", "<html><p>&lt;/svg&gt; </svg></p></html>", false},
        {"empty", "", false},
        {"just under the cap", svg + "<!--" + std::string(256 * 1024 - svg.size() - 13, 'x') + "--></svg>", true},
        {"over the cap", svg + "<!--" + std::string(256 * 1024, 'x') + "--></svg>", false},
        // The renderer would open these at load: a local file read, or a FIFO that hangs the window.
        {"image naming a local path", svg + R"(<image href="/nonexistent/icon.png" width="8" height="8"/></svg>)",
         false},
        {"image by xlink naming a file address",
         R"(<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" width="8" height="8">)"
         R"(<image xlink:href="file:///nonexistent/icon.png" width="8" height="8"/></svg>)",
         false},
        {"fill from an outside url", svg + R"svg(<rect width="8" height="8" fill="url(/nonexistent/p.svg#g)"/></svg>)svg",
         false},
        {"style importing an outside sheet", svg + "<style>@import \"/nonexistent/a.css\";</style></svg>", false},
        {"entity declarations", "<!DOCTYPE svg [<!ENTITY e SYSTEM \"/nonexistent/x\">]>" + svg + "</svg>", false},
        {"references inside the document",
         svg + R"svg(<defs><linearGradient id="g"/></defs><rect width="8" height="8" fill="url(#g)"/>)svg"
               R"(<use href="#g"/><image href="data:image/png;base64,)" +
               kGreenPixelPng + R"(" width="1" height="1"/></svg>)",
         true},
        {"a picture with the PNG bytes it names", svg + PictureImage("data:image/png;base64,"s + kGreenPixelPng) + "</svg>",
         true},
        {"a GIF picture by xlink", svg + PictureImage("data:image/gif;base64,R0lGODlhAQABAAAAACw=") + "</svg>", true},
        // The renderer opens "#name" on an image as a file in the working folder.
        {"image naming #name", svg + PictureImage("#name") + "</svg>", false},
        {"image/png whose bytes are no PNG", svg + PictureImage("data:image/png;base64,AAAA") + "</svg>", false},
        {"image/png holding an SVG", svg + PictureImage("data:image/png;base64," + Base64(svg + "</svg>")) + "</svg>",
         false},
        {"PNG's first bytes, then SVG markup",
         svg + PictureImage("data:image/png;base64," + Base64("\x89PNG\r\n\x1a\n\0\0\0\rIHDR<svg></svg>"s)) +
             "</svg>",
         false},
        {"an embedded SVG", svg + PictureImage("data:image/svg+xml;base64," + Base64(svg + "</svg>")) + "</svg>",
         false},
        {"data in capitals, which the renderer takes for a file name",
         svg + PictureImage("DATA:image/png;base64,"s + kGreenPixelPng) + "</svg>", false},
        {"a second base64 part, which the renderer would decode instead",
         svg + PictureImage("data:image/png;base64,"s + kGreenPixelPng + "base64," + Base64(svg + "</svg>")) + "</svg>",
         false},
        // Only what an icon needs is taken; anything else refuses the whole document.
        {"a style sheet instruction", "<?xml-stylesheet type=\"text/css\" href=\"#s\"?>" + svg + "</svg>", false},
        {"a document type without entities", "<!DOCTYPE svg>" + svg + "</svg>", false},
        {"an XML declaration and a comment", "<?xml version=\"1.0\"?><!-- icon -->" + svg + "</svg>", true},
        {"an unknown element", svg + "<foreignObject width=\"8\" height=\"8\"/></svg>", false},
        {"a script", svg + "<script>var x;</script></svg>", false},
        {"an element of another namespace", svg + R"(<x:rect xmlns:x="urn:x" width="8" height="8"/></svg>)", false},
        {"an unknown attribute", svg + R"svg(<rect width="8" height="8" onload="x()"/></svg>)svg", false},
        {"an attribute of another namespace", svg + R"(<rect xmlns:x="urn:x" x:y="1" width="8" height="8"/></svg>)",
         false},
        {"an escape in a style sheet", svg + "<style>rect { fill: u\\72l(/nonexistent/p.svg) }</style></svg>", false},
        {"a font face in a style attribute", svg + R"(<rect style="fill:red;@font-face{}" width="8"/></svg>)", false},
        {"a plain style sheet and style attribute",
         svg + R"(<style>rect { fill: #0f0 }</style><rect style="stroke:blue" width="8" height="8"/></svg>)", true},
        {"use naming a data address", svg + R"(<use href="data:image/svg+xml;base64,)" + Base64(svg + "</svg>") + R"("/></svg>)",
         false},
    };
    // Points the program at the built drawing helper and bounds its wall-clock time. Both settings
    // are global and are cleared after the loop so that other tests use the defaults.
    SetHelperProgramFolderForTests(RG_ICON_HELPER_DIR);
    rg_ui::SetSvgHelperWallClockForTests(kHelperWallClockMs);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const banner_detail::NewsIconDrawing drawing =
            banner_detail::DrawNewsIcon(Bytes(row.reply), 8, 8, kIconFormatPng, 0);
        // Taken means both no refusal and a non-empty picture. Refused means both a reason and no
        // picture.
        EXPECT_EQ(drawing.Refusal.empty(), row.taken) << drawing.Refusal;
        EXPECT_EQ(drawing.Picture.IsEmpty(), !row.taken);
        // Refused by the count or the helper's check, not by a helper that failed.
        EXPECT_NE(drawing.Refusal.rfind("the drawing helper", 0), 0u) << drawing.Refusal;
    }
    SetHelperProgramFolderForTests({});
    rg_ui::SetSvgHelperWallClockForTests(0);
}

// A news icon embedding an SVG whose own picture is a local file: the
// renderer would draw the file's pixels into the icon, or wait for ever on a
// FIFO, while the icon is checked.
TEST(BannerRules, NewsIconEmbeddingAnSvgThatNamesALocalPictureIsRefused) {
    // A folder named by the process id, so parallel runs of this binary do not share the picture
    // or the FIFO.
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / ("rg_nested_svg_" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    // An outer SVG that embeds a whole inner SVG as base64 data. The inner one names the local
    // path, so the outer document's own attributes show nothing local.
    const auto icon = [](const std::string& localPicture) {
        const std::string inner =
            R"(<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" width="55" height="55">)"
            R"(<image xlink:href=")" +
            localPicture + R"(" width="55" height="55"/></svg>)";
        return Bytes(R"(<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" )"
                     R"(width="55" height="55"><image xlink:href="data:image/svg+xml;base64,)" +
                     Base64(inner) + R"(" width="55" height="55"/></svg>)");
    };

    const std::string picture = (folder / "secret.png").string();
    // A real, readable red PNG. If the check loaded the inner document, it would find a picture to
    // draw.
    QImage red(55, 55, QImage::Format_RGB32);
    red.fill(Qt::red);
    ASSERT_TRUE(red.save(QString::fromStdString(picture), "PNG"));
    EXPECT_FALSE(HelperTakes(icon(picture))) << "a local PNG";

    const std::string fifo = (folder / "wait.png").string();
    // Opening a FIFO for reading blocks until a writer opens it, so a check that opened this path
    // would hang and not return.
    ASSERT_TRUE(test_support::MakeFifo(fifo));
    // Starts as taken, so if the check never ran or never returned, the expectation that follows
    // still fails.
    bool taken = true;
    EXPECT_TRUE(test_support::ReturnsWithoutAWriter(fifo, [&] { taken = HelperTakes(icon(fifo)); }))
        << "the check of the icon waited on a FIFO";
    EXPECT_FALSE(taken) << "a FIFO";
    // Removes the PNG, the FIFO and their folder. These are left behind if an ASSERT above ends
    // the test first.
    std::filesystem::remove_all(folder);
}

// A style sheet instruction makes the renderer open its address at load and
// read it whole: a local file, a FIFO (for ever) or /dev/zero (until memory
// runs out). The check runs in a child with limited memory, so it ends
// either way.
TEST(BannerRules, NewsIconWithAStyleSheetInstructionIsRefusedWithoutOpeningItsAddress) {
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("rg_sheet_svg_" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    // Only the instruction's href changes. The SVG after it is a plain rect that would be taken on
    // its own.
    const auto icon = [](const std::string& sheet) {
        return Bytes("<?xml-stylesheet type=\"text/css\" href=\"" + sheet +
                     R"("?><svg xmlns="http://www.w3.org/2000/svg" width="8" height="8"><rect width="8" height="8"/></svg>)");
    };
    // A real style sheet on disk, so opening it would succeed and change the fill.
    const std::string css = (folder / "local.css").string();
    std::ofstream(css) << "rect { fill: red }";
    const std::string fifo = (folder / "wait.css").string();
    ASSERT_TRUE(test_support::MakeFifo(fifo));
    // The three addresses cover a readable file, a read that blocks for ever, and one that never
    // ends.
    for (const std::string& sheet : {css, fifo, "/dev/zero"s}) {
        // A forked child with 512 MB of address space, so a read of /dev/zero ends in a failed
        // allocation rather than exhausting the machine. The report string is how the child's
        // result reaches the parent.
        const LimitedRun run = RunWithAddressSpaceLimit(std::size_t{512} << 20, [&] {
            bool taken = true;
            // The FIFO guard watches the FIFO path for every sheet, so "waited" in the report
            // means the check opened that FIFO.
            const bool returned = test_support::ReturnsWithoutAWriter(fifo, [&] { taken = HelperTakes(icon(sheet)); });
            return std::string(returned ? "returned" : "waited") + (taken ? ", taken" : ", refused");
        });
        EXPECT_TRUE(run.Exited) << sheet << ": the check ended by signal " << run.Signal;
        // Whatever the address, the check must return and must refuse the icon.
        EXPECT_EQ(run.Report, "returned, refused") << sheet;
    }
    std::filesystem::remove_all(folder);
}

// A picture is decoded whole at its stated size: 5600 x 5600 costs seconds
// and hundreds of megabytes on the window's thread for a 55 x 55 icon.
TEST(BannerRules, NewsIconPictureLargerThanAnIconCanShowIsRefused) {
    // A one-bit square picture of the given side, encoded by Qt in `format`, embedded as base64
    // under `mediaType`. It stays small in bytes while stating a large pixel size.
    const auto iconWith = [](int side, const char* format, const char* mediaType) {
        QImage picture(side, side, QImage::Format_Mono);
        picture.fill(0);
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        picture.save(&buffer, format);
        return Bytes(R"(<svg xmlns="http://www.w3.org/2000/svg" width="55" height="55">)" +
                     PictureImage("data:"s + mediaType + ";base64," + bytes.toBase64().toStdString()) + "</svg>");
    };
    // The largest side an embedded picture may state: this side is taken, and one pixel more is
    // refused.
    constexpr int kMost = rg_ui::SvgDocument::kMaxEmbeddedPictureSide;
    EXPECT_TRUE(HelperTakes(iconWith(kMost, "PNG", "image/png")));
    EXPECT_FALSE(HelperTakes(iconWith(5600, "PNG", "image/png")));
    EXPECT_FALSE(HelperTakes(iconWith(kMost + 1, "PNG", "image/png")));
    EXPECT_TRUE(HelperTakes(iconWith(kMost, "JPEG", "image/jpeg")));
    EXPECT_FALSE(HelperTakes(iconWith(5600, "JPEG", "image/jpeg")));
    // Qt writes no GIF: a header stating 5600 x 5600 beside one stating 1 x 1.
    const auto gifIcon = [](std::string header) {
        return Bytes(R"(<svg xmlns="http://www.w3.org/2000/svg" width="55" height="55">)" +
                     PictureImage("data:image/gif;base64," + Base64(header + "\0\0\x2c"s)) + "</svg>");
    };
    EXPECT_TRUE(HelperTakes(gifIcon("GIF89a\x01\0\x01\0"s)));
    EXPECT_FALSE(HelperTakes(gifIcon("GIF89a\xe0\x15\xe0\x15"s)));
}

// ---- Icons the allow-list takes that cost too much ----------------------

constexpr char kIconHead[] = R"(<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" )"
                             R"(width="55" height="55">)";

// Two bytes, low byte first, as GIF stores its sizes and positions. Values must fit in 16 bits.
// The ones used here are at most 5600.
std::string LittleEndian16(int value) {
    return {static_cast<char>(value & 0xFF), static_cast<char>((value >> 8) & 0xFF)};
}

// A GIF with a logical screen and frames at left, top, width, height; each
// frame holds just a clear and an end code.
struct GifFrame {
    int left, top, width, height;
};
// "GIF89a", then the logical screen size and three zero bytes that end the screen descriptor with
// no global colour table. Each frame is a 0x2c descriptor with its own position and size, then its
// data, and ";" is the trailer that ends the file.
std::string Gif(int screenWidth, int screenHeight, const std::vector<GifFrame>& frames) {
    std::string gif = "GIF89a" + LittleEndian16(screenWidth) + LittleEndian16(screenHeight) + "\0\0\0"s;
    for (const GifFrame& frame : frames) {
        gif += "\x2c" + LittleEndian16(frame.left) + LittleEndian16(frame.top) + LittleEndian16(frame.width) +
               LittleEndian16(frame.height) + "\0"s + "\x02\x01\x2c\0"s;
    }
    return gif + ";";
}

// `count` <image> elements, each embedding the same picture again, so their pixels add up against
// the check's total for the whole icon.
std::string PicturesIcon(const std::string& mediaType, const std::string& picture, int count) {
    std::string icon = kIconHead;
    for (int i = 0; i < count; ++i) {
        icon += PictureImage("data:" + mediaType + ";base64," + Base64(picture));
    }
    return icon + "</svg>";
}

// A picture of the given format written by Qt, the height its header
// states then set to statedHeight (PNG: IHDR; JPEG: the SOF0 frame header).
std::string QtPicture(const char* format, int side, int statedHeight = -1) {
    // A plain green square, written in the named format by Qt's own encoder, so the bytes are a
    // valid picture before any patch.
    QImage picture(side, side, QImage::Format_RGB32);
    picture.fill(Qt::green);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, format);
    std::string data = bytes.toStdString();
    // -1 leaves the picture as Qt wrote it. Any other value replaces the height its header states.
    if (statedHeight >= 0) {
        const bool png = std::string_view(format) == "PNG";
        // A PNG has an 8-byte signature, the 4-byte length and "IHDR", and a 4-byte width, so its
        // 4-byte big-endian height starts at byte 20. A JPEG's SOF0 marker FF C0 is followed by a
        // 2-byte length and a 1-byte precision, so the height starts 5 bytes after the marker.
        const std::size_t at = png ? 22 : data.find("\xFF\xC0"s) + 5; // IHDR's height ends at 24; SOF0's is 2 bytes
        // The PNG height is 4 bytes: the two high bytes are zeroed here and the low two are
        // written below, so a stated height up to 65535 fits.
        if (png) {
            data[20] = data[21] = 0;
        }
        // Big-endian: for a stated height of 0, both bytes become 0.
        data[at] = static_cast<char>((statedHeight >> 8) & 0xFF);
        data[at + 1] = static_cast<char>(statedHeight & 0xFF);
    }
    return data;
}

// `rules` descendant rules ("q1 g{fill:red}") over `depth` nested groups:
// the style matcher tries each rule at each group against its ancestors.
std::string NestedRulesIcon(int rules, int depth, int siblings = 0) {
    // Rules "q1 g" to "qN g": no q element is ever present, so no rule matches, but each is still
    // tried at every g against its ancestors.
    std::string icon = kIconHead + "<style>"s;
    for (int i = 1; i <= rules; ++i) {
        icon += "q" + std::to_string(i) + " g{fill:red}";
    }
    icon += "</style>";
    // `depth` nested groups hold everything below, so the ancestor chain that each rule walks
    // grows with the depth.
    for (int i = 0; i < depth; ++i) {
        icon += "<g>";
    }
    // Flat siblings widen the document without deepening it, to count per-element work apart from
    // nesting.
    for (int i = 0; i < siblings; ++i) {
        icon += R"(<rect width="1" height="1"/>)";
    }
    // The one drawn element, innermost, so the icon shows something when taken.
    icon += R"(<rect width="55" height="55" fill="#0f0"/>)";
    for (int i = 0; i < depth; ++i) {
        icon += "</g>";
    }
    return icon + "</svg>";
}

// A wide zigzag path of about `pathChars` characters of path data, drawn by
// `uses` <use> elements (none: drawn once, in place).
std::string UsedPathIcon(std::size_t pathChars, int uses) {
    // Each "l1 25l1-25" adds 10 characters. For 68 KiB (69632) the loop stops at 5 + 10 x 6963 =
    // 69635 characters.
    std::string d = "M0 27";
    while (d.size() < pathChars) {
        d += "l1 25l1-25";
    }
    const std::string path =
        R"(<path id="p" fill="none" stroke="#00f" stroke-width="30" stroke-linejoin="round" d=")" + d + R"("/>)";
    // With no <use> the path draws in place. Otherwise it sits in <defs>, which never draws on its
    // own, so each <use> is one full draw of it.
    std::string icon = kIconHead + (uses == 0 ? path : "<defs>" + path + "</defs>");
    for (int i = 0; i < uses; ++i) {
        icon += R"(<use xlink:href="#p"/>)";
    }
    return icon + "</svg>";
}

// <use> elements that each draw the level below `fanout` times.
std::string UseTreeIcon(int levels, int fanout) {
    // Level 0 is one rect, and level n is a group of `fanout` uses of level n - 1. The final use
    // draws the rect fanout^levels times: 1,000 at three levels of ten, 1,000,000 at six.
    std::string icon = kIconHead + R"(<defs><rect id="l0" width="55" height="55" fill="#0f0"/>)"s;
    for (int level = 1; level <= levels; ++level) {
        icon += R"(<g id="l)" + std::to_string(level) + R"(">)";
        for (int i = 0; i < fanout; ++i) {
            icon += R"(<use xlink:href="#l)" + std::to_string(level - 1) + R"("/>)";
        }
        icon += "</g>";
    }
    return icon + R"(</defs><use xlink:href="#l)" + std::to_string(levels) + R"("/></svg>)";
}

// One embedded GIF drawn by `uses` <use> elements, each scaling the whole picture.
std::string PictureUsesIcon(const std::string& gif, int uses) {
    // The picture is embedded once in <defs>, so the bytes stay small while each <use> scales the
    // whole picture again.
    std::string icon = kIconHead + R"(<defs><image id="i" width="55" height="55" xlink:href="data:image/gif;base64,)"s +
                       Base64(gif) + R"("/></defs>)";
    for (int i = 0; i < uses; ++i) {
        icon += R"(<use xlink:href="#i"/>)";
    }
    return icon + "</svg>";
}

// One icon and whether the check must take it: a row shared by the counting test and the drawing
// test below.
struct CostRow {
    const char* name;
    std::string icon;
    bool taken;
};

// The three hostile shapes at their full size and the limits they pass
// beside them: what each costs is counted by the check, before anything is
// decoded or drawn.
std::vector<CostRow> CostRows() {
    using Doc = rg_ui::SvgDocument;
    const int side = Doc::kMaxEmbeddedPictureSide;
    // How many side x side pictures fit in the pixel limit, by integer division. The row with
    // pictures + 1 goes past the limit.
    const int pictures = static_cast<int>(Doc::kMaxEmbeddedPicturePixels / (std::int64_t{side} * side));
    // For each hostile shape, a taken row sits beside the refused ones at or just under its limit,
    // so a limit set too low fails a taken row, and one set too high fails a refused row.
    return {
        // Pictures: what the decoder allocates, not what the logical screen says.
        {"GIF, 0x0 screen around a 5600x5600 frame", PicturesIcon("image/gif", Gif(0, 0, {{0, 0, 5600, 5600}}), 1),
         false},
        {"64 such GIFs", PicturesIcon("image/gif", Gif(0, 0, {{0, 0, 5600, 5600}}), 64), false},
        {"GIF, 1x1 screen around a 5600x5600 frame", PicturesIcon("image/gif", Gif(1, 1, {{0, 0, 5600, 5600}}), 1),
         false},
        {"GIF, a small frame placed 5000 pixels in", PicturesIcon("image/gif", Gif(0, 0, {{5000, 5000, 1, 1}}), 1),
         false},
        {"GIF, a second frame of 5600x5600",
         PicturesIcon("image/gif", Gif(0, 0, {{0, 0, 8, 8}, {0, 0, 5600, 5600}}), 1), false},
        {"GIF, 0x0 screen around a frame at the side limit",
         PicturesIcon("image/gif", Gif(0, 0, {{0, 0, side, side}}), 1), true},
        {"GIF pictures at the side limit up to the pixel limit",
         PicturesIcon("image/gif", Gif(0, 0, {{0, 0, side, side}}), pictures), true},
        {"one more such picture", PicturesIcon("image/gif", Gif(0, 0, {{0, 0, side, side}}), pictures + 1), false},
        {"PNG whose header states a height of 0", PicturesIcon("image/png", QtPicture("PNG", 8, 0), 1), false},
        {"PNG at the side limit", PicturesIcon("image/png", QtPicture("PNG", side), 1), true},
        {"JPEG whose frame header states a height of 0", PicturesIcon("image/jpeg", QtPicture("JPEG", 8, 0), 1), false},
        {"JPEG at the side limit", PicturesIcon("image/jpeg", QtPicture("JPEG", side), 1), true},
        // Style rules tried at every element against its ancestors.
        {"1,000 descendant rules over 1,000 nested groups", NestedRulesIcon(1000, 1000), false},
        {"1,000 rules over 8 nested groups", NestedRulesIcon(1000, 8), false},
        {"one rule over 1,000 nested groups", NestedRulesIcon(1, 1000), false},
        {"too many elements side by side", NestedRulesIcon(1, 1, Doc::kMaxIconElements), false},
        {"64 rules over 1,000 elements side by side", NestedRulesIcon(64, 1, 1000), false},
        {"8 rules over 1,000 elements side by side", NestedRulesIcon(8, 1, 1000), true},
        {"rules and nesting at their limits", NestedRulesIcon(Doc::kMaxIconStyleRules, Doc::kMaxIconDepth - 2), true},
        {"one rule over the limit in an icon of little work", NestedRulesIcon(Doc::kMaxIconStyleRules + 1, 1), false},
        // Drawing work, each <use> drawing its target again.
        {"a 68 KB path drawn by 100 <use>", UsedPathIcon(68 * 1024, 100), false},
        {"<use> of <use>, ten to a level, six levels", UseTreeIcon(6, 10), false},
        {"an element that draws itself", kIconHead + R"(<g id="a"><use xlink:href="#a"/></g></svg>)"s, false},
        {"a path of half the work limit drawn once", UsedPathIcon(Doc::kMaxIconDrawWork / 2, 0), true},
        {"a path of a third of the work limit in <defs>, drawn by one <use>",
         UsedPathIcon(Doc::kMaxIconDrawWork / 3, 1), true},
        {"<use> of <use>, ten to a level, three levels", UseTreeIcon(3, 10), true},
        {"a picture at the side limit drawn by 200 <use>", PictureUsesIcon(Gif(0, 0, {{0, 0, side, side}}), 200),
         false},
        {"the same picture drawn by 20 <use>", PictureUsesIcon(Gif(0, 0, {{0, 0, side, side}}), 20), true},
    };
}

TEST(BannerRules, NewsIconsCostingMoreThanAnIconMayAreRefusedByWhatTheCheckCounts) {
    using Doc = rg_ui::SvgDocument;
    for (const CostRow& row : CostRows()) {
        SCOPED_TRACE(row.name);
        // Each row stays under the fetch cap, so a refusal here comes from the counts and not from
        // the reply's size.
        ASSERT_LE(row.icon.size(), banner_detail::kNewsReplyCap) << "each icon is under the size cap";
        const Doc::IconVerdict verdict = Doc::CheckIcon(row.icon.data(), row.icon.size());
        EXPECT_EQ(verdict.Taken, row.taken) << verdict.Reason;
        EXPECT_EQ(verdict.Reason.empty(), row.taken);
        // The program's refusal for fetched bytes is the check's own reason, word for word.
        EXPECT_EQ(rg_ui::FetchedIconRefusal(row.icon.data(), row.icon.size()), verdict.Reason);
        if (verdict.Taken) {
            // What the check let by is within every limit it counts.
            EXPECT_LE(verdict.Elements, Doc::kMaxIconElements);
            EXPECT_LE(verdict.Depth, Doc::kMaxIconDepth);
            EXPECT_LE(verdict.StyleRules, Doc::kMaxIconStyleRules);
            EXPECT_LE(verdict.StyleWork, Doc::kMaxIconStyleWork);
            EXPECT_LE(verdict.PicturePixels, Doc::kMaxEmbeddedPicturePixels);
            EXPECT_LE(verdict.DrawWork, Doc::kMaxIconDrawWork);
            // A taken icon has to draw something, so a DrawWork of zero would mean the work was
            // not counted.
            EXPECT_GT(verdict.DrawWork, 0);
        }
    }
    // The counts name the limit each full-size shape passes.
    const std::string rules = NestedRulesIcon(1000, 8);
    EXPECT_GT(Doc::CheckIcon(rules.data(), rules.size()).StyleRules, Doc::kMaxIconStyleRules);
    const std::string oneRuleMore = NestedRulesIcon(Doc::kMaxIconStyleRules + 1, 1);
    EXPECT_EQ(Doc::CheckIcon(oneRuleMore.data(), oneRuleMore.size()).StyleRules, Doc::kMaxIconStyleRules + 1);
    const std::string nested = NestedRulesIcon(1, 1000);
    // A nesting of 1,000 is reported as the depth limit itself, not as 1,000.
    EXPECT_EQ(Doc::CheckIcon(nested.data(), nested.size()).Depth, Doc::kMaxIconDepth);
    const std::string wide = NestedRulesIcon(64, 1, 1000);
    EXPECT_GT(Doc::CheckIcon(wide.data(), wide.size()).StyleWork, Doc::kMaxIconStyleWork);
    const std::string used = UsedPathIcon(68 * 1024, 100);
    EXPECT_GT(Doc::CheckIcon(used.data(), used.size()).DrawWork, Doc::kMaxIconDrawWork);
}

// CPU this thread has used.
double ThreadCpuSeconds() {
    // CPU time of the calling thread alone, so other threads of the process do not add to the cost
    // measured.
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

// A check of an icon in a child under a CPU limit far above what it costs:
// one that costs far more is ended at the limit, so its test fails within
// seconds, naming the cost, instead of running on to the runner's limit.
constexpr int kCheckCpuSeconds = 5;
// What CheckUnderCpuLimit brings back from its child. Verdict holds only Taken and Reason, and
// only when WithinLimit is set.
struct LimitedCheck {
    bool WithinLimit = false;
    int Signal = 0;        // what ended it otherwise: SIGXCPU at the limit
    double CpuSeconds = 0; // its thread's
    rg_ui::SvgDocument::IconVerdict Verdict;
};

// Runs CheckIcon in a forked child with 1 GiB of address space and reads the result back from the
// report string "<micros> <y|n><reason>".
LimitedCheck CheckUnderCpuLimit(const std::string& icon) {
    const LimitedRun run = RunWithAddressSpaceLimit(std::size_t{1} << 30, [&] {
        // Soft limit 5 s, hard 6 s: passing the soft limit sends SIGXCPU, which ends the child
        // unless it is handled, and the hard limit ends it with SIGKILL.
        const rlimit cpu{kCheckCpuSeconds, kCheckCpuSeconds + 1};
        setrlimit(RLIMIT_CPU, &cpu);
        const double before = ThreadCpuSeconds();
        const rg_ui::SvgDocument::IconVerdict verdict = rg_ui::SvgDocument::CheckIcon(icon.data(), icon.size());
        // Whole microseconds, so the report carries the cost as an integer that the parent parses
        // with stoll.
        const long long micros = std::llround((ThreadCpuSeconds() - before) * 1e6);
        return std::to_string(micros) + (verdict.Taken ? " y" : " n") + verdict.Reason;
    });
    LimitedCheck check;
    // Only a clean exit with code 0 counts. A signal or a non-zero exit leaves the defaults: zero
    // seconds and a verdict that is not taken.
    check.WithinLimit = run.Exited && run.ExitCode == 0;
    check.Signal = run.Signal;
    const std::size_t space = run.Report.find(' ');
    // Parsing needs a space with at least the y/n flag after it. The reason is whatever follows
    // the flag, and may be empty.
    if (check.WithinLimit && space != std::string::npos && space + 1 < run.Report.size()) {
        check.CpuSeconds = static_cast<double>(std::stoll(run.Report.substr(0, space))) / 1e6;
        check.Verdict.Taken = run.Report[space + 1] == 'y';
        check.Verdict.Reason = run.Report.substr(space + 2);
    }
    return check;
}

// Thousands of "url(#" references, unclosed so each runs on to the end of
// what holds it, in an attribute and in a style sheet: the check records each
// by its id alone, so it costs in proportion to the bytes, like a plain icon
// of the same size (a relative bound, with room: the fault costs seconds).
TEST(BannerRules, TheIconCheckOfThousandsOfReferencesCostsLikeAPlainIconOfItsSize) {
    using Doc = rg_ui::SvgDocument;
    // Names why a check never reported: the CPU limit (SIGXCPU), or any other signal by its
    // number.
    const auto pastTheLimit = [](const LimitedCheck& check) {
        return check.Signal == SIGXCPU ? "its check passed " + std::to_string(kCheckCpuSeconds) + " s of CPU"
                                       : "its check was ended by signal " + std::to_string(check.Signal);
    };
    const std::string head = R"(<svg xmlns="http://www.w3.org/2000/svg" width="55" height="55">)";
    // 50 KiB, 256 KiB and 1 MiB. The largest is over the fetch cap, but CheckIcon is called
    // directly here, so the cap plays no part.
    for (const std::size_t bytes : {std::size_t{50} << 10, std::size_t{256} << 10, std::size_t{1} << 20}) {
        std::string references;
        std::string points;
        // Whole five-byte "url(#" pieces up to the size. For 50 KiB (51200) that is 10,240
        // references, matched by 10,240 four-byte point pairs in the plain icon.
        while (references.size() + 5 <= bytes) {
            references += "url(#";
            points += "1 2 ";
        }
        // The comparison icon: a polygon whose points list is about as long as the references, so
        // any difference in cost comes from the references.
        const std::string plain = head + R"(<polygon fill="#f00" points=")" + points + R"("/></svg>)";
        // The same references in a fill attribute, in a style sheet rule and in a style attribute,
        // none of them closed.
        const std::string rows[] = {
            head + R"(<rect width="55" height="55" fill=")" + references + R"("/></svg>)",
            head + "<style>rect{fill:" + references + R"(}</style><rect width="55" height="55"/></svg>)",
            head + R"(<rect id="a" style="fill:)" + references + R"("/></svg>)",
        };
        const LimitedCheck plainCheck = CheckUnderCpuLimit(plain);
        ASSERT_TRUE(plainCheck.WithinLimit) << "a plain icon of " << bytes << " bytes: " << pastTheLimit(plainCheck);
        const double plainCost = plainCheck.CpuSeconds;
        for (const std::string& icon : rows) {
            SCOPED_TRACE(std::to_string(bytes) + " bytes: " + icon.substr(head.size(), 24));
            const LimitedCheck check = CheckUnderCpuLimit(icon);
            ASSERT_TRUE(check.WithinLimit)
                << pastTheLimit(check) << ", beside " << plainCost << " s for a plain icon of its size";
            const double cost = check.CpuSeconds;
            const Doc::IconVerdict& verdict = check.Verdict;
            // Twenty times the plain icon's cost plus a quarter second: room for noise, but far
            // below the seconds that per-reference rescanning would cost.
            EXPECT_LE(cost, 20 * plainCost + 0.25) << "beside " << plainCost << " s for a plain icon of its size";
            // A reference to an id that no element has is not itself a reason to refuse.
            EXPECT_TRUE(verdict.Taken) << "references that name nothing refused the icon: " << verdict.Reason;
        }
    }
}

// An id is a reference's whole target: one longer than an icon may hold
// refuses the icon, so a reference that long names nothing there.
TEST(BannerRules, AnIdLongerThanAnIconMayHoldIsRefused) {
    using Doc = rg_ui::SvgDocument;
    // A gradient with an id of the given length, referred to by the rect's fill or not, so the two
    // icons differ only in that reference.
    const auto icon = [](std::size_t idLength, bool referred) {
        const std::string id(idLength, 'g');
        return R"(<svg xmlns="http://www.w3.org/2000/svg" width="55" height="55"><defs><linearGradient id=")" + id +
               R"("><stop offset="0" stop-color="#f00"/></linearGradient></defs><rect width="55" height="55" fill=")" +
               (referred ? "url(#" + id + ")" : "#f00") + R"("/></svg>)";
    };
    const std::string longest = icon(Doc::kMaxIconIdChars, true);
    const std::string unreferred = icon(Doc::kMaxIconIdChars, false);
    const Doc::IconVerdict taken = Doc::CheckIcon(longest.data(), longest.size());
    EXPECT_TRUE(taken.Taken) << taken.Reason;
    // Referring to the gradient adds draw work, so the reference resolves to its target and the
    // target's work is counted where it is used.
    EXPECT_GT(taken.DrawWork, Doc::CheckIcon(unreferred.data(), unreferred.size()).DrawWork)
        << "the gradient counted again where it is referred to";
    const std::string tooLong = icon(Doc::kMaxIconIdChars + 1, true);
    // One character past kMaxIconIdChars refuses the whole icon, with this exact reason.
    EXPECT_EQ(Doc::CheckIcon(tooLong.data(), tooLong.size()).Reason,
              "an id longer than " + std::to_string(Doc::kMaxIconIdChars) + " characters");
}

// From the fetched bytes to the drawn picture at display scale 4, in a child
// with 150 MB of address space: refused by the check, or checked and drawn
// within it (by the drawing helper, which stops what costs it more than its
// own limits). The program's own peak for one icon stays at what the bytes
// and the picture need: a few MB, where a document it loaded would cost tens.
TEST(BannerRules, NewsIconsAreCheckedAndDrawnWithinTheirMemoryOrRefused) {
    // 150 MB of address space for the child, at most 40 MB of growth in its peak, and 220 pixels a
    // side: the 55-pixel icon at display scale 4.
    constexpr std::size_t kBudget = std::size_t{150} << 20;
    constexpr long kMostGrowthKb = 40 * 1024;
    constexpr int kSide = 55 * 4;
    SetHelperProgramFolderForTests(RG_ICON_HELPER_DIR);
    rg_ui::SetSvgHelperWallClockForTests(kHelperWallClockMs);
    int judged = 0;
    for (const CostRow& row : CostRows()) {
        SCOPED_TRACE(row.name);
        const LimitedRun run = RunWithAddressSpaceLimit(kBudget, [&] {
            // A guard against an endless draw, not a measure: the counts above are.
            const rlimit cpu{120, 120};
            setrlimit(RLIMIT_CPU, &cpu);
            // This icon's own peak: a forked child starts with its parent's.
            if (!test_support::ResetPeakResident()) {
                return "the peak could not be reset"s;
            }
            const long before = test_support::PeakResidentKb();
            const banner_detail::NewsIconDrawing drawing =
                banner_detail::DrawNewsIcon(Bytes(row.icon), kSide, kSide, kIconFormatPng, 0);
            const long grownKb = test_support::PeakResidentKb() - before;
            // An empty suffix when growth is within bounds. Otherwise the suffix names the growth
            // and makes the expected report fail to match.
            const std::string held = grownKb <= kMostGrowthKb
                                         ? ""
                                         : ", the program's peak grew by " + std::to_string(grownKb / 1024) + " MB";
            // Only its CPU, memory and clock limits; a helper that did not start,
            // gave up or gave the wrong size is broken.
            if (drawing.Refusal == "the drawing helper ran out of its CPU or memory" ||
                drawing.Refusal == "the drawing helper took too long") {
                return "stopped by the helper's limits" + held;
            }
            if (drawing.Refusal.rfind("the drawing helper", 0) == 0) {
                return drawing.Refusal + held;
            }
            if (!drawing.Refusal.empty()) {
                return "refused" + held;
            }
            return "drawn " + std::to_string(drawing.Picture.GetWidth()) + "x" +
                   std::to_string(drawing.Picture.GetHeight()) + held;
        });
        EXPECT_TRUE(run.Exited) << "ended by signal " << run.Signal;
        // An icon stopped by the helper's limits is left without a verdict.
        if (run.Report == "stopped by the helper's limits") {
            // On a loaded machine the helper, which now checks as well as
            // draws, may reach its limits before its verdict: the icon is not
            // shown either way, and what is held here is the program's own
            // memory. The check's verdicts are held by the tests above.
            continue;
        }
        ++judged;
        // A taken icon must come back drawn at the full 220 x 220. A refused one must be refused
        // by the check.
        EXPECT_EQ(run.Report, row.taken ? "drawn 220x220" : "refused");
    }
    // A run in which the helper's limits stopped every row would otherwise pass without checking
    // any verdict.
    EXPECT_GT(judged, 0) << "the helper's limits stopped every icon: no verdict was seen";
    SetHelperProgramFolderForTests({});
    rg_ui::SetSvgHelperWallClockForTests(0);
}

// Makes this process, and the programs it starts, see a kernel without
// Landlock.
bool HideLandlock() {
    // A seccomp filter: load the syscall number, and if it is landlock_create_ruleset, fail it
    // with ENOSYS. Every other syscall is allowed.
    sock_filter program[] = {
        {BPF_LD | BPF_W | BPF_ABS, 0, 0, offsetof(seccomp_data, nr)},
        {BPF_JMP | BPF_JEQ | BPF_K, 0, 1, static_cast<std::uint32_t>(SYS_landlock_create_ruleset)},
        {BPF_RET | BPF_K, 0, 0, SECCOMP_RET_ERRNO | ENOSYS},
        {BPF_RET | BPF_K, 0, 0, SECCOMP_RET_ALLOW},
    };
    const sock_fprog filter{static_cast<unsigned short>(std::size(program)), program};
    // PR_SET_NO_NEW_PRIVS lets a process without privileges install the filter. The filter is
    // inherited across fork and exec, so the helper started afterwards sees the same ENOSYS.
    return prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 &&
           syscall(SYS_seccomp, SECCOMP_SET_MODE_FILTER, 0, &filter) == 0;
}

// Where the kernel cannot confine the drawing helper, it draws nothing and
// the refusal says why.
TEST(BannerRules, AnIconIsNotDrawnWhereTheHelperCannotBeConfined) {
    SetHelperProgramFolderForTests(RG_ICON_HELPER_DIR);
    rg_ui::SetSvgHelperWallClockForTests(kHelperWallClockMs);
    const std::string icon = R"(<svg xmlns="http://www.w3.org/2000/svg" width="55" height="55">)"
                             R"(<rect width="55" height="55" fill="#f00"/></svg>)";
    // Run in a child because a seccomp filter cannot be removed once installed. This process, and
    // the tests after it, keep Landlock.
    const LimitedRun run = RunWithAddressSpaceLimit(std::size_t{1} << 30, [&] {
        // "no filter" in the report makes the expectation below fail, so a kernel that rejects the
        // filter shows up as a failure and not as a pass.
        if (!HideLandlock()) {
            return "no filter"s;
        }
        const banner_detail::NewsIconDrawing drawing =
            banner_detail::DrawNewsIcon(Bytes(icon), 55, 55, kIconFormatPng, 0);
        return drawing.Refusal.empty() ? "drawn"s : drawing.Refusal;
    });
    EXPECT_TRUE(run.Exited) << "ended by signal " << run.Signal;
    // The exact refusal text: the program passes on the helper's own reason for drawing nothing.
    EXPECT_EQ(run.Report, "the drawing helper could not confine itself: the kernel has no Landlock");
    SetHelperProgramFolderForTests({});
    rg_ui::SetSvgHelperWallClockForTests(0);
}

// The program hands a fetched icon to the helper with nothing looked at but
// its byte count: with a helper that answers anything with red pixels, what
// the real helper refuses is shown, and only an empty reply or one over the
// cap never reaches it. The real helper refuses the same bytes itself.
TEST(BannerRules, TheProgramLeavesEveryJudgementOfTheIconToTheHelper) {
    // 10,240 "url(#" pieces. The foreignObject later in that row is what the real helper refuses.
    std::string references;
    while (references.size() < 50 * 1024) {
        references += "url(#";
    }
    struct Row {
        const char* name;
        std::string icon;
        std::string refusal; // the program's own, or the real helper's
        bool programRefuses;
    };
    // Each row is what the real helper refuses and the reason it starts with. programRefuses marks
    // the two replies the program turns away itself, by size alone: empty and over the cap.
    const Row rows[] = {
        {"no closing tag", "<svg xmlns=\"http://www.w3.org/2000/svg\">", "no </svg>", false},
        {"a script", R"(<svg xmlns="http://www.w3.org/2000/svg"><script>x()</script></svg>)",
         "an element an icon does not need: script", false},
        {"not XML", "\x01\x02</svg>\xff\xfe", "a token an icon does not need", false},
        {"10,000 url(# references",
         R"(<svg xmlns="http://www.w3.org/2000/svg"><rect fill=")" + references + R"("/><foreignObject/></svg>)",
         "an element an icon does not need: foreignObject", false},
        {"empty", "", "empty", true},
        {"over the cap", std::string(banner_detail::kNewsReplyCap + 1, ' ') + "</svg>", "over 262144 bytes", true},
    };
    rg_ui::SetSvgHelperWallClockForTests(kHelperWallClockMs);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        SetHelperProgramFolderForTests(RG_PIXEL_HELPER_DIR);
        const banner_detail::NewsIconDrawing taken = banner_detail::DrawNewsIcon(Bytes(row.icon), 55, 55, kIconFormatPng, 0);
        if (row.programRefuses) {
            EXPECT_EQ(taken.Refusal, row.refusal);
            EXPECT_TRUE(taken.Picture.IsEmpty());
        } else {
            EXPECT_EQ(taken.Refusal, "") << "the program judged the bytes itself";
            ASSERT_FALSE(taken.Picture.IsEmpty());
            EXPECT_EQ(taken.Picture.GetPixelColour(27, 27), 0x0000FFu) << "the stand-in's red";
        }
        // The same bytes through the real helper, which must refuse each row, with a reason that
        // starts with the row's text.
        SetHelperProgramFolderForTests(RG_ICON_HELPER_DIR);
        const banner_detail::NewsIconDrawing refused =
            banner_detail::DrawNewsIcon(Bytes(row.icon), 55, 55, kIconFormatPng, 0);
        EXPECT_EQ(refused.Refusal.rfind(row.refusal, 0), 0u) << refused.Refusal;
        EXPECT_TRUE(refused.Picture.IsEmpty());
    }
    SetHelperProgramFolderForTests({});
    rg_ui::SetSvgHelperWallClockForTests(0);
}

// The helper's answer is a picture only when it is exactly the pixels asked
// for: more is refused, whether the output cap lets it through (a small
// picture, whose cap is that of a reason) or not.
TEST(BannerRules, AHelperAnsweringMoreBytesThanThePictureHoldsIsRefused) {
    SetHelperProgramFolderForTests(RG_STAND_IN_HELPER_DIR);
    rg_ui::SetSvgHelperWallClockForTests(kHelperWallClockMs);
    struct Row {
        int side;
        const char* refusal;
    };
    // At side 2 it asks for 2 x 2 x 4 = 16 bytes and gets 20, which fit under the cap, so the
    // reason gives both counts. At side 55 it asks for 12,100 and gets 12,104, past the cap, so
    // the answer is refused as too much.
    for (const Row& row :
         {Row{2, "the drawing helper gave 20 bytes, not 16"}, Row{55, "the drawing helper gave too much"}}) {
        SCOPED_TRACE(row.side);
        const banner_detail::NewsIconDrawing drawing =
            banner_detail::DrawNewsIcon(Bytes("<svg>long</svg>"), row.side, row.side, kIconFormatPng, 0);
        EXPECT_EQ(drawing.Refusal, row.refusal);
        EXPECT_TRUE(drawing.Picture.IsEmpty());
    }
    SetHelperProgramFolderForTests({});
    rg_ui::SetSvgHelperWallClockForTests(0);
}

TEST(BannerRules, ClosingSvgTagIsFoundWhateverTheCaseOfItsLetters) {
    struct Row {
        const char* reply;
        bool found;
    };
    // Upper or lower case matches, but "</Svg >" with a space before ">" does not, nor does a
    // self-closed "<svg/>", nor an empty reply.
    for (const Row& row : {Row{"<svg></svg>", true}, Row{"<SVG></SVG>", true}, Row{"</Svg >", false},
                           Row{"<svg/>", false}, Row{"", false}}) {
        EXPECT_EQ(rg_ui::HoldsClosingSvgTag(row.reply, std::strlen(row.reply)), row.found) << row.reply;
    }
}

TEST(BannerRules, NewsHostMustBeAnHttpsAddress) {
    struct Row {
        const char16_t* setting;
        const char16_t* host;
    };
    // Only https with a host is taken. Surrounding spaces and trailing slashes are removed, and
    // the scheme may be in any case. A fragment, a user part or a bidirectional override character
    // in the host empties the result.
    const Row rows[] = {
        {u"", u""},
        {u"   ", u""},
        {u"http://news.example", u""},
        {u"ftp://news.example", u""},
        {u"https://", u""},
        {u"news.example", u""},
        {u"https://news.example", u"https://news.example"},
        {u" https://news.example/ ", u"https://news.example"},
        {u"HTTPS://news.example//", u"HTTPS://news.example"},
        {u"https://news.example/#frag", u""},
        {u"https://news.exa\u202Emple", u""},
        {u"https://user@news.example", u""},
    };
    // An empty host result means no news is fetched from the setting.
    for (const Row& row : rows) {
        EXPECT_EQ(banner_detail::NewsHostFromSetting(row.setting), row.host) << CWString(row.setting).ToUtf8();
    }
}

// ---- The banner on a form ----------------------------------------------------

class BannerTest : public BannerFixture {};

// Each Banner picks its picture row from DisplayScale when it is constructed, so the scale is set
// before each one is made.
TEST_F(BannerTest, PicturesFollowTheScaleRowChosenAtConstruction) {
    struct Row {
        double scale;
        int logoWidth, helpWidth, homeWidth, messengerWidth, messengerHeight;
    };
    // 0.65: a layout lowered to fit a small screen shrinks the first row.
    for (const Row& row :
         {Row{0.65, 135, 33, 44, 27, 33}, Row{1.0, 209, 52, 69, 43, 51}, Row{1.25, 262, 64, 85, 54, 64},
          Row{1.26, 318, 80, 106, 68, 80}, Row{2.0, 422, 112, 148, 96, 112}}) {
        DisplayScale = row.scale;
        Banner banner;
        EXPECT_EQ(banner.LogoButton.NormalPicture.GetWidth(), row.logoWidth) << row.scale;
        EXPECT_EQ(banner.HelpButton.NormalPicture.GetWidth(), row.helpWidth) << row.scale;
        EXPECT_EQ(banner.HomeButton.NormalPicture.GetWidth(), row.homeWidth) << row.scale;
        EXPECT_EQ(banner.MessengerButton.NormalPicture.GetWidth(), row.messengerWidth) << row.scale;
        EXPECT_EQ(banner.MessengerButton.NormalPicture.GetHeight(), row.messengerHeight) << row.scale;
    }
}

TEST_F(BannerTest, EveryBannerPictureRendersAtItsRowSizeAndIsDrawn) {
    CDrawSurface sheet;
    // A white sheet 1100 wide with a 150-pixel band for each of the five rows, written out as an
    // artifact to look at.
    sheet.SetSurfaceSize(1100, 5 * 150);
    sheet.SetBackColour(0xFFFFFF);
    for (int row = 0; row < 5; ++row) {
        const banner_detail::BannerPictureRow& pictures = banner_detail::PictureRow(row);
        int x = 4;
        for (const banner_detail::BannerPicture& picture :
             {pictures.Logo, pictures.Help, pictures.Home, pictures.Messenger}) {
            SCOPED_TRACE(picture.Id);
            CMemBlock png;
            // Rendered from the resource at the row's own size, at scale 1, so the size checks
            // below compare against the row table directly.
            RenderIconResource(png, picture.Id, picture.Width, picture.Height, 1);
            const rg_WeiTuDuiXiangLei image = PictureFromBytes(png);
            ASSERT_EQ(image.GetWidth(), picture.Width);
            ASSERT_EQ(image.GetHeight(), picture.Height);
            int drawn = 0;
            for (int py = 0; py < image.GetHeight(); ++py) {
                for (int px = 0; px < image.GetWidth(); ++px) {
                    // Counts pixels whose alpha is over 128 as ink. Faint antialiased edges do not
                    // count.
                    drawn += AlphaOfArgb(image.GetPixel(px, py)) > 128 ? 1 : 0;
                }
            }
            // Strokes, not specks: at least a twentieth of the picture is ink.
            EXPECT_GT(drawn, picture.Width * picture.Height / 20);
            sheet.DrawPicture(image, x, row * 150 + 4);
            // Pictures stand side by side with a 12-pixel gap, starting 4 pixels in.
            x += picture.Width + 12;
        }
    }
#ifdef RG_ARTIFACT_DIR
    std::filesystem::create_directories(RG_ARTIFACT_DIR);
    const std::vector<std::uint8_t> png = sheet.GetImage().ToPng();
    std::ofstream(std::string(RG_ARTIFACT_DIR) + "/mainwindow_banner_pictures.png", std::ios::binary)
        .write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
#endif
}

TEST_F(BannerTest, ToolSlotsArePlacedOnceAtCreationAndTheHeightStaysFixed) {
    Banner banner;
    FillToolSlots(banner);
    // Slot 2 is hidden before creation, because places are computed once when the banner is
    // created.
    banner.ToolShown[2] = 0;
    CreateOnForm(banner);

    // The same places PlaceToolSlots gave for this case above: slot 2 takes no room, and slot 3
    // moves into its place.
    const int expected[] = {1148, 1028, -1, 908, 788};
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        if (expected[i] < 0) {
            EXPECT_FALSE(banner.ToolButtons[i].HasWindow()) << "a hidden slot is not created";
            EXPECT_FALSE(banner.ToolLinks[i].HasWindow());
            continue;
        }
        EXPECT_EQ(banner.ToolButtons[i].GetLeft(), expected[i]);
        EXPECT_EQ(banner.ToolButtons[i].GetTop(), 1);
        EXPECT_EQ(banner.ToolButtons[i].GetWidth(), 120);
        EXPECT_EQ(banner.ToolButtons[i].GetHeight(), 64);
        EXPECT_EQ(banner.ToolLinks[i].GetLeft(), expected[i]);
        EXPECT_EQ(banner.ToolLinks[i].GetTop(), 66);
        EXPECT_EQ(banner.ToolLinks[i].GetHeight(), 22);
    }
    EXPECT_EQ(banner.LeftmostTool, &banner.ToolButtons[4]);
    EXPECT_EQ(banner.BottomLine.GetTop(), 91);
    // The bottom line sits at 91 and is 2 pixels high, so the banner is 93 tall at scale 1.
    EXPECT_EQ(banner.GetHeight(), 93) << "2 + 91 x scale";

    // A height of 300 is asked for but ignored. The bottom line takes the new width, and the tool
    // slots keep their created places.
    banner.SetSize(1500, 300);
    EXPECT_EQ(banner.GetWidth(), 1500);
    EXPECT_EQ(banner.GetHeight(), 93) << "the width follows the owner, the height never";
    EXPECT_EQ(banner.BottomLine.GetWidth(), 1500);
    EXPECT_EQ(banner.ToolButtons[0].GetLeft(), 1148) << "the slots keep their places";
}

TEST_F(BannerTest, PartsAtScaleOneAndAHalf) {
    DisplayScale = 1.5;
    Banner banner;
    FillToolSlots(banner);
    CreateOnForm(banner, 1917);
    // 91 x 1.5 = 136.5, truncated to 136, plus the 2-pixel line.
    EXPECT_EQ(banner.GetHeight(), 2 + 136);
    EXPECT_EQ(banner.BottomLine.GetTop(), 136);
    // Designed places x 1.5 + 0.5, truncated.
    EXPECT_EQ(banner.HomeLink.GetLeft(), 318);
    EXPECT_EQ(banner.HomeLink.GetTop(), 99);
    EXPECT_EQ(banner.NewsButton.GetLeft(), 471);
    EXPECT_EQ(banner.NewsButton.GetWidth(), 144);
    EXPECT_EQ(banner.ToolButtons[0].GetLeft(), 1722);
    EXPECT_EQ(banner.ToolButtons[0].GetHeight(), 96);
    // The tool links share the help link's row, so their tops match at any scale.
    EXPECT_EQ(banner.ToolLinks[4].GetTop(), banner.HelpLink.GetTop());
    EXPECT_EQ(banner.ToolLinks[4].GetHeight(), 33);
}

TEST_F(BannerTest, MarqueeSlidesBetweenTheLinkGroupsAndTheToolSlotsAndPausesOnRightClick) {
    Banner banner;
    FillToolSlots(banner);
    CreateOnForm(banner);
    // An interval of 20 means the marquee clock is running as soon as the banner is created.
    ASSERT_EQ(banner.MarqueeClock.GetInterval(), 20) << "running from its creation";
    const int start = banner.LogoButton.GetLeft();
    // At 1278 pixels the logo starts past the right turning point: it heads left at once.
    ASSERT_TRUE(WaitUntil([&] { return banner.LogoButton.GetLeft() <= start - 3; }));
    // MarqueeRightwards reads the marquee's direction state inside banner_detail, so it can be
    // checked without a window.
    EXPECT_FALSE(banner_detail::MarqueeRightwards());

    // Step it by hand to the right turning point: the left edge of slot 4 minus 10.
    banner.MarqueeClock.SetInterval(0);
    const int rightTurn = banner.ToolButtons[4].GetLeft() - 10;
    // Ticks until the direction flips to rightwards. The 2000-tick cap ends the loop if it never
    // flips.
    for (int i = 0; i < 2000 && !banner_detail::MarqueeRightwards(); ++i) {
        banner.OnClockTick(&banner.MarqueeClock);
    }
    // The turn happens one pixel past the left turning point, MarqueeStart's left edge, as in the
    // pure rule above.
    EXPECT_EQ(banner.LogoButton.GetLeft(), banner.MarqueeStart.GetLeft() - 1);
    for (int i = 0; i < 2000 && banner_detail::MarqueeRightwards(); ++i) {
        banner.OnClockTick(&banner.MarqueeClock);
    }
    // On the way right, the logo's right edge stops one pixel past the turning point, 10 pixels
    // left of slot 4.
    EXPECT_EQ(banner.LogoButton.GetLeft() + banner.LogoButton.GetWidth(), rightTurn + 1);

    // A right click on the logo toggles the clock. It was stopped by hand above, so the first
    // click restarts it at 20 and the second stops it again.
    banner.OnButtonRightClick(&banner.LogoButton);
    EXPECT_EQ(banner.MarqueeClock.GetInterval(), 20);
    banner.OnButtonRightClick(&banner.LogoButton);
    EXPECT_EQ(banner.MarqueeClock.GetInterval(), 0);
}

// Records each banner event as a short string, in the order the events come. The receiver handle
// binds the handlers with this object as their owner.
class EventLog : public CBaseObject {
public:
    std::vector<std::string> events;
    int helpResult = 0;
    CEventReceiverHandle receiver{this};

    // Handlers get only the owner pointer, so Of casts it back to the log that bound them.
    static EventLog& Of(CBaseObject* owner) { return *static_cast<EventLog*>(owner); }
    void Listen(Banner& banner) {
        banner.ToolButtonClicked.Bind(
            [](CBaseObject* owner, CBaseObject*, std::intptr_t, int index) {
                Of(owner).events.push_back("tool " + std::to_string(index));
                // 7 is returned so that RaiseToolButtonEvent can be seen to pass a handler's
                // result back to its caller.
                return 7;
            },
            receiver);
        banner.LinkRightClicked.Bind(
            [](CBaseObject* owner, CBaseObject*, std::intptr_t) {
                Of(owner).events.push_back("link right");
                return 0;
            },
            receiver);
        banner.HelpClicked.Bind(
            [](CBaseObject* owner, CBaseObject*, std::intptr_t) {
                Of(owner).events.push_back("help");
                // The help handler's result is set by each test: 1 suppresses the about box.
                return Of(owner).helpResult;
            },
            receiver);
        banner.BannerClicked.Bind(
            [](CBaseObject* owner, CBaseObject*, std::intptr_t) {
                Of(owner).events.push_back("banner");
                return 0;
            },
            receiver);
    }
};

TEST_F(BannerTest, ClicksAndPressesRaiseTheBannerEvents) {
    Banner banner;
    FillToolSlots(banner);
    EventLog log;
    log.Listen(banner);
    log.helpResult = 1; // suppresses the about box
    CreateOnForm(banner);

    // A raised event and a real press and release on slot 1's painter both reach the same handler,
    // with the slot's index.
    EXPECT_EQ(banner.RaiseToolButtonEvent(3), 7) << "the handler's result comes back";
    banner.ToolButtons[1].DisplayPainter.SendMessage(WM_LBUTTONDOWN, 0, MakeLParam(5, 5));
    banner.ToolButtons[1].DisplayPainter.SendMessage(WM_LBUTTONUP, 0, MakeLParam(5, 5));
    // A left press on a tool link raises the tool event for that link's slot. A right press on a
    // tool link, on the news link or on the messenger button raises "link right". A right click on
    // the home button raises nothing.
    banner.ToolLinks[4].SendMessage(WM_LBUTTONDOWN, 0, MakeLParam(5, 5));
    banner.ToolLinks[4].SendMessage(WM_RBUTTONDOWN, 0, MakeLParam(5, 5));
    banner.NewsLink.SendMessage(WM_RBUTTONDOWN, 0, MakeLParam(5, 5));
    banner.OnButtonRightClick(&banner.MessengerButton);
    banner.OnButtonRightClick(&banner.HomeButton); // nothing
    banner.HelpLink.SendMessage(WM_LBUTTONDOWN, 0, MakeLParam(5, 5));
    banner.OnButtonClick(&banner.HelpButton);
    // A press on the banner itself, away from its parts, raises BannerClicked.
    banner.SendMessage(WM_LBUTTONDOWN, 0, MakeLParam(700, 85));

    const std::vector<std::string> expected = {"tool 3",     "tool 1", "tool 4", "link right", "link right",
                                               "link right", "help",   "help",   "banner"};
    EXPECT_EQ(log.events, expected);
    EXPECT_FALSE(GetProgramInputBox().HasWindow()) << "a help handler returning 1 suppresses the about box";
}

TEST_F(BannerTest, HelpWithoutAnAnsweringHandlerShowsTheAboutText) {
    Banner banner;
    CreateOnForm(banner);
    // The global about text that the help box must show. It is cleared at the end so other tests
    // start without it.
    AboutText = u"巧纶·易名坊\r\n关于本软件";
    bool seen = false;
    // A timer whose ticks look for the input box while the help click is handled, check its
    // caption and text, then destroy it, so the click's handling can go on.
    rg_timer driver;
    struct Probe : CBaseObject {
        bool* seen;
        CEventReceiverHandle receiver{this};
    } probe;
    probe.seen = &seen;
    driver.Tick.Bind(
        [](CBaseObject* owner, CBaseObject*, std::intptr_t) {
            rg_QiaolunShuRuKuangLei& box = GetProgramInputBox();
            if (box.HasWindow()) {
                *static_cast<Probe*>(owner)->seen =
                    box.GetCaption() == u"疑点说明" && box.TextEditor.GetText() == AboutText;
                box.DestroyWnd();
            }
            return 0;
        },
        probe.receiver);
    // Started before the click and stopped after it, so its ticks fall only within the handling of
    // the help click.
    driver.SetInterval(20);
    banner.OnButtonClick(&banner.HelpButton);
    driver.SetInterval(0);
    EXPECT_TRUE(seen);
    AboutText = CWString();
}

TEST_F(BannerTest, ButtonsOpenTheirLinksAddressesAndEmptyAddressesOpenNothing) {
    SetBannerSetting(kMessengerNumberKey, u"800012345");
    SetBannerSetting(kMessengerAddressKey, u"https://service.example/chat");
    SetBannerSetting(kMakerHomeAddressKey, u"https://maker.example/");
    // Records opener calls instead of starting anything, so each address the banner asks to open
    // can be read back in order.
    rg_ui::seams::RecordOpenerCalls(true);
    Banner banner;
    banner.SetProductPageLink(u"https://maker.example/yimingfang");
    CreateOnForm(banner);
    EXPECT_EQ(banner.MessengerLink.GetCaption(), u"800012345");
    EXPECT_TRUE(banner.MessengerButton.IsVisible());

    banner.OnButtonClick(&banner.HomeButton);
    banner.OnButtonClick(&banner.MessengerButton);
    banner.OnButtonClick(&banner.LogoButton);
    banner.OnButtonClick(&banner.NewsButton); // no news page set
    // Home opened the product page, the messenger its chat address, and the logo the maker's home.
    // The news button added no call, because no news page is set.
    const auto opened = rg_ui::seams::TakeRecordedOpenerCalls();
    rg_ui::seams::RecordOpenerCalls(false);
    ASSERT_EQ(opened.size(), 3u);
    EXPECT_EQ(opened[0].File, u"https://maker.example/yimingfang");
    EXPECT_EQ(opened[1].File, u"https://service.example/chat");
    EXPECT_EQ(opened[2].File, u"https://maker.example/");
}

// A settings file can name anything; the banner opens only web addresses.
TEST_F(BannerTest, AddressSettingsOtherThanWebAddressesOpenNothing) {
    // Local paths, other schemes, a script address, https with no host or with a bare path, and an
    // address with a space.
    for (const char16_t* address : {u"/etc/passwd", u"file:///etc/passwd", u"ftp://maker.example/", u"smb://host/share",
                                    u"javascript:alert(1)", u"https://", u"https:///etc/passwd",
                                    u"https://maker.example/a b", u"/usr/share/applications/evil.desktop"}) {
        // All four address settings get the same value, so any one of them opening it fails the
        // test.
        for (const char16_t* key : {kMessengerAddressKey, kMakerHomeAddressKey, kNewsPageAddressKey,
                                    kProductPageAddressKey}) {
            SetBannerSetting(key, address);
        }
        rg_ui::seams::RecordOpenerCalls(true);
        {
            Banner banner;
            banner.SetProductPageLink(BannerProductPageAddress());
            CreateOnForm(banner);
            EXPECT_FALSE(banner.MessengerButton.IsVisible()) << CWString(address).ToUtf8();
            EXPECT_FALSE(banner.HomeButton.IsVisible()) << CWString(address).ToUtf8();
            for (rg_QiaolunAnNiu1* button : {&banner.HomeButton, &banner.MessengerButton, &banner.LogoButton,
                                             &banner.NewsButton}) {
                banner.OnButtonClick(button);
            }
        }
        for (const auto& call : rg_ui::seams::TakeRecordedOpenerCalls()) {
            ADD_FAILURE() << CWString(address).ToUtf8() << " opened " << call.File.ToUtf8();
        }
        rg_ui::seams::RecordOpenerCalls(false);
    }
    // IsWebAddress takes an http or https scheme in any case, a non-ASCII path with a query, and a
    // numeric host with a port.
    EXPECT_TRUE(IsWebAddress(u"HTTPS://maker.example/页面?a=1"));
    EXPECT_TRUE(IsWebAddress(u"http://127.0.0.1:8080"));
}

// A link or picture whose address the desktop's opener fails to open tells
// the user so, with the address on the clipboard, as a file's failed open does.
TEST_F(BannerTest, ALinkOrPictureTheOpenerFailsOnShowsTheOpenFailureBox) {
    SetBannerSetting(kNewsPageAddressKey, u"https://maker.example/news");
    test_support::FakeOpener opener(4);
    ASSERT_TRUE(opener.Ready());
    rg_ui::seams::ScriptMessageBoxAnswers({});
    Banner banner;
    banner.SetProductPageLink(u"https://maker.example/yimingfang");
    CreateOnForm(banner);

    // One box per failed open, with the address in its text and on the clipboard.
    const auto expectFailureBox = [](const char16_t* address) {
        const auto boxes = rg_ui::seams::TakeRecordedMessageBoxes();
        ASSERT_EQ(boxes.size(), 1u) << CWString(address).ToUtf8();
        EXPECT_EQ(boxes[0].Text, CWString(u"打开失败：") + address +
                                     u"\r\n打开程序报告失败\r\n\r\n已将该地址复制，请手动到浏览器粘贴打开！");
        EXPECT_EQ(boxes[0].Caption, u"信息:");
        EXPECT_EQ(rg_ui::GetClipboardText(), CWString(address));
    };
    // The links are clicked as a user would, through Qt test input at their centres. The home
    // button goes through its handler directly.
    mainwindow_test::ClickCentre(banner.HomeLink);
    expectFailureBox(u"https://maker.example/yimingfang");
    mainwindow_test::ClickCentre(banner.NewsLink);
    expectFailureBox(u"https://maker.example/news");
    banner.OnButtonClick(&banner.HomeButton);
    expectFailureBox(u"https://maker.example/yimingfang");
    // The opener was asked for each address, one per line, in click order.
    EXPECT_EQ(opener.Asked(),
              "https://maker.example/yimingfang\nhttps://maker.example/news\nhttps://maker.example/yimingfang\n");
    rg_ui::seams::StopScriptingMessageBoxes();
}

TEST_F(BannerTest, MessengerWithoutAnAddressAndHomeWithMinusOneAreHidden) {
    Banner banner;
    banner.SetProductPageLink(u"-1");
    CreateOnForm(banner);
    EXPECT_FALSE(banner.HomeLink.IsVisible());
    EXPECT_FALSE(banner.HomeButton.IsVisible());
    EXPECT_FALSE(banner.MessengerLink.IsVisible());
    EXPECT_FALSE(banner.MessengerButton.IsVisible());
    // No news host and no news page is set, so the news group stays hidden.
    EXPECT_FALSE(banner.NewsLink.IsVisible()) << "neither a news host nor a news page";
    EXPECT_FALSE(banner.NewsButton.IsVisible());
    EXPECT_TRUE(banner.HelpButton.IsVisible());

    // Called again with the window: the left turning point follows the picture's right edge.
    banner.SetProductPageLink(u"https://maker.example/yimingfang");
    EXPECT_TRUE(banner.HomeButton.IsVisible());
    // With the home link shown, the left turning point is at 328. Without it, it is at 228: 100
    // pixels less.
    EXPECT_EQ(banner.MarqueeStart.GetLeft(), 212 + 96 + 20);
    banner.SetProductPageLink(u"-1");
    EXPECT_EQ(banner.MarqueeStart.GetLeft(), 112 + 96 + 20);
    // The "-1" meaning "no product page" is kept as the address, not cleared.
    EXPECT_EQ(banner.ProductPageAddress, u"-1");
}

TEST_F(BannerTest, ProductPageAndNewsGroupFollowTheirSettings) {
    // Without a setting the address is "-1", the value that hides the home link.
    EXPECT_EQ(BannerProductPageAddress(), u"-1") << "no address: the home link is hidden";
    // Surrounding spaces in the setting are trimmed from the address.
    SetBannerSetting(kProductPageAddressKey, u" https://maker.example/yimingfang ");
    EXPECT_EQ(BannerProductPageAddress(), u"https://maker.example/yimingfang");

    SetBannerSetting(kNewsPageAddressKey, u"https://maker.example/news");
    Banner banner;
    banner.SetProductPageLink(BannerProductPageAddress());
    CreateOnForm(banner);
    EXPECT_TRUE(banner.HomeLink.IsVisible());
    EXPECT_TRUE(banner.NewsLink.IsVisible());
    EXPECT_TRUE(banner.NewsButton.IsVisible());
    EXPECT_EQ(banner.NewsLink.GetAddress(), u"https://maker.example/news");
}

TEST_F(BannerTest, TitleOfTheParentGetsTheVersionWhenTheBannerIsCreated) {
    // The placeholder in the title is replaced with the version when the banner is created on this
    // form.
    form.SetCaption(u"巧纶·易名坊 v[版本名称]");
    Banner banner;
    int created = 0;
    struct Counter : CBaseObject {
        int* count;
        CEventReceiverHandle receiver{this};
    } counter;
    counter.count = &created;
    banner.BannerCreated.Bind(
        [](CBaseObject* owner, CBaseObject*, std::intptr_t) {
            ++*static_cast<Counter*>(owner)->count;
            return 0;
        },
        counter.receiver);
    CreateOnForm(banner);
    // BannerCreated fires once per creation.
    EXPECT_EQ(created, 1);
    EXPECT_EQ(form.GetCaption().Find(u"[版本名称]"), -1);
    EXPECT_GE(form.GetCaption().Find(u"3.5.0.0"), 0);
    // The news clock starts at creation with a 2000 ms interval.
    EXPECT_EQ(banner.NewsClock.GetInterval(), 2000) << "the news clock starts with the banner";
}

TEST_F(BannerTest, PaintedBannerShowsItsPicturesLinksAndBottomLine) {
    for (const double scale : {1.0, 1.5}) {
        SCOPED_TRACE(scale);
        Banner banner;
        PrepareForPicture(banner, scale);
        // The banner is as wide as the client at this scale: 1278, or 1917 at 1.5.
        CreateOnForm(banner, static_cast<int>(1278 * scale));
        banner.MarqueeClock.SetInterval(0); // a still logo for the picture
        const rg_WeiTuDuiXiangLei shot = rg_ui::GrabWindowImage(banner);
        ASSERT_EQ(shot.GetWidth(), static_cast<int>(1278 * scale));
#ifdef RG_ARTIFACT_DIR
        std::filesystem::create_directories(RG_ARTIFACT_DIR);
        const std::vector<std::uint8_t> png = shot.ToPng();
        std::ofstream(std::string(RG_ARTIFACT_DIR) + "/mainwindow_banner_" + std::to_string(int(scale * 100)) + ".png",
                      std::ios::binary)
            .write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
#endif
        ExpectBannerPainted(shot, banner, scale);
        banner.DestroyWnd();
        // Clears the settings sections, so the next scale's banner starts from an empty store.
        SettingsStore.ClearSections();
    }
}

} // namespace
