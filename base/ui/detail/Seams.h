#pragma once
// Private: how the dialogs and the opener consult the test seams. Each gives
// the scripted answer while its script is on; `forceAnswer` (no screen to
// show a dialog on) makes it answer and record even without a script.

#include "base/CWString.h"

#include <optional>
#include <vector>

class CWinControl;

namespace rg_ui::detail {

// `owner`: the window the box would belong to, kept with the record.
std::optional<int> ScriptedMessageBox(const CWString& text, const CWString& caption, unsigned type, int fallback,
                                      bool forceAnswer, const CWinControl* owner = nullptr);
// `folder`: where the dialog would open, kept with the record.
std::optional<std::vector<CWString>> ScriptedFileDialog(bool save, const CWString& title, const CWString& filter,
                                                        bool forceAnswer, const CWString& folder = CWString());
std::optional<CWString> ScriptedFontDialog(bool forceAnswer);
std::optional<CWString> ScriptedPrintDialog(bool forceAnswer);
// The opener's scripted result when the call was recorded (and must not open
// anything).
std::optional<int> RecordedInsteadOfOpening(const CWString& file, const CWString& parameters);
// The test's hook of SetAfterSaveChoiceForTests, if any.
void AfterSaveChoice(const CWString& path);
// No screen a user could answer a dialog on (offscreen or minimal platform).
bool IsScreenless();

} // namespace rg_ui::detail
