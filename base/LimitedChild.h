#pragma once
// Runs one of the program's helper programs on bytes it gets on its standard
// input, under hard limits set before it reads a byte: CPU time and address
// space (the kernel ends it past them), no file it could make grow, no core
// file, few descriptors, and a wall clock after which it is killed. It gets
// no descriptor of ours: its standard input, output and error are pipes of
// its own, all else is closed, and it runs in a session of its own, without
// a controlling terminal. These limits do not keep it from creating,
// truncating, removing or renaming files, nor from reaching other programs:
// a helper that handles data from outside confines itself too
// (base/Confinement.h). What it writes on its standard output comes back,
// and the start of what it writes on its standard error. Every kill reaches
// it by its pidfd, whatever group it moved to, and its process group. The
// helper dies with the thread that started it, and a stopper kills it at
// once from any other thread; a killed child is reaped without anybody
// waiting for it.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

struct ChildLimits {
    // No less than the wall clock: a busy machine stretches a short run's CPU
    // time several fold, and the wall clock already bounds a single thread.
    int CpuSeconds = 2;
    std::size_t AddressSpaceBytes = std::size_t{256} << 20;
    int WallMilliseconds = 2000;
    // More output than this is not read: the child is killed.
    std::size_t MaxOutputBytes = 0;
    // What it writes on its standard error is kept up to this; the rest is
    // read and dropped.
    std::size_t MaxMessageBytes = 4096;
};

enum class ChildEnding {
    NotStarted,    // no program, no process, or stopped before it started
    Exited,        // by its own exit; ExitCode tells how
    Signalled,     // by a signal it did not get from us (the CPU limit's SIGXCPU among them)
    WallClock,     // killed: it outlived its wall clock
    TooMuchOutput, // killed: it wrote more than it may
    Stopped,       // killed: its stopper was used; what it wrote before is kept
};

struct ChildRun {
    ChildEnding Ending = ChildEnding::NotStarted;
    int ExitCode = -1;
    std::vector<std::uint8_t> Output;
    std::string Messages; // the start of its standard error
};

// Lets one thread kill the child another thread runs. Once stopped it stays
// stopped: a run that has not started yet never starts.
class ChildStopper {
public:
    ChildStopper();
    ~ChildStopper();
    ChildStopper(const ChildStopper&) = delete;
    ChildStopper& operator=(const ChildStopper&) = delete;

    void Stop() noexcept;
    bool IsStopped() const noexcept;

    struct State;

private:
    friend ChildRun RunLimitedChild(const std::string&, const std::vector<std::string>&,
                                    const std::vector<std::string>&, std::span<const std::uint8_t>, const ChildLimits&,
                                    ChildStopper*);
    std::unique_ptr<State> m_state;
};

// Runs `program` (an absolute path; never looked up in PATH) with `arguments`
// (after its own name) and exactly `environment` ("NAME=value" each), the
// input on its standard input.
// Returns when it ended, was killed, or could not start.
ChildRun RunLimitedChild(const std::string& program, const std::vector<std::string>& arguments,
                         const std::vector<std::string>& environment, std::span<const std::uint8_t> input,
                         const ChildLimits& limits, ChildStopper* stopper = nullptr);

// The helper program `name` beside the running executable (found through
// /proc/self/exe, never through PATH or a setting).
std::string HelperProgramPath(const std::string& name);
// Test seam: helper programs are looked for in `folder`; empty restores the
// executable's folder.
void SetHelperProgramFolderForTests(const std::string& folder);

// The address space this process holds (VmSize), in bytes.
std::size_t AddressSpaceInUse();
// Under a tight address-space cap, a thread would reserve a malloc arena of
// 64 MiB and a stack of 8 MiB: address space, not memory it uses, yet enough
// for it not to start (and Qt then waits for ever on work given to it).
// Threads started after this share the main arena and get a small stack.
void KeepThreadsSmall();
// For a helper's first steps: caps its own address space at `bytes`. A
// sanitizer runtime reserves terabytes of shadow before main; there the cap
// counts on top of what the process already holds.
bool LimitOwnAddressSpace(std::size_t bytes);

// Test seam: called on any thread with what became of each child once it was
// reaped: how it ended and the CPU time it used.
struct ChildEnd {
    int Pid = 0;
    ChildEnding Ending = ChildEnding::NotStarted;
    int ExitCode = -1;
    int Signal = 0;
    double CpuSeconds = 0;
};
void SetChildEndObserverForTests(std::function<void(const ChildEnd&)> observer);
// Test seam: called on the starting thread with each child's process id once
// it runs, before its wall clock starts.
void SetChildStartObserverForTests(std::function<void(int pid)> observer);
// Test seam: called on the stopping thread with the child's process id (0
// when none runs) once a stopper killed it, before the run is woken.
void SetChildStopObserverForTests(std::function<void(int pid)> observer);
// Setting any observer waits for the calls of any in progress: once it
// returns, the observer it replaced is no longer running.
//
// Test seam: children are watched and killed as on a kernel without pidfds.
void SetPidfdOffForTests(bool off);
