"""The code page of 8-bit text (BIFF5 sheet names, LABEL and FORMAT texts): missing, known,
multi-byte, bogus (0, 1200, 12345, 65535) and cut short; and a bogus CODEPAGE in a BIFF8 book,
whose texts do not use it. A known code page decodes as xlrd decodes it; one iconv does not know
keeps ASCII and gives U+FFFD for every other byte."""

import struct

from corpus import (FAIL, INDETERMINATE, PASS, Case, cell, label, number, rec, workbook_stream,
                    xls_file)

FFFD = "\ufffd"


def s8(raw, count_bytes):
    return (struct.pack("<H", len(raw)) if count_bytes == 2 else bytes([len(raw)])) + raw


def bof5(kind):
    return rec(0x0809, struct.pack("<HHHH", 0x0500, kind, 0x0DBB, 0x07CC))


def biff5_book(sheet_name, texts, codepage, encoding, extra_globals=b""):
    """A BIFF5 book of one sheet whose column A holds the texts (bytes, or str encoded)."""
    def raw(t):
        return t if isinstance(t, bytes) else t.encode(encoding)

    g = bof5(0x0005)
    if codepage is not None:
        g += (rec(0x0042, struct.pack("<H", codepage)) if isinstance(codepage, int)
              else rec(0x0042, codepage))
    g += extra_globals
    g += rec(0x0031, struct.pack("<HHHHHBBBB", 200, 0, 0x7FFF, 400, 0, 0, 0, 0, 0) +
             s8(b"Arial", 1)) * 5
    for _ in range(16):
        g += rec(0x00E0, struct.pack("<HHHHHHHH", 0, 0, 0xFFF5, 0x20, 0, 0, 0, 0))
    g += rec(0x00E0, struct.pack("<HHHHHHHH", 0, 0, 0x0001, 0x20, 0, 0, 0, 0))
    at = len(g)
    g += rec(0x0085, struct.pack("<IBB", 0, 0, 0) + s8(raw(sheet_name), 1))
    g += rec(0x000A, b"")
    out = bytearray(g)
    struct.pack_into("<I", out, at + 4, len(out))
    out += bof5(0x0010)
    for r, t in enumerate(texts):
        out += rec(0x0204, cell(r, 0, 16) + s8(raw(t), 2))
    out += rec(0x000A, b"")
    return xls_file(bytes(out), name="Book")


def cases():
    out = []
    words = ["Grüße", "café €5", "plain"]
    # No CODEPAGE: the writers' default, CP1252. (xlrd guesses Latin-1, which has no €.)
    out.append(Case("biff5_no_codepage.xls", PASS, biff5_book("Blatt", words, None, "cp1252"),
                    sheets=[("Blatt", [[w] for w in words])]))
    for cp, enc, name, texts in (
            (1251, "cp1251", "Лист", ["Привет", "мир ёж"]),
            (1252, "cp1252", "Feuille", ["Noël", "œuvre €"]),
            (1253, "cp1253", "Φύλλο", ["Καλημέρα"]),
            (932, "cp932", "シート", ["日本語のテキスト", "ｶﾀｶﾅ"]),
            (10000, "mac_roman", "Feuille", ["Élève ƒ"]),
    ):
        out.append(Case(f"biff5_codepage_{cp}.xls", PASS, biff5_book(name, texts, cp, enc),
                        sheets=[(name, [[t] for t in texts])], oracle="xlrd"))
    # 1200 is UTF-16, which 8-bit text cannot be: read as the default.
    out.append(Case("biff5_codepage_1200.xls", PASS, biff5_book("Blatt", words, 1200, "cp1252"),
                    sheets=[("Blatt", [[w] for w in words])]))
    # Code pages iconv does not know: ASCII stays, the rest is U+FFFD.
    bogus = [b"ascii only", b"gr\xfc\xdfe", b"\x80\x81\xff"]
    want = [["ascii only"], [f"gr{FFFD}{FFFD}e"], [FFFD * 3]]
    for cp in (0, 12345, 65535):
        out.append(Case(f"biff5_codepage_bogus_{cp}.xls", PASS,
                        biff5_book(b"Sheet \xe9", bogus, cp, "cp1252"),
                        sheets=[(f"Sheet {FFFD}", want)]))
    # A double-byte character cut short at the end of a text.
    out.append(Case("biff5_codepage_932_cut.xls", PASS,
                    biff5_book("S", ["日本".encode("cp932") + b"\x93"], 932, "cp932"),
                    sheets=[("S", [[f"日本{FFFD}"]])]))
    out.append(Case("biff5_codepage_65001.xls", PASS,
                    biff5_book("S", ["ünïcödé".encode("utf-8")], 65001, "utf-8"),
                    sheets=[("S", [["ünïcödé"]])]))
    out.append(Case("biff5_codepage_twice.xls", INDETERMINATE,
                    biff5_book("Лист", ["мир"], 1251, "cp1251",
                                extra_globals=rec(0x0042, struct.pack("<H", 1252)))))
    out.append(Case("biff5_codepage_short.xls", FAIL, biff5_book("S", ["x"], b"\x01", "cp1252"),
                    message=r"CODEPAGE record at offset 0x[0-9A-F]+: expected at least 2 bytes"))
    # In a BIFF8 book the texts are UTF-16 or Latin-1 whatever the CODEPAGE says.
    cells = label(0, 0, "Grüße €") + number(0, 1, 2.5) + label(1, 0, "ΩΣ")
    for cp in (0, 1251, 12345, 65535):
        out.append(Case(f"biff8_codepage_bogus_{cp}.xls", PASS,
                        xls_file(workbook_stream([("Daten", cells)], codepage=cp)),
                        sheets=[("Daten", [["Grüße €", "2.5"], ["ΩΣ", ""]])],
                        oracle="xlrd" if cp == 1251 else None))  # xlrd refuses the others
    out.append(Case("biff8_no_codepage.xls", PASS,
                    xls_file(workbook_stream([("Daten", cells)], codepage=None)),
                    sheets=[("Daten", [["Grüße €", "2.5"], ["ΩΣ", ""]])], oracle="xlrd"))
    return out
