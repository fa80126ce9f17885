"""BIFF8 record streams that lie about themselves: records longer than their stream or than the
8,224 bytes the format allows, streams and substreams without their BOF or EOF, BOUNDSHEET
offsets into the middle of a record, into the globals or past the end, substreams that overlap,
and cell records too short for their fields."""

import struct

from corpus import (BOF, BOUNDSHEET, CODEPAGE, CONTINUE, EOF, FAIL, FORMULA, INDETERMINATE, LABEL,
                    MULRK, NUMBER, PASS, STRING, Case, bof, cell, label, number, rec,
                    workbook_stream, xls_file)

CELLS = number(0, 0, 1.5) + label(0, 1, "text") + number(1, 0, 2.0) + label(1, 1, "more")
WANT = [["1.5", "text"], ["2", "more"]]


def records(stream):
    """(offset, id, length) of each record of a stream."""
    out, at = [], 0
    while at + 4 <= len(stream):
        rid, length = struct.unpack_from("<HH", stream, at)
        out.append((at, rid, length))
        at += 4 + length
    return out


def boundsheet_offsets(stream):
    return [at for at, rid, _ in records(stream) if rid == BOUNDSHEET]


def patched(stream, index, offset):
    out = bytearray(stream)
    struct.pack_into("<I", out, boundsheet_offsets(stream)[index] + 4, offset & 0xFFFFFFFF)
    return bytes(out)


def sheet_offset(stream, index):
    return struct.unpack_from("<I", stream, boundsheet_offsets(stream)[index] + 4)[0]


def book(sheets=(("Data", CELLS),), **kwargs):
    return workbook_stream(list(sheets), **kwargs)


def fail(name, stream, message=None):
    return Case(name, FAIL, xls_file(stream), message=message)


def cases():
    out = []
    sound = book()
    # Records longer than what is left of the stream.
    out.append(fail("record_past_stream_end.xls", sound[:-4] + struct.pack("<HH", NUMBER, 0xFFFF),
                    r"NUMBER record at offset 0x[0-9A-F]+: it declares 65535 bytes"))
    cut = book(globals_eof=False, sheets=())
    out.append(fail("globals_record_past_end.xls", cut + struct.pack("<HH", 0x041E, 5000) + b"ab",
                    r"declares 5000 bytes"))
    out.append(fail("record_header_cut.xls", sound[:-4] + b"\x0A\x00",
                    r"record header at offset 0x[0-9A-F]+: cut short"))
    # No BOF, the wrong BOF, or a BOF too short for its fields.
    out.append(fail("no_bof.xls", rec(CODEPAGE, struct.pack("<H", 1200)) + sound,
                    r"does not start with a BOF record"))
    out.append(fail("sheet_bof_first.xls", bof(0x0010) + CELLS + rec(EOF, b""),
                    r"does not start with the workbook globals"))
    out.append(fail("bof_short.xls", rec(BOF, b"\x00\x06") + sound[20:],
                    r"BOF record at offset 0x0: expected at least 4 bytes, found 2"))
    out.append(fail("bof_unknown_version.xls", book(version=0x0700), r"unknown BIFF version"))
    out.append(fail("bof_inside_globals.xls",
                    book(globals_extra=bof(0x0005) + rec(EOF, b"")),
                    r"a substream inside the workbook globals"))
    # No EOF: of the globals, of a sheet, of a chart nested in a sheet.
    out.append(fail("globals_without_eof.xls", book(globals_eof=False, sheets=()),
                    r"workbook globals: they end without an EOF record"))
    out.append(fail("sheet_without_eof.xls", sound[:-4],
                    r'sheet "Data": the substream ends without an EOF record'))
    out.append(fail("chart_without_eof.xls", book(sheets=[("Data", CELLS + bof(0x0020))]),
                    r'sheet "Data": the substream ends without an EOF record'))
    # BOUNDSHEET offsets: mid-record, into the globals, at and past the end, shared, crossing.
    at = sheet_offset(sound, 0)
    for shift in (2, 4, 7):
        out.append(fail(f"boundsheet_mid_record_{shift}.xls", patched(sound, 0, at + shift),
                        r'sheet "Data": '))
    out.append(fail("boundsheet_into_globals.xls", patched(sound, 0, 0),
                    r'sheet "Data": its substream offset 0x0 lies inside the workbook globals'))
    # A book whose sheets outweigh its globals: the globals' own records read as a sheet.
    big = book(sheets=[("Ghost", CELLS), ("Data", CELLS * 300)])
    out.append(fail("boundsheet_into_globals_big_book.xls", patched(big, 0, 0),
                    r'sheet "Ghost": its substream offset 0x0 lies inside the workbook globals'))
    out.append(fail("boundsheet_into_globals_record.xls",
                    patched(sound, 0, boundsheet_offsets(sound)[0]), r'sheet "Data": '))
    out.append(fail("boundsheet_at_end.xls", patched(sound, 0, len(sound)),
                    r'sheet "Data": its substream offset 0x[0-9A-F]+ lies past the end'))
    out.append(fail("boundsheet_max.xls", patched(sound, 0, 0xFFFFFFFF),
                    r'sheet "Data": its substream offset 0xFFFFFFFF lies past the end'))
    two = book(sheets=[("One", CELLS), ("Two", CELLS)])
    out.append(fail("boundsheets_share_offset.xls", patched(two, 1, sheet_offset(two, 0)),
                    r"overlap"))
    # The second sheet starts at a chart BOF nested inside the first.
    nested = book(sheets=[("One", CELLS + bof(0x0020) + rec(EOF, b"") + CELLS), ("Two", CELLS)])
    chart_at = [a for a, rid, _ in records(nested) if rid == BOF][2]
    out.append(fail("boundsheet_into_other_sheet.xls", patched(nested, 1, chart_at), r"overlap"))
    # Cell records too short for their fields, or whose counts lie.
    for name, body, message in (
            ("number_short.xls", rec(NUMBER, cell(0, 0) + b"\1\2\3"),
             r"NUMBER record at offset 0x[0-9A-F]+: expected at least 14 bytes, found 9"),
            ("number_empty.xls", rec(NUMBER, b""), r"expected at least 14 bytes, found 0"),
            ("label_count_lies.xls", rec(LABEL, cell(0, 0) + struct.pack("<HB", 500, 0) + b"abc"),
             r"LABEL record at offset 0x[0-9A-F]+: the text runs past the end"),
            ("label_wide_half_char.xls", rec(LABEL, cell(0, 0) + struct.pack("<HB", 2, 1) + b"a\0b"),
             r"the text runs past the end"),
            ("mulrk_columns_lie.xls", rec(MULRK, struct.pack("<HHHIH", 0, 0, 16, 0x3FF00000, 9)),
             r"do not match its 1 cells"),
            ("mulrk_odd_length.xls", rec(MULRK, struct.pack("<HHHIHB", 0, 0, 16, 2, 0, 7)),
             r"fits no run of cells"),
            ("formula_without_string.xls",
             rec(FORMULA, cell(0, 0) + b"\0\0\0\0\0\0\xFF\xFF" + b"\0" * 6) + number(1, 0, 2),
             r"no STRING record follows it"),
            ("string_count_lies.xls",
             rec(FORMULA, cell(0, 0) + b"\0\0\0\0\0\0\xFF\xFF" + b"\0" * 6) +
             rec(STRING, struct.pack("<HB", 9000, 0) + b"short"),
             r"STRING record at offset 0x[0-9A-F]+: the text runs past the end"),
            ("formula_older_form.xls", rec(0x0206, cell(0, 0) + b"\0" * 12),
             r"a record of an older BIFF form"),
    ):
        out.append(fail(name, book(sheets=[("Data", body)]), message))
    out.append(fail("boundsheet_name_past_end.xls",
                    book(globals_extra=rec(BOUNDSHEET, struct.pack("<IBBBB", 0, 0, 0, 40, 0) + b"x")),
                    r"BOUNDSHEET record at offset 0x[0-9A-F]+: the sheet name runs past the end"))
    out.append(fail("format_text_past_end.xls",
                    book(globals_extra=rec(0x041E, struct.pack("<HHB", 164, 99, 0) + b"0.0")),
                    r"FORMAT record at offset 0x[0-9A-F]+: the format string runs past the end"))
    out.append(fail("xf_short.xls", book(globals_extra=rec(0x00E0, b"\0\0")),
                    r"XF record at offset 0x[0-9A-F]+: expected at least 4 bytes"))

    # Sound streams a strict reader might refuse: records past 8,224 bytes, trailing bytes in
    # a record, unknown records, a chart inside a sheet, sheets stored in another order.
    long_text = "".join(chr(ord("a") + i % 26) for i in range(9000))
    out.append(Case("record_longer_than_8224.xls", PASS,
                    xls_file(book(sheets=[("Data", label(0, 0, long_text) + number(0, 1, 3))])),
                    sheets=[("Data", [[long_text, "3"]])], oracle="xlrd"))
    exact = "x" * (8224 - 9)
    out.append(Case("record_of_8224.xls", PASS,
                    xls_file(book(sheets=[("Data", label(0, 0, exact))])),
                    sheets=[("Data", [[exact]])], oracle="xlrd"))
    out.append(Case("record_trailing_bytes.xls", PASS,
                    xls_file(book(sheets=[("Data", rec(NUMBER, cell(0, 0) + struct.pack("<d", 4.25)
                                                       + b"extra") + label(0, 1, "ok"))])),
                    sheets=[("Data", [["4.25", "ok"]])], oracle="xlrd"))
    out.append(Case("unknown_records.xls", PASS,
                    xls_file(book(globals_extra=rec(0x7777, b"\xFF" * 300),
                                  sheets=[("Data", rec(0x1234, b"junk") + CELLS + rec(0x4321, b""))])),
                    sheets=[("Data", WANT)], oracle="xlrd"))
    chart = bof(0x0020) + number(5, 5, 99) + rec(EOF, b"")
    out.append(Case("chart_inside_sheet.xls", PASS,
                    xls_file(book(sheets=[("Data", number(0, 0, 1.5) + label(0, 1, "text") + chart +
                                           number(1, 0, 2.0) + label(1, 1, "more"))])),
                    sheets=[("Data", WANT)], oracle="xlrd"))
    swapped = bytearray(book(sheets=[("First", number(0, 0, 1)), ("Second", number(0, 0, 2))]))
    one, two_at = sheet_offset(swapped, 0), sheet_offset(swapped, 1)
    first, second = bytes(swapped[one:two_at]), bytes(swapped[two_at:])
    swapped[one:] = second + first
    swapped = patched(bytes(swapped), 1, one)
    swapped = patched(swapped, 0, one + len(second))
    out.append(Case("sheets_stored_backwards.xls", PASS, xls_file(swapped),
                    sheets=[("First", [["1"]]), ("Second", [["2"]])], oracle="xlrd"))
    out.append(Case("bytes_after_last_eof.xls", PASS, xls_file(sound + b"\xEE" * 700),
                    sheets=[("Data", WANT)]))

    # Records whose use is unclear: CONTINUE after a cell record, a stray CONTINUE opening a
    # sheet, a BIFF5 sheet BOF in a BIFF8 book, and a million empty records.
    out.append(Case("continue_after_number.xls", INDETERMINATE,
                    xls_file(book(sheets=[("Data", number(0, 0, 1) + rec(CONTINUE, b"\1\2\3") +
                                           CELLS)]))))
    out.append(Case("continue_opens_sheet.xls", INDETERMINATE,
                    xls_file(book(sheets=[("Data", rec(CONTINUE, b"zz") + CELLS)]))))
    mixed = bytearray(sound)
    struct.pack_into("<H", mixed, sheet_offset(sound, 0) + 4, 0x0500)
    out.append(Case("biff5_sheet_in_biff8_book.xls", INDETERMINATE, xls_file(bytes(mixed))))

    # Bare BIFF2-4 worksheet streams (no compound file).
    def early(kind=0x0010, bof_id=0x0009, body=b""):
        return rec(bof_id, struct.pack("<HH", 0x0002, kind)) + body + rec(EOF, b"")

    def cell2(row, col):
        return struct.pack("<HH", row, col) + b"\x00\x00\x00"

    sound_early = (rec(0x0004, cell2(0, 0) + b"\x05hello") +
                   rec(0x0003, cell2(0, 1) + struct.pack("<d", 2.5)))
    # (xlrd names the sheet "Sheet 1"; ours is named after the file.)
    out.append(Case("early_sound.xls", PASS, early(body=sound_early),
                    sheets=[("early_sound", [["hello", "2.5"]])]))
    for name, data, message in (
            ("early_label_count_lies.xls", early(body=rec(0x0004, cell2(0, 0) + b"\xc8abc")),
             r"LABEL record at offset 0x[0-9A-F]+: "),
            ("early_number_short.xls", early(body=rec(0x0003, cell2(0, 0) + b"\1\2")),
             r"NUMBER record at offset 0x[0-9A-F]+: expected at least"),
            ("early_chart.xls", early(kind=0x0020), r"^worksheet stream: a BIFF2 chart"),
            ("early_workbook4.xls", rec(0x0409, struct.pack("<HHH", 0x0004, 0x0100, 0)) +
             rec(EOF, b""), r"^worksheet stream: a BIFF4 workbook"),
            ("early_without_eof.xls", early(body=sound_early)[:-4],
             r"^worksheet stream: it ends without an EOF record$"),
            ("early_record_past_end.xls", early(body=sound_early)[:-4] +
             struct.pack("<HH", 0x0003, 900) + b"\0" * 8, r"declares 900 bytes"),
            # A BOF whose kind no early form has: no workbook at all.
            ("early_bof_unknown_kind.xls", early(kind=0x0200), r"^not a workbook"),
    ):
        out.append(Case(name, FAIL, data, message=message,
                        where=not message.startswith("^not a workbook")))

    def many_records(path):
        body = rec(0x1234, b"") * 1_000_000
        with open(path, "wb") as f:
            f.write(xls_file(book(sheets=[("Data", body + CELLS)])))
    out.append(Case("million_empty_records.xls", PASS, make=many_records, sheets=[("Data", WANT)]))
    return out
