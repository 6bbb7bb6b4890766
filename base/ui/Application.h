#pragma once
// The application object: owns the platform's GUI state for the run.

namespace rg_ui {

// Runs a placeholder window until it is closed; returns the exit code.
int RunPlaceholderWindow(int argc, char** argv);

}  // namespace rg_ui
