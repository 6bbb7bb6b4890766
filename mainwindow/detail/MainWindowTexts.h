#pragma once
// The main window's fixed texts: item lists, long tooltips, the tool slots of
// the banner and the settings keys of the section "主界面".

#include <array>
#include <cstdint>
#include <string_view>

namespace mainwindow_detail {

// The main window's settings section.
inline constexpr char16_t kMainSection[] = u"主界面";

// Head height of the four filter groups, designed pixels.
inline constexpr int kFilterHeadHeight = 40;

// The first line of a list makes "其它分隔符" the field separator, so "|"
// stays inside the items.
inline constexpr std::u16string_view kTypeItems = u"{参数分隔符}其它分隔符\r\n文件\r\n目录\r\n全部";
inline constexpr std::u16string_view kPatternItems =
    u"{参数分隔符}其它分隔符\r\n*.*\r\n*.txt\r\n*.htm|*.html\r\n*.htm|*.html|*.txt\r\n*.ini\r\n*.css\r\n*.js\r\n"
    u"*.php\r\n*.jsp\r\n*.do\r\n*.cpp\r\n*.c\r\n*.h\r\n*.py";
inline constexpr std::u16string_view kDepthItems =
    u"仅该目录\r\n所有子目录\r\n1层子目录\r\n2层子目录\r\n3层子目录\r\n4层子目录\r\n5层子目录\r\n6层子目录\r\n"
    u"7层子目录\r\n8层子目录\r\n9层子目录\r\n10层子目录\r\n50层子目录\r\n100层子目录";
inline constexpr std::u16string_view kMatchModeItems =
    u"{参数分隔符}其它分隔符\r\n一行一个关键字，有一个匹配就行\r\n一行一个关键字，所有关键字都要匹配\r\n"
    u"一行一个关键字，不允许匹配任何关键字\r\n*代表任意个字符，?代表1个字符，|隔开多段文字\r\n"
    u"*代表任意个字符，?代表1个字符，|隔开多段文字（反向匹配）\r\n正则表达式\r\n正则表达式（反向匹配）";
// Group titles carry "||-1||1": no value, no icon, drawn in the title colour.
inline constexpr std::u16string_view kLengthItems =
    u"范围数值||-1||1\r\n1-3\r\n3-10\r\n5-20\r\n20-50\r\n50-100\r\n100-500\r\n500-1000\r\n"
    u"大于小于数值||-1||1\r\n>1000\r\n<1000\r\n>300\r\n<300\r\n"
    u"约等数值10%||-1||1\r\n1\r\n5\r\n10\r\n100\r\n1000\r\n"
    u"约等数值百分比||-1||1\r\n5%1\r\n10%5\r\n15%10\r\n20%100\r\n25%1000\r\n"
    u"精确数值||-1||1\r\n=1\r\n=5\r\n=10\r\n=100\r\n=1000";
inline constexpr std::u16string_view kSimilarityItems =
    u"100%\r\n98%\r\n95%\r\n93%\r\n90%\r\n80%\r\n70%\r\n60%\r\n50%\r\n40%\r\n30%\r\n20%\r\n10%";

inline constexpr std::u16string_view kSampleDedupTooltip =
    u"软件是通过采样连续汉字或单词来比对不同文件之间是否相似，对采样词组去重的话，重复结果可能会更少一些，"
    u"因为精度更高，但不代表就更准确，看具体情况。";
inline constexpr std::u16string_view kCacheTooltip =
    u"内存缓存可能会快一些，但文件量巨大就可能承受不了，就需要选文件缓存。如果硬盘速度够快（比如7000M固态硬盘），"
    u"那文件缓存和内存缓存在速度上没什么区别";
inline constexpr std::u16string_view kCompareTooltip =
    u"自动的话，当你输入的是日期就比较年月日，输入的是时间就比较时分秒，输入的是日期时间就比较年月日时分秒";
inline constexpr std::u16string_view kAccessTimeTooltip =
    u"文件被最后读取内容的时间。如果本软件使用了文本内容的相关筛选就会发生读取，就会即刻改变访问时间";

// The banner's five tool slots, in the index order of its tool-button event.
struct ToolSlot {
    std::u16string_view Caption;
    std::int32_t IconResource;
    std::u16string_view Tooltip;
};
inline constexpr int kToolSlotWidth = 120;
inline constexpr int kRenamePanelSlot = 3;
inline constexpr int kFilterPanelSlot = 4;
inline constexpr std::array<ToolSlot, 5> kToolSlots = {{
    {u"文件统计", 526, u"统计指定文件夹下的文件和子文件夹的数量"},
    {u"文件归类", 527, u"使用变量构建动态归类路径（新文件路径），实现复杂的文件整理归类需求"},
    {u"一键归父", 528, u"一键移动所选文件夹下所有子目录中文件到该文件夹下，按下Ctrl键开始则复制"},
    {u"改名面板", 503, u"批量修改文件名和文件夹名"},
    {u"筛选面板", 529,
     u"筛选面板（显示详细筛选设置并在开始读入时弹出文件夹选择对话框），否则就是目录模式（不进行筛选，"
     u"显示目录树单击快速读入）"},
}};
// The caption of a panel slot: a tick in front while its panel is shown.
inline constexpr std::u16string_view kShownMark = u"✅";

} // namespace mainwindow_detail
