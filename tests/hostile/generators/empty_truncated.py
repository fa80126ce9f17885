"""Empty files and files cut short: workbooks that other programs saved (LibreOffice's .xls
and .xlsx of one book, a BIFF4 worksheet) cut at the places where a reader is most likely to
trust what it has not seen yet -- inside the signature, the header, the first sector, the zip
directory and its end record."""

import os

from corpus import FAIL, INDETERMINATE, Case

FIXTURES = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "fixtures")


def fixture(name):
    with open(os.path.join(FIXTURES, name), "rb") as f:
        return f.read()


def cases():
    out = []
    for name in ("empty.xls", "empty.xlsx", "empty.xlsm"):
        out.append(Case(name, FAIL, b"", message=r"^the file is empty$", where=False))
    xls = fixture("twin.xls")
    xlsx = fixture("twin.xlsx")
    early = fixture("biff4_cells.xls")
    for cut in (1, 4, 7):
        out.append(Case(f"xls_cut_{cut}.xls", FAIL, xls[:cut],
                        message=r"too short to be a workbook", where=False))
        out.append(Case(f"xlsx_cut_{cut}.xlsx", FAIL, xlsx[:cut],
                        message=r"too short to be a workbook", where=False))
    # A compound file cut inside its header, its first sectors, and its workbook stream.
    for cut in (8, 100, 511, 512, 513, 1024, len(xls) // 2, len(xls) - 1000):
        out.append(Case(f"xls_cut_{cut}.xls", FAIL, xls[:cut], message=r"compound file|stream"))
    # The last bytes of the last sector hold nothing the workbook needs.
    out.append(Case(f"xls_cut_{len(xls) - 1}.xls", INDETERMINATE, xls[:-1]))
    # A zip cut anywhere loses its end record.
    for cut in (8, 30, 100, len(xlsx) // 2, len(xlsx) - 100, len(xlsx) - 22, len(xlsx) - 1):
        out.append(Case(f"xlsx_cut_{cut}.xlsx", FAIL, xlsx[:cut], message=r"^zip archive: "))
    # A bare BIFF4 worksheet cut in its BOF, in a record, and before its EOF.
    for cut in (8, 20, len(early) // 2, len(early) - 4, len(early) - 1):
        out.append(Case(f"biff4_cut_{cut}.xls", FAIL, early[:cut]))
    return out
