#pragma once
// The platform's text split.

#include "base/Arrays.h"

#include <string_view>

// Cuts `text` at every code unit that occurs in `separators`: each such unit is
// a split point of its own, so "a\r\nb" split at "\r\n" gives "a", "", "b".
// An empty separator text gives the whole text as one item; an empty text gives
// no items. `trimItems` removes code units below 33 and U+3000 (not U+00A0) from
// both ends of each item; `dropEmpty` then leaves out the items that are empty.
// `items` is emptied first. Returns the count of items.
int SplitText(std::u16string_view text, std::u16string_view separators, CMStringArray& items, bool trimItems = false,
              bool dropEmpty = false);
