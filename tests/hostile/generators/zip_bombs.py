"""Zip bombs: parts that inflate past a thousand times their compressed size (and past the
1 MiB any part may have), declaring it or hiding it behind a small declared size (counted while
inflating, never taken from the headers), in the sheet, the shared strings and the styles;
bzip2 entries, which pack tighter than deflate; a part declaring more than 4 GiB;
packages of more than 10,000 entries. (A part that really inflates past 4 GiB at a ratio
under a thousand would take a parse of 4 GiB to show; the count that stops it is the one that
stops the hidden bombs here.) Parts just inside the bounds convert."""

import io
import zipfile

from corpus import (DECL, FAIL, MAIN_NS, PASS, Case, ZipEntry, repeated_deflate,
                    shared_strings_xml, sheet_xml, xlsx_parts, zip_bytes)

SHEET = "xl/worksheets/sheet1.xml"
ROW = '<row r="1"><c r="A1" t="inlineStr"><is><t>ok</t></is></c><c r="B1"><v>1</v></c></row>'
HEAD = (DECL + f'<worksheet xmlns="{MAIN_NS}"><sheetData>' + ROW).encode()
TAIL = b"</sheetData></worksheet>"
BOMB = r"zip bomb"


def package(replace, shared=None):
    """The entries of a sound one-sheet workbook, those named in `replace` made by it."""
    parts = xlsx_parts([("S", sheet_xml(body=ROW))], shared=shared)
    return [replace[n](n, d) if n in replace else ZipEntry(n, d) for n, d in parts]


def spaces(head, tail, mib, declared=None):
    """An entry of head + `mib` MiB of blanks + tail, deflated (about 1,030 to 1), with the
    true size declared unless `declared` says otherwise."""
    def make(name, _):
        compressed, size, crc = repeated_deflate(head, b" " * (1 << 20), mib, tail)
        return ZipEntry(name, b"", compressed=compressed,
                        size=size if declared is None else declared, crc=crc)
    return make


def writer(entries_of):
    def make(path):
        with open(path, "wb") as f:
            f.write(zip_bytes(entries_of()))
    return make


def zipfile_package(method, sheet):
    """A package written by Python's zipfile with another compression method for the sheet."""
    out = io.BytesIO()
    with zipfile.ZipFile(out, "w") as z:
        for name, data in xlsx_parts([("S", sheet_xml(body=ROW))]):
            info = zipfile.ZipInfo(name, date_time=(1980, 1, 1, 0, 0, 0))
            info.compress_type = method if name == SHEET else zipfile.ZIP_DEFLATED
            z.writestr(info, sheet if name == SHEET else data)
    return out.getvalue()


def many_entries(count):
    def make(path):
        entries = [ZipEntry(n, d) for n, d in xlsx_parts([("S", sheet_xml(body=ROW))])]
        entries += [ZipEntry(f"docProps/extra{i:05d}.xml", b"<x/>", deflate=False)
                    for i in range(count - len(entries))]
        with open(path, "wb") as f:
            f.write(zip_bytes(entries))
    return make


def cases():
    out = []
    out.append(Case("bomb_sheet_declared.xlsx", FAIL,
                    make=writer(lambda: package({SHEET: spaces(HEAD, TAIL, 200)})),
                    message=r"^xl/worksheets/sheet1\.xml: the part declares \d+ bytes for \d+ "
                            r"compressed \(a zip bomb\?\)$"))
    out.append(Case("bomb_sheet_hidden.xlsx", FAIL,
                    make=writer(lambda: package({SHEET: spaces(HEAD, TAIL, 200, declared=900)})),
                    message=r"^xl/worksheets/sheet1\.xml: the part inflates to more than its size "
                            r"allows \(a zip bomb\?\)$"))
    out.append(Case("bomb_sheet_hidden_zero.xlsx", FAIL,
                    make=writer(lambda: package({SHEET: spaces(HEAD, TAIL, 200, declared=0)})),
                    message=BOMB))
    shared_head = (DECL + f'<sst xmlns="{MAIN_NS}"><si><t>x</t></si>').encode()
    out.append(Case("bomb_shared_strings_hidden.xlsx", FAIL,
                    make=writer(lambda: package({"xl/sharedStrings.xml": spaces(
                        shared_head, b"</sst>", 200, declared=100)},
                        shared=shared_strings_xml(["x"]))),
                    message=r"^xl/sharedStrings\.xml: .*zip bomb"))
    styles_head = (DECL + f'<styleSheet xmlns="{MAIN_NS}">').encode()
    out.append(Case("bomb_styles_hidden.xlsx", FAIL,
                    make=writer(lambda: package({"xl/styles.xml": spaces(
                        styles_head, b"</styleSheet>", 200, declared=100)})),
                    message=r"^xl/styles\.xml: .*zip bomb"))
    out.append(Case("bomb_workbook_rels_hidden.xlsx", FAIL,
                    make=writer(lambda: package({"xl/_rels/workbook.xml.rels": spaces(
                        b'<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/'
                        b'relationships">', b"</Relationships>", 200, declared=100)})),
                    message=r"^xl/_rels/workbook\.xml\.rels: .*zip bomb"))
    # Past 4 GiB by the header (zip64 sizes), however much is compressed.
    def declares_5gib(name, data):
        return ZipEntry(name, data, size=5 << 30)
    out.append(Case("part_declares_5GiB.xlsx", FAIL, zip_bytes(package({SHEET: declares_5gib})),
                    message=r"^xl/worksheets/sheet1\.xml: the part declares 5368709120 bytes"))
    # bzip2 packs a run of blanks far tighter than deflate. (libzip here reads no LZMA.)
    def bzip2_bomb(path):
        with open(path, "wb") as f:
            f.write(zipfile_package(zipfile.ZIP_BZIP2, HEAD + b" " * (64 << 20) + TAIL))
    out.append(Case("bomb_bzip2.xlsx", FAIL, make=bzip2_bomb, message=BOMB))
    # More entries than any workbook.
    out.append(Case("entries_10001.xlsx", FAIL, make=many_entries(10001),
                    message=r"^zip archive: damaged \(it holds 10001 entries, more than the "
                            r"10000 a workbook may have\)$"))

    # Inside the bounds: 1 MiB of blanks from a few hundred bytes, a part at a ratio of about
    # 150 to 1 past 1 MiB, a package of exactly 10,000 entries, and bzip2 and LZMA parts.
    near = HEAD + b" " * 1_000_000 + TAIL
    out.append(Case("ratio_high_under_1MiB.xlsx", PASS,
                    zip_bytes(package({SHEET: lambda n, d: ZipEntry(n, near)})),
                    sheets=[("S", [["ok", "1"]])], oracle="openpyxl"))
    out.append(Case("entries_10000.xlsx", PASS, make=many_entries(10000),
                    sheets=[("S", [["ok", "1"]])]))
    for label, method in (("bzip2", zipfile.ZIP_BZIP2), ("stored", zipfile.ZIP_STORED)):
        out.append(Case(f"method_{label}.xlsx", PASS, zipfile_package(method, sheet_xml(body=ROW)),
                        sheets=[("S", [["ok", "1"]])], oracle="openpyxl"))
    out.append(Case("method_lzma.xlsx", FAIL, zipfile_package(zipfile.ZIP_LZMA,
                                                              sheet_xml(body=ROW)),
                    message=r"^xl/worksheets/sheet1\.xml: it cannot be read from the archive "
                            r"\(Compression method not supported\)$"))
    return out
