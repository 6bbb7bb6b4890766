#pragma once
// Private: tooltips are plain text. Qt would show a text that looks like
// markup ("<b>", "&amp;") as rich text, so such a text is escaped first; it
// may come from outside (the banner's fetched news text). A name in it shows
// its hidden characters spelt out (base/ShownName.h).

#include "base/CWString.h"
#include "base/ShownName.h"
#include "base/ui/detail/QtConvert.h"

#include <QString>
#include <QTextDocument>

namespace rg_ui::detail {

inline QString PlainTooltip(const CWString& tip) {
    const QString text = ToQString(ShownText(tip).View());
    return Qt::mightBeRichText(text) ? Qt::convertFromPlainText(text, Qt::WhiteSpacePre) : text;
}

} // namespace rg_ui::detail
