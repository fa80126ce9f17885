"""Odd cells in sound parts, which are warnings, not failures: a shared-string index past the
table, references past XFD1048576 or malformed (XFE1, A1048577, A0, AAAAAAAAA1), numbers that
are NaN, infinite or out of range (1e400). The run converts with exit status 0, a line on
standard error names the sheet and the cell, the odd cell is empty (or, past the sheet's limits,
left out), and the rest of the sheet is right. Merged ranges over the whole sheet are no odd
cells at all: nothing is sized from a reference."""

import struct

from corpus import (PASS, SST, Case, cell, label, labelsst, number, number_bits, rec, sheet_xml,
                    shared_strings_xml, workbook_stream, xls_file, xlsx_file)

SHEET = "Odd"


def warning(ref, row=None, col=None):
    """A line naming the sheet and the cell (its A1 name, or its row and column numbers)."""
    alternatives = [rf"\b{ref}\b"]
    if row is not None:
        alternatives.append(rf"row {row}\b.*column {col}\b")
    cell_part = "(" + "|".join(alternatives) + ")"
    return rf"{SHEET}.*{cell_part}|{cell_part}.*{SHEET}"


def xlsx_row(odd_cell, tail=""):
    """Row 1: A1 "left", the odd cell, C1 "right"; row 2: three numbers."""
    return ('<row r="1"><c r="A1" t="inlineStr"><is><t>left</t></is></c>' + odd_cell +
            '<c r="C1" t="inlineStr"><is><t>right</t></is></c>' + tail + '</row>'
            '<row r="2"><c r="A2"><v>1</v></c><c r="B2"><v>2</v></c><c r="C2"><v>3</v></c></row>')


WANT = [["left", "", "right"], ["1", "2", "3"]]


def xlsx_case(name, odd_cell, ref, tail="", shared=None):
    return Case(name, PASS, xlsx_file([(SHEET, sheet_xml(body=xlsx_row(odd_cell, tail)))],
                                      shared=shared),
                sheets=[(SHEET, WANT)], warnings=(warning(ref),), group="oddcells")


def xls_case(name, odd_records, ref, row=None, col=None, sst=b""):
    records = (label(0, 0, "left") + odd_records + label(0, 2, "right") + number(1, 0, 1) +
               number(1, 1, 2) + number(1, 2, 3))
    return Case(name, PASS, xls_file(workbook_stream([(SHEET, records)], sst_records=sst)),
                sheets=[(SHEET, WANT)], warnings=(warning(ref, row, col),), group="oddcells")


def cases():
    out = []
    two = shared_strings_xml(["one", "two"])
    out.append(xlsx_case("shared_index_past_table.xlsx", '<c r="B1" t="s"><v>2</v></c>', "B1",
                         shared=two))
    out.append(xlsx_case("shared_index_max.xlsx", '<c r="B1" t="s"><v>4294967295</v></c>', "B1",
                         shared=two))
    out.append(xlsx_case("shared_index_without_table.xlsx", '<c r="B1" t="s"><v>0</v></c>', "B1"))
    # References past the sheet or malformed: the cell is left out.
    for label_, ref in (("column_past_xfd", "XFE1"), ("row_past_last", "A1048577"),
                        ("row_zero", "A0"), ("nine_letters", "AAAAAAAAA1"),
                        ("huge_row", "B99999999999")):
        out.append(xlsx_case(f"ref_{label_}.xlsx", "", ref,
                             tail=f'<c r="{ref}"><v>9</v></c>'))
    out.append(xlsx_case("row_number_past_last.xlsx", "", "1048577",
                         tail='</row><row r="1048577"><c><v>9</v></c>'))
    # Numbers that are no finite value.
    for label_, text in (("nan", "NaN"), ("inf", "inf"), ("minus_infinity", "-Infinity"),
                         ("overflow", "1e400"), ("minus_overflow", "-1.8e308")):
        out.append(xlsx_case(f"number_{label_}.xlsx", f'<c r="B1"><v>{text}</v></c>', "B1"))

    # The same in BIFF8 records.
    sst = rec(SST, struct.pack("<II", 1, 1) + b"\x03\x00\x00one")
    out.append(xls_case("xls_shared_index_past_table.xls", labelsst(0, 1, 1), "B1", 1, 2, sst))
    out.append(xls_case("xls_shared_index_max.xls", labelsst(0, 1, 0xFFFFFFFF), "B1", 1, 2, sst))
    out.append(xls_case("xls_column_past_xfd.xls", number(0, 0x4000, 9), "XFE1", 1, 16385))
    out.append(xls_case("xls_column_max.xls", number(0, 0xFFFF, 9), "CRXP1", 1, 65536))
    for label_, bits in (("nan", 0x7FF8000000000000), ("inf", 0x7FF0000000000000),
                         ("minus_inf", 0xFFF0000000000000), ("signalling_nan", 0x7FF0000000000001)):
        out.append(xls_case(f"xls_number_{label_}.xls", number_bits(0, 1, bits), "B1", 1, 2))
    out.append(xls_case("xls_rk_nan.xls", rec(0x027E, cell(0, 1) + struct.pack("<I", 0x7FF80000)),
                        "B1", 1, 2))
    out.append(xls_case("xls_formula_result_inf.xls",
                        rec(0x0006, cell(0, 1) + struct.pack("<Q", 0x7FF0000000000000) +
                            b"\0" * 6), "B1", 1, 2))
    return out
