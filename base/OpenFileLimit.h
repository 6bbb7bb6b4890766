#pragma once
// A folder walk holds a descriptor for each level it is in: a read of a
// tree a thousand levels deep needs more than the soft limit of open files
// most sessions start with (1,024, kept for programs that use select(),
// which this one does not).

// Raises this process's soft limit of open files to its hard limit, as
// programs that hold many descriptors do at start. False when it stays lower.
bool RaiseOpenFileLimit() noexcept;
