"""Password-protected workbooks: an encrypted .xlsx (a compound file of EncryptionInfo and
EncryptedPackage streams, under .xlsx, .xlsm and .xls names), .xls streams with FILEPASS (RC4,
XOR, early and late in the globals, BIFF5, a BIFF4 worksheet), and zip entries encrypted the
old zip way. All are refused with "password-protected workbooks are not supported". Workbooks
that are only write- or sheet-protected are not encrypted and convert."""

import struct

from corpus import (FAIL, PASS, Case, Compound, ZipEntry, deflate, label, number, rec,
                    workbook_stream, xls_file, xlsx_parts, sheet_xml, xlsx_file, zip_bytes)

MESSAGE = r"password-protected workbooks are not supported"
CELLS = label(0, 0, "open") + number(0, 1, 7)
WANT = [["open", "7"]]


def encrypted_package():
    info = struct.pack("<HHI", 4, 4, 0x40) + b"<?xml version=\"1.0\"?><encryption/>"
    package = struct.pack("<Q", 5000) + bytes((i * 37) & 0xFF for i in range(5008))
    return Compound([("EncryptionInfo", info), ("EncryptedPackage", package),
                     ("\x06DataSpaces", b"")]).bytes()


def filepass_rc4():
    return rec(0x002F, struct.pack("<HHH", 1, 1, 1) + bytes(range(48)))


def filepass_xor():
    return rec(0x002F, struct.pack("<HHH", 0, 0x1234, 0x5678))


def early_worksheet(records):
    """A bare BIFF4 worksheet stream."""
    body = rec(0x0409, struct.pack("<HHH", 0, 0x0010, 0)) + records
    body += rec(0x0203, struct.pack("<HHHd", 0, 0, 0x0F, 1.0)) + rec(0x000A, b"")
    return body


def zip_encrypted():
    # Bit 0 of the flags: the entry's bytes are encrypted (the old zip way).
    parts = xlsx_parts([("Data", sheet_xml([["secret"]]))])
    entries = []
    for name, data in parts:
        entry = ZipEntry(name, data)
        if name.startswith("xl/"):
            entry.flags = 1
            entry.compressed = b"\x5A" * 12 + deflate(data)  # the 12-byte header, then noise
        entries.append(entry)
    return zip_bytes(entries)


def cases():
    package = encrypted_package()
    out = [Case(name, FAIL, package, message=MESSAGE)
           for name in ("encrypted.xlsx", "encrypted.xlsm", "encrypted_as.xls")]
    for name, extra in (("filepass_rc4.xls", filepass_rc4()),
                        ("filepass_xor.xls", filepass_xor()),
                        ("filepass_short.xls", rec(0x002F, b"")),
                        ("filepass_after_sst.xls",
                         rec(0x00FC, struct.pack("<II", 0, 0)) + filepass_rc4())):
        out.append(Case(name, FAIL, xls_file(workbook_stream([("Data", CELLS)],
                                                             globals_extra=extra)),
                        message=r"workbook globals, FILEPASS record at offset 0x[0-9A-F]+: " +
                        MESSAGE))
    biff5 = workbook_stream([("Data", CELLS)], globals_extra=filepass_xor(), version=0x0500)
    out.append(Case("filepass_biff5.xls", FAIL, xls_file(biff5, name="Book"), message=MESSAGE))
    out.append(Case("filepass_biff4.xls", FAIL, early_worksheet(filepass_xor()),
                    message=r"worksheet stream, FILEPASS record at offset 0x[0-9A-F]+: " +
                    MESSAGE))
    out.append(Case("zip_entries_encrypted.xlsx", FAIL, zip_encrypted(), message=MESSAGE))

    # Protected against changes, not encrypted: WRITEPROT, FILESHARING with a password hash,
    # PROTECT and PASSWORD in a sheet; sheet and workbook protection in a package.
    protect = (rec(0x0086, b"") + rec(0x005B, struct.pack("<HH", 1, 0xCAFE) + b"\x04\x00\x00user"))
    sheet_protect = rec(0x0012, struct.pack("<H", 1)) + rec(0x0013, struct.pack("<H", 0xBEEF))
    out.append(Case("write_protected.xls", PASS,
                    xls_file(workbook_stream([("Data", sheet_protect + CELLS)],
                                             globals_extra=protect)),
                    sheets=[("Data", WANT)], oracle="xlrd"))
    out.append(Case("sheet_protected.xlsx", PASS,
                    xlsx_file([("Data", sheet_xml([["open", 7]], after='<sheetProtection '
                                                  'password="CAFE" sheet="1" objects="1"/>'))]),
                    sheets=[("Data", WANT)], oracle="openpyxl"))
    return out
