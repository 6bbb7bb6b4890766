// The native controls, the dialog seams and the Scintilla host, headless.
#include "base/CBaseObject.h"
#include "base/ShownName.h"
#include "base/ui/CWinHyperLink.h"
#include "base/ui/CWinLabel.h"
#include "base/ui/CWinStatusBar.h"
#include "base/ui/Dialogs.h"
#include "base/ui/EditMessages.h"
#include "base/ui/NativeFont.h"
#include "base/ui/Shell.h"
#include "base/ui/UiSeams.h"
#include "base/ui/detail/MessageBoxBuild.h"
#include "base/ui/detail/QtConvert.h"
#include "base/ui/detail/WindowBridge.h"
#include "base/ui/rg_CaiChanLei.h"
#include "base/ui/rg_ChaoJiBianJiKuang.h"
#include "base/ui/rg_HuoHuaDaiMaBianJiKuang.h"
#include "base/ui/rg_edit_box.h"
#include "base/ui/rg_label7.h"
#include "base/ui/rg_painter.h"
#include "tests/support/ImageChecks.h"
#include "tests/support/MessageBoxLines.h"
#include "tests/support/PrintTo.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QAccessibleTextInterface>
#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QLabel>
#include <QMessageBox>
#include <QMimeData>
#include <QTemporaryDir>
#include <QTest>
#include <QTextDocument>
#include <QUrl>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace {

using rg_ui::detail::ControlAccess;

// Records what the controls report; one receiver for all the tests' events.
class Recorder : public CBaseObject {
public:
    // Events in the order they arrive, each as a short word or phrase the tests compare or search
    // for; a test clears it just before the step it checks, so earlier events do not count.
    std::vector<std::string> log;
    // The texts an event carries, such as an inserted or deleted stretch or a dropped path, in
    // arrival order and kept apart from the log so they can be compared as CWString.
    std::vector<CWString> texts;
    // Handle built from this recorder; every Bind here passes it, which is how a handler's owner
    // argument comes back as this object.
    CEventReceiverHandle receiver{this};

    // Handlers receive their owner only as a CBaseObject*, so this cast relies on each handler
    // using it being bound with a Recorder's receiver.
    static Recorder& Of(CBaseObject* owner) { return *static_cast<Recorder*>(owner); }
};

// One handler serves several events: the word bound with it is the address of a string literal
// ("left", "reached", "changed"), logged as it stands.
int OnNotice(CBaseObject* owner, CBaseObject*, std::intptr_t word) {
    // The word is read back as the C string it was bound with; a word that is not such a pointer
    // would be read as one anyway.
    Recorder::Of(owner).log.push_back(reinterpret_cast<const char*>(word));
    return 0;
}

// Logs the character's code, so typing A shows as "char 97".
int OnCharAdded(CBaseObject* owner, CBaseObject*, std::intptr_t, int character) {
    Recorder::Of(owner).log.push_back("char " + std::to_string(character));
    return 0;
}

// Logs where and how much would be inserted, for example "insert 0 1" for one letter typed at the
// start; returning 0 lets the insertion go ahead.
int OnInsertCheck(CBaseObject* owner, CBaseObject*, std::intptr_t, int position, int length, const CWString& text) {
    Recorder::Of(owner).log.push_back("insert " + std::to_string(position) + " " + std::to_string(length));
    Recorder::Of(owner).texts.push_back(text);
    return 0;
}

// The notepad's filter: a single control character becomes a space.
int OnInsertCheckToSpace(CBaseObject*, CBaseObject* sender, std::intptr_t, int, int length, const CWString& text) {
    // Only a single unit below 32 other than CR and LF is changed; a Tab typed (9) passes the
    // test, while pasted text longer than one unit goes through unchanged.
    if (length == 1 && text.At(0) < 32 && text.At(0) != u'\r' && text.At(0) != u'\n') {
        // The sender is the editor raising the event; SCI_CHANGEINSERTION with length 1 replaces
        // what is about to be inserted with one space.
        static_cast<rg_HuoHuaDaiMaBianJiKuang*>(sender)->SendEditor(SCI_CHANGEINSERTION, 1, " ");
    }
    return 0;
}

// Each dropped path is recorded in the order the event gives them.
int OnFiles(CBaseObject* owner, CBaseObject*, std::intptr_t, const std::vector<CWString>& paths) {
    for (const CWString& p : paths) {
        Recorder::Of(owner).texts.push_back(p);
    }
    return 0;
}

// The test reads pixel (2,2) as the pen colour, (5,5) as the brush colour and (12,12) as the white
// background, so the outline starts at 2 and the shape stops short of 12.
int OnPaint(CBaseObject* owner, CBaseObject* sender, std::intptr_t, int, int, int, int) {
    auto* painter = static_cast<rg_painter*>(sender);
    painter->SetBackColour(0xFFFFFF);
    painter->SetPen(0x0000FF);
    painter->SetBrushColour(0x00FF00);
    painter->Rectangle(2, 2, 12, 12);
    // Logged so a test can tell that the paint handler ran at all.
    Recorder::Of(owner).log.push_back("paint");
    return 0;
}

// Pumps the event loop until the predicate holds or the time runs out, returning false on a
// timeout; each round processes events for at most 20 ms.
template <typename Pred> bool WaitFor(Pred done, int milliseconds = 5000) {
    QElapsedTimer timer;
    timer.start();
    // The predicate is checked first, so a condition that already holds returns at once without
    // processing any events.
    while (!done()) {
        if (timer.elapsed() > milliseconds) {
            return false;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

// One scripted answer, then the script runs dry; every box is recorded whether the script or the
// default button answered it.
TEST(MessageBoxSeam, ScriptedAnswerIsReturnedAndTheBoxRecorded) {
    // The script holds IDNO only, so the first box gets it whatever its default button names.
    rg_ui::seams::ScriptMessageBoxAnswers({IDNO});
    EXPECT_EQ(rg_ui::ShowMessageBox(nullptr, u"要删除选中的文件吗？", u"信息:", MB_YESNO | MB_ICONQUESTION), IDNO);
    // The script is used up: the default button answers, nothing blocks.
    EXPECT_EQ(rg_ui::ShowMessageBox(nullptr, u"第二个", u"提示", MB_YESNO | MB_DEFBUTTON2), IDNO);
    // No default-button flag picks the first button, which for OK/Cancel is IDOK.
    EXPECT_EQ(rg_ui::ShowMessageBox(nullptr, u"第三个", u"提示", MB_OKCANCEL), IDOK);
    // Taking the record returns all three boxes and empties it, which the count after stopping
    // relies on.
    const auto shown = rg_ui::seams::TakeRecordedMessageBoxes();
    ASSERT_EQ(shown.size(), 3u);
    EXPECT_EQ(shown[0].Caption, u"信息:");
    EXPECT_EQ(shown[0].Text, u"要删除选中的文件吗？");
    EXPECT_EQ(shown[0].Type, MB_YESNO | MB_ICONQUESTION);
    EXPECT_EQ(shown[0].Answer, IDNO);
    // Stops the script so later tests fall back to the unscripted path.
    rg_ui::seams::StopScriptingMessageBoxes();

    // Without a script, a screenless platform still answers at once.
    EXPECT_EQ(rg_ui::ShowMessageBox(nullptr, u"无脚本", u"信息:", MB_YESNOCANCEL | MB_DEFBUTTON3), IDCANCEL);
    // Exactly one: the earlier take emptied the record, and the box shown without a script is
    // still recorded.
    EXPECT_EQ(rg_ui::seams::TakeRecordedMessageBoxes().size(), 1u);
}

// A box shows a name as it stands: markup in a folder name is neither drawn
// nor followed (an <img> naming a FIFO would block the window for good).
TEST(MessageBox, ShowsNamesAsPlainText) {
    // A path in which a folder name holds tags; the &#47; entities are slashes hidden inside the
    // src attribute.
    const CWString text = u"确定要删除到回收站吗？\n/home/u/<img src=&#47;tmp&#47;fifo><b>安全</b>";
    // Builds the box without showing it, so its label and format can be inspected directly.
    const auto box = rg_ui::detail::BuildMessageBox(nullptr, text, u"信息:", MB_YESNO | MB_ICONQUESTION);
    // "qt_msgbox_label" is the object name QMessageBox gives the label holding its text.
    const QLabel* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
    ASSERT_NE(label, nullptr);
    // A plain-text label shows the tags literally; rich text would draw the bold and try to load
    // the image.
    EXPECT_EQ(label->textFormat(), Qt::PlainText);
    // Unit for unit the same as given: nothing stripped or escaped, since plain text needs no
    // escaping.
    EXPECT_EQ(label->text(), QString::fromUtf16(text.View().data(), static_cast<qsizetype>(text.View().size())));
    EXPECT_EQ(box->textFormat(), Qt::PlainText);
}

// A name whose bidirectional controls reorder it ("发票_\u202Efdp.exe" draws
// as "发票_exe.pdf") is shown with its controls spelt out, in the box and in
// what a scripted answer records as shown.
TEST(MessageBox, SpellsOutBidiControlsOfNames) {
    // U+202E is the right-to-left override that makes "fdp.exe" draw backwards.
    const CWString text = u"确定要删除到回收站吗？/home/u/发票_\u202Efdp.exe";
    // The caption ends with U+2067, a right-to-left isolate, to show the title is spelt out as
    // well.
    const CWString caption = u"信息:\u2067";
    // Each hidden control becomes its code point written out between angle brackets.
    const QString shownText = QStringLiteral("确定要删除到回收站吗？/home/u/发票_〈U+202E〉fdp.exe");
    const auto box = rg_ui::detail::BuildMessageBox(nullptr, text, caption, MB_OKCANCEL);
    const QLabel* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text(), shownText);
    // The window title spells out the caption's control in the same form.
    EXPECT_EQ(box->windowTitle(), QStringLiteral("信息:〈U+2067〉"));
    // RG_ARTIFACT_DIR is defined by the build; create_directories does nothing when the folder
    // already exists.
    const std::filesystem::path dir = RG_ARTIFACT_DIR;
    std::filesystem::create_directories(dir);
    // The picture is kept among the artifacts so the spelt-out name can be checked by eye.
    box->grab().save(QString::fromStdString((dir / "message_box_bidi_name.png").string()));

    // With a script, the text recorded as shown is the spelt-out one, not the raw name.
    rg_ui::seams::ScriptMessageBoxAnswers({IDCANCEL});
    EXPECT_EQ(rg_ui::ShowMessageBox(nullptr, text, caption, MB_OKCANCEL), IDCANCEL);
    const auto shown = rg_ui::seams::TakeRecordedMessageBoxes();
    rg_ui::seams::StopScriptingMessageBoxes();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].Text, CWString(u"确定要删除到回收站吗？/home/u/发票_〈U+202E〉fdp.exe"));
    EXPECT_EQ(shown[0].Caption, CWString(u"信息:〈U+2067〉"));
}

// A name may hold a line separator, a C1 "next line" or a line feed, at
// which the box breaks lines: the text's own line breaks stay, what a name
// brought is spelt out (the caption, one line, spells out every one).
TEST(MessageBox, KeepsItsOwnLineBreaksAndSpellsOutTheNames) {
    // The first line ends with the text's own CR LF; the name then brings U+2028, U+0085, U+2029
    // and a lone CR at the very end.
    const CWString text = u"以下文件保存失败：\r\n/home/u/a\u2028b\u0085c\u2029\r";
    // A caption with a line feed, which a one-line title cannot show as a break.
    const CWString caption = u"信息:\n";
    // Only the first CR LF pair stays; the lone CR at the end is spelt out too, as 〈U+000D〉.
    const QString shownText =
        QStringLiteral("以下文件保存失败：\r\n/home/u/a〈U+2028〉b〈U+0085〉c〈U+2029〉〈U+000D〉");
    const auto box = rg_ui::detail::BuildMessageBox(nullptr, text, caption, MB_OK);
    const QLabel* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text(), shownText);
    // The title spells out even the line feed, since a caption has no lines of its own to keep.
    EXPECT_EQ(box->windowTitle(), QStringLiteral("信息:〈U+000A〉"));

    rg_ui::seams::ScriptMessageBoxAnswers({IDOK});
    EXPECT_EQ(rg_ui::ShowMessageBox(nullptr, text, caption, MB_OK), IDOK);
    const auto shown = rg_ui::seams::TakeRecordedMessageBoxes();
    rg_ui::seams::StopScriptingMessageBoxes();
    ASSERT_EQ(shown.size(), 1u);
    // What is recorded is the shown text, converted back from the QString.
    EXPECT_EQ(shown[0].Text, rg_ui::detail::FromQString(shownText));
}

// A name decides where its characters fall in a box. Were the box to break
// its lines where it pleased, a name's spaces (or a long path broken
// anywhere) would put what the name wants at the start of a line, where it
// passes for the program's own words, and cut a reason off its file. Each
// line of the text stays one line of the box.
TEST(MessageBox, ANameCannotBreakTheBoxsLines) {
    // A folder name of 120 ordinary spaces, enough to push a break somewhere in the line.
    const QString spaces(120, QLatin1Char(' '));
    // The same trick with U+3000, the full-width ideographic space.
    const QString wideSpaces(60, QChar(0x3000));
    QString deepPath = QStringLiteral("/home/u");
    // Thirty nested folders give a path far wider than any box.
    for (int i = 0; i < 30; ++i) {
        deepPath += QStringLiteral("/很长的文件夹名称_%1").arg(i);
    }
    struct Row {
        const char* what;
        QString text;
        const char* picture; // in the artifacts
    };
    // The failure summary splits into six lines: the totals, an empty line, the heading, and three
    // file lines each ending in a reason.
    const Row rows[] = {
        {"delete question, a name of spaces",
         QStringLiteral("确定要删除到回收站吗？/home/u/data/旧照片") + spaces +
             QStringLiteral("(空文件夹，删除不影响任何文件)/"),
         "message_box_name_of_spaces.png"},
        {"delete question, a name of ideographic spaces",
         QStringLiteral("确定要删除到回收站吗？/home/u/data/旧照片") + wideSpaces +
             QStringLiteral("(空文件夹，删除不影响任何文件)/"),
         nullptr},
        {"delete question, a deep path", QStringLiteral("确定要删除到回收站吗？") + deepPath, nullptr},
        {"failure summary",
         QStringLiteral("总共有 3 个文件要删除，成功了 0 个，失败了 3 个\r\n\r\n失败的文件及原因：\r\n/home/u/旧照片") +
             spaces + QStringLiteral("(空文件夹)：没有权限\r\n") + deepPath +
             QStringLiteral("/报告.txt：同名的文件或文件夹已存在\r\n/home/u/a.txt：没有权限"),
         "message_box_failure_lines.png"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const CWString text = rg_ui::detail::FromQString(row.text);
        const auto box = rg_ui::detail::BuildMessageBox(nullptr, text, u"信息:", MB_OKCANCEL | MB_ICONWARNING);
        // Reads the lines the built box actually lays out, so the comparison below uses what would
        // be seen.
        const MessageBoxLines shown = MeasureMessageBox(*box);
        ExpectBoxKeepsItsLines(shown);
        if (row.picture) {
            const std::filesystem::path dir = RG_ARTIFACT_DIR;
            std::filesystem::create_directories(dir);
            box->grab().save(QString::fromStdString((dir / row.picture).string()));
        }
        // The given text split at its own CR LF breaks; the box must show exactly that many lines,
        // no more from wrapping and no fewer from joining.
        const QStringList given = row.text.split(QStringLiteral("\r\n"));
        ASSERT_EQ(shown.Lines.size(), given.size());
        for (qsizetype i = 0; i < given.size(); ++i) {
            const QString& line = shown.Lines[i];
            // A line that differs must have been shortened, not rewritten.
            if (line != given[i]) {
                // Shortened: its start and its end kept.
                EXPECT_TRUE(line.contains(QChar(0x2026))) << line.toStdString();
                // What comes before the ellipsis must be a prefix of the given line, so the line's
                // start is kept.
                EXPECT_TRUE(given[i].startsWith(line.left(line.indexOf(QChar(0x2026))))) << line.toStdString();
                // What comes after the ellipsis must be a suffix of the given line, so the name's
                // end and any reason after it are kept whole.
                EXPECT_TRUE(given[i].endsWith(line.mid(line.indexOf(QChar(0x2026)) + 1))) << line.toStdString();
            }
        }
        // The first 11 units of the first line, which for the delete questions is exactly
        // "确定要删除到回收站吗？", must still open the box.
        EXPECT_TRUE(shown.Lines[0].startsWith(given[0].left(11)))
            << "the program's own words begin the box: " << shown.Lines[0].toStdString();
        for (const QString& line : shown.Lines) {
            // File lines in the summary begin with '/' and carry a full-width colon before their
            // reason; the first line is excluded.
            if (line.contains(QStringLiteral("：")) && given[0] != line && line.startsWith(QLatin1Char('/'))) {
                // The reason is taken after the last full-width colon, so a colon inside a folder
                // name cannot split it early.
                const QString reason = line.mid(line.lastIndexOf(QStringLiteral("：")) + 1);
                // Only these two reasons occur in the text, so anything else means the end of the
                // line was cut.
                EXPECT_TRUE(reason == QStringLiteral("没有权限") ||
                            reason == QStringLiteral("同名的文件或文件夹已存在"))
                    << "a reason cut: " << line.toStdString();
            }
        }
    }
}

// In every box a screen the program runs on gives (400 pixels of text is
// narrower than any), a shortened line keeps its start and, whole, the
// name's end and the reason after it.
TEST(MessageBox, ALineTooWideForTheBoxKeepsItsStartAndItsEnd) {
    // Twenty nested folders, too wide for any of the three widths below.
    QString path = QStringLiteral("/home/u");
    for (int i = 0; i < 20; ++i) {
        path += QStringLiteral("/文件夹_%1").arg(i);
    }
    // The file name holds a space, and the reason follows a full-width colon, so both must survive
    // together at the line's end.
    const QString line = path + QStringLiteral("/报告 2023.txt：同名的文件或文件夹已存在");
    const QFont font = QApplication::font();
    const QFontMetricsF metrics(font);
    // Three text widths from narrow to wide; each must keep the start and the whole end.
    for (const int width : {400, 620, 930}) {
        SCOPED_TRACE(width);
        const QString text = QStringLiteral("失败的文件及原因：\r\n") + line;
        // FittedBoxText returns the text with each too-wide line shortened; splitting again at CR
        // LF checks that no line was added or lost.
        const QStringList fitted = rg_ui::detail::FittedBoxText(text, font, width).split(QStringLiteral("\r\n"));
        ASSERT_EQ(fitted.size(), 2);
        // The heading fits, so it comes back unchanged.
        EXPECT_EQ(fitted[0], QStringLiteral("失败的文件及原因："));
        // Measured with the application font, the same font that was passed in.
        EXPECT_LE(metrics.horizontalAdvance(fitted[1]), width);
        EXPECT_TRUE(fitted[1].startsWith(QStringLiteral("/home/"))) << fitted[1].toStdString();
        EXPECT_TRUE(fitted[1].endsWith(QStringLiteral("报告 2023.txt：同名的文件或文件夹已存在")))
            << fitted[1].toStdString();
        // Exactly one ellipsis, which means a single cut in the middle rather than several.
        EXPECT_EQ(fitted[1].count(QChar(0x2026)), 1) << fitted[1].toStdString();
    }
    // At a width of 100000 nothing needs cutting, so the line must come back identical.
    EXPECT_EQ(rg_ui::detail::FittedBoxText(line, font, 100000), line) << "a line that fits is left whole";
}

// With no script and no screen, the answer is the button the default-button flag names.
TEST(MessageBoxSeam, DefaultAnswersFollowTheDefaultButton) {
    struct Row {
        unsigned type;
        int answer;
    };
    // MB_OK with MB_DEFBUTTON3 names a button the box does not have; the expected answer is still
    // IDOK, its only button.
    const Row rows[] = {{MB_OK, IDOK},
                        {MB_OKCANCEL | MB_DEFBUTTON2, IDCANCEL},
                        {MB_YESNOCANCEL, IDYES},
                        {MB_YESNOCANCEL | MB_DEFBUTTON2, IDNO},
                        {MB_ABORTRETRYIGNORE | MB_DEFBUTTON3, IDIGNORE},
                        {MB_RETRYCANCEL, IDRETRY},
                        {MB_OK | MB_DEFBUTTON3, IDOK}};
    for (const Row& row : rows) {
        // The type is printed in hex on failure so its flags can be read.
        EXPECT_EQ(rg_ui::DefaultMessageBoxAnswer(row.type), row.answer) << std::hex << row.type;
    }
}

// The filter pairs a name and its patterns separated by '|'; Qt's form is "name (patterns)" with
// spaces between patterns and ";;" between filters, and "*.*" becomes "*".
TEST(FileDialogSeam, FiltersAndScriptedPaths) {
    EXPECT_EQ(rg_ui::FileDialogFilterToQt(u"文本文件|*.txt;*.ini|所有文件|*.*"),
              u"文本文件 (*.txt *.ini);;所有文件 (*)");
    // Two scripted answers: two paths for the first dialog, then an empty list for the second.
    rg_ui::seams::ScriptFileDialogAnswers({{u"/tmp/a.txt", u"/tmp/b.txt"}, {}});
    rg_ui::FileDialogOptions options;
    options.Title = u"打开";
    options.Filter = u"文本文件|*.txt";
    options.MultiSelect = true;
    // The open dialog takes the first answer and returns both paths in order.
    const auto chosen = rg_ui::ShowOpenFileDialog(nullptr, options);
    ASSERT_EQ(chosen.size(), 2u);
    EXPECT_EQ(chosen[1], u"/tmp/b.txt");
    // The save dialog takes the empty answer and returns an empty path.
    EXPECT_TRUE(rg_ui::ShowSaveFileDialog(nullptr, options).IsEmpty()) << "an empty answer cancels";
    const auto recorded = rg_ui::seams::TakeRecordedFileDialogs();
    // Both dialogs are recorded in the order shown, the Save flag telling them apart.
    ASSERT_EQ(recorded.size(), 2u);
    EXPECT_FALSE(recorded[0].Save);
    EXPECT_TRUE(recorded[1].Save);
    EXPECT_EQ(recorded[0].Title, u"打开");
    rg_ui::seams::StopScriptingFileDialogs();
}

TEST(PrintAndFontSeams, ScriptedAnswersNeverShowADialog) {
    // The folder is deleted when the test ends, together with the printed file.
    QTemporaryDir temporary;
    ASSERT_TRUE(temporary.isValid());
    const std::filesystem::path folder = temporary.path().toStdString();
    const std::filesystem::path pdf = folder / "job.pdf";
    // First answer: print to a PDF inside the temporary folder; second answer: empty, which
    // cancels.
    rg_ui::seams::ScriptPrintDialogAnswers({CWString::FromUtf8(pdf.string()), u""});
    EXPECT_TRUE(rg_ui::PrintPlainText(nullptr, u"第一行\r\nline two", rg_ui::kDefaultFontText, u"notepad"));
    // A non-empty PDF shows the job was printed to the scripted path rather than just reported
    // done.
    EXPECT_GT(std::filesystem::file_size(pdf), 0u);
    // The empty answer returns false and prints nothing.
    EXPECT_FALSE(rg_ui::PrintPlainText(nullptr, u"x", u"", u"notepad")) << "an empty answer cancels";
    rg_ui::seams::StopScriptingPrintDialogs();

    // The scripted answer is a font in the program's text form; it replaces the font passed in.
    rg_ui::seams::ScriptFontDialogAnswers({u"宋体, 9, 1, 0, 0, 0, 0"});
    CWString font = rg_ui::kDefaultFontText;
    // On success the font argument is overwritten with the chosen text.
    EXPECT_TRUE(rg_ui::ShowFontDialog(nullptr, font));
    EXPECT_EQ(font, u"宋体, 9, 1, 0, 0, 0, 0");
    // With the script used up, the dialog returns false and leaves the font as it was.
    EXPECT_FALSE(rg_ui::ShowFontDialog(nullptr, font)) << "the used-up script cancels";
    EXPECT_EQ(font, u"宋体, 9, 1, 0, 0, 0, 0");
    rg_ui::seams::StopScriptingFontDialogs();
}

TEST(Opener, RecordsInsteadOfOpening) {
    // While recording, ShellOpen notes the call and opens nothing.
    rg_ui::seams::RecordOpenerCalls(true);
    // A result above 32 counts as success, as with ShellExecute.
    EXPECT_GT(rg_ui::ShellOpen(u"https://example.com/页面", u""), 32);
    const auto opened = rg_ui::seams::TakeRecordedOpenerCalls();
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0].File, u"https://example.com/页面");
    // Recording off, so the next call really tries to open the file.
    rg_ui::seams::RecordOpenerCalls(false);
    EXPECT_EQ(rg_ui::ShellOpen(u"/nonexistent/folder/file.txt"), 2) << "a missing local file fails like ShellExecute";
}

TEST(Clipboard, TextRoundTrip) {
    // Mixed Chinese and ASCII, to check the units survive the round trip in both directions.
    ASSERT_TRUE(rg_ui::SetClipboardText(u"巧纶 clipboard"));
    EXPECT_EQ(rg_ui::GetClipboardText(), u"巧纶 clipboard");
    EXPECT_TRUE(rg_ui::ClipboardHasText());
}

// Texts that begin with what a UTF-16 reader takes for a byte-order mark.
struct MarkLikeText {
    // Describes the row on failure.
    const char* name;
    // UTF-16 units, so lone surrogates and non-characters can be written directly.
    std::u16string text;
};
// Each row starts with, contains, or consists only of a unit a UTF-16 reader might strip as a
// mark; a lone low surrogate and the empty text are included, and every test expects each text
// back unit for unit.
const MarkLikeText kMarkLikeTexts[] = {
    {"U+FFFE first, as a page read from EF BF BE", u"\uFFFEabc\r\n"},
    {"U+FEFF first", u"\uFEFFabc\r\n"},
    {"U+FEFF before a name", u"\uFEFFreport.txt"},
    {"U+FFFE before a name", u"\uFFFEab.txt"},
    {"U+FEFF alone", u"\uFEFF"},
    {"U+FFFE alone", u"\uFFFE"},
    {"two of them", u"\uFEFF\uFFFE\u4E2D"},
    {"U+FEFF inside", u"ab\uFEFFc"},
    {"a lone surrogate first", u"\xDC80x"},
    {"empty", u""},
};

// ToQString must keep the length and every unit, and FromQString must give back the same CWString.
TEST(QtConversion, EveryUnitCrossesBothWaysAsItIs) {
    for (const MarkLikeText& row : kMarkLikeTexts) {
        const QString q = rg_ui::detail::ToQString(row.text);
        // The size is asserted first so the loop below cannot index past the end of q.
        ASSERT_EQ(q.size(), static_cast<qsizetype>(row.text.size())) << row.name;
        for (std::size_t i = 0; i < row.text.size(); ++i) {
            EXPECT_EQ(q[static_cast<qsizetype>(i)].unicode(), row.text[i]) << row.name << " at " << i;
        }
        EXPECT_EQ(rg_ui::detail::FromQString(q), CWString(row.text)) << row.name;
    }
}

// Sets through the wrapper, then reads both through Qt's clipboard and through the wrapper.
TEST(Clipboard, MarkLikeFirstUnitsStayOnTheClipboard) {
    for (const MarkLikeText& row : kMarkLikeTexts) {
        ASSERT_TRUE(rg_ui::SetClipboardText(CWString(row.text))) << row.name;
        // Compared with what QClipboard holds, not only with what the wrapper returns.
        EXPECT_EQ(QGuiApplication::clipboard()->text(),
                  QString(reinterpret_cast<const QChar*>(row.text.data()), static_cast<qsizetype>(row.text.size())))
            << row.name;
        EXPECT_EQ(rg_ui::GetClipboardText(), CWString(row.text)) << row.name;
    }
}

TEST(EditBox, GivesBackMarkLikeFirstUnitsAsSet) {
    // Both kinds of box, since they hold text differently.
    for (const bool multiLine : {false, true}) {
        rg_edit_box box;
        box.SetMultiLine(multiLine);
        // Heights of 24 and 80 give one visible line and several.
        ASSERT_TRUE(box.Create(nullptr, 0, 0, 200, multiLine ? 80 : 24));
        for (const MarkLikeText& row : kMarkLikeTexts) {
            SCOPED_TRACE(testing::Message() << row.name << (multiLine ? ", multi-line" : ", one line"));
            // A one-line box shows no line break.
            std::u16string expected = row.text;
            // A one-line box holds no line break, so the trailing CR LF is dropped from what is
            // expected.
            if (!multiLine && expected.ends_with(u"\r\n")) {
                expected.resize(expected.size() - 2);
            }
            // Set, read back, and read through a full selection; each must equal the text as
            // given.
            box.SetText(CWString(expected));
            EXPECT_EQ(box.GetText(), CWString(expected));
            box.SelectAll();
            EXPECT_EQ(box.GetSelectedText(), CWString(expected));
            // An empty selection at position 0, so the replacement is inserted at the very start.
            box.SetSelection(0, 0);
            // Inserting U+FEFF at the start checks that the box keeps a leading mark it did not
            // get from SetText.
            box.ReplaceSelection(u"\uFEFF");
            EXPECT_EQ(box.GetText(), CWString(u"\uFEFF" + expected)) << "put before the text";
        }
        // The same box is reused for every row and destroyed once per mode.
        box.DestroyWnd();
    }
}

// Save-point, character and insert-check events for a typed key, then an undo back to the save
// point.
TEST(ScintillaHost, ReportsLeavingAndReachingTheSavePoint) {
    Recorder recorder;
    rg_HuoHuaDaiMaBianJiKuang editor;
    // Before Create there is no window, so the call answers 0.
    EXPECT_EQ(editor.SendEditor(SCI_GETTEXTLENGTH), 0) << "no window: every call answers 0";
    // Two events share one handler; the bound word says which one fired.
    editor.SavePointLeft.Bind(OnNotice, recorder.receiver, reinterpret_cast<std::intptr_t>("left"));
    editor.SavePointReached.Bind(OnNotice, recorder.receiver, reinterpret_cast<std::intptr_t>("reached"));
    editor.CharAdded.Bind(OnCharAdded, recorder.receiver);
    editor.InsertCheck.Bind(OnInsertCheck, recorder.receiver);
    // The listener is attached after binding and before the window is made, as in every editor
    // test here.
    editor.AttachListener();
    ASSERT_TRUE(editor.Create(nullptr, 0, 0, 300, 200));
    editor.Show();

    // "第一行\n" is three CJK characters of three UTF-8 bytes each plus a newline: 10 bytes.
    editor.SetText(u"第一行\n");
    EXPECT_EQ(editor.GetText(), u"第一行\n");
    EXPECT_EQ(editor.GetTextLength(), 10) << "positions count UTF-8 bytes";
    // Two lines, because a trailing newline starts an empty second line.
    EXPECT_EQ(editor.SendMessage(SCI_GETLINECOUNT), 2) << "SCI_ messages sent to the window reach the component";
    // The text just set becomes unmodified, so the next edit leaves the save point; the logs are
    // cleared so only the key's events count.
    editor.SetSavePoint();
    recorder.log.clear();
    recorder.texts.clear();

    // The Qt widget under the control, which key clicks must be sent to.
    QWidget* widget = ControlAccess::Widget(editor);
    ASSERT_NE(widget, nullptr);
    widget->setFocus();
    QTest::keyClick(widget, Qt::Key_A);
    // One more byte than the 10 already there means the 'a' has landed.
    ASSERT_TRUE(WaitFor([&] { return editor.GetTextLength() == 11; }));
    ASSERT_FALSE(recorder.log.empty());
    // The insert check comes first, before the save point is left; position 0 because the caret is
    // still at the start after SetText.
    EXPECT_EQ(recorder.log.front(), "insert 0 1");
    EXPECT_NE(std::find(recorder.log.begin(), recorder.log.end(), "left"), recorder.log.end());
    EXPECT_NE(std::find(recorder.log.begin(), recorder.log.end(), "char 97"), recorder.log.end());
    ASSERT_FALSE(recorder.texts.empty());
    EXPECT_EQ(recorder.texts.front(), u"a");

    recorder.log.clear();
    // Undoing the only edit returns to the save point, so "reached" is the only event logged.
    editor.SendMessage(SCI_UNDO);
    EXPECT_EQ(recorder.log, std::vector<std::string>{"reached"});
    // GetLine includes the line's end.
    EXPECT_EQ(editor.GetLine(0), u"第一行\n");

    // The filter bound now turns a typed control character into a space.
    editor.InsertCheck.Bind(OnInsertCheckToSpace, recorder.receiver);
    editor.SetText(u"");
    QTest::keyClick(widget, Qt::Key_Tab);
    // Tab (9) is a single control unit, so the editor receives a space instead.
    EXPECT_EQ(editor.GetText(), u" ") << "an insert check can change what is inserted";

    editor.DestroyWnd();
    // After the window is gone the text reads empty.
    EXPECT_TRUE(editor.GetText().IsEmpty());
}

// Logs "in" for a change above 0 and "out" otherwise, with the length in UTF-8 bytes, and keeps
// the changed text.
int OnTextModified(CBaseObject* owner, CBaseObject*, std::intptr_t, int change, int /*position*/, int length,
                   const CWString& text) {
    Recorder::Of(owner).log.push_back((change > 0 ? "in " : "out ") + std::to_string(length));
    Recorder::Of(owner).texts.push_back(text);
    return 0;
}

// Each change is told with its text, also a deletion's and an undo's; the
// notices the component's accessibility bridge answers by counting the
// characters above the change are never asked for, also while an assistive
// tool listens, so a change far down a long page costs what one at its top
// does.
TEST(ScintillaHost, TellsEachChangeWithItsTextAndNeverAsksForTheBridgesNotices) {
    Recorder recorder;
    rg_HuoHuaDaiMaBianJiKuang editor;
    editor.TextModified.Bind(OnTextModified, recorder.receiver);
    editor.AttachListener();
    ASSERT_TRUE(editor.Create(nullptr, 0, 0, 300, 200));
    editor.SetText(u"甲乙丙\n");
    recorder.log.clear();
    recorder.texts.clear();

    // Byte positions 3 to 6 cover 乙, since 甲 takes bytes 0 to 3.
    editor.ReplaceRange(3, 6, "12");
    editor.SendEditor(SCI_UNDO);
    EXPECT_EQ(editor.GetText(), u"甲乙丙\n");
    // The replace is told as a deletion of 3 bytes and an insertion of 2; its undo is the mirror
    // image.
    EXPECT_EQ(recorder.log, (std::vector<std::string>{"out 3", "in 2", "out 2", "in 3"}));
    // Each notice carries its own text, so a deletion names what was removed.
    EXPECT_EQ(recorder.texts, (std::vector<CWString>{u"乙", u"12", u"12", u"乙"}));

    constexpr unsigned kGetModEventMask = 2378; // SCI_GETMODEVENTMASK
    // The insert and delete bits of the editor's modification event mask; the test expects both
    // off.
    const auto bridgeNotices = [&] {
        return editor.SendEditor(kGetModEventMask) & (SC_MOD_INSERTTEXT | SC_MOD_DELETETEXT);
    };
    EXPECT_EQ(bridgeNotices(), 0);
    // Turning accessibility on must not switch those notices on.
    QAccessible::setActive(true);
    EXPECT_EQ(bridgeNotices(), 0) << "the editor tells an assistive tool itself";
    recorder.log.clear();
    editor.ReplaceRange(0, 3, "x");
    // The same replace is still told as two notices, neither doubled nor dropped.
    EXPECT_EQ(recorder.log, (std::vector<std::string>{"out 3", "in 1"})) << "told once, as before";
    QAccessible::setActive(false);
    EXPECT_EQ(bridgeNotices(), 0);
    editor.DestroyWnd();
}

// An assistive tool stepping through the text a character at a time hears
// each whole, of any length, whichever way it steps.
TEST(ScintillaHost, AnAssistiveToolHearsEachCharacterWholeBeforeAtAndAfterAnOffset) {
    rg_HuoHuaDaiMaBianJiKuang editor;
    ASSERT_TRUE(editor.Create(nullptr, 0, 0, 300, 200));
    // Seven code points: 'a', 甲, an emoji outside the BMP (two UTF-16 units, four UTF-8 bytes), a
    // space, 'b', 乙 and a newline.
    const std::u32string chars = U"a\u7532\U0001F600 b\u4E59\n";
    // Set as UTF-8, so the editor holds the emoji as four bytes.
    editor.SetTextUtf8(QString::fromStdU32String(chars).toStdString());
    QAccessible::setActive(true);
    QAccessibleInterface* accessible =
        QAccessible::queryAccessibleInterface(rg_ui::detail::ControlAccess::Widget(editor));
    ASSERT_NE(accessible, nullptr);
    QAccessibleTextInterface* text = accessible->textInterface();
    ASSERT_NE(text, nullptr);
    const int count = static_cast<int>(chars.size());
    // The count is in characters, so the emoji counts once: 7, not 8 UTF-16 units or the larger
    // byte count.
    ASSERT_EQ(text->characterCount(), count);
    // The expected character at an offset, or an empty string outside 0 to count-1.
    const auto character = [&](int at) {
        return at >= 0 && at < count ? QString::fromStdU32String(chars.substr(static_cast<std::size_t>(at), 1))
                                     : QString();
    };
    // k runs one past the end, so asking at the end and after it is checked, as is asking before
    // offset 0.
    for (int k = 0; k <= count; ++k) {
        SCOPED_TRACE(k);
        // Before, at and after offset k should give the characters at k-1, k and k+1.
        const struct {
            const char* way;
            int at;
            std::function<QString(int*, int*)> ask;
        } ways[] = {
            {"before", k - 1,
             [&](int* s, int* e) { return text->textBeforeOffset(k, QAccessible::CharBoundary, s, e); }},
            {"at", k, [&](int* s, int* e) { return text->textAtOffset(k, QAccessible::CharBoundary, s, e); }},
            {"after", k + 1, [&](int* s, int* e) { return text->textAfterOffset(k, QAccessible::CharBoundary, s, e); }},
        };
        for (const auto& way : ways) {
            int start = 0;
            int end = 0;
            const QString heard = way.ask(&start, &end);
            // The whole character must be heard: for the emoji at offset 2, both of its UTF-16
            // units together.
            EXPECT_TRUE(heard == character(way.at)) << way.way << ": " << heard.toStdString();
            // Offsets are checked only when a character was heard; they are in characters, so the
            // emoji at 2 gives start 2 and end 3.
            if (!heard.isEmpty()) {
                EXPECT_EQ(start, way.at) << way.way;
                EXPECT_EQ(end, way.at + 1) << way.way;
            }
        }
    }
    QAccessible::setActive(false);
    editor.DestroyWnd();
}

// A page that begins with U+FEFF: the tool hears that character as the first,
// the whole text and each stretch asked for with it.
TEST(ScintillaHost, AnAssistiveToolHearsALeadingUFEFFAsACharacter) {
    rg_HuoHuaDaiMaBianJiKuang editor;
    ASSERT_TRUE(editor.Create(nullptr, 0, 0, 300, 200));
    // U+FEFF at both ends, so the leading one cannot pass for a mark that is simply dropped.
    editor.SetText(u"\uFEFFab\uFEFF");
    QAccessible::setActive(true);
    QAccessibleInterface* accessible =
        QAccessible::queryAccessibleInterface(rg_ui::detail::ControlAccess::Widget(editor));
    ASSERT_NE(accessible, nullptr);
    QAccessibleTextInterface* text = accessible->textInterface();
    ASSERT_NE(text, nullptr);
    // Four characters: the leading U+FEFF counts like any other.
    ASSERT_EQ(text->characterCount(), 4);
    EXPECT_TRUE(text->text(0, 4) == QStringLiteral(u"\uFEFFab\uFEFF")) << text->text(0, 4).size();
    EXPECT_TRUE(text->text(0, 1) == QStringLiteral(u"\uFEFF"));
    // Started at -1 so that values actually written can be told apart.
    int start = -1;
    int end = -1;
    EXPECT_TRUE(text->textAtOffset(0, QAccessible::CharBoundary, &start, &end) == QStringLiteral(u"\uFEFF"));
    EXPECT_EQ(start, 0);
    EXPECT_EQ(end, 1);
    QAccessible::setActive(false);
    editor.DestroyWnd();
}

// A listener's copy of the text, kept by the changes told: each deletion
// must name text that is there.
struct FollowedText {
    // Kept as UTF-8 bytes, the unit the editor's positions count in.
    std::string copy;
    // How many notices arrived, to show a conversion is told once each way.
    int notices = 0;
    // Set when a notice's length or position does not match, or a deletion names text the copy
    // does not hold.
    bool wrong = false;
};

// The word bound with this handler is the address of the FollowedText to update.
int FollowTextModified(CBaseObject*, CBaseObject*, std::intptr_t word, int change, int position, int length,
                       const CWString& text) {
    auto& followed = *reinterpret_cast<FollowedText*>(word);
    ++followed.notices;
    const std::string bytes = text.ToUtf8();
    const auto at = static_cast<std::size_t>(position);
    // The text's bytes must number exactly the length told, and the position must lie within the
    // copy, or the notice is wrong.
    if (bytes.size() != static_cast<std::size_t>(length) || at > followed.copy.size()) {
        followed.wrong = true;
    } else if (change > 0) {
        // An insertion is applied at its position.
        followed.copy.insert(at, bytes);
    } else if (followed.copy.compare(at, bytes.size(), bytes) != 0) {
        followed.wrong = true;
    } else {
        followed.copy.erase(at, bytes.size());
    }
    return 0;
}

// Every line end made the chosen one is one change, whatever the number of
// lines: told once each way to a listener whose copy stays the text, undone
// and redone in one step, the selection's ends and the first line shown on
// the same lines and columns.
TEST(ScintillaHost, ConvertingLineEndsIsOneChangeTheListenersFollow) {
    Recorder recorder;
    FollowedText followed;
    rg_HuoHuaDaiMaBianJiKuang editor;
    // The bound word carries the follower, so this handler needs no Recorder.
    editor.TextModified.Bind(FollowTextModified, recorder.receiver, reinterpret_cast<std::intptr_t>(&followed));
    editor.AttachListener();
    ASSERT_TRUE(editor.Create(nullptr, 0, 0, 300, 200));
    // Wrapping by character, so line ends and laid-out rows differ.
    editor.SetWrapMode(SC_WRAP_CHAR);
    editor.Show();
    std::string manyLf;
    std::string manyCrLf;
    // Twenty thousand lines, to show the conversion is one change however many lines there are.
    for (int i = 0; i < 20000; ++i) {
        manyLf += "line " + std::to_string(i) + "\n";
        manyCrLf += "line " + std::to_string(i) + "\r\n";
    }
    // "a NUL kept" gives explicit lengths because the strings hold NUL: 3+1+2+1+3+2 = 12 bytes
    // before and 3+1+1+1+3+1 = 10 after.
    const struct {
        const char* name;
        std::string text;
        int mode;
        std::string converted;
    } rows[] = {
        {"LF made CR LF", "a\nb\n", SC_EOL_CRLF, "a\r\nb\r\n"},
        {"mixed, the first and last kept", "a\r\nb\nc\rd\r\ne", SC_EOL_CRLF, "a\r\nb\r\nc\r\nd\r\ne"},
        {"LF then CR stay two line ends", "x\n\r\n\ry", SC_EOL_LF, "x\n\n\ny"},
        {"CR LF and LF made CR", "\r\nq甲\r\n乙\nz", SC_EOL_CR, "\rq甲\r乙\rz"},
        {"a NUL kept", std::string("甲\0\r\n\0乙\r\n", 12), SC_EOL_LF, std::string("甲\0\n\0乙\n", 10)},
        {"nothing to convert", "a\r\nb\r\n", SC_EOL_CRLF, "a\r\nb\r\n"},
        {"20,000 lines", manyLf, SC_EOL_CRLF, manyCrLf},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // Emptying the undo buffer leaves the conversion as the only step that can be undone.
        editor.SetTextUtf8(row.text);
        editor.SendEditor(SCI_EMPTYUNDOBUFFER);
        const int lines = editor.GetLineCount();
        const int last = lines - 1;
        // The anchor one letter into the second line, the caret at the last's end.
        const int anchorColumn = editor.GetLineEndPosition(1) > editor.PositionFromLine(1) ? 1 : 0;
        editor.SendEditor(SCI_SETSEL, static_cast<std::uintptr_t>(editor.PositionFromLine(1) + anchorColumn),
                          editor.GetLineEndPosition(last));
        const int firstShown = lines > 1000 ? 15000 : 0;
        editor.SendEditor(SCI_SETFIRSTVISIBLELINE, static_cast<std::uintptr_t>(firstShown));
        // The follower restarts from the text before the conversion with no notices.
        followed = {row.text, 0, false};

        editor.SendEditor(SCI_CONVERTEOLS, static_cast<std::uintptr_t>(row.mode));
        EXPECT_TRUE(editor.GetTextUtf8() == row.converted);
        EXPECT_FALSE(followed.wrong);
        EXPECT_TRUE(followed.copy == row.converted) << "the listener's copy";
        const bool changed = row.converted != row.text;
        // At most one deletion and one insertion when something changed, and none when nothing
        // did.
        EXPECT_LE(followed.notices, changed ? 2 : 0) << "told once each way, not line by line";
        // Converting changes the kind of line end, never the number of lines.
        EXPECT_EQ(editor.GetLineCount(), lines);
        // Checked against positions computed after the conversion, so the anchor keeps its line
        // and column even though the byte offsets moved.
        EXPECT_EQ(editor.SendEditor(SCI_GETANCHOR), editor.PositionFromLine(1) + anchorColumn);
        EXPECT_EQ(editor.GetCurrentPos(), editor.GetLineEndPosition(last));
        EXPECT_EQ(editor.SendEditor(SCI_GETFIRSTVISIBLELINE), firstShown);
        // One undo step exists only if the text changed.
        EXPECT_EQ(editor.SendEditor(SCI_CANUNDO), changed ? 1 : 0);

        editor.SendEditor(SCI_UNDO);
        EXPECT_TRUE(editor.GetTextUtf8() == row.text) << "one undo step";
        // Nothing left to undo: the conversion was a single step.
        EXPECT_EQ(editor.SendEditor(SCI_CANUNDO), 0);
        if (changed) {
            // The caret at the first line end the conversion changed, shown.
            const std::string_view end = row.mode == SC_EOL_CRLF ? "\r\n" : row.mode == SC_EOL_LF ? "\n" : "\r";
            // Searching the text from before the conversion for the first line end that differs
            // from the target; after undo the caret sits there.
            std::size_t at = row.text.find_first_of("\r\n");
            // A CR LF counts as one two-byte end; an end already in the target form is skipped. In
            // "a\r\nb\nc\rd\r\ne" made CR LF, the CR LF at 1 is skipped and the LF at 4 is where
            // the caret lands.
            while (std::string_view(row.text).substr(at, row.text.compare(at, 2, "\r\n") == 0 ? 2 : 1) == end) {
                at = row.text.find_first_of("\r\n", at + end.size());
            }
            EXPECT_EQ(editor.GetCurrentPos(), static_cast<int>(at));
        }
        // Undo was also told, so the follower's copy is back to the original.
        EXPECT_TRUE(followed.copy == row.text);
        editor.SendEditor(SCI_REDO);
        EXPECT_TRUE(editor.GetTextUtf8() == row.converted) << "one redo step";
        // Nothing left to redo: the redo was a single step too.
        EXPECT_EQ(editor.SendEditor(SCI_CANREDO), 0);
        EXPECT_TRUE(followed.copy == row.converted);
        EXPECT_FALSE(followed.wrong);
    }
    editor.DestroyWnd();
}

// With wrap on, a conversion keeps the first row shown where it was, as
// without wrap: the component lays the converted lines out again only
// later, counting each as one row until then.
TEST(ScintillaHost, ConvertingLineEndsKeepsTheFirstRowShownWithWrap) {
    // These constants are message numbers sent through SendEditor; their names say which message
    // each one is.
    constexpr unsigned kVisibleFromDocLine = 2220;
    constexpr unsigned kDocLineFromVisible = 2221;
    constexpr unsigned kWrapCount = 2235;
    constexpr unsigned kGetFirstVisibleLine = 2152;
    const struct {
        const char* name;
        const char* end;
        int mode;
    } ways[] = {
        {"CR LF made LF", "\r\n", SC_EOL_LF},
        {"LF made CR LF", "\n", SC_EOL_CRLF},
        {"CR LF made CR", "\r\n", SC_EOL_CR},
    };
    rg_HuoHuaDaiMaBianJiKuang editor;
    ASSERT_TRUE(editor.Create(nullptr, 0, 0, 300, 200));
    editor.SetWrapMode(SC_WRAP_CHAR);
    editor.Show();
    // Forty words on one line, far wider than the 300-pixel view, so it wraps.
    std::string longLine;
    for (int i = 0; i < 40; ++i) {
        longLine += "word" + std::to_string(i) + " ";
    }
    // The rows a line takes as the view has laid it out (the wrap count
    // lays it out afresh).
    const auto rowsOf = [&](int line) {
        return editor.SendEditor(kVisibleFromDocLine, static_cast<std::uintptr_t>(line + 1)) -
               editor.SendEditor(kVisibleFromDocLine, static_cast<std::uintptr_t>(line));
    };
    // Until the three long lines are laid out in the rows they take.
    constexpr int kLong[] = {0, 1, 4};
    // Waits up to 10 seconds for the long lines to wrap and the layout to settle, then returns the
    // last line's visible row.
    const auto laidOut = [&] {
        QElapsedTimer waited;
        waited.start();
        const auto wrapped = [&] {
            return std::all_of(std::begin(kLong), std::end(kLong), [&](int line) {
                // Wrapped means more than one row, with the same count from the view and from
                // kWrapCount.
                return rowsOf(line) > 1 &&
                       rowsOf(line) == editor.SendEditor(kWrapCount, static_cast<std::uintptr_t>(line));
            });
        };
        // Wrapped, and the same over a few rounds of events: a scroll bar
        // that appears narrows the view and lays the lines out again.
        const auto lastRow = [&] {
            return editor.SendEditor(kVisibleFromDocLine, static_cast<std::uintptr_t>(editor.GetLineCount() - 1));
        };
        std::intptr_t seen = -1;
        int steady = 0;
        while (steady < 3 && waited.elapsed() < 10000) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
            // -1 while not yet wrapped, so a run of steady rounds counts only wrapped layouts.
            const std::intptr_t now = wrapped() ? lastRow() : -1;
            // Three rounds in a row with the same last row end the wait; any change starts the
            // count again.
            steady = now >= 0 && now == seen ? steady + 1 : 0;
            seen = now;
        }
        // Returned even on a timeout; the comparison with rowsBefore then fails.
        return lastRow();
    };
    for (const auto& way : ways) {
        SCOPED_TRACE(way.name);
        // 8 lines, the first, second and fifth long.
        std::string page;
        for (int line = 0; line < 8; ++line) {
            // Every line, the last included, ends with the way's line end.
            page += (line == 0 || line == 1 || line == 4 ? longLine : "short " + std::to_string(line)) + way.end;
        }
        editor.SetTextUtf8(page);
        editor.SendEditor(SCI_EMPTYUNDOBUFFER);
        // Layout before the conversion, to compare with after.
        const std::intptr_t rowsBefore = laidOut();
        // Shown from the second row of the second line.
        const std::intptr_t shown = editor.SendEditor(kVisibleFromDocLine, 1) + 1;
        editor.SendEditor(SCI_SETFIRSTVISIBLELINE, static_cast<std::uintptr_t>(shown));
        // The scroll must take before the conversion's effect on it can be checked.
        ASSERT_EQ(editor.SendEditor(kGetFirstVisibleLine), shown);

        editor.SendEditor(SCI_CONVERTEOLS, static_cast<std::uintptr_t>(way.mode));
        // Nine lines: the eight ended lines plus the empty line after the last end.
        EXPECT_EQ(editor.GetLineCount(), 9);
        EXPECT_EQ(editor.SendEditor(kGetFirstVisibleLine), shown) << "at once";
        // Once laid out again, the total number of rows is the same as before.
        EXPECT_EQ(laidOut(), rowsBefore) << "laid out again";
        EXPECT_EQ(editor.SendEditor(kGetFirstVisibleLine), shown) << "once laid out again";
        // The kept first row still belongs to the second line.
        EXPECT_EQ(editor.SendEditor(kDocLineFromVisible, static_cast<std::uintptr_t>(shown)), 1);

        editor.SendEditor(SCI_UNDO);
        // One undo step restores the page exactly, line ends included.
        EXPECT_TRUE(editor.GetTextUtf8() == page) << "one undo step";
    }
    editor.DestroyWnd();
}

TEST(EditBox, KeptTextSelectionAndChangeEvents) {
    Recorder recorder;
    rg_edit_box box;
    // Text and cue banner given before the window exists.
    box.SetText(u"前置文本");
    box.SetCueBanner(u"请输入");
    box.ContentChanged.Bind(OnNotice, recorder.receiver, reinterpret_cast<std::intptr_t>("changed"));
    box.AttachListener();
    ASSERT_TRUE(box.Create(nullptr, 0, 0, 200, 24));
    // Text set before Create must reach the window when it is made.
    EXPECT_EQ(box.GetText(), u"前置文本") << "text set before the window exists applies at creation";

    // -1 selects to the end: here position 4, after four characters.
    box.SendMessage(EM_SETSEL, 2, -1);
    int start = 0;
    int end = 0;
    // EM_GETSEL writes both ends through the pointers and also returns them packed, start in the
    // low 16 bits and end above.
    const std::intptr_t packed =
        box.SendMessage(EM_GETSEL, reinterpret_cast<std::uintptr_t>(&start), reinterpret_cast<std::intptr_t>(&end));
    EXPECT_EQ(start, 2);
    EXPECT_EQ(end, 4);
    // 2 | (4 << 16) = 262146.
    EXPECT_EQ(packed, 2 | (4 << 16));
    recorder.log.clear();
    // The lParam points to UTF-16 text that replaces the selection "文本".
    box.SendMessage(EM_REPLACESEL, 0, reinterpret_cast<std::intptr_t>(u"内容"));
    EXPECT_EQ(box.GetText(), u"前置内容");
    // Replacing fires the content-changed event.
    EXPECT_FALSE(recorder.log.empty());
    // The replacement can be undone, and Undo restores the text set before.
    EXPECT_EQ(box.SendMessage(EM_CANUNDO), 1);
    box.Undo();
    EXPECT_EQ(box.GetText(), u"前置文本");
}

TEST(EditBox, MultiLineTextUsesWindowsLineEnds) {
    rg_edit_box box;
    box.SetMultiLine(true);
    ASSERT_TRUE(box.Create(nullptr, 0, 0, 200, 80));
    // The text keeps the CR LF it was given.
    box.SetText(u"一\r\n二三");
    EXPECT_EQ(box.GetText(), u"一\r\n二三");
    // -1 as the end selects the whole text.
    box.SetSelection(0, -1);
    EXPECT_EQ(box.GetSelectedText(), u"一\r\n二三");
    // Positions count "\r\n" as two units, like the text the program reads.
    box.SendMessage(EM_SETSEL, 3, 4);
    // 一 is at 0 and CR LF at 1 and 2, so 3 to 4 is 二.
    EXPECT_EQ(box.GetSelectedText(), u"二");
    int start = 0;
    int end = 0;
    box.GetSelection(start, end);
    EXPECT_EQ(start, 3);
    EXPECT_EQ(end, 4);
}

TEST(RichEdit, ClearDeletesTheSelectionAndDroppedFilesArriveAsPaths) {
    Recorder recorder;
    rg_ChaoJiBianJiKuang editor;
    // Accepting files is set before the window is made.
    editor.SetAcceptFiles(true);
    editor.FilesDropped.Bind(OnFiles, recorder.receiver);
    editor.AttachListener();
    ASSERT_TRUE(editor.Create(nullptr, 0, 0, 300, 200));
    editor.Show();
    editor.SetText(u"abcdef");
    // A marker on the clipboard shows whether WM_CLEAR copies what it deletes.
    rg_ui::SetClipboardText(u"untouched");
    // Selects "bc", which WM_CLEAR deletes without touching the clipboard.
    editor.SetSelection(1, 3);
    editor.SendMessage(WM_CLEAR);
    EXPECT_EQ(editor.GetText(), u"adef");
    EXPECT_EQ(rg_ui::GetClipboardText(), u"untouched");
    // The deletion is undoable, and EM_UNDO brings the text back.
    EXPECT_EQ(editor.SendMessage(EM_CANUNDO), 1);
    editor.SendMessage(EM_UNDO);
    EXPECT_EQ(editor.GetText(), u"abcdef");
    // Read-only: Clear on a full selection must change nothing.
    editor.SetReadOnly(true);
    editor.SelectAll();
    editor.Clear();
    EXPECT_EQ(editor.GetText(), u"abcdef") << "read-only text stays";

    QMimeData data;
    // One path with Chinese characters, one with a space; both must arrive as plain local paths.
    data.setUrls(
        {QUrl::fromLocalFile(QStringLiteral("/tmp/第一.txt")), QUrl::fromLocalFile(QStringLiteral("/tmp/b c"))});
    // The scroll area's viewport, found by the object name Qt gives it, is where drag and drop
    // events go.
    QWidget* viewport = ControlAccess::Widget(editor)->findChild<QWidget*>(QStringLiteral("qt_scrollarea_viewport"));
    ASSERT_NE(viewport, nullptr);
    // Built first but sent only after the enter event below has been accepted.
    QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    // Qt delivers a drop only to the widget the drag entered.
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(viewport, &enter);
    EXPECT_TRUE(enter.isAccepted()) << "a file drag is welcome even in a read-only editor";
    QCoreApplication::sendEvent(viewport, &drop);
    // Both paths arrive in order, unescaped.
    EXPECT_EQ(recorder.texts, (std::vector<CWString>{u"/tmp/第一.txt", u"/tmp/b c"}));
    EXPECT_EQ(editor.GetText(), u"abcdef") << "a file drop inserts no text";
}

TEST(HyperLink, LeftPressOpensTheAddressAndMarksItVisited) {
    // Recording, so the click opens nothing and the address can be read back.
    rg_ui::seams::RecordOpenerCalls(true);
    CWinHyperLink link;
    link.SetText(u"软件主页");
    link.SetAddress(u"https://example.com/home");
    // The link's own colours; the visited colour is left as it is and read back later.
    link.SetLinkColour(0xFF8800);
    link.SetHoverColour(0x8050FF);
    ASSERT_TRUE(link.Create(nullptr, 0, 0, 120, 24));
    link.Show();
    // Not visited and not hovered, so the link colour is shown.
    EXPECT_EQ(link.CurrentTextColour(), 0xFF8800u);
    // A left click inside the link opens its address once.
    QTest::mouseClick(ControlAccess::Widget(link), Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    const auto opened = rg_ui::seams::TakeRecordedOpenerCalls();
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0].File, u"https://example.com/home");
    EXPECT_TRUE(link.IsVisited());
    // After the click the visited colour is shown.
    EXPECT_EQ(link.CurrentTextColour(), link.GetVisitedColour());
    // Hovering shows the hover colour even though the link has been visited.
    link.SetHovered(true);
    EXPECT_EQ(link.CurrentTextColour(), 0x8050FFu);
    // Recording is switched off again so later tests open for real.
    rg_ui::seams::RecordOpenerCalls(false);
}

TEST(Label, BorderStylesAreDrawnAroundTheLabel) {
    CWinLabel label;
    // White background on a 40 by 6 label, so any border shows against it.
    label.SetBackColour(0xFFFFFF);
    ASSERT_TRUE(label.Create(nullptr, 0, 0, 40, 6));
    label.Show();
    // The label as drawn on screen.
    rg_WeiTuDuiXiangLei shot = rg_ui::GrabWindowImage(label);
    ASSERT_FALSE(shot.IsEmpty());
    EXPECT_EQ(shot.GetPixelColour(0, 0), 0xFFFFFFu) << "no border by default";

    // ModifyStyle(0, WS_BORDER) removes nothing and adds a plain border.
    label.ModifyStyle(0, WS_BORDER);
    label.Redraw();
    shot = rg_ui::GrabWindowImage(label);
    // Opposite corners are black and the inside stays white.
    EXPECT_EQ(shot.GetPixelColour(0, 0), 0x000000u);
    EXPECT_EQ(shot.GetPixelColour(39, 5), 0x000000u);
    EXPECT_EQ(shot.GetPixelColour(5, 2), 0xFFFFFFu);

    // The static edge wins over the plain border: sunken, light along the bottom.
    label.ModifyExStyle(0, WS_EX_STATICEDGE);
    label.Redraw();
    shot = rg_ui::GrabWindowImage(label);
    // The top row and left column are grey; the bottom row and right column are white.
    EXPECT_EQ(shot.GetPixelColour(10, 0), 0xA0A0A0u);
    EXPECT_EQ(shot.GetPixelColour(0, 3), 0xA0A0A0u);
    EXPECT_EQ(shot.GetPixelColour(10, 5), 0xFFFFFFu);
    EXPECT_EQ(shot.GetPixelColour(39, 3), 0xFFFFFFu);
}

TEST(Tooltip, TextThatLooksLikeMarkupIsShownAsItIs) {
    struct Row {
        const char* name;
        const char16_t* text;
    };
    const Row rows[] = {
        {"plain text stays as it is", u"最新推荐包括官方新出软件"},
        {"tags are not interpreted", u"<b>粗体</b> & <a href='x'>链接</a>"},
        {"an image tag loads nothing", u"<img src='file:///etc/passwd'>"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        CWinHyperLink link;
        link.SetTooltip(row.text);
        ASSERT_TRUE(link.Create(nullptr, 0, 0, 40, 20));
        // The tooltip as the Qt widget holds it.
        const QString shown = ControlAccess::Widget(link)->toolTip();
        QTextDocument document;
        // Rendered the way Qt would decide, rich or plain, so the check sees what a user would
        // read.
        if (Qt::mightBeRichText(shown)) {
            document.setHtml(shown);
        } else {
            document.setPlainText(shown);
        }
        // The text read must equal the given text: tags shown literally and nothing loaded.
        EXPECT_EQ(document.toPlainText().toStdU16String(), std::u16string(row.text));
        // The control hands back what it was given, not the form stored on the widget.
        EXPECT_EQ(link.GetTooltip(), row.text) << "the control keeps the text it was given";
    }
}

TEST(StatusBar, PartsFromTheDesignText) {
    CWinStatusBar bar;
    // Each part is a block of lines with its width first and its text fourth, and an empty line
    // ends the block.
    bar.SetPartsText(u"230\n0\n-1\n位置\n\n100\n0\n-1\n状态\n\n-1\n0\n-1\n其它\n");
    ASSERT_EQ(bar.GetPartCount(), 3);
    EXPECT_EQ(bar.GetPartWidth(0), 230);
    EXPECT_EQ(bar.GetPartText(1), u"状态");
    // -1 is kept as the width of the last part.
    EXPECT_EQ(bar.GetPartWidth(2), -1);
    // kDefaultCoordinate lets the bar choose its own height.
    ASSERT_TRUE(bar.Create(nullptr, 0, 0, 600, kDefaultCoordinate));
    EXPECT_GE(bar.GetHeight(), DesignedPixels(22));
    int left = 0;
    int width = 0;
    bar.GetPartRect(2, left, width);
    // The third part starts after 230 and 100 pixels: 330.
    EXPECT_EQ(left, 330);
    EXPECT_EQ(width, bar.GetClientWidth() - 330) << "-1 takes the rest";
    // A part's text can be changed after creation and read back.
    bar.SetPartText(0, u"行 1, 列 1");
    EXPECT_EQ(bar.GetPartText(0), u"行 1, 列 1");
}

// Every text a window shows a name in spells out what the name hides
// (base/ShownName.h): the window title, tooltips, menu items, and what the
// status bar, links, labels and painters draw, which must look pixel for
// pixel like the spelt-out text. What the controls keep is the text given.
TEST(ShownNames, WindowsSpellOutWhatANameHides) {
    // A name with a bidi override, a line separator, a line feed and a C1 next line.
    const CWString name(u"发票_\u202Efdp.exe\u2028旧照片\n(空)\u0085");
    // The spelt-out form must differ, or the checks below would prove nothing.
    const CWString shown = ShownName(name);
    ASSERT_NE(shown, name);

    rg_painter window;
    // Caption and tooltip are set before the window exists.
    window.SetCaption(name);
    window.SetTooltip(u"单击跳转到该路径：" + name + u"\r\n第二行");
    ASSERT_TRUE(window.Create(nullptr, 0, 0, 40, 30));
    // The control keeps the raw name.
    EXPECT_EQ(window.GetCaption(), name);
    EXPECT_EQ(rg_ui::detail::FromQString(ControlAccess::Widget(window)->windowTitle()), shown);
    // The name inside the tooltip appears as ShownText gives it, while the tooltip's own CR LF
    // stays.
    EXPECT_EQ(rg_ui::detail::FromQString(ControlAccess::Widget(window)->toolTip()),
              u"单击跳转到该路径：" + ShownText(name) + u"\r\n第二行")
        << "a tooltip keeps its own line breaks";

    MenuItemRecord item;
    item.Caption = name;
    item.ShortcutKey = u"O";
    item.Ctrl = true;
    // The menu text is the spelt-out caption, a tab, then the shortcut.
    EXPECT_EQ(MenuItemDisplayText(item), shown + u"\tCtrl+O");

    // Each control three times: given the name, given its spelt-out text, and
    // given neither (so the first two are seen to draw a text).
    const CWString none;
    // Element 0 holds the raw name, 1 its spelt-out text, 2 nothing: 0 and 1 must match pixel for
    // pixel, while 0 and 2 differ by more than 20 pixels.
    const auto sameLook = [](auto& controls) {
        const rg_WeiTuDuiXiangLei withName = rg_ui::GrabWindowImage(controls[0]);
        ASSERT_FALSE(withName.IsEmpty());
        EXPECT_EQ(DifferingPixels(withName, rg_ui::GrabWindowImage(controls[1])), 0);
        EXPECT_GT(DifferingPixels(withName, rg_ui::GrabWindowImage(controls[2])), 20) << "the text is drawn";
    };
    // Same order as sameLook expects: raw, spelt out, none.
    const CWString* const given[] = {&name, &shown, &none};
    {
        SCOPED_TRACE("status bar");
        CWinStatusBar bars[3];
        for (int i = 0; i < 3; ++i) {
            // One part of width -1 filling the bar.
            bars[i].SetPartsText(u"-1\n0\n-1\n其它\n");
            ASSERT_TRUE(bars[i].Create(nullptr, 0, 0, 600, kDefaultCoordinate));
            bars[i].Show();
            bars[i].SetPartText(0, *given[i]);
        }
        // The bar keeps the raw name as the part's text.
        EXPECT_EQ(bars[0].GetPartText(0), name);
        sameLook(bars);
    }
    {
        SCOPED_TRACE("link");
        CWinHyperLink links[3];
        for (int i = 0; i < 3; ++i) {
            // A white background so the drawn text is the only difference.
            links[i].SetBackColour(0xFFFFFF);
            links[i].SetText(*given[i]);
            ASSERT_TRUE(links[i].Create(nullptr, 0, 0, 600, 30));
            links[i].Show();
        }
        sameLook(links);
    }
    // Texts of several lines keep their own line breaks ("\r\n", "\n"); a
    // name in them with a line feed is the caller's to give as ShownName.
    const CWString inLine(u"发票_\u202Efdp.exe\u2028旧照片\u0085(空)");
    // Raw name after the text's own break, the name pre-spelt, and the first line alone.
    const CWString twoLines[] = {u"第一行\r\n" + inLine, u"第一行\r\n" + ShownName(inLine), u"第一行"};
    {
        SCOPED_TRACE("label of two lines");
        rg_label7 labels[3];
        for (int i = 0; i < 3; ++i) {
            labels[i].SetBackColour(0xFFFFFF);
            labels[i].SetText(twoLines[i]);
            ASSERT_TRUE(labels[i].Create(nullptr, 0, 0, 600, 80));
            labels[i].Show();
        }
        sameLook(labels);
    }
    {
        SCOPED_TRACE("painter of two lines");
        rg_painter painters[3];
        for (int i = 0; i < 3; ++i) {
            ASSERT_TRUE(painters[i].Create(nullptr, 0, 0, 600, 60));
            // The painter is filled white before drawing so the three images differ only in the
            // text.
            painters[i].FillRect(0, 0, 600, 60, 0xFFFFFF);
            painters[i].DrawText(2, 2, twoLines[i]);
            painters[i].Show();
        }
        sameLook(painters);
        // Measuring the raw name gives the width of its spelt-out form, so layout matches what is
        // drawn.
        EXPECT_EQ(painters[0].MeasureText(inLine).cx, painters[1].MeasureText(ShownName(inLine)).cx);
    }
}

TEST(PainterWindow, PaintEventDrawsIntoTheBufferThatIsShown) {
    Recorder recorder;
    rg_painter painter;
    // The paint handler draws the rectangle checked below.
    painter.Paint.Bind(OnPaint, recorder.receiver);
    painter.AttachListener();
    ASSERT_TRUE(painter.Create(nullptr, 0, 0, 40, 30));
    // The buffer takes the window's width at creation, before it is shown.
    EXPECT_EQ(painter.GetSurfaceWidth(), 40) << "the buffer follows the window, shown or not";
    painter.Show();
    const rg_WeiTuDuiXiangLei shot = rg_ui::GrabWindowImage(painter);
    // By the time the image is taken, the paint handler has run.
    EXPECT_FALSE(recorder.log.empty());
    ASSERT_FALSE(shot.IsEmpty());
    // The outline at (2,2) in the pen colour, the inside in the brush colour, and (12,12) outside
    // on white.
    EXPECT_EQ(shot.GetPixelColour(2, 2), 0x0000FFu);
    EXPECT_EQ(shot.GetPixelColour(5, 5), 0x00FF00u);
    EXPECT_EQ(shot.GetPixelColour(12, 12), 0xFFFFFFu);

    // Resizing, then hiding: the buffer must follow the new size even though nothing is shown.
    painter.SetSize(60, 50);
    painter.Hide();
    // A rectangle from 55,45 to 60,50 covers pixel (59,49), the last one of the 60 by 50 buffer.
    painter.FillRect(55, 45, 60, 50, 0x123456);
    EXPECT_EQ(painter.GetSurfaceWidth(), 60);
    // Drawing into a hidden window still reaches the buffer.
    EXPECT_EQ(painter.GetPixel(59, 49), 0x123456u);
}

} // namespace
