#pragma once
// Private: the Qt file dialog behind the Show*FileDialog functions, built
// apart from running it so tests can look at what a user would meet.

#include "base/CWString.h"
#include "base/ui/Dialogs.h"

#include <QStringList>

#include <memory>

class QFileDialog;
class QWidget;

namespace rg_ui::detail {

enum class FileDialogKind { Open, Save, Folder };

// Qt's own file dialog offers Rename and Delete on the names it lists, and its
// delete question reads the name as rich text (an <img> naming a FIFO freezes
// the window, markup fakes the question). A dialog that picks a file needs
// neither: both are taken away, with their Delete key and in-place editing.
void TakeAwayFileActions(QFileDialog& dialog);
// Qt's overwrite question is switched off here (rich text again); the
// caller asks OverwriteQuestion through the plain-text message box. A chosen
// file or folder that is not there the dialog itself says in that box, and
// Qt's own accept, which would look again and warn in its own box, never
// runs on a choice; nor does the look-in box's own "not found" warning.
std::unique_ptr<QFileDialog> BuildFileDialog(QWidget* parent, const FileDialogOptions& options, FileDialogKind kind);
// Runs a dialog BuildFileDialog made: the paths it looked at when it was
// accepted, nothing when it was cancelled.
QStringList RunFileDialog(QFileDialog& dialog);
// "<name> 已存在。\r\n要替换它吗？"; for a link to a file, the file it comes
// to, which a save replaces, is named. `named` is what the name holds.
CWString OverwriteQuestion(const CWString& path, const NamedFile& named);
// ShowSaveFileDialog past its test script: the dialog, then the overwrite
// question for a name that is taken in any form ("否" shows the dialog again).
// `chosen` (optional) learns what the question was asked about.
CWString RunSaveFileDialog(QWidget* parent, const CWinControl* owner, const FileDialogOptions& options,
                           NamedFile* chosen = nullptr);

} // namespace rg_ui::detail
