#pragma once
// Every call that reaches a file by its name, made while a FileSteps is armed
// with a name below its world, is one step of the act under test; a test can
// do something (another user's swap) just before a given step. The calls are
// caught at link time (-Wl,--wrap, see rg_use_file_steps), so the program's
// own code runs unchanged.
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include <sys/types.h>

namespace test_support {

class FileSteps {
public:
    // Counts the steps whose name lies in `world` (a native absolute path).
    explicit FileSteps(std::string world);
    ~FileSteps();
    FileSteps(const FileSteps&) = delete;
    FileSteps& operator=(const FileSteps&) = delete;

    // Runs `before` once, on the thread about to take step `step` (from 1),
    // before that step is taken.
    void Before(int step, std::function<void()> before);
    // Counts no more steps (the check after an act makes calls of its own).
    void Disarm();
    // Steps taken so far.
    int Taken() const;
    // Steps taken so far by the call `call` ("fstatat", "" for any) on a
    // name `which` accepts (the native path the call named; both, joined by
    // " -> ", for a rename).
    int Taken(std::string_view call, const std::function<bool(std::string_view name)>& which) const;
    // `before` ran: the act took at least that many steps.
    bool Reached() const;
    // The calls taken, one line each ("openat /w/team/sub"), for a failure's text.
    std::string Calls() const;

    // The armed FileSteps' bookkeeping for a call on `path` (called by the wrappers).
    static void Step(const char* call, const std::string& path);

private:
    void Take(const char* call, const std::string& path);

    std::string m_world;
    mutable std::mutex m_mutex;
    int m_taken = 0;
    int m_at = 0;
    bool m_reached = false;
    std::function<void()> m_before;
    std::vector<std::string> m_calls; // "<step> <call> <name>", one a step
};

// Another user's hands: a child process of its own uid (kOtherUser of
// OtherUser.h) that, when asked, moves an entry of a shared folder aside
// ("<path>.old") and puts its own link to `target` at its name, renames
// another entry of that folder to its name, or removes an entry. The child
// makes no allocation, as a child of a process with threads may not.
class OtherUsersLinks {
public:
    explicit OtherUsersLinks(uid_t uid);
    ~OtherUsersLinks();
    OtherUsersLinks(const OtherUsersLinks&) = delete;
    OtherUsersLinks& operator=(const OtherUsersLinks&) = delete;

    // Swaps `path` for the other user's link to `target`; false when the
    // other user could not (the answer comes back before this returns).
    bool Swap(const std::string& path, const std::string& target);
    // Moves `path` aside ("<path>.old") when something is there, then
    // renames `from` (an entry of the same folder, such as the user's own
    // private folder, which the other user may rename but never remove) to
    // `path`; false when the other user could not.
    bool RenameInto(const std::string& path, const std::string& from);
    // Removes `path`: a file, a link or an empty folder; false when the
    // other user could not.
    bool Remove(const std::string& path);

private:
    bool Ask(char kind, const std::string& path, const std::string& target);

    pid_t m_child = -1;
    int m_ask = -1;
    int m_answer = -1;
};

// The other user's doing seen at the name itself, not taken on their word
// (a fixture whose other user does nothing and says done would let every
// check of a run pass): `path` is now a link to `target` and what it held
// is aside at "<path>.old", as Swap leaves it; `path` is now the entry
// `inode`, as RenameInto leaves it. Neither look is a step.
bool LinkSeenAt(const std::string& path, const std::string& target);
bool EntrySeenAt(const std::string& path, ino_t inode);
// The inode number of the entry `path` (links not followed), 0 when there
// is none; not a step.
ino_t InodeAt(const std::string& path);

// Frees the number of the other user's entry `path` and puts at its name a
// folder of the user's that took it, as another user of a shared folder that
// is not sticky can, with no race to win: the other user removes `path`
// (after `inside`, the names below it, deepest first); the user makes
// folders beside it ("<path>.mine", "<path>.mine-1", ...) until one has the
// number freed, which a disk like ext4 gives to the next entry made there,
// and removes the others; `fill` puts the user's files in it; then the
// other user renames it to `path`. The user's folders are made once the
// clock has passed the old entry's birth time, so theirs differs, as it
// would in use. The folder's inode number, 0 when no folder took the number
// (or a step failed); `why` says what went wrong.
ino_t PutNumberTakerAt(OtherUsersLinks& other, const std::string& path, const std::vector<std::string>& inside,
                       const std::function<void(const std::string& folder)>& fill, std::string& why);

// The path of the first entry of `folder` whose name starts with `prefix`
// (a hidden name an act has just taken, such as ".~yimingfang-remove-"), or
// "" when there is none.
std::string EntryStartingWith(const std::string& folder, const std::string& prefix);

// Runs an act once for each step it takes: `build` makes a fresh world
// before each run, `act` runs with `swap` done just before step k (k = 1, 2,
// ...), `check` looks at the outcome (k, and whether the swap happened).
// Ends with the first run whose act took fewer than k steps, or at `limit`
// runs. The number of runs.
int RunAtEveryStep(const std::string& world, const std::function<void()>& build, const std::function<void()>& act,
                   const std::function<void()>& swap, const std::function<void(int step, bool swapped)>& check,
                   int limit = 400);
// The same, with the run's steps (their calls, for a failure's text) at the check.
int RunAtEveryStep(const std::string& world, const std::function<void()>& build, const std::function<void()>& act,
                   const std::function<void()>& swap,
                   const std::function<void(int step, bool swapped, const FileSteps& steps)>& check, int limit = 400);

} // namespace test_support
