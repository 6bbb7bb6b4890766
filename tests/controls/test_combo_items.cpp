// Combo box items without windows: the ComboItemList parse table, item
// editing, the selection rules and their events, colour values, tooltips,
// copies, and the pure face and list geometry.
#include "base/ObjectStream.h"
#include "controls/ComboItemList.h"
#include "controls/ComboLayout.h"
#include "controls/rg_QiaolunXiangMu.h"
#include "controls/rg_QiaolunZuGeKuang1.h"
#include "tests/support/PrintTo.h"

#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <string>
#include <vector>

namespace {

// Defaults match what the parser gives for missing fields when the icon defaults to zero, so a
// case that lists only a text, such as {u""}, expects value 0, icon 0, spare number -1 and heading
// colour 0.
struct ExpectedItem {
    std::u16string Text;
    int Value = 0;
    int IconIndex = 0;
    int Extra = -1;
    int HeadingColour = 0;
};

// SeparatorBefore is passed in and SeparatorAfter is what ParseItemLines leaves in the same
// variable, because a directive on the first line replaces the separator for the caller.
struct ParseCase {
    const char* Name;
    std::u16string Text;
    std::u16string SeparatorBefore;
    bool DefaultIconZero;
    std::u16string SeparatorAfter;
    std::vector<ExpectedItem> Items;
};

// Turns the parsed array into item pointers so the table loop can index them; that loop checks
// each pointer for null before it reads any field.
std::vector<rg_QiaolunXiangMu*> ItemsOf(const CObjectArray& items) {
    std::vector<rg_QiaolunXiangMu*> out;
    for (int i = 0; i < items.GetCount(); ++i) {
        out.push_back(items.GetAs<rg_QiaolunXiangMu>(i));
    }
    return out;
}

TEST(ComboItemList, ParseTable) {
    // Worked rows: "a|1|2||3" gives an empty fourth field, so Extra is -1 and the fifth field
    // still lands in HeadingColour; "  42abc" skips the blanks and reads digits up to the first
    // letter, giving 42; values past the int range clamp to INT_MAX and INT_MIN; "{124}" turns
    // into the separator character only in the text field, and in the value field it reads as 0.
    const std::vector<ParseCase> cases = {
        {"empty text has no lines", u"", u"|", true, u"|", {}},
        {"empty line is an item", u"\r\n", u"|", true, u"|", {{u""}, {u""}}},
        {"trailing line break adds an empty item", u"a\r\nb\r\n", u"|", true, u"|", {{u"a"}, {u"b"}, {u""}}},
        {"five fields", u"名|7|2|9|255", u"|", true, u"|", {{u"名", 7, 2, 9, 255}}},
        {"fields after the fifth ignored", u"a|1|2|3|4|5|6", u"|", true, u"|", {{u"a", 1, 2, 3, 4}}},
        {"missing fields, icon zero", u"a", u"|", true, u"|", {{u"a", 0, 0, -1, 0}}},
        {"missing fields, icon none", u"a", u"|", false, u"|", {{u"a", 0, -1, -1, 0}}},
        {"{124} in the text", u"x{124}y{124}|5", u"|", true, u"|", {{u"x|y|", 5}}},
        {"{124} only in the text field", u"a|{124}", u"|", true, u"|", {{u"a", 0}}},
        {"letters give 0", u"a|abc", u"|", true, u"|", {{u"a", 0}}},
        {"blanks, digits, letters", u"a|  42abc", u"|", true, u"|", {{u"a", 42}}},
        {"negative value", u"a|-7", u"|", true, u"|", {{u"a", -7}}},
        {"value beyond the range", u"a|99999999999|-99999999999", u"|", true, u"|", {{u"a", INT_MAX, INT_MIN}}},
        {"empty fourth field is -1", u"a|1|2||3", u"|", true, u"|", {{u"a", 1, 2, -1, 3}}},
        {"directive with a number sign",
         u"{参数分隔符}#\r\n红色#255\r\n[-]\r\n标题##-1##1",
         u"|",
         true,
         u"#",
         {{u"红色", 255, 0}, {u"[-]", 0, 0}, {u"标题", 0, -1, -1, 1}}},
        {"directive, icon none", u"{参数分隔符}#\r\n红色#255", u"|", false, u"#", {{u"红色", 255, -1}}},
        {"directive only on the first line", u"a\r\n{参数分隔符}#", u"|", true, u"|", {{u"a"}, {u"{参数分隔符}#"}}},
        {"every marker removed", u"{参数分隔符}::{参数分隔符}\r\na::5", u"|", true, u"::", {{u"a", 5}}},
        {"empty separator: one field", u"{参数分隔符}\r\na|b", u"|", true, u"", {{u"a|b", 0, 0}}},
        {"separator kept from before", u"a|b#3", u"#", true, u"#", {{u"a|b", 3}}},
        {"separator row with fields", u"[-]|9|1", u"|", true, u"|", {{u"[-]", 9, 1}}},
        {"multi-unit separator", u"a<>1<>2", u"<>", true, u"<>", {{u"a", 1, 2}}},
    };
    for (const ParseCase& c : cases) {
        SCOPED_TRACE(c.Name);
        CWString separator(c.SeparatorBefore);
        CObjectArray items;
        // The separator goes in by reference, since ParseItemLines may rewrite it from a directive
        // line.
        combo_items::ParseItemLines(CWString(c.Text), separator, c.DefaultIconZero, items);
        EXPECT_EQ(separator, CWString(c.SeparatorAfter));
        const auto got = ItemsOf(items);
        // ASSERT rather than EXPECT, so the loop below never indexes past the shorter of the two
        // lists.
        ASSERT_EQ(got.size(), c.Items.size());
        for (std::size_t i = 0; i < got.size(); ++i) {
            SCOPED_TRACE(i);
            ASSERT_NE(got[i], nullptr);
            EXPECT_EQ(got[i]->Text, CWString(c.Items[i].Text));
            EXPECT_EQ(got[i]->Value, c.Items[i].Value);
            EXPECT_EQ(got[i]->IconIndex, c.Items[i].IconIndex);
            EXPECT_EQ(got[i]->Extra, c.Items[i].Extra);
            EXPECT_EQ(got[i]->HeadingColour, c.Items[i].HeadingColour);
        }
    }
}

// Pieces are cut at both LF and CR, then joined two at a time with the separator, and CRLF goes
// between pairs; an odd last piece is dropped. For "a\n1\nb\n" the pieces are a, 1, b and an empty
// one, so b pairs with the empty piece and gives "a|1\r\nb|".
TEST(ComboItemList, JoinLinePairsTable) {
    struct Case {
        const char* Name;
        std::u16string Text;
        std::u16string Separator;
        std::u16string Expected;
    };
    const std::vector<Case> cases = {
        {"two pairs", u"苹果\n1\n香蕉\n2", u"|", u"苹果|1\r\n香蕉|2"},
        {"unpaired last piece dropped", u"a\n1\nb", u"|", u"a|1"},
        {"final line feed makes an empty piece", u"a\n1\nb\n", u"|", u"a|1\r\nb|"},
        {"carriage returns cut too", u"a\r1", u"#", u"a#1"},
        {"one piece gives nothing", u"a", u"|", u""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(combo_items::JoinLinePairs(CWString(c.Text), c.Separator), CWString(c.Expected));
    }
}

TEST(ComboItemRecord, CopiesComparesAndStreams) {
    rg_QiaolunXiangMu item;
    EXPECT_TRUE(item.Text.IsEmpty());
    // A default record's four numbers sum to 0; the test checks only that sum.
    EXPECT_EQ(item.Value + item.IconIndex + item.Extra + item.HeadingColour, 0);
    item.Text = u"文字";
    item.Value = 5;
    item.IconIndex = -1;
    item.Extra = 8;
    item.HeadingColour = 0x00FF00;
    std::unique_ptr<rg_QiaolunXiangMu> clone(item.Clone());
    EXPECT_TRUE(clone->Equals(&item));
    clone->Extra = 9;
    // Changing only Extra must break equality, so Equals compares the spare number as well as the
    // visible fields.
    EXPECT_FALSE(clone->Equals(&item)) << "the spare number takes part in equality";
    // The full class name carries the namespace prefix, and the streaming of the record depends on
    // that name.
    EXPECT_EQ(item.GetClassInfo().GetFullName(), CWString(u"rg_tarsk_app::rg_QiaolunXiangMu"));

    CMemBlock bytes;
    ObjectStream writer = ObjectStream::Writer(bytes);
    item.SaveToStream(writer);
    rg_QiaolunXiangMu loaded;
    ObjectStream reader = ObjectStream::Reader(bytes);
    loaded.LoadFromStream(reader);
    ASSERT_TRUE(reader.IsGood());
    EXPECT_TRUE(loaded.Equals(&item));
}

// ---- The combo box's item operations and selection (no window) ----------

class Listener : public CBaseObject {
public:
    // Each raised event is appended as one line, and the assertions compare the whole log.
    std::vector<std::string> log;
    // The handler returns this value; a nonzero result lets the selection index change but keeps
    // the edit box's text, as SelectionRulesAndEvents checks.
    int keepText = 0;
    // The binding is tied to this handle, so the handler's owner argument is this Listener.
    CEventReceiverHandle receiver{this};
};

void ListenToSelection(rg_QiaolunZuGeKuang1& combo, Listener& listener) {
    combo.SelectionChanged.Bind(
        [](CBaseObject* owner, CBaseObject*, std::intptr_t, int index, const CWString& text) {
            // The owner passed to the handler is the object behind the receiver handle, which is
            // why the cast to Listener holds.
            auto& l = *static_cast<Listener*>(owner);
            l.log.push_back("SelectionChanged " + std::to_string(index) + " " + text.ToUtf8());
            return l.keepText;
        },
        listener.receiver);
}

std::vector<std::u16string> Texts(const rg_QiaolunZuGeKuang1& combo) {
    std::vector<std::u16string> texts;
    for (int i = 0; i < combo.GetItemCount(); ++i) {
        texts.push_back(combo.GetItemText(i).ToU16());
    }
    return texts;
}

TEST(ComboBoxItems, SeparatorStaysForLaterTexts) {
    rg_QiaolunZuGeKuang1 combo;
    // A directive as the first line sets FieldSeparator to "#", and the combo keeps it for later
    // texts.
    combo.SetItemsText(u"{参数分隔符}#\r\n红色#255");
    EXPECT_EQ(combo.FieldSeparator, CWString(u"#"));
    // With "#" still in force, "a|b" is one text field with value 0, and "c#4" splits into text c
    // and value 4.
    combo.SetItemsText(u"a|b\r\nc#4");
    EXPECT_EQ(combo.GetItemText(0), CWString(u"a|b"));
    EXPECT_EQ(combo.GetItemValue(0), 0);
    EXPECT_EQ(combo.GetItemValue(1), 4);
    // The member JoinLinePairs uses the combo's current FieldSeparator, so the pair is joined with
    // "#".
    EXPECT_EQ(combo.JoinLinePairs(u"x\n1"), CWString(u"x#1"));
}

TEST(ComboBoxItems, LoneLineFeedsAreTextValuePairs) {
    rg_QiaolunZuGeKuang1 combo;
    // Text with lone LFs and no CRLF is read as alternating text and value lines.
    combo.SetItemsText(u"苹果\n1\n香蕉\n2");
    EXPECT_EQ(Texts(combo), (std::vector<std::u16string>{u"苹果", u"香蕉"}));
    EXPECT_EQ(combo.GetItemValue(0), 1);
    EXPECT_EQ(combo.GetItemValue(1), 2);
    // The lines pair up as (甲, 乙); 丙 has no partner and is dropped, and 乙 parses to 0 as a value.
    combo.SetItemsText(u"甲\n乙\n丙");
    EXPECT_EQ(Texts(combo), (std::vector<std::u16string>{u"甲"}));
    EXPECT_EQ(combo.GetItemValue(0), 0) << "乙 is no number";
    // Once a CRLF is present, lines are split on CRLF only and the LF stays inside the item text.
    combo.SetItemsText(u"a|1\r\nb\nc");
    EXPECT_EQ(Texts(combo), (std::vector<std::u16string>{u"a", u"b\nc"})) << "with a CRLF, LF is text";
}

TEST(ComboBoxItems, EditingOperations) {
    rg_QiaolunZuGeKuang1 combo;
    // A value text is mapped to its position in ValueTexts: "A" gets 0, "B" gets 1, and "A" again
    // reuses 0.
    combo.AddItem(u"一", u"A");
    combo.AddItem(u"二", u"B");
    combo.AddItem(u"三", u"A");
    combo.AddItem(u"四");
    EXPECT_EQ(combo.GetItemValue(0), 0);
    EXPECT_EQ(combo.GetItemValue(1), 1);
    EXPECT_EQ(combo.GetItemValue(2), 0);
    EXPECT_EQ(combo.GetItemValue(3), 0) << "an empty value text gives 0";
    // Only "A" and "B" were stored, so an empty value text adds no entry to ValueTexts.
    EXPECT_EQ(combo.ValueTexts.GetCount(), 2);
    EXPECT_EQ(combo.GetItem(0)->IconIndex, 0);
    EXPECT_EQ(combo.GetItem(0)->Extra, -1);
    combo.DefaultIconZero = 0;
    combo.AddItem(u"五");
    EXPECT_EQ(combo.GetItem(4)->IconIndex, -1) << "an omitted icon follows DefaultIconZero";
    combo.AddItem(u"六", 3, u"B");
    EXPECT_EQ(combo.GetItem(5)->IconIndex, 3);
    EXPECT_EQ(combo.GetItemValue(5), 1);

    // "C" is the third distinct value text and gets index 2; the icon argument 7 is stored as
    // given.
    combo.InsertItemFirst(u"零", 7, u"C");
    EXPECT_EQ(combo.GetItemText(0), CWString(u"零"));
    EXPECT_EQ(combo.GetItemText(1), CWString(u"一"));
    EXPECT_EQ(combo.GetItem(0)->IconIndex, 7);
    EXPECT_EQ(combo.GetItemValue(0), 2);

    combo.DeleteItem(1);
    EXPECT_EQ(combo.GetItemText(1), CWString(u"二"));
    // Indices outside the list are ignored, so the count stays at 7 added minus 1 deleted, which
    // is 6.
    combo.DeleteItem(99);
    combo.DeleteItem(-1);
    EXPECT_EQ(combo.GetItemCount(), 6);
    combo.SetItemText(0, u"改");
    // SetItemText out of range is ignored, and GetItemText out of range returns an empty string.
    combo.SetItemText(50, u"无");
    EXPECT_EQ(combo.GetItemText(0), CWString(u"改"));
    EXPECT_EQ(combo.GetItemText(50), CWString());
    EXPECT_EQ(combo.GetItemValue(-1), 0);

    // Parsing starts the value texts afresh; the value index stays in step.
    combo.SetItemsText(u"x\r\n[-]\r\ny");
    // SetItemsText clears ValueTexts, so the next new value text starts again at 0.
    EXPECT_EQ(combo.ValueTexts.GetCount(), 0);
    EXPECT_EQ(combo.FindSeparatorRow(), 1);
    // The "[-]" separator row keeps its own index, so y stays at 2.
    EXPECT_EQ(combo.GetItemText(2), CWString(u"y")) << "a separator row counts for every index";
    combo.AddItem(u"z", u"B");
    EXPECT_EQ(combo.GetItemValue(3), 0);
    combo.ValueTexts.Add(CWString(u"Q"));
    // AddItem searches the current ValueTexts, so "Q" added directly at position 1 is found and
    // gives value 1.
    combo.AddItem(u"w", u"Q");
    EXPECT_EQ(combo.GetItemValue(4), 1) << "entries added behind its back are found";
    combo.SetItemsText(u"x\r\ny");
    // With no "[-]" row, FindSeparatorRow reports -1.
    EXPECT_EQ(combo.FindSeparatorRow(), -1);
}

TEST(ComboBoxItems, SelectionRulesAndEvents) {
    Listener listener;
    rg_QiaolunZuGeKuang1 combo;
    ListenToSelection(combo, listener);
    combo.SetItemsText(u"甲\r\n乙\r\n甲");

    combo.SelectIndex(0);
    EXPECT_EQ(combo.GetSelectedIndex(), 0);
    EXPECT_EQ(combo.EditBox.GetText(), CWString(u"甲"));
    // The event carries the new index and the text now shown.
    EXPECT_EQ(listener.log, (std::vector<std::string>{"SelectionChanged 0 甲"}));
    combo.SelectIndex(0);
    combo.SelectIndex(2);
    EXPECT_EQ(combo.GetSelectedIndex(), 2);
    // Selecting 0 again and then index 2, whose text is also 甲, raises nothing, because the event
    // follows a change of shown text rather than a change of index.
    EXPECT_EQ(listener.log.size(), 1u) << "the shown text did not change";

    listener.keepText = 1;
    combo.SelectIndex(1);
    EXPECT_EQ(combo.GetSelectedIndex(), 1) << "the index changes under a veto";
    EXPECT_EQ(combo.EditBox.GetText(), CWString(u"甲")) << "the veto keeps the shown text";
    EXPECT_EQ(listener.log.back(), "SelectionChanged 1 乙");
    listener.keepText = 0;

    listener.log.clear();
    // 7 is beyond the three items, so the selection clears to -1 while RequestedIndex remembers 7.
    combo.SelectIndex(7);
    EXPECT_EQ(combo.GetSelectedIndex(), -1);
    EXPECT_EQ(combo.RequestedIndex, 7);
    EXPECT_TRUE(combo.EditBox.GetText().IsEmpty());
    EXPECT_TRUE(listener.log.empty()) << "clearing raises nothing";
}

TEST(ComboBoxItems, RequestedIndexArrivesWithTheItems) {
    rg_QiaolunZuGeKuang1 combo;
    combo.SetItemsText(u"a\r\nb");
    combo.SelectIndex(5);
    EXPECT_EQ(combo.GetSelectedIndex(), -1);
    // Once six items exist, the remembered index 5 is applied and its text is shown.
    combo.SetItemsText(u"a\r\nb\r\nc\r\nd\r\ne\r\nf");
    EXPECT_EQ(combo.GetSelectedIndex(), 5);
    EXPECT_EQ(combo.GetDisplayedText(), CWString(u"f"));
    // The remembered request is checked against each new item list, so two items clear the
    // selection again.
    combo.SetItemsText(u"a\r\nb");
    EXPECT_EQ(combo.GetSelectedIndex(), -1) << "gone again with fewer items";
    EXPECT_TRUE(combo.GetDisplayedText().IsEmpty());
}

TEST(ComboBoxItems, SelectByTextInBothModes) {
    struct Case {
        const char* Name;
        int Mode;
        std::u16string Text;
        int Selected;
        std::u16string Displayed;
    };
    const std::vector<Case> cases = {
        {"list-only, known text", rg_QiaolunZuGeKuang1::ModeListOnly, u"乙", 1, u"乙"},
        {"list-only, unknown text", rg_QiaolunZuGeKuang1::ModeListOnly, u"丁", -1, u""},
        {"editable, known text", rg_QiaolunZuGeKuang1::ModeEditable, u"乙", 1, u"乙"},
        {"editable, unknown text", rg_QiaolunZuGeKuang1::ModeEditable, u"丁", -1, u"丁"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        rg_QiaolunZuGeKuang1 combo;
        combo.Mode = c.Mode;
        combo.SetItemsText(u"甲\r\n乙");
        // Starting from index 0, each case shows how SelectByText changes a live selection.
        combo.SelectIndex(0);
        combo.SelectByText(c.Text);
        EXPECT_EQ(combo.GetSelectedIndex(), c.Selected);
        EXPECT_EQ(combo.GetDisplayedText(), CWString(c.Displayed));
        if (c.Selected < 0) {
            // An unknown text clears the selection and RequestedIndex, so later item lists do not
            // bring index 0 back; a list-only combo shows nothing, while an editable one shows the
            // typed text.
            EXPECT_EQ(combo.RequestedIndex, -1);
            EXPECT_EQ(combo.EditBox.GetText(), CWString(c.Text)) << "the edit box holds the text in every mode";
        }
    }
}

TEST(ComboBoxItems, ColourValues) {
    rg_QiaolunZuGeKuang1 combo;
    // In colour mode an item's value is read as a colour, and the value -2 marks the custom-colour
    // item.
    combo.ColourMode = 1;
    combo.SetItemsText(u"自定义|-2\r\n红|255\r\n绿|65280\r\n也是红|255");
    EXPECT_EQ(combo.GetColour(), 0u) << "nothing selected";
    // 0x123456 matches no listed colour, so the custom item at index 0 is selected and GetColour
    // returns the stored custom colour.
    combo.SetColour(0x123456);
    EXPECT_EQ(combo.GetSelectedIndex(), 0) << "only the custom item has it";
    EXPECT_EQ(combo.GetColour(), 0x123456u);
    // 255 is listed at both 1 and 3, and the search from index 1 stops at the first match.
    // CustomColour also takes the new colour.
    combo.SetColour(255);
    EXPECT_EQ(combo.GetSelectedIndex(), 1) << "the first item from index 1";
    EXPECT_EQ(combo.GetColour(), 255u);
    EXPECT_EQ(combo.CustomColour, 255u);
    combo.SelectIndex(2);
    EXPECT_EQ(combo.GetColour(), 65280u);

    // Outside colour mode SetColour only stores CustomColour and leaves the selection as it was.
    rg_QiaolunZuGeKuang1 plain;
    plain.SetItemsText(u"a|5");
    plain.SelectIndex(0);
    plain.SetColour(77);
    EXPECT_EQ(plain.CustomColour, 77u);
    EXPECT_EQ(plain.GetSelectedIndex(), 0) << "outside colour mode only the custom colour is kept";
}

TEST(ComboBoxItems, TooltipHints) {
    struct Case {
        const char* Name;
        int UrlMode;
        int ColourMode;
        std::u16string Text;
        std::u16string Expected;
    };
    const std::vector<Case> cases = {
        {"plain", 0, 0, u"提示", u"提示"},
        {"url with text", 1, 0, u"提示", u"提示（右击可以打开网址）"},
        {"url alone", 2, 0, u"", u"右击可以打开网址"},
        {"colour with text", 0, 1, u"提示", u"提示。如果需要定位上次颜色，按住Ctrl键再弹出列表"},
        {"colour alone", 0, 1, u"", u"如果需要定位上次颜色，按住Ctrl键再弹出列表"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        rg_QiaolunZuGeKuang1 combo;
        combo.UrlMode = c.UrlMode;
        combo.ColourMode = c.ColourMode;
        // The tooltip is built from the raw text plus a hint for URL mode or colour mode, and the
        // combo keeps the raw text in Tooltip.
        combo.SetTooltip(CWString(c.Text));
        EXPECT_EQ(combo.FacePainter.GetTooltip(), CWString(c.Expected));
        EXPECT_EQ(combo.Tooltip, CWString(c.Text));
    }
}

TEST(ComboBoxItems, CopiesAndStreamsKeepItemsButNoEvents) {
    Listener listener;
    rg_QiaolunZuGeKuang1 combo;
    ListenToSelection(combo, listener);
    combo.Mode = rg_QiaolunZuGeKuang1::ModeEditable;
    combo.SetLabel(u"类型");
    combo.SetItemsText(u"{参数分隔符}#\r\n甲#1\r\n乙#2#3");
    combo.SelectIndex(1);
    // The clone gets copies of the items, the separator, the selection and the label, but no event
    // binding.
    std::unique_ptr<rg_QiaolunZuGeKuang1> clone(combo.Clone());
    EXPECT_EQ(Texts(*clone), Texts(combo));
    EXPECT_NE(clone->GetItem(0), combo.GetItem(0)) << "items are copies";
    EXPECT_EQ(clone->FieldSeparator, CWString(u"#"));
    EXPECT_EQ(clone->GetSelectedIndex(), 1);
    EXPECT_EQ(clone->GetLabel(), CWString(u"类型"));
    EXPECT_FALSE(clone->SelectionChanged.IsBound());
    EXPECT_TRUE(combo.Equals(&combo));
    // The test expects a clone not to compare equal to its source, even though its items and
    // settings match.
    EXPECT_FALSE(combo.Equals(clone.get()));

    CMemBlock bytes;
    ObjectStream writer = ObjectStream::Writer(bytes);
    combo.SaveToStream(writer);
    ASSERT_TRUE(writer.IsGood());
    rg_QiaolunZuGeKuang1 loaded;
    ObjectStream reader = ObjectStream::Reader(bytes);
    loaded.LoadFromStream(reader);
    ASSERT_TRUE(reader.IsGood());
    EXPECT_EQ(Texts(loaded), Texts(combo));
    // The item "乙#2#3" carries icon index 3, and the stream keeps it along with Mode and
    // FieldSeparator.
    EXPECT_EQ(loaded.GetItem(1)->IconIndex, 3);
    EXPECT_EQ(loaded.Mode, rg_QiaolunZuGeKuang1::ModeEditable);
    EXPECT_EQ(loaded.FieldSeparator, CWString(u"#"));
}

// ---- Pure geometry ------------------------------------------------------------

TEST(ComboLayout, FaceParts) {
    struct Case {
        const char* Name;
        int Width, Height, Spacing, IconWidth, LabelWidth;
        bool NoArrow;
        int TextPartRight, LeftPart, EditLeft, EditWidth, ArrowSide, ArrowTop;
    };
    // Height 24: H/8 = 3, H/4 = 6, squares 6 with gaps 1, first top (24 - 18 - 2) / 2 = 2.
    const std::vector<Case> cases = {
        {"plain", 200, 24, 5, 0, 0, false, 191, 0, 1, 187, 6, 2},
        {"no arrow", 200, 24, 5, 0, 0, true, 202, 0, 1, 198, 0, 0},
        {"icon", 200, 24, 5, 16, 0, false, 191, 26, 27, 161, 6, 2},
        {"label", 200, 24, 5, 0, 40, false, 191, 50, 51, 137, 6, 2},
        {"icon and label", 200, 24, 5, 16, 40, false, 191, 71, 72, 116, 6, 2},
        {"scale 1.5 spacing", 300, 36, 7, 24, 60, false, 287, 105, 106, 177, 9, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        const combo_layout::FaceLayout face =
            combo_layout::ComputeFaceLayout(c.Width, c.Height, 0, c.Spacing, c.IconWidth, c.LabelWidth, c.NoArrow);
        EXPECT_EQ(face.TextPartRight, c.TextPartRight);
        EXPECT_EQ(face.LeftPart, c.LeftPart);
        EXPECT_EQ(face.EditLeft, c.EditLeft);
        EXPECT_EQ(face.EditWidth, c.EditWidth);
        EXPECT_EQ(face.EditTop, 1);
        EXPECT_EQ(face.EditHeight, c.Height - 2);
        EXPECT_EQ(face.ArrowSide, c.ArrowSide);
        EXPECT_EQ(face.ArrowTop, c.ArrowTop);
        if (c.NoArrow) {
            EXPECT_EQ(face.EditWidth, c.Width - c.LeftPart - 2);
            EXPECT_EQ(face.EditLeft + face.EditWidth, c.Width - 1) << "one pixel before the right edge";
        } else {
            EXPECT_EQ(face.TextPartRight - (face.EditLeft + face.EditWidth), c.Height / 8);
        }
    }
    // With a top of 100, EditTop and ArrowTop move down by 100, and IsOnFace accepts y from 100 up
    // to, but not including, 100 + 24.
    const combo_layout::FaceLayout below = combo_layout::ComputeFaceLayout(200, 24, 100, 5, 0, 0, false);
    EXPECT_EQ(below.EditTop, 101);
    EXPECT_EQ(below.ArrowTop, 102);
    EXPECT_TRUE(combo_layout::IsOnFace(below, 100));
    EXPECT_FALSE(combo_layout::IsOnFace(below, 124));
}

TEST(ComboLayout, ListPlacementTable) {
    struct Case {
        const char* Name;
        int Top, ParentHeight, ClosedHeight, Items, RowHeight, Spacing;
        bool DropUp;
        int Height;
    };
    const std::vector<Case> cases = {
        {"all rows below", 10, 400, 24, 5, 25, 5, false, 130},
        {"fills the room below", 100, 300, 24, 20, 25, 5, false, 176},
        {"more room above: up, as tall as its rows", 250, 300, 24, 5, 25, 5, true, 130},
        {"more room above: up, cut at the top", 250, 300, 24, 20, 25, 5, true, 250},
        {"no items: spacing only", 10, 400, 24, 0, 25, 5, false, 5},
        {"no room at all", 0, 10, 24, 5, 25, 5, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        const combo_layout::ListPlacement placement =
            combo_layout::PlaceList(c.Top, c.ParentHeight, c.ClosedHeight, c.Items, c.RowHeight, c.Spacing);
        EXPECT_EQ(placement.DropUp, c.DropUp);
        EXPECT_EQ(placement.Height, c.Height);
    }
    // The taller of the two heights plus the spacing: max(16, 20) + 5 = 25, and 30 + 7 = 37.
    EXPECT_EQ(combo_layout::RowHeight(16, 20, 5), 25);
    EXPECT_EQ(combo_layout::RowHeight(30, 20, 7), 37);
    // Whole rows after the spacing: (176 − 5) / 25 = 6.84, so 6 rows, and (130 − 5) / 25 = 5 rows.
    EXPECT_EQ(combo_layout::VisibleRows(176, 5, 25), 6);
    EXPECT_EQ(combo_layout::VisibleRows(130, 5, 25), 5);
}

TEST(ComboLayout, RowUnderThePointer) {
    // Dropping down below a face of 24: rows start S/2 below the face.
    EXPECT_EQ(combo_layout::RowAt(10, 5, 25, 24, false, 130, 0), -1) << "on the face";
    // 24 + 5/2 = 26 is the top of row 0, and each 25 pixels below it is one more row.
    EXPECT_EQ(combo_layout::RowAt(26, 5, 25, 24, false, 130, 0), 0);
    EXPECT_EQ(combo_layout::RowAt(26 + 25, 5, 25, 24, false, 130, 0), 1);
    // The row found on screen is added to the first row shown, so row 1 with 4 rows scrolled off
    // gives 5.
    EXPECT_EQ(combo_layout::RowAt(26 + 25, 5, 25, 24, false, 130, 4), 5) << "counted from the first row shown";
    // Dropping up: rows from the top, nothing below the list.
    EXPECT_EQ(combo_layout::RowAt(2, 5, 25, 24, true, 130, 0), 0);
    // Rows start at 5/2 = 2 from the top: (60 − 2) / 25 = 2.32, so row 2. 140 is past the list
    // height of 130, so it gives -1.
    EXPECT_EQ(combo_layout::RowAt(60, 5, 25, 24, true, 130, 0), 2);
    EXPECT_EQ(combo_layout::RowAt(140, 5, 25, 24, true, 130, 0), -1);
}

} // namespace
