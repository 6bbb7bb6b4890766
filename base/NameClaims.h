#pragma once
// Where a file system neither renames without replacing nor makes a second
// link (FAT through FUSE), a move claims the new name first with an empty
// file of its own and then renames over that file only. A run killed between
// the two steps would leave that empty file under a real name, the file
// itself still at its old one. So each claim is noted in a file of the
// user's folder (GetUserFolder) for as long as it stands: before it is made
// (the folder, the name, the entry that moves and the time), and once it is
// made (what tells it apart: its device, inode number, kind, size and time).
// A later run removes, of the claims a run that is gone left noted, only
// those still at their name, empty, and provably the claim as noted, while
// the entry that was to move is still where it was, as it was; anything
// else at a noted name stays. (NameClaims.cpp)

#include "base/CWString.h"
#include "base/FileSystemPrivate.h"

#include <functional>
#include <string>

#include <sys/stat.h>

// Removes what runs of this program that are gone (killed) left of their
// claims, as said above, and of their partial copies (PartialCopyNote,
// CopyTreeNote), puts back what their removals for good left hidden
// (RemovalNote), and drops
// their notes. Runs at the program's start,
// before a folder moves entry by entry and before the first claim of a run.
// Notes of a run that still goes, or of another machine, are left alone.
void SweepNameClaimsOfEndedRuns();

// The points of a claim a test may stop a run at (by killing it).
enum class ClaimStep {
    Noted,      // the folder, the name and the entry that moves are noted; no claim made yet
    Made,       // the empty file is made, what tells it apart not noted yet
    Identified, // that is noted too; nothing renamed over it yet
    RenamedOver // the entry renamed over it; the note not dropped yet
};
// Test seam: `hook` runs at each of those points with the claimed name's path.
void SetClaimStepsForTests(std::function<void(ClaimStep step, const CWString& target)> hook);

namespace rg_fs_detail {

// The note of one claim of toDir/to for the entry fromDir/from (`source` is
// what a look at it saw). Made before the claim; dropped when it goes out
// of scope, once the entry was renamed over the claim or the claim removed.
// Where no note can be written (no user folder, no /proc), the claim goes on
// unnoted.
class NameClaimNote {
public:
    NameClaimNote(int fromDir, const char* from, const struct stat& source, int toDir, const char* to);
    // The claim of toDir/to that a copy of the open file `in` (`source`, on
    // another file system or the same) is written into: a run killed while
    // it writes leaves part of the file at the name. The sweep removes it
    // while the source is still as it was and the claim holds nothing but
    // the source's first bytes, read past any cache; anything else stays.
    NameClaimNote(int in, const struct stat& source, int toDir, const char* to);
    ~NameClaimNote();
    NameClaimNote(const NameClaimNote&) = delete;
    NameClaimNote& operator=(const NameClaimNote&) = delete;

    // The claim is made: `claim` is what its descriptor shows.
    void Made(const struct stat& claim);
    // The entry took the claimed name (a copy: is written whole).
    void RenamedOver();
    // The claim may still stand and could not be removed as this run's: the
    // note stays for the sweep of the next start.
    void Keep();

private:
    std::string m_note; // the note's path, "" when none was written
    std::string m_target;
    int m_fd = -1;
};

// 0 while the claim made at toDir/to (`made`: what its descriptor showed once
// made) is still there as made: the same entry, a regular file of the size it
// was made with, looked at past any cache (a FUSE daemon answers itself).
// Asked right before an entry is renamed over it: a program may open the
// name and write meanwhile, and what it wrote is the user's. EEXIST when the
// name holds anything else by then (the claim written to, or another entry),
// or the look's errno. fusefat numbers an entry anew once the kernel has
// forgotten it: asked while the claim is still held open, its number holds.
int ClaimAsMade(int toDir, const char* to, const struct stat& made);

// The note of a move's copy onto another file system, made under the hidden
// name toDir/temp (kCopyTempKind) from the entry fromDir/from (`source`):
// written before the copy begins, dropped when it goes out of scope, once
// the copy took its name or went. Where files keep no marks (FAT) it alone
// tells a killed run's partial copy from anything else at such a name: the
// sweep above removes, of a run that is gone, the entry at the noted name
// only while it is provably that copy: on the noted file system, of the
// source's kind, holding nothing the source (still where it was) does not
// hold by name and kind, no file larger than the source's, and, while it
// was still being made, changed since the note on that file system's clock.
// A source another program renamed away within its folder is found there by
// its inode number (where kept), size and time: the copy then goes only
// while each of its files holds the bytes its source's begins with.
// A folder given its name entry by entry (a FAT stick through FUSE) leaves
// two pieces when killed: the folder made at the new name and the copy.
// Both go while, together, they hold just what the note says the copy held
// once made (Copied), each entry in one of them, and nothing the source does
// not; the source stays whole. Otherwise the copy alone goes, and the folder
// at the new name stays as it is.
class PartialCopyNote {
public:
    // `atItsName`: the copy is made at the name it keeps (a folder onto a
    // stick that loses entries as it renames), so the sweep also reads each
    // file there against its source and removes only what it so proved.
    PartialCopyNote(int fromDir, const char* from, const struct stat& source, int toDir, const char* temp,
                    bool atItsName = false);
    ~PartialCopyNote();
    PartialCopyNote(const PartialCopyNote&) = delete;
    PartialCopyNote& operator=(const PartialCopyNote&) = delete;

    // The copy is whole, holding what `taken` says: its entries and bytes.
    void Copied(const CopiedEntry& taken);

private:
    friend void CopyTakesItsNameIn(const char* from, int toDir, const char* to);
    std::string m_note;
    std::string m_temp; // the copy's hidden name
    int m_fd = -1;
    PartialCopyNote* m_outer = nullptr;
};

// The folder toDir/to was just made for the copy `from` of this thread's
// PartialCopyNote, to move its entries into one by one: noted, so that a
// run killed meanwhile leaves no two pieces (see above).
void CopyTakesItsNameIn(const char* from, int toDir, const char* to);

// The note of a removal for good that takes the entry dirFd/name (`entry`)
// out of reach under the hidden name dirFd/hidden (kRemoveTempKind) first:
// written before the rename, dropped when it goes out of scope, once the
// entry went or was put back. A run killed in between leaves what was not
// removed yet under that name; the sweep above puts it back at `name`, or a
// free numbered name beside it (PutBackAt), unless it is provably another
// entry: on another file system, of another kind, another inode number
// (where kept), birth time or generation (where both were read). A move's own
// copy that goes again (RemovingOwnCopy) is removed instead, the source it
// was made from staying whole, but only where it is provably that copy: by
// its birth time or generation, or where neither tells (FUSE), by holding
// what its source holds; what nothing proves goes back to the copy's name
// (or beside it), and the log says so. A rename aside that goes entry by
// entry, or claims the hidden name first (a FAT stick through FUSE), leaves
// the rest of that copy at its own name when killed: that goes too, while it
// is of the noted kind, on the noted file system, with the time noted, and
// mirrors part of the source where the note found it then, each file whole
// with its source's bytes; else it stays.
class RemovalNote {
public:
    RemovalNote(int dirFd, const std::string& name, const EntryStat& entry, const std::string& hidden);
    ~RemovalNote();
    RemovalNote(const RemovalNote&) = delete;
    RemovalNote& operator=(const RemovalNote&) = delete;

private:
    std::string m_note;
    int m_fd = -1;
};

// The note of a copy of a folder under its own names, made at toDir/to
// (`made`): each file is written under a hidden name of its own
// (kCopyTempKind, marked with that name) before it takes its real one, so a
// run killed part way leaves one inside the folder, where no later copy
// into the target folder looks. Written once the folder is made, dropped
// when the copy ends. The sweep above looks through that folder, while it
// is the one noted (on the noted file system, its inode number where kept),
// never following a link nor entering a mount, and removes of what a copy
// of a run that is gone left there what carries its own name as its mark
// (RemoveDeadCopiesIn): where files keep no marks, nothing.
class CopyTreeNote {
public:
    CopyTreeNote(int toDir, const char* to, const struct stat& made);
    ~CopyTreeNote();
    CopyTreeNote(const CopyTreeNote&) = delete;
    CopyTreeNote& operator=(const CopyTreeNote&) = delete;

private:
    std::string m_note;
    int m_fd = -1;
};

// The note of a folder moved to another file system, whose copy took the
// name toDir/to (`copy`), as its source fromDir/from (`source`) is emptied
// at its name: each file there goes under a hidden name of its own
// (kRemoveTempKind) first, where inode numbers are kept, and a run killed
// in between leaves it there. Written before the removal begins, dropped
// when it ends. The sweep above removes such a file of a run that is gone
// while the source and the copy are still the ones noted (their file
// systems and inode numbers, where kept) and the copy holds, at the same
// place, a file of the same bytes whose name the source no longer has:
// what the move took, whole at the new name. Anything else stays.
class MovedTreeNote {
public:
    MovedTreeNote(int fromDir, const char* from, const struct stat& source, int toDir, const char* to,
                  const struct stat& copy);
    ~MovedTreeNote();
    MovedTreeNote(const MovedTreeNote&) = delete;
    MovedTreeNote& operator=(const MovedTreeNote&) = delete;

private:
    std::string m_note;
    int m_fd = -1;
};

// The folder dirFd/name holds nothing but entries its source (the open
// folder `source`) holds by name and kind, each file no larger than its
// source's and the same bytes as its first ones, read past no budget.
bool HoldsOnlyCopiesOf(int dirFd, const char* name, int source);

// While one stands on a thread, the removals for good it makes remove a
// move's own copy (see RemovalNote) of the entry `source` holds (O_PATH),
// wherever that is by then.
class RemovingOwnCopy {
public:
    explicit RemovingOwnCopy(int source);
    ~RemovingOwnCopy();
    RemovingOwnCopy(const RemovingOwnCopy&) = delete;
    RemovingOwnCopy& operator=(const RemovingOwnCopy&) = delete;

private:
    friend class RemovalNote;
    std::string m_from; // the note's line naming the source, "" when there is none
    RemovingOwnCopy* m_outer = nullptr;
};

} // namespace rg_fs_detail
