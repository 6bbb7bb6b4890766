// Folder listings, the folder walker and the expansion of dropped paths, on
// a temporary tree: patterns, hidden entries, depth limits, exclusions,
// stopping, links that loop, owners and walkers destroyed while messages
// are processed.
#include "core/FolderListing.h"
#include "core/UiHooks.h"
#include "core/rg_QiaolunBianLiZiMuLuLei.h"

#include "base/Clock.h"
#include "base/MessagePump.h"
#include "base/ObjectStream.h"
#include "base/ProgressReporter.h"

#include "tests/support/PrintTo.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <climits>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// UTF-8 conversions in both directions, so walker output can be compared with std::string
// expectations.
CWString W(const std::string& utf8) {
    return CWString::FromUtf8(utf8);
}

std::string U(const CWString& text) {
    return text.ToUtf8();
}

// Owns a uniquely named folder under the system temp directory: mkdtemp makes it in the
// constructor and the destructor removes it with all its contents, ignoring errors so destruction
// never throws. Tests that need two unrelated trees make two instances.
class TempTree {
public:
    TempTree() {
        // mkdtemp overwrites the trailing XXXXXX in place, so the pattern lives in a mutable
        // string and becomes the root only if the call succeeded.
        std::string pattern = (fs::temp_directory_path() / "rg-walker-XXXXXX").string();
        if (!mkdtemp(pattern.data()))
            throw std::runtime_error("mkdtemp");
        m_root = pattern;
    }
    ~TempTree() {
        std::error_code ignored;
        fs::remove_all(m_root, ignored);
    }
    // Parent folders are created first; the default content is a single byte.
    void File(const std::string& relative, const std::string& bytes = "x") const {
        const fs::path path = m_root / relative;
        fs::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << bytes;
    }
    void Folder(const std::string& relative) const { fs::create_directories(m_root / relative); }
    // The target is stored as given, so a relative target such as '..' resolves from the link's
    // own folder.
    void Link(const std::string& relative, const std::string& target) const {
        fs::create_directory_symlink(target, m_root / relative);
    }
    std::string Path(const std::string& relative = "") const {
        return relative.empty() ? m_root.string() : (m_root / relative).string();
    }
    CWString WPath(const std::string& relative = "") const { return W(Path(relative)); }
    // The path relative to the root ("" for the root itself).
    std::string Relative(const CWString& path) const {
        const std::string full = U(path);
        const std::string root = m_root.string();
        if (full == root)
            return "";
        // A path outside the root comes back marked with a leading '!', so it fails any comparison
        // instead of passing as relative; root/sub/x gives sub/x, and the root itself gives an
        // empty string.
        return full.rfind(root + "/", 0) == 0 ? full.substr(root.size() + 1) : "!" + full;
    }

private:
    fs::path m_root;
};

// Maps each item to its tree-relative path in list order; GetItem yields full paths in prefix form
// too, as the details test checks.
std::vector<std::string> Items(const rg_QiaolunWenBenShuZuLei& list, const TempTree& tree) {
    std::vector<std::string> items;
    for (std::int32_t i = 0; i < list.GetCount(); ++i)
        items.push_back(tree.Relative(list.GetItem(i)));
    return items;
}

std::vector<std::string> Sorted(std::vector<std::string> items) {
    std::sort(items.begin(), items.end());
    return items;
}

// Records the walker's events as (folder relative to the tree, sorted entries).
struct WalkOwner : CBaseObject {
    // A listing event fills entries and leaves both counts at -1; a counting event leaves entries
    // empty and carries the counts.
    struct Event {
        std::string folder;
        std::vector<std::string> entries;      // listing mode
        std::int32_t files = -1, folders = -1; // counting mode
    };
    // Held by reference only, so the tree must outlive the owner.
    const TempTree& tree;
    rg_QiaolunBianLiZiMuLuLei walker;
    std::vector<Event> events;
    bool stopOnFirst = false;
    // Starts true and turns false for good once a prefixed list arrives whose prefix is not its
    // folder plus '/'.
    bool prefixChecked = true;
    int notEnteredEvents = 0; // when a test binds FolderNotEntered to count them
    // Runs after each FilesListed (and FolderWalked) event is recorded.
    std::function<void()> onFilesListed;
    // Binds the walker's events to this object; the pump tests delete an owner mid-walk and rely
    // on the handle to keep events from reaching it.
    CEventReceiverHandle receiver{this};

    explicit WalkOwner(const TempTree& t) : tree(t) {
        // Each listing is recorded sorted, so rows can state entries without depending on delivery
        // order; the tests that check order bind their own handlers.
        walker.FilesListed.Bind(
            [](CBaseObject* owner, CBaseObject*, std::intptr_t, rg_QiaolunWenBenShuZuLei& list,
               const CWString& folder) {
                auto* self = static_cast<WalkOwner*>(owner);
                if (self->walker.NamesWithPrefix && !list.Prefix.IsEmpty())
                    self->prefixChecked = self->prefixChecked && list.Prefix == folder + u"/";
                self->events.push_back({self->tree.Relative(folder), Sorted(Items(list, self->tree))});
                if (self->onFilesListed)
                    self->onFilesListed();
                // Setting Stopped from inside the handler is how the stop test ends the walk after
                // the folder in hand.
                if (self->stopOnFirst)
                    self->walker.Stopped = 1;
                // The value 7 lets the RaiseFilesListed test see that the handler's result is
                // passed back.
                return 7;
            },
            receiver);
        // Counting mode raises this event instead of FilesListed, with the matching files and the
        // direct sub-folders of one folder.
        walker.FolderWalked.Bind(
            [](CBaseObject* owner, CBaseObject*, std::intptr_t, std::int32_t files, std::int32_t folders,
               const CWString& folder) {
                auto* self = static_cast<WalkOwner*>(owner);
                self->events.push_back({self->tree.Relative(folder), {}, files, folders});
                if (self->onFilesListed)
                    self->onFilesListed();
                return 0;
            },
            receiver);
    }

    // A later event for the same folder overwrites an earlier one, so tests also compare
    // events.size() to catch a folder raised twice.
    std::map<std::string, std::vector<std::string>> ByFolder() const {
        std::map<std::string, std::vector<std::string>> byFolder;
        for (const Event& event : events)
            byFolder[event.folder] = event.entries;
        return byFolder;
    }
    std::vector<std::string> Folders() const {
        std::vector<std::string> folders;
        for (const Event& event : events)
            folders.push_back(event.folder);
        return folders;
    }
    // Every folder's event comes after its parent's.
    bool PreOrder() const {
        std::set<std::string> seen;
        for (const Event& event : events) {
            const std::size_t slash = event.folder.rfind('/');
            const std::string parent = slash == std::string::npos ? "" : event.folder.substr(0, slash);
            if (!event.folder.empty() && !seen.count(parent))
                return false;
            seen.insert(event.folder);
        }
        return true;
    }
};

// root: a.txt .hid.txt b.jpg, sub1/c.txt, sub1/deep/d.txt, .hidden/e.txt,
// temp/f.txt, Temporary/, my_BAK_2/, Backup/g.txt, empty/
void MakeWalkTree(const TempTree& tree) {
    // The hidden file, the hidden folder, the names with temp and bak in mixed case and the empty
    // folders give the depth, hidden-entry and exclusion rows something to leave out.
    tree.File("a.txt");
    tree.File(".hid.txt");
    tree.File("b.jpg");
    tree.File("sub1/c.txt");
    tree.File("sub1/deep/d.txt");
    tree.File(".hidden/e.txt");
    tree.File("temp/f.txt");
    tree.Folder("Temporary");
    tree.Folder("my_BAK_2");
    tree.File("Backup/g.txt");
    tree.Folder("empty");
}

TEST(ListFolder, PatternsPrefixFormAndHiddenEntries) {
    TempTree tree;
    tree.File("a.txt");
    tree.File("b.jpg");
    tree.File(".hid.txt");
    tree.Folder("sub");
    tree.Folder(".git");

    struct Row {
        const char* name;
        const char16_t* patterns;
        bool folders;
        bool prefixForm;
        std::vector<std::string> items; // in listing order
    };
    // Patterns are matched without regard to case and a name matched twice is listed once; blank
    // patterns are ignored, hidden files are listed while hidden folders are not, and the order of
    // the items follows the order of the patterns.
    const Row rows[] = {
        {"repeated patterns list a name once", u"*.txt|*.TXT| ", false, true, {".hid.txt", "a.txt"}},
        {"full form gives full paths too", u"a.txt", false, false, {"a.txt"}},
        {"pattern order groups the entries", u"*.jpg|a.*", false, true, {"b.jpg", "a.txt"}},
        {"the other pattern order", u"a.*|*.jpg", false, true, {"a.txt", "b.jpg"}},
        {"*.* matches every file", u"*.*", false, true, {".hid.txt", "a.txt", "b.jpg"}},
        {"hidden sub-folders are never listed", u"*", true, true, {"sub"}},
        {"an empty pattern list lists nothing", u" | ", false, true, {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        rg_QiaolunWenBenShuZuLei out;
        // A stale item goes in first: without the append flag ListFolder replaces the list, so the
        // count and items cover the new listing only.
        out.Append(W("old"));
        const std::int32_t count =
            ListFolder(tree.WPath(), CWString(row.patterns), out, row.folders, false, row.prefixForm);
        EXPECT_EQ(count, static_cast<std::int32_t>(row.items.size()));
        const std::vector<std::string> items = Items(out, tree);
        EXPECT_EQ(items, row.items);
        // In prefix form the list's Prefix is the folder plus '/', in full form it is empty; it is
        // only checked when something was listed.
        if (count > 0) {
            EXPECT_EQ(out.Prefix, row.prefixForm ? tree.WPath() + u"/" : CWString());
        }
    }
}

TEST(ListFolder, EmptyFolderTextAppendAndUnreadableFolders) {
    TempTree tree;
    tree.File("a.txt");
    tree.File("b.txt");
    rg_QiaolunWenBenShuZuLei out;
    out.Append(W("kept"));
    // An empty folder text lists nothing and leaves the stale item in place, so the next call's
    // count of 1 comes from the replacing listing.
    EXPECT_EQ(ListFolder(CWString(), u"*", out, false, false, true), 0);
    EXPECT_EQ(out.GetCount(), 1) << "an empty folder text leaves the output alone";

    EXPECT_EQ(ListFolder(tree.WPath(), u"a.txt", out, false, false, false), 1);
    // With appending, the returned count covers the whole list, the earlier item included.
    EXPECT_EQ(ListFolder(tree.WPath(), u"b.txt", out, false, true, false), 2) << "appended";
    EXPECT_EQ(Items(out, tree), (std::vector<std::string>{"a.txt", "b.txt"}));

    // A missing folder yields a count of 0.
    EXPECT_EQ(ListFolder(tree.WPath("missing"), u"*", out, false, false, true), 0);

    // seen persists between calls: with the flag before it set, a name already in seen is skipped
    // even in another case, so the count stays 1; with the flag cleared the same name is added and
    // the count becomes 2.
    rg_ZiJieJiMoXuHaXiJi seen;
    rg_QiaolunWenBenShuZuLei single;
    EXPECT_EQ(ListFilesByPattern(tree.WPath(), u"a.txt", single, true, true, seen), 1);
    EXPECT_EQ(ListFilesByPattern(tree.WPath(), u"A.TXT", single, true, true, seen), 1)
        << "a name already seen is skipped";
    EXPECT_EQ(ListFilesByPattern(tree.WPath(), u"A.TXT", single, true, false, seen), 2);
}

TEST(ListFolder, HasSubfoldersIgnoresHiddenFoldersLinksAndFiles) {
    struct Row {
        const char* name;
        void (*make)(const TempTree&);
        bool expected;
    };
    // Only visible real folders count: files, a hidden folder and a link to a folder all leave the
    // answer false.
    const Row rows[] = {
        {"empty", [](const TempTree&) {}, false},
        {"files only", [](const TempTree& t) { t.File("a.txt"); }, false},
        {"hidden folder only", [](const TempTree& t) { t.Folder(".cache"); }, false},
        {"link to a folder only", [](const TempTree& t) { t.Link("up", ".."); }, false},
        {"a visible folder", [](const TempTree& t) { t.Folder("sub"); }, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        TempTree tree;
        row.make(tree);
        EXPECT_EQ(HasSubfolders(tree.WPath()), row.expected);
    }
}

TEST(FolderWalker, DepthLimitsExclusionsAndEntryKinds) {
    TempTree tree;
    MakeWalkTree(tree);
    using Events = std::map<std::string, std::vector<std::string>>;
    const std::vector<std::string> rootFiles = {".hid.txt", "a.txt", "b.jpg"};
    struct Row {
        const char* name;
        bool recurse;
        std::int32_t maxDepth;
        std::int32_t entryKind;
        const char16_t* patterns;
        const char16_t* exclusions;
        Events expected;
    };
    // MaxDepth 0 means no limit and 1 stops at the start's direct sub-folders. Exclusions are
    // matched against folder names without regard to case and anywhere in the name, as the rows
    // show: TEMP drops temp and Temporary, bak drops my_BAK_2, and Backup, which holds no 'bak'
    // run, stays. Entry kind 1 lists folders, each once though both patterns match; kind 2 lists
    // files then folders; kind 5 still raises one event with an empty list.
    const Row rows[] = {
        {"without recurse the starting folder only", false, 0, 0, u"*", u"", {{"", rootFiles}}},
        {"MaxDepth 1: the start and its direct sub-folders",
         true,
         1,
         0,
         u"*",
         u"",
         {{"", rootFiles},
          {"sub1", {"sub1/c.txt"}},
          {"temp", {"temp/f.txt"}},
          {"Temporary", {}},
          {"my_BAK_2", {}},
          {"Backup", {"Backup/g.txt"}},
          {"empty", {}}}},
        {"MaxDepth 0: the whole tree, hidden folders left out",
         true,
         0,
         0,
         u"*.txt",
         u"",
         {{"", {".hid.txt", "a.txt"}},
          {"sub1", {"sub1/c.txt"}},
          {"sub1/deep", {"sub1/deep/d.txt"}},
          {"temp", {"temp/f.txt"}},
          {"Temporary", {}},
          {"my_BAK_2", {}},
          {"Backup", {"Backup/g.txt"}},
          {"empty", {}}}},
        {"exclusions skip whole sub-trees, never the start",
         true,
         0,
         0,
         u"*",
         u"bak|TEMP",
         {{"", rootFiles},
          {"sub1", {"sub1/c.txt"}},
          {"sub1/deep", {"sub1/deep/d.txt"}},
          {"Backup", {"Backup/g.txt"}},
          {"empty", {}}}},
        {"entry kind 1 lists visible sub-folders matching the patterns",
         false,
         0,
         1,
         u"*|*.txt",
         u"",
         {{"", {"Backup", "Temporary", "empty", "my_BAK_2", "sub1", "temp"}}}},
        {"entry kind 2 lists files then sub-folders", false, 0, 2, u"s*|*.jpg", u"", {{"", {"b.jpg", "sub1"}}}},
        {"any other entry kind raises an empty list", false, 0, 5, u"*", u"", {{"", {}}}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        WalkOwner owner(tree);
        owner.walker.MaxDepth = row.maxDepth;
        owner.walker.EntryKind = row.entryKind;
        // The fourth argument gives the exclusions and the last one selects listing (false) or
        // counting (true).
        EXPECT_TRUE(owner.walker.WalkFolder(tree.WPath(), CWString(row.patterns), row.recurse, CWString(row.exclusions),
                                            0, false));
        EXPECT_EQ(owner.ByFolder(), row.expected);
        EXPECT_EQ(owner.events.size(), row.expected.size()) << "one event per folder";
        // Beyond the content, each row must raise folders after their parents and keep every
        // prefix consistent with its folder.
        EXPECT_TRUE(owner.PreOrder());
        EXPECT_TRUE(owner.prefixChecked);
    }
}

// With NamesWithPrefix at 0 the lists come in full form, and entry kind 2 puts z.txt before the
// folder a although a sorts first.
TEST(FolderWalker, EntryKindTwoPutsFilesBeforeSubfolders) {
    TempTree tree;
    tree.File("z.txt");
    tree.Folder("a");
    rg_QiaolunBianLiZiMuLuLei walker;
    walker.EntryKind = 2;
    walker.NamesWithPrefix = 0;
    std::vector<CWString> items;
    struct Sink : CBaseObject {
        std::vector<CWString>* items;
        CEventReceiverHandle receiver{this};
    } sink;
    sink.items = &items;
    walker.FilesListed.Bind(
        [](CBaseObject* owner, CBaseObject*, std::intptr_t, rg_QiaolunWenBenShuZuLei& list, const CWString&) {
            EXPECT_TRUE(list.Prefix.IsEmpty()) << "full form";
            for (std::int32_t i = 0; i < list.GetCount(); ++i)
                static_cast<Sink*>(owner)->items->push_back(list.GetItem(i));
            return 0;
        },
        sink.receiver);
    EXPECT_TRUE(walker.WalkFolder(tree.WPath(), u"*", false, CWString(), 0, false));
    EXPECT_EQ(items, (std::vector<CWString>{tree.WPath("z.txt"), tree.WPath("a")}));
}

TEST(FolderWalker, CountingModeCountsMatchingFilesAndDirectSubfolders) {
    TempTree tree;
    MakeWalkTree(tree);
    WalkOwner owner(tree);
    owner.walker.MaxDepth = 1;
    // Counting mode raises FolderWalked for each folder; the root counts six visible sub-folders:
    // sub1, temp, Temporary, my_BAK_2, Backup and empty.
    EXPECT_TRUE(owner.walker.WalkFolder(tree.WPath(), u"*.txt", true, CWString(), 0, true));
    std::map<std::string, std::pair<int, int>> counts;
    for (const WalkOwner::Event& event : owner.events)
        counts[event.folder] = {event.files, event.folders};
    const std::map<std::string, std::pair<int, int>> expected = {
        {"", {2, 6}},     // .hid.txt a.txt; .hidden is not counted
        {"sub1", {1, 1}}, // deep counted although MaxDepth keeps it from being walked
        {"temp", {1, 0}},
        {"Backup", {1, 0}},
    };
    EXPECT_EQ(counts, expected) << "empty folders raise no FolderWalked";
}

TEST(FolderWalker, StoppingFromAHandlerEndsWalkFolderAndWalkPaths) {
    TempTree tree;
    MakeWalkTree(tree);
    {
        WalkOwner owner(tree);
        owner.stopOnFirst = true;
        // A stopped walk returns false; the flag stays set afterwards, which the second call
        // relies on.
        EXPECT_FALSE(owner.walker.WalkFolder(tree.WPath(), u"*", true, CWString(), 0, false));
        EXPECT_EQ(owner.events.size(), 1u) << "the folder in hand is finished, no other is read";
        owner.events.clear();
        EXPECT_FALSE(owner.walker.WalkFolder(tree.WPath(), u"*", true, CWString(), 0, false));
        EXPECT_TRUE(owner.events.empty()) << "a set flag ends the walk before anything is listed";
    }
    {
        WalkOwner owner(tree);
        owner.stopOnFirst = true;
        CMStringArray paths{tree.WPath("sub1"), tree.WPath("Backup")};
        // WalkPaths checks the same flag between paths, so stopping in sub1's event leaves Backup
        // unread.
        EXPECT_FALSE(owner.walker.WalkPaths(paths, u"*", true, CWString()));
        EXPECT_EQ(owner.Folders(), std::vector<std::string>{"sub1"});
    }
}

// Links are listed as entries but never followed: sub/up and self point back at the root, yet only
// the root and sub raise events, once each, and the dangling link is listed too.
TEST(FolderWalker, LinksAreEntriesAndLoopsTerminate) {
    TempTree tree;
    tree.File("a.txt");
    tree.File("sub/b.txt");
    tree.Link("sub/up", "..");      // back to the root
    tree.Link("self", tree.Path()); // absolute link to the root
    tree.Link("sub/dangling", "missing");
    WalkOwner owner(tree);
    EXPECT_TRUE(owner.walker.WalkFolder(tree.WPath(), u"*", true, CWString(), 0, false));
    const std::map<std::string, std::vector<std::string>> expected = {
        {"", {"a.txt", "self"}},
        {"sub", {"sub/b.txt", "sub/dangling", "sub/up"}},
    };
    EXPECT_EQ(owner.ByFolder(), expected);
    EXPECT_EQ(owner.events.size(), 2u);
}

// A sub-folder listed as a folder and swapped for a link before it is
// walked is not entered: the link's target is never listed as the sub-folder.
TEST(FolderWalker, ASubfolderSwappedForALinkOnceListedIsNotEntered) {
    TempTree tree;
    TempTree outside;
    tree.File("a.txt");
    tree.File("sub/b.txt");
    outside.File("secret.txt");
    WalkOwner owner(tree);
    // Runs after the root's listing, which saw sub as a real folder, and swaps it for a link to
    // the other tree before the walk enters it; the check on sub.old keeps the swap to a single
    // time.
    owner.onFilesListed = [&] {
        if (!fs::exists(tree.Path("sub.old"))) {
            fs::rename(tree.Path("sub"), tree.Path("sub.old"));
            tree.Link("sub", outside.Path());
        }
    };
    struct Told : CBaseObject {
        const TempTree& tree;
        std::vector<std::pair<std::string, FileStatus>> notEntered;
        CEventReceiverHandle receiver{this};
        explicit Told(const TempTree& t) : tree(t) {}
    } told(tree);
    // Records each folder the walk refused to enter, with the status it gave.
    owner.walker.FolderNotEntered.Bind(
        [](CBaseObject* self, CBaseObject*, std::intptr_t, const CWString& folder, const FileResult& why) {
            auto* t = static_cast<Told*>(self);
            t->notEntered.emplace_back(t->tree.Relative(folder), why.status);
            return 0;
        },
        told.receiver);
    EXPECT_TRUE(owner.walker.WalkFolder(tree.WPath(), u"*", true, CWString(), 0, false));
    ASSERT_TRUE(fs::exists(tree.Path("sub.old")));
    for (const WalkOwner::Event& event : owner.events) {
        for (const std::string& entry : event.entries)
            EXPECT_EQ(entry.find("secret"), std::string::npos) << entry;
    }
    // The refused folder is counted as well as told.
    EXPECT_EQ(owner.walker.FoldersNotEntered, 1);
    // The user hears which folder and why.
    EXPECT_EQ(told.notEntered, (std::vector<std::pair<std::string, FileStatus>>{{"sub", FileStatus::FolderChanged}}));
}

// Another user of the shared team/ swaps team/sub for a link to the user's
// private folder once the walk has read team/sub/aaa: team/sub/docs is still
// read from the team/sub the walk holds (now team/sub.old), never through the
// link, and what the walk says it read is that folder. In each way of walking.
TEST(FolderWalker, AFolderAboveSwappedForALinkMidWalkIsStillTheOneRead) {
    struct Way {
        const char* name;
        bool counting;
        bool dropped; // WalkPaths of the dropped team/
    } const ways[] = {
        {"listing", false, false},
        {"counting", true, false},
        {"a dropped folder", false, true},
    };
    for (const Way& way : ways) {
        SCOPED_TRACE(way.name);
        TempTree tree;
        // aaa sorts before docs, so the swap made during aaa's event lands before docs is read;
        // the files give aaa something to list.
        for (int i = 0; i < 20; ++i)
            tree.File("team/sub/aaa/f" + std::to_string(i) + ".txt");
        tree.File("team/sub/docs/shared.txt", "shared");
        tree.File("victim/docs/private.txt", "private");
        tree.File("victim/docs/report.txt", "private");
        WalkOwner owner(tree);
        std::map<std::string, FileIdentity> noted; // the identity each listed folder was read as
        bool swapped = false;
        // Notes the identity of every listed folder and checks that the held handle the walker
        // offers during the event is that same folder.
        owner.onFilesListed = [&] {
            const std::string folder = owner.events.back().folder;
            if (const FileIdentity* identity = owner.walker.GetListedFolderIdentity()) {
                noted[folder] = *identity;
                const FolderHandle* held = owner.walker.GetListedFolder();
                EXPECT_TRUE(held && held->Identity() == *identity) << folder;
            }
            if (folder == "team/sub/aaa" && !swapped) {
                swapped = true;
                fs::rename(tree.Path("team/sub"), tree.Path("team/sub.old"));
                // The relative target '../victim' resolves from team, so by path team/sub now
                // leads to victim and team/sub/docs to victim/docs.
                tree.Link("team/sub", "../victim");
            }
        };
        if (way.dropped) {
            CMStringArray paths;
            paths.Add(tree.WPath("team"));
            EXPECT_TRUE(owner.walker.WalkPaths(paths, u"*", true, CWString()));
        } else {
            EXPECT_TRUE(owner.walker.WalkFolder(tree.WPath("team"), u"*", true, CWString(), 0, way.counting));
        }
        ASSERT_TRUE(swapped);
        for (const WalkOwner::Event& event : owner.events) {
            for (const std::string& entry : event.entries) {
                EXPECT_EQ(entry.find("private"), std::string::npos) << entry;
                EXPECT_EQ(entry.find("report"), std::string::npos) << entry;
            }
        }
        const std::map<std::string, std::vector<std::string>> byFolder = owner.ByFolder();
        ASSERT_TRUE(byFolder.count("team/sub/docs"));
        // In counting mode only the file count shows which docs was read: one file means team's,
        // two would mean victim's.
        if (way.counting) {
            const auto docs = std::find_if(owner.events.begin(), owner.events.end(),
                                           [](const WalkOwner::Event& e) { return e.folder == "team/sub/docs"; });
            EXPECT_EQ(docs->files, 1) << "victim/docs holds two";
        } else {
            EXPECT_EQ(byFolder.at("team/sub/docs"), std::vector<std::string>{"team/sub/docs/shared.txt"});
            FileIdentity read, victim;
            // The renamed folder keeps its identity, so the docs read through the held parent must
            // equal team/sub.old/docs and never victim/docs.
            ASSERT_TRUE(GetFileIdentity(tree.WPath("team/sub.old/docs"), read));
            ASSERT_TRUE(GetFileIdentity(tree.WPath("victim/docs"), victim));
            ASSERT_TRUE(noted.count("team/sub/docs"));
            EXPECT_TRUE(noted.at("team/sub/docs") == read);
            for (const auto& [folder, identity] : noted)
                EXPECT_FALSE(identity == victim) << folder << " noted as the private folder";
        }
        // Nothing was refused: the swap happened above the folders still to read, which the walk
        // reaches through the folder it holds.
        EXPECT_EQ(owner.walker.FoldersNotEntered, 0);
    }
}

// A walk from a held folder opens each sub-folder from the folder that listed
// it: sub-folders swapped for links once listed (one at the top, one below)
// are not entered, and each is told with the reason; the lists come with the
// folder they were read from, held.
TEST(FolderWalker, AHeldWalkEntersOnlyTheSubfoldersItListed) {
    TempTree tree;
    TempTree outside;
    tree.File("a/x.txt");
    tree.File("a/deep/y.txt");
    tree.File("b/z.txt");
    tree.File(".hidden/h.txt");
    outside.File("secret.txt");
    tree.Link("link", outside.Path());
    FolderHandle top;
    // Opens the root as a held folder; its listed sub-folders are the real visible ones, a and b,
    // with .hidden and the link left out.
    ASSERT_TRUE(top.Open(tree.WPath()).Ok());
    std::vector<rg_QiaolunBianLiZiMuLuLei::ListedSubfolder> subfolders;
    ASSERT_TRUE(ListHeldSubfolders(top, subfolders).Ok());
    std::vector<std::string> names;
    for (const auto& listed : subfolders)
        names.push_back(U(listed.name));
    ASSERT_EQ(names, (std::vector<std::string>{"a", "b"}));
    WalkOwner owner(tree);
    std::vector<std::pair<std::string, FileStatus>> notEntered;
    struct Told : CBaseObject {
        std::vector<std::pair<std::string, FileStatus>>& notEntered;
        const TempTree& tree;
        CEventReceiverHandle receiver{this};
        Told(std::vector<std::pair<std::string, FileStatus>>& n, const TempTree& t) : notEntered(n), tree(t) {}
    } told(notEntered, tree);
    owner.walker.FolderNotEntered.Bind(
        [](CBaseObject* self, CBaseObject*, std::intptr_t, const CWString& folder, const FileResult& why) {
            auto* t = static_cast<Told*>(self);
            t->notEntered.emplace_back(t->tree.Relative(folder), why.status);
            return 0;
        },
        told.receiver);
    bool held = true;
    // During a's listing, the first event, swaps a/deep and b for links to the other tree; the
    // check on b.old keeps it to one time, and every event must find a held listed folder.
    owner.onFilesListed = [&] {
        held = held && owner.walker.GetListedFolder() != nullptr;
        if (!fs::exists(tree.Path("b.old"))) {
            for (const char* folder : {"a/deep", "b"}) {
                fs::rename(tree.Path(folder), tree.Path(std::string(folder) + ".old"));
                tree.Link(folder, outside.Path());
            }
        }
    };
    // Each sub-folder is opened from the held folder that listed it, so the swapped a/deep and b
    // are refused with FolderChanged and only a is listed.
    EXPECT_TRUE(owner.walker.WalkHeldSubfolders(top, subfolders, u"*", true, CWString(), false));
    EXPECT_TRUE(held);
    ASSERT_EQ(owner.events.size(), 1u);
    EXPECT_EQ(owner.events[0].folder, "a");
    EXPECT_EQ(owner.events[0].entries, (std::vector<std::string>{"a/x.txt"}));
    EXPECT_EQ(notEntered, (std::vector<std::pair<std::string, FileStatus>>{{"a/deep", FileStatus::FolderChanged},
                                                                           {"b", FileStatus::FolderChanged}}));
    EXPECT_EQ(owner.walker.FoldersNotEntered, 2);
}

// The chosen folder itself: one that is not there is a folder not entered,
// and told; a file chosen has nothing to walk and is no folder left out.
TEST(FolderWalker, AChosenFolderThatCannotBeOpenedIsToldAndAFileIsNot) {
    TempTree tree;
    tree.File("a.txt");
    struct Row {
        const char* name;
        const char* chosen;
        std::int32_t notEntered;
    } const rows[] = {
        {"missing", "missing", 1},
        {"a file", "a.txt", 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        WalkOwner owner(tree);
        owner.walker.FolderNotEntered.Bind(
            [](CBaseObject* self, CBaseObject*, std::intptr_t, const CWString&, const FileResult&) {
                ++static_cast<WalkOwner*>(self)->notEnteredEvents;
                return 0;
            },
            owner.receiver);
        // WalkFolder succeeds either way; only the missing folder counts as not entered and raises
        // the event, while a chosen file gives no event at all.
        EXPECT_TRUE(owner.walker.WalkFolder(tree.WPath(row.chosen), u"*", true, CWString(), 0, false));
        EXPECT_TRUE(owner.events.empty());
        EXPECT_EQ(owner.walker.FoldersNotEntered, row.notEntered);
        EXPECT_EQ(owner.notEnteredEvents, row.notEntered);
    }
}

// A chain of folders deeper than a path can name: the walk lists what it can
// reach and counts the folder it could not enter, so a read can say that its
// list is not the whole tree.
TEST(FolderWalker, FoldersPastThePathLengthLimitAreCounted) {
    TempTree tree;
    const std::string name(120, 'd');
    // Each level keeps an open descriptor and the next folder is made and opened relative to it,
    // so no call ever names the whole chain by path.
    std::vector<int> levels{open(tree.Path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)};
    ASSERT_GE(levels.back(), 0);
    for (int i = 0; i < 50; ++i) { // 50 x 121 bytes: past PATH_MAX
        ASSERT_EQ(mkdirat(levels.back(), name.c_str(), 0700), 0);
        levels.push_back(openat(levels.back(), name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        ASSERT_GE(levels.back(), 0);
    }
    WalkOwner owner(tree);
    owner.walker.WalkFolder(tree.WPath(), u"*", true, CWString(), 0, false);
    // The number of levels a path can still name below the root, e.g. a 30-byte root with a
    // PATH_MAX of 4096 gives (4096 - 30) / 121 = 33; the check allows one level fewer.
    const std::size_t reachable = (PATH_MAX - tree.Path().size()) / (name.size() + 1);
    EXPECT_GE(owner.events.size(), reachable - 1);
    // 50 levels plus the root make 51 folders, so at least one must have been out of reach.
    EXPECT_LT(owner.events.size(), 51u);
    // Exactly one refused folder is counted: the first level past the limit, below which nothing
    // more is counted.
    EXPECT_EQ(owner.walker.FoldersNotEntered, 1);

    // The chain is removed from the bottom, by handles: no path reaches it.
    for (std::size_t i = levels.size() - 1; i > 0; --i) {
        close(levels[i]);
        unlinkat(levels[i - 1], name.c_str(), AT_REMOVEDIR);
    }
    close(levels[0]);
}

// Made in an order neither sorted nor reversed (the first name last), so
// neither ext4's hash order nor tmpfs's reverse creation order passes for
// name order.
void MakeScrambled(const TempTree& tree, const std::string& folder, const std::vector<std::string>& names,
                   bool folders) {
    // Index i % size visits names 1, 2, up to the last and then 0; for {a, b, c} the creation
    // order is b, c, a.
    for (std::size_t i = 1; i <= names.size(); ++i) {
        const std::string& name = names[i % names.size()];
        const std::string path = folder.empty() ? name : folder + "/" + name;
        folders ? tree.Folder(path) : tree.File(path);
    }
}

TEST(FolderWalker, EveryFolderIsListedAndWalkedInNameOrderAfterUpperCasing) {
    TempTree tree;
    // Each list in the order a listing must give it.
    const std::vector<std::string> files = {"A.md",  "A.txt", "a10.txt", "a2.txt", "b.md",
                                            "b.txt", "Z.txt", "_x.txt",  "中.txt"};
    const std::vector<std::string> folders = {"d10", "d2", "Sub_a", "sub_b", "_d", "中文"};
    const std::vector<std::string> inner = {"Y1.txt", "y10.txt", "y2.txt", "y_.txt"};
    // Each list is in order of upper-cased characters: a10.txt precedes a2.txt because '1' is
    // below '2' with no numeric reading, A.txt precedes a10.txt because '.' is below the digits,
    // _x.txt follows Z.txt because '_' lies above the upper-case letters, and the Chinese names
    // come last.
    MakeScrambled(tree, "", files, false);
    MakeScrambled(tree, "", folders, true);
    for (const std::string& folder : folders)
        MakeScrambled(tree, folder, inner, false);

    const auto under = [](const std::string& folder, const std::vector<std::string>& names) {
        std::vector<std::string> paths;
        for (const std::string& name : names)
            paths.push_back(folder.empty() ? name : folder + "/" + name);
        return paths;
    };
    struct Recorder : CBaseObject {
        const TempTree* tree = nullptr;
        std::vector<std::pair<std::string, std::vector<std::string>>> listed; // as delivered
        std::vector<std::string> counted;
        CEventReceiverHandle receiver{this};
    };

    // Listing walk, files before sub-folders at each level, depth first.
    {
        Recorder recorder;
        recorder.tree = &tree;
        rg_QiaolunBianLiZiMuLuLei walker;
        // Entry kind 2 lists files, then folders; each folder's own listing follows the root's, in
        // the same name order as the folders.
        walker.EntryKind = 2;
        walker.FilesListed.Bind(
            [](CBaseObject* o, CBaseObject*, std::intptr_t, rg_QiaolunWenBenShuZuLei& list, const CWString& folder) {
                auto* self = static_cast<Recorder*>(o);
                self->listed.emplace_back(self->tree->Relative(folder), Items(list, *self->tree));
                return 0;
            },
            recorder.receiver);
        EXPECT_TRUE(walker.WalkFolder(tree.WPath(), u"*", true, CWString(), 0, false));
        std::vector<std::pair<std::string, std::vector<std::string>>> expected;
        std::vector<std::string> top = files;
        top.insert(top.end(), folders.begin(), folders.end());
        // The root delivers its files then its folders, each group in name order.
        expected.emplace_back("", top);
        for (const std::string& folder : folders)
            expected.emplace_back(folder, under(folder, inner));
        EXPECT_EQ(recorder.listed, expected);
    }
    // Counting walk, as the statistics window runs it.
    {
        Recorder recorder;
        rg_QiaolunBianLiZiMuLuLei walker;
        recorder.tree = &tree;
        walker.FolderWalked.Bind(
            [](CBaseObject* o, CBaseObject*, std::intptr_t, std::int32_t, std::int32_t, const CWString& folder) {
                auto* self = static_cast<Recorder*>(o);
                self->counted.push_back(self->tree->Relative(folder));
                return 0;
            },
            recorder.receiver);
        // Counting mode raises the root first and then each folder in name order.
        EXPECT_TRUE(walker.WalkFolder(tree.WPath(), u"*", true, CWString(), 0, true));
        std::vector<std::string> expected{""};
        expected.insert(expected.end(), folders.begin(), folders.end());
        EXPECT_EQ(recorder.counted, expected);
    }
    // One-level listings: files, sub-folders, and several patterns (pattern by pattern, each in name order).
    struct Row {
        const char* what;
        const char16_t* patterns;
        bool folders;
        std::vector<std::string> items;
    };
    // With several patterns the list is grouped pattern by pattern, each group in name order, so
    // the .md files follow every .txt file.
    const Row rows[] = {
        {"files", u"*.*", false, files},
        {"sub-folders", u"*.*", true, folders},
        {"two patterns",
         u"*.txt|*.md",
         false,
         {"A.txt", "a10.txt", "a2.txt", "b.txt", "Z.txt", "_x.txt", "中.txt", "A.md", "b.md"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        rg_QiaolunWenBenShuZuLei out;
        ListFolder(tree.WPath(), CWString(row.patterns), out, row.folders, false, true);
        EXPECT_EQ(Items(out, tree), row.items);
    }
    // Dropped folders expand the same way.
    CWString dropped;
    std::int32_t choice = 2; // the folders' whole trees
    rg_QiaolunWenBenShuZuLei paths;
    paths.Append(tree.WPath("sub_b"));
    paths.Append(tree.WPath("Sub_a"));
    // With choice 2 and main names, each folder's files come in name order as bare names without
    // folder or extension, joined by CRLF with no trailing separator.
    ExpandDroppedFolders(choice, paths, dropped, u"*.*", 0, true);
    EXPECT_EQ(U(dropped), "Y1\r\ny10\r\ny2\r\ny_\r\nY1\r\ny10\r\ny2\r\ny_");
}

TEST(FolderWalker, WalkingTwiceGivesTheSameOrder) {
    TempTree tree;
    // 30 files at the root and 30 spread over d0 to d4, six each, so a run yields 60 entries.
    for (int i = 0; i < 30; ++i) {
        // Appending, not "literal" + temporary: GCC 12 warns about that in Release (-Wrestrict).
        tree.File(std::string("f").append(std::to_string(i)).append(".txt"));
        tree.File(std::string("d").append(std::to_string(i % 5)).append("/g").append(std::to_string(i)).append(".txt"));
    }
    std::vector<std::vector<std::string>> runs;
    for (int run = 0; run < 2; ++run) {
        WalkOwner owner(tree);
        // This handler records lists as delivered instead of sorted, so the two runs compare the
        // walker's own order.
        owner.walker.FilesListed.Bind(
            [](CBaseObject* o, CBaseObject*, std::intptr_t, rg_QiaolunWenBenShuZuLei& list, const CWString&) {
                auto* self = static_cast<WalkOwner*>(o);
                self->events.push_back({"", Items(list, self->tree)}); // unsorted: the order as delivered
                return 0;
            },
            owner.receiver);
        owner.walker.WalkFolder(tree.WPath(), u"*", true, CWString(), 0, false);
        std::vector<std::string> all;
        for (const auto& event : owner.events)
            all.insert(all.end(), event.entries.begin(), event.entries.end());
        EXPECT_EQ(all.size(), 60u);
        runs.push_back(all);
    }
    EXPECT_EQ(runs[0], runs[1]);
}

TEST(FolderWalker, WalkPathsRaisesFilesPerOwnFolderThenWalksFolders) {
    TempTree tree;
    tree.File("x/a.txt");
    tree.File("y/b.jpg");
    tree.File("x/c.txt");
    tree.File("z/d.txt");
    WalkOwner owner(tree);
    // Files are grouped by their own folder in order of first appearance, so x gathers a.txt and
    // c.txt though z lies between; a missing path is raised as a file of the root, and folders are
    // walked only after every file group.
    CMStringArray paths{tree.WPath("x/a.txt"), tree.WPath("y/b.jpg"), tree.WPath("z"), tree.WPath("x/c.txt"),
                        tree.WPath("missing.txt")};
    // The patterns filter only what is listed inside folders; the named files pass as given.
    EXPECT_TRUE(owner.walker.WalkPaths(paths, u"*.txt", false, CWString()));
    ASSERT_EQ(owner.events.size(), 4u);
    EXPECT_EQ(owner.events[0].folder, "x");
    EXPECT_EQ(owner.events[0].entries, (std::vector<std::string>{"x/a.txt", "x/c.txt"}));
    EXPECT_EQ(owner.events[1].folder, "y");
    EXPECT_EQ(owner.events[1].entries, (std::vector<std::string>{"y/b.jpg"})) << "plain files are not filtered";
    EXPECT_EQ(owner.events[2].folder, "");
    EXPECT_EQ(owner.events[2].entries, (std::vector<std::string>{"missing.txt"}));
    EXPECT_EQ(owner.events[3].folder, "z");
    EXPECT_EQ(owner.events[3].entries, (std::vector<std::string>{"z/d.txt"}));
    EXPECT_TRUE(owner.prefixChecked);
}

TEST(FolderWalker, ListDetailsGivesSizesWithTheNamesDuringTheEvent) {
    TempTree tree;
    tree.File("one.txt", "1");
    tree.File("three.txt", "333");
    tree.File("sub/five.txt", "55555");
    for (const bool details : {true, false}) {
        SCOPED_TRACE(details ? "with details" : "without");
        struct Owner : CBaseObject {
            rg_QiaolunBianLiZiMuLuLei walker;
            std::map<std::string, std::int64_t> sizes;
            int withoutDetails = 0;
            CEventReceiverHandle receiver{this};
        } owner;
        // Details exist for each listed entry only while ListDetails is set; an index past the
        // list gives null.
        owner.walker.ListDetails = details;
        owner.walker.FilesListed.Bind(
            [](CBaseObject* o, CBaseObject*, std::intptr_t, rg_QiaolunWenBenShuZuLei& list, const CWString&) {
                auto* self = static_cast<Owner*>(o);
                for (std::int32_t i = 0; i < list.GetCount(); ++i) {
                    const FolderEntry* entry = self->walker.GetListedEntryDetails(i);
                    if (!entry) {
                        ++self->withoutDetails;
                        continue;
                    }
                    // The entry's name joined to the list's prefix gives the listed item, so
                    // details line up with the list index for index.
                    EXPECT_EQ(list.Prefix + entry->name, list.GetItem(i));
                    EXPECT_TRUE(entry->writeTime.IsKnown());
                    self->sizes[U(entry->name)] = entry->size;
                }
                EXPECT_EQ(self->walker.GetListedEntryDetails(list.GetCount()), nullptr);
                return 0;
            },
            owner.receiver);
        EXPECT_TRUE(owner.walker.WalkFolder(tree.WPath(), u"*.txt", true, CWString(), 0, false));
        if (details) {
            EXPECT_EQ(owner.sizes,
                      (std::map<std::string, std::int64_t>{{"five.txt", 5}, {"one.txt", 1}, {"three.txt", 3}}));
        } else {
            EXPECT_EQ(owner.withoutDetails, 3);
        }
        EXPECT_EQ(owner.walker.GetListedEntryDetails(0), nullptr) << "only while the event runs";
    }
}

TEST(FolderWalker, RaiseFilesListedReturnsTheHandlerResult) {
    TempTree tree;
    WalkOwner owner(tree);
    rg_QiaolunWenBenShuZuLei list;
    // The handler's return value, 7 from WalkOwner, is passed back, and the folder argument loses
    // its trailing '/' before the handler sees it; with nothing bound the result is 0.
    EXPECT_EQ(owner.walker.RaiseFilesListed(list, tree.WPath() + u"/"), 7);
    EXPECT_EQ(owner.events.at(0).folder, "") << "the trailing separator is dropped";
    rg_QiaolunBianLiZiMuLuLei unbound;
    EXPECT_EQ(unbound.RaiseFilesListed(list, tree.WPath()), 0);
}

class PumpSeamTest : public testing::Test {
protected:
    // The pump seam is cleared after each test so no lambda holding the test's locals outlives it.
    void TearDown() override { SetMessagePumpForTests({}); }
};

TEST_F(PumpSeamTest, WalkerDestroyedWhileMessagesArePumpedTouchesNothing) {
    TempTree tree;
    MakeWalkTree(tree);
    auto* owner = new WalkOwner(tree);
    int pumps = 0;
    // The walker pumps messages as it goes; the second pump deletes the owner, and with it the
    // walker, in the middle of WalkFolder.
    SetMessagePumpForTests([&] {
        if (++pumps == 2 && owner) {
            delete owner; // the window that holds the walker is closed by a message
            owner = nullptr;
        }
    });
    // The reference is taken before the walk; once the owner is gone the walk must end with false.
    rg_QiaolunBianLiZiMuLuLei& walker = owner->walker;
    EXPECT_FALSE(walker.WalkFolder(tree.WPath(), u"*", true, CWString(), 0, false));
    EXPECT_EQ(owner, nullptr);
}

TEST_F(PumpSeamTest, EventsOfADestroyedOwnerReachNobody) {
    TempTree tree;
    MakeWalkTree(tree);
    rg_QiaolunBianLiZiMuLuLei walker;
    struct Owner : CBaseObject {
        int* calls;
        CEventReceiverHandle receiver{this};
    };
    int calls = 0;
    auto* owner = new Owner;
    owner->calls = &calls;
    walker.FilesListed.Bind(
        [](CBaseObject* o, CBaseObject*, std::intptr_t, rg_QiaolunWenBenShuZuLei&, const CWString&) {
            ++*static_cast<Owner*>(o)->calls;
            return 0;
        },
        owner->receiver);
    // The first pump deletes the owner and removes itself; events raised afterwards find the
    // receiver gone, so only the event before that pump reaches the handler while the walk itself
    // completes.
    SetMessagePumpForTests([&] {
        delete owner;
        owner = nullptr;
        SetMessagePumpForTests({});
    });
    EXPECT_TRUE(walker.WalkFolder(tree.WPath(), u"*", true, CWString(), 0, false));
    EXPECT_EQ(calls, 1);
}

TEST(FolderWalker, GenericOperationsMoveTheFourSettingsOnly) {
    rg_QiaolunBianLiZiMuLuLei walker;
    // Defaults: not stopped, no depth limit, prefix form, files only.
    EXPECT_EQ(walker.Stopped, 0);
    EXPECT_EQ(walker.MaxDepth, 0);
    EXPECT_EQ(walker.NamesWithPrefix, 1);
    EXPECT_EQ(walker.EntryKind, 0);
    walker.Stopped = 1;
    walker.MaxDepth = 3;
    walker.NamesWithPrefix = 0;
    walker.EntryKind = 2;
    struct Sink : CBaseObject {
        CEventReceiverHandle receiver{this};
    } sink;
    walker.FilesListed.Bind(
        [](CBaseObject*, CBaseObject*, std::intptr_t, rg_QiaolunWenBenShuZuLei&, const CWString&) { return 0; },
        sink.receiver);

    // Clone and Equals cover the four settings; bindings are not cloned.
    std::unique_ptr<rg_QiaolunBianLiZiMuLuLei> clone(walker.Clone());
    EXPECT_TRUE(clone->Equals(&walker));
    EXPECT_FALSE(clone->FilesListed.IsBound());

    CMemBlock bytes;
    {
        ObjectStream writer = ObjectStream::Writer(bytes);
        walker.SaveToStream(writer);
    }
    // The stream holds the four settings in 16 bytes, and loading them gives an equal walker.
    EXPECT_EQ(bytes.GetSize(), 16);
    rg_QiaolunBianLiZiMuLuLei loaded;
    ObjectStream reader = ObjectStream::Reader(bytes);
    loaded.LoadFromStream(reader);
    EXPECT_TRUE(loaded.Equals(&walker));

    // Reset puts the settings back to their defaults and keeps the binding.
    walker.Reset();
    const rg_QiaolunBianLiZiMuLuLei fresh;
    EXPECT_TRUE(walker.Equals(&fresh));
    EXPECT_TRUE(walker.FilesListed.IsBound()) << "Reset leaves the bindings alone";
}

class DropTest : public testing::Test {
protected:
    // Saves the current hooks and installs stubs: the message box records its arguments and
    // returns answer, a main window is reported, and each title hint is recorded with its wait
    // text expected empty.
    void SetUp() override {
        saved = GetUiHooks();
        UiHooks hooks;
        hooks.ShowOwnedMessageBox = [](std::intptr_t owner, const CWString& text, const CWString& caption,
                                       unsigned type) {
            ++asked;
            lastOwner = owner;
            lastText = text;
            lastCaption = caption;
            lastType = type;
            return answer;
        };
        hooks.HasMainWindow = [] { return true; };
        hooks.SetTitleHint = [](const CWString& hint, const CWString& wait) {
            hints.push_back(hint);
            EXPECT_TRUE(wait.IsEmpty());
        };
        SetUiHooks(hooks);
        // Unless a test stops it, the clock moves on an interval at each
        // reading: every hint is due.
        SetClockForTests([this] { return now += clockStep; });
        asked = 0;
        hints.clear();
        tree.File("file0.txt");
        tree.File("A/a1.txt");
        tree.File("A/sub/s1.txt");
        tree.File("A/sub/.h.txt");
        tree.File("A/.hidden/no.txt");
        tree.File("B/b1.txt");
        // '../..' from A/sub points at the tree root, a loop the expansion must list but not
        // follow; A/.hidden is a hidden folder that is never read, and A/sub/.h.txt a hidden file
        // that is.
        tree.Link("A/sub/loop", "../..");
    }
    void TearDown() override {
        SetUiHooks(saved);
        ResetClockAndSleeperForTests();
    }

    // Drops file0.txt, A and B with owner 4242 and splits the output on CRLF; full paths are made
    // tree-relative, while main names are kept as they come.
    std::vector<std::string> Expand(std::int32_t& choice, bool mainNames, CWString patterns = u"*.*") {
        rg_QiaolunWenBenShuZuLei paths;
        paths.Append(tree.WPath("file0.txt"));
        paths.Append(tree.WPath("A"));
        paths.Append(tree.WPath("B"));
        CWString output;
        ExpandDroppedFolders(choice, paths, output, patterns, 4242, mainNames);
        std::vector<std::string> lines;
        std::string text = U(output);
        for (std::size_t start = 0;;) {
            const std::size_t end = text.find("\r\n", start);
            const std::string line = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
            lines.push_back(mainNames ? line : tree.Relative(W(line)));
            if (end == std::string::npos)
                break;
            start = end + 2;
        }
        return lines;
    }

    // Static so the captureless hook lambdas can reach them; SetUp clears asked and hints.
    static inline int answer = 0;
    static inline int asked = 0;
    static inline std::intptr_t lastOwner = 0;
    static inline CWString lastText, lastCaption;
    static inline unsigned lastType = 0;
    static inline std::vector<CWString> hints;
    UiHooks saved;
    TempTree tree;
    std::uint64_t now = 0;
    // By default every clock reading moves one progress interval, so every hint is due.
    std::uint64_t clockStep = kProgressIntervalMs;
};

TEST_F(DropTest, AnswerDecidesHowFoldersAreExpanded) {
    struct Row {
        const char* name;
        int answer;
        std::int32_t choice;
        std::vector<std::string> lines;
    };
    // Choice 0 means ask: answer 2 (Cancel) gives choice 3, 6 (Yes) gives 1 and 7 (No) gives 2, as
    // the row names say.
    const Row rows[] = {
        {"Cancel keeps the files and skips the folders", 2, 3, {"file0.txt"}},
        {"Yes adds the files lying directly in the folders", 6, 1, {"file0.txt", "A/a1.txt", "B/b1.txt"}},
        {"No adds both trees, own files first, links as entries, loops ending",
         7,
         2,
         {"file0.txt", "A/a1.txt", "A/sub/.h.txt", "A/sub/loop", "A/sub/s1.txt", "B/b1.txt"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        answer = row.answer;
        asked = 0;
        hints.clear();
        std::int32_t choice = 0;
        EXPECT_EQ(Expand(choice, false), row.lines);
        EXPECT_EQ(choice, row.choice);
        EXPECT_EQ(asked, 1) << "asked once for both folders";
        EXPECT_EQ(lastOwner, 4242);
        EXPECT_EQ(lastCaption, CWString(u"信息:"));
        EXPECT_EQ(lastText,
                  CWString(u"你的拖放中存在目录，请选择操作：\r\n\r\n选【是】读取目录下的文件\r\n选【否】读取目录"
                           u"及子目录下文件\r\n选【取消】忽略目录"));
        EXPECT_EQ(lastType, 0x23u) << "Yes, No, Cancel with the question icon";
        // Only the whole-tree choice reads sub-folders, and it hints each folder it reads: A,
        // A/sub and B, never A/.hidden.
        if (row.choice == 2) {
            EXPECT_EQ(hints, (std::vector<CWString>{u"正在读取子目录：" + tree.WPath("A"),
                                                    u"正在读取子目录：" + tree.WPath("A/sub"),
                                                    u"正在读取子目录：" + tree.WPath("B")}));
        } else {
            EXPECT_TRUE(hints.empty());
        }
    }
}

TEST_F(DropTest, SubfolderHintsComeAtTheReportersRate) {
    // With the clock standing still the reporter lets the first hint through and holds back the
    // rest within the same interval.
    clockStep = 0; // the whole expansion within one interval
    answer = 7;
    std::int32_t choice = 0;
    Expand(choice, false);
    EXPECT_EQ(hints, (std::vector<CWString>{u"正在读取子目录：" + tree.WPath("A")})) << "the first folder only";
}

TEST_F(DropTest, ChoiceGivenBeforehandAsksNothingAndMainNamesDropTheFolders) {
    // A nonzero choice is used as given without asking; with main names the lines are bare names,
    // and the folders A and B themselves do not appear.
    std::int32_t choice = 1;
    EXPECT_EQ(Expand(choice, true), (std::vector<std::string>{"file0", "a1", "b1"}));
    EXPECT_EQ(asked, 0);
    EXPECT_EQ(choice, 1);
}

} // namespace
