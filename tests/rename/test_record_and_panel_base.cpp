// The per-row record (fields, order, streams, name split), the rule table and
// the rule-panel base: defaults, settings section and mode, and the live
// preview requests of its own controls.
#include "base/CMemBlock.h"
#include "base/ObjectStream.h"
#include "base/ui/DisplayScale.h"
#include "controls/rg_QiaolunMFCZuJianPeiZhiLei.h"
#include "rename/RenameRules.h"
#include "rename/rg_QiaolunJieMianDouXieLei.h"
#include "rename/rg_WenJianGaiMingChuanCanLei.h"
#include "tests/rename/RulePanelTestSupport.h"
#include "tests/support/PrintRows.h"
#include "tests/support/PrintTo.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

using rg_test_print::PrintTo;

// Builds a record whose eight fields all differ from their defaults, so any field the equality
// check, the stream or Reset misses shows up below. The name fields are set directly here, not
// through SetRecordName.
rg_WenJianGaiMingChuanCanLei SampleRecord() {
    rg_WenJianGaiMingChuanCanLei record;
    record.NameStem = CWString(u"报告.final");
    record.Extension = CWString(u"docx");
    record.OriginalName = CWString(u"报告.final.docx");
    record.RowCount = 250;
    record.FolderPath = CWString(u"/home/u/文档/");
    record.PreviousFolder = CWString(u"/home/u/");
    record.FunctionIndex = 4;
    record.RowIndex = 99;
    return record;
}

// A record made by the default constructor has all three names, both folders and all three numbers
// empty or zero. Reset is checked against this same state further down.
TEST(RenameRecord, StartsZeroAndEmpty) {
    const rg_WenJianGaiMingChuanCanLei record;
    EXPECT_TRUE(record.NameStem.IsEmpty());
    EXPECT_TRUE(record.Extension.IsEmpty());
    EXPECT_TRUE(record.OriginalName.IsEmpty());
    EXPECT_EQ(record.RowCount, 0);
    EXPECT_TRUE(record.FolderPath.IsEmpty());
    EXPECT_TRUE(record.PreviousFolder.IsEmpty());
    EXPECT_EQ(record.FunctionIndex, 0);
    EXPECT_EQ(record.RowIndex, 0);
}

// SaveToStream writes the fields in this order: three texts (NameStem, Extension, OriginalName),
// RowCount as an int32, two more texts (FolderPath, PreviousFolder), then FunctionIndex and
// RowIndex as int32. The reads below must follow that order exactly.
TEST(RenameRecord, StreamsTheEightFieldsInDeclaredOrder) {
    const rg_WenJianGaiMingChuanCanLei record = SampleRecord();
    CMemBlock bytes;
    {
        // The writer lives in its own block, so it is gone before any reader opens the same bytes.
        ObjectStream out = ObjectStream::Writer(bytes);
        record.SaveToStream(out);
        ASSERT_TRUE(out.IsGood());
    }
    // Read back field by field in the designed order.
    ObjectStream in = ObjectStream::Reader(bytes);
    CWString text;
    std::int32_t number = 0;
    ASSERT_TRUE(in.ReadText(text));
    EXPECT_EQ(text, record.NameStem);
    ASSERT_TRUE(in.ReadText(text));
    EXPECT_EQ(text, record.Extension);
    ASSERT_TRUE(in.ReadText(text));
    EXPECT_EQ(text, record.OriginalName);
    ASSERT_TRUE(in.ReadInt32(number));
    EXPECT_EQ(number, 250);
    ASSERT_TRUE(in.ReadText(text));
    EXPECT_EQ(text, record.FolderPath);
    ASSERT_TRUE(in.ReadText(text));
    EXPECT_EQ(text, record.PreviousFolder);
    ASSERT_TRUE(in.ReadInt32(number));
    EXPECT_EQ(number, 4);
    ASSERT_TRUE(in.ReadInt32(number));
    EXPECT_EQ(number, 99);
    // A ninth read has to fail. Any extra data after RowIndex would make it succeed.
    EXPECT_FALSE(in.ReadInt32(number)) << "nothing follows the eighth field";

    rg_WenJianGaiMingChuanCanLei loaded;
    // A fresh reader starts from the first byte again, because `in` has already read past the end.
    ObjectStream again = ObjectStream::Reader(bytes);
    loaded.LoadFromStream(again);
    EXPECT_TRUE(loaded.Equals(&record));
}

TEST(RenameRecord, EqualityCoversEveryField) {
    const rg_WenJianGaiMingChuanCanLei record = SampleRecord();
    using Change = void (*)(rg_WenJianGaiMingChuanCanLei&);
    // Each function changes exactly one field, in the order they are declared. The loop's `field`
    // counter in the failure message tells which field Equals ignored.
    const Change changes[] = {
        [](rg_WenJianGaiMingChuanCanLei& r) { r.NameStem += u"x"; },
        [](rg_WenJianGaiMingChuanCanLei& r) { r.Extension = CWString(u"DOCX"); },
        [](rg_WenJianGaiMingChuanCanLei& r) { r.OriginalName = CWString(); },
        [](rg_WenJianGaiMingChuanCanLei& r) { r.RowCount = 251; },
        [](rg_WenJianGaiMingChuanCanLei& r) { r.FolderPath += u"a/"; },
        [](rg_WenJianGaiMingChuanCanLei& r) { r.PreviousFolder = CWString(); },
        [](rg_WenJianGaiMingChuanCanLei& r) { r.FunctionIndex = -1; },
        [](rg_WenJianGaiMingChuanCanLei& r) { r.RowIndex = 0; },
    };
    int field = 0;
    for (Change change : changes) {
        // Each fresh copy must equal the sample before its change. This proves that copying keeps
        // every field that Equals looks at.
        rg_WenJianGaiMingChuanCanLei other = record;
        EXPECT_TRUE(other.Equals(&record));
        change(other);
        EXPECT_FALSE(other.Equals(&record)) << "field " << field;
        ++field;
    }
    // Clone returns a new object that the unique_ptr owns and frees. After Reset it must equal a
    // freshly constructed record, so Reset clears all eight fields.
    std::unique_ptr<rg_WenJianGaiMingChuanCanLei> clone(record.Clone());
    EXPECT_TRUE(clone->Equals(&record));
    clone->Reset();
    EXPECT_TRUE(clone->Equals(std::make_unique<rg_WenJianGaiMingChuanCanLei>().get()));
    EXPECT_TRUE(record.IsKindOf<CBaseObject>());
}

struct SplitCase {
    const char* name;
    std::u16string_view original;
    std::u16string_view stem;
    std::u16string_view extension;
};

// The name is split at its last dot. With no dot, the whole name is the stem and the extension is
// empty. A trailing dot gives an empty extension, and a leading dot alone gives an empty stem. The
// surrogate pair stays whole in the stem.
const SplitCase kSplitCases[] = {
    {"plain", u"a.txt", u"a", u"txt"},
    {"no_dot", u"readme", u"readme", u""},
    {"ends_in_dot", u"b.", u"b", u""},
    {"leading_dot_only", u".bashrc", u"", u"bashrc"},
    {"last_dot_wins", u"报告.final.docx", u"报告.final", u"docx"},
    {"surrogate_pair_in_stem", u"😀.png", u"😀", u"png"},
    {"empty", u"", u"", u""},
};

class RecordNameTable : public testing::TestWithParam<SplitCase> {};
TEST_P(RecordNameTable, SplitsAtTheLastDot) {
    const SplitCase& c = GetParam();
    rg_WenJianGaiMingChuanCanLei record;
    SetRecordName(record, CWString(c.original));
    EXPECT_EQ(record.OriginalName, CWString(c.original));
    EXPECT_EQ(record.NameStem, CWString(c.stem));
    EXPECT_EQ(record.Extension, CWString(c.extension));
}
// The name generator uses each row's `name`, so a failing case is reported under that name rather
// than an index.
INSTANTIATE_TEST_SUITE_P(Cases, RecordNameTable, testing::ValuesIn(kSplitCases),
                         [](const testing::TestParamInfo<SplitCase>& row) { return std::string(row.param.name); });

TEST(RenameRules, TableOfTheTwelveRules) {
    struct Row {
        std::u16string_view item, className, title;
        int height;
    };
    // The rows are in rule index order, and each row's position is the index FindRenameRule takes.
    // Every rule has a designed width of 741. The height is 100 for all rules except index 8 (433)
    // and index 11 (231).
    const Row rows[kRenameRuleCount] = {
        {u"编号", u"rg_WenJianGaiMingBianHaoLei", u"文件改名·编号", 100},
        {u"替换", u"rg_WenJianGaiMingTiHuanLei", u"文件改名·替换", 100},
        {u"正则", u"rg_WenJianGaiMingZhengZeLei", u"文件改名·正则", 100},
        {u"通配", u"rg_WenJianGaiMingTongPeiFuLei", u"文件改名·通配符", 100},
        {u"删除", u"rg_WenJianGaiMingShanChuLei", u"文件改名·删除", 100},
        {u"插入", u"rg_WenJianGaiMingChaRuLei", u"文件改名·插入", 100},
        {u"清除", u"rg_WenJianGaiMingQingChuLei", u"文件改名·清除", 100},
        {u"提取", u"rg_WenJianGaiMingDiQuLei", u"文件改名·提取", 100},
        {u"内容", u"rg_WenJianGaiMingDiQuNeiRongLei", u"文件改名·提取内容", 433},
        {u"列表", u"rg_WenJianGaiMingLieBiaoLei", u"文件改名·列表", 100},
        {u"时间", u"rg_WenJianGaiMingShiJianLei", u"文件改名·时间", 100},
        {u"转换", u"rg_WenJianGaiMingZhuaiHuanLei", u"文件改名·转换", 231},
    };
    for (int i = 0; i < kRenameRuleCount; ++i) {
        const RenameRuleInfo* rule = FindRenameRule(i);
        ASSERT_NE(rule, nullptr) << i;
        EXPECT_EQ(rule->Index, i);
        EXPECT_EQ(rule->Item, rows[i].item) << i;
        EXPECT_EQ(rule->ClassName, rows[i].className) << i;
        EXPECT_EQ(rule->Title, rows[i].title) << i;
        EXPECT_EQ(rule->DesignedWidth, 741) << i;
        EXPECT_EQ(rule->DesignedHeight, rows[i].height) << i;
    }
    // An index just outside the range 0 to 11, on either side, finds no rule.
    EXPECT_EQ(FindRenameRule(-1), nullptr);
    EXPECT_EQ(FindRenameRule(12), nullptr);
}

// A panel that exposes the base's live-preview request.
class ProbePanel : public rg_QiaolunJieMianDouXieLei {
public:
    // These wrappers make the base's AddOwnControl and RequestLivePreview callable from the test.
    void Own(const CBaseObject& control) { AddOwnControl(control); }
    std::int32_t Ask(const CBaseObject* sender) { return RequestLivePreview(sender); }
};

// A bare base panel has no page, no title and a designed size of zero. PrepareRule and ApplyRule
// both return 0, and the record comes back equal to a second, untouched sample.
TEST(RulePanelBase, DefaultsAndNoOpRule) {
    rg_QiaolunJieMianDouXieLei panel;
    EXPECT_EQ(panel.Page, nullptr);
    EXPECT_TRUE(panel.Title.IsEmpty());
    EXPECT_EQ(panel.DesignedWidth(), 0);
    EXPECT_EQ(panel.DesignedHeight(), 0);
    EXPECT_EQ(panel.PrepareRule(0), 0);
    rg_WenJianGaiMingChuanCanLei record = SampleRecord();
    EXPECT_EQ(panel.ApplyRule(record), 0);
    const rg_WenJianGaiMingChuanCanLei original = SampleRecord();
    EXPECT_TRUE(record.Equals(&original)) << "the base leaves the record alone";
    EXPECT_TRUE(panel.IsKindOf<rg_ZuJianBuJuQi>());
}

// Clone copies the Page pointer, so both panels point at the same page. Reset sets it back to null
// and empties the Title.
TEST(RulePanelBase, CopiesAndStreamsPageAndTitle) {
    CountingPage page;
    rg_QiaolunJieMianDouXieLei panel;
    panel.Page = &page;
    panel.Title = CWString(u"文件改名·删除");
    std::unique_ptr<rg_QiaolunJieMianDouXieLei> clone(panel.Clone());
    EXPECT_EQ(clone->Page, &page);
    EXPECT_EQ(clone->Title, panel.Title);
    clone->Reset();
    EXPECT_EQ(clone->Page, nullptr);
    EXPECT_TRUE(clone->Title.IsEmpty());

    CMemBlock bytes;
    {
        ObjectStream out = ObjectStream::Writer(bytes);
        // Only the Title goes into the stream. Loading leaves Page null, and the stream still
        // reads as good afterwards.
        panel.SaveToStream(out);
    }
    rg_QiaolunJieMianDouXieLei loaded;
    ObjectStream in = ObjectStream::Reader(bytes);
    loaded.LoadFromStream(in);
    EXPECT_TRUE(in.IsGood());
    EXPECT_EQ(loaded.Title, panel.Title);
    EXPECT_EQ(loaded.Page, nullptr) << "a page pointer means nothing in another run";
}

TEST(RulePanelBase, ReadWriteSettingsPointsTheStoreAtTitle) {
    // SettingsStore is one shared object, so this test resets it at the end. Otherwise the section
    // and bind mode it leaves behind would reach later tests.
    rg_QiaolunMFCZuJianPeiZhiLei& store = SettingsStore;
    store.CurrentSection = CWString(u"文件改名界面");

    rg_QiaolunJieMianDouXieLei untitled;
    // The first argument of ReadWriteSettings ends up in the store's BindMode. With an empty
    // Title, the current section is left as it was.
    untitled.ReadWriteSettings(1, 0);
    EXPECT_EQ(store.CurrentSection, CWString(u"文件改名界面")) << "an empty Title keeps the section";
    EXPECT_EQ(store.BindMode, 1);

    rg_QiaolunJieMianDouXieLei titled;
    titled.Title = CWString(u"文件改名·插入");
    // With a Title set, the store's current section becomes that Title, and BindMode follows the
    // new argument (0).
    titled.ReadWriteSettings(0, 0);
    EXPECT_EQ(store.CurrentSection, CWString(u"文件改名·插入"));
    EXPECT_EQ(store.BindMode, 0);
    store.Reset();
}

TEST(RulePanelBase, LivePreviewOnlyForOwnControlsWithAPage) {
    ProbePanel panel;
    CWinControl own;
    CWinControl stranger;
    panel.Own(own);
    // A request from the panel's own control does nothing while Page is null.
    EXPECT_EQ(panel.Ask(&own), 0) << "without a page nothing happens";

    CountingPage page;
    panel.Page = &page;
    // With a page set, the own control's request reaches the page once. Every call in this test
    // returns 0, whatever it does.
    EXPECT_EQ(panel.Ask(&own), 0);
    EXPECT_EQ(page.requests, 1);
    panel.Ask(&stranger);
    panel.Ask(nullptr);
    // A control the panel never took with AddOwnControl, or a null sender, adds no request. The
    // count stays at 1.
    EXPECT_EQ(page.requests, 1) << "events of other controls ask for nothing";
}

TEST(RulePanelBase, DesignedPixelsOfARulePanel) {
    // DisplayScale is a shared setting, so it is saved here and restored before the test ends.
    const double saved = DisplayScale;
    DisplayScale = 1.25;
    // At scale 1.25, 741 × 1.25 = 926.25, which gives 926.
    EXPECT_EQ(DesignedPixels(FindRenameRule(RenameDelete)->DesignedWidth), 926);
    DisplayScale = 1.5;
    // At scale 1.5, 433 × 1.5 = 649.5, which gives 650. The half is rounded up, not truncated.
    EXPECT_EQ(DesignedPixels(FindRenameRule(RenameContent)->DesignedHeight), 650);
    DisplayScale = saved;
}

} // namespace
