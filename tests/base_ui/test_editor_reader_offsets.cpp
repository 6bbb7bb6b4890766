// What a screen reader is told of the editor's text, checked against the
// page as a list of characters: the count, each character at its offset,
// the caret, and a copy kept by the changes the editor tells, after changes
// that join or split a CR LF and on lines holding noncharacters. On a real
// X server with an AT-SPI bus of the test's own, where the program's
// accessibility comes on as it does on a desktop where a screen reader runs.
#include "base/ui/detail/WindowBridge.h"
#include "base/ui/rg_HuoHuaDaiMaBianJiKuang.h"
#include "tests/support/AccessibilityBus.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QAccessibleTextInterface>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QString>
#include <QStringDecoder>

#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr unsigned kDeleteRange = 2645;   // SCI_DELETERANGE
constexpr unsigned kPositionAfter = 2418; // SCI_POSITIONAFTER

// A change as the reader hears it.
struct Told {
    int position = 0;
    std::u32string removed;
    std::u32string inserted;
};

QObject* g_heard = nullptr;
std::vector<Told> g_told;
int g_caretHeard = -1;

void Hear(QAccessibleEvent* event) {
    if (event->object() != g_heard) {
        return;
    }
    switch (event->type()) {
    case QAccessible::TextInserted: {
        const auto* e = static_cast<QAccessibleTextInsertEvent*>(event);
        g_told.push_back({e->changePosition(), {}, e->textInserted().toStdU32String()});
        break;
    }
    case QAccessible::TextRemoved: {
        const auto* e = static_cast<QAccessibleTextRemoveEvent*>(event);
        g_told.push_back({e->changePosition(), e->textRemoved().toStdU32String(), {}});
        break;
    }
    case QAccessible::TextUpdated: {
        const auto* e = static_cast<QAccessibleTextUpdateEvent*>(event);
        g_told.push_back({e->changePosition(), e->textRemoved().toStdU32String(), e->textInserted().toStdU32String()});
        break;
    }
    case QAccessible::TextCaretMoved:
        g_caretHeard = static_cast<QAccessibleTextCursorEvent*>(event)->cursorPosition();
        break;
    default:
        break;
    }
}

// Bytes as characters, each byte of no character one (Qt's decoding gives
// each such byte a U+FFFD). A leading U+FEFF is a character as any other:
// QString::fromUtf8 would drop it as a byte-order mark.
QString Decoded(const std::string& bytes) {
    QStringDecoder decoder(QStringConverter::Utf8,
                           QStringConverter::Flag::Stateless | QStringConverter::Flag::ConvertInitialBom);
    return decoder(QByteArrayView(bytes));
}

// The page as the reader is meant to count it.
std::u32string Characters(const std::string& bytes) {
    return Decoded(bytes).toStdU32String();
}

// Built from each character's units: QString::fromStdU32String would drop a
// leading U+FEFF.
std::string Utf8(const std::u32string& text) {
    QString units;
    for (const char32_t c : text) {
        units += QChar::fromUcs4(c);
    }
    return units.toStdString();
}

// The bytes with line ends and bytes past ASCII spelt out.
std::string Shown(const std::string& bytes) {
    std::string shown;
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '\r' || c == '\n' || byte >= 0x80) {
            constexpr char kDigits[] = "0123456789ABCDEF";
            shown += c == '\r'   ? "\\r"
                     : c == '\n' ? "\\n"
                                 : std::string{'\\', 'x', kDigits[byte >> 4], kDigits[byte & 15]};
        } else {
            shown += c;
        }
    }
    return shown;
}

// Byte positions between two characters of the page.
std::vector<std::size_t> Between(const std::string& bytes) {
    std::vector<std::size_t> found;
    const std::u32string whole = Characters(bytes);
    for (std::size_t at = 0; at <= bytes.size(); ++at) {
        if (Characters(bytes.substr(0, at)) + Characters(bytes.substr(at)) == whole) {
            found.push_back(at);
        }
    }
    return found;
}

template <typename Done> bool WaitFor(Done done) {
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > 10000) {
            return false;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

// An editor whose accessible a reader is listening to.
class ReaderOffsets : public testing::Test {
protected:
    // Before the program's accessibility is first asked about.
    static void SetUpTestSuite() { bus = std::make_unique<test_support::AccessibilityBus>(); }
    static void TearDownTestSuite() { bus.reset(); }

    void SetUp() override {
        ASSERT_TRUE(bus->IsRunning()) << bus->Error();
        // Every caret told is heard: the editor tells it again only where it moved.
        previous = QAccessible::installUpdateHandler(Hear);
        ASSERT_TRUE(editor.Create(nullptr, 0, 0, 300, 200));
        g_heard = Widget();
        editor.Show();
        ASSERT_TRUE(WaitFor([] { return QAccessible::isActive(); })) << "the program's accessibility did not come on";
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(Widget());
        ASSERT_NE(accessible, nullptr);
        text = accessible->textInterface();
        ASSERT_NE(text, nullptr);
        editable = accessible->editableTextInterface();
        ASSERT_NE(editable, nullptr);
    }
    void TearDown() override {
        QAccessible::installUpdateHandler(previous);
        g_heard = nullptr;
        g_told.clear();
        g_caretHeard = -1;
        editor.DestroyWnd();
    }

    QWidget* Widget() { return rg_ui::detail::ControlAccess::Widget(editor); }

    // A new page; from now on the reader's copy is what it is told.
    void Start(const std::string& page) {
        editor.SetTextUtf8(page);
        editor.SendEditor(SCI_EMPTYUNDOBUFFER);
        QCoreApplication::processEvents();
        g_told.clear();
        copy = Characters(page);
    }

    // The reader's copy with the changes told since applied.
    ::testing::AssertionResult FollowTold() {
        for (const Told& told : g_told) {
            if (told.position < 0 || told.position + told.removed.size() > copy.size() ||
                copy.compare(static_cast<std::size_t>(told.position), told.removed.size(), told.removed) != 0) {
                return ::testing::AssertionFailure()
                       << "told of '" << Shown(Utf8(told.removed)) << "' at " << told.position << " in '"
                       << Shown(Utf8(copy)) << "', where it is not";
            }
            copy.replace(static_cast<std::size_t>(told.position), told.removed.size(), told.inserted);
        }
        g_told.clear();
        return ::testing::AssertionSuccess();
    }

    // Everything the reader can learn of the page agrees with the page: its
    // copy, the count, the whole text, each character before, at and after
    // each offset, the caret.
    void ExpectReaderHasThePage(const std::string& what) {
        SCOPED_TRACE(what);
        QCoreApplication::processEvents(); // a change made past every hook is told at the next turn
        const std::string bytes = editor.GetTextUtf8();
        const std::u32string page = Characters(bytes);
        EXPECT_TRUE(FollowTold());
        EXPECT_TRUE(copy == page) << "the reader's copy '" << Shown(Utf8(copy)) << "'";
        copy = page;
        const int count = static_cast<int>(page.size());
        ASSERT_EQ(text->characterCount(), count);
        EXPECT_TRUE(text->text(0, count).toStdU32String() == page);
        for (int k = 0; k < count; ++k) {
            const std::u32string one = page.substr(static_cast<std::size_t>(k), 1);
            int start = -2;
            int end = -2;
            EXPECT_TRUE(text->text(k, k + 1).toStdU32String() == one) << "text at " << k;
            EXPECT_TRUE(text->textAtOffset(k, QAccessible::CharBoundary, &start, &end).toStdU32String() == one)
                << "at " << k;
            EXPECT_EQ(start, k);
            EXPECT_EQ(end, k + 1);
            EXPECT_TRUE(text->textBeforeOffset(k + 1, QAccessible::CharBoundary, &start, &end).toStdU32String() == one)
                << "before " << k + 1;
            EXPECT_EQ(start, k);
            if (k > 0) {
                EXPECT_TRUE(text->textAfterOffset(k - 1, QAccessible::CharBoundary, &start, &end).toStdU32String() ==
                            one)
                    << "after " << k - 1;
                EXPECT_EQ(start, k);
            }
        }
        EXPECT_EQ(text->cursorPosition(), CaretOffset()) << "the caret at byte " << editor.GetCurrentPos();
    }

    // The caret's offset; inside a character (the component steps through
    // a noncharacter byte by byte), that character's.
    int CaretOffset() {
        const auto caret = static_cast<std::size_t>(editor.GetCurrentPos());
        const std::string bytes = editor.GetTextUtf8();
        std::size_t start = 0;
        for (const std::size_t between : Between(bytes)) {
            if (between <= caret) {
                start = between;
            }
        }
        return static_cast<int>(Characters(bytes.substr(0, start)).size());
    }
    // After a change told, where the caret is is told too.
    void ExpectCaretToldAfterAChange() {
        QCoreApplication::processEvents();
        if (!g_told.empty()) {
            EXPECT_EQ(g_caretHeard, CaretOffset()) << "the caret told after the change";
        }
    }

    static std::unique_ptr<test_support::AccessibilityBus> bus;
    rg_HuoHuaDaiMaBianJiKuang editor;
    QAccessibleTextInterface* text = nullptr;
    QAccessibleEditableTextInterface* editable = nullptr;
    QAccessible::UpdateHandler previous = nullptr;
    std::u32string copy;
};

std::unique_ptr<test_support::AccessibilityBus> ReaderOffsets::bus;

// One change of the page through the component's own messages.
struct Change {
    int at = 0;
    int deleted = 0;
    std::string inserted;
};

void Make(rg_HuoHuaDaiMaBianJiKuang& editor, const Change& change) {
    if (change.deleted > 0) {
        editor.SendEditor(kDeleteRange, static_cast<std::uintptr_t>(change.at), change.deleted);
    }
    if (!change.inserted.empty()) {
        editor.SendEditor(SCI_INSERTTEXT, static_cast<std::uintptr_t>(change.at), change.inserted.c_str());
    }
}

// Changes that join a lone CR and an LF into one line end, or split one,
// leave the offsets of every later line where they were counted: the
// component's index of each line's first character goes wrong on them.
TEST_F(ReaderOffsets, ChangesThatJoinOrSplitACrLfKeepEveryLaterOffset) {
    const struct Row {
        const char* name;
        std::string page;
        Change change;
    } rows[] = {
        {"a deletion leaves a lone CR before an LF", "a\rX\nb", {2, 1, ""}},
        {"two characters between them deleted", "a\r\xE7\x94\xB2Y\nb\nc", {2, 4, ""}},
        {"an LF put after a lone CR", "a\rb\nc", {2, 0, "\n"}},
        {"a deletion from the LF of a CR LF on", "a\r\nxb\nc", {2, 2, ""}},
        {"text split into a CR LF", "\n\r\n\xE7\x94\xB2\nd", {2, 0, "a\xE7\x94\xB2"}},
        {"a CR put before an LF", "a\nb\nc", {1, 0, "\r"}},
        {"the CR of a CR LF deleted", "a\r\nb\nc", {1, 1, ""}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Start(row.page);
        editor.SendEditor(SCI_GOTOPOS, static_cast<std::uintptr_t>(editor.GetTextLength()));
        Make(editor, row.change);
        ExpectCaretToldAfterAChange();
        ExpectReaderHasThePage("after the change");
        // Each such change adds its error to the last.
        editor.SendEditor(SCI_UNDO);
        ExpectCaretToldAfterAChange();
        ExpectReaderHasThePage("undone");
        editor.SendEditor(SCI_REDO);
        ExpectCaretToldAfterAChange();
        ExpectReaderHasThePage("redone");
    }
}

// A reader that goes away and comes back finds the offsets right after
// changes made while it was away.
TEST_F(ReaderOffsets, ChangesMadeWhileNoReaderListensAreCountedWhenOneComesBack) {
    Start("a\rX\nb\rY\nc\nd");
    ExpectReaderHasThePage("a reader listening");
    // What the platform tells the program when the reader goes, and comes.
    QAccessible::setActive(false);
    Make(editor, {2, 1, ""});
    Make(editor, {5, 1, ""});
    QAccessible::setActive(true);
    EXPECT_TRUE(g_told.empty()) << "nothing told with no reader";
    g_told.clear();
    copy = Characters(editor.GetTextUtf8());
    ExpectReaderHasThePage("the reader back");
}

// The page: after X goes, four characters, the caret at the end at
// 4, and b at 3.
TEST_F(ReaderOffsets, AJoinedCrLfIsOneLineEndOfTwoCharacters) {
    Start("a\rX\nb");
    editor.SendEditor(SCI_GOTOPOS, 5);
    Make(editor, {2, 1, ""});
    QCoreApplication::processEvents();
    EXPECT_EQ(text->characterCount(), 4);
    EXPECT_EQ(text->cursorPosition(), 4);
    EXPECT_EQ(g_caretHeard, 4) << "the caret told after the change";
    int start = 0;
    int end = 0;
    EXPECT_TRUE(text->textAtOffset(3, QAccessible::CharBoundary, &start, &end) == u"b");
    EXPECT_EQ(start, 3);
    EXPECT_TRUE(text->textAtOffset(4, QAccessible::CharBoundary, &start, &end).isEmpty());
}

// A noncharacter (U+FFFE, U+FFFF, U+FDD0..U+FDEF, the last two of each
// plane), and U+FEFF, which a decoder takes for a byte-order mark at the
// start, are one character wherever they are counted: in the lines before
// and on their own line.
TEST_F(ReaderOffsets, NoncharactersAndByteOrderMarksAreOneCharacterOnTheirLineAsBeforeIt) {
    const struct Row {
        const char* name;
        std::u32string page;
    } rows[] = {
        {"U+FFFE before a line end", U"\uFFFE\nab"},
        {"U+FEFF leading the page", U"\uFEFFa\nb"},
        {"U+FEFF and U+FFFE leading the page and a line", U"\uFEFF\uFFFE\r\n\uFEFFc"},
        {"U+FFFF and U+FFFE inside a line", U"x\uFFFF\uFFFEy\nz"},
        {"U+FDD0 and U+FDEF", U"\uFDD0a\uFDEF\r\nb"},
        {"U+1FFFE and U+10FFFF", U"\U0001FFFE\U0010FFFF\rc"},
        {"beside other characters", U"\u7532\U0001F600\uFFFE\u4E59\n\uFFFF"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Start(Utf8(row.page));
        editor.SendEditor(SCI_GOTOPOS, static_cast<std::uintptr_t>(editor.GetTextLength()));
        ExpectReaderHasThePage("as loaded");
        // A change on the line after them is told where it is.
        Change typed{editor.GetTextLength(), 0, "Q"};
        Make(editor, typed);
        ExpectReaderHasThePage("a letter put at the end");
        // And one on their own line.
        Make(editor, {editor.PositionFromLine(0) + static_cast<int>(Utf8(row.page.substr(0, 2)).size()), 0, "W"});
        ExpectReaderHasThePage("a letter put after the second character");
    }
}

// The component edits a noncharacter a byte at a time (a Backspace after
// U+FFFE takes its last byte): the reader hears the character that changed
// whole, then each byte left of it.
TEST_F(ReaderOffsets, ANoncharacterTakenApartIsToldWhole) {
    Start(Utf8(U"a\uFFFE\nb"));
    editor.SendEditor(SCI_GOTOPOS, 4);
    editor.SendEditor(SCI_DELETEBACK);
    ASSERT_EQ(editor.GetTextUtf8(), "a\xEF\xBF\nb");
    ExpectReaderHasThePage("its last byte taken");
    editor.SendEditor(SCI_UNDO);
    ExpectReaderHasThePage("put back");
    Make(editor, {2, 0, "z"});
    ASSERT_EQ(editor.GetTextUtf8(), "a\xEFz\xBF\xBE\nb");
    ExpectReaderHasThePage("a letter put inside it");
}

// Random pages and changes, the reader's view checked after each against
// the page. The changes join and split CR LFs, take noncharacters apart
// and put them together, and come through the component's messages, its
// undo and redo, and the reader's own editing.
TEST_F(ReaderOffsets, RandomChangesKeepTheReadersViewThePage) {
    const std::string pieces[] = {
        "a",           "b", "\r", "\n", "\r\n", "\xE7\x94\xB2", "\xF0\x9F\x98\x80", "\xEF\xBF\xBE", "\xEF\xBF\xBF",
        "\xEF\xB7\x90"};
    std::mt19937 random(20240611);
    const auto some = [&](int most) {
        std::string made;
        for (int n = static_cast<int>(random() % static_cast<unsigned>(most + 1)); n > 0; --n) {
            made += pieces[random() % std::size(pieces)];
        }
        return made;
    };
    // Places the component edits at: between characters, and inside a
    // noncharacter, which it steps through a byte at a time.
    const auto places = [&] {
        std::vector<int> found;
        const std::string bytes = editor.GetTextUtf8();
        for (int at = 0; at <= static_cast<int>(bytes.size());) {
            found.push_back(at);
            at = static_cast<int>(editor.SendEditor(kPositionAfter, static_cast<std::uintptr_t>(at)));
            if (at == found.back()) {
                break;
            }
        }
        return found;
    };
    for (int round = 0; round < 40; ++round) {
        Start(some(12));
        for (int step = 0; step < 12; ++step) {
            const std::string what = "round " + std::to_string(round) + ", step " + std::to_string(step) + " on '" +
                                     Shown(editor.GetTextUtf8()) + "'";
            const std::vector<int> at = places();
            switch (random() % 6) {
            case 0:
            case 1: {
                std::string inserted = some(3);
                Make(editor, {at[random() % at.size()], 0, inserted.empty() ? "\n" : inserted});
                break;
            }
            case 2:
            case 3: {
                const std::size_t first = random() % at.size();
                const std::size_t last = std::min(at.size() - 1, first + random() % 4);
                Make(editor, {at[first], at[last] - at[first], ""});
                break;
            }
            case 4:
                editor.SendEditor(random() % 2 ? SCI_UNDO : SCI_REDO);
                break;
            default: {
                const int count = text->characterCount();
                const int offset = static_cast<int>(random() % static_cast<unsigned>(count + 1));
                if (random() % 2) {
                    editable->insertText(offset, Decoded(some(2)));
                } else {
                    editable->deleteText(offset, std::min(count, offset + static_cast<int>(random() % 3)));
                }
                break;
            }
            }
            SCOPED_TRACE(what);
            ExpectCaretToldAfterAChange();
            ExpectReaderHasThePage("the change made");
            // The caret to another place between two characters.
            const std::vector<std::size_t> between = Between(editor.GetTextUtf8());
            editor.SendEditor(SCI_GOTOPOS, between[random() % between.size()]);
            if (HasFailure()) {
                return;
            }
        }
    }
}

} // namespace
