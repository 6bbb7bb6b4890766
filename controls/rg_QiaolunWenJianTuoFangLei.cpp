/*
 * Lets windows receive dropped files. RegisterWindow turns on dropping for a window, subclasses it
 * with DropFilesWindowProc, and adds a record of the window, its earlier procedure, its earlier
 * extended style and the owning object to a program-wide list. DropFilesWindowProc finds that
 * record and passes every other message to the earlier procedure. Dropped paths go to the owner
 * one at a time through FileDropped, or, when CollectDrops is 1, sorted into DroppedFiles and
 * DroppedFolders and delivered once through FilesCollected. Records are never removed; a destroyed
 * owner clears its Owner pointers so later drops skip it.
 */
#include "controls/rg_QiaolunWenJianTuoFangLei.h"

#include "base/ObjectStream.h"
#include "base/ui/WinDefs.h"
#include "controls/Win32Calls.h"
#include "controls/rg_class_DongTaiDiaoYongDLL.h"
#include "core/FileHelpers.h"

#include <memory>

namespace {

// Passed to Clear for both lists at the start of each collected drop.
constexpr int kExpectedDroppedItems = 2000;

// The records live until the program ends; the list owns them.
struct DropWindows {
    // Each record is owned through unique_ptr, so the pointers in view stay valid while the
    // vectors grow.
    std::vector<std::unique_ptr<rg_QiaolunWenJianTuoFangLeiShuJu>> records;
    std::vector<rg_QiaolunWenJianTuoFangLeiShuJu*> view;
};

DropWindows& Windows() {
    static DropWindows windows;
    return windows;
}

// Linear search that returns the first record for the window, or nullptr for an unregistered
// window.
rg_QiaolunWenJianTuoFangLeiShuJu* RecordOf(int window) {
    for (rg_QiaolunWenJianTuoFangLeiShuJu* record : Windows().view) {
        if (record->Window == window) {
            return record;
        }
    }
    return nullptr;
}

// From the last "." of the whole path to its end; empty without one.
CWString ExtensionOf(const CWString& path) {
    // "archive.tar.gz" gives ".gz", and "README" gives an empty text.
    const int dot = path.ReverseFind(u'.');
    return dot < 0 ? CWString() : path.Mid(dot);
}

} // namespace

void rg_QiaolunWenJianTuoFangLeiShuJu::CopyFrom(const rg_QiaolunWenJianTuoFangLeiShuJu& other) {
    CBaseObject::CopyFrom(other);
    Window = other.Window;
    PreviousWindowProc = other.PreviousWindowProc;
    PreviousExStyle = other.PreviousExStyle;
    Owner = other.Owner;
}

bool rg_QiaolunWenJianTuoFangLeiShuJu::Equals(const CBaseObject* other) const {
    const rg_QiaolunWenJianTuoFangLeiShuJu* o = SameClass(this, other);
    return o && HeaderEquals(*o) && Window == o->Window && PreviousWindowProc == o->PreviousWindowProc &&
           PreviousExStyle == o->PreviousExStyle && Owner == o->Owner;
}

void rg_QiaolunWenJianTuoFangLeiShuJu::SaveToStream(ObjectStream& s) const {
    s.WriteInt32(Window);
    s.WriteInt64(PreviousWindowProc);
    s.WriteInt32(static_cast<std::int32_t>(PreviousExStyle));
    // An object's address means nothing to another run.
    s.WriteInt64(0);
}

void rg_QiaolunWenJianTuoFangLeiShuJu::LoadFromStream(ObjectStream& s) {
    std::int64_t procedure = 0;
    std::int32_t style = 0;
    std::int64_t ignored = 0;
    s.ReadInt32(Window);
    // Each field is assigned only when its read succeeds; a failed read leaves the earlier value.
    if (s.ReadInt64(procedure)) {
        PreviousWindowProc = static_cast<std::intptr_t>(procedure);
    }
    if (s.ReadInt32(style)) {
        PreviousExStyle = static_cast<std::uint32_t>(style);
    }
    s.ReadInt64(ignored);
}

// Records outlive their owners. Clearing Owner makes DropFilesWindowProc stop at these records
// instead of reaching a destroyed object, while the window stays subclassed.
rg_QiaolunWenJianTuoFangLei::~rg_QiaolunWenJianTuoFangLei() {
    for (rg_QiaolunWenJianTuoFangLeiShuJu* record : Windows().view) {
        if (record->Owner == this) {
            record->Owner = nullptr;
        }
    }
}

void rg_QiaolunWenJianTuoFangLei::CopyFrom(const rg_QiaolunWenJianTuoFangLei& other) {
    if (&other == this) {
        return;
    }
    CBaseObject::CopyFrom(other);
    WindowHandle = other.WindowHandle;
    DroppedFiles.CopyFields(other.DroppedFiles);
    DroppedFolders.CopyFields(other.DroppedFolders);
    CollectDrops = other.CollectDrops;
}

void rg_QiaolunWenJianTuoFangLei::SaveToStream(ObjectStream& s) const {
    s.WriteInt32(WindowHandle);
    DroppedFiles.SaveToStream(s);
    DroppedFolders.SaveToStream(s);
    s.WriteInt32(CollectDrops);
}

void rg_QiaolunWenJianTuoFangLei::LoadFromStream(ObjectStream& s) {
    s.ReadInt32(WindowHandle);
    DroppedFiles.LoadFromStream(s);
    DroppedFolders.LoadFromStream(s);
    s.ReadInt32(CollectDrops);
}

// A window already in the list is ignored, even for a different owner, so the first owner keeps
// its drops. The extended style is read before the drop flag is added, and the earlier procedure
// returned by SubclassWindow is kept so other messages can be forwarded to it.
void rg_QiaolunWenJianTuoFangLei::RegisterWindow(int window) {
    if (RecordOf(window)) {
        return;
    }
    win32::DragAcceptFiles(window, 1);
    WindowHandle = window;
    rg_QiaolunWenJianTuoFangLeiShuJu record;
    record.Window = window;
    record.Owner = this;
    record.PreviousExStyle = static_cast<std::uint32_t>(win32::GetWindowLongW(window, win32::GWL_EXSTYLE));
    win32::SetWindowLongW(window, win32::GWL_EXSTYLE, record.PreviousExStyle | WS_EX_ACCEPTFILES);
    record.PreviousWindowProc = SubclassWindow(window, &DropFilesWindowProc);
    DropWindows& windows = Windows();
    // The list keeps its own heap copy; the local record ends with this call.
    windows.records.emplace_back(record.Clone());
    windows.view.push_back(windows.records.back().get());
    // Which messages reach a window is not filtered by privilege here.
    win32::ChangeWindowMessageFilter(WM_DROPFILES, win32::MSGFLT_ADD);
    win32::ChangeWindowMessageFilter(win32::WM_COPYDATA, win32::MSGFLT_ADD);
    win32::ChangeWindowMessageFilter(0x0049, win32::MSGFLT_ADD);
}

// An unregistered window gets 1 without forwarding. WM_DROPFILES carries in wParam a pointer to
// the vector of paths, and 0 there means no drop.
std::intptr_t DropFilesWindowProc(int window, unsigned message, std::uintptr_t wParam, std::intptr_t lParam) {
    rg_QiaolunWenJianTuoFangLeiShuJu* record = RecordOf(window);
    if (!record) {
        return 1;
    }
    if (message != WM_DROPFILES) {
        return win32::CallWindowProcW(record->PreviousWindowProc, window, message, wParam, lParam);
    }
    if (wParam == 0) {
        return 0;
    }
    // A copy: a handler may well drop more files or register more windows.
    const std::vector<CWString> paths = *reinterpret_cast<const std::vector<CWString>*>(wParam);
    const int count = static_cast<int>(paths.size());
    for (int i = 0; i < count; ++i) {
        // Owner is read again for each path, because a handler may destroy it, and the destructor
        // then clears this pointer.
        rg_QiaolunWenJianTuoFangLei* owner = record->Owner;
        if (!owner) {
            break;
        }
        const CWString& path = paths[static_cast<std::size_t>(i)];
        if (path.IsEmpty()) {
            continue;
        }
        // Collect mode clears both lists at the first path and fires after the last, so a drop of
        // 3 paths gives one FilesCollected event. The other mode fires FileDropped for each path
        // with the count, the index, the path and its extension.
        if (owner->CollectDrops == 1) {
            if (i == 0) {
                owner->DroppedFiles.Clear(kExpectedDroppedItems);
                owner->DroppedFolders.Clear(kExpectedDroppedItems);
            }
            (IsFolder(path) ? owner->DroppedFolders : owner->DroppedFiles).Append(path);
            if (i == count - 1) {
                owner->FilesCollected.Fire(owner, owner->DroppedFiles, owner->DroppedFolders);
            }
        } else {
            owner->FileDropped.Fire(owner, count, i, path, ExtensionOf(path));
        }
    }
    return 0;
}

// The records in registration order; the list keeps them for the whole run.
const std::vector<rg_QiaolunWenJianTuoFangLeiShuJu*>& DropWindowList() {
    return Windows().view;
}
