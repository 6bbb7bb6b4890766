#pragma once
// The summary a file act ends with when rows failed: one box with the
// warning icon, the act's counts, then "path：reason" for each failed row.
#include "base/CWString.h"
#include "base/ui/Dialogs.h"
#include "base/ui/UiSeams.h"
#include "tests/support/PrintTo.h"

#include <gtest/gtest.h>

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
