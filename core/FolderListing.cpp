/*
 * Lists folder entries by name patterns and turns dropped paths into a text list of files.
 * ListFolder and the ListByPattern pair read one folder through ListFolderEntries with a callback
 * that processes messages; ListFolder also orders the names by pattern. ExpandDroppedFolders
 * builds an ExpandContext that holds the caller's choice and output by reference. ExpandDropped
 * asks the drop question at most once and writes the answer into that choice. ExpandHeld then
 * walks each chosen folder through open handles, opening each sub-folder from its parent against
 * the identity seen in the listing, and remembers expanded identities.
 */
#include "core/FolderListing.h"

#include "base/FileNameCodec.h"
#include "base/FileSystem.h"
#include "base/FolderProbe.h"
#include "base/MessagePump.h"
#include "base/ProgressReporter.h"
#include "core/FileHelpers.h"
#include "core/UiHooks.h"
#include "core/detail/PatternOrder.h"
#include "text/PathText.h"

#include <climits>
#include <functional>
#include <set>
#include <utility>
#include <vector>

using namespace folder_listing_detail;

namespace {

// Flags and answer codes of the owned message box; only Yes and No are compared, and any other
// answer becomes choice 3.
constexpr unsigned kMbYesNoCancel = 0x3;
constexpr unsigned kMbIconQuestion = 0x20;
constexpr int kIdYes = 6;
constexpr int kIdNo = 7;

constexpr char16_t kDropQuestion[] =
    u"你的拖放中存在目录，请选择操作：\r\n\r\n选【是】读取目录下的文件\r\n选【否】读取目录"
    u"及子目录下文件\r\n选【取消】忽略目录";

ListOptions PumpingNamesOnly(ListKind kind) {
    ListOptions options;
    options.kind = kind;
    options.details = false;
    // The callback keeps the window processing messages during a long listing; ListFolderEntries
    // decides when it fires.
    options.progress = [] { PumpMessages(); };
    return options;
}

std::int32_t ListByPattern(const CWString& folder, const CWString& pattern, rg_QiaolunWenBenShuZuLei& output,
                           bool prefixForm, bool skipDuplicates, rg_ZiJieJiMoXuHaXiJi& seen, bool folders) {
    const CWString dir = AddTrailingBackslash(folder);
    output.Prefix = prefixForm ? dir : CWString();
    std::vector<FolderEntry> entries;
    ListFolderEntries(dir, pattern.View(), entries,
                      PumpingNamesOnly(folders ? ListKind::FoldersOnly : ListKind::FilesOnly));
    for (const FolderEntry& entry : entries) {
        if (folders && !IsVisibleFolder(entry))
            continue;
        const std::u16string_view name = entry.name.View();
        // Names are added as their raw UTF-16 bytes, so the comparison is exact and
        // case-sensitive; a name Add rejects is skipped.
        if (skipDuplicates && !seen.Add(name.data(), static_cast<int>(name.size() * sizeof(char16_t))))
            continue;
        // In prefix form only the bare name is stored, and the folder comes from Prefix.
        output.Append(prefixForm ? entry.name : dir + name);
    }
    return output.GetCount();
}

// A folder whose path the system could not take: its files could not be
// acted on by the paths written, so it is not read, as a read by paths could not.
bool PathTooLong(const CWString& dir) {
    // The length is measured after conversion to the native encoding, which is the form the system
    // receives.
    return PathToNative(dir.View()).size() >= PATH_MAX;
}

struct ExpandContext {
    // choice and output refer to the caller's variables, so the answer and the appended items
    // outlive the call.
    std::int32_t& choice;
    CWString& output;
    const PatternPieces pieces;
    std::intptr_t ownerWindow;
    bool mainNames;
    std::set<FileIdentity, FileIdentityLess> expanded;
    ProgressReporter progress; // the hint naming the folder being read
};

void AppendItem(ExpandContext& context, const CWString& path) {
    if (!context.output.IsEmpty())
        context.output += u"\r\n";
    context.output += context.mainNames ? GetMainName(path) : path;
}

// The held folder at `path`: its files, then (whole trees) its sub-folders,
// each opened from it as it listed them.
void ExpandHeld(ExpandContext& context, const FolderHandle& held, const CWString& path) {
    const FileIdentity identity = held.Identity();
    // A zero identity is never recorded, so a folder whose identity could not be read is expanded
    // each time it is met.
    if (identity != FileIdentity{} && !context.expanded.insert(identity).second)
        return; // met again through a bind mount: expanded already
    PumpMessages();
    const CWString dir = AddTrailingBackslash(path);
    if (!context.pieces.IsEmpty()) {
        std::vector<FolderEntry> entries;
        held.List(context.pieces.All(), entries, PumpingNamesOnly(ListKind::FilesOnly));
        for (const FolderEntry* entry :
             InPatternOrder(entries, context.pieces, [](const FolderEntry& e) { return !e.IsFolder(); }))
            AppendItem(context, dir + entry->name.View());
    }
    // Choice 1 stops here with the folder's own files; only choice 2 goes on into sub-folders.
    if (context.choice != 2)
        return;
    if (ui_hooks::HasMainWindow())
        context.progress.Step([&] { ui_hooks::SetTitleHint(u"正在读取子目录：" + path, CWString()); });
    std::vector<ListedSubfolder> subfolders;
    ListHeldSubfolders(held, subfolders);
    PumpMessages();
    for (const ListedSubfolder& listed : subfolders) {
        const CWString subPath = dir + listed.name.View();
        // A sub-folder swapped since its listing (for a link, say) or gone is
        // left out: the box has no way to tell, and its names are not these.
        FolderHandle folder;
        // The length test runs first, so an overlong path is never opened.
        if (PathTooLong(AddTrailingBackslash(subPath)) ||
            !folder.OpenEntry(held, listed.name.View(), &listed.identity).Ok())
            continue;
        // Recursion depth follows the tree depth, and the identity set stops a mount that loops
        // back.
        ExpandHeld(context, folder, subPath);
    }
}

void ExpandDropped(ExpandContext& context, const rg_QiaolunWenBenShuZuLei& paths) {
    PumpMessages();
    const std::int32_t count = paths.GetCount();
    for (std::int32_t i = 0; i < count; ++i) {
        const CWString path = paths.GetItem(i);
        // Entries that are not folders, including paths that no longer exist, go to the output as
        // given.
        if (!IsFolder(path)) {
            AppendItem(context, path);
            continue;
        }
        if (context.choice == 0) {
            const int answer =
                ui_hooks::ShowOwnedMessageBox(context.ownerWindow, CWString::Const(kDropQuestion),
                                              CWString::Const(u"信息:"), kMbYesNoCancel | kMbIconQuestion);
            // Yes gives 1, No gives 2, and anything else gives 3. The answer is written back
            // through the reference, so later folders are not asked again.
            context.choice = answer == kIdYes ? 1 : answer == kIdNo ? 2 : 3;
        }
        // Choice 3 skips the folder, as does any stored value other than 1 or 2.
        if (context.choice != 1 && context.choice != 2)
            continue;
        // The dropped folder is the user's choice: a link there is followed, as named.
        FolderHandle held;
        if (held.Open(path).Ok())
            ExpandHeld(context, held, path);
    }
}

} // namespace

std::int32_t ListFolder(const CWString& folder, const CWString& patterns, rg_QiaolunWenBenShuZuLei& output,
                        bool folders, bool append, bool prefixForm, FileIdentity* identity) {
    // Cleared first, so every early return leaves zeros.
    if (identity)
        *identity = {};
    if (folder.IsEmpty())
        return 0;
    const CWString dir = AddTrailingBackslash(folder);
    // Emptied before the pattern check, so an empty pattern list still clears the output.
    if (!append)
        output.Clear(2000);
    const PatternPieces pieces(patterns.View());
    if (pieces.IsEmpty())
        return output.GetCount();
    output.Prefix = prefixForm ? dir : CWString();

    std::vector<FolderEntry> entries;
    ListOptions options = PumpingNamesOnly(folders ? ListKind::FoldersOnly : ListKind::FilesOnly);
    options.identity = identity;
    ListFolderEntries(dir, pieces.All(), entries, options);
    // Entries of the wrong kind are dropped after listing: with folders only visible folders stay,
    // otherwise only entries that are not folders.
    const auto ordered = InPatternOrder(entries, pieces, [folders](const FolderEntry& entry) {
        return folders ? IsVisibleFolder(entry) : !entry.IsFolder();
    });
    for (const FolderEntry* entry : ordered)
        output.Append(prefixForm ? entry->name : dir + entry->name.View());
    return output.GetCount();
}

std::int32_t ListFilesByPattern(const CWString& folder, const CWString& pattern, rg_QiaolunWenBenShuZuLei& output,
                                bool prefixForm, bool skipDuplicates, rg_ZiJieJiMoXuHaXiJi& seen) {
    return ListByPattern(folder, pattern, output, prefixForm, skipDuplicates, seen, false);
}

std::int32_t ListSubfoldersByPattern(const CWString& folder, const CWString& pattern, rg_QiaolunWenBenShuZuLei& output,
                                     bool prefixForm, bool skipDuplicates, rg_ZiJieJiMoXuHaXiJi& seen) {
    return ListByPattern(folder, pattern, output, prefixForm, skipDuplicates, seen, true);
}

void AppendVisibleSubfolders(const FolderHandle& folder, std::vector<FolderEntry>& entries,
                             std::vector<ListedSubfolder>& subfolders) {
    for (FolderEntry& entry : entries) {
        if (!IsVisibleFolder(entry))
            continue;
        // A name gone meanwhile keeps no identity and fails its open.
        FileIdentity identity;
        folder.EntryIdentity(entry.name.View(), identity);
        // The name is moved out of entries, so the caller must not rely on those names afterwards.
        subfolders.push_back({std::move(entry.name), identity});
    }
}

FileResult ListHeldSubfolders(const FolderHandle& folder, std::vector<ListedSubfolder>& subfolders) {
    std::vector<FolderEntry> entries;
    static const NamePatternList everything(u"*");
    const FileResult read = folder.List(everything, entries, PumpingNamesOnly(ListKind::FoldersOnly));
    // Runs whatever the read's outcome, and the read's result is returned afterwards.
    AppendVisibleSubfolders(folder, entries, subfolders);
    return read;
}

bool HasSubfolders(const CWString& folder) {
    // Stops at the first visible sub-folder: a tree pays this per listed folder.
    return HasVisibleSubfolder(AddTrailingBackslash(folder));
}

void ExpandDroppedFolders(std::int32_t& dropChoice, const rg_QiaolunWenBenShuZuLei& paths, CWString& output,
                          const CWString& patterns, std::intptr_t ownerWindow, bool mainNames) {
    // The trailing braces start with an empty expanded set and a default progress reporter; the
    // patterns are parsed once for the whole drop.
    ExpandContext context{dropChoice, output, PatternPieces(patterns.View()), ownerWindow, mainNames, {}, {}};
    ExpandDropped(context, paths);
}
