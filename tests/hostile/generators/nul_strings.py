"""U+0000 and the _xHHHH_ escapes in strings: NUL characters are dropped wherever they come from
(a BIFF8 string in 16 or 8 bits, a sheet name, an _x0000_ escape in a shared or inline string);
_x005F_ escapes an underscore, surrogate escapes pair up or become U+FFFD, and malformed escapes
stay as they are. XML itself cannot hold U+0000: a raw NUL byte or &#0; is malformed XML."""

import struct

from corpus import (FAIL, PASS, SST, Case, cell, labelsst, rec, sheet_xml, shared_strings_xml,
                    workbook_stream, xls_file, xlsx_file)

ESCAPES = [
    ("a_x0000_b", "ab"),
    ("_x0000__x0000_", ""),
    ("tab_x0009_here", "tab\there"),
    ("literal _x005F_x0000_", "literal _x0000_"),
    ("pair _xD83D__xDE00_", "pair \U0001F600"),
    ("lone _xD800_ high", "lone \ufffd high"),
    ("lone _xDC00_ low", "lone \ufffd low"),
    ("short _x00_ and _xZZZZ_", "short _x00_ and _xZZZZ_"),
    ("upper _x00E9_ lower _x00e9_", "upper é lower é"),
    ("end _x0041", "end _x0041"),
]


def cases():
    out = []
    body = "".join(f'<row r="{r + 1}"><c r="A{r + 1}" t="s"><v>{r}</v></c>'
                   f'<c r="B{r + 1}" t="inlineStr"><is><t>{raw}</t></is></c>'
                   f'<c r="C{r + 1}" t="str"><v>{raw}</v></c></row>'
                   for r, (raw, _) in enumerate(ESCAPES))
    shared = shared_strings_xml([raw for raw, _ in ESCAPES])
    out.append(Case("escapes.xlsx", PASS,
                    xlsx_file([("Strings", sheet_xml(body=body))], shared=shared),
                    sheets=[("Strings", [[w, w, w] for _, w in ESCAPES])]))
    # Rich runs joined, escapes in each run.
    rich = shared_strings_xml(body="<si><r><t>A_x0000_</t></r><r><t>B_x00</t></r><r><t>43_</t>"
                              "</r><rPh><t>_x0000_ignored</t></rPh></si>")
    out.append(Case("escapes_in_runs.xlsx", PASS,
                    xlsx_file([("S", sheet_xml(body='<row r="1"><c r="A1" t="s"><v>0</v></c></row>'))],
                              shared=rich),
                    sheets=[("S", [["AB_x0043_"]])]))
    # XML has no U+0000.
    for name, text in (("nul_reference.xlsx", "a&#0;b"), ("nul_hex_reference.xlsx", "a&#x0;b"),
                       ("nul_byte.xlsx", "a\0b"), ("control_reference.xlsx", "a&#1;b")):
        part = sheet_xml(body=f'<row r="1"><c r="A1" t="inlineStr"><is><t>{text}</t></is></c></row>')
        out.append(Case(name, FAIL, xlsx_file([("S", part)]),
                    message=r"^xl/worksheets/sheet1\.xml line \d+, column \d+: "))
    out.append(Case("nul_in_shared_strings.xlsx", FAIL,
                    xlsx_file([("S", sheet_xml(body='<row r="1"><c r="A1" t="s"><v>0</v></c></row>'))],
                              shared=shared_strings_xml(body="<si><t>x\0y</t></si>")),
                    message=r"^xl/sharedStrings\.xml line \d+, column \d+: "))

    # BIFF8: U+0000 in 16-bit and 8-bit strings, in the SST, in a sheet name.
    wide_nul = rec(0x0204, cell(0, 0) + struct.pack("<HB", 3, 1) + "a\0b".encode("utf-16-le"))
    narrow_nul = rec(0x0204, cell(1, 0) + struct.pack("<HB", 4, 0) + b"\0cd\0")
    sst = rec(SST, struct.pack("<II", 1, 1) + struct.pack("<HB", 3, 0) + b"e\0f")
    records = wide_nul + narrow_nul + labelsst(2, 0, 0)
    book = workbook_stream([("Da\0ta", records)], sst_records=sst)
    # The sheet name: BOUNDSHEET's name is 8-bit here, with a NUL inside.
    out.append(Case("nul_in_biff8_strings.xls", PASS, xls_file(book),
                    sheets=[("Data", [["ab"], ["cd"], ["ef"]])]))
    return out
