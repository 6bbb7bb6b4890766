#pragma once
// Reading one HTML tag: its element name and its attributes as key-value
// pairs. Pure text work on the caller's arguments; any thread.
//
// Lower-casing touches only A-Z; trimming removes code units below 33 and
// U+3000 at both ends.

#include "base/Arrays.h"
#include "base/CWString.h"
#include "text/HtmlText.h" // GetHtmlTagName
#include "web/HtmlTagRecords.h"

// The element name of a tag text by the rule of GetHtmlTagName, letter case
// kept; the given text is unchanged.
CWString CopyHtmlTagName(const CWString& tag);

// Empties `pairs` and appends the tag's attributes (rg_QiaolunJianZhiLei,
// through AddAttributePairs) in order. Only a blank separates attributes and
// an attribute needs "=" to count; of several words before "=" the last is
// the name. When `wanted` names an attribute (ASCII case ignored), the scan
// stops there: `position` (may be null) gets the code-unit positions of its
// name segment (Start) and of its value's end (End), `pairs` holds the
// attributes before it, and its value comes back as written. Otherwise the
// result is empty.
CWString ParseHtmlTag(const CWString& tag, CObjectArray& pairs, const CWString& wanted = CWString(),
                      rg_QiaolunWeiZhiLei* position = nullptr);

// Appends one pair per blank-separated word of the value, the name trimmed
// and lower-cased, each word lower-cased; a value without words gives one
// pair with an empty value, unless the name is empty too.
void AddAttributePairs(const CWString& name, const CWString& value, CObjectArray& pairs);
