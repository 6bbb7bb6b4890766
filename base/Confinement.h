#pragma once
// What a helper that handles data from outside does first, before it reads
// a byte of it. Its system calls become a list of those that decoding and
// drawing need, each for reasons named beside it; every other call does not
// exist for it: no socket by any route (io_uring among them), no new process
// or program (threads stay), no signal but to itself, no change of its
// process group, session or death signal, no terminal request. Its files
// become what drawing reads: libraries, plugins and fonts, read only;
// nothing may be written, made, removed or renamed anywhere, and nothing
// else may be opened (not the user's files, not the system's settings). It
// holds for the rest of the process's life, and for root too. The call list
// alone holds sockets, signals and groups shut, so the promise is the same
// whatever Landlock version the kernel offers.

#include <string>

struct Confined {
    bool Done = false;
    std::string Failure; // why not, for the log
    explicit operator bool() const { return Done; }
};

// Fails when the kernel cannot give it all (no Landlock, no seccomp, a
// processor the call list does not know): the caller then must not go on
// with the data.
Confined ConfineToReading();

// The Landlock ABI version the kernel offers (0: none).
int KernelLandlockAbi();
// Test seam: confinement uses at most this Landlock ABI version, as an older
// kernel would (0: the kernel's own). It only ever lowers it.
void SetLandlockAbiCeilingForTests(int abi);
