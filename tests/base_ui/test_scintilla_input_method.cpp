// The Scintilla host under an input method: each committed character's
// insert check is told that character (a lone surrogate one of its own),
// the edits its notices make stay inside the commit's one undo step, and the
// characters of a composition being shown are not added characters.
#include "base/CBaseObject.h"
#include "base/ui/ScintillaMessages.h"
#include "base/ui/detail/QtConvert.h"
#include "base/ui/detail/WindowBridge.h"
#include "base/ui/rg_HuoHuaDaiMaBianJiKuang.h"
#include "tests/support/PrintTo.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QInputMethodEvent>
#include <QString>

#include <string_view>
#include <vector>

namespace {

using rg_ui::detail::ControlAccess;

// A host's user as the notepad is one: an inserted control character becomes
// a space, and the space goes again once the character is reported added.
class Typist : public CBaseObject {
public:
    std::vector<CWString> checked;
    std::vector<int> added;
    CEventReceiverHandle receiver{this};

    static int OnInsertCheck(CBaseObject* owner, CBaseObject* sender, std::intptr_t, int, int length,
                             const CWString& text) {
        static_cast<Typist*>(owner)->checked.push_back(text);
        if (length == 1 && !text.IsEmpty() && text.First() < 32 && text.First() != u'\r' && text.First() != u'\n') {
            static_cast<rg_HuoHuaDaiMaBianJiKuang*>(sender)->SendEditor(SCI_CHANGEINSERTION, 1, " ");
        }
        return 0;
    }
    static int OnCharAdded(CBaseObject* owner, CBaseObject* sender, std::intptr_t, int character) {
        static_cast<Typist*>(owner)->added.push_back(character);
        if (character >= 0 && character < 32 && character != '\r' && character != '\n') {
            static_cast<rg_HuoHuaDaiMaBianJiKuang*>(sender)->SendEditor(SCI_DELETEBACK);
        }
        return 0;
    }
};

// The strings unit for unit: QString::fromUtf16 would drop a leading U+FEFF
// or swap every unit after a leading U+FFFE.
void Send(QWidget* widget, std::u16string_view composition, std::u16string_view commit) {
    QInputMethodEvent event(
        rg_ui::detail::ToQString(composition),
        {QInputMethodEvent::Attribute(QInputMethodEvent::Cursor, static_cast<int>(composition.size()), 1)});
    event.setCommitString(rg_ui::detail::ToQString(commit));
    QCoreApplication::sendEvent(widget, &event);
}

// An editor holding "x", the caret after it, with the typist listening.
class ScintillaInputMethod : public testing::Test {
protected:
    void SetUp() override {
        editor.InsertCheck.Bind(Typist::OnInsertCheck, typist.receiver);
        editor.CharAdded.Bind(Typist::OnCharAdded, typist.receiver);
        editor.AttachListener();
        ASSERT_TRUE(editor.Create(nullptr, 0, 0, 300, 200));
        editor.Show();
        editor.SetText(u"x");
        editor.SendEditor(SCI_EMPTYUNDOBUFFER);
        editor.SendEditor(SCI_GOTOPOS, 1);
        widget = ControlAccess::Widget(editor);
        ASSERT_NE(widget, nullptr);
        widget->setFocus();
    }
    void TearDown() override { editor.DestroyWnd(); }

    Typist typist;
    rg_HuoHuaDaiMaBianJiKuang editor;
    QWidget* widget = nullptr;
};

TEST_F(ScintillaInputMethod, EachCommittedCharacterIsCheckedAndTheCommitIsOneUndoStep) {
    Send(widget, u"zh=", u"");
    EXPECT_EQ(editor.GetText(), u"xzh=") << "the composition is shown";
    EXPECT_TRUE(typist.added.empty()) << "but not typed";
    typist.checked.clear();

    Send(widget, u"", u"é\v中😀\x01");
    EXPECT_EQ(editor.GetText(), u"xé中😀");
    EXPECT_EQ(typist.checked, (std::vector<CWString>{u"é", u"\v", u"中", u"😀", u"\x01"}));
    EXPECT_EQ(typist.added, (std::vector<int>{0xE9, 0x0B, 0x4E2D, 0x1F600, 0x01}));

    editor.SendEditor(SCI_UNDO);
    EXPECT_EQ(editor.GetText(), u"x") << "one undo step, the composition no part of it";
    EXPECT_EQ(editor.SendEditor(SCI_CANUNDO), 0);
    editor.SendEditor(SCI_REDO);
    EXPECT_EQ(editor.GetText(), u"xé中😀");
    EXPECT_EQ(editor.SendEditor(SCI_CANREDO), 0);
}

// A surrogate is taken with the next unit only when that is its low half: a
// lone one is a character of its own (put in as "?"), and what follows it is
// checked on its own, a control character taken out as any other.
TEST_F(ScintillaInputMethod, ACommitIsTypedCharacterByCharacter) {
    const struct Row {
        const char* name;
        std::u16string_view commit;
        std::vector<CWString> checked;
        std::u16string_view page;
    } rows[] = {
        {"a leading U+FEFF", u"\uFEFFa", {u"\uFEFF", u"a"}, u"x\uFEFFa"},
        {"a leading U+FFFE", u"\uFFFEb\uFEFF", {u"\uFFFE", u"b", u"\uFEFF"}, u"x\uFFFEb\uFEFF"},
        {"a lone high surrogate before a control character", u"\xD800\x13", {u"?", u"\x13"}, u"x?"},
        {"a lone high surrogate before a pair", u"\xD800😀", {u"?", u"😀"}, u"x?😀"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        editor.SetText(u"x");
        editor.SendEditor(SCI_GOTOPOS, 1);
        typist.checked.clear();
        Send(widget, u"", row.commit);
        EXPECT_EQ(typist.checked, row.checked);
        EXPECT_EQ(editor.GetText(), row.page);
    }
}

} // namespace
