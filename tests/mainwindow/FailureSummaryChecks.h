#pragma once
// The summary a file act ends with when rows failed: one box with the
// warning icon, the act's counts, then "path：reason" for each failed row.
#include "base/CWString.h"
#include "base/ui/Dialogs.h"
#include "base/ui/UiSeams.h"
#include "tests/support/PrintTo.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <utility>
#include <vector>

// Takes the boxes shown since the last take; there must be one, the summary
// whose first line starts with `counts` and lists exactly `failures`.
inline void ExpectFailureSummary(const CWString& counts, const std::vector<std::pair<CWString, CWString>>& failures) {
    const std::vector<rg_ui::seams::RecordedMessageBox> boxes = rg_ui::seams::TakeRecordedMessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].Type, MB_OK | MB_ICONWARNING);
    EXPECT_EQ(boxes[0].Caption, CWString(u"信息:"));
    const int split = boxes[0].Text.Find(u"\r\n\r\n");
    ASSERT_GT(split, 0) << boxes[0].Text.ToUtf8();
    const CWString head = boxes[0].Text.Left(split);
    EXPECT_TRUE(head.StartsWith(counts)) << head.ToUtf8();
    CWString expected = head + u"\r\n\r\n失败的文件及原因：";
    for (const auto& [path, reason] : failures) {
        expected += u"\r\n" + path + u"：" + reason;
    }
    EXPECT_EQ(boxes[0].Text, expected);
}

// Takes the boxes shown since the last take: `questions` the run asked
// first, then the summary whose first line starts with `counts` and lists
// exactly `failures`, then exactly `notes`: rows done, each with what the
// user is told of what it left.
inline void ExpectSummaryWithNotes(const CWString& counts, const std::vector<std::pair<CWString, CWString>>& failures,
                                   const std::vector<std::pair<CWString, CWString>>& notes, std::size_t questions = 0) {
    const std::vector<rg_ui::seams::RecordedMessageBox> boxes = rg_ui::seams::TakeRecordedMessageBoxes();
    ASSERT_EQ(boxes.size(), questions + 1);
    const rg_ui::seams::RecordedMessageBox& summary = boxes.back();
    EXPECT_EQ(summary.Type, MB_OK | MB_ICONWARNING);
    EXPECT_EQ(summary.Caption, CWString(u"信息:"));
    const int split = summary.Text.Find(u"\r\n\r\n");
    ASSERT_GT(split, 0) << summary.Text.ToUtf8();
    const CWString head = summary.Text.Left(split);
    EXPECT_TRUE(head.StartsWith(counts)) << head.ToUtf8();
    CWString expected = head;
    const auto lines = [&](const char16_t* title, const std::vector<std::pair<CWString, CWString>>& listed) {
        if (listed.empty()) {
            return;
        }
        expected += CWString(u"\r\n\r\n") + title;
        for (const auto& [path, text] : listed) {
            expected += u"\r\n" + path + u"：" + text;
        }
    };
    lines(u"失败的文件及原因：", failures);
    lines(u"已完成，但请留意：", notes);
    EXPECT_EQ(summary.Text, expected);
}
