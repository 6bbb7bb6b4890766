#pragma once
// Listing one folder through a "|"-separated list of name patterns, telling
// whether a folder has sub-folders, and turning dropped paths into a list of
// files. Hidden files are listed; hidden sub-folders never are. Links to
// folders are entries like files and are never descended into.
//
// These run on the caller's (user-interface) thread and process its pending
// messages while they work: after every 5000 entries of one listing, and
// at the start of each level of ExpandDroppedFolders.

#include "base/FileSystem.h"
#include "base/FolderHandle.h"
#include "base/Sets.h"
#include "core/rg_QiaolunWenBenShuZuLei.h"

#include <cstdint>
#include <vector>

// Lists the files (or, with `folders`, the sub-folders) of `folder` that
// match the pattern list into `output`, which is emptied first unless
// `append`. In prefix form the output's Prefix is the folder with a trailing
// "/" and items are bare names; otherwise items are full paths. A name that
// several patterns match is listed once, with the first pattern it matches.
// Returns the output's item count; 0 and no change for an empty folder text.
// `identity`, when given, receives the identity of the folder the names were
// read from (zeros when none was read).
std::int32_t ListFolder(const CWString& folder, const CWString& patterns, rg_QiaolunWenBenShuZuLei& output,
                        bool folders, bool append, bool prefixForm, FileIdentity* identity = nullptr);

// One pattern: appends the matching files in listing order. With
// `skipDuplicates` a name already in `seen` (compared exactly) is skipped and
// every listed name is added to it. A folder that cannot be read leaves the
// output as it is (its Prefix is set all the same in prefix form).
std::int32_t ListFilesByPattern(const CWString& folder, const CWString& pattern, rg_QiaolunWenBenShuZuLei& output,
                                bool prefixForm, bool skipDuplicates, rg_ZiJieJiMoXuHaXiJi& seen);
// The same for sub-folders that are not hidden.
std::int32_t ListSubfoldersByPattern(const CWString& folder, const CWString& pattern, rg_QiaolunWenBenShuZuLei& output,
                                     bool prefixForm, bool skipDuplicates, rg_ZiJieJiMoXuHaXiJi& seen);

// The folder has at least one sub-folder that is not hidden.
bool HasSubfolders(const CWString& folder);

// A sub-folder of a held folder as its listing showed it: what a later open
// from the held folder (FolderHandle::OpenEntry) checks is still at its name.
struct ListedSubfolder {
    CWString name;
    FileIdentity identity; // zeros when the name was gone by the time it was looked at
};
// Appends the visible sub-folders of the held `folder` (real folders, never
// links, not hidden) to `subfolders` in listing order, each with its
// identity read from the folder without following a link. A folder that
// cannot be read adds none; the result says why. Messages are processed as
// ListFolder processes them.
FileResult ListHeldSubfolders(const FolderHandle& folder, std::vector<ListedSubfolder>& subfolders);
// The same for a listing of the held `folder` read already (`entries`, whose
// names are moved out).
void AppendVisibleSubfolders(const FolderHandle& folder, std::vector<FolderEntry>& entries,
                             std::vector<ListedSubfolder>& subfolders);

// Appends the dropped paths to `output`, "\r\n" between items (or their main
// names with `mainNames`). Folders among them are expanded per `dropChoice`:
// 0 asks once (a message box owned by `ownerWindow`) and keeps the answer,
// 1 their own files, 2 their whole trees (each folder's files before those
// of its sub-folders), 3 skips them. A dropped link to a folder counts as the
// folder; links met inside are listed as entries, never followed, and a
// folder met twice (a bind mount looping back) is expanded once. Each folder
// below a dropped one is opened from the folder that listed it, only while
// it is still the folder listed there: one swapped since (for a link to
// someone's private folder, say) adds nothing, as does one that cannot be
// read.
void ExpandDroppedFolders(std::int32_t& dropChoice, const rg_QiaolunWenBenShuZuLei& paths, CWString& output,
                          const CWString& patterns, std::intptr_t ownerWindow, bool mainNames);
