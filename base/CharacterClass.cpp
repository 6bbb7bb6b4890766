/*
 * Maps a code point to a CharacterFacts record using Qt's Unicode tables. GroupOf folds Qt's
 * general category into the coarser CharacterGroup, and DescribeCharacter adds the script on top.
 * Scripts named in WritingScript get their own value. A fixed list of further scripts maps to
 * Other but still counts as widely used, and every remaining script is Other and not widely used.
 * scriptId keeps Qt's raw script number, so two Other characters can still be told apart.
 */
#include "base/CharacterClass.h"

#include <QChar>

namespace {

CharacterGroup GroupOf(char32_t code) noexcept {
    // Noncharacters are reported as Unassigned whatever category Qt gives them, matching the note
    // on the enum value.
    if (QChar::isNonCharacter(code)) {
        return CharacterGroup::Unassigned;
    }
    switch (QChar::category(code)) {
    case QChar::Other_NotAssigned:
        return CharacterGroup::Unassigned;
    case QChar::Other_Control:
        return CharacterGroup::Control;
    case QChar::Other_Format:
        return CharacterGroup::Format;
    case QChar::Other_Surrogate:
        return CharacterGroup::Surrogate;
    case QChar::Other_PrivateUse:
        return CharacterGroup::PrivateUse;
    case QChar::Mark_NonSpacing:
    case QChar::Mark_SpacingCombining:
    case QChar::Mark_Enclosing:
        return CharacterGroup::Mark;
    case QChar::Number_DecimalDigit:
    case QChar::Number_Letter:
    case QChar::Number_Other:
        return CharacterGroup::Number;
    case QChar::Separator_Space:
    case QChar::Separator_Line:
    case QChar::Separator_Paragraph:
        return CharacterGroup::Space;
    case QChar::Punctuation_Connector:
    case QChar::Punctuation_Dash:
    case QChar::Punctuation_Open:
    case QChar::Punctuation_Close:
    case QChar::Punctuation_InitialQuote:
    case QChar::Punctuation_FinalQuote:
    case QChar::Punctuation_Other:
        return CharacterGroup::Punctuation;
    case QChar::Symbol_Math:
    case QChar::Symbol_Currency:
    case QChar::Symbol_Modifier:
    case QChar::Symbol_Other:
        return CharacterGroup::Symbol;
    // Every category not listed above, including Qt's letter categories, becomes Letter.
    default:
        return CharacterGroup::Letter;
    }
}

} // namespace

CharacterFacts DescribeCharacter(char32_t code) noexcept {
    CharacterFacts facts;
    facts.group = GroupOf(code);
    const QChar::Script script = QChar::script(code);
    facts.scriptId = static_cast<int>(script);
    switch (script) {
    case QChar::Script_Common:
        facts.script = WritingScript::Common;
        facts.widelyUsedScript = true;
        return facts;
    case QChar::Script_Inherited:
        facts.script = WritingScript::Inherited;
        facts.widelyUsedScript = true;
        return facts;
    case QChar::Script_Latin:
        facts.script = WritingScript::Latin;
        break;
    case QChar::Script_Greek:
        facts.script = WritingScript::Greek;
        break;
    case QChar::Script_Cyrillic:
        facts.script = WritingScript::Cyrillic;
        break;
    case QChar::Script_Han:
        facts.script = WritingScript::Han;
        break;
    case QChar::Script_Hiragana:
        facts.script = WritingScript::Hiragana;
        break;
    case QChar::Script_Katakana:
        facts.script = WritingScript::Katakana;
        break;
    case QChar::Script_Bopomofo:
        facts.script = WritingScript::Bopomofo;
        break;
    case QChar::Script_Hangul:
        facts.script = WritingScript::Hangul;
        break;
    // These scripts share Other with the default case, but they break instead of returning, so
    // they still reach the widely-used flag.
    case QChar::Script_Armenian:
    case QChar::Script_Georgian:
    case QChar::Script_Hebrew:
    case QChar::Script_Arabic:
    case QChar::Script_Syriac:
    case QChar::Script_Thaana:
    case QChar::Script_Devanagari:
    case QChar::Script_Bengali:
    case QChar::Script_Gurmukhi:
    case QChar::Script_Gujarati:
    case QChar::Script_Oriya:
    case QChar::Script_Tamil:
    case QChar::Script_Telugu:
    case QChar::Script_Kannada:
    case QChar::Script_Malayalam:
    case QChar::Script_Sinhala:
    case QChar::Script_Thai:
    case QChar::Script_Lao:
    case QChar::Script_Tibetan:
    case QChar::Script_Myanmar:
    case QChar::Script_Ethiopic:
    case QChar::Script_Khmer:
    case QChar::Script_Mongolian:
        facts.script = WritingScript::Other;
        break;
    default:
        facts.script = WritingScript::Other;
        return facts;
    }
    facts.widelyUsedScript = true;
    return facts;
}
