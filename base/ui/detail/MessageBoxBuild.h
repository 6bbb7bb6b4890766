#pragma once
// Private: the Qt box behind ShowMessageBox, built apart from showing it so
// tests can look at what a user would see without a modal loop.

#include "base/CWString.h"

#include <memory>

class QMessageBox;
class QWidget;

namespace rg_ui::detail {

// The box's text is plain text: it holds names and paths, and Qt's guessed
// rich text would load an <img> it names (a FIFO freezes the window) or let
// markup fake what a delete question says. What a name could hide is spelt
// out (base/ShownName.h): all of it in the caption, all but the text's own
// line breaks in the text, so a name cannot pass for another.
std::unique_ptr<QMessageBox> BuildMessageBox(QWidget* parent, const CWString& text, const CWString& caption,
                                             unsigned type);

} // namespace rg_ui::detail
