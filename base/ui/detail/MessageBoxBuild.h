#pragma once
// Private: the Qt box behind ShowMessageBox, built apart from showing it so
// tests can look at what a user would see without a modal loop.

#include "base/CWString.h"

#include <memory>
#include <vector>

class QFont;
class QMessageBox;
class QString;
class QWidget;

namespace rg_ui::detail {

// The box's text is plain text: it holds names and paths, and Qt's guessed
// rich text would load an <img> it names (a FIFO freezes the window) or let
// markup fake what a delete question says. What a name could hide is spelt
// out (base/ShownName.h): all of it in the caption, all but the text's own
// line breaks in the text, so a name cannot pass for another.
//
// The box never breaks a line of its own accord: a name decides where its
// own characters fall, so a break inside or after it would put what it wants
// at the start of a line, where it passes for the program's own words (a
// name of spaces then "(空文件夹，删除不影响任何文件)"), or cut a reason off
// its file. Each line of the text is one line in the box; one too wide for
// the widest box the screen takes is shortened (FittedBoxText).
// `buttonTexts` caption the buttons in the type's order (empty: the usual).
std::unique_ptr<QMessageBox> BuildMessageBox(QWidget* parent, const CWString& text, const CWString& caption,
                                             unsigned type, const std::vector<CWString>& buttonTexts = {});

// `text` with each of its lines ("\n" or "\r\n") at most `width` pixels in
// `font`: a wider line keeps whole characters from its start up to a third
// of the width and from its end the rest, with "…" between. The start holds
// the program's words, the end a file's name and its reason.
QString FittedBoxText(const QString& text, const QFont& font, int width);

} // namespace rg_ui::detail
