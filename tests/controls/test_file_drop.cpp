// The dynamic DLL call, window subclassing through it, and file drops
// delivered by the window layer to registered windows.
#include "base/DllCommandTable.h"
#include "base/MessagePump.h"
#include "base/ui/CWinForm.h"
#include "base/ui/WinDefs.h"
#include "base/ui/detail/WindowBridge.h"
#include "controls/Win32Calls.h"
#include "controls/rg_QiaolunWenJianTuoFangLei.h"
#include "controls/rg_class_DongTaiDiaoYongDLL.h"
#include "tests/support/PrintTo.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QMimeData>
#include <QUrl>
#include <QWidget>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

// ---- Dynamic DLL call ---------------------------------------------------------

int g_calls = 0;

// Each argument lands in its own decimal place, so the result shows how many arguments arrived.
// With 1 to 5 passed and a count of 3, a, b and c give 321, while d and e arrive as 0.
std::intptr_t WeightedSum(std::intptr_t a, std::intptr_t b, std::intptr_t c, std::intptr_t d, std::intptr_t e) {
    ++g_calls;
    return a + 10 * b + 100 * c + 1000 * d + 10000 * e;
}

// Registers WeightedSum in the program's DLL table under a made-up DLL name, and resets g_calls.
// TearDown unregisters it so no test sees another's entry.
class DllCallTest : public testing::Test {
protected:
    void SetUp() override {
        g_calls = 0;
        win32::RegisterDllFunction(u"RgTest.dll", u"WeightedSum", &WeightedSum);
    }
    void TearDown() override { DllCommandTable::Program().UnregisterDll(u"RgTest.dll"); }
};

TEST_F(DllCallTest, CallsPassTheFirstArgumentCountArguments) {
    rg_class_DongTaiDiaoYongDLL call;
    // The name differs in case from the registered "RgTest.dll".
    call.LoadDll(u"rgtest.DLL");
    ASSERT_NE(call.ModuleHandle, 0) << "DLL names ignore ASCII case";
    struct Row {
        int count;
        std::intptr_t result;
    };
    // Count 0 still makes a call, with every argument 0, so all six rows call and g_calls ends at
    // 6.
    for (const Row row : {Row{0, 0}, Row{1, 1}, Row{2, 21}, Row{3, 321}, Row{4, 4321}, Row{5, 54321}}) {
        call.ResolveFunction(u"WeightedSum", row.count);
        EXPECT_EQ(call.CallFunction(1, 2, 3, 4, 5), row.result) << row.count;
    }
    EXPECT_EQ(g_calls, 6);
    // ResolveFunction leaves FunctionName empty.
    EXPECT_TRUE(call.FunctionName.IsEmpty()) << "the name is not stored";
    call.FreeDll();
}

// Counts outside 0 to 5, a name in the wrong case, an unregistered DLL and a table entry that
// cannot be called all make CallFunction return 0 without calling, so g_calls stays 0.
TEST_F(DllCallTest, NothingIsCalledWithoutACallableFunction) {
    struct Row {
        const char* name;
        const char16_t* dll;
        const char16_t* function;
        int count;
    };
    const Row rows[] = {
        {"argument count 6", u"RgTest.dll", u"WeightedSum", 6},
        {"argument count -1", u"RgTest.dll", u"WeightedSum", -1},
        {"function names are exact", u"RgTest.dll", u"weightedsum", 2},
        {"a DLL nobody registered", u"Nowhere.dll", u"WeightedSum", 2},
        {"a table entry that is no callable function", u"kernel32.dll", u"CloseHandle", 1},
    };
    rg_class_DongTaiDiaoYongDLL fresh;
    // An object never loaded or resolved also answers 0.
    EXPECT_EQ(fresh.CallFunction(1, 2, 3, 4, 5), 0) << "a fresh object";
    for (const Row& row : rows) {
        rg_class_DongTaiDiaoYongDLL call;
        call.LoadDll(row.dll);
        call.ResolveFunction(row.function, row.count);
        EXPECT_EQ(call.CallFunction(1, 2, 3, 4, 5), 0) << row.name;
        call.FreeDll();
    }
    EXPECT_EQ(g_calls, 0);
}

TEST_F(DllCallTest, LoadingAgainChangesNothingAndCopiesCompareFields) {
    rg_class_DongTaiDiaoYongDLL call;
    call.LoadDll(u"RgTest.dll");
    const std::intptr_t handle = call.ModuleHandle;
    // A second LoadDll while a DLL is loaded keeps the first handle and name.
    call.LoadDll(u"User32.dll");
    EXPECT_EQ(call.ModuleHandle, handle);
    EXPECT_EQ(call.DllName, CWString(u"RgTest.dll"));

    call.ResolveFunction(u"WeightedSum", 2);
    // Clone copies the fields, so Equals holds until ArgumentCount differs.
    std::unique_ptr<rg_class_DongTaiDiaoYongDLL> copy(call.Clone());
    EXPECT_TRUE(copy->Equals(&call));
    copy->ArgumentCount = 3;
    EXPECT_FALSE(copy->Equals(&call));
    call.FreeDll();
    // After FreeDll the old handle no longer counts as a code pointer.
    EXPECT_EQ(win32::IsBadCodePtr(handle), 1) << "freed";
}

// ---- Window subclassing and drops -----------------------------------------------

class Panel : public CWinForm {
public:
    int DesignedWidth() const override { return 300; }
    int DesignedHeight() const override { return 200; }
};

// Messages Spy handled itself, as text.
std::vector<std::string> g_seen;
// The procedure SubclassWindow replaced; Spy forwards everything else to it.
std::intptr_t g_previous = 0;

// Answers WM_USER + 7 itself with 99 and records wParam. Every other message goes on through
// CallWindowProcW, so the window's own handling, such as KeyDown, still runs.
std::intptr_t Spy(int window, unsigned message, std::uintptr_t wParam, std::intptr_t lParam) {
    if (message == WM_USER + 7) {
        g_seen.push_back("spy " + std::to_string(wParam));
        return 99;
    }
    return win32::CallWindowProcW(g_previous, window, message, wParam, lParam);
}

// Bound handlers get this object back as o and cast it, then append to log.
class Recorder : public CBaseObject {
public:
    std::vector<std::string> log;
    CEventReceiverHandle receiver{this};
};

// FileDropped logs "count index path [extension]", one line per path. FilesCollected logs one line
// with all files first, then all folders.
void ListenToDrops(rg_QiaolunWenJianTuoFangLei& drop, Recorder& recorder) {
    drop.FileDropped.Bind(
        [](CBaseObject* o, CBaseObject*, std::intptr_t, int count, int index, const CWString& path,
           const CWString& extension) {
            static_cast<Recorder*>(o)->log.push_back(std::to_string(count) + " " + std::to_string(index) + " " +
                                                     path.ToUtf8() + " [" + extension.ToUtf8() + "]");
            return 0;
        },
        recorder.receiver);
    drop.FilesCollected.Bind(
        [](CBaseObject* o, CBaseObject*, std::intptr_t, rg_QiaolunWenBenShuZuLei& files,
           rg_QiaolunWenBenShuZuLei& folders) {
            std::string line = "collected";
            for (int i = 0; i < files.GetCount(); ++i) {
                line += " file:" + files.GetItem(i).ToUtf8();
            }
            for (int i = 0; i < folders.GetCount(); ++i) {
                line += " folder:" + folders.GetItem(i).ToUtf8();
            }
            static_cast<Recorder*>(o)->log.push_back(line);
            return 0;
        },
        recorder.receiver);
}

// A drop as the window layer delivers it: the window's WM_DROPFILES with its paths.
void Drop(CWinControl& target, const std::vector<CWString>& paths) {
    // The vector's address travels as wParam. The tests read the log straight after Drop returns,
    // so they rely on events being raised during the send.
    target.SendMessage(WM_DROPFILES, reinterpret_cast<std::uintptr_t>(&paths));
}

class FileDropTest : public testing::Test {
protected:
    // Each test gets a shown panel and a fresh temporary folder, which TearDown removes. g_seen is
    // cleared because it is shared across tests.
    void SetUp() override {
        ASSERT_TRUE(panel.CreateForm());
        panel.Show();
        // mkdtemp fills in the XXXXXX in place, so the pattern must be a writable array.
        char pattern[] = "/tmp/rg_drop_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder = pattern;
        g_seen.clear();
    }
    void TearDown() override {
        panel.DestroyWnd();
        std::filesystem::remove_all(folder);
    }
    Panel panel;
    std::string folder;
};

TEST_F(FileDropTest, SubclassedWindowSeesItsMessagesFirst) {
    Recorder recorder;
    CWinControl target;
    ASSERT_TRUE(target.Create(&panel, 0, 0, 50, 50));
    target.KeyDown.Bind(
        [](CBaseObject* o, CBaseObject*, std::intptr_t, int key, int) {
            static_cast<Recorder*>(o)->log.push_back("key " + std::to_string(key));
            return 0;
        },
        recorder.receiver);
    // KeyDown is bound and attached before subclassing, so the key must pass through Spy to reach
    // it.
    target.AttachListener();

    // SubclassWindow returns the procedure it replaced, here the default one.
    g_previous = SubclassWindow(target.GetHandle(), &Spy);
    EXPECT_EQ(g_previous, win32::DefaultWindowProcedure());
    EXPECT_EQ(win32::GetWindowLongW(target.GetHandle(), win32::GWL_WNDPROC), reinterpret_cast<std::intptr_t>(&Spy));
    EXPECT_EQ(target.SendMessage(WM_USER + 7, 5), 99);
    target.SendMessage(WM_KEYDOWN, VK_F1);
    EXPECT_EQ(g_seen, std::vector<std::string>{"spy 5"});
    // VK_F1 is 112.
    EXPECT_EQ(recorder.log, std::vector<std::string>{"key 112"}) << "passed on to the window's own handling";

    // Subclassing again returns Spy, which is now the installed procedure.
    EXPECT_EQ(SubclassWindow(target.GetHandle(), &Spy), reinterpret_cast<std::intptr_t>(&Spy))
        << "the replaced procedure comes back";
    EXPECT_EQ(SubclassWindow(0, &Spy), 0) << "no window, no call";
}

TEST_F(FileDropTest, EveryPathRaisesFileDroppedWithItsExtension) {
    Recorder recorder;
    rg_QiaolunWenJianTuoFangLei drop;
    ListenToDrops(drop, recorder);
    CWinControl target;
    ASSERT_TRUE(target.Create(&panel, 0, 0, 50, 50));
    drop.RegisterWindow(target.GetHandle());
    EXPECT_EQ(drop.WindowHandle, target.GetHandle());
    EXPECT_TRUE(target.GetAcceptFiles());
    EXPECT_TRUE(target.GetExStyle() & WS_EX_ACCEPTFILES);

    // The path is over 1200 units, to check that long paths arrive whole.
    const CWString longPath = CWString(u"/tmp/") + CWString::Repeat(u'x', 1200) + CWString(u".txt");
    // The extension runs from the last dot of the whole path: a.tar.gz gives .gz, and v1.2/readme
    // gives ".2/readme". The empty path raises nothing, yet count stays 5 and the long path keeps
    // index 4.
    Drop(target, {u"/tmp/a.tar.gz", u"/tmp/noext", u"/tmp/v1.2/readme", u"", longPath});
    ASSERT_EQ(recorder.log.size(), 4u) << "the empty path is skipped";
    EXPECT_EQ(recorder.log[0], "5 0 /tmp/a.tar.gz [.gz]");
    EXPECT_EQ(recorder.log[1], "5 1 /tmp/noext []");
    EXPECT_EQ(recorder.log[2], "5 2 /tmp/v1.2/readme [.2/readme]") << "the last dot of the whole path";
    // The long path's line is "5 4 " plus the path plus " [.txt]", which is 7 units.
    EXPECT_EQ(recorder.log[3].size(), std::string("5 4 ").size() + longPath.ToUtf8().size() + 7)
        << "a long path arrives whole";
}

// A Qt drag and drop on the registered window's widget is accepted. It raises FileDropped once per
// URL with the local path, spaces and non-ASCII included.
TEST_F(FileDropTest, DropEventsOfTheWindowLayerReachTheRegisteredOwner) {
    Recorder recorder;
    rg_QiaolunWenJianTuoFangLei drop;
    ListenToDrops(drop, recorder);
    CWinControl target;
    ASSERT_TRUE(target.Create(&panel, 0, 0, 50, 50));
    drop.RegisterWindow(target.GetHandle());

    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(QStringLiteral("/tmp/目录/a b.txt")),
                  QUrl::fromLocalFile(QStringLiteral("/tmp/second.png")),
                  QUrl::fromLocalFile(QStringLiteral("/tmp/third"))});
    QWidget* widget = rg_ui::detail::ControlAccess::Widget(target);
    ASSERT_NE(widget, nullptr);
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent dropEvent(QPointF(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &dropEvent);
    EXPECT_EQ(recorder.log, (std::vector<std::string>{"3 0 /tmp/目录/a b.txt [.txt]", "3 1 /tmp/second.png [.png]",
                                                      "3 2 /tmp/third []"}));
}

// In collect mode a drop raises FilesCollected once and no FileDropped, so the log holds one line.
// A path that is not an existing folder, like missing.doc, is listed as a file.
TEST_F(FileDropTest, CollectModeSortsFilesAndFoldersOncePerDrop) {
    std::filesystem::create_directories(folder + "/sub");
    std::ofstream(folder + "/one.txt") << "1";
    Recorder recorder;
    rg_QiaolunWenJianTuoFangLei drop;
    drop.CollectDrops = 1;
    ListenToDrops(drop, recorder);
    CWinControl target;
    ASSERT_TRUE(target.Create(&panel, 0, 0, 50, 50));
    drop.RegisterWindow(target.GetHandle());

    const CWString base = CWString::FromUtf8(folder);
    Drop(target, {base + u"/one.txt", base + u"/sub", base + u"/missing.doc"});
    ASSERT_EQ(recorder.log.size(), 1u);
    EXPECT_EQ(recorder.log[0],
              "collected file:" + folder + "/one.txt file:" + folder + "/missing.doc folder:" + folder + "/sub");
    Drop(target, {base + u"/sub"});
    ASSERT_EQ(recorder.log.size(), 2u);
    EXPECT_EQ(recorder.log[1], "collected folder:" + folder + "/sub") << "the next drop starts empty";
}

// Registering a window twice, or from a second object, adds only one record to the shared list.
// The first owner keeps it, and the drop procedure is installed once over the default one.
TEST_F(FileDropTest, FirstRegistrationOfAWindowStays) {
    Recorder first;
    Recorder second;
    rg_QiaolunWenJianTuoFangLei a;
    rg_QiaolunWenJianTuoFangLei b;
    ListenToDrops(a, first);
    ListenToDrops(b, second);
    CWinControl target;
    ASSERT_TRUE(target.Create(&panel, 0, 0, 50, 50));
    const std::size_t before = DropWindowList().size();
    a.RegisterWindow(target.GetHandle());
    a.RegisterWindow(target.GetHandle());
    b.RegisterWindow(target.GetHandle());
    EXPECT_EQ(DropWindowList().size(), before + 1);
    EXPECT_EQ(b.WindowHandle, 0) << "not set for a window registered already";
    const rg_QiaolunWenJianTuoFangLeiShuJu* record = DropWindowList().back();
    EXPECT_EQ(record->Window, target.GetHandle());
    EXPECT_EQ(record->Owner, &a);
    EXPECT_EQ(record->PreviousWindowProc, win32::DefaultWindowProcedure());
    EXPECT_EQ(win32::GetWindowLongW(target.GetHandle(), win32::GWL_WNDPROC),
              reinterpret_cast<std::intptr_t>(&DropFilesWindowProc))
        << "installed once";

    Drop(target, {u"/tmp/x.txt"});
    EXPECT_EQ(first.log, std::vector<std::string>{"1 0 /tmp/x.txt [.txt]"});
    EXPECT_TRUE(second.log.empty());
}

// Once the owner is destroyed, its record's Owner is null, and a later drop raises no event.
TEST_F(FileDropTest, DropAfterTheOwnerWentReachesNobody) {
    Recorder recorder;
    CWinControl target;
    ASSERT_TRUE(target.Create(&panel, 0, 0, 50, 50));
    {
        rg_QiaolunWenJianTuoFangLei drop;
        ListenToDrops(drop, recorder);
        drop.RegisterWindow(target.GetHandle());
    }
    EXPECT_EQ(DropWindowList().back()->Owner, nullptr);
    Drop(target, {u"/tmp/x.txt"});
    EXPECT_TRUE(recorder.log.empty());
}

} // namespace
