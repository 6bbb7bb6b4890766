#pragma once
// Makes a created main window ready for reads in tests and benchmarks: what
// its own start-up has not set yet (controls without items, empty switch
// groups, a list without columns) is filled the way the window sets it, so
// the reader is driven through the window's own members either way.

#include "base/ui/Dialogs.h"
#include "mainwindow/rg_ZhuChuangKouLei.h"

#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace reader_test {

inline void FillCombo(rg_QiaolunZuGeKuang1& combo, const char16_t* items, int selected) {
    if (combo.GetItemCount() == 0) {
        combo.SetItemsText(CWString(items));
        combo.SelectIndex(selected);
    }
}

inline void FillGroup(rg_QiaolunXuanZhongKuangChanXuanLei1& group, std::initializer_list<rg_QiaolunAnNiu1*> members) {
    if (group.GetMemberCount() == 0) {
        for (rg_QiaolunAnNiu1* m : members) {
            group.AddMember(*m);
        }
    }
}

// Checks member `index` of the group as a press would (fires SelectionChanged).
inline void Choose(rg_QiaolunXuanZhongKuangChanXuanLei1& group, int index) {
    group.SelectMember(*group.GetMember(index));
}

// Types the text into an editable combo box.
inline void SetText(rg_QiaolunZuGeKuang1& combo, const CWString& text) {
    combo.EditBox.SetText(text);
}

inline void PrepareForReading(rg_ZhuChuangKouLei& w) {
    if (!MainWindowPointer) {
        MainWindowPointer = &w;
    }
    for (rg_QiaolunZuGeKuang1* combo : {&w.KeywordsCombo, &w.LengthCombo, &w.StartTimeCombo, &w.EndTimeCombo}) {
        if (!combo->HasWindow()) {
            combo->Mode = rg_QiaolunZuGeKuang1::ModeEditable;
        }
    }
    if (!w.FileList.HasWindow()) {
        w.FileList.Create(&w, 527, 133, 746, 575, 168);
        w.FileList.MultiSelect = 1;
    }
    if (w.FileList.GetColumnCount() == 0) {
        w.FileList.InsertColumn(-1, CWString(u"文件名"), 500, 0);
        w.FileList.InsertColumn(-1, CWString(u"大小"), 70, 1);
        w.FileList.InsertColumn(-1, CWString(u"时间"), 160, 2);
        w.FileList.InsertColumn(-1, CWString(u"字数"), 70, 3);
        w.FileList.InsertColumn(-1, CWString(u"所在文件夹"), 600, 4);
    }
    if (w.StartReadButton.GetCaption().IsEmpty()) {
        w.StartReadButton.SetCaption(CWString(u"开始读入"));
    }
    if (w.PathReadButton.GetCaption().IsEmpty()) {
        w.PathReadButton.SetCaption(CWString(u"读入"));
    }
    FillCombo(w.TypeCombo, u"文件\r\n目录\r\n全部", 0);
    FillCombo(w.PatternCombo, u"*.*\r\n*.txt", 0);
    FillCombo(w.WalkDepthCombo, u"仅该目录\r\n所有子目录\r\n1层子目录\r\n2层子目录", 0);
    FillCombo(w.MatchModeCombo,
              u"{参数分隔符}其它分隔符\r\n一行一个关键字，有一个匹配就行\r\n一行一个关键字，所有关键字都要匹配\r\n"
              u"一行一个关键字，不允许匹配任何关键字\r\n*代表任意个字符，?代表1个字符，|隔开多段文字\r\n"
              u"*代表任意个字符，?代表1个字符，|隔开多段文字（反向匹配）\r\n正则表达式\r\n正则表达式（反向匹配）",
              0);
    FillCombo(w.UnitCombo, u"B\r\nKB\r\nMB\r\nGB\r\nTB", 1);
    FillCombo(w.CompareCombo, u"自动\r\n日期\r\n时间", 0);
    FillCombo(w.DuplicateListingCombo, u"仅列出一个\r\n列出所有\r\n列出所有留一个", 2);
    FillGroup(w.TextSwitchGroup, {&w.TextOffSwitch, &w.FileNameSwitch, &w.TextContentSwitch, &w.NameAndTextSwitch});
    FillGroup(w.LengthSwitchGroup, {&w.LengthOffSwitch, &w.FileSizeSwitch, &w.TextLengthSwitch, &w.NameLengthSwitch});
    FillGroup(w.TimeSwitchGroup, {&w.TimeOffSwitch, &w.CreatedTimeSwitch, &w.ModifiedTimeSwitch, &w.AccessTimeSwitch});
    FillGroup(w.DuplicateSwitchGroup, {&w.DuplicateOffSwitch, &w.DuplicateMd5Switch, &w.DuplicateSizeSwitch,
                                       &w.DuplicateNameSwitch, &w.DuplicateTextSwitch});
}

// A chain of `levels` folders "d" below the folder `top`, each holding one
// file "f.txt", made level by level from the one above (held, so no level
// costs a walk down the path). False when a level could not be made.
inline bool MakeFolderChain(const std::string& top, int levels) {
    int fd = open(top.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    for (int k = 0; k < levels && fd >= 0; ++k) {
        const int next = mkdirat(fd, "d", 0755) == 0 ? openat(fd, "d", O_RDONLY | O_DIRECTORY | O_CLOEXEC) : -1;
        close(fd);
        fd = next;
        const int file = fd >= 0 ? openat(fd, "f.txt", O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644) : -1;
        if (file < 0) {
            if (fd >= 0) {
                close(fd);
            }
            return false;
        }
        close(file);
    }
    if (fd < 0) {
        return false;
    }
    close(fd);
    return true;
}

} // namespace reader_test
