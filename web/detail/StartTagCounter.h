#pragma once
// The start tags of many element names counted at once, for names whose
// start tags overlap one another: "<a<b" begins "<a<b" and, one unit on,
// "<b", and a run of "<" begins every name made of "<". Listing such places
// name by name costs the page once per name, and listing them at all can
// cost far more than the page; counting them before given positions costs
// the page once and each question a logarithm.

#include <string_view>
#include <vector>

namespace web_detail {

class WorkMeter;

// One pattern (a start tag's text "<" + name, lower case, not empty) and the
// positions before which its places are counted.
struct StartTagQuestions {
    std::u16string_view Pattern;
    std::vector<int> Before;
};

// For each pattern and each of its positions q, how many places p < q of
// the lower-cased page begin the pattern as a start tag: followed by a unit
// that is no lower-case ASCII letter or digit, or by the end of the page.
// The answers are in the order of the questions; empty when stopped.
std::vector<std::vector<int>> CountStartTagsBefore(std::u16string_view lower,
                                                   const std::vector<StartTagQuestions>& questions, WorkMeter& meter);

} // namespace web_detail
