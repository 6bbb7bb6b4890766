#pragma once
// The two pop-up lists of the regex panel as ComboItemList texts: regular
// expression syntax (a token and its explanation per row) and ready-made
// expressions (a name and its expression per row, under grey headings).
// A row's parts are separated by two ideographic spaces.

#include "base/CWString.h"

// "{参数分隔符}其它分隔符" first, so "|" in a row is plain text; 54 rows.
const CWString& RegexSyntaxList();
// "{参数分隔符}[ql]" first; 6 headings and 50 expressions.
const CWString& RegexPresetList();
