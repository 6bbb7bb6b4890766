// The directory tree follows the folders the program itself makes, copies
// and moves: the base layer tells of each folder that gained a sub-folder,
// and every listed node of that folder takes the new children at once.
#include "lists/rg_QiaolunMuLuShuKuang1.h"

#include "base/FileSystem.h"
#include "base/GuiThread.h"
#include "core/rg_QiaolunWenBenShuZuLei.h"
#include "text/PathText.h"

#include <algorithm>
#include <mutex>
#include <string>
#include <unordered_map>
#include <utility>

namespace {

constexpr char16_t kPlaceholderText[] = u"+";

} // namespace

struct rg_QiaolunMuLuShuKuang1::PendingSubfolders {
    std::mutex lock;
    std::vector<CWString> folders;
    bool posted = false;
};

void rg_QiaolunMuLuShuKuang1::ListenForNewSubfolders() {
    m_pendingSubfolders = std::make_shared<PendingSubfolders>();
    const std::weak_ptr<PendingSubfolders> pending = m_pendingSubfolders;
    m_subfolderListener = AddSubfoldersChangedListener([this, pending](const CWString& folder) {
        const std::shared_ptr<PendingSubfolders> shared = pending.lock();
        if (!shared) {
            return;
        }
        // Any thread: the folders wait for one round on the window's thread,
        // so a run that makes a thousand folders lists each parent once.
        const std::lock_guard<std::mutex> held(shared->lock);
        shared->folders.push_back(folder);
        if (shared->posted) {
            return;
        }
        shared->posted = PostToGuiThread([this, pending] {
            // Gone with the tree: its destructor dropped the pending set.
            if (pending.lock()) {
                OnNewSubfoldersPosted();
            }
        });
        if (!shared->posted) {
            shared->folders.clear(); // no window thread takes calls: nothing shows them
        }
    });
}

void rg_QiaolunMuLuShuKuang1::OnNewSubfoldersPosted() {
    std::vector<CWString> folders;
    {
        const std::lock_guard<std::mutex> held(m_pendingSubfolders->lock);
        folders.swap(m_pendingSubfolders->folders);
        m_pendingSubfolders->posted = false;
    }
    std::vector<std::u16string> done;
    for (const CWString& folder : folders) {
        std::u16string key = folder.ToU16();
        if (std::find(done.begin(), done.end(), key) != done.end()) {
            continue;
        }
        done.push_back(std::move(key));
        ShowNewSubfolders(folder);
    }
}

std::vector<int> rg_QiaolunMuLuShuKuang1::FindListedNodes(const CWString& folder) {
    std::vector<int> found;
    TreeNodeStore& store = TreeBox.Store;
    const CWString wanted = AddTrailingBackslash(folder);
    const CWString name = GetFileName(RemoveTrailingBackslash(folder));
    const int count = store.GetNodeCount();
    NodeBounds bounds;
    for (int node = 0; node < count; ++node) {
        if (!store.LocateNode(node, bounds, node - 1)) {
            break;
        }
        const int icon = store.GetNodeIcon(node, bounds);
        // Folder nodes are named after their folder: only those of the same
        // name are worth a path; the few other kinds are all looked at.
        if (icon == kNodePlaceholder || icon == kNodeFavourites || icon == kNodeComputer ||
            icon == kNodeSystemFolders || (IsFolderKind(icon) && store.GetNodeText(node, bounds) != name)) {
            continue;
        }
        NodeBounds own = bounds;
        const CWString path = GetNodePath(node, own);
        if (path.IsEmpty() || AddTrailingBackslash(path) != wanted) {
            continue;
        }
        // A node whose children wait behind "+" lists them all when expanded.
        NodeBounds child = bounds;
        if (node + 1 < count && store.LocateNode(node + 1, child, node) &&
            store.GetNodeLevel(node + 1, child) == store.GetNodeLevel(node, bounds) + 1 &&
            store.GetNodeIcon(node + 1, child) == kNodePlaceholder &&
            store.GetNodeText(node + 1, child) == kPlaceholderText) {
            continue;
        }
        found.push_back(node);
    }
    return found;
}

void rg_QiaolunMuLuShuKuang1::AddMissingChildren(int node, const CWString& folder) {
    TreeNodeStore& store = TreeBox.Store;
    NodeBounds bounds;
    if (!store.LocateNode(node, bounds)) {
        return;
    }
    const int level = store.GetNodeLevel(node, bounds);
    NodeBounds subtree;
    const int descendants = store.GetSubtreeBounds(node, bounds, subtree, 0);
    if (descendants < 0) {
        return;
    }
    // The children the tree shows, by name.
    std::unordered_map<std::u16string, int> shown;
    if (descendants > 0) {
        NodeBounds child;
        int index = node + 1;
        if (store.LocateNode(index, child, -1)) {
            while (index >= 0) {
                shown.emplace(store.GetNodeText(index, child).ToU16(), index);
                NodeBounds next;
                index = store.GetNextSibling(index, child, next);
                child = next;
            }
        }
    }

    const CWString path = AddTrailingBackslash(folder);
    // Only the folder the node listed is read: one swapped since (for a link
    // to another's folder, say) adds nothing.
    FolderHandle held;
    if (!OpenNodeFolder(node, held, bounds).Ok()) {
        return;
    }
    std::vector<ListedSubfolder> subfolders;
    ListHeldSubfolders(held, subfolders);
    // A name no node shows is a folder new to the tree, though one trashed
    // from the tree under that name was noted before.
    for (const ListedSubfolder& child : subfolders) {
        if (!shown.contains(child.name.ToU16())) {
            std::u16string key = path.ToU16();
            key.append(child.name.View());
            key += u'/';
            m_listedFolders.erase(key);
        }
    }
    const bool noted = NoteListedFolders(path, held, subfolders, true);
    // From the last listed name back: a missing one goes right before the
    // next shown name that follows it in the listing, else after the last child.
    int before = node + descendants + 1;
    bool added = false;
    const std::int32_t autoRepaint = TreeBox.AutoRepaint;
    TreeBox.AutoRepaint = 0;
    for (auto child = subfolders.rbegin(); child != subfolders.rend(); ++child) {
        const std::u16string name = child->name.ToU16();
        if (const auto at = shown.find(name); at != shown.end()) {
            before = at->second;
            continue;
        }
        CMemBlock block(96);
        store.BuildNodeRecord(block, name, kNodeFolder, kNodeFolderCurrent, level + 1);
        int records = 1;
        if (noted && HeldSubfolderHasSubfolders(held, *child)) {
            store.BuildNodeRecord(block, kPlaceholderText, kNodePlaceholder, kNodePlaceholder, level + 2);
            ++records;
        }
        if (!store.InsertRecordsAt(before, block, records)) {
            break;
        }
        added = true;
        // Nodes from `before` on moved down: the current one stays on its folder.
        for (auto& entry : shown) {
            if (entry.second >= before) {
                entry.second += records;
            }
        }
        for (std::int32_t* index : {&TreeBox.CurrentNode, &TreeBox.FirstNode, &TreeBox.HotNode, &TreeBox.EditedNode}) {
            if (*index >= before) {
                *index += records;
            }
        }
    }
    TreeBox.AutoRepaint = autoRepaint;
    if (added) {
        TreeBox.PaintNodes(-1);
    }
}

void rg_QiaolunMuLuShuKuang1::ShowNewSubfolders(const CWString& folder) {
    if (IsFilled == 0 || folder.IsEmpty() || folder[0] != u'/') {
        return;
    }
    const std::vector<int> nodes = FindListedNodes(folder);
    // From the last: adding to a node moves only the nodes after it.
    for (auto node = nodes.rbegin(); node != nodes.rend(); ++node) {
        AddMissingChildren(*node, folder);
    }
}
