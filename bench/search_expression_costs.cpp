// Searches for the costliest lines of the notepad's calculation: random heavy
// shapes (powers of fractions below and above zero, long quotients, sums of
// many fractions, huge "\" and "%", products of powers), each evaluated and
// written as the notepad writes it, timed in CPU. Prints the worst ten with
// their CPU and whether they had a value. Goal: at most 0.2 s each (Release).
//
//   search_expression_costs [seconds (60)] [seed (1)] [whole: print lines whole]
//   search_expression_costs line TEXT|@FILE   (one line's best CPU of ten, and its charge)
#include "notepad/detail/Calculation.h"
#include "tests/text/ExpressionCostLines.h"
#include "text/ExpressionEvaluator.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

namespace {

double CpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

std::string Number(std::mt19937& random, unsigned below) {
    return std::to_string(1 + random() % below);
}

// A fraction as the user writes it: 0.99, 1.5, (7/3), (123/1000).
std::string Fraction(std::mt19937& random) {
    switch (random() % 4) {
    case 0:
        return "0." + std::to_string(10 + random() % 89);
    case 1:
        return Number(random, 9) + "." + Number(random, 9);
    case 2:
        return "(" + Number(random, 99) + "/" + Number(random, 99) + ")";
    default:
        return "(" + Number(random, 999999) + "/" + Number(random, 999999) + ")";
    }
}

std::string Power(std::mt19937& random, bool negative) {
    const unsigned exponent = 1000 + random() % 70000;
    return Fraction(random) + "^" + (negative ? "-" : "") + std::to_string(exponent);
}

using expression_cost::Primes;

std::string Joined(const std::vector<std::string>& terms, std::mt19937& random, const char* operators) {
    std::string line = terms.front();
    const std::size_t kinds = std::char_traits<char>::length(operators);
    for (std::size_t i = 1; i < terms.size(); ++i) {
        line += operators[random() % kinds];
        line += terms[i];
    }
    return line;
}

// The shapes RandomLine makes, by its `shape`.
const char* const kShapes[] = {"powers below zero, summed", "powers above zero, * and /", "long quotients",
                               "sums of many fractions",    "sums of 1/p and p/n",        "huge \\ and %",
                               "products of powers / sum"};

std::string RandomLine(std::mt19937& random, int& shape) {
    std::vector<std::string> terms;
    shape = static_cast<int>(random() % 7);
    switch (shape) {
    case 0: { // powers of fractions below zero, summed
        const std::string power = Power(random, true);
        const unsigned count = 1 + random() % 100;
        for (unsigned i = 0; i < count; ++i) {
            terms.push_back(random() % 3 == 0 ? Power(random, true) : power);
        }
        return Joined(terms, random, "++-");
    }
    case 1: { // powers of fractions above zero, multiplied and divided
        const unsigned count = 1 + random() % 8;
        for (unsigned i = 0; i < count; ++i) {
            terms.push_back(Power(random, false));
        }
        return Joined(terms, random, "*/+");
    }
    case 2: { // long quotients
        return "(" + Number(random, 9) + "^" + std::to_string(10000 + random() % 90000) + "+" + Number(random, 99) +
               ")/(" + Number(random, 9) + "^" + std::to_string(10000 + random() % 90000) + "+" + Number(random, 99) +
               ")" + (random() % 2 ? "*" + Power(random, false) : "");
    }
    case 3: { // sums of many fractions
        const unsigned count = 100 + random() % 6000;
        const unsigned step = 1 + random() % 3;
        for (unsigned i = 1; i <= count; ++i) {
            terms.push_back("1/" + std::to_string(i * step + random() % 2));
        }
        return Joined(terms, random, "+");
    }
    case 4: { // sums of 1/p, or of fractions with large denominators
        const std::vector<unsigned> primes = Primes(500 + random() % 3000);
        for (const unsigned p : primes) {
            terms.push_back(random() % 2 ? "1/" + std::to_string(p)
                                         : std::to_string(p) + "/" + Number(random, 99999999));
        }
        return Joined(terms, random, "+-");
    }
    case 5: { // huge "\" and "%"
        const unsigned count = 1 + random() % 80;
        const char* const op = random() % 2 ? "%" : "\\";
        for (unsigned i = 0; i < count; ++i) {
            terms.push_back(random() % 2 ? Power(random, true) + op + Number(random, 99)
                                         : Number(random, 9) + "^" + std::to_string(50000 + random() % 50000) + op +
                                               Number(random, 9) + "^" + std::to_string(1000 + random() % 60000));
        }
        return Joined(terms, random, "+");
    }
    default: { // products of powers, then divided by a sum
        const unsigned count = 2 + random() % 40;
        for (unsigned i = 0; i < count; ++i) {
            terms.push_back(Fraction(random) + "^" + std::to_string(100 + random() % 5000));
        }
        return "(" + Joined(terms, random, "*") + ")/(" + Joined(terms, random, "+-") + ")";
    }
    }
}

// The lines that were found costly before.
std::vector<std::string> KnownLines() {
    std::string negative, remainder, harmonic = "1/1", primes;
    for (int i = 0; i < 80; ++i) {
        negative += i ? "+0.99^-50000" : "0.99^-50000";
    }
    for (int i = 0; i < 70; ++i) {
        remainder += i ? "+0.99^-50000%7" : "0.99^-50000%7";
    }
    for (int i = 2; i <= 2720; ++i) {
        harmonic += "+1/" + std::to_string(i);
    }
    for (const unsigned p : Primes(2000)) {
        primes += (primes.empty() ? "1/" : "+1/") + std::to_string(p);
    }
    std::string small = "1", decimals = "1.5";
    for (int i = 0; i < 500000; ++i) {
        small += "+1";
    }
    for (int i = 0; i < 100000; ++i) {
        decimals += "*1.01/1.01+2.5";
    }
    return {negative, remainder, harmonic, primes, small, decimals};
}

// CPU, and the work the budget charged for it (its units are about a ns).
struct Cost {
    double cpu;
    double charged;
    bool valid;
    std::string line;
};

Cost Measure(rg_QiaolunShuZhiBiaoDaShiYunSuanLei& evaluator, const std::string& line) {
    const CWString text = CWString::FromUtf8(line);
    CWString out;
    notepad_detail::CalculationPress press;
    const double start = CpuSeconds();
    const bool valid = notepad_detail::CalculateLine(evaluator, text, out, press);
    return {CpuSeconds() - start, ExpressionPressWork - press.Budget.Left(), valid, line};
}

// A page of one shape of line, each line's handling included: the press
// over it as the notepad walks it, with a budget that never runs out.
void MeasurePage(rg_QiaolunShuZhiBiaoDaShiYunSuanLei& evaluator, const char* name, const std::string& line, int count) {
    std::string page;
    for (int i = 0; i < count; ++i) {
        page += line;
        page += '\n';
    }
    double best = 1e9;
    double charged = 0.0;
    for (int round = 0; round < 3; ++round) {
        notepad_detail::CalculationPress press;
        press.Budget = ExpressionBudget(1e15);
        press.TextLeft = 1LL << 40;
        const double start = CpuSeconds();
        const auto runs = notepad_detail::CalculateTextRuns(evaluator, page, press);
        best = std::min(best, CpuSeconds() - start);
        charged = 1e15 - press.Budget.Left();
        // Less the editor's part of writing the values back, not done here.
        for (const notepad_detail::CalculatedRun& run : runs) {
            charged -= notepad_detail::kPressRunWork;
            std::size_t from = 0;
            while (from <= run.Text.size()) {
                const std::size_t end = std::min(run.Text.find('\n', from), run.Text.size());
                charged -= notepad_detail::WritingWork(static_cast<double>(end - from));
                from = end + 1;
            }
        }
    }
    std::printf("  %-28s %8d lines  %8.1f ns CPU  %8.1f charged  charge/cost %.2f\n", name, count, best * 1e9 / count,
                charged / count, charged / (best * 1e9));
}

bool g_whole = false; // print lines whole

void Print(const Cost& cost) {
    std::string shown = g_whole ? cost.line : cost.line.substr(0, 64);
    if (cost.line.size() > shown.size()) {
        shown += "... (" + std::to_string(cost.line.size()) + " chars)";
    }
    std::printf("  %8.1f ms  charged %8.1f ms  %-8s  %s\n", cost.cpu * 1e3, cost.charged * 1e-6,
                cost.valid ? "value" : "no value", shown.c_str());
}

} // namespace

int main(int argc, char** argv) {
    const double seconds = argc > 1 ? std::atof(argv[1]) : 60.0;
    std::mt19937 random(argc > 2 ? static_cast<unsigned>(std::atoi(argv[2])) : 1u);
    g_whole = argc > 3 && std::string(argv[3]) == "whole";
    if (argc > 2 && std::string(argv[1]) == "line") {
        // One line, ten times: the best CPU and the charge.
        std::string line = argv[2];
        if (line.front() == '@') { // from a file
            std::ifstream in(line.substr(1));
            std::getline(in, line);
        }
        rg_QiaolunShuZhiBiaoDaShiYunSuanLei evaluator;
        Cost best = Measure(evaluator, line);
        for (int i = 0; i < 9; ++i) {
            const Cost cost = Measure(evaluator, line);
            best.cpu = std::min(best.cpu, cost.cpu);
        }
        Print(best);
        return 0;
    }
    rg_QiaolunShuZhiBiaoDaShiYunSuanLei evaluator;
    if (argc > 1 && std::string(argv[1]) == "pages") {
        // Each line's handling, per line of a page of one shape; the editor's
        // part of writing the values back is neither done nor in the charge.
        std::printf("pages, per line:\n");
        MeasurePage(evaluator, "lone numbers", "7", 400000);
        MeasurePage(evaluator, "numbers of 12 digits", "123456789012", 200000);
        MeasurePage(evaluator, "words", "abc", 400000);
        MeasurePage(evaluator, "prose of 40 characters", "The quick brown fox jumps over the lazy d", 200000);
        MeasurePage(evaluator, "Chinese prose, 20 characters", "天下大势分久必合合久必分周末七国分争并入于秦", 200000);
        MeasurePage(evaluator, "dates 2026-12-14", "2026-12-14", 200000);
        MeasurePage(evaluator, "short sums", "1+1", 200000);
        MeasurePage(evaluator, "ordinary lines", "1234.56*7-89/3", 200000);
        MeasurePage(evaluator, "sums with blanks and =", "12 + 34 × 5 =", 200000);
        MeasurePage(evaluator, "a root", "2&1", 100000);
        std::string terms = "1.5";
        for (int i = 0; i < 199; ++i) {
            terms += "+" + std::to_string(i * 7 % 1000) + ".25";
        }
        MeasurePage(evaluator, "lines of 200 terms", terms, 5000);
        return 0;
    }

    std::printf("lines found costly before:\n");
    for (const std::string& line : KnownLines()) {
        Print(Measure(evaluator, line));
    }

    std::vector<Cost> worst;
    // Per shape, charge / CPU of its lines of 1 ms and more.
    std::vector<std::vector<double>> ratios(std::size(kShapes));
    // Where the charge falls furthest below the CPU (lines of 5 ms and more).
    std::vector<Cost> underCharged;
    int lines = 0, valid = 0;
    const double end = CpuSeconds() + seconds;
    while (CpuSeconds() < end) {
        int shape = 0;
        Cost cost = Measure(evaluator, RandomLine(random, shape));
        if (cost.cpu >= 1e-3) {
            ratios[static_cast<std::size_t>(shape)].push_back(cost.charged * 1e-9 / cost.cpu);
        }
        ++lines;
        valid += cost.valid ? 1 : 0;
        if (cost.cpu > 5e-3) {
            underCharged.push_back(cost);
            std::sort(underCharged.begin(), underCharged.end(),
                      [](const Cost& a, const Cost& b) { return a.cpu * 1e9 / a.charged > b.cpu * 1e9 / b.charged; });
            if (underCharged.size() > 5) {
                underCharged.pop_back();
            }
        }
        worst.push_back(std::move(cost));
        std::sort(worst.begin(), worst.end(), [](const Cost& a, const Cost& b) { return a.cpu > b.cpu; });
        if (worst.size() > 10) {
            worst.pop_back();
        }
    }
    // A line met once may pay for first touches and a busy machine: each of
    // the worst is measured three times more, and the best is printed beside.
    std::printf("the ten costliest of %d random heavy lines (%d with a value), CPU each (goal <= 200 ms):\n", lines,
                valid);
    std::printf("  %11s  %s\n", "found", "best of three more, charge, line");
    double worstAgain = 0.0;
    for (const Cost& cost : worst) {
        double again = cost.cpu;
        for (int i = 0; i < 3; ++i) {
            again = std::min(again, Measure(evaluator, cost.line).cpu);
        }
        worstAgain = std::max(worstAgain, again);
        std::printf("  %8.1f ms", cost.cpu * 1e3);
        Print({again, cost.charged, cost.valid, cost.line});
    }
    std::printf("the five charged least for their CPU:\n");
    for (const Cost& cost : underCharged) {
        Print(cost);
    }
    std::printf("charge / CPU by shape (lines of 1 ms and more; goal within 0.5 to 2):\n");
    for (std::size_t i = 0; i < ratios.size(); ++i) {
        std::vector<double>& r = ratios[i];
        std::sort(r.begin(), r.end());
        if (r.empty()) {
            std::printf("  %-28s no line of 1 ms\n", kShapes[i]);
            continue;
        }
        std::printf("  %-28s %5zu lines  median %.2f  10%% %.2f  90%% %.2f  lowest %.2f  highest %.2f\n", kShapes[i],
                    r.size(), r[r.size() / 2], r[r.size() / 10], r[r.size() * 9 / 10], r.front(), r.back());
    }
    std::printf("worst: %.1f ms found, %.1f ms at best of four\n", worst.empty() ? 0.0 : worst.front().cpu * 1e3,
                worstAgain * 1e3);
    return 0;
}
