/*
 * Checks the document holder and its node tree: the defaults of fresh objects, deep copies through
 * Clone and AssignFrom, Equals as identity, and a stream round trip. MakeNode and Fill build one
 * fixed tree, and every test after the first reads it back through Child. LoadFromStream only
 * fills nodes that already exist, so a reader must first build the same shape of children that was
 * saved.
 */
#include "core/rg_QiaolunJSONLei.h"

#include "tests/support/PrintTo.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// Value1 to Value3 get first, first+1 and first+2, so MakeNode(10, "a") yields Value3 12 and
// MakeNode(20, "b") yields Value2 21, which are the numbers the tests check. The node is returned
// raw, and each caller adds it straight to a Children list.
rg_QiaolunJSONJieDian* MakeNode(std::int32_t first, const char* bytes) {
    auto* node = new rg_QiaolunJSONJieDian();
    node->Value1 = first;
    node->Value2 = first + 1;
    node->Value3 = first + 2;
    node->Data.Append(std::string_view(bytes));
    return node;
}

// A document with a root of two children, the second with a child of its own.
void Fill(rg_QiaolunJSONLei& document) {
    document.Value1 = 7;
    document.Value2 = -3;
    document.Text = CWString(u"名字");
    document.Root.Value1 = 1;
    document.Root.Data.Append(std::string_view("root"));
    document.Root.Children.Add(MakeNode(10, "a"));
    rg_QiaolunJSONJieDian* second = MakeNode(20, "b");
    second->Children.Add(MakeNode(30, "c"));
    document.Root.Children.Add(second);
}

// The result of GetAs is dereferenced without a check, so index must name an existing child of the
// node type.
const rg_QiaolunJSONJieDian& Child(const rg_QiaolunJSONJieDian& node, int index) {
    return *node.Children.GetAs<rg_QiaolunJSONJieDian>(index);
}

} // namespace

TEST(JsonHolders, FreshObjects) {
    const rg_QiaolunJSONLei document;
    EXPECT_EQ(document.Value1, 0);
    EXPECT_EQ(document.Value2, 0);
    EXPECT_TRUE(document.Text.IsEmpty());
    // The OR of the three values is zero only when each of them is zero.
    EXPECT_EQ(document.Root.Value1 | document.Root.Value2 | document.Root.Value3, 0);
    EXPECT_TRUE(document.Root.Data.IsEmpty());
    EXPECT_EQ(document.Root.Data.GetGrowStep(), 64);
    EXPECT_TRUE(document.Root.Children.IsEmpty());
    EXPECT_EQ(document.GetClassInfo().GetFullName(), CWString(u"rg_tarsk_app::rg_QiaolunJSONLei"));
    EXPECT_EQ(document.Root.GetClassInfo().GetFullName(), CWString(u"rg_tarsk_app::rg_QiaolunJSONJieDian"));
}

TEST(JsonHolders, CopiesCloneTheChildren) {
    rg_QiaolunJSONLei document;
    Fill(document);
    document.SetSpareWord(5);

    std::unique_ptr<rg_QiaolunJSONLei> copy(document.Clone());
    EXPECT_EQ(copy->GetSpareWord(), 5);
    EXPECT_EQ(copy->Value1, 7);
    EXPECT_EQ(copy->Value2, -3);
    EXPECT_EQ(copy->Text, CWString(u"名字"));
    ASSERT_EQ(copy->Root.Children.GetCount(), 2);
    // Different pointers at the same index show that Clone made new children rather than sharing
    // the source's.
    EXPECT_NE(copy->Root.Children.GetAt(0), document.Root.Children.GetAt(0)) << "copies share no children";
    EXPECT_EQ(Child(copy->Root, 0).Value3, 12);
    EXPECT_EQ(Child(Child(copy->Root, 1), 0).Data.View(), "c");

    // Changing the copy leaves the source alone.
    copy->Root.Children.RemoveAll();
    EXPECT_EQ(document.Root.Children.GetCount(), 2);

    rg_QiaolunJSONLei assigned;
    // AssignFrom returns 1 when it is given a document and 0 for anything else, as the node passed
    // a few lines below shows.
    ASSERT_EQ(assigned.AssignFrom(&document), 1);
    EXPECT_EQ(Child(Child(assigned.Root, 1), 0).Value1, 30);
    EXPECT_EQ(assigned.AssignFrom(&document.Root), 0) << "a node is not a document";

    // Reset brings back the fresh state: no children, empty text and a spare word of 0.
    assigned.Reset();
    EXPECT_TRUE(assigned.Root.Children.IsEmpty());
    EXPECT_TRUE(assigned.Text.IsEmpty());
    EXPECT_EQ(assigned.GetSpareWord(), 0);
}

TEST(JsonHolders, EqualOnlyToThemselves) {
    rg_QiaolunJSONLei document;
    Fill(document);
    std::unique_ptr<rg_QiaolunJSONLei> copy(document.Clone());
    EXPECT_TRUE(document.Equals(&document));
    // Equals compares identity, not contents: a clone with the same tree is unequal, and so are
    // two fresh empty nodes further down.
    EXPECT_FALSE(document.Equals(copy.get()));
    EXPECT_FALSE(document.Equals(&document.Root));
    EXPECT_FALSE(document.Equals(nullptr));
    EXPECT_TRUE(document.Root.Equals(&document.Root));
    EXPECT_FALSE(document.Root.Equals(&copy->Root));

    rg_QiaolunJSONJieDian empty;
    rg_QiaolunJSONJieDian otherEmpty;
    EXPECT_FALSE(empty.Equals(&otherEmpty));
}

TEST(JsonHolders, StreamRoundTrip) {
    rg_QiaolunJSONLei document;
    Fill(document);
    CMemBlock bytes;
    {
        ObjectStream writer = ObjectStream::Writer(bytes);
        document.SaveToStream(writer);
        ASSERT_TRUE(writer.IsGood());
    }
    // Root: three integers, counted bytes, child count, then each child's fields.
    EXPECT_EQ(bytes.View().substr(0, 12), std::string_view("\x01\0\0\0\0\0\0\0\0\0\0\0", 12));

    // Loading fills the children that are present; it cannot create objects.
    rg_QiaolunJSONLei loaded;
    // Builds the shape that Fill saved, two children with one more under the second, because
    // loading cannot create nodes.
    loaded.Root.Children.Add(new rg_QiaolunJSONJieDian());
    auto* second = new rg_QiaolunJSONJieDian();
    second->Children.Add(new rg_QiaolunJSONJieDian());
    loaded.Root.Children.Add(second);
    ObjectStream reader = ObjectStream::Reader(bytes);
    loaded.LoadFromStream(reader);
    ASSERT_TRUE(reader.IsGood());
    EXPECT_EQ(loaded.Value1, 7);
    EXPECT_EQ(loaded.Value2, -3);
    EXPECT_EQ(loaded.Text, CWString(u"名字"));
    EXPECT_EQ(loaded.Root.Data.View(), "root");
    EXPECT_EQ(Child(loaded.Root, 1).Value2, 21);
    EXPECT_EQ(Child(Child(loaded.Root, 1), 0).Data.View(), "c");

    // A mismatched child count fails the stream instead of inventing objects.
    rg_QiaolunJSONLei bare;
    // Reads the same bytes into a document with no children, so the saved child count finds
    // nothing to fill and the stream turns bad.
    ObjectStream bareReader = ObjectStream::Reader(bytes);
    bare.LoadFromStream(bareReader);
    EXPECT_FALSE(bareReader.IsGood());
}
