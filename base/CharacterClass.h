#pragma once
// What kind of character a code point is, from the Unicode tables Qt
// carries: its broad category and its script. For judging which of a few
// readings of unmarked bytes is text someone wrote.

#include <cstdint>

enum class CharacterGroup : std::uint8_t {
    Unassigned, // also the noncharacters
    Control,
    Format,
    Surrogate,
    PrivateUse,
    Mark,
    Letter,
    Number,
    Punctuation,
    Symbol,
    Space,
};

// The scripts told apart by name; every other one is Other, with its own
// `scriptId`.
enum class WritingScript : std::uint8_t {
    Common, // digits, punctuation, symbols shared by scripts
    Inherited,
    Latin,
    Greek,
    Cyrillic,
    Han,
    Hiragana,
    Katakana,
    Bopomofo,
    Hangul,
    Other,
};

struct CharacterFacts {
    CharacterGroup group = CharacterGroup::Unassigned;
    WritingScript script = WritingScript::Common;
    int scriptId = 0; // equal for two characters exactly when their scripts are
    // A script of many writers today: the Latin, Greek and Cyrillic
    // alphabets, Armenian, Georgian, Hebrew, Arabic, the Indic scripts,
    // Thai, Lao, Khmer, Myanmar, Tibetan, Ethiopic, Mongolian, the Chinese,
    // Japanese and Korean ones. Not the scripts of small communities or of
    // the past (Yi, Vai, Bamum, Cherokee, runes, ...).
    bool widelyUsedScript = false;
};

CharacterFacts DescribeCharacter(char32_t code) noexcept;
