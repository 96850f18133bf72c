#!/usr/bin/env python3
"""Writes the pinyin-initial tables of the participant search as a C++ source.

The letters come from the Unihan database (the first letter of a character's
first kMandarin reading, tone marks dropped) and the characters from the
system C library's iconv (GB2312 and GBK byte pairs to Unicode). A short list
of fixed entries keeps the letters the client has always shown where Unihan
reads a character otherwise.

usage: make_pinyin_tables.py Unihan_Readings.txt.bz2 out.cpp
"""

import ctypes
import subprocess
import sys
import unicodedata

# ---- the letters -----------------------------------------------------------

def read_initials(path):
    """Code point -> lower-case initial of its first Mandarin reading."""
    text = subprocess.run(["bzcat", path], check=True, stdout=subprocess.PIPE).stdout.decode("utf-8")
    initials = {}
    for line in text.splitlines():
        if not line.startswith("U+"):
            continue
        fields = line.split("\t")
        if len(fields) < 3 or fields[1] != "kMandarin":
            continue
        reading = fields[2].split()[0]
        # "ǎi" -> "a", "ḿ" -> "m": the first base letter of the reading.
        base = unicodedata.normalize("NFD", reading)[0].lower()
        if base == "ü":
            base = "u"
        if "a" <= base <= "z":
            initials[int(fields[0][2:], 16)] = base
    if len(initials) < 20000:
        sys.exit("make_pinyin_tables: %s holds too few kMandarin readings" % path)
    return initials

# ---- the characters --------------------------------------------------------

class Iconv:
    """Two bytes of a code page to one code point, through the C library."""

    def __init__(self, code_page):
        self.libc = ctypes.CDLL(None, use_errno=True)
        self.libc.iconv_open.restype = ctypes.c_void_p
        self.libc.iconv_open.argtypes = [ctypes.c_char_p, ctypes.c_char_p]
        self.libc.iconv.restype = ctypes.c_size_t
        self.libc.iconv.argtypes = [ctypes.c_void_p, ctypes.POINTER(ctypes.c_char_p), ctypes.POINTER(ctypes.c_size_t),
                                    ctypes.POINTER(ctypes.c_char_p), ctypes.POINTER(ctypes.c_size_t)]
        self.cd = self.libc.iconv_open(b"UTF-32LE", code_page.encode())
        if self.cd in (None, ctypes.c_void_p(-1).value):
            sys.exit("make_pinyin_tables: iconv has no converter from " + code_page)

    def code_point(self, lead, trail):
        # Back to the initial state, then one character.
        self.libc.iconv(self.cd, None, None, None, None)
        source = ctypes.create_string_buffer(bytes([lead, trail]), 2)
        target = ctypes.create_string_buffer(16)
        in_ptr = ctypes.c_char_p(ctypes.addressof(source))
        out_ptr = ctypes.c_char_p(ctypes.addressof(target))
        in_left = ctypes.c_size_t(2)
        out_left = ctypes.c_size_t(16)
        result = self.libc.iconv(self.cd, ctypes.byref(in_ptr), ctypes.byref(in_left), ctypes.byref(out_ptr),
                                 ctypes.byref(out_left))
        if result == ctypes.c_size_t(-1).value or in_left.value != 0 or out_left.value != 12:
            return None
        return int.from_bytes(target.raw[0:4], "little")

# ---- the tables ------------------------------------------------------------

# The second-level table: codes 5601-8794 (row * 100 + column). Fixed entries:
# letters the search has always given, and characters that give none.
LEVEL2_FIXED = {
    5601: "c", 5603: "w", 5604: "g", 5605: "n", 5606: "s", 5607: "p", 5609: "c",
    6001: "p", 8001: "z", 8780: "y", 8794: "z",
    5602: None, 7001: None, 8783: None,
}

# The first row of each GBK table, as the search has always read it.
GB2312_AREA_START = "a" * 36 + "bbbbbbbbbbbbbp"
GBK3_START = "ksxsm sdqlybjjjgczbjfya jhphsyzgj"
GBK4_START = "kxxmzjxsttdzxxbzyshjpfxpqbyljqkyzzzwl zgfwyctjxjpy"


def level2(initials, gb2312):
    table = []
    for code in range(5601, 8795):
        row, column = divmod(code, 100)
        letter = None
        if 1 <= column <= 94:
            cp = gb2312.code_point(row + 0xA0, column + 0xA0)
            if cp is not None:
                letter = initials.get(cp)
        if code in LEVEL2_FIXED:
            letter = LEVEL2_FIXED[code]
        table.append(letter)
    return table


def gbk_table(initials, gbk, leads, trails, start):
    table = []
    for lead in leads:
        for trail in trails:
            cp = gbk.code_point(lead, trail)
            letter = initials.get(cp, " ") if cp is not None else " "
            table.append(letter)
    table[0:len(start)] = list(start)
    return "".join(table)


def c_string(name, text):
    lines = ["const char %s[%d] =" % (name, len(text) + 1)]
    for begin in range(0, len(text), 100):
        lines.append('    "%s"' % text[begin:begin + 100])
    return "\n".join(lines) + ";\n"


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    initials = read_initials(sys.argv[1])
    gb2312 = Iconv("GB2312")
    gbk = Iconv("GBK")

    second = level2(initials, gb2312)
    gb_area = gbk_table(initials, gbk, range(0xB0, 0xF8), range(0xA1, 0xFF), GB2312_AREA_START)
    area3 = gbk_table(initials, gbk, range(0x81, 0xA1), range(0x40, 0xFF), GBK3_START)
    area4 = gbk_table(initials, gbk, range(0xAA, 0xFF), range(0x40, 0xA1), GBK4_START)
    assert len(second) == 3194 and len(gb_area) == 6768 and len(area3) == 6112 and len(area4) == 8245

    out = ["// Written by make_pinyin_tables.py from Unihan_Readings.txt and iconv; not edited by hand.",
           '#include "logic/pinyin_tables.h"', "", "namespace pinyin_tables {", ""]
    out.append("// Codes 5601-8794; a space where a position has no letter.")
    out.append(c_string("kLevel2", "".join(letter or " " for letter in second)))
    out.append(c_string("kGb2312Area", gb_area))
    out.append(c_string("kGbkArea3", area3))
    out.append(c_string("kGbkArea4", area4))
    out.append("}  // namespace pinyin_tables")
    with open(sys.argv[2], "w", encoding="ascii") as file:
        file.write("\n".join(out) + "\n")


if __name__ == "__main__":
    main()
