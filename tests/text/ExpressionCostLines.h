/*
 * Supplies long or heavy calculation lines, each with a label, its text, the outcome a caller
 * accepts and, for the first three, the sum it should reach. Primes feeds the prime reciprocal
 * line and Repeated builds the repeated sums. CostlyLines rebuilds every line and its expected sum
 * on each call and returns them by value.
 */
#pragma once
// Lines of the calculation found costly, and lines that cost milliseconds,
// shared by the test of their charges (tests/text/test_expression_cost.cpp)
// and the benchmark that times them (bench/bench_expression.cpp).
#include "base/CWString.h"

#include <string>
#include <vector>

namespace expression_cost {

// The results a caller accepts for a line; CostlyLines uses only Value and Either, never NoValue.
enum Outcome { Value, NoValue, Either };

struct CostlyLine {
    const char* name;
    CWString line;
    Outcome outcome;
    double value; // when a value is wanted and not 0
};

// Trial division by the primes already found, stopping once p*p passes n, so the result is the
// first count primes in ascending order: Primes(4) gives 2, 3, 5, 7, and Primes(0) an empty
// vector.
inline std::vector<unsigned> Primes(unsigned count) {
    std::vector<unsigned> primes;
    for (unsigned n = 2; primes.size() < count; ++n) {
        bool prime = true;
        for (const unsigned p : primes) {
            if (p * p > n) {
                break;
            }
            if (n % p == 0) {
                prime = false;
                break;
            }
        }
        if (prime) {
            primes.push_back(n);
        }
    }
    return primes;
}

// first once, then term count-1 times: Repeated(u"x", u"+x", 3) is x+x+x, and a count of 1 or
// below gives first alone.
inline CWString Repeated(const CWString& first, const CWString& term, int count) {
    CWString line = first;
    for (int i = 1; i < count; ++i) {
        line += term;
    }
    return line;
}

inline std::vector<CostlyLine> CostlyLines() {
    CWString harmonic = u"1/1";
    double harmonicSum = 1.0;
    for (int i = 2; i <= 2720; ++i) {
        harmonic += u"+1/" + CWString::FromUtf8(std::to_string(i));
        // The double sum is taken term by term in the order the text lists them, giving the
        // expected value of the line.
        harmonicSum += 1.0 / i;
    }
    CWString primes;
    double primeSum = 0.0;
    for (const unsigned p : Primes(2000)) {
        primes += (primes.IsEmpty() ? u"1/" : u"+1/") + CWString::FromUtf8(std::to_string(p));
        primeSum += 1.0 / p;
    }
    CWString thousandths = u"0";
    // A leading 0 and 3000 terms of 0.001 come to 3, the value given to the thousandths entry.
    for (int i = 0; i < 3000; ++i) {
        thousandths += u"+0.001";
    }
    return {
        {"1/1+1/2+...+1/2720", harmonic, Value, harmonicSum},
        {"1/p over the first 2,000 primes", primes, Value, primeSum},
        {"thousandths", thousandths, Value, 3},
        {"a negative power of a fraction", u"0.99^-50000", Value, 0},
        {"a huge value", u"9^99999+0.001", Value, 0},
        {"a positive power of a fraction", u"(7/3)^50000", Value, 0},
        {"negative powers summed 80 times", Repeated(u"0.99^-50000", u"+0.99^-50000", 80), Either, 0},
        {"their remainders summed 70 times", Repeated(u"0.99^-50000%7", u"+0.99^-50000%7", 70), Either, 0},
        {"full gcds of coprime denominators", u"0.99^-50000+0.98^-30000+0.97^-20000", Either, 0},
        {"long quotients", u"(3^200000+1)/(7^100000+2)*(5^60000+1)/(11^40000+3)", Either, 0},
        {"huge quotient and remainder", Repeated(u"9^99999\\7^60000", u"+9^99999%7^60000+9^99999\\7^60000", 40), Either,
         0},
        {"many sums with large denominators", Repeated(u"1/3^2000", u"+1/3^2000+1/7^1500+1/11^1000", 300), Either, 0},
    };
}

} // namespace expression_cost
