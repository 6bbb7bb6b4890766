#include "text/ExpressionEvaluator.h"

#include "base/NumberText.h"
#include "base/RegexEngine.h"
#include "text/NumberTexts.h"
#include "text/TextServices.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

namespace {

constexpr int kLevelCount = 4;

std::u16string_view OperatorPattern(OperatorLevel level) {
    switch (level) {
    case OperatorLevel::PowerRoot:
        return ExpressionPatterns::PowerRootOperators;
    case OperatorLevel::RemainderQuotient:
        return ExpressionPatterns::RemainderQuotientOperators;
    case OperatorLevel::MulDiv:
        return ExpressionPatterns::MulDivOperators;
    case OperatorLevel::AddSub:
        return ExpressionPatterns::AddSubOperators;
    }
    return ExpressionPatterns::AddSubOperators;
}

// Full-width forms to ASCII, the ideographic space and full stop included.
void FoldFullWidth(CWString& text) {
    const int length = text.GetLength();
    for (int i = 0; i < length; ++i) {
        const char16_t c = text[i];
        if (c == 0x3000) {
            text.SetAt(i, u' ');
        } else if (c == 0x3002) {
            text.SetAt(i, u'.');
        } else if (c >= 0xFF01 && c <= 0xFF5E) {
            text.SetAt(i, static_cast<char16_t>(c - 0xFEE0));
        }
    }
}

bool HasSurrogate(const CWString& text) {
    for (const char16_t c : text.View()) {
        if (c >= 0xD800 && c <= 0xDFFF) {
            return true;
        }
    }
    return false;
}

// Truncated toward zero; out of the 32-bit range it is INT_MIN, as the
// processor's conversion gives it.
std::int32_t TruncateToInt32(double value) {
    const double whole = std::trunc(value);
    if (!(whole >= -2147483648.0 && whole <= 2147483647.0)) {
        return std::numeric_limits<std::int32_t>::min();
    }
    return static_cast<std::int32_t>(whole);
}

// The value of one operation; false when it has none.
bool ApplyOperator(char16_t op, double a, double b, double& value) {
    if (!std::isfinite(a) || !std::isfinite(b)) {
        return false;
    }
    switch (op) {
    case u'&':
        value = std::sqrt(a);
        break;
    case u'^':
        value = std::pow(a, b);
        break;
    case u'%': {
        const std::int32_t ia = TruncateToInt32(a);
        const std::int32_t ib = TruncateToInt32(b);
        if (ib == 0 || (ia == std::numeric_limits<std::int32_t>::min() && ib == -1)) {
            return false;
        }
        value = ia % ib;
        break;
    }
    case u'\\':
        value = std::fabs(b) < 1e-6 ? 0.0 : std::trunc(a / b);
        break;
    case u'*':
        value = a * b;
        break;
    case u'/':
        if (b == 0.0) {
            return false;
        }
        value = a / b;
        break;
    case u'+':
        value = a + b;
        break;
    case u'-':
        value = a - b;
        break;
    default:
        return false;
    }
    return std::isfinite(value);
}

// Rounding at 10 decimals scales by 1e10 first; values that would overflow
// there have no decimals to round anyway.
double RoundResult(double value) {
    if (!std::isfinite(std::fabs(value) * 1e10)) {
        return value;
    }
    const double rounded = RoundHalfAway(value, 10);
    return rounded == 0.0 ? 0.0 : rounded; // no "-0"
}

} // namespace

CWString LevelPattern(OperatorLevel level) {
    CWString pattern(ExpressionPatterns::NumberPattern);
    pattern += OperatorPattern(level);
    pattern += ExpressionPatterns::NumberPattern;
    return pattern;
}

namespace expression_detail {

double ReadLeadingNumber(std::u16string_view text) {
    std::size_t i = 0;
    while (i < text.size() && (text[i] == u' ' || (text[i] >= u'\t' && text[i] <= u'\r'))) {
        ++i;
    }
    bool negative = false;
    if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) {
        negative = text[i] == u'-';
        ++i;
    }
    std::string digits;
    bool point = false;
    bool anyDigit = false;
    bool nonZeroWhole = false;
    for (; i < text.size(); ++i) {
        const char16_t c = text[i];
        if (c >= u'0' && c <= u'9') {
            anyDigit = true;
            nonZeroWhole = nonZeroWhole || (!point && c != u'0');
        } else if (c == u'.' && !point) {
            point = true;
        } else {
            break;
        }
        digits.push_back(static_cast<char>(c));
    }
    if (!anyDigit) {
        return 0.0;
    }
    double value = 0.0;
    const auto result = std::from_chars(digits.data(), digits.data() + digits.size(), value, std::chars_format::fixed);
    if (result.ec == std::errc::result_out_of_range) {
        // Too large when it has a whole part, else too small.
        value = nonZeroWhole ? std::numeric_limits<double>::infinity() : 0.0;
    } else if (result.ec != std::errc()) {
        value = 0.0;
    }
    return negative ? -value : value;
}

} // namespace expression_detail

struct rg_QiaolunShuZhiBiaoDaShiYunSuanLei::Engines {
    std::array<CRegexEngine, kLevelCount> levels;
    CRegexEngine nonExpression;
    CRegexEngine digit;
    CRegexEngine operatorClass;
    CRegexEngine strayChars;

    Engines() {
        for (int i = 0; i < kLevelCount; ++i) {
            levels[static_cast<std::size_t>(i)].Compile(LevelPattern(static_cast<OperatorLevel>(i + 1)).View());
        }
        nonExpression.Compile(ExpressionPatterns::NonExpressionPattern);
        digit.Compile(ExpressionPatterns::DigitPattern);
        operatorClass.Compile(ExpressionPatterns::OperatorClassPattern);
        strayChars.Compile(ExpressionPatterns::StrayCharsPattern);
    }
};

rg_QiaolunShuZhiBiaoDaShiYunSuanLei::rg_QiaolunShuZhiBiaoDaShiYunSuanLei() : m_engines(std::make_unique<Engines>()) {}

rg_QiaolunShuZhiBiaoDaShiYunSuanLei::rg_QiaolunShuZhiBiaoDaShiYunSuanLei(
    const rg_QiaolunShuZhiBiaoDaShiYunSuanLei& other)
    : CBaseObject(other), m_engines(std::make_unique<Engines>()) {}

rg_QiaolunShuZhiBiaoDaShiYunSuanLei&
rg_QiaolunShuZhiBiaoDaShiYunSuanLei::operator=(const rg_QiaolunShuZhiBiaoDaShiYunSuanLei& other) {
    CopyFrom(other);
    return *this;
}

rg_QiaolunShuZhiBiaoDaShiYunSuanLei::~rg_QiaolunShuZhiBiaoDaShiYunSuanLei() = default;

bool rg_QiaolunShuZhiBiaoDaShiYunSuanLei::ApplyOperatorLevel(OperatorLevel level, CWString& text) {
    const int index = static_cast<int>(level) - 1;
    if (index < 0 || index >= kLevelCount) {
        return false;
    }
    CRegexEngine& engine = m_engines->levels[static_cast<std::size_t>(index)];
    for (;;) {
        const RegexStatus status = engine.Match(text.View());
        if (status == RegexStatus::NoMatch) {
            return true;
        }
        if (status != RegexStatus::Matched) {
            return false;
        }
        const char16_t op = engine.GetGroupView(2).empty() ? u'\0' : engine.GetGroupView(2).front();
        const double a = expression_detail::ReadLeadingNumber(engine.GetGroupView(1));
        const double b = expression_detail::ReadLeadingNumber(engine.GetGroupView(3));
        double value = 0.0;
        if (!ApplyOperator(op, a, b, value)) {
            return false;
        }
        // The leftmost match is also the first occurrence of its text, so the
        // match itself is what gets rewritten.
        const int start = engine.GetGroupPosition(0);
        const int length = engine.GetGroupLength(0);
        CWString rewritten = text.Left(start);
        rewritten += DoubleToText(value);
        rewritten += text.View().substr(static_cast<std::size_t>(start + length));
        text = std::move(rewritten);
    }
}

CWString rg_QiaolunShuZhiBiaoDaShiYunSuanLei::EvaluateFlat(CWString& text, bool* failed) {
    bool ok = true;
    for (int level = 1; level <= kLevelCount && ok; ++level) {
        ok = ApplyOperatorLevel(static_cast<OperatorLevel>(level), text);
    }
    if (failed) {
        *failed = !ok;
    }
    return text;
}

double rg_QiaolunShuZhiBiaoDaShiYunSuanLei::Evaluate(CWString& text) {
    FoldFullWidth(text);
    TrimBlanks(text, TrimEverywhere);
    text.Replace(u"×", u"*");
    text.Replace(u"x", u"*");
    text.Replace(u"÷", u"/");

    // Lone surrogates match no class of the engine, so the checks below would
    // let them through; a valid pair is a character the checks reject anyway.
    if (HasSurrogate(text)) {
        return ExpressionFailureValue;
    }
    if (m_engines->nonExpression.Match(text.View()) != RegexStatus::NoMatch) {
        return ExpressionFailureValue;
    }
    if (m_engines->digit.Match(text.View()) != RegexStatus::Matched) {
        return ExpressionFailureValue;
    }
    if (m_engines->operatorClass.Match(text.View()) != RegexStatus::Matched) {
        return ExpressionFailureValue;
    }
    CWString cleaned;
    const RegexStatus replaced = m_engines->strayChars.Replace(text.View(), u"", cleaned);
    if (replaced != RegexStatus::Matched && replaced != RegexStatus::NoMatch) {
        return ExpressionFailureValue;
    }
    text = cleaned;

    CWString work = text;
    bool failed = false;
    for (;;) {
        const int close = work.Find(u')');
        if (close < 0) {
            break;
        }
        const std::size_t open = work.View().substr(0, static_cast<std::size_t>(close)).rfind(u'(');
        if (open == std::u16string_view::npos) {
            return ExpressionFailureValue; // a ")" without its "("
        }
        CWString inner = work.Mid(static_cast<int>(open) + 1, close - static_cast<int>(open) - 1);
        EvaluateFlat(inner, &failed);
        if (failed) {
            return ExpressionFailureValue;
        }
        CWString rewritten = work.Left(static_cast<int>(open));
        rewritten += inner;
        rewritten += work.View().substr(static_cast<std::size_t>(close) + 1);
        work = std::move(rewritten);
    }
    EvaluateFlat(work, &failed);
    if (failed) {
        return ExpressionFailureValue;
    }
    const double value = expression_detail::ReadLeadingNumber(work.View());
    if (!std::isfinite(value)) {
        return ExpressionFailureValue;
    }
    return RoundResult(value);
}
