#pragma once
// A table row of a parameterised test prints as its name in failure
// messages, not as raw bytes. A test file brings these in with
// `using rg_test_print::PrintTo;` in the namespace of its rows.
#include <concepts>
#include <ostream>
#include <string_view>

namespace rg_test_print {

template <typename Row>
requires requires(const Row& row) {
    { row.name } -> std::convertible_to<std::string_view>;
}
void PrintTo(const Row& row, std::ostream* os) {
    *os << row.name;
}

template <typename Row>
requires requires(const Row& row) {
    { row.Name } -> std::convertible_to<std::string_view>;
}
void PrintTo(const Row& row, std::ostream* os) {
    *os << row.Name;
}

template <typename Row>
requires requires(const Row& row) {
    { row.label } -> std::convertible_to<std::string_view>;
}
void PrintTo(const Row& row, std::ostream* os) {
    *os << row.label;
}

} // namespace rg_test_print
