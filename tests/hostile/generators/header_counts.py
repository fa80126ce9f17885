"""Counts of 2^32-1 where a file announces how much follows: the shared-string table's counts,
a sheet's dimensions, the INDEX record's rows, column ranges, row spans and the counts of
styles and merged cells. Nothing may be reserved from them; the cells that are there convert.
(The compound file's FAT, DIFAT and mini-FAT counts are in ole2_container.py.)"""

import struct

from corpus import (DIMENSIONS, MAIN_NS, PASS, SST, Case, DECL, STYLES, labelsst, number, rec,
                    sheet_xml, shared_strings_xml, workbook_stream, xls_file, xlsx_file)

MAX = 0xFFFFFFFF
WANT = [["one", "1"], ["two", "2"]]
CELLS = (labelsst(0, 0, 0) + number(0, 1, 1) + labelsst(1, 0, 1) + number(1, 1, 2))


def xls_case(name, sheet_records, sst=None, oracle="xlrd", globals_extra=b""):
    if sst is None:
        sst = rec(SST, struct.pack("<II", 2, 2) + b"\x03\x00\x00one" + b"\x03\x00\x00two")
    return Case(name, PASS,
                xls_file(workbook_stream([("Data", sheet_records)], sst_records=sst,
                                         globals_extra=globals_extra)),
                sheets=[("Data", WANT)], oracle=oracle)


ROWS_XML = ('<row r="1"><c r="A1" t="s"><v>0</v></c><c r="B1"><v>1</v></c></row>'
            '<row r="2"><c r="A2" t="s"><v>1</v></c><c r="B2"><v>2</v></c></row>')


def xlsx_case(name, before="", after="", body=ROWS_XML, shared=None, styles=STYLES,
              oracle="openpyxl"):
    if shared is None:
        shared = shared_strings_xml(["one", "two"])
    return Case(name, PASS,
                xlsx_file([("Data", sheet_xml(body=body, before=before, after=after))],
                          shared=shared, styles=styles),
                sheets=[("Data", WANT)], oracle=oracle)


def cases():
    out = []
    strings = b"\x03\x00\x00one" + b"\x03\x00\x00two"
    # xlrd trusts the SST's count and reads past the table, so these have no oracle.
    out.append(xls_case("xls_sst_counts_max.xls", CELLS,
                        sst=rec(SST, struct.pack("<II", MAX, MAX) + strings), oracle=None))
    out.append(xls_case("xls_sst_unique_past_present.xls", CELLS,
                        sst=rec(SST, struct.pack("<II", 2, 100000) + strings), oracle=None))
    out.append(xls_case("xls_dimensions_max.xls",
                        rec(DIMENSIONS, struct.pack("<IIHHH", 0, MAX, 0, 0xFFFF, 0)) + CELLS))
    out.append(xls_case("xls_dimensions_inverted.xls",
                        rec(DIMENSIONS, struct.pack("<IIHHH", MAX, 0, 0xFFFF, 0, 0)) + CELLS))
    # INDEX: rows MAX, and DBCELL offsets that point anywhere.
    out.append(xls_case("xls_index_max.xls",
                        rec(0x020B, struct.pack("<IIII", 0, 0, MAX, 0) +
                            struct.pack("<I", MAX) * 16) + CELLS))
    out.append(xls_case("xls_colinfo_every_column.xls",
                        rec(0x007D, struct.pack("<HHHHHH", 0, 0xFFFF, 0xFFFF, 16, 0, 0)) + CELLS))
    out.append(xls_case("xls_row_record_max.xls",
                        rec(0x0208, struct.pack("<HHHHHHI", 0xFFFF, 0, 0xFFFF, 0xFFFF, 0, 0, 0))
                        + CELLS))

    out.append(xlsx_case("xlsx_dimension_max.xlsx", before='<dimension ref="A1:XFD1048576"/>'))
    out.append(xlsx_case("xlsx_dimension_past_limits.xlsx",
                         before='<dimension ref="A1:ZZZZZZZ99999999999"/>'))
    out.append(xlsx_case("xlsx_sst_counts_max.xlsx",
                         shared=(DECL + f'<sst xmlns="{MAIN_NS}" count="4294967295" '
                                 'uniqueCount="4294967295"><si><t>one</t></si><si><t>two</t>'
                                 '</si></sst>').encode()))
    out.append(xlsx_case("xlsx_cols_max.xlsx",
                         before='<cols><col min="1" max="4294967295" width="12" customWidth="1"/>'
                                '<col min="4294967295" max="4294967295" hidden="1"/>'
                                '<col min="0" max="0"/><col min="99999999999" max="1"/></cols>',
                         oracle=None))
    out.append(xlsx_case("xlsx_row_spans_max.xlsx",
                         body=ROWS_XML.replace('<row r="1">', '<row r="1" spans="1:4294967295">')
                         .replace('<row r="2">', '<row r="2" spans="4294967295:1">')))
    styles = STYLES.replace(b'<cellXfs count="4"', b'<cellXfs count="4294967295"') \
        .replace(b'<numFmts count="1"', b'<numFmts count="4294967295"')
    out.append(xlsx_case("xlsx_style_counts_max.xlsx", styles=styles))
    out.append(xlsx_case("xlsx_merge_count_max.xlsx",
                         after='<mergeCells count="4294967295"><mergeCell ref="C1:D2"/>'
                               '</mergeCells>'))
    out.append(xlsx_case("xlsx_cell_style_max.xlsx",
                         body=ROWS_XML.replace('<c r="B1">', '<c r="B1" s="4294967295">')
                         .replace('<c r="B2">', '<c r="B2" s="99999999999">'), oracle=None))
    return out + merged_cases()


def merged_cases():
    """Merged ranges over the whole sheet and past it: never a grid sized by a reference."""
    return [
        xlsx_case("xlsx_merge_whole_sheet.xlsx",
                  after='<mergeCells count="2"><mergeCell ref="A1:XFD1048576"/>'
                        '<mergeCell ref="A1:XFE1048577"/></mergeCells>', oracle=None),
        xls_case("xls_merge_whole_sheet.xls",
                 CELLS + rec(0x00E5, struct.pack("<HHHHH", 1, 0, 0xFFFF, 0, 0xFF)), oracle=None),
    ]
