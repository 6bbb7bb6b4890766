#pragma once
// What a helper that handles data from outside does first, before it reads
// a byte of it: it takes from itself every way to change a file (create,
// write, truncate, remove, rename, make a folder or a device node), to reach
// another program (sockets, TCP, abstract sockets, signals to processes
// other than its own) and to start a program or process of its own
// (threads stay). Reading files stays: its libraries and fonts are loaded
// as it goes. It holds for the rest of the process's life, and for root too.

// False when the kernel cannot do it all (too old, or switched off): the
// caller then must not go on with the data.
bool ConfineToReading();
