// An input method's commit is one undo step: the control characters it holds
// are taken out as typed ones are, and no Ctrl+Z or Ctrl+Y ever shows a page
// between its characters (a control character brought back, the space it
// became) or a composition that was only being shown. Checked on named
// cases and against a model over random commits, compositions, selections,
// undos, redos and saves.
#include "base/MessagePump.h"
#include "base/ui/ScintillaMessages.h"
#include "base/ui/detail/QtConvert.h"
#include "base/ui/detail/WindowBridge.h"
#include "tests/notepad/NotepadWindowFixture.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QInputMethodEvent>
#include <QString>
#include <QTest>
#include <QWidget>

#include <functional>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace notepad_test;
using rg_ui::detail::ControlAccess;

const std::string kMark = "\xEF\xBB\xBF";

// Pages and commits written with their control characters spelt out.
std::string Shown(const std::u16string& text) {
    std::string shown;
    for (const char c : CWString(text).ToUtf8()) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 32 || byte == 127) {
            static const char digits[] = "0123456789ABCDEF";
            shown += std::string("\\x") + digits[byte >> 4] + digits[byte & 15];
        } else {
            shown += c;
        }
    }
    return shown;
}

std::string Utf8(const std::u16string& text) {
    return CWString(text).ToUtf8();
}

class NotepadInputMethodUndo : public NotepadWindowTest {
protected:
    QWidget* Editor() {
        QWidget* widget = ControlAccess::Widget(window->CurrentDocument()->Editor);
        EXPECT_NE(widget, nullptr);
        if (widget) {
            widget->setFocus();
        }
        return widget;
    }
    void Press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QTest::keyClick(Editor(), key, modifiers);
        PumpMessages();
    }
    void Commit(const std::u16string& text) {
        QInputMethodEvent commit;
        commit.setCommitString(rg_ui::detail::ToQString(text));
        QCoreApplication::sendEvent(Editor(), &commit);
        PumpMessages();
    }
    // A composition shown with its cursor at its end; an empty one takes it back.
    void Compose(const std::u16string& text) {
        const QString shown = rg_ui::detail::ToQString(text);
        QInputMethodEvent composition(
            shown, {QInputMethodEvent::Attribute(QInputMethodEvent::Cursor, static_cast<int>(shown.size()), 1)});
        QCoreApplication::sendEvent(Editor(), &composition);
        PumpMessages();
    }
    std::u16string Page() { return window->CurrentDocument()->Editor.GetText().ToU16(); }
    rg_JiShiBenWenDang& OpenPage(const std::u16string& text, const std::string& name) {
        const fs::path file = dir / name;
        WriteBytes(file, kMark + Utf8(text));
        files.push_back(file);
        return Open(file);
    }
    std::string Saved() {
        Press(Qt::Key_S, Qt::ControlModifier);
        return ReadBytes(files.back());
    }

    std::vector<fs::path> files;
};

// The page from where a case starts, what it does and the page it leaves:
// one Ctrl+Z gives back the page from before its commit (also to a save),
// one Ctrl+Y the page after it.
TEST_F(NotepadInputMethodUndo, OneUndoTakesACommitBackWhole) {
    using Events = std::function<void()>;
    rg_JiShiBenWenDang* page = nullptr;
    const auto select = [&](int anchor, int caret) {
        page->Editor.SendEditor(SCI_SETSELECTION, static_cast<std::uintptr_t>(caret), anchor);
        PumpMessages();
    };
    const auto end = [&] { Press(Qt::Key_End, Qt::ControlModifier); };
    const struct {
        const char* name;
        std::u16string read;
        Events before; // edits before the commit, which its undo keeps
        Events commit;
        std::u16string undone;
        std::u16string after;
    } rows[] = {
        {"a vertical tab after a committed letter", u"x",
         [&] {
             end();
             Commit(u"é");
         },
         [&] { Commit(u"é\x0B"); }, u"xé", u"xéé"},
        {"a lone control character leaves no space behind", u"ab", end, [&] { Commit(u"\x01"); }, u"ab", u"ab"},
        {"a lone surrogate is a character of its own", u"x", end, [&] { Commit(u"\xD800\x13"); }, u"x", u"x?"},
        {"a commit over a selection, opening with a tab", u"abcd", [&] { select(1, 3); }, [&] { Commit(u"\t中😀\x1B"); },
         u"abcd", u"a中😀d"},
        {"line ends and DEL stay, NUL and escape go", u"z", end,
         [&] {
             Commit(std::u16string(u"a\r\nb\x7F\x1B\x00"
                                   u"c",
                                   8));
         },
         u"z",
         u"za\r\nb\x7F"
         u"c"},
        {"a composition shown, then a commit with a control character", u"前", end,
         [&] {
             Compose(u"zhong");
             Compose(u"zhongw");
             Commit(u"中\x1F文");
         },
         u"前", u"前中文"},
        {"a composition holding control characters, then a commit", u"", [] {},
         [&] {
             Compose(u"a\x02=\x0B");
             Commit(u"\x02"
                    u"b\x0B");
         },
         u"", u"b"},
        {"a commit that calculates", u"k\r\n", end, [&] { Commit(u"1+2=\x03"); }, u"k\r\n", u"k\r\n1+2=3"},
        {"two carets: the commit types at the main one", u"ab\r\ncd",
         [&] {
             select(1, 1);
             page->Editor.SendEditor(SCI_ADDSELECTION, 5, 5);
             PumpMessages();
         },
         [&] { Commit(u"é\x0B中"); }, u"ab\r\ncd", u"ab\r\ncé中d"},
        {"a rectangle: the commit types at its main caret", u"ab\r\ncd\r\nef",
         [&] {
             Press(Qt::Key_Home, Qt::ControlModifier);
             Press(Qt::Key_Right);
             Press(Qt::Key_Down, Qt::AltModifier | Qt::ShiftModifier);
             Press(Qt::Key_Down, Qt::AltModifier | Qt::ShiftModifier);
         },
         [&] { Commit(u"\x0Bé\x08"); }, u"ab\r\ncd\r\nef", u"ab\r\ncd\r\neéf"},
    };
    int n = 0;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        page = &OpenPage(row.read, "case" + std::to_string(n++) + ".txt");
        ASSERT_EQ(Page(), row.read) << "the page as read";
        row.before();
        ASSERT_EQ(Shown(Page()), Shown(row.undone));
        row.commit();
        EXPECT_EQ(Shown(Page()), Shown(row.after));
        EXPECT_EQ(Saved(), kMark + Utf8(row.after));
        Press(Qt::Key_Z, Qt::ControlModifier);
        EXPECT_EQ(Shown(Page()), Shown(row.undone)) << "one Ctrl+Z";
        EXPECT_EQ(Saved(), kMark + Utf8(row.undone)) << "saved after one Ctrl+Z";
        Press(Qt::Key_Y, Qt::ControlModifier);
        EXPECT_EQ(Shown(Page()), Shown(row.after)) << "one Ctrl+Y";
        EXPECT_EQ(Saved(), kMark + Utf8(row.after)) << "saved after one Ctrl+Y";
    }
}

// A composition is shown, not typed: an "=" in it calculates nothing until
// it is committed, and taking it back leaves the page as it was.
TEST_F(NotepadInputMethodUndo, ACompositionIsNotTypedUntilCommitted) {
    OpenPage(u"", "compose.txt");
    Compose(u"1+2=");
    EXPECT_EQ(Page(), u"1+2=");
    Compose(u"");
    EXPECT_EQ(Page(), u"");
    Compose(u"1+2=");
    Commit(u"1+2=");
    EXPECT_EQ(Page(), u"1+2=3");
}

// The page as the model keeps it: characters (one code point each), the
// caret and the anchor as indexes into them, and the undo history as the
// pages between steps, `at` the one shown.
struct PageModel {
    std::vector<std::u16string> characters;
    int caret = 0;
    int anchor = 0;
    std::vector<std::u16string> history;
    std::size_t at = 0;

    std::u16string Text() const {
        std::u16string text;
        for (const auto& c : characters) {
            text += c;
        }
        return text;
    }
    int Byte(int index) const {
        int bytes = 0;
        for (int i = 0; i < index; ++i) {
            bytes += static_cast<int>(Utf8(characters[i]).size());
        }
        return bytes;
    }
    int Index(int byte) const {
        int index = 0;
        for (int bytes = 0; bytes < byte && index < static_cast<int>(characters.size()); ++index) {
            bytes += static_cast<int>(Utf8(characters[index]).size());
        }
        return index;
    }
    void SetText(const std::u16string& text) {
        characters.clear();
        for (std::size_t i = 0; i < text.size();) {
            const std::size_t width = CharacterUnitsAt(text, i);
            characters.push_back(text.substr(i, width));
            i += width;
        }
    }
    void DropSelection() {
        const int from = std::min(caret, anchor);
        characters.erase(characters.begin() + from, characters.begin() + std::max(caret, anchor));
        caret = anchor = from;
    }
    void Step() {
        history.resize(at + 1);
        history.push_back(Text());
        ++at;
    }
};

// What typing keeps of a character: control characters go but for the line
// ends; DEL is not one the editor takes out.
bool Kept(const std::u16string& c) {
    return c.size() > 1 || c[0] >= 32 || c[0] == u'\r' || c[0] == u'\n';
}

// Random commits (letters, é, 中, emoji, every control character, line ends,
// DEL), compositions shown and then committed or taken back, selections, and
// Ctrl+Z / Ctrl+Y: each commit is one step of the model's history, and every
// page an undo or redo shows is the one the model's history holds there.
TEST_F(NotepadInputMethodUndo, UndoAndRedoShowOnlyPagesTheUserSaw) {
    std::vector<std::u16string> alphabet = {u"a", u"b", u"k", u"é", u"中", u"😀", u"=", u"\x7F", u"\r", u"\n"};
    for (char16_t c = 0; c < 32; ++c) {
        alphabet.push_back(std::u16string(1, c));
    }
    int undoChecks = 0;
    int controlCommits = 0;
    for (const unsigned seed : {1u, 2u, 3u, 4u, 5u}) {
        std::mt19937 random(seed);
        const auto pick = [&](int count) { return static_cast<int>(random() % static_cast<unsigned>(count)); };
        const auto text = [&](int longest) {
            std::vector<std::u16string> characters;
            for (int i = 0, n = 1 + pick(longest); i < n; ++i) {
                characters.push_back(alphabet[pick(static_cast<int>(alphabet.size()))]);
            }
            return characters;
        };
        PageModel model;
        model.SetText(u"起a\r\n😀b");
        model.history = {model.Text()};
        rg_JiShiBenWenDang& page = OpenPage(model.Text(), "random" + std::to_string(seed) + ".txt");
        ASSERT_EQ(Page(), model.Text());
        std::ostringstream log;
        const auto where = [&] { return "seed " + std::to_string(seed) + ", after:\n" + log.str(); };
        // The editor puts the caret where an undo or redo leaves it.
        const auto followCaret = [&] {
            model.caret = model.Index(page.Editor.GetCurrentPos());
            model.anchor = model.Index(static_cast<int>(page.Editor.SendEditor(SCI_GETANCHOR)));
        };
        for (int action = 0; action < 500; ++action) {
            const int kind = pick(10);
            if (kind < 2) {
                // A click or a drag: never between CR and LF.
                const auto place = [&] {
                    int at = pick(static_cast<int>(model.characters.size()) + 1);
                    if (at > 0 && at < static_cast<int>(model.characters.size()) && model.characters[at - 1] == u"\r" &&
                        model.characters[at] == u"\n") {
                        ++at;
                    }
                    return at;
                };
                model.caret = place();
                model.anchor = pick(2) == 0 ? model.caret : place();
                page.Editor.SendEditor(SCI_SETSELECTION, static_cast<std::uintptr_t>(model.Byte(model.caret)),
                                       model.Byte(model.anchor));
                PumpMessages();
                log << "select " << model.anchor << ".." << model.caret << "\n";
            } else if (kind < 6) {
                const bool composed = pick(3) == 0;
                if (composed) {
                    std::u16string shown;
                    for (const auto& c : text(4)) {
                        shown += c;
                    }
                    if (model.caret != model.anchor) {
                        // The composition takes the selection's place as it starts, a step of its own.
                        model.DropSelection();
                        model.Step();
                    }
                    Compose(shown);
                    log << "compose \"" << Shown(shown) << "\"\n";
                    if (pick(3) == 0) {
                        Compose(u"");
                        log << "compose nothing\n";
                        ASSERT_EQ(Shown(Page()), Shown(model.Text())) << where();
                        continue;
                    }
                }
                const auto committed = text(5);
                std::u16string commit;
                std::u16string kept;
                for (const auto& c : committed) {
                    commit += c;
                    if (Kept(c)) {
                        kept += c;
                    }
                }
                controlCommits += kept.size() != commit.size() ? 1 : 0;
                Commit(commit);
                log << "commit \"" << Shown(commit) << "\"\n";
                model.DropSelection();
                std::vector<std::u16string> typed;
                for (const auto& c : committed) {
                    if (Kept(c)) {
                        typed.push_back(c);
                    }
                }
                model.characters.insert(model.characters.begin() + model.caret, typed.begin(), typed.end());
                model.caret += static_cast<int>(typed.size());
                model.anchor = model.caret;
                model.Step();
                ASSERT_EQ(Shown(Page()), Shown(model.Text())) << where();
                ASSERT_EQ(page.Editor.GetCurrentPos(), model.Byte(model.caret)) << where();
            } else if (kind < 8) {
                Press(Qt::Key_Z, Qt::ControlModifier);
                log << "Ctrl+Z\n";
                if (model.at > 0) {
                    --model.at;
                }
                ++undoChecks;
                ASSERT_EQ(Shown(Page()), Shown(model.history[model.at])) << where();
                model.SetText(model.history[model.at]);
                followCaret();
            } else if (kind < 9) {
                Press(Qt::Key_Y, Qt::ControlModifier);
                log << "Ctrl+Y\n";
                if (model.at + 1 < model.history.size()) {
                    ++model.at;
                }
                ++undoChecks;
                ASSERT_EQ(Shown(Page()), Shown(model.history[model.at])) << where();
                model.SetText(model.history[model.at]);
                followCaret();
            } else {
                log << "Ctrl+S\n";
                ASSERT_EQ(Saved(), kMark + Utf8(model.Text())) << where();
            }
        }
    }
    // The random walk reached what it is for.
    EXPECT_GT(controlCommits, 100);
    EXPECT_GT(undoChecks, 300);
}

} // namespace
