#!/usr/bin/env python3
"""Writes resources/text/random_pools.inc: the four character lists behind the
random-text pools.

Lists 0-2 come from the Unihan database of Debian's unicode-data package
(/usr/share/unicode/Unihan_*.txt, plain or .bz2, or Unihan.zip there):

  * The 3500 common characters are the first level of the 2013 general
    character table (kTGH index 1..3500), which supersedes the 1988 list of
    2500 common and 1000 secondary common characters. kTGH order is stroke
    order.
  * Each of them gets a commonness score
        log10(kHanyuPinlu total + 1)
        + 0.5  * (6 - kFrequency)          (0 when absent)
        + 0.25 * (7 - kGradeLevel)         (0 when absent)
        + 0.25 * number of kUnihanCore2020 sources
    where kFrequency and kGradeLevel are the best value over the character and
    its kTraditionalVariant forms (both fields describe traditional usage).
    The 2500 highest scores (ties: lower kTGH index) form list 1, the other
    1000 form list 2; both keep kTGH (stroke) order.
  * List 0 is the 498 characters of list 1 with the highest kHanyuPinlu totals
    (ties: higher score, then lower kTGH index), in falling order of that total.

List 3, the first 400 surnames of the hundred-surnames rhyme, is not in Unihan;
it is written below as data (simplified forms, "郁" twice as in the rhyme).

Usage: scripts/gen_random_pools.py [--unihan DIR] [--output FILE]
Standard library only; the output is byte-for-byte reproducible.
"""

import argparse
import bz2
import io
import math
import os
import re
import sys
import zipfile

SURNAME_RHYME = (
    "赵钱孙李周吴郑王冯陈褚卫蒋沈韩杨"
    "朱秦尤许何吕施张孔曹严华金魏陶姜"
    "戚谢邹喻柏水窦章云苏潘葛奚范彭郎"
    "鲁韦昌马苗凤花方俞任袁柳酆鲍史唐"
    "费廉岑薛雷贺倪汤滕殷罗毕郝邬安常"
    "乐于时傅皮卞齐康伍余元卜顾孟平黄"
    "和穆萧尹姚邵湛汪祁毛禹狄米贝明臧"
    "计伏成戴谈宋茅庞熊纪舒屈项祝董梁"
    "杜阮蓝闵席季麻强贾路娄危江童颜郭"
    "梅盛林刁钟徐邱骆高夏蔡田樊胡凌霍"
    "虞万支柯昝管卢莫经房裘缪干解应宗"
    "丁宣贲邓郁单杭洪包诸左石崔吉钮龚"
    "程嵇邢滑裴陆荣翁荀羊於惠甄曲家封"
    "芮羿储靳汲邴糜松井段富巫乌焦巴弓"
    "牧隗山谷车侯宓蓬全郗班仰秋仲伊宫"
    "宁仇栾暴甘钭厉戎祖武符刘景詹束龙"
    "叶幸司韶郜黎蓟薄印宿白怀蒲邰从鄂"
    "索咸籍赖卓蔺屠蒙池乔阴郁胥能苍双"
    "闻莘党翟谭贡劳逄姬申扶堵冉宰郦雍"
    "郤璩桑桂濮牛寿通边扈燕冀郏浦尚农"
    "温别庄晏柴瞿阎充慕连茹习宦艾鱼容"
    "向古易慎戈廖庾终暨居衡步都耿满弘"
    "匡国文寇广禄阙东欧殳沃利蔚越夔隆"
    "师巩厍聂晁勾敖融冷訾辛阚那简饶空"
    "曾毋沙乜养鞠须丰巢关蒯相查后荆红"
)

COMMON_COUNT = 3500
LIST1_COUNT = 2500
FREQUENT_COUNT = 498
FIELDS = {"kTGH", "kHanyuPinlu", "kFrequency", "kGradeLevel", "kUnihanCore2020", "kTraditionalVariant"}


def open_unihan_texts(folder):
    """Yields text streams of every Unihan_*.txt found in the folder."""
    names = sorted(os.listdir(folder))
    found = False
    for name in names:
        path = os.path.join(folder, name)
        if re.fullmatch(r"Unihan_\w+\.txt", name):
            found = True
            yield open(path, encoding="utf-8")
        elif re.fullmatch(r"Unihan_\w+\.txt\.bz2", name):
            found = True
            yield bz2.open(path, "rt", encoding="utf-8")
    if not found and "Unihan.zip" in names:
        with zipfile.ZipFile(os.path.join(folder, "Unihan.zip")) as archive:
            for member in sorted(archive.namelist()):
                if member.endswith(".txt"):
                    yield io.TextIOWrapper(archive.open(member), encoding="utf-8")
                    found = True
    if not found:
        sys.exit(f"no Unihan data in {folder} (install unicode-data)")


def load_fields(folder):
    fields = {name: {} for name in FIELDS}
    for stream in open_unihan_texts(folder):
        with stream:
            for line in stream:
                if line.startswith("#") or not line.strip():
                    continue
                code, field, value = line.rstrip("\n").split("\t", 2)
                if field in fields:
                    fields[field][chr(int(code[2:], 16))] = value
    return fields


def build_lists(fields):
    tgh = {c: int(v.split(":")[1]) for c, v in fields["kTGH"].items()}
    common = sorted((c for c, index in tgh.items() if index <= COMMON_COUNT), key=tgh.get)
    if len(common) != COMMON_COUNT:
        sys.exit(f"expected {COMMON_COUNT} first-level characters, found {len(common)}")

    def pinlu(c):
        return sum(int(n) for n in re.findall(r"\((\d+)\)", fields["kHanyuPinlu"].get(c, "")))

    def forms(c):
        variants = fields["kTraditionalVariant"].get(c, "").split()
        return [c] + [chr(int(v[2:], 16)) for v in variants]

    def best(field, c):
        values = [int(fields[field][f]) for f in forms(c) if f in fields[field]]
        return min(values) if values else None

    def score(c):
        value = math.log10(pinlu(c) + 1)
        frequency = best("kFrequency", c)
        grade = best("kGradeLevel", c)
        if frequency is not None:
            value += 0.5 * (6 - frequency)
        if grade is not None:
            value += 0.25 * (7 - grade)
        value += 0.25 * len(fields["kUnihanCore2020"].get(c, ""))
        return value

    scores = {c: score(c) for c in common}
    ranked = sorted(common, key=lambda c: (-scores[c], tgh[c]))
    chosen = set(ranked[:LIST1_COUNT])
    list1 = [c for c in common if c in chosen]
    list2 = [c for c in common if c not in chosen]
    list0 = sorted(list1, key=lambda c: (-pinlu(c), -scores[c], tgh[c]))[:FREQUENT_COUNT]
    return list0, list1, list2


def check(lists):
    list0, list1, list2, list3 = lists
    assert len(list0) == FREQUENT_COUNT and len(set(list0)) == FREQUENT_COUNT
    assert len(list1) == LIST1_COUNT and len(set(list1)) == LIST1_COUNT
    assert len(list2) == COMMON_COUNT - LIST1_COUNT and not set(list2) & set(list1)
    assert set(list0) <= set(list1)
    assert len(list3) == 400 and len(set(list3)) == 399 and list3.count("郁") == 2
    for chars in lists:
        for c in chars:
            assert 0x4E00 <= ord(c) <= 0x9FFF, c


def literal(name, chars, comment):
    lines = [f"// {comment}", f"inline constexpr char16_t {name}[] ="]
    text = "".join(chars)
    for start in range(0, len(text), 40):
        lines.append(f'    u"{text[start:start + 40]}"')
    lines[-1] += ";"
    return "\n".join(lines)


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--unihan", default="/usr/share/unicode")
    parser.add_argument("--output", default=os.path.join(here, "..", "resources", "text", "random_pools.inc"))
    args = parser.parse_args()

    list0, list1, list2 = build_lists(load_fields(args.unihan))
    list3 = list(SURNAME_RHYME)
    check((list0, list1, list2, list3))

    parts = [
        "// Generated by scripts/gen_random_pools.py from the Unihan database; do not edit.",
        "// Character lists of the random-text pools (see the script for how they were chosen).",
        "#pragma once",
        "",
        "namespace random_pools {",
        "",
        literal("kFrequentChars", list0, "498 most frequent characters, most frequent first."),
        "",
        literal("kCommonChars", list1, "2500 common characters, stroke order."),
        "",
        literal("kSecondaryChars", list2, "1000 secondary common characters, stroke order."),
        "",
        literal("kSurnameChars", list3, "First 400 surnames of the hundred-surnames rhyme."),
        "",
        "} // namespace random_pools",
        "",
    ]
    os.makedirs(os.path.dirname(os.path.abspath(args.output)), exist_ok=True)
    with open(args.output, "w", encoding="utf-8", newline="\n") as out:
        out.write("\n".join(parts))


if __name__ == "__main__":
    main()
