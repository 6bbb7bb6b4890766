#pragma once
// What the road tests share beside the driver: their waits, where a control
// of the unshown probe window lies in its top-level window, the files of a
// folder, and typing into the program's edit boxes and reading them back
// through the clipboard.

#include "tests/road/RoadDriver.h"

#include <filesystem>
#include <map>
#include <string>

class CWinControl;

namespace road {

constexpr int kStartMs = 60000; // a sanitizer build starts slowly on a busy machine
constexpr int kWaitMs = 45000;

// Readies this process to make unshown copies of the program's windows (the
// probes that tell where their controls are) with `probeFolder` as their
// program folder and settings there; message boxes and the opener are
// scripted, and the scale is 1 (the server runs at 96 dpi).
void SetUpProbes(const std::filesystem::path& probeFolder);
// Undoes SetUpProbes.
void TearDownProbes();
// A control's rectangle in its top-level window's client pixels.
Rect InWindow(const CWinControl& control);
// The regular files directly in a folder: name -> bytes.
std::map<std::string, std::string> FolderFiles(const std::filesystem::path& folder);
// Presses `keys` until the clipboard holds `want` (the program may copy after
// the first look) or the deadline passed; the last text seen.
std::string CopiedAfter(const std::string& keys, const std::string& want, int timeoutMs = kWaitMs);
// Replaces the text of the edit box at `r` (in the window whose client area
// is at `frame`) by typing, "\n" pressing Return, and reads it back through
// its copy. xdotool types a character missing from the keyboard map through
// a key it remaps for the moment; should the program look the key up after
// the map changed back, another character arrives: the text is then typed
// again.
std::string TypeIntoEdit(const Rect& frame, const Rect& r, const std::string& text);

} // namespace road
