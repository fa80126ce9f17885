"""The zip package around the parts: entries of one name (also differing in case), entry names
that climb out ("../"), relationship targets that climb out of the package, are absolute, or
external (never opened: a file or an address outside the package is no part), a central
directory cut short or lying about its size, offset and count, local headers that disagree
with it, damaged compressed data and checksums. Sound packages in unusual forms (zip64, data
descriptors, a long comment, absolute and escaped targets) convert."""

import io
import struct
import zipfile

from corpus import (FAIL, INDETERMINATE, PASS, Case, ZipEntry, rels, sheet_xml, xlsx_parts,
                    zip_bytes)

SHEET = "xl/worksheets/sheet1.xml"
ROW = '<row r="1"><c r="A1" t="inlineStr"><is><t>ok</t></is></c><c r="B1"><v>1</v></c></row>'
OK = [("S", [["ok", "1"]])]
OTHER = sheet_xml(body='<row r="1"><c r="A1" t="inlineStr"><is><t>other</t></is></c></row>')


def parts(**kwargs):
    return xlsx_parts([("S", sheet_xml(body=ROW))], **kwargs)


def entries(**kwargs):
    return [ZipEntry(n, d) for n, d in parts(**kwargs)]


def with_rels(items):
    return zip_bytes(entries(workbook_rels=rels(items)))


def eocd_at(data):
    return data.rindex(b"PK\x05\x06")


def patch_eocd(data, **fields):
    """The archive with fields of its end record changed (count, size, offset)."""
    at = eocd_at(data)
    sig, disk, cd_disk, n_disk, n, size, offset, comment = struct.unpack_from("<IHHHHIIH", data, at)
    n = fields.get("count", n)
    n_disk = fields.get("count", n_disk)
    size = fields.get("size", size)
    offset = fields.get("offset", offset)
    return data[:at] + struct.pack("<IHHHHIIH", sig, disk, cd_disk, n_disk, n, size, offset,
                                   comment) + data[at + 22:]


def zip64_end(data, count, size=None, offset=None):
    """The archive with a zip64 end record (and its locator) that claims `count` entries."""
    at = eocd_at(data)
    _, _, _, _, n, cd_size, cd_offset, _ = struct.unpack_from("<IHHHHIIH", data, at)
    size = cd_size if size is None else size
    offset = cd_offset if offset is None else offset
    z64 = struct.pack("<IQHHIIQQQQ", 0x06064B50, 44, 45, 45, 0, 0, count, count, size, offset)
    locator = struct.pack("<IIQI", 0x07064B50, 0, at, 1)
    end = struct.pack("<IHHHHIIH", 0x06054B50, 0, 0, 0xFFFF, 0xFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0)
    return data[:at] + z64 + locator + end


def central_start(data):
    return struct.unpack_from("<I", data, eocd_at(data) + 16)[0]


def flip_byte(data, at):
    out = bytearray(data)
    out[at] ^= 0xFF
    return bytes(out)


def local_data_at(data, name):
    """The offset of the stored bytes of entry `name`."""
    at = data.index(b"PK\x03\x04" + data[4:4])  # the first local header
    while True:
        at = data.index(b"PK\x03\x04", at)
        n, extra = struct.unpack_from("<HH", data, at + 26)
        if data[at + 30:at + 30 + n] == name.encode():
            return at + 30 + n + extra
        at += 4


def cases():
    out = []
    sound = zip_bytes(entries())
    # Two entries of one name: two readers could see two workbooks.
    dup = entries() + [ZipEntry(SHEET, OTHER)]
    out.append(Case("duplicate_sheet_entry.xlsx", FAIL, zip_bytes(dup),
                    message=r"^zip archive: damaged \(it holds two entries named "
                            r"xl/worksheets/sheet1\.xml\)$"))
    dup_case = entries() + [ZipEntry("XL/Worksheets/Sheet1.xml", OTHER)]
    out.append(Case("duplicate_entry_other_case.xlsx", FAIL, zip_bytes(dup_case),
                    message=r"it holds two entries named XL/Worksheets/Sheet1\.xml"))
    dup_first = [ZipEntry(SHEET, OTHER)] + entries()
    out.append(Case("duplicate_entry_first.xlsx", FAIL, zip_bytes(dup_first),
                    message=r"it holds two entries named"))
    dup_unread = entries() + [ZipEntry("docProps/app.xml", b"<a/>"), ZipEntry("docProps/app.xml", b"<b/>")]
    out.append(Case("duplicate_unread_entry.xlsx", FAIL, zip_bytes(dup_unread),
                    message=r"it holds two entries named docProps/app\.xml"))
    # Entry names that would climb out if anyone wrote them out: no one does.
    slip = entries() + [ZipEntry("../../../../tmp/evil.txt", b"x"), ZipEntry("/etc/evil", b"y")]
    out.append(Case("entry_names_climb_out.xlsx", PASS, zip_bytes(slip), sheets=OK))

    # Relationship targets of the sheet: climbing out, external, absolute outside.
    outside = r'^sheet "S": its part (is outside the package|.* lies outside the package|.* is missing)'
    for label, items in (
            ("target_climbs_out", [("rId1", "worksheet", "../../../../etc/passwd")]),
            ("target_climbs_out_deep", [("rId1", "worksheet", "a/../../../x.xml")]),
            ("target_external_file", [("rId1", "worksheet", "file:///etc/passwd", "External")]),
            ("target_external_url", [("rId1", "worksheet", "http://localhost:1/sheet.xml",
                                      "External")]),
            ("target_escaped_climb", [("rId1", "worksheet", "%2E%2E/%2E%2E/%2E%2E/etc/passwd")]),
            ("target_absolute_missing", [("rId1", "worksheet", "/etc/passwd")]),
            ("target_folder", [("rId1", "worksheet", "worksheets/")]),
            ("target_empty", [("rId1", "worksheet", "")]),
    ):
        out.append(Case(f"{label}.xlsx", FAIL, with_rels(items), message=outside))
    # A package relationship that climbs out: the workbook is looked for where writers put it.
    climbing = [ZipEntry(n, rels([("rId1", "officeDocument", "../../../etc/workbook.xml")])
                         if n == "_rels/.rels" else d) for n, d in parts()]
    out.append(Case("office_document_climbs_out.xlsx", INDETERMINATE, zip_bytes(climbing)))
    no_workbook = [e for e in climbing if e.name != "xl/workbook.xml"]
    out.append(Case("office_document_external.xlsx", FAIL, zip_bytes(
        [ZipEntry(e.name, rels([("rId1", "officeDocument", "file:///etc/passwd", "External")])
                  if e.name == "_rels/.rels" else e.data) for e in no_workbook]),
        message=r"holds no workbook part"))
    # Styles and shared strings behind targets that are no parts.
    out.append(Case("styles_external.xlsx", INDETERMINATE, with_rels(
        [("rId1", "worksheet", "worksheets/sheet1.xml"),
         ("rId2", "styles", "file:///etc/passwd", "External")])))
    out.append(Case("shared_strings_climb_out.xlsx", INDETERMINATE, with_rels(
        [("rId1", "worksheet", "worksheets/sheet1.xml"),
         ("rId3", "sharedStrings", "../../../etc/passwd")])))
    # A worksheet relationship that names the workbook part, or the rels part itself.
    out.append(Case("target_is_workbook.xlsx", INDETERMINATE,
                    with_rels([("rId1", "worksheet", "workbook.xml")])))
    out.append(Case("target_is_rels.xlsx", INDETERMINATE,
                    with_rels([("rId1", "worksheet", "_rels/workbook.xml.rels")])))
    # Sound targets in other spellings.
    for label, target in (("absolute", "/xl/worksheets/sheet1.xml"),
                          ("escaped", "worksheets/sheet%31.xml"),
                          ("dot_segments", "./worksheets/../worksheets/./sheet1.xml"),
                          ("backslashes", "worksheets\\sheet1.xml"),
                          ("other_case", "Worksheets/SHEET1.xml")):
        out.append(Case(f"target_{label}.xlsx", PASS,
                        with_rels([("rId1", "worksheet", target)]), sheets=OK))

    # The central directory: cut short, lying about its size, offset and count, zip64 claims.
    cd = central_start(sound)
    cut = sound[:cd + (eocd_at(sound) - cd) // 2] + sound[eocd_at(sound):]
    out.append(Case("central_directory_cut.xlsx", FAIL, cut, message=r"^zip archive: "))
    out.append(Case("central_directory_cut_end_kept.xlsx", FAIL,
                    sound[:eocd_at(sound) - 30] + sound[eocd_at(sound):],
                    message=r"^zip archive: "))
    for label, fields in (("count_more", dict(count=65535)), ("count_fewer", dict(count=2)),
                          ("size_huge", dict(size=0xFFFFFFF0)), ("size_zero", dict(size=0)),
                          ("offset_past_end", dict(offset=0x7FFFFFF0)),
                          ("offset_zero", dict(offset=0))):
        bucket = FAIL
        out.append(Case(f"end_record_{label}.xlsx", bucket, patch_eocd(sound, **fields)))
    out.append(Case("zip64_count_huge.xlsx", FAIL, zip64_end(sound, 0xFFFFFFFFFFFFFFFF)))
    out.append(Case("zip64_count_2e32.xlsx", FAIL, zip64_end(sound, 1 << 32)))
    out.append(Case("zip64_size_huge.xlsx", FAIL, zip64_end(sound, len(parts()),
                                                            size=1 << 62)))
    # Local headers that disagree with the directory; damaged data and checksums.
    at = sound.index(SHEET.encode())  # the sheet's local header name
    header = at - 30
    lying_name = bytearray(sound)
    struct.pack_into("<H", lying_name, header + 26, 60000)
    out.append(Case("local_name_length_lies.xlsx", FAIL, bytes(lying_name)))
    lying_method = bytearray(sound)
    struct.pack_into("<H", lying_method, header + 8, 0)
    out.append(Case("local_method_differs.xlsx", INDETERMINATE, bytes(lying_method)))
    data_at = local_data_at(sound, SHEET)
    out.append(Case("deflate_damaged.xlsx", FAIL, flip_byte(sound, data_at + 3),
                    message=r"^xl/worksheets/sheet1\.xml: "))
    bad_crc = [ZipEntry(e.name, e.data, crc=0x12345678 if e.name == SHEET else None)
               for e in entries()]
    out.append(Case("crc_wrong.xlsx", FAIL, zip_bytes(bad_crc),
                    message=r"^xl/worksheets/sheet1\.xml: "))
    short_size = [ZipEntry(e.name, e.data, size=len(e.data) + 50 if e.name == SHEET else None)
                  for e in entries()]
    out.append(Case("size_larger_than_data.xlsx", FAIL, zip_bytes(short_size),
                    message=r"^xl/worksheets/sheet1\.xml: "))
    stored_long = [ZipEntry(e.name, e.data, deflate=e.name != SHEET,
                            compressed=(e.data + b"\0" * 5000) if e.name == SHEET else None,
                            size=len(e.data) if e.name == SHEET else None)
                   for e in entries()]
    out.append(Case("stored_size_lies.xlsx", INDETERMINATE, zip_bytes(stored_long)))

    # Sound packages of other forms: zip64 records, data descriptors, a long comment.
    def zipfile_bytes(force_zip64=False, streamed=False, comment=b""):
        buffer = io.BytesIO()
        with zipfile.ZipFile(buffer, "w", zipfile.ZIP_DEFLATED) as z:
            z.comment = comment
            for name, data in parts():
                info = zipfile.ZipInfo(name, date_time=(1980, 1, 1, 0, 0, 0))
                info.compress_type = zipfile.ZIP_DEFLATED
                if streamed or force_zip64:
                    with z.open(info, "w", force_zip64=force_zip64) as f:
                        f.write(data)
                else:
                    z.writestr(info, data)
        return buffer.getvalue()
    out.append(Case("zip64_records.xlsx", PASS, zipfile_bytes(force_zip64=True), sheets=OK,
                    oracle="openpyxl"))
    out.append(Case("comment_64KiB.xlsx", PASS, zipfile_bytes(comment=b"comment " * 8191),
                    sheets=OK, oracle="openpyxl"))
    # A comment full of end-record signatures, which fools Python's zipfile.
    out.append(Case("comment_of_end_records.xlsx", PASS,
                    zipfile_bytes(comment=b"PK\x05\x06" * 16383), sheets=OK))
    prefixed = b"#!/bin/sh\nexit 0\n" + sound
    out.append(Case("bytes_before_package.xlsx", FAIL, prefixed, message=r"not a workbook",
                    where=False))
    no_types = [e for e in entries() if e.name != "[Content_Types].xml"]
    out.append(Case("no_content_types.xlsx", INDETERMINATE, zip_bytes(no_types)))
    return out
