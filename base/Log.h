#pragma once
// A line in the program's log (Qt's message log, standard error unless a
// handler takes it) for what the program drops quietly: no box, no hint.

#include <string_view>

// `category` names the subsystem ("rg.mainwindow"); it must be a literal.
void LogWarning(const char* category, std::string_view text);
