/*
 * Builds and drives the file classification window. The constructor sets the captions, item lists,
 * colours and tooltips; BindEvents routes control events to the handlers; and CreateControls
 * places every control. OnWindowCreated loads the saved control values and OnWindowDestroyed stops
 * the walker and saves them, both through ReadWriteSettings. The variable, "/" and "_" buttons
 * write into the template combo, and the run buttons go to StartOrStopRun, while Walker hands
 * listed files to ClassifyFiles. m_alive is shared with the modal dialogs, so code after a dialog
 * can tell whether the window was destroyed while it was open.
 */
#include "tools/rg_WenJianGuiLeiChuangKouLei.h"

#include "base/KnownFolders.h"
#include "base/ObjectStream.h"
#include "base/ui/Dialogs.h"
#include "base/ui/DisplayScale.h"
#include "controls/OwnerDrawnFrame.h"
#include "controls/UiUtilities.h"
#include "controls/rg_QiaolunMFCZuJianPeiZhiLei.h"
#include "controls/rg_QiaolunShuRuKuangLei.h"
#include "core/FileHelpers.h"
#include "text/PathText.h"

#include <array>
#include <initializer_list>
#include <type_traits>

namespace {

using Window = rg_WenJianGuiLeiChuangKouLei;

// Section under which ReadWriteSettings reads and writes every bound control.
constexpr char16_t kSection[] = u"文件归类";
constexpr char16_t kVariableTooltipTail[] = u"点击可以插入变量到归类路径";
constexpr char16_t kExamplePath[] = u"完整路径如'/一级/二级/三级/主名.扩展名'，";

constexpr COLORREF kVariableColour = 0x750043;
constexpr COLORREF kFolderColour = 0x004386;
constexpr COLORREF kRunColour = 0x008000;
constexpr char16_t kLargeFont[] = u"微软雅黑, 15, 0, 0, 0, 0, 0";
constexpr char16_t kSmallFont[] = u"微软雅黑, 11, 0, 0, 0, 0, 0";

// Shared as the tooltip of the template combo and the depth combo.
constexpr char16_t kOverlapWarning[] =
    u"如果读取子文件夹，新文件路径就不能引用[父路径]，父路径就是文件所在文件夹的路径，这可能会发生读取重叠，"
    u"因此新文件路径需要选择其他固定文件夹路径来代替[父路径]";
constexpr char16_t kFolderHint[] = u"要归类的文件所在文件夹，没有指定时使用主界面的文件列表";
// Items are separated by "\r\n", like every item list given to SetItemsText here. The first item
// stays the one selected by ConfigureCombo.
constexpr char16_t kDepthItems[] =
    u"仅该目录\r\n所有子目录\r\n1层子目录\r\n2层子目录\r\n3层子目录\r\n4层子目录\r\n5层子目录\r\n6层子目录\r\n"
    u"7层子目录\r\n8层子目录\r\n9层子目录\r\n10层子目录\r\n50层子目录\r\n100层子目录";
// The first line makes "|" an ordinary character: "*.htm|*.html" is one item
// whose "|" separates patterns for the walker.
constexpr char16_t kFilterItems[] =
    u"{参数分隔符}其它分隔符\r\n*.*\r\n*.txt\r\n*.htm|*.html\r\n*.htm|*.html|*.txt\r\n*.ini\r\n*.css\r\n*.js\r\n"
    u"*.php\r\n*.jsp\r\n*.do\r\n*.cpp\r\n*.c\r\n*.h\r\n*.py";
constexpr char16_t kKeywordsMessage[] =
    u"输入关键字，一行一个，归类前将搜索文章标题和内容中是否出现这些关键字，在归类路径中引用变量 [关键字] "
    u"就会使用匹配到的关键字，没有匹配时变量引用结果为'没有关键字匹配'\r\n\r\n"
    u"（归类前软件将自动按关键字长度，从大到小排序关键字列表，这意味着最长关键字将优先被匹配返回给变量引用）";
constexpr char16_t kBatchNamesMessage[] =
    u"输入批次名称，一行一个，在归类路径中引用变量 [批次] 就会使用这里输入的名称。没有指定批次名时就会自动使用数字";

// Every binding in this file passes Receiver, and each lambda checks IsBeingDestroyed before
// calling this. The cast itself checks nothing, so it relies on the owner being this window.
Window& Self(CBaseObject* owner) {
    return *static_cast<Window*>(owner);
}

// Wraps a literal with CWString::Const; all literals here have static storage.
CWString Text(const char16_t* text) {
    return CWString::Const(text);
}

// The six presets; the design's drive folder becomes one in the user's home.
CWString TemplatePresets() {
    // The first preset uses [父路径] with no fixed folder. The other five sit under the home folder:
    // for a home of "/home/u" the second preset is "/home/u/归类文件夹/[文件名]". The six are joined by
    // "\r\n".
    const CWString base = GetHomeFolder() + u"/归类文件夹/";
    CWString items = Text(u"[父路径]/[批次]/[文件名]");
    for (const char16_t* tail : {u"[文件名]", u"[批次]/[文件名]", u"[父段]/[文件名]", u"[父段]/[批次]/[文件名]",
                                 u"[批次]/【[父名]】[文件名]"}) {
        items += u"\r\n";
        items += base;
        items += tail;
    }
    return items;
}

// An empty item list leaves the combo's list alone and selects nothing; otherwise item 0 is
// selected. A null tooltip or font is skipped.
void ConfigureCombo(rg_QiaolunZuGeKuang1& combo, const char16_t* label, std::int32_t mode, const CWString& items,
                    const char16_t* tooltip, const char16_t* font = nullptr) {
    combo.SetLabel(Text(label));
    combo.Mode = mode;
    if (!items.IsEmpty()) {
        combo.SetItemsText(items);
        combo.SelectIndex(0);
    }
    if (tooltip)
        combo.SetTooltip(Text(tooltip));
    if (font)
        combo.SetFontText(Text(font));
}

void ConfigureButton(rg_QiaolunAnNiu1& button, const CWString& caption, COLORREF colour, const CWString& tooltip,
                     bool insert) {
    button.SetCaption(caption);
    // A colour of 0 means the button keeps its theme colour; this is how the non-coloured buttons
    // (batch names, keywords) are configured.
    if (colour != 0)
        button.SetThemeColour(colour);
    if (!tooltip.IsEmpty())
        button.SetTooltip(tooltip);
    // The spare word marks the buttons that write into the template.
    button.SetSpareWord(insert ? 1 : 0);
}

void ConfigureVariable(rg_QiaolunAnNiu1& button, const char16_t* name, const CWString& tooltip) {
    ConfigureButton(button, Text(name), kVariableColour, tooltip, true);
}

// For example, "文件的修改日。" followed by the common tail inviting a click to insert.
CWString VariableTooltip(const char16_t* explanation) {
    return CWString(explanation) + kVariableTooltipTail;
}

// Gives kExamplePath, then the explanation, then "。", then the tail, so every path example is
// shown against the same sample path.
CWString ExampleTooltip(const char16_t* explanation) {
    return CWString(kExamplePath) + explanation + u"。" + kVariableTooltipTail;
}

void ConfigureCheck(rg_QiaolunXuanZhongKuang1& check, const char16_t* caption, bool checked,
                    const char16_t* tooltip = nullptr, const char16_t* font = nullptr) {
    check.SetCaption(Text(caption));
    // Checked is an integer flag; the handlers only test it against 0.
    check.Checked = checked ? 1 : 0;
    if (tooltip)
        check.SetTooltip(Text(tooltip));
    if (font)
        check.SetFontText(Text(font));
}

} // namespace

rg_WenJianGuiLeiChuangKouLei::rg_WenJianGuiLeiChuangKouLei() {
    // Run counters and modes start at zero; the run fields stay at zero until a run or a stream
    // load sets them.
    MoveMode = ReadCount = ClassifiedCount = BatchNumber = BatchSize = SimulateMode = TotalLimit = 0;
    SetCaption(Text(kTitle));
    // The walker's events reach the window only through Receiver. A late event during destruction
    // returns 0 without calling the handler.
    Walker.FilesListed.Bind(
        [](CBaseObject* owner, CBaseObject* sender, std::intptr_t, rg_QiaolunWenBenShuZuLei& paths,
           const CWString& folder) {
            return owner->IsBeingDestroyed() ? 0 : Self(owner).ClassifyFiles(sender, paths, folder);
        },
        Receiver);
    Walker.FolderNotEntered.Bind(
        [](CBaseObject* owner, CBaseObject* sender, std::intptr_t, const CWString& folder, const FileResult& why) {
            return owner->IsBeingDestroyed() ? 0 : Self(owner).OnFolderNotEntered(sender, folder, why);
        },
        Receiver);

    // Editable, so a user can type a template or pick one of the presets; preset 0 is selected.
    ConfigureCombo(TemplateCombo, u"新文件路径", rg_QiaolunZuGeKuang1::ModeEditable, TemplatePresets(), kOverlapWarning,
                   u"微软雅黑, 13, 0, 0, 0, 0, 0");
    ConfigureVariable(SerialVarButton, u"序号", Text(u"文件的归类序号"));
    ConfigureCombo(SearchCombo, u"搜索", rg_QiaolunZuGeKuang1::ModeListOnly,
                   Text(u"不操作\r\n文件名\r\n内容\r\n文件名和内容"), nullptr);
    ConfigureCombo(TotalLimitCombo, u"归类总量", rg_QiaolunZuGeKuang1::ModeEditable,
                   Text(u"不限\r\n1000\r\n3000\r\n5000\r\n8000\r\n10000\r\n50000"),
                   u"最大的归类数量，填0就是归类读取到的所有文件", kSmallFont);
    ConfigureButton(BatchNamesButton, Text(u"输入批次名.."), 0, CWString(), false);
    ConfigureCheck(UseBatchNamesCheck, u"指定批次名", false);
    ConfigureCheck(ShuffleCheck, u"文件乱序", false, u"对归类文件进行打乱后再归类", kLargeFont);
    ConfigureButton(KeywordsButton, Text(u"输入关键字.."), 0, CWString(), false);
    ConfigureCombo(BatchSizeCombo, u"每批数量", rg_QiaolunZuGeKuang1::ModeEditable,
                   Text(u"100\r\n500\r\n1000\r\n5000\r\n10000\r\n50000"), u"想要每个文件夹分一万个文件？那就填入10000",
                   kSmallFont);
    ConfigureButton(ChooseButton, Text(u"选择"), kFolderColour, Text(u"右击可以打开该文件夹"), false);
    ConfigureCombo(FolderCombo, u"归类文件夹", rg_QiaolunZuGeKuang1::ModeEditable, CWString(), kFolderHint);
    // FolderCombo gets no items, so its drop arrow is hidden and it serves as a plain edit field.
    FolderCombo.NoArrow = 1;
    ConfigureCombo(DepthCombo, u"遍历", rg_QiaolunZuGeKuang1::ModeListOnly, Text(kDepthItems), kOverlapWarning);
    ConfigureCheck(UseFolderCheck, u"指定", false, u"指定要归类的文件所在文件夹，没有指定时使用主界面的文件列表");
    ConfigureButton(UnderscoreButton, Text(u"_"), kVariableColour, Text(u"点击可以插入下划线到归类路径"), true);
    ConfigureButton(PickFolderButton, Text(u"选择文件夹.."), kFolderColour,
                    Text(u"先选一个父文件夹，再接着补充完整的新文件路径"), false);
    ConfigureVariable(SubSegmentVarButton, u"父段子", ExampleTooltip(u"选择的文件夹如'/一级'，父段子就是'二级/三级'"));
    ConfigureVariable(DayVarButton, u"日", VariableTooltip(u"文件的修改日。"));
    ConfigureVariable(MonthVarButton, u"月", VariableTooltip(u"文件的修改月。"));
    ConfigureVariable(YearVarButton, u"年", VariableTooltip(u"文件的修改年。"));
    ConfigureVariable(KeywordVarButton, u"关键字", VariableTooltip(u"在文章中搜索匹配到的关键字。"));
    ConfigureVariable(ParentNameVarButton, u"父名",
                      ExampleTooltip(u"父名就是'三级'，父父名就是'二级'，父父父名就是'一级'"));
    ConfigureVariable(ExtensionVarButton, u"扩展名", ExampleTooltip(u"扩展名就是'扩展名'"));
    ConfigureVariable(MainNameVarButton, u"主名", ExampleTooltip(u"主名就是'主名'"));
    ConfigureVariable(SegmentVarButton, u"父段",
                      ExampleTooltip(u"父段就是'一级/二级/三级'，父父段就是'一级/二级'，父父父段就是'一级'"));
    ConfigureVariable(FileNameVarButton, u"文件名", ExampleTooltip(u"文件名就是'主名.扩展名'"));
    ConfigureVariable(ParentPathVarButton, u"父路径",
                      ExampleTooltip(u"父路径就是'/一级/二级/三级'，父父路径就是'/一级/二级'，父父父路径就是'/一级'"));
    ConfigureButton(BackslashButton, Text(u"/"), kVariableColour, Text(u"点击可以插入斜杠（路径分隔符）到归类路径"),
                    true);
    ConfigureVariable(BatchVarButton, u"批次", VariableTooltip(u"每批数量达到后就会递增或更换下一个批次名。"));
    ConfigureButton(CopyRunButton, Text(kCopyCaption), kRunColour, CWString(), false);
    CopyRunButton.SetFontText(Text(kLargeFont));
    ConfigureButton(MoveRunButton, Text(kMoveCaption), kRunColour, CWString(), false);
    MoveRunButton.SetFontText(Text(kLargeFont));
    // The only check on by default, so a fresh window simulates until the user clears it.
    ConfigureCheck(SimulateCheck, u"模拟归类", true,
                   u"模拟归类的结果，不对实际文件做移动和复制，便于查看归类后的新文件路径是否正确。"
                   u"实际需要归类时取消模拟归类",
                   kLargeFont);
    ConfigureCombo(FilterCombo, u"过滤器", rg_QiaolunZuGeKuang1::ModeEditable, Text(kFilterItems), nullptr);
}

// Stopped is set first so a run looping further up the stack can end there. Clearing the shared
// flag tells any open dialog's caller not to touch the window after the dialog returns.
rg_WenJianGuiLeiChuangKouLei::~rg_WenJianGuiLeiChuangKouLei() {
    // A run still going in a pump further up the stack must end there.
    Walker.Stopped = 1;
    *m_alive = false;
    BeginControlDestruction(*this, Receiver);
}

// Copies every control, the walker and the run fields. m_alive and SettingsStore are not copied.
void rg_WenJianGuiLeiChuangKouLei::CopyFrom(const rg_WenJianGuiLeiChuangKouLei& other) {
    CWinForm::CopyFrom(other);
    TemplateCombo.CopyFrom(other.TemplateCombo);
    SerialVarButton.CopyFrom(other.SerialVarButton);
    SearchCombo.CopyFrom(other.SearchCombo);
    TotalLimitCombo.CopyFrom(other.TotalLimitCombo);
    BatchNamesButton.CopyFrom(other.BatchNamesButton);
    UseBatchNamesCheck.CopyFrom(other.UseBatchNamesCheck);
    ShuffleCheck.CopyFrom(other.ShuffleCheck);
    KeywordsButton.CopyFrom(other.KeywordsButton);
    BatchSizeCombo.CopyFrom(other.BatchSizeCombo);
    ChooseButton.CopyFrom(other.ChooseButton);
    FolderCombo.CopyFrom(other.FolderCombo);
    DepthCombo.CopyFrom(other.DepthCombo);
    UseFolderCheck.CopyFrom(other.UseFolderCheck);
    UnderscoreButton.CopyFrom(other.UnderscoreButton);
    PickFolderButton.CopyFrom(other.PickFolderButton);
    SubSegmentVarButton.CopyFrom(other.SubSegmentVarButton);
    DayVarButton.CopyFrom(other.DayVarButton);
    MonthVarButton.CopyFrom(other.MonthVarButton);
    YearVarButton.CopyFrom(other.YearVarButton);
    KeywordVarButton.CopyFrom(other.KeywordVarButton);
    ParentNameVarButton.CopyFrom(other.ParentNameVarButton);
    ExtensionVarButton.CopyFrom(other.ExtensionVarButton);
    MainNameVarButton.CopyFrom(other.MainNameVarButton);
    SegmentVarButton.CopyFrom(other.SegmentVarButton);
    FileNameVarButton.CopyFrom(other.FileNameVarButton);
    ParentPathVarButton.CopyFrom(other.ParentPathVarButton);
    BackslashButton.CopyFrom(other.BackslashButton);
    BatchVarButton.CopyFrom(other.BatchVarButton);
    CopyRunButton.CopyFrom(other.CopyRunButton);
    MoveRunButton.CopyFrom(other.MoveRunButton);
    SimulateCheck.CopyFrom(other.SimulateCheck);
    FilterCombo.CopyFrom(other.FilterCombo);
    Walker.CopyFrom(other.Walker);
    MoveMode = other.MoveMode;
    ReadCount = other.ReadCount;
    ClassifiedCount = other.ClassifiedCount;
    BatchNumber = other.BatchNumber;
    RootFolder = other.RootFolder;
    PathTemplate = other.PathTemplate;
    Keywords = other.Keywords;
    BatchNames = other.BatchNames;
    Report = other.Report;
    BatchSize = other.BatchSize;
    VariableNames = other.VariableNames;
    SimulateMode = other.SimulateMode;
    TotalLimit = other.TotalLimit;
}

// Save and load both walk this one list, so they see the controls in the same order. A const form
// yields const pointers for SaveToStream. Adding a control here changes the stream layout for
// both.
template <typename Form> auto rg_WenJianGuiLeiChuangKouLei::StreamedMembers(Form& form) {
    using Member = std::conditional_t<std::is_const_v<Form>, const CBaseObject*, CBaseObject*>;
    return std::array<Member, 33>{&form.TemplateCombo,       &form.SerialVarButton,     &form.SearchCombo,
                                  &form.TotalLimitCombo,     &form.BatchNamesButton,    &form.UseBatchNamesCheck,
                                  &form.ShuffleCheck,        &form.KeywordsButton,      &form.BatchSizeCombo,
                                  &form.ChooseButton,        &form.FolderCombo,         &form.DepthCombo,
                                  &form.UseFolderCheck,      &form.UnderscoreButton,    &form.PickFolderButton,
                                  &form.SubSegmentVarButton, &form.DayVarButton,        &form.MonthVarButton,
                                  &form.YearVarButton,       &form.KeywordVarButton,    &form.ParentNameVarButton,
                                  &form.ExtensionVarButton,  &form.MainNameVarButton,   &form.SegmentVarButton,
                                  &form.FileNameVarButton,   &form.ParentPathVarButton, &form.BackslashButton,
                                  &form.BatchVarButton,      &form.CopyRunButton,       &form.MoveRunButton,
                                  &form.SimulateCheck,       &form.FilterCombo,         &form.Walker};
}

// Layout: base form, the 33 members, MoveMode, ReadCount, ClassifiedCount, BatchNumber,
// RootFolder, PathTemplate, Keywords, BatchNames, Report, BatchSize, VariableNames, SimulateMode,
// TotalLimit. LoadFromStream must read in exactly this order.
void rg_WenJianGuiLeiChuangKouLei::SaveToStream(ObjectStream& stream) const {
    CWinForm::SaveToStream(stream);
    for (const CBaseObject* member : StreamedMembers(*this))
        member->SaveToStream(stream);
    for (const std::int32_t value : {MoveMode, ReadCount, ClassifiedCount, BatchNumber})
        stream.WriteInt32(value);
    stream.WriteText(RootFolder.View());
    stream.WriteText(PathTemplate.View());
    Keywords.SaveToStream(stream);
    BatchNames.SaveToStream(stream);
    stream.WriteText(Report.View());
    stream.WriteInt32(BatchSize);
    VariableNames.SaveToStream(stream);
    stream.WriteInt32(SimulateMode);
    stream.WriteInt32(TotalLimit);
}

void rg_WenJianGuiLeiChuangKouLei::LoadFromStream(ObjectStream& stream) {
    CWinForm::LoadFromStream(stream);
    for (CBaseObject* member : StreamedMembers(*this))
        member->LoadFromStream(stream);
    // Pointers let ReadInt32 write into the fields in the same order the values were written.
    for (std::int32_t* value : {&MoveMode, &ReadCount, &ClassifiedCount, &BatchNumber})
        stream.ReadInt32(*value);
    stream.ReadText(RootFolder);
    stream.ReadText(PathTemplate);
    Keywords.LoadFromStream(stream);
    BatchNames.LoadFromStream(stream);
    stream.ReadText(Report);
    stream.ReadInt32(BatchSize);
    VariableNames.LoadFromStream(stream);
    stream.ReadInt32(SimulateMode);
    stream.ReadInt32(TotalLimit);
}

// Width and height are the design size in design pixels, passed through DesignedPixels.
int rg_WenJianGuiLeiChuangKouLei::DesignedWidth() const {
    return DesignedPixels(949);
}

int rg_WenJianGuiLeiChuangKouLei::DesignedHeight() const {
    return DesignedPixels(231);
}

void rg_WenJianGuiLeiChuangKouLei::BindEvents() {
    // Each handler below checks IsBeingDestroyed first, so events that arrive during teardown
    // return 0.
    BindToMember<&Window::OnWindowCreated>(ContainerCreated, Receiver);
    BindToMember<&Window::OnWindowDestroyed>(Destroyed, Receiver);
    FilesDropped.Bind(
        [](CBaseObject* owner, CBaseObject*, std::intptr_t, const std::vector<CWString>& paths) {
            return owner->IsBeingDestroyed() ? 0 : Self(owner).OnDrop(paths);
        },
        Receiver);
    AttachListener();
    // All seven combos share one handler, but OnSearchPicked acts only for SearchCombo.
    for (rg_QiaolunZuGeKuang1* combo :
         {&TemplateCombo, &SearchCombo, &TotalLimitCombo, &BatchSizeCombo, &FolderCombo, &DepthCombo, &FilterCombo}) {
        combo->ItemChosen.Bind(
            [](CBaseObject* owner, CBaseObject* sender, std::intptr_t) {
                return owner->IsBeingDestroyed() ? 0 : Self(owner).OnSearchPicked(sender);
            },
            Receiver);
    }
    const auto bindRightClick = [this](rg_QiaolunAnNiu1& button) {
        button.RightClicked.Bind(
            [](CBaseObject* owner, CBaseObject* sender, std::intptr_t) {
                return owner->IsBeingDestroyed() ? 0 : Self(owner).OnButtonRightClicked(sender);
            },
            Receiver);
    };
    // Every button gets a click handler (OnButton) and a right-click handler
    // (OnButtonRightClicked); OnButton tells the buttons apart by sender.
    for (rg_QiaolunAnNiu1* button :
         {&SerialVarButton,   &BatchNamesButton,    &KeywordsButton,     &ChooseButton,      &UnderscoreButton,
          &PickFolderButton,  &SubSegmentVarButton, &DayVarButton,       &MonthVarButton,    &YearVarButton,
          &KeywordVarButton,  &ParentNameVarButton, &ExtensionVarButton, &MainNameVarButton, &SegmentVarButton,
          &FileNameVarButton, &ParentPathVarButton, &BackslashButton,    &BatchVarButton,    &CopyRunButton,
          &MoveRunButton}) {
        button->BindClickEvent(
            [](CBaseObject* owner, CBaseObject* sender, std::intptr_t) {
                return owner->IsBeingDestroyed() ? 0 : Self(owner).OnButton(sender);
            },
            Receiver);
        bindRightClick(*button);
    }
    // Checks route clicks to OnCheckChanged and also get the shared right-click binding.
    for (rg_QiaolunXuanZhongKuang1* check : {&UseBatchNamesCheck, &ShuffleCheck, &UseFolderCheck, &SimulateCheck}) {
        check->BindClickEvent(
            [](CBaseObject* owner, CBaseObject* sender, std::intptr_t) {
                return owner->IsBeingDestroyed() ? 0 : Self(owner).OnCheckChanged(sender);
            },
            Receiver);
        bindRightClick(*check);
    }
}

void rg_WenJianGuiLeiChuangKouLei::CreateControls() {
    CWinForm::CreateControls(); // binds the events first
    // Lets files be dropped on the window; FilesDropped then reaches OnDrop.
    SetAcceptFiles(true);
    // The last argument runs from 101 to 132, one distinct value per control, in the order created
    // here.
    CreateChildAtDesign(TemplateCombo, *this, 9, 55, 929, 40, 101);
    CreateChildAtDesign(SerialVarButton, *this, 739, 95, 50, 23, 102);
    CreateChildAtDesign(SearchCombo, *this, 617, 189, 177, 27, 103);
    CreateChildAtDesign(TotalLimitCombo, *this, 181, 189, 148, 27, 104);
    CreateChildAtDesign(BatchNamesButton, *this, 451, 189, 144, 27, 105);
    CreateChildAtDesign(UseBatchNamesCheck, *this, 345, 189, 109, 27, 106);
    CreateChildAtDesign(ShuffleCheck, *this, 825, 135, 128, 40, 107);
    CreateChildAtDesign(KeywordsButton, *this, 793, 189, 144, 27, 108);
    CreateChildAtDesign(BatchSizeCombo, *this, 9, 189, 159, 27, 109);
    CreateChildAtDesign(ChooseButton, *this, 531, 10, 48, 30, 110);
    CreateChildAtDesign(FolderCombo, *this, 73, 10, 462, 30, 111);
    // Set on the edit box inside FolderCombo once the combo exists; the hint shows while the field
    // is empty.
    FolderCombo.EditBox.SetTooltip(Text(kFolderHint));
    FolderCombo.EditBox.SetCueBanner(Text(kFolderHint));
    CreateChildAtDesign(DepthCombo, *this, 791, 10, 147, 30, 112);
    CreateChildAtDesign(UseFolderCheck, *this, 9, 10, 69, 30, 113);
    CreateChildAtDesign(UnderscoreButton, *this, 349, 95, 27, 23, 114);
    CreateChildAtDesign(PickFolderButton, *this, 839, 95, 99, 23, 115);
    CreateChildAtDesign(SubSegmentVarButton, *this, 263, 95, 63, 23, 116);
    CreateChildAtDesign(DayVarButton, *this, 711, 95, 30, 23, 117);
    CreateChildAtDesign(MonthVarButton, *this, 683, 95, 30, 23, 118);
    CreateChildAtDesign(YearVarButton, *this, 655, 95, 30, 23, 119);
    CreateChildAtDesign(KeywordVarButton, *this, 593, 95, 63, 23, 120);
    CreateChildAtDesign(ParentNameVarButton, *this, 215, 95, 50, 23, 121);
    CreateChildAtDesign(ExtensionVarButton, *this, 483, 95, 63, 23, 122);
    CreateChildAtDesign(MainNameVarButton, *this, 435, 95, 50, 23, 123);
    CreateChildAtDesign(SegmentVarButton, *this, 167, 95, 50, 23, 124);
    CreateChildAtDesign(FileNameVarButton, *this, 373, 95, 63, 23, 125);
    CreateChildAtDesign(ParentPathVarButton, *this, 105, 95, 63, 23, 126);
    CreateChildAtDesign(BackslashButton, *this, 323, 95, 27, 23, 127);
    CreateChildAtDesign(BatchVarButton, *this, 545, 95, 50, 23, 128);
    CreateChildAtDesign(CopyRunButton, *this, 9, 135, 320, 40, 129);
    CreateChildAtDesign(MoveRunButton, *this, 345, 135, 320, 40, 130);
    CreateChildAtDesign(SimulateCheck, *this, 686, 135, 139, 40, 131);
    CreateChildAtDesign(FilterCombo, *this, 587, 10, 195, 30, 132);
}

int rg_WenJianGuiLeiChuangKouLei::OnWindowCreated() {
    // Mode 0 reads the saved values into the controls.
    ReadWriteSettings(0);
    return 0;
}

int rg_WenJianGuiLeiChuangKouLei::OnWindowDestroyed() {
    // The walker is stopped before the values are written with mode 1.
    Walker.Stopped = 1;
    ReadWriteSettings(1);
    return 0;
}

// One list of bindings serves both directions, with BindMode choosing which, so what is saved
// always matches what is loaded.
void rg_WenJianGuiLeiChuangKouLei::ReadWriteSettings(int mode) {
    using Store = rg_QiaolunMFCZuJianPeiZhiLei;
    SettingsStore.BindMode = mode;
    SettingsStore.CurrentSection = Text(kSection);
    SettingsStore.BindCheckBox(UseFolderCheck, CWString());
    SettingsStore.BindComboBox(DepthCombo, CWString(), Store::ComboSelection);
    SettingsStore.BindComboBox(FilterCombo, CWString(), Store::ComboText);
    SettingsStore.BindComboBox(FolderCombo, CWString(), Store::ComboText);
    SettingsStore.BindComboBox(BatchSizeCombo, CWString(), Store::ComboText);
    SettingsStore.BindComboBox(TotalLimitCombo, CWString(), Store::ComboText);
    SettingsStore.BindCheckBox(UseBatchNamesCheck, CWString());
    SettingsStore.BindButtonText(BatchNamesButton, CWString(), true);
    SettingsStore.BindComboBox(SearchCombo, CWString(), Store::ComboSelection);
    SettingsStore.BindButtonText(KeywordsButton, CWString(), true);
    SettingsStore.BindCheckBox(ShuffleCheck, CWString());
    SettingsStore.BindCheckBox(SimulateCheck, CWString());
    SettingsStore.BindComboBox(TemplateCombo, CWString(), Store::ComboText);
    // Writing ends with Save. Reading goes on to set the enabled states from the loaded check and
    // selection values.
    if (mode == 1) {
        SettingsStore.Save();
        return;
    }
    OnCheckChanged(&UseFolderCheck);
    OnCheckChanged(&UseBatchNamesCheck);
    ApplyKeywordButtonState();
}

void rg_WenJianGuiLeiChuangKouLei::SetButtonEnabled(rg_QiaolunAnNiu1& button, bool enabled) {
    // The state alone is not drawn until Redraw is called.
    button.State = enabled ? rg_QiaolunAnNiu1::StateNormal : rg_QiaolunAnNiu1::StateDisabled;
    button.Redraw();
}

// UseBatchNamesCheck enables BatchNamesButton. UseFolderCheck enables the depth, filter and folder
// combos and ChooseButton, so without it these stay disabled. The other checks change nothing
// here.
int rg_WenJianGuiLeiChuangKouLei::OnCheckChanged(CBaseObject* sender) {
    if (sender == &UseBatchNamesCheck) {
        SetButtonEnabled(BatchNamesButton, UseBatchNamesCheck.Checked != 0);
    } else if (sender == &UseFolderCheck) {
        const bool enabled = UseFolderCheck.Checked != 0;
        for (rg_QiaolunZuGeKuang1* combo : {&DepthCombo, &FilterCombo, &FolderCombo})
            combo->SetDisabled(!enabled);
        SetButtonEnabled(ChooseButton, enabled);
    }
    return 0;
}

void rg_WenJianGuiLeiChuangKouLei::ApplyKeywordButtonState() {
    // Item 0 of SearchCombo means no search, so the keyword button is enabled only for the name,
    // content, or both choices.
    SetButtonEnabled(KeywordsButton, SearchCombo.GetSelectedIndex() >= 1);
}

int rg_WenJianGuiLeiChuangKouLei::OnSearchPicked(CBaseObject* sender) {
    if (sender == &SearchCombo)
        ApplyKeywordButtonState();
    return 0;
}

int rg_WenJianGuiLeiChuangKouLei::OnButton(CBaseObject* sender) {
    if (sender == &PickFolderButton) {
        // Starts at the current template text. AskForFolder gives that same text back on cancel,
        // so the template is only replaced when a folder was picked.
        const CWString chosen =
            AskForFolder(Text(u"先选一个父文件夹，再接着补充完整的新文件路径："), TemplateCombo.GetDisplayedText());
        TemplateCombo.SelectByText(chosen);
    } else if (sender == &CopyRunButton || sender == &MoveRunButton) {
        StartOrStopRun(*static_cast<rg_QiaolunAnNiu1*>(sender));
    } else if (sender == &KeywordsButton) {
        EditListText(KeywordsButton, Text(kKeywordsMessage));
    } else if (sender == &BatchNamesButton) {
        EditListText(BatchNamesButton, Text(kBatchNamesMessage));
    } else if (sender == &ChooseButton) {
        const CWString chosen = AskForFolder(Text(u"选择要进行归类的文件所在文件夹："), FolderCombo.GetDisplayedText());
        FolderCombo.SelectByText(chosen);
    } else if (sender && sender->GetSpareWord() == 1) {
        InsertIntoTemplate(*static_cast<rg_QiaolunAnNiu1*>(sender));
    }
    return 0;
}

CWString rg_WenJianGuiLeiChuangKouLei::AskForFolder(const CWString& title, const CWString& initial) {
    // The local copy keeps the flag alive even if the window is destroyed while the dialog runs. A
    // destroyed window or an empty choice gives back `initial`.
    const std::shared_ptr<bool> alive = m_alive;
    CWString chosen = rg_ui::ShowFolderDialog(HasWindow() ? this : nullptr, title, initial);
    if (!*alive || chosen.IsEmpty())
        return initial;
    return chosen;
}

void rg_WenJianGuiLeiChuangKouLei::EditListText(rg_QiaolunAnNiu1& button, const CWString& message) {
    const std::shared_ptr<bool> alive = m_alive;
    CWString entered;
    // The entered text replaces TagText only when the box returns nonzero and the window still
    // exists. TagText is what ReadWriteSettings saves for the list buttons.
    if (ShowInputBox(button.TagText, message, CWString(), &entered) != 0 && *alive)
        button.TagText = entered;
}

void rg_WenJianGuiLeiChuangKouLei::InsertIntoTemplate(const rg_QiaolunAnNiu1& button) {
    const CWString caption = button.GetCaption();
    // "/" and "_" go in bare. Any other caption is a variable name set by ConfigureVariable and is
    // wrapped in brackets, e.g. 年 becomes "[年]". The result replaces the selection in the edit
    // box, which then takes focus.
    const bool bare = caption == u"/" || caption == u"_";
    TemplateCombo.ReplaceSelection(bare ? caption : CWString(u"[") + caption + u"]");
    TemplateCombo.EditBox.SetFocus();
}

// Right-clicking ChooseButton opens the folder in the folder combo. Right-clicking a run button
// acts like a left click; other right clicks do nothing.
int rg_WenJianGuiLeiChuangKouLei::OnButtonRightClicked(CBaseObject* sender) {
    if (sender == &ChooseButton)
        OpenAddress(FolderCombo.GetDisplayedText());
    else if (sender == &CopyRunButton || sender == &MoveRunButton)
        OnButton(sender);
    return 0;
}

int rg_WenJianGuiLeiChuangKouLei::OnDrop(const std::vector<CWString>& paths) {
    if (paths.empty())
        return 0;
    const CWString& first = paths.front();
    // Only the first dropped path is used. A folder is taken as it is, and a file gives its parent
    // folder.
    FolderCombo.SelectByText(IsFolder(first) ? first : GetParentPath(first));
    return 0;
}
