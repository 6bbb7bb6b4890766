/*
 * Exercises the base library through GoogleTest: class info and kind checks, AssignFrom, Clone and
 * Reset on a small CBaseObject hierarchy, the null-object and being-destroyed flags, ObjectStream
 * round trips and sticky failure statuses, CMemBlock editing and growth, array defaults and
 * equality, sorted tables, bucket-ordered MoXu tables, and sets. Each TEST builds its own objects,
 * so no state passes between tests. The TestShape hierarchy and TestOwner supply a class with
 * value fields, a nested string array and an event slot. The object tests use them to check that
 * copies are deep and that event bindings stay behind.
 */
#include "base/Arrays.h"
#include "base/BoxedValues.h"
#include "base/CBaseObject.h"
#include "base/CMemBlock.h"
#include "base/Event.h"
#include "base/ObjectStream.h"
#include "base/Records.h"
#include "base/Sets.h"
#include "base/Tables.h"
#include "tests/support/PrintTo.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

// A small hierarchy with value fields, a nested container and an event.
class TestShape : public CBaseObject {
    // Registers the class under its full name with CBaseObject as base; the tests read this back
    // through GetClassInfo, StaticClassInfo and BaseInfo.
    RG_OBJECT(TestShape, CBaseObject, u"rg_test::TestShape")

public:
    void CopyFrom(const TestShape& other) {
        CBaseObject::CopyFrom(other);
        Size = other.Size;
        Names = other.Names;
        Changed = other.Changed; // a slot copy never carries the binding
    }
    // SameClass gives null when other can't be taken as a TestShape, and then the result is false.
    // Changed is left out, so a bound original and its unbound clone still compare equal, which
    // the clone test relies on.
    bool Equals(const CBaseObject* other) const override {
        const TestShape* o = SameClass(this, other);
        return o && HeaderEquals(*o) && o->Size == Size && o->Names == Names;
    }
    // Values are read back by position, so the field order here must match LoadFromStream exactly.
    void SaveToStream(ObjectStream& s) const override {
        s.WriteInt32(Size);
        Names.SaveElements(s);
    }
    void LoadFromStream(ObjectStream& s) override {
        s.ReadInt32(Size);
        Names.LoadElements(s);
    }

    std::int32_t Size = 0;
    CMStringArray Names;
    EventSlot<int, int> Changed;
};

// Adds Radius so tests can tell a derived object from a base one; with no Equals override of its
// own, a Radius difference is not seen by comparison.
class TestCircle : public TestShape {
    RG_OBJECT(TestCircle, TestShape, u"rg_test::TestCircle")

public:
    void CopyFrom(const TestCircle& other) {
        TestShape::CopyFrom(other);
        Radius = other.Radius;
    }
    double Radius = 0;
};

// Shares only CBaseObject with TestShape, giving AssignFrom and IsKindOf a source of an unrelated
// kind.
class TestUnrelated : public CBaseObject {
    RG_OBJECT(TestUnrelated, CBaseObject, u"rg_test::TestUnrelated")

public:
    void CopyFrom(const TestUnrelated& other) { CBaseObject::CopyFrom(other); }
};

// The owner the test binds events to.
class TestOwner : public CBaseObject {
public:
    // Receiving side that Bind takes for an event, constructed with the owner itself.
    CEventReceiverHandle Receiver{this};
};

// Returns the bound user word plus the fired value, so binding with 100 and firing 1 gives 101.
int OnChanged(CBaseObject*, CBaseObject*, std::intptr_t user, int value) {
    return static_cast<int>(user) + value;
}

// Copies the block's bytes into a std::string so contents, embedded zeros included, can be
// compared directly.
std::string Bytes(const CMemBlock& b) {
    return std::string(b.View());
}

} // namespace

TEST(Objects, ClassInfoNamesAndKinds) {
    TestCircle circle;
    TestShape shape;
    EXPECT_EQ(circle.GetClassInfo().GetFullName(), u"rg_test::TestCircle");
    EXPECT_EQ(&circle.GetClassInfo(), &TestCircle::StaticClassInfo());
    EXPECT_EQ(circle.GetClassInfo().BaseInfo, &TestShape::StaticClassInfo());
    // Platform classes report their namespace-qualified names the same way.
    EXPECT_EQ(rg_ZhengShuShuZuLei::StaticClassInfo().GetFullName(), u"rg_platform::rg_ZhengShuShuZuLei");

    EXPECT_TRUE(circle.IsKindOf<TestCircle>());
    EXPECT_TRUE(circle.IsKindOf<TestShape>());
    EXPECT_TRUE(circle.IsKindOf<CBaseObject>());
    EXPECT_FALSE(circle.IsKindOf<TestUnrelated>());
    EXPECT_FALSE(shape.IsKindOf<TestCircle>());

    // Named classes sharing one generic base stay distinct kinds.
    rg_ChangZhengShuShuZuLei longs{1};
    rg_BianZhengShuShuZuLei words{2};
    EXPECT_TRUE(longs.IsKindOf<rg_ValueArray<std::int64_t>>());
    EXPECT_FALSE(circle.IsKindOf<rg_ValueArray<std::int64_t>>());
    // Assignment between these two named kinds is refused with 0, and longs keeps its element 1.
    EXPECT_EQ(longs.AssignFrom(&words), 0);
    EXPECT_EQ(longs.GetAt(0), 1);

    // CreateInstance builds a new object of the registered class and the caller owns it, hence the
    // unique_ptr.
    std::unique_ptr<CBaseObject> made(TestCircle::StaticClassInfo().CreateInstance());
    EXPECT_EQ(&made->GetClassInfo(), &TestCircle::StaticClassInfo());
    // NewInstance builds a fresh object of the source's own run-time class.
    std::unique_ptr<CBaseObject> fresh(circle.NewInstance());
    EXPECT_TRUE(fresh->IsKindOf<TestCircle>());
}

TEST(Objects, AssignFromTakesSameOrDerivedKindOnly) {
    TestShape target;
    target.Size = 7;
    // Sources of a kind known only at run time, as the program meets them:
    // with locals the optimiser follows the refused copy and warns about it.
    const std::unique_ptr<CBaseObject> unrelated(TestUnrelated::StaticClassInfo().CreateInstance());
    EXPECT_EQ(target.AssignFrom(unrelated.get()), 0);
    EXPECT_EQ(target.AssignFrom(nullptr), 0);
    // Both refused assignments returned 0 and left Size at 7.
    EXPECT_EQ(target.Size, 7);

    TestCircle circle;
    circle.Size = 3;
    circle.Names.Add(u"c");
    // A TestCircle is a TestShape, so the copy is accepted with 1 and the shape fields come
    // across.
    EXPECT_EQ(target.AssignFrom(&circle), 1);
    EXPECT_EQ(target.Size, 3);
    EXPECT_EQ(target.Names.GetAt(0), u"c");

    // A base object is not of the derived kind.
    TestCircle narrow;
    const std::unique_ptr<CBaseObject> shape(TestShape::StaticClassInfo().CreateInstance());
    EXPECT_EQ(narrow.AssignFrom(shape.get()), 0);
}

TEST(Objects, CloneCopiesFieldsDeeplyButNeverEventBindings) {
    TestOwner owner;
    TestCircle original;
    original.Size = 5;
    original.Radius = 2.5;
    original.Names.Add(u"one");
    // The spare word is expected to travel with the clone, checked below.
    original.SetSpareWord(42);
    // Binds OnChanged to the owner's receiver with user word 100.
    original.Changed.Bind(&OnChanged, owner.Receiver, 100);

    std::unique_ptr<TestCircle> copy(original.Clone());
    EXPECT_EQ(copy->Size, 5);
    EXPECT_EQ(copy->Radius, 2.5);
    EXPECT_EQ(copy->GetSpareWord(), 42);
    EXPECT_TRUE(copy->Equals(&original));
    EXPECT_FALSE(copy->Changed.IsBound());
    // Firing an unbound slot returns 0, while the original still reaches OnChanged: 100 + 1 = 101.
    EXPECT_EQ(copy->Changed.Fire(copy.get(), 1), 0);
    EXPECT_EQ(original.Changed.Fire(&original, 1), 101);

    // Changing the copy's names leaves the original's untouched, so the nested array was copied
    // deeply.
    copy->Names.SetAt(0, u"changed");
    EXPECT_EQ(original.Names.GetAt(0), u"one");
    EXPECT_FALSE(copy->Equals(&original));

    // Reset returns to defaults and keeps this object's own binding.
    original.Reset();
    EXPECT_EQ(original.Size, 0);
    EXPECT_TRUE(original.Names.IsEmpty());
    EXPECT_TRUE(original.Changed.IsBound());
}

TEST(Objects, NullObjectMarksAnOmittedArgument) {
    // NullObjectOf yields an object flagged as null, standing for an argument that was left out.
    rg_ZhengShuLei& omitted = NullObjectOf<rg_ZhengShuLei>();
    EXPECT_TRUE(omitted.IsNullObject());
    rg_ZhengShuLei given(3);
    EXPECT_FALSE(given.IsNullObject());
    // The null bit travels with copies; the being-destroyed bit never does.
    rg_ZhengShuLei copy;
    copy.MarkBeingDestroyed();
    // CopyFrom takes the null bit from omitted but leaves copy's own being-destroyed bit set.
    copy.CopyFrom(omitted);
    EXPECT_TRUE(copy.IsNullObject());
    EXPECT_TRUE(copy.IsBeingDestroyed());
    // A clone starts with the being-destroyed bit clear.
    std::unique_ptr<rg_ZhengShuLei> clone(copy.Clone());
    EXPECT_FALSE(clone->IsBeingDestroyed());
}

TEST(ObjectStreamTest, RoundTripAndLittleEndianLayout) {
    CMemBlock bytes;
    {
        ObjectStream out = ObjectStream::Writer(bytes);
        out.WriteInt32(0x01020304);
        out.WriteInt64(-2);
        out.WriteReal(1.5);
        out.WriteText(u"A\U0001F600");
        out.WriteBytes("xyz", 3);
        rg_JuXingLei(1, 2, 3, 4).SaveToStream(out);
        EXPECT_TRUE(out.IsGood());
    }
    // The first 4 bytes must hold the int32 and the next 8 the int64, each lowest byte first.
    const std::string head = Bytes(bytes).substr(0, 12);
    EXPECT_EQ(head, std::string("\x04\x03\x02\x01\xfe\xff\xff\xff\xff\xff\xff\xff", 12));
    // Sizes in write order: int32 4, int64 8, real 8, text as a 4-byte count plus 3 UTF-16 code
    // units of 2 bytes (the emoji is a surrogate pair), bytes as a 4-byte count plus 3, and 16 for
    // the rectangle.
    EXPECT_EQ(bytes.GetSize(), 4 + 8 + 8 + (4 + 6) + (4 + 3) + 16);

    ObjectStream in = ObjectStream::Reader(bytes);
    std::int32_t i32 = 0;
    std::int64_t i64 = 0;
    double real = 0;
    CWString text;
    CMemBlock block;
    rg_JuXingLei rect;
    // The && chain stops at the first failed read; reads must follow the same order as the writes.
    EXPECT_TRUE(in.ReadInt32(i32) && in.ReadInt64(i64) && in.ReadReal(real) && in.ReadText(text) &&
                in.ReadBytes(block));
    rect.LoadFromStream(in);
    EXPECT_TRUE(in.IsGood());
    EXPECT_EQ(i32, 0x01020304);
    EXPECT_EQ(i64, -2);
    EXPECT_EQ(real, 1.5);
    EXPECT_EQ(text, u"A\U0001F600");
    EXPECT_EQ(Bytes(block), "xyz");
    const rg_JuXingLei expectedRect(1, 2, 3, 4);
    EXPECT_TRUE(rect.Equals(&expectedRect));
}

TEST(ObjectStreamTest, ContainersRoundTrip) {
    rg_WenBenDaoZhengShuHaXiBiao table;
    table.Set(u"b", 2);
    table.Set(u"a", -1);
    // Covers an empty text and one that needs a surrogate pair.
    rg_WenBenShuZuLei texts{u"x", u"", u"\U0001F600"};
    rg_ZhengShuDaoWenBenMoXuHaXiBiao hashed;
    for (int k = 0; k < 20; ++k) {
        // 20 keys from 0 to 133 in steps of 7, with their indices as text values.
        hashed.Set(k * 7, CWString::FromUtf8(std::to_string(k)));
    }
    CMemBlock bytes;
    // All three containers share one stream and are read back in the same order.
    ObjectStream out = ObjectStream::Writer(bytes);
    table.SaveToStream(out);
    texts.SaveToStream(out);
    hashed.SaveToStream(out);

    rg_WenBenDaoZhengShuHaXiBiao table2;
    rg_WenBenShuZuLei texts2;
    rg_ZhengShuDaoWenBenMoXuHaXiBiao hashed2;
    ObjectStream in = ObjectStream::Reader(bytes);
    table2.LoadFromStream(in);
    texts2.LoadFromStream(in);
    hashed2.LoadFromStream(in);
    EXPECT_TRUE(in.IsGood());
    EXPECT_TRUE(table2.Equals(&table));
    EXPECT_TRUE(texts2.Equals(&texts));
    EXPECT_TRUE(hashed2.Equals(&hashed));
}

namespace {
// Lets the first `accepted` writes succeed and fails every one after, counting each call.
struct FailingSink : ObjectStream::Sink {
    int accepted = 0; // writes that may still succeed
    int calls = 0;
    bool Write(const std::uint8_t*, std::size_t) override {
        ++calls;
        // Post-decrement: with accepted at 1 the first call sees 1 and succeeds, the second sees 0
        // and fails.
        return accepted-- > 0;
    }
};
} // namespace

TEST(ObjectStreamTest, FailuresStickAndLaterOperationsDoNothing) {
    struct Case {
        const char* name;
        std::string input;
        int expected;
    };
    // Each input promises more than it holds, as the case names say; every one must end in
    // StatusReadFailed.
    const Case cases[] = {
        {"truncated int", std::string("\x01\x02", 2), ObjectStream::StatusReadFailed},
        {"negative text count", std::string("\xff\xff\xff\xff", 4), ObjectStream::StatusReadFailed},
        {"text shorter than its count", std::string("\x08\x00\x00\x00\x41\x00", 6), ObjectStream::StatusReadFailed},
        {"huge count on short data", std::string("\xff\xff\xff\x7f\x41\x00", 6), ObjectStream::StatusReadFailed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ObjectStream in = ObjectStream::Reader(c.input.data(), c.input.size());
        // Inputs under 4 bytes can't hold a count, so they test ReadInt32; the others test
        // ReadText.
        if (c.input.size() < 4) {
            std::int32_t v = 9;
            EXPECT_FALSE(in.ReadInt32(v));
            // A failed read leaves its target as it was.
            EXPECT_EQ(v, 9);
        } else {
            CWString text(u"kept");
            EXPECT_FALSE(in.ReadText(text));
            EXPECT_EQ(text, u"kept");
        }
        EXPECT_EQ(in.GetStatus(), c.expected);
        // Later reads change nothing, even where data would be there.
        std::int32_t later = 5;
        EXPECT_FALSE(in.ReadInt32(later));
        EXPECT_EQ(later, 5);
        EXPECT_EQ(in.GetStatus(), c.expected);
    }

    FailingSink sink;
    sink.accepted = 1;
    ObjectStream out(sink);
    out.WriteInt32(1);
    EXPECT_TRUE(out.IsGood());
    out.WriteInt32(2);
    EXPECT_EQ(out.GetStatus(), ObjectStream::StatusWriteFailed);
    out.WriteText(u"never");
    out.WriteInt64(3);
    // Once the second write failed, WriteText and WriteInt64 never reached the sink, so only two
    // calls were made.
    EXPECT_EQ(sink.calls, 2);
    EXPECT_EQ(out.GetStatus(), ObjectStream::StatusWriteFailed);

    // An array whose stored count is negative fails and keeps its elements.
    rg_ZhengShuShuZuLei numbers{1, 2};
    const std::string negative("\xfe\xff\xff\xff", 4);
    ObjectStream bad = ObjectStream::Reader(negative.data(), negative.size());
    numbers.LoadFromStream(bad);
    EXPECT_EQ(bad.GetStatus(), ObjectStream::StatusReadFailed);
    EXPECT_EQ(numbers.GetCount(), 2);
}

TEST(MemBlock, EditsFindsAndGrows) {
    CMemBlock b;
    // A new block grows in 64-byte steps, so the 11-byte append below gives capacity 64.
    EXPECT_EQ(b.GetGrowStep(), 64);
    ASSERT_TRUE(b.Append("hello world", 11));
    EXPECT_EQ(b.GetCapacity(), 64);
    // Find returns the offset of the first match, optionally from a start offset: "o" sits at 4,
    // from 5 the next is 7 in "world", and -1 means none.
    EXPECT_EQ(b.Find("o", 1), 4);
    EXPECT_EQ(b.Find("o", 1, 5), 7);
    EXPECT_EQ(b.Find("xyz", 3), -1);
    EXPECT_EQ(b.ReverseFind("o", 1), 7);
    // The block's own first five bytes are inserted at 5 even if growth moves the storage, giving
    // "hellohello world".
    ASSERT_TRUE(b.Insert(5, b.GetData(), 5)); // source inside the block
    EXPECT_EQ(Bytes(b), "hellohello world");
    // The count is clamped to what remains, and the removed number is returned: 16 - 5 = 11.
    EXPECT_EQ(b.Remove(5, 100), 11);
    EXPECT_EQ(Bytes(b), "hello");
    ASSERT_TRUE(b.Append(b.GetData() + 1, 3)); // source inside the block
    EXPECT_EQ(Bytes(b), "helloell");
    // Growing from 8 to 10 bytes zero-fills the new bytes.
    EXPECT_TRUE(b.Resize(10));
    EXPECT_EQ(b.GetData()[9], 0);

    // Large appends grow the capacity geometrically, not in 64-byte steps.
    CMemBlock big;
    std::vector<int> capacities;
    const std::string chunk(4096, 'x');
    // 256 appends of 4096 bytes reach 1048576 bytes; fewer than 40 distinct capacities means
    // growth faster than fixed steps, each still a multiple of 64.
    for (int i = 0; i < 256; ++i) {
        ASSERT_TRUE(big.Append(chunk));
        if (capacities.empty() || capacities.back() != big.GetCapacity()) {
            capacities.push_back(big.GetCapacity());
        }
        EXPECT_EQ(big.GetCapacity() % 64, 0);
    }
    EXPECT_EQ(big.GetSize(), 256 * 4096);
    EXPECT_LT(capacities.size(), 40u);

    // Byte-wise comparison where a shorter prefix orders first, while "b" beats "abc" on the first
    // byte whatever the length.
    EXPECT_LT(CMemBlock("ab", 2).Compare(CMemBlock("abc", 3)), 0);
    EXPECT_GT(CMemBlock("b", 1).Compare(CMemBlock("abc", 3)), 0);
    // FromText stores UTF-16 code units as bytes, so "A" becomes A followed by a zero byte.
    EXPECT_EQ(CMemBlock::FromText(u"A").View(), std::string_view("A\0", 2));
}

TEST(Arrays, AbsentEntriesReadAsDefault) {
    CMStringArray texts;
    texts.Add(u"a");
    // Out-of-range reads, negative indices included, give the default element rather than failing.
    EXPECT_EQ(texts.GetAt(-1), u"");
    EXPECT_EQ(texts.GetAt(1), u"");
    // SetAt past the count fails and doesn't grow the array.
    EXPECT_FALSE(texts.SetAt(3, u"x"));
    EXPECT_EQ(texts.GetCount(), 1);
    rg_ZhengShuShuZuLei numbers{4};
    EXPECT_EQ(numbers.GetAt(7), 0);

    texts.InsertAt(0, u"z");
    // InsertAt beyond the end appends.
    texts.InsertAt(99, u"end");
    EXPECT_EQ(texts.Join(u","), u"z,a,end");
    EXPECT_EQ(texts.Find(u"a"), 1);
    EXPECT_EQ(texts.FindNoCase(u"END"), 2);
    // The count is clamped: removing 5 from index 1 of three elements takes the last two.
    EXPECT_TRUE(texts.RemoveAt(1, 5));
    EXPECT_EQ(texts.Join(u","), u"z");
}

TEST(Arrays, EqualWhenCountsAndElementsAreEqual) {
    struct Case {
        const char* name;
        std::vector<int> a;
        std::vector<int> b;
        bool equal;
    };
    // "prefix" shows that a trailing 0 still counts, so arrays with different counts differ.
    const Case cases[] = {
        {"both empty", {}, {}, true},
        {"same elements", {1, -2, 3}, {1, -2, 3}, true},
        {"prefix", {1, 2}, {1, 2, 0}, false},
        {"one element differs", {1, 2, 3}, {1, 2, 4}, false},
        {"order matters", {1, 2}, {2, 1}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        rg_ZhengShuShuZuLei a;
        rg_ZhengShuShuZuLei b;
        for (int v : c.a) {
            a.Add(v);
        }
        for (int v : c.b) {
            b.Add(v);
        }
        EXPECT_EQ(a.Equals(&b), c.equal);
        // operator== agrees with Equals in every case.
        EXPECT_EQ(a == b, c.equal);
    }
    // Same elements in an array of another kind are not equal.
    rg_ZhengShuShuZuLei ints{1};
    rg_ChangZhengShuShuZuLei longs{1};
    EXPECT_FALSE(ints.Equals(&longs));
    rg_LuoJiXingShuZuLei flags{true, false};
    EXPECT_TRUE(flags.GetAt(0));
    EXPECT_FALSE(flags.GetAt(1));

    // Object arrays clone their elements and compare them through Equals.
    CObjectArray objects;
    objects.Add(new rg_WeiZhiLei(1, 2));
    objects.Add(new rg_WenBenShuZuLei{u"q"});
    // The clone holds new element objects (different pointers) that compare equal through Equals.
    std::unique_ptr<CObjectArray> copy(objects.Clone());
    EXPECT_TRUE(copy->Equals(&objects));
    EXPECT_NE(copy->GetAt(0), objects.GetAt(0));
    copy->GetAs<rg_WeiZhiLei>(0)->X = 9;
    EXPECT_FALSE(copy->Equals(&objects));
    // GetAs gives null when the element is not of the requested kind.
    EXPECT_EQ(copy->GetAs<rg_WenBenShuZuLei>(0), nullptr);
    // Replacing element 0 with an equal new object restores equality.
    EXPECT_TRUE(copy->SetAt(0, new rg_WeiZhiLei(1, 2)));
    EXPECT_TRUE(copy->Equals(&objects));
}

TEST(Tables, EnumerateSortedByKey) {
    rg_ZhengShuDaoZhengShuHaXiBiao ints;
    for (int k : {5, -1, 0, -100, 2147483647, -2147483647 - 1}) {
        // Both int32 extremes are included; k / 2 truncates toward zero, e.g. 5 / 2 = 2 and -1 / 2
        // = 0.
        ints.Set(k, k / 2);
    }
    std::vector<int> keys;
    for (int i = 0; i < ints.GetCount(); ++i) {
        keys.push_back(ints.GetKeyAt(i));
        EXPECT_EQ(ints.GetValueAt(i), keys.back() / 2);
    }
    // Keys come out ascending by signed value.
    EXPECT_EQ(keys, (std::vector<int>{-2147483647 - 1, -100, -1, 0, 5, 2147483647}));

    // Texts by unsigned code unit: a surrogate pair (D83D) sorts before U+FF5E,
    // upper-case before lower-case, a prefix before its extensions.
    rg_WenBenDaoWenBenHaXiBiao texts;
    for (const char16_t* k : {u"\uFF5E", u"b", u"\U0001F600", u"B", u"", u"bb", u"\u4E2D"}) {
        texts.Set(k, k);
    }
    std::vector<CWString> order;
    texts.ForEach([&](const CWString& key, const CWString& value) {
        EXPECT_EQ(key, value);
        order.push_back(key);
    });
    const std::vector<CWString> expected{u"", u"B", u"b", u"bb", u"\u4E2D", u"\U0001F600", u"\uFF5E"};
    EXPECT_EQ(order, expected);
    EXPECT_EQ(texts.GetKeyAt(5), u"\U0001F600");
    EXPECT_EQ(texts.GetKeyAt(1), u"B");
    // With seven entries, index 7 is out of range and gives empty text.
    EXPECT_EQ(texts.GetKeyAt(7), u"");

    // Set returns false for an existing key but still replaces the value; Insert refuses an
    // existing key and keeps the old value.
    EXPECT_FALSE(texts.Set(u"b", u"again"));
    EXPECT_FALSE(texts.Insert(u"b", u"ignored"));
    EXPECT_EQ(texts.Get(u"b"), u"again");
    EXPECT_TRUE(texts.Remove(u"B"));
    // With "B" removed, "b" moves up to index 1.
    EXPECT_EQ(texts.GetKeyAt(1), u"b");
    EXPECT_EQ(texts.Get(u"missing", u"fallback"), u"fallback");
    CWString found;
    EXPECT_FALSE(texts.TryGet(u"missing", found));

    rg_ZhengShuDaoZhengShuHaXiBiao styles;
    // GetOrAdd adds a zero value for a missing key and returns a reference, so the increment makes
    // it 1.
    ++styles.GetOrAdd(3);
    EXPECT_EQ(styles.Get(3), 1);
}

TEST(Tables, ObjectValuesAreOwnedAndCloned) {
    rg_ZhengShuDaoDuiXiangHaXiBiao table;
    table.Set(2, new rg_WenBenShuZuLei{u"x"});
    table.Set(2, new rg_WenBenShuZuLei{u"y"}); // the first one is deleted
    // Insert refuses key 2, which already holds an entry.
    EXPECT_FALSE(table.Insert(2, new rg_ZhengShuLei(1)));
    table.Set(-1, new rg_ZhengShuLei(4));
    EXPECT_EQ(table.Get(5), nullptr);
    std::unique_ptr<rg_ZhengShuDaoDuiXiangHaXiBiao> copy(table.Clone());
    EXPECT_TRUE(copy->Equals(&table));
    // The clone owns its own value objects, not shared pointers.
    ASSERT_NE(copy->Get(2), table.Get(2));
    static_cast<rg_WenBenShuZuLei*>(copy->Get(2))->SetAt(0, u"z");
    EXPECT_FALSE(copy->Equals(&table));
    EXPECT_EQ(static_cast<rg_WenBenShuZuLei*>(table.Get(2))->GetAt(0), u"y");
    // Key -1 sorts before 2.
    EXPECT_EQ(table.GetKeyAt(0), -1);
}

TEST(Tables, MoXuEnumeratesInBucketOrderAndRehashKeepsEntries) {
    rg_ZhengShuDaoZhengShuMoXuHaXiBiao table;
    // A new MoXu table starts with 8 buckets.
    EXPECT_EQ(table.GetBucketCount(), 8);
    std::vector<int> inserted;
    for (int i = 0; i < 8; ++i) {
        // Keys run -100, -63, -26, 11, ... so they spread across buckets.
        table.Set(i * 37 - 100, i);
        inserted.push_back(i * 37 - 100);
    }
    EXPECT_EQ(table.GetBucketCount(), 8); // load factor 1.0: 8 entries still fit
    for (int i = 8; i < 1000; ++i) {
        table.Set(i * 37 - 100, i);
        inserted.push_back(i * 37 - 100);
    }
    EXPECT_EQ(table.GetCount(), 1000);
    // At load factor 1.0, 1000 entries leave the table with 1024 buckets.
    EXPECT_EQ(table.GetBucketCount(), 1024);
    for (int i = 0; i < 1000; ++i) {
        EXPECT_EQ(table.Get(i * 37 - 100, -1), i);
    }

    // Expected order: by bucket, then by insertion within a bucket.
    std::vector<int> expected = inserted;
    // stable_sort by bucket keeps insertion order within a bucket, the order ForEach must
    // reproduce.
    std::stable_sort(expected.begin(), expected.end(),
                     [&](int a, int b) { return table.BucketOf(a) < table.BucketOf(b); });
    std::vector<int> seen;
    table.ForEach([&](int key, int) { seen.push_back(key); });
    EXPECT_EQ(seen, expected);

    EXPECT_TRUE(table.Remove(-100));
    EXPECT_FALSE(table.Contains(-100));
    table.Set(-100, 5); // reuses a free entry, goes to the end of its bucket
    EXPECT_EQ(table.Get(-100), 5);
    EXPECT_EQ(table.GetCount(), 1000);

    std::unique_ptr<rg_ZhengShuDaoZhengShuMoXuHaXiBiao> copy(table.Clone());
    EXPECT_TRUE(copy->Equals(&table));
    // Changing one value makes the copy unequal, so Equals compares values as well as keys.
    copy->Set(-100, 6);
    EXPECT_FALSE(copy->Equals(&table));
}

TEST(Sets, SortedAndHashedSets) {
    rg_ZhengShuHaXiJi ints;
    // The duplicate 3 is ignored, and order is sorted, so -7 comes first.
    for (int k : {3, -7, 3, 0}) {
        ints.Add(k);
    }
    EXPECT_EQ(ints.GetCount(), 3);
    EXPECT_EQ(ints.GetAt(0), -7);
    EXPECT_EQ(ints.GetAt(2), 3);

    rg_WenBenHaXiJi texts;
    // Add returns true only for a new element.
    EXPECT_TRUE(texts.Add(u"b"));
    EXPECT_FALSE(texts.Add(u"b"));
    texts.Add(u"A");
    // "A" orders before "b" by code unit.
    EXPECT_EQ(texts.GetAt(0), u"A");
    EXPECT_TRUE(texts.Contains(u"b"));

    rg_ZiJieJiMoXuHaXiJi blocks;
    // Embedded zero bytes count: the same three bytes as a string_view are a duplicate, and the
    // two-byte prefix is not contained.
    EXPECT_TRUE(blocks.Add(CMemBlock("\x01\x00\x02", 3)));
    EXPECT_FALSE(blocks.Add(std::string_view("\x01\x00\x02", 3)));
    EXPECT_FALSE(blocks.Contains(std::string_view("\x01\x00", 2)));
    for (int i = 0; i < 100; ++i) {
        blocks.Add(std::to_string(i));
    }
    // The first block plus 100 distinct decimal strings make 101.
    EXPECT_EQ(blocks.GetCount(), 101);
    EXPECT_TRUE(blocks.Contains(std::string_view("42")));
    std::unique_ptr<rg_ZiJieJiMoXuHaXiJi> copy(blocks.Clone());
    EXPECT_TRUE(copy->Equals(&blocks));
}
