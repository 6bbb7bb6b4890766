#pragma once
// Private: tooltips are plain text. Qt would show a text that looks like
// markup ("<b>", "&amp;") as rich text, so such a text is escaped first; it
// may come from outside (the banner's fetched news text).

#include <QString>
#include <QTextDocument>

namespace rg_ui::detail {

inline QString PlainTooltip(const QString& text) {
    return Qt::mightBeRichText(text) ? Qt::convertFromPlainText(text, Qt::WhiteSpacePre) : text;
}

} // namespace rg_ui::detail
