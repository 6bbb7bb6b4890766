#!/usr/bin/env python3
"""Writes resources/text/pinyin_map.inc: the pinyin character map and its two
syllable tables.

The map has the layout of the program's two raw resources: a list of UTF-16
characters and, for character k, one 32-bit value whose low 16 bits index the
toneless syllable table and whose high 16 bits index the toned one. Both
tables are numbered by first use while the map is walked in its stored order
(ascending code point), so every syllable stands once in its table.

Characters: U+3007, U+3400..U+4DB5, U+4E00..U+9FCC and U+FA1E, each one that
has a reading. The reading comes from Unihan_Readings of Debian's
unicode-data package:

  * kMandarin, its first value (the customary reading in the mainland);
  * except that a neutral-tone kMandarin reading gives way to the most frequent
    toned kHanyuPinlu reading when that one is at least half as frequent (so
    地 reads di, while the particles 的 了 着 keep de le zhe);
  * without kMandarin: the most frequent kHanyuPinlu reading, else the first of
    kXHC1983, kHanyuPinyin, kTGHZ2013;
  * a compatibility ideograph reads as its canonical equivalent (U+FA1E as 羽);
  * 〇 (U+3007) reads ling.

The toneless form drops the tone marks and writes u-umlaut as "v"; the toned
form keeps precomposed marked letters.

Usage: scripts/gen_pinyin_map.py [--unihan DIR] [--output FILE]
Standard library only; the output is byte-for-byte reproducible.
"""

import argparse
import bz2
import os
import re
import sys
import unicodedata

RANGES = ((0x3007, 0x3007), (0x3400, 0x4DB5), (0x4E00, 0x9FCC), (0xFA1E, 0xFA1E))
FIXED = {0x3007: "líng"}
FIELDS = ("kMandarin", "kHanyuPinlu", "kXHC1983", "kHanyuPinyin", "kTGHZ2013")


def load_readings(folder):
    fields = {name: {} for name in FIELDS}
    path = os.path.join(folder, "Unihan_Readings.txt")
    if os.path.exists(path):
        stream = open(path, encoding="utf-8")
    elif os.path.exists(path + ".bz2"):
        stream = bz2.open(path + ".bz2", "rt", encoding="utf-8")
    else:
        sys.exit(f"no Unihan_Readings.txt in {folder} (install unicode-data)")
    with stream:
        for line in stream:
            if line.startswith("#") or not line.strip():
                continue
            code, field, value = line.rstrip("\n").split("\t", 2)
            if field in fields:
                fields[field][int(code[2:], 16)] = value
    return fields


def has_tone(syllable):
    return any(unicodedata.decomposition(ch) for ch in syllable if ch != "ü")


def pinlu_readings(value):
    """kHanyuPinlu entries as (count, reading), most frequent first."""
    pairs = [(int(n), r) for r, n in re.findall(r"([^\s(]+)\((\d+)\)", value)]
    return sorted(pairs, key=lambda p: -p[0])


def first_listed(value):
    """The first reading of a kXHC1983 / kHanyuPinyin / kTGHZ2013 value."""
    return value.split()[0].split(":", 1)[1].split(",")[0]


def reading(fields, code):
    if code in FIXED:
        return FIXED[code]
    mandarin = fields["kMandarin"].get(code)
    pinlu = pinlu_readings(fields["kHanyuPinlu"].get(code, ""))
    if mandarin:
        chosen = mandarin.split()[0]
        if not has_tone(chosen) and pinlu:
            neutral = sum(n for n, r in pinlu if r == chosen)
            toned = [(n, r) for n, r in pinlu if has_tone(r)]
            if toned and toned[0][0] * 2 >= neutral:
                chosen = toned[0][1]
        return chosen
    if pinlu:
        return pinlu[0][1]
    for field in ("kXHC1983", "kHanyuPinyin", "kTGHZ2013"):
        if code in fields[field]:
            return first_listed(fields[field][code])
    canonical = unicodedata.normalize("NFC", chr(code))
    if canonical != chr(code):
        return reading(fields, ord(canonical))
    return None


def toneless(syllable):
    plain = unicodedata.normalize("NFD", syllable).replace("u\u0308", "v")
    plain = "".join(ch for ch in plain if not unicodedata.combining(ch))
    if not re.fullmatch(r"[a-z]+", plain):
        sys.exit(f"unexpected letters in {syllable!r}")
    return plain


def toned(syllable):
    text = unicodedata.normalize("NFC", syllable)
    if any(unicodedata.combining(ch) for ch in text):
        sys.exit(f"no precomposed form for {syllable!r}")
    return text


def build(fields):
    chars, values = [], []
    tables = ([], []), ({}, {})  # (toneless list, toned list), (their indices)
    for first, last in RANGES:
        for code in range(first, last + 1):
            r = reading(fields, code)
            if r is None:
                continue
            pair = []
            for names, index, s in zip(tables[0], tables[1], (toneless(r), toned(r))):
                if s not in index:
                    index[s] = len(names)
                    names.append(s)
                pair.append(index[s])
            chars.append(chr(code))
            values.append(pair[0] | (pair[1] << 16))
    return chars, values, tables[0][0], tables[0][1]


def check(chars, values, plain, marked):
    assert len(set(chars)) == len(chars)
    assert len(plain) < 0x10000 and len(marked) < 0x10000
    assert all((v & 0xFFFF) < len(plain) and (v >> 16) < len(marked) for v in values)
    assert plain[0] == "ling" and marked[0] == "líng"
    for k, v in enumerate(values):
        assert toneless(marked[v >> 16]) == plain[v & 0xFFFF], chars[k]


def cxx_text(s):
    return 'u"' + s + '"'


def emit(chars, values, plain, marked):
    out = [
        "// Generated by scripts/gen_pinyin_map.py from Unihan_Readings; do not edit.",
        "// The pinyin character map: kMapChars[k] reads kTonelessSyllables[kMapValues[k] & 0xFFFF]",
        "// without tones and kTonedSyllables[kMapValues[k] >> 16] with tones.",
        "#pragma once",
        "",
        "#include <cstdint>",
        "",
        "namespace pinyin_map {",
        "",
        f"inline constexpr int kTonelessCount = {len(plain)};",
        f"inline constexpr int kTonedCount = {len(marked)};",
        f"inline constexpr int kMapCount = {len(chars)};",
        "",
    ]
    for name, table in (("kTonelessSyllables", plain), ("kTonedSyllables", marked)):
        out.append(f"inline constexpr const char16_t* {name}[] = {{")
        for start in range(0, len(table), 10):
            out.append("    " + ", ".join(cxx_text(s) for s in table[start:start + 10]) + ",")
        out += ["};", ""]
    out.append("inline constexpr char16_t kMapChars[] =")
    text = "".join(chars)
    for start in range(0, len(text), 40):
        out.append("    " + cxx_text(text[start:start + 40]))
    out[-1] += ";"
    out += ["", "inline constexpr std::uint32_t kMapValues[] = {"]
    for start in range(0, len(values), 12):
        out.append("    " + ",".join(str(v) for v in values[start:start + 12]) + ",")
    out += ["};", "", "} // namespace pinyin_map", ""]
    return "\n".join(out)


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--unihan", default="/usr/share/unicode")
    parser.add_argument("--output", default=os.path.join(here, "..", "resources", "text", "pinyin_map.inc"))
    args = parser.parse_args()

    chars, values, plain, marked = build(load_readings(args.unihan))
    check(chars, values, plain, marked)
    with open(args.output, "w", encoding="utf-8", newline="\n") as out:
        out.write(emit(chars, values, plain, marked))
    print(f"{len(chars)} characters, {len(plain)} toneless and {len(marked)} toned syllables")


if __name__ == "__main__":
    main()
