/*
 * Runs a strip of tab heads, each an rg_QiaolunAnNiu1 button, with an optional page area below
 * them. BuildTabs and AddTab make heads, ConfigureHead styles each one, and Relayout places them
 * row by row through PlaceHead. PlaceHead carries the layout cursor (CursorX, CursorY, LastRowTop)
 * from one head to the next, creates the current head's page when it is needed and records the
 * attached pages. Relayout lays nothing out until the control has a window, AutoLayout is set and
 * OnShown has set ShownOnce. Event handlers may destroy the control, so callers re-check a
 * weak_ptr of m_alive after each Fire.
 */
#include "controls/rg_QiaolunXuanZeGa6.h"

#include "base/MessagePump.h"
#include "base/ObjectStream.h"
#include "base/ShownName.h"
#include "base/TextSplit.h"
#include "base/ui/CWinForm.h"
#include "base/ui/DisplayScale.h"
#include "base/ui/WinDefs.h"
#include "controls/OwnerDrawnFrame.h"
#include "controls/SvgIcons.h"
#include "controls/TextMeasure.h"
#include "controls/UiUtilities.h"
#include "controls/detail/FieldStream.h"
#include "controls/detail/TabStripLayout.h"
#include "controls/rg_QiaolunAnNiu1.h"
#include "text/TextServices.h"

#include <charconv>

namespace {

// The four border lines get this colour when they are created; a head preset of 2 or more later
// recolours TopLine with its own line colour.
constexpr COLORREF kLineColour = 0xB99D7F;
// Used by the hidden measuring surface and, instead of FontText, by heads that use preset 1.
constexpr const char16_t* kHeadsFontText = u"微软雅黑, 13, 0, 0, 0, 0, 0";
// Shown on the current head only while its page is being created and PageCreated runs.
constexpr const char16_t* kLoadingCaption = u"载入..";
// In a tooltip template, this mark is replaced by the head's 1-based number, so the head at index
// 2 shows 3.
constexpr const char16_t* kNumberMark = u"[序号]";
// A page's frame styles that the page area draws itself.
constexpr std::uint32_t kExDialogModalFrame = 0x00000001u;
// How long a layout lets a page settle before it shows it.
constexpr std::int64_t kPageSettleMs = 100;

// Each row holds nine head colours, which ConfigureHead copies in the order normal text, fill and
// border, then hot, then pressed, followed by a line colour. A row is chosen by HeadStyle or, when
// HeadStyle is -1, by the head's HeadStyles entry.
const tab_detail::HeadColours kPresets[rg_QiaolunXuanZeGa6::kStylePresetCount] = {
    {{0x000000, 0xFFF7FC, 0xFFA8DA, 0xFF0090, 0xFFF7FC, 0xFFA8DA, 0x0000FF, 0x80FFFF, 0xC080FF}, 0xFFFFFFFFu}, // 0
    {{0xFFFFFF, 0x241FAC, 0x8FA1EF, 0x00FFFF, 0x241FAC, 0x8FA1EF, 0x00FFFF, 0x0000FF, 0x0000FF}, 0xFFFFFFFFu}, // 1
    {{0x000000, 0xFAF5ED, 0xAD9EB1, 0xFF0090, 0xFAF5ED, 0xAD9EB1, 0x000000, 0x80FFFF, 0xC080FF}, 0xAD9EB1},    // 2
    {{0x000000, 0xFFCD95, 0xFFC1C1, 0xFF0000, 0xFFCD95, 0xFF0000, 0xFFFFFF, 0xC06000, 0xFFFFFF}, 0xB99D7F},    // 3
    {{0x000000, 0xDBCDBD, 0xFFC1C1, 0xFF0000, 0xDBCDBD, 0xFF0000, 0x00FFFF, 0xB99D7F, 0xB99D7F}, 0xB99D7F},    // 4
    {{0x785A46, 0xF0E6DC, 0xC8B4A0, 0x643C28, 0xE6D7C8, 0xB4A08C, 0xFFFFFF, 0xB48264, 0xA08C78}, 0xC8B4A0},    // 5
    {{0x5A6E50, 0xE1EBDC, 0xAABEA0, 0x3C5A32, 0xD2E1C8, 0x96AA8C, 0xFFFFFF, 0x6E9664, 0x829678}, 0xAABEA0},    // 6
    {{0x785A6E, 0xEBDCE6, 0xBEA0B4, 0x64465A, 0xDCC8D2, 0xAA8CA0, 0xFFFFFF, 0xA06E8C, 0x96788C}, 0xBEA0B4},    // 7
    {{0x3C6E96, 0xD7EBFA, 0xA0BED2, 0x4682B4, 0xBEDCF0, 0x8CAABE, 0xFFFFFF, 0x5096C8, 0x7896AA}, 0xA0BED2},    // 8
    {{0x96648C, 0xF5DCF0, 0xD2AAC8, 0xAA6EA0, 0xEBC8E6, 0xBE96B4, 0xFFFFFF, 0xBE82B4, 0xAA82A0}, 0xD2AAC8},    // 9
    {{0xA08250, 0xF5EBDC, 0xD2C3AA, 0x966E3C, 0xF0E1C8, 0xBEAF96, 0xFFFFFF, 0xC8A064, 0xAA9B82}, 0xD2C3AA},    // 10
    {{0x5A6E82, 0xD7E1EB, 0x96AABE, 0x6482A0, 0xC3D2E1, 0x8296AA, 0xFFFFFF, 0x6E8CAA, 0x6E8296}, 0x96AABE},    // 11
    {{0x788C50, 0xEBF0DC, 0xBEC8AA, 0x64783C, 0xDCE6C8, 0xAAB496, 0xFFFFFF, 0x8CAA64, 0x96A082}, 0xBEC8AA},    // 12
    {{0x8264AA, 0xE6DCF5, 0xB9AACD, 0x966EBE, 0xD7C8EB, 0xA596B9, 0xFFFFFF, 0xA082C8, 0x9182A5}, 0xB9AACD},    // 13
    {{0xAA6E6E, 0xF5E6E6, 0xCDB9B9, 0xC88282, 0xF0DCDC, 0xB9A5A5, 0xFFFFFF, 0xD29696, 0xA59191}, 0xCDB9B9},    // 14
    {{0x82965A, 0xF0F5E1, 0xC3CDAF, 0x6E8246, 0xE1EBCD, 0xAFB99B, 0xFFFFFF, 0x96AA6E, 0x9BA587}, 0xC3CDAF},    // 15
    {{0xC89664, 0xFAF0E1, 0xD7C8AF, 0xB48250, 0xF5E6CD, 0xC3B49B, 0xFFFFFF, 0xDCAA78, 0xAFA087}, 0xD7C8AF},    // 16
    {{0x648CAA, 0xE1F0FA, 0xAAC3D7, 0x78A0BE, 0xCDE1F0, 0x96AFC3, 0xFFFFFF, 0x82AAC8, 0x829BAF}, 0xAAC3D7},    // 17
    {{0xBE8296, 0xFAE6F0, 0xD2B4C3, 0xD296AA, 0xF5D7E6, 0xBEA0AF, 0xFFFFFF, 0xDCA0B4, 0xAA8C9B}, 0xD2B4C3},    // 18
    {{0xA08C78, 0xF0EBE6, 0xCDC3B9, 0x8C7864, 0xEBE1D7, 0xB9AFA5, 0xFFFFFF, 0xB4A08C, 0xA59B91}, 0xCDC3B9},    // 19
    {{0x8278D2, 0xE1E1FA, 0xB4B4D7, 0x968CE6, 0xCDCDF5, 0xA0A0C3, 0xFFFFFF, 0xAAA0E6, 0x8C8CAF}, 0xB4B4D7},    // 20
    {{0x64968C, 0xE1F5F0, 0xAACDC3, 0x78AAA0, 0xCDF0E6, 0x96B9AF, 0xFFFFFF, 0x82B4AA, 0x82A59B}, 0xAACDC3},    // 21
    {{0xC896AA, 0xFAEBF5, 0xD7BECD, 0xDCAABE, 0xF5DCEB, 0xC3AAB9, 0xFFFFFF, 0xE6B4C8, 0xAF96A5}, 0xD7BECD},    // 22
    {{0x8C96A0, 0xF0F5FA, 0xC8CDD7, 0xA0AAB4, 0xE6EBF5, 0xB4B9C3, 0xFFFFFF, 0xA0AAB4, 0xA0A5AF}, 0xC8CDD7},    // 23
    {{0xB4B478, 0xF5F5E6, 0xCDCDB9, 0xC8C88C, 0xF0F0DC, 0xB9B9A5, 0xFFFFFF, 0xD2D2A0, 0xA5A591}, 0xCDCDB9},    // 24
    {{0xFFFFFF, 0x6E2D19, 0xB48246, 0xE6D8AD, 0x964B28, 0xDCA064, 0xFFFFFF, 0x501E0F, 0xA06432}, 0xB48246},    // 25
    {{0xFFFFFF, 0x008CFF, 0x00A5FF, 0xE0FFFF, 0x28A0FF, 0x3CB4FF, 0xFFFFFF, 0x0064C8, 0x0078DC}, 0x00A5FF},    // 26
    {{0xC8C8C8, 0x82004B, 0xDB7093, 0xFFFFFF, 0xA01E5F, 0xE68CAA, 0xD670DA, 0x640037, 0xB45078}, 0xDB7093},    // 27
    {{0xFFFFFF, 0x466400, 0x649600, 0xE6D8AD, 0x5A8200, 0x82B432, 0xFFFFFF, 0x324600, 0x506E00}, 0x649600},    // 28
    {{0xC8C8C8, 0x373232, 0x6E6464, 0xFFFFFF, 0x4B4646, 0x8C8282, 0xE6D8AD, 0x231E1E, 0x5A5050}, 0x6E6464},    // 29
    {{0xFFFFFF, 0x946900, 0xF6B564, 0xFFFFFF, 0xE5881E, 0xFFC982, 0xF0F0F0, 0x785000, 0xDC9650}, 0xF6B564},    // 30
    {{0xFFFFFF, 0x2257FF, 0x0098FF, 0xFFFFFF, 0x658AFF, 0x4DB7FF, 0xFFFFFF, 0x143CC8, 0x326EE6}, 0x0098FF},    // 31
    {{0xFFFFFF, 0x3C8E38, 0x84C781, 0xFFFFFF, 0x6ABB66, 0xA7D6A5, 0xF0F0F0, 0x2D6428, 0x69A064}, 0x84C781},    // 32
    {{0xFFFFFF, 0xB73A67, 0xC868BA, 0xFFFFFF, 0xDC608E, 0xD893CE, 0xF0F0F0, 0x8C284B, 0xB46496}, 0xC868BA},    // 33
    {{0x373737, 0xE0E0E0, 0xBDBDBD, 0x000000, 0xEEEEEE, 0xC8C8C8, 0xFFFFFF, 0x9E9E9E, 0x787878}, 0xBDBDBD},    // 34
    {{0xFFFFFF, 0x1C1CB7, 0x7373E5, 0xFFFFFF, 0x3539E5, 0x9A9AEF, 0xF0F0F0, 0x14148C, 0x5050BE}, 0x7373E5},    // 35
    {{0x373737, 0x39DCCD, 0x2BB4AF, 0x000000, 0x56EDDC, 0x46C8BE, 0xFFFFFF, 0x1EB4A0, 0x149682}, 0x2BB4AF},    // 36
    {{0xFFFFFF, 0x8F8300, 0xBEB300, 0xFFFFFF, 0xC1AC00, 0xDAC626, 0xF0F0F0, 0x646000, 0x968C00}, 0xBEB300},    // 37
    {{0xFFFFFF, 0x485579, 0x7F88A1, 0xFFFFFF, 0x636E8D, 0x939CB5, 0xF0F0F0, 0x37415A, 0x5A6482}, 0x7F88A1},    // 38
    {{0x373737, 0xB18FF4, 0x9262F0, 0x000000, 0xC5A9F9, 0xA87BF5, 0xFFFFFF, 0x8C6ED2, 0x7850BE}, 0x9262F0},    // 39
};

// Every streamed field after the container part, in stream order. `pages`
// stands for the page references, `current` for CurrentPage.
template <typename Field, typename Pages, typename Current>
void VisitFields(Field&& f, Pages&& pages, Current&& current) {
    using T = rg_QiaolunXuanZeGa6;
    // This order is the stream layout that follows the container part, and CopyFrom walks the same
    // list. Reordering or inserting a field makes earlier saved streams load into the wrong
    // members.
    f(&T::TopLine);
    f(&T::MeasureSurface);
    f(&T::BottomLine);
    f(&T::LeftLine);
    f(&T::RightLine);
    f(&T::Heads);
    f(&T::CurrentIndex);
    f(&T::HeadHeight);
    // The page references take their slots here, between HeadHeight and HeadPictures; each caller
    // decides what these slots hold.
    pages();
    f(&T::HeadPictures);
    f(&T::LineHeight);
    f(&T::IconWidth);
    f(&T::IconHeight);
    f(&T::TitlesText);
    f(&T::HeadStyles);
    f(&T::TooltipTexts);
    f(&T::WrapRows);
    f(&T::LeftMargin);
    f(&T::PageArea);
    f(&T::AutoLayout);
    f(&T::LayoutRunning);
    f(&T::LastLineTop);
    f(&T::LineTop);
    f(&T::PageBorder);
    f(&T::SkipNextSize);
    f(&T::PictureTransparentColour);
    f(&T::HoverBrighten);
    f(&T::FontText);
    f(&T::HeadPadding);
    f(&T::CentreContent);
    f(&T::FontSize);
    f(&T::ExtraPadding);
    f(&T::HeadStyle);
    f(&T::CursorX);
    f(&T::CursorY);
    f(&T::LastRowTop);
    f(&T::FirstPictureFallback);
    f(&T::SharedTooltip);
    f(&T::ExactMeasure);
    f(&T::OwnPictures);
    f(&T::HeadFitCount);
    // CurrentPage takes one slot here, after HeadFitCount.
    current();
    f(&T::AttachedPages);
    f(&T::SwitchOnClick);
    f(&T::SwitchOnRightClick);
    f(&T::PendingIndex);
    f(&T::ShownOnce);
}

// The integer between the first and the second comma of a FontText.
int FontSizeOf(const CWString& fontText) {
    rg_ZhengShuLei position(1);
    const CWString field = ExtractBetween(fontText, CWString(u","), CWString(u","), position);
    std::string ascii;
    // Leading blanks are skipped and copying stops at the first non-ASCII character. For example,
    // a field of " 13" gives "13".
    for (char16_t c : field.View()) {
        if (ascii.empty() && (c == u' ' || c == u'\t')) {
            continue;
        }
        if (c > 0x7F) {
            break;
        }
        ascii.push_back(static_cast<char>(c));
    }
    int value = 0;
    // from_chars stops at the first non-digit and leaves value untouched when there is no digit,
    // so a field that does not start with a number gives 0.
    std::from_chars(ascii.data(), ascii.data() + ascii.size(), value);
    return value;
}

// A head shows its title as one line: a page often takes a file's name, which
// must neither pass for another nor break the head in two.
CWString HeadCaption(const CWString& title) {
    return ShownName(title);
}

} // namespace

namespace tab_detail {

const HeadColours& HeadStylePreset(int preset) {
    // Any index outside the table, negative ones included, falls back to row 0.
    return kPresets[preset >= 0 && preset < rg_QiaolunXuanZeGa6::kStylePresetCount ? preset : 0];
}

} // namespace tab_detail

rg_QiaolunXuanZeGa6::rg_QiaolunXuanZeGa6() : FontText(CWString::Const(kHeadsFontText)) {
    SetBackColour(0xFF000000u);
}

rg_QiaolunXuanZeGa6::~rg_QiaolunXuanZeGa6() {
    // Reset first, so that a Relayout or HandleHeadClick still on the stack sees its weak_ptr
    // expired and returns without touching members.
    m_alive.reset();
    BeginControlDestruction(*this, m_receiver);
    // Each head button is destroyed before the list is emptied.
    DeleteAllHeads();
}

void rg_QiaolunXuanZeGa6::CopyFrom(const rg_QiaolunXuanZeGa6& other) {
    if (&other == this) {
        return;
    }
    rg_ZuJianBuJuQi::CopyFrom(other);
    // The two empty callbacks skip Pages and CurrentPage, which are assigned directly below
    // instead.
    VisitFields([&](auto member) { field_stream::Copy(this->*member, other.*member); }, [] {}, [] {});
    Pages = other.Pages;
    CurrentPage = other.CurrentPage;
}

void rg_QiaolunXuanZeGa6::SaveToStream(ObjectStream& stream) const {
    rg_ZuJianBuJuQi::SaveToStream(stream);
    // The base part goes first. The page references become kPageCount zero int32 values and
    // CurrentPage one more, so no pointer reaches the stream but the slots keep their places.
    VisitFields([&](auto member) { field_stream::Put(stream, this->*member); },
                [&] {
                    for (int i = 0; i < kPageCount; ++i) {
                        stream.WriteInt32(0);
                    }
                },
                [&] { stream.WriteInt32(0); });
}

void rg_QiaolunXuanZeGa6::LoadFromStream(ObjectStream& stream) {
    rg_ZuJianBuJuQi::LoadFromStream(stream);
    std::int32_t ignored = 0;
    // Reads and discards the page and current-page slots, so Pages and CurrentPage keep the values
    // they had before loading.
    VisitFields([&](auto member) { field_stream::Get(stream, this->*member); },
                [&] {
                    for (int i = 0; i < kPageCount; ++i) {
                        stream.ReadInt32(ignored);
                    }
                },
                [&] { stream.ReadInt32(ignored); });
    // Pointers of another run mean nothing here.
    AttachedPages.RemoveAll();
}

int rg_QiaolunXuanZeGa6::DesignedWidth() const {
    return DesignedPixels(600);
}

int rg_QiaolunXuanZeGa6::DesignedHeight() const {
    return DesignedPixels(420);
}

// Events are bound before the child lines are created. MeasureSurface stays hidden and is used
// only to measure caption text with the heads' font.
void rg_QiaolunXuanZeGa6::CreateControls() {
    StyleControlTooltip(*this);
    BindEvents();
    TopLine.SetBackColour(kLineColour);
    CreateChildAtDesign(TopLine, *this, 17, 90, 64, 1, 101);
    MeasureSurface.SetDoubleBuffered(true);
    MeasureSurface.Show(false);
    MeasureSurface.SetFontText(CWString::Const(kHeadsFontText));
    CreateChildAtDesign(MeasureSurface, *this, 499, 339, 96, 80, 102);
    BottomLine.SetBackColour(kLineColour);
    BottomLine.Show(false);
    // BottomLine alone gets WS_TABSTOP, and ConfigureHead removes tab stops from the heads.
    // BottomLine is therefore the keyboard stop through which the strip takes focus.
    BottomLine.ModifyStyle(0, WS_TABSTOP);
    CreateChildAtDesign(BottomLine, *this, 147, 339, 64, 1, 103);
    LeftLine.SetBackColour(kLineColour);
    LeftLine.Show(false);
    CreateChildAtDesign(LeftLine, *this, 77, 262, 1, 72, 104);
    RightLine.SetBackColour(kLineColour);
    RightLine.Show(false);
    CreateChildAtDesign(RightLine, *this, 299, 261, 1, 72, 105);
}

void rg_QiaolunXuanZeGa6::BindEvents() {
    using T = rg_QiaolunXuanZeGa6;
    BindToMember<&T::OnCreated>(ContainerCreated, m_receiver);
    BindToMember<&T::OnSizeChanged>(SizeChanged, m_receiver);
    BindToMember<&T::OnShown>(Shown, m_receiver);
    BindToMember<&T::OnLeftDoubleClick>(LeftDoubleClick, m_receiver);
    BindToMember<&T::OnRightDown>(RightButtonDown, m_receiver);
    AttachListener();
    // The last Bind argument, 1 or 0, reaches OnLineFocus as `gained`.
    for (rg_label7* line : {&TopLine, &BottomLine, &LeftLine, &RightLine}) {
        line->FocusGained.Bind(&T::OnLineFocus, m_receiver, 1);
        line->FocusLost.Bind(&T::OnLineFocus, m_receiver, 0);
        line->AttachListener();
    }
}

int rg_QiaolunXuanZeGa6::OnLineFocus(CBaseObject* owner, CBaseObject* sender, std::intptr_t gained) {
    auto* control = static_cast<rg_QiaolunXuanZeGa6*>(owner);
    // Focus changes on the other three lines are ignored; only BottomLine's changes are reported
    // as the control's own FocusGained or FocusLost.
    if (!control->IsBeingDestroyed() && sender == &control->BottomLine) {
        // The stop is a line nobody sees take the focus: the current head
        // shows the mark instead, when Tab or Shift+Tab brought the focus.
        control->m_focusMarked = gained && IsKeyDown(VK_TAB) != 0;
        control->ShowFocusMark();
        (gained ? control->FocusGained : control->FocusLost).Fire(control);
    }
    return 0;
}

void rg_QiaolunXuanZeGa6::ShowFocusMark() {
    // Every head is visited, so the mark is cleared from all heads other than CurrentIndex. When
    // CurrentIndex is outside the list, no head shows it.
    for (int i = 0; i < Heads.GetCount(); ++i) {
        if (rg_QiaolunAnNiu1* head = GetHead(i)) {
            head->SetFocusMarkShown(m_focusMarked && i == CurrentIndex);
        }
    }
}

rg_QiaolunAnNiu1* rg_QiaolunXuanZeGa6::GetHead(int index) const {
    return Heads.GetAs<rg_QiaolunAnNiu1>(index);
}

void rg_QiaolunXuanZeGa6::SetTabsText(const CWString& titles) {
    // With a window, the heads are rebuilt now. Without one, the text waits in TitlesText until
    // OnCreated builds it; a copy is made because BuildTabs rewrites its argument.
    if (HasWindow()) {
        CWString text = titles;
        BuildTabs(text, 0);
    } else {
        TitlesText = titles;
    }
}

void rg_QiaolunXuanZeGa6::DeleteAllHeads() {
    for (int i = 0; i < Heads.GetCount(); ++i) {
        if (rg_QiaolunAnNiu1* head = GetHead(i)) {
            DestroyButtonMember(*head);
        }
    }
    Heads.RemoveAll();
}

void rg_QiaolunXuanZeGa6::BuildTabs(CWString& titles, int noRelayout) {
    // CRLF becomes '|', so each line is a head. For example, "A\r\nB|C" becomes "A|B|C", which
    // gives three heads with spare words 0, 1 and 2. The normalised text is what TitlesText keeps.
    titles.Replace(u"\r\n", u"|");
    CMStringArray items;
    SplitText(titles.View(), u"|", items);
    DeleteAllHeads();
    Heads.Reserve(items.GetCount());
    for (int i = 0; i < items.GetCount(); ++i) {
        auto* head = new rg_QiaolunAnNiu1();
        // The spare word is the key into HeadStyles when HeadStyle is -1.
        head->SetSpareWord(i);
        Heads.Add(head);
        ConfigureHead(*head, items.GetAt(i));
    }
    TitlesText = titles;
    if (!noRelayout) {
        Relayout();
    }
}

void rg_QiaolunXuanZeGa6::ConfigureHead(rg_QiaolunAnNiu1& head, const CWString& title) {
    head.TransparentColour = PictureTransparentColour;
    head.Margin = HeadPadding;
    head.Centred = CentreContent;
    head.HotBrightness = HoverBrighten;
    // An empty title leaves the head's existing caption.
    if (!title.IsEmpty()) {
        head.SetCaption(HeadCaption(title));
    }
    head.CheckBoxMode = 1;
    head.ElideCaption = 1;
    // HeadStyle -1 means each head uses its own HeadStyles entry, looked up by spare word. A
    // preset outside the table leaves the head's colours and font as they were.
    int preset = HeadStyle;
    if (preset == -1) {
        preset = HeadStyles.GetOrAdd(static_cast<std::int32_t>(head.GetSpareWord()));
    }
    if (preset >= 0 && preset < kStylePresetCount) {
        head.FontText = preset == 1 ? CWString::Const(kHeadsFontText) : FontText;
        const tab_detail::HeadColours& row = kPresets[preset];
        COLORREF* targets[] = {&head.NormalTextColour,  &head.NormalFill,  &head.NormalBorder,
                               &head.HotTextColour,     &head.HotFill,     &head.HotBorder,
                               &head.PressedTextColour, &head.PressedFill, &head.PressedBorder};
        for (int k = 0; k < 9; ++k) {
            *targets[k] = row.Colours[k];
        }
        // TopLine is recoloured once for each configured head, so the last head with a preset of 2
        // or more decides its colour.
        if (preset >= 2) {
            TopLine.SetBackColour(row.LineColour);
        }
    }
    // With PageBorder set, the other three lines copy TopLine's current colour, so the frame keeps
    // the same colour as the top line.
    if (PageBorder) {
        for (rg_label7* line : {&BottomLine, &LeftLine, &RightLine}) {
            line->SetBackColour(TopLine.GetBackColour());
            line->Redraw();
        }
    }
    // Heads are not tab stops, so Tab passes to BottomLine. Drawing stays off until PlaceHead has
    // positioned the head.
    head.NoTabStop = 1;
    head.DisplayPainter.ModifyStyle(WS_TABSTOP, 0);
    head.DrawingEnabled = 0;
    CreateHeadWindow(head);
    head.Clicked.Bind(&rg_QiaolunXuanZeGa6::OnHeadClicked, m_receiver);
    head.RightClicked.Bind(&rg_QiaolunXuanZeGa6::OnHeadRightClicked, m_receiver);
    head.DoubleClicked.Bind(&rg_QiaolunXuanZeGa6::OnHeadDoubleClicked, m_receiver);
}

void rg_QiaolunXuanZeGa6::CreateHeadWindow(rg_QiaolunAnNiu1& head) {
    // A control without a window gives its heads theirs when it is created.
    if (HasWindow() && !head.HasWindow()) {
        // The size is a placeholder; PlaceHead moves and sizes the head during layout.
        head.Create(this, 0, 0, 50, 20);
    }
}

void rg_QiaolunXuanZeGa6::SetHeadIcon(rg_QiaolunAnNiu1& head, int iconResource, double scale) {
    // Resource 0 means no icon, and the head keeps any picture it already has.
    if (iconResource == 0) {
        return;
    }
    if (LineHeight == 0) {
        MeasureSurface.SetFontText(FontText);
        LineHeight = MeasureTextHeight(MeasureSurface, CWString::Const(LineHeightSample), FontText);
    }
    // The icon is a square sized by the line height. For example, a LineHeight of 20 and a scale
    // of 1.5 give 30 pixels; fractions are truncated.
    const int side = static_cast<int>(LineHeight * scale);
    CMemBlock bytes;
    RenderIconResource(bytes, iconResource, side, side, 1);
    head.NormalPicture = PictureFromBytes(bytes);
}

void rg_QiaolunXuanZeGa6::AddTab(const CWString& title, int noRelayout, int iconResource, double scale) {
    auto* head = new rg_QiaolunAnNiu1();
    // Every added head gets spare word 0, so with HeadStyle -1 all added heads share HeadStyles
    // entry 0.
    head->SetSpareWord(0);
    Heads.Add(head);
    SetHeadIcon(*head, iconResource, scale);
    // The icon is set before ConfigureHead, so the head is created with its picture already in
    // place.
    ConfigureHead(*head, title);
    if (!noRelayout) {
        Relayout();
    }
}

void rg_QiaolunXuanZeGa6::SetTab(int index, const CWString& title, int noRelayout, int iconResource, double scale) {
    rg_QiaolunAnNiu1* head = GetHead(index);
    // An index with no head does nothing.
    if (!head) {
        return;
    }
    SetHeadIcon(*head, iconResource, scale);
    // Unlike ConfigureHead, this sets the caption even when the title is empty.
    head->SetCaption(HeadCaption(title));
    if (!noRelayout) {
        Relayout();
    }
}

void rg_QiaolunXuanZeGa6::SetHeadHeight(int height) {
    HeadHeight = height;
    Relayout();
}

void rg_QiaolunXuanZeGa6::EnablePageArea() {
    PageArea = 1;
    Relayout();
}

void rg_QiaolunXuanZeGa6::ShowPageBorder() {
    PageBorder = 1;
    Relayout();
}

void rg_QiaolunXuanZeGa6::SetFontText(const CWString& fontText, int noRelayout, int forcePictures) {
    // An empty fontText keeps the current font but still re-measures LineHeight and may re-render
    // the pictures. Heads that have windows change font at once; the others only store the text
    // for later.
    if (!fontText.IsEmpty()) {
        FontText = fontText;
        FontSize = FontSizeOf(FontText);
        MeasureSurface.SetFontText(FontText);
        for (int i = 0; i < Heads.GetCount(); ++i) {
            rg_QiaolunAnNiu1* head = GetHead(i);
            if (!head) {
                continue;
            }
            if (head->HasWindow()) {
                head->ChangeFont(FontText, false, false);
            } else {
                head->FontText = FontText;
            }
        }
    }
    LineHeight = MeasureTextHeight(MeasureSurface, CWString::Const(LineHeightSample), FontText);
    // Pictures are re-rendered only with a window, and only when the icon size is unset or
    // forcePictures is set. They use IconWidth by IconHeight when both are set, and otherwise a
    // LineHeight square.
    if ((IconWidth == 0 || IconHeight == 0 || forcePictures) && HasWindow()) {
        if (IconWidth != 0 && IconHeight != 0) {
            HeadPictures.RenderAll(IconWidth, IconHeight, 0);
        } else {
            HeadPictures.RenderAll(LineHeight, LineHeight, 1);
        }
    }
    if (!noRelayout) {
        Relayout();
    }
}

int rg_QiaolunXuanZeGa6::ReportedIndex() const {
    // After a rebuild leaves fewer heads, the old index is reported as -1. For example, with 3
    // heads a CurrentIndex of 5 gives -1.
    return CurrentIndex >= Heads.GetCount() ? -1 : CurrentIndex;
}

bool rg_QiaolunXuanZeGa6::AssignHeadPicture(rg_QiaolunAnNiu1& head, int index) {
    const int n = HeadPictures.GetCount();
    // With OwnPictures set, the head keeps its own picture and only its transparency and hover
    // settings are synced.
    if (OwnPictures || index < n) {
        if (!OwnPictures) {
            rg_WeiTuDuiXiangLei picture = HeadPictures.GetPicture(index);
            // An empty picture in range can fall back to picture 0 when FirstPictureFallback is
            // set.
            if (picture.IsEmpty() && FirstPictureFallback && !HeadPictures.GetPicture(0).IsEmpty()) {
                picture = HeadPictures.GetPicture(0);
            }
            head.NormalPicture = picture;
        }
        if (head.TransparentColour != PictureTransparentColour) {
            head.TransparentColour = PictureTransparentColour;
            head.Redraw();
        }
        head.HotBrightness = HoverBrighten;
        return !head.NormalPicture.IsEmpty();
    }
    // The index is past the list. For example, with 2 pictures index 3 takes picture 0 if fallback
    // is set and picture 0 is not empty; otherwise the bitmap is cleared and false is returned.
    if (FirstPictureFallback && n >= 1 && !HeadPictures.GetPicture(0).IsEmpty()) {
        head.NormalPicture = HeadPictures.GetPicture(0);
        return true;
    }
    head.SetBitmapResource(0);
    return false;
}

tab_detail::StripParams rg_QiaolunXuanZeGa6::StripParameters() const {
    tab_detail::StripParams params;
    params.Scale = GetDpiFactor();
    // Without a window the strip is laid out against a client width of 0.
    params.ClientWidth = HasWindow() ? GetClientWidth() : 0;
    params.HeadHeight = HeadHeight;
    params.LeftMargin = LeftMargin;
    params.ExtraPadding = ExtraPadding;
    params.HeadFitCount = HeadFitCount;
    params.HeadPadding = HeadPadding;
    params.WrapRows = WrapRows;
    return params;
}

int rg_QiaolunXuanZeGa6::PlaceHead(rg_QiaolunAnNiu1& head, int index) {
    // A height below 1 is replaced by 45 and stays stored in HeadHeight.
    if (HeadHeight < 1) {
        HeadHeight = 45;
    }
    head.DrawingEnabled = 0;
    const bool hasPicture = AssignHeadPicture(head, index);

    const CWString caption = head.GetCaption();
    // ExactMeasure measures with the hidden surface and FontText; otherwise the width is estimated
    // from FontSize with a factor of 0.6.
    const int captionWidth =
        ExactMeasure ? MeasureTextWidth(MeasureSurface, caption, FontText) : EstimateTextWidth(caption, FontSize, 0.6);
    const tab_detail::StripParams params = StripParameters();
    // A picture width of -1 tells HeadWidth that the head has no picture.
    const int width =
        tab_detail::HeadWidth(params, captionWidth, hasPicture ? head.NormalPicture.GetWidth() : -1, head.PictureGap);
    // The cursor is copied in and written back, so the next head continues where this one ended.
    // Relayout resets it before the first head.
    tab_detail::StripCursor cursor{CursorX, CursorY, LastRowTop};
    const tab_detail::HeadPlacement placed = tab_detail::PlaceNextHead(cursor, params, index, width);
    head.Move(placed.Left, placed.Top, placed.Width, placed.Height);
    CursorX = cursor.X;
    CursorY = cursor.Y;
    LastRowTop = cursor.LastRowTop;

    const int checked = index == CurrentIndex ? 1 : 0;
    if (head.Checked != checked) {
        head.Checked = checked;
        head.Redraw();
    }

    // A narrowed head shows its full caption as (the end of) its tooltip.
    const CWString suffix = placed.Narrowed ? caption : CWString();
    const CWString* tooltipTemplate = nullptr;
    // A template for this index is used first. Failing that, with SharedTooltip set, the first
    // template serves every head. For example, a template of "Page " plus the mark gives "Page 1"
    // for index 0.
    if (index < TooltipTexts.GetCount()) {
        tooltipTemplate = &TooltipTexts.GetAt(index);
    } else if (SharedTooltip && !TooltipTexts.IsEmpty()) {
        tooltipTemplate = &TooltipTexts.GetAt(0);
    }
    if (tooltipTemplate) {
        CWString number;
        number.AppendInt(index + 1);
        CWString tooltip = ReplaceText(*tooltipTemplate, CWString::Const(kNumberMark), number, 0, -1);
        tooltip += suffix;
        head.SetTooltip(tooltip);
    } else {
        head.SetTooltip(suffix);
    }

    // Only the first kPageCount heads can have a page.
    CWinControl* page = index < kPageCount ? Pages[static_cast<std::size_t>(index)] : nullptr;
    if (index == 0) {
        // The first head clears the list, so each full layout rebuilds AttachedPages in head
        // order.
        AttachedPages.RemoveAll();
    }
    if (!page) {
        head.DrawingEnabled = 1;
        head.Redraw();
        return CursorX;
    }
    AttachedPages.Add(reinterpret_cast<std::intptr_t>(page));
    head.DrawingEnabled = 1;
    // A page is created only when its head is current and it has no window yet. It is placed below
    // the head rows, inside the border width on each side.
    if (index == CurrentIndex && !page->HasWindow()) {
        const CWString kept = head.GetCaption();
        head.SetCaption(CWString::Const(kLoadingCaption));
        const int b = PageBorderWidth();
        const int top = LastRowTop + ScaleByDpi(HeadHeight);
        page->Create(this, b, top, GetClientWidth() - 2 * b, GetClientHeight() - 2 * b - top);
        const std::weak_ptr<int> alive = m_alive;
        PageCreated.Fire(this, index, page, kept);
        // A PageCreated handler may have destroyed the control; 0 is returned without touching
        // members.
        if (alive.expired()) {
            return 0;
        }
        // The handler may have rebuilt the heads.
        if (Heads.Find(&head) >= 0) {
            head.SetCaption(kept);
        }
    } else {
        head.Redraw();
    }
    // Reparenting keeps the page inside this control. CurrentPage is set only for the current
    // head's page, and only once that page has a window.
    if (page->HasWindow()) {
        if (page->GetParentControl() != this) {
            page->SetParentControl(*this);
        }
        if (index == CurrentIndex) {
            CurrentPage = page;
        }
    }
    return CursorX;
}

int rg_QiaolunXuanZeGa6::Relayout(const CBaseObject* sender, int queryOnly, int) {
    const double f = GetDpiFactor();
    CursorX = static_cast<int>(LeftMargin * f);
    // The top starts at the DPI factor truncated, so a factor of 1.5 gives 1.
    CursorY = static_cast<int>(f);
    if (sender && !sender->IsNullObject()) {
        const int found = Heads.Find(sender);
        if (found >= 0) {
            // With queryOnly set, the clicked head's index is returned without changing
            // CurrentIndex. A sender that is not a head is ignored.
            if (queryOnly) {
                return found;
            }
            CurrentIndex = found;
        }
    }
    // CurrentIndex may already have changed above even when no layout runs.
    if (AutoLayout == 0 || ShownOnce == 0 || !HasWindow()) {
        return 0;
    }
    const std::weak_ptr<int> alive = m_alive;

    // Cleared so that only PlaceHead, for the current head, can set it again.
    CurrentPage = nullptr;
    LayoutRunning = 1;
    for (int i = 0; i < Heads.GetCount(); ++i) {
        // A nested Relayout, started by a handler or by the message pumping in PlaceHead, ends by
        // clearing LayoutRunning. This outer loop then stops rather than continue a layout that is
        // out of date.
        if (LayoutRunning == 0) {
            return CurrentIndex;
        }
        if (rg_QiaolunAnNiu1* head = GetHead(i)) {
            PlaceHead(*head, i);
            if (alive.expired()) {
                return 0;
            }
        }
    }
    LayoutRunning = 0;
    ShowFocusMark();

    const int clientWidth = GetClientWidth();
    // The line sits on the last pixel of the last row. For example, with HeadHeight 30, a factor
    // of 1.0 and LastRowTop 34, LineTop is 63. Without a page area the control becomes 64 high,
    // and SkipNextSize stops that resize from starting another layout.
    LineTop = static_cast<int>(HeadHeight * f) + LastRowTop - 1;
    TopLine.Move(0, LineTop, clientWidth, 1);

    if (!PageArea) {
        if (GetHeight() != LineTop + 1) {
            SkipNextSize = 1;
            SetSize(GetWidth(), LineTop + 1);
        }
    } else if (PageBorder) {
        const int clientHeight = GetClientHeight();
        BottomLine.Move(0, clientHeight - 1, clientWidth, 1);
        LeftLine.Move(0, LineTop, 1, clientHeight - LineTop);
        RightLine.Move(clientWidth - 1, LineTop, 1, clientHeight - LineTop);
        if (!BottomLine.IsVisible()) {
            BottomLine.Show();
            LeftLine.Show();
            RightLine.Show();
        }
    } else {
        BottomLine.Hide();
        LeftLine.Hide();
        RightLine.Hide();
    }

    bool pageWasHidden = false;
    if (CWinControl* page = CurrentPage) {
        // Pending messages are handled first, and handlers run there may destroy the control.
        PumpMessages();
        if (alive.expired()) {
            return 0;
        }
        const int b = PageBorderWidth();
        const int top = static_cast<int>(HeadHeight * f) + LastRowTop;
        MoveIfChanged(*page, b, top, GetClientWidth() - 2 * b, GetClientHeight() - top - 2 * b);
        // Frame styles are removed only from pages that are not forms, because the page area draws
        // its own border.
        if (!page->IsKindOf<CWinForm>()) {
            page->ModifyStyle(WS_BORDER, 0);
            page->ModifyExStyle(kExDialogModalFrame | WS_EX_CLIENTEDGE | WS_EX_STATICEDGE, 0);
        }
        pageWasHidden = !page->IsVisible();
        // The page gets time to settle before it is shown, and a nested layout may run during the
        // wait.
        WaitWithMessages(kPageSettleMs);
        if (alive.expired()) {
            return 0;
        }
        // A nested layout during the wait may have switched pages.
        if (CurrentPage) {
            CurrentPage->BringToTop();
            CurrentPage->Show();
        }
    }

    // Every other attached page is hidden, so only the current page stays visible.
    for (const std::intptr_t entry : AttachedPages) {
        auto* page = reinterpret_cast<CWinControl*>(entry);
        if (page != CurrentPage) {
            page->Hide();
        }
    }

    // TabChanged fires only when the page shown was hidden before this layout, not when a layout
    // repeats over the page already visible.
    if (CurrentPage && pageWasHidden) {
        TabChanged.Fire(this, CurrentIndex);
        if (alive.expired()) {
            return 0;
        }
    }
    // Fires when the heads' bottom edge moved, for example when the heads wrap into another row.
    if (LineTop != LastLineTop) {
        LastLineTop = LineTop;
        HeadHeightChanged.Fire(this);
        if (alive.expired()) {
            return 0;
        }
    }
    return ReportedIndex();
}

void rg_QiaolunXuanZeGa6::OnCreated() {
    // Text stored before the window existed is built now, without a layout. Otherwise, heads added
    // earlier get their windows.
    if (!TitlesText.IsEmpty()) {
        CWString titles = TitlesText;
        BuildTabs(titles, 1);
    } else {
        for (int i = 0; i < Heads.GetCount(); ++i) {
            if (rg_QiaolunAnNiu1* head = GetHead(i)) {
                CreateHeadWindow(*head);
            }
        }
    }
    // Measures the font and forces the pictures to render, but leaves the layout to OnShown.
    SetFontText(FontText, 1, 1);
}

void rg_QiaolunXuanZeGa6::OnShown() {
    if (!ShownOnce) {
        // The first show sets the flag that Relayout requires, then lays the strip out.
        ShownOnce = 1;
        Relayout();
    }
}

void rg_QiaolunXuanZeGa6::OnSizeChanged(int width, int height) {
    // Skips the single resize that Relayout caused itself, then clears the flag.
    if (SkipNextSize) {
        SkipNextSize = 0;
        return;
    }
    // A zero width or height causes no layout.
    if (width != 0 && height != 0) {
        Relayout();
    }
}

void rg_QiaolunXuanZeGa6::OnLeftDoubleClick(int, int, int) {
    // A double-click on the strip outside any head reports -1.
    HeadDoubleClicked.Fire(this, -1);
}

void rg_QiaolunXuanZeGa6::OnRightDown(int, int, int) {
    // A right-click on the strip outside any head reports -1.
    HeadRightClicked.Fire(this, -1);
}

int rg_QiaolunXuanZeGa6::OnHeadClicked(CBaseObject* owner, CBaseObject* sender, std::intptr_t) {
    auto* control = static_cast<rg_QiaolunXuanZeGa6*>(owner);
    // Clicks that arrive while the control is being destroyed are ignored.
    if (!control->IsBeingDestroyed()) {
        control->HandleHeadClick(static_cast<rg_QiaolunAnNiu1*>(sender), false);
    }
    return 0;
}

int rg_QiaolunXuanZeGa6::OnHeadRightClicked(CBaseObject* owner, CBaseObject* sender, std::intptr_t) {
    auto* control = static_cast<rg_QiaolunXuanZeGa6*>(owner);
    if (!control->IsBeingDestroyed()) {
        control->HandleHeadClick(static_cast<rg_QiaolunAnNiu1*>(sender), true);
    }
    return 0;
}

int rg_QiaolunXuanZeGa6::OnHeadDoubleClicked(CBaseObject* owner, CBaseObject*, std::intptr_t) {
    auto* control = static_cast<rg_QiaolunXuanZeGa6*>(owner);
    if (!control->IsBeingDestroyed()) {
        // Reports the current index rather than the index of the clicked head.
        control->HeadDoubleClicked.Fire(control, control->ReportedIndex());
    }
    return 0;
}

void rg_QiaolunXuanZeGa6::HandleHeadClick(rg_QiaolunAnNiu1* head, bool right) {
    const std::weak_ptr<int> alive = m_alive;
    const bool switchAtOnce = right ? SwitchOnRightClick != 0 : SwitchOnClick != 0;
    EventSlot<int, int>& asked = right ? HeadRightClicked : HeadClicked;
    EventSlot<int, int>& selected = right ? HeadRightSelected : HeadSelected;
    // Switch-at-once makes the head current first, then fires the selected event and after it the
    // clicked event, each with the resulting index.
    if (switchAtOnce) {
        const int index = Relayout(head, 0);
        if (alive.expired()) {
            return;
        }
        selected.Fire(this, index);
        if (alive.expired()) {
            return;
        }
        asked.Fire(this, index);
        return;
    }
    // Otherwise the clicked index is looked up without switching and held in PendingIndex while
    // the handlers decide. A handler that returns 0 lets the switch happen.
    PendingIndex = Relayout(head, 1);
    const int answer = asked.Fire(this, PendingIndex);
    if (alive.expired()) {
        return;
    }
    // On acceptance the head is made current and the selected event reports PendingIndex. Refusal
    // changes nothing on a right-click; on a left-click, the head's checked state is set back to
    // whether it is the current head.
    if (answer == 0) {
        Relayout(head, 0);
        if (alive.expired()) {
            return;
        }
        selected.Fire(this, PendingIndex);
        if (alive.expired()) {
            return;
        }
    } else if (!right && Heads.Find(head) >= 0) {
        // Refused: the head's own toggle is put back.
        const int checked = PendingIndex == ReportedIndex() ? 1 : 0;
        if (head->Checked != checked) {
            head->Checked = checked;
            head->Redraw();
        }
    }
    // -1 marks that no click decision is pending.
    PendingIndex = -1;
}
