"""Files that are no workbook at all under workbook names: the first bytes decide what a file
is (D0 CF 11 E0 A1 B1 1A E1 a compound file, PK 03 04 a zip package), never its name."""

import random

from corpus import FAIL, PASS, Case, simple_xls, simple_xlsx

PDF = (b"%PDF-1.4\n1 0 obj << /Type /Catalog /Pages 2 0 R >> endobj\n"
       b"2 0 obj << /Type /Pages /Kids [] /Count 0 >> endobj\ntrailer << /Root 1 0 R >>\n%%EOF\n")
HTML = (b"<!DOCTYPE html>\n<html><head><title>Prices</title></head><body><table>"
        b"<tr><td>a</td><td>1</td></tr></table></body></html>\n")
CSV = b"name,price\r\napple,1.5\r\npear,2\r\n"
# An HTML table saved under .xls, as some web exports do, and XML that looks like a workbook
# part outside any zip.
HTML_XLS = (b"<html xmlns:x=\"urn:schemas-microsoft-com:office:excel\"><body><table>"
            b"<tr><td>a</td></tr></table></body></html>")
XML = (b'<?xml version="1.0"?><worksheet xmlns="http://schemas.openxmlformats.org/'
       b'spreadsheetml/2006/main"><sheetData/></worksheet>')
NOT = r"not a workbook"


def random_bytes(seed, size):
    rng = random.Random(seed)
    return bytes(rng.randrange(256) for _ in range(size))


def cases():
    out = []
    for ext in ("xls", "xlsx"):
        for stem, data in (("pdf", PDF), ("html", HTML), ("csv", CSV), ("xml", XML),
                           ("random", random_bytes(20, 4096)),
                           ("random_small", random_bytes(21, 9)),
                           ("zeros", bytes(2048)), ("text", b"just some words\n" * 40)):
            out.append(Case(f"{stem}.{ext}", FAIL, data, message=NOT, where=False))
    out.append(Case("html_excel_export.xls", FAIL, HTML_XLS, message=NOT, where=False))
    out.append(Case("random.xlsm", FAIL, random_bytes(22, 777), message=NOT, where=False))
    # The magic bytes, then nothing a reader can use.
    out.append(Case("magic_ole2_only.xlsx", FAIL, bytes.fromhex("D0CF11E0A1B11AE1") + bytes(24)))
    out.append(Case("magic_zip_only.xls", FAIL, b"PK\x03\x04" + random_bytes(23, 60)))
    # Sound workbooks under the other kind's name open by what they are.
    rows = [["name", 1.5], ["other", 2.0]]
    want = [["name", "1.5"], ["other", "2"]]
    out.append(Case("xlsx_named.xls", PASS, simple_xlsx(rows), sheets=[("Data", want)],
                    oracle="openpyxl"))
    out.append(Case("xls_named.xlsx", PASS, simple_xls(rows), sheets=[("Data", want)]))
    out.append(Case("xls_named.xls.bak.xlsx", PASS, simple_xls(rows), sheets=[("Data", want)]))
    return out
