/*
 * Turns lines of notepad text into "expression=result" lines under one shared CalculationPress,
 * which caps both the evaluator's work and how much text a press may add. CalculateTextRuns walks
 * UTF-8 bytes line by line, paying for each line before CalculateLine evaluates it, and groups
 * neighbouring changed lines into runs; CalculateTextLines splices those runs back into the text.
 * Stopped, LinesDone and TextLeft carry from line to line, so each line sees what the earlier ones
 * spent.
 */
#include "notepad/detail/Calculation.h"

#include "text/ExpressionEvaluator.h"

#include <algorithm>
#include <string>
#include <string_view>

namespace notepad_detail {

CWString CalculationResultText(const ExpressionValue& value) {
    const CWString full = ExpressionValueText(value);
    const CWString shown = ExpressionRoundedText(value, 2);
    // E.g. when the full text is 1.23456 and the rounded one 1.23 this gives "=1.23(1.23456)";
    // when both read 3 it gives "=3".
    return shown == full ? u"=" + full : u"=" + shown + u"(" + full + u")";
}

CWString ExpressionPart(const CWString& line) {
    CWString part = line;
    // Full-width equals is turned into "=" first so both forms cut the line; whatever follows the
    // first "=", such as an earlier result, is dropped.
    part.Replace(u"＝", u"=");
    const int equals = part.Find(u'=');
    if (equals >= 0) {
        part.Truncate(equals);
    }
    return part;
}

CWString CalculationStoppedText(const CalculationPress& press) {
    const int overLimit = press.Budget.LinesOverLimit();
    const CWString refused = CWString::FromUtf8(std::to_string(overLimit)) + CWString::Const(u" 行超出单行运算的限度");
    // Without a stop, only lines refused as over the single-line limit are reported, e.g. 3 such
    // lines give "3 行超出单行运算的限度, 未运算".
    if (!press.Stopped) {
        return overLimit == 0 ? CWString() : refused + CWString::Const(u", 未运算");
    }
    const CWString reason = CWString::Const(u"（超出单次运算的限度）");
    if (press.LinesDone == 0) {
        return CWString::Const(u"未运算") + reason;
    }
    return CWString::Const(u"已运算前 ") + CWString::FromUtf8(std::to_string(press.LinesDone)) +
           CWString::Const(u" 行") +
           (overLimit == 0 ? CWString() : CWString::Const(u"（其中 ") + refused + CWString::Const(u"）")) +
           CWString::Const(u", 其余未运算") + reason;
}

bool CalculateLine(rg_QiaolunShuZhiBiaoDaShiYunSuanLei& evaluator, const CWString& line, CWString& out,
                   CalculationPress& press) {
    if (press.Stopped) {
        return false;
    }
    // A line that cannot be an expression still counts as done, so a later stop reports it as
    // handled.
    if (!rg_QiaolunShuZhiBiaoDaShiYunSuanLei::MayBeExpression(line.View())) {
        ++press.LinesDone;
        return false;
    }
    CWString expression = ExpressionPart(line);
    const ExpressionValue value = evaluator.EvaluateValue(expression, press.Budget);
    // An exhausted budget stops the press even when a value came back, and this line is not
    // counted.
    if (press.Budget.Exhausted()) {
        press.Stopped = true;
        return false;
    }
    if (!value.Valid) {
        ++press.LinesDone;
        return false;
    }
    expression += CalculationResultText(value);
    // Growth is taken against the whole line, so replacing a longer old result is negative and
    // gives TextLeft back.
    const long long growth = static_cast<long long>(expression.GetLength()) - line.GetLength();
    if (growth > press.TextLeft) {
        press.Stopped = true;
        return false;
    }
    press.TextLeft -= growth;
    ++press.LinesDone;
    out = std::move(expression);
    return true;
}

bool CalculateLine(rg_QiaolunShuZhiBiaoDaShiYunSuanLei& evaluator, const CWString& line, CWString& out) {
    CalculationPress press;
    return CalculateLine(evaluator, line, out, press);
}

std::vector<TextLine> SplitTextLines(const CWString& text) {
    const std::u16string_view units = text.View();
    std::vector<TextLine> lines;
    std::size_t start = 0;
    for (;;) {
        const std::size_t found = units.find_first_of(u"\r\n", start);
        if (found == std::u16string_view::npos) {
            break;
        }
        const std::size_t length = units.substr(found, 2) == u"\r\n" ? 2 : 1;
        lines.push_back({CWString(units.substr(start, found - start)), CWString(units.substr(found, length))});
        start = found + length;
    }
    // An empty text still gives one empty line with no end.
    if (start < units.size() || lines.empty()) {
        lines.push_back({CWString(units.substr(start)), CWString()});
    }
    return lines;
}

CWString CalculateTextLines(rg_QiaolunShuZhiBiaoDaShiYunSuanLei& evaluator, const CWString& text,
                            CalculationPress& press) {
    const std::string bytes = text.ToUtf8();
    std::string result;
    std::size_t kept = 0;
    for (const CalculatedRun& run : CalculateTextRuns(evaluator, bytes, press)) {
        result.append(bytes, kept, run.Start - kept);
        result += run.Text;
        kept = run.End;
    }
    // With no run, kept stays 0 and the text comes back without a UTF-8 round trip.
    if (kept == 0) {
        return text;
    }
    result.append(bytes, kept);
    return CWString::FromUtf8(result);
}

CWString CalculateTextLines(rg_QiaolunShuZhiBiaoDaShiYunSuanLei& evaluator, const CWString& text) {
    CalculationPress press;
    return CalculateTextLines(evaluator, text, press);
}

std::vector<CalculatedRun> CalculateTextRuns(rg_QiaolunShuZhiBiaoDaShiYunSuanLei& evaluator, std::string_view text,
                                             CalculationPress& press) {
    std::vector<CalculatedRun> runs;
    bool lastWritten = false; // the line before got a value: a run ends there
    std::size_t start = 0;
    while (start < text.size() && !press.Stopped) {
        // Paid before the line is looked at; a line longer than what is left
        // is not even searched to its end.
        const double left = press.Budget.Left() - kPressLineWork;
        // E.g. with 1040 left, 1000 remain after the line charge, 200 bytes are affordable and 201
        // are searched.
        const std::size_t affordable = left > 0.0 ? static_cast<std::size_t>(left / kPressByteWork) : 0;
        // One byte past what is affordable, so a line of exactly that many
        // finds its line end.
        const std::size_t searched = std::min(text.size() - start, affordable + 1);
        const std::size_t at = text.substr(start, searched).find_first_of("\r\n");
        const bool found = at != std::string_view::npos;
        const std::size_t length = found ? at : searched;
        // A line whose end is not in reach is charged for all the rest of the text, so a line too
        // long fails Spend and stops the press here.
        const double cost = kPressLineWork + kPressByteWork * static_cast<double>(found ? length : text.size() - start);
        if (!press.Budget.Spend(cost)) {
            press.Stopped = true;
            break;
        }
        const std::size_t end = start + length;
        std::size_t next = end;
        if (found) {
            // A CR LF pair is skipped as one line end; a CR as the very last byte is skipped
            // alone.
            next += text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n' ? 2 : 1;
        }

        CWString calculated;
        if (!CalculateLine(evaluator, CWString::FromUtf8(text.substr(start, length)), calculated, press)) {
            lastWritten = false;
            start = next;
            continue;
        }
        std::string written = calculated.ToUtf8();
        // Comparing bytes catches a line that already holds its own result, so recalculating
        // leaves it alone and ends the run.
        if (written == text.substr(start, length)) {
            // Calculated already (1+1=2 again): nothing to write.
            lastWritten = false;
            start = next;
            continue;
        }
        // The run charge is paid once per run; a line right after a written one pays only
        // WritingWork, e.g. 150 bytes cost 100*150 + 2000*50 = 115000.
        const double writing = (lastWritten ? 0.0 : kPressRunWork) + WritingWork(static_cast<double>(written.size()));
        if (!press.Budget.Spend(writing)) {
            // Not written: the press stops before this line.
            --press.LinesDone;
            press.Stopped = true;
            break;
        }
        if (lastWritten) {
            // Joins the run, with the line end between them.
            CalculatedRun& run = runs.back();
            // The bytes between the previous run's end and this line's start are that line's end,
            // copied so one run covers one unbroken span.
            run.Text.append(text.substr(run.End, start - run.End));
            run.Text += written;
            run.End = end;
        } else {
            runs.push_back({start, end, std::move(written)});
        }
        lastWritten = true;
        start = next;
    }
    return runs;
}

} // namespace notepad_detail
