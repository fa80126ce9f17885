"""What every generator of the hostile corpus shares: the case record and the builders of
compound files, BIFF8 record streams, zip packages and .xlsx workbooks.

Each builder lays a file out in a model first (sectors and their tables, records, zip entries),
so that a case can break exactly one thing before the bytes are made. Everything here is
deterministic: the same call gives the same bytes on every run.
"""

import dataclasses
import struct
import zlib
from typing import Callable, Optional

FAIL, PASS, INDETERMINATE = "fail", "pass", "indeterminate"
BUCKETS = (FAIL, PASS, INDETERMINATE)


@dataclasses.dataclass
class Case:
    """One hostile input and what the program must do with it.

    name      the file name in its bucket folder (tests/hostile/<bucket>/<name>); its extension
              is what the program sees
    bucket    FAIL, PASS or INDETERMINATE
    data      the file's bytes (committed), or None when `make` writes it at test time
    make      make(path): writes a file too big to commit, into the build tree
    message   FAIL: a regular expression the message must match after "Tabrix: FILE: "
    where     FAIL: the message names a place inside the file ("FILE: WHERE: PROBLEM")
    sheets    PASS: [(sheet name, rows)], rows as the CSV output holds them (strings)
    oracle    PASS: "xlrd" or "openpyxl" must read the same values from the file
    options   extra command-line options
    warnings  PASS: regular expressions of lines that standard error must hold
    group     "main", or "oddcells" for cells that are warnings, not failures
    scenario  scenario(ctx) -> list of problems: a case that is a whole situation (a FIFO as
              the source, the source as the output) rather than a file
    """

    name: str
    bucket: str
    data: Optional[bytes] = None
    make: Optional[Callable[[str], None]] = None
    message: Optional[str] = None
    where: bool = True
    sheets: Optional[list] = None
    oracle: Optional[str] = None
    options: tuple = ()
    warnings: tuple = ()
    group: str = "main"
    scenario: Optional[Callable] = None

    @property
    def committed(self):
        return self.data is not None


# ---------------------------------------------------------------- compound files (OLE2)

ENDOFCHAIN = 0xFFFFFFFE
FREESECT = 0xFFFFFFFF
FATSECT = 0xFFFFFFFD
DIFSECT = 0xFFFFFFFC
NOSTREAM = 0xFFFFFFFF
SIGNATURE = bytes.fromhex("D0CF11E0A1B11AE1")


class Compound:
    """A version 3 compound file (512-byte sectors, 64-byte mini sectors) with its streams in
    the root storage. The tables stay editable until bytes() serialises them:

      header    the header fields by name (difat: the 109 entries of the header)
      fat       one entry per sector the FAT sectors can hold
      minifat   one entry per mini sector
      entries   directory entries (dicts: name, type, color, left, right, child, start, size)
      sectors   sector contents (bytes) by index; FAT, mini-FAT and directory sectors are
                written from the tables
    """

    def __init__(self, streams, mini=True, cutoff=4096):
        self.sectors = []
        fat = {}

        def allocate(data, mark=None):
            count = max(1, (len(data) + 511) // 512)
            first = len(self.sectors)
            for i in range(count):
                self.sectors.append(data[i * 512:(i + 1) * 512].ljust(512, b"\0"))
                fat[first + i] = mark if mark is not None else (
                    first + i + 1 if i + 1 < count else ENDOFCHAIN)
            return first

        big = [(n, d) for n, d in streams if not mini or len(d) >= cutoff]
        small = [(n, d) for n, d in streams if mini and len(d) < cutoff]
        starts = {}
        for name, data in big:
            starts[name] = allocate(data) if data else ENDOFCHAIN
        mini_bytes = b""
        self.minifat = []
        for name, data in small:
            count = (len(data) + 63) // 64
            if count == 0:
                starts[name] = ENDOFCHAIN
                continue
            first = len(mini_bytes) // 64
            starts[name] = first
            mini_bytes += data.ljust(count * 64, b"\0")
            self.minifat += [first + i + 1 if i + 1 < count else ENDOFCHAIN for i in range(count)]
        root_start = allocate(mini_bytes) if mini_bytes else ENDOFCHAIN
        self.minifat_sectors = []
        if self.minifat:
            n = (len(self.minifat) * 4 + 511) // 512
            first = allocate(b"\0" * 512 * n)
            self.minifat_sectors = list(range(first, first + n))

        def entry(name, kind, start, size):
            return dict(name=name, type=kind, color=1, left=NOSTREAM, right=NOSTREAM,
                        child=NOSTREAM, start=start, size=size)

        self.entries = [entry("Root Entry", 5, root_start, len(mini_bytes))]
        # Siblings in the order the format compares names: shorter first, then upper case.
        ordered = sorted(streams, key=lambda s: (len(s[0]), s[0].upper()))
        for name, data in ordered:
            self.entries.append(entry(name, 2, starts[name], len(data)))
        if len(self.entries) > 1:
            self.entries[0]["child"] = 1
            for i in range(1, len(self.entries) - 1):
                self.entries[i]["right"] = i + 1
        while len(self.entries) % 4:
            self.entries.append(entry("", 0, 0, 0))
            self.entries[-1]["color"] = 0
        n = len(self.entries) // 4
        first = allocate(b"\0" * 512 * n)
        self.dir_sectors = list(range(first, first + n))

        fat_count, difat_count = 1, 0
        while len(self.sectors) + fat_count + difat_count > fat_count * 128:
            fat_count += 1
            difat_count = max(0, (fat_count - 109 + 126) // 127)
        self.fat_sectors = list(range(len(self.sectors), len(self.sectors) + fat_count))
        for s in self.fat_sectors:
            self.sectors.append(b"\0" * 512)
            fat[s] = FATSECT
        # FAT sectors past the header's 109 are named by DIFAT sectors, 127 each and a link.
        self.difat_sectors = list(range(len(self.sectors), len(self.sectors) + difat_count))
        rest = self.fat_sectors[109:]
        for k, s in enumerate(self.difat_sectors):
            names = rest[k * 127:(k + 1) * 127]
            names += [FREESECT] * (127 - len(names))
            link = self.difat_sectors[k + 1] if k + 1 < difat_count else ENDOFCHAIN
            self.sectors.append(struct.pack("<128I", *(names + [link])))
            fat[s] = DIFSECT
        self.fat = [fat.get(i, FREESECT) for i in range(fat_count * 128)]
        head_fat = self.fat_sectors[:109]
        self.header = dict(minor=0x3E, major=3, byte_order=0xFFFE, sector_shift=9, mini_shift=6,
                           dir_count=0, fat_count=fat_count, first_dir=self.dir_sectors[0],
                           cutoff=cutoff,
                           first_minifat=self.minifat_sectors[0] if self.minifat_sectors
                           else ENDOFCHAIN,
                           minifat_count=len(self.minifat_sectors),
                           first_difat=self.difat_sectors[0] if difat_count else ENDOFCHAIN,
                           difat_count=difat_count,
                           difat=head_fat + [FREESECT] * (109 - len(head_fat)))

    def stream_entry(self, name):
        return next(e for e in self.entries if e["name"] == name)

    def chain(self, start, table=None):
        """The sectors of a chain (a list of indexes), following the table without checks."""
        table = self.fat if table is None else table
        out = []
        while start < len(table) and len(out) < len(table):
            out.append(start)
            start = table[start]
        return out

    def bytes(self):
        h = self.header
        head = (SIGNATURE + b"\0" * 16 +
                struct.pack("<HHHHH", h["minor"], h["major"], h["byte_order"], h["sector_shift"],
                            h["mini_shift"]) + b"\0" * 6 +
                struct.pack("<IIIIIIIII", h["dir_count"], h["fat_count"], h["first_dir"], 0,
                            h["cutoff"], h["first_minifat"], h["minifat_count"],
                            h["first_difat"], h["difat_count"]) +
                b"".join(struct.pack("<I", x) for x in h["difat"][:109]))
        head = head.ljust(512, b"\0")
        sectors = list(self.sectors)

        def table_sectors(indexes, values, fill):
            for k, s in enumerate(indexes):
                part = values[k * 128:(k + 1) * 128]
                part = part + [fill] * (128 - len(part))
                sectors[s] = b"".join(struct.pack("<I", v & 0xFFFFFFFF) for v in part)

        table_sectors(self.fat_sectors, self.fat, FREESECT)
        table_sectors(self.minifat_sectors, self.minifat, FREESECT)
        for k, s in enumerate(self.dir_sectors):
            sectors[s] = b"".join(pack_entry(e) for e in self.entries[k * 4:(k + 1) * 4])
        return head + b"".join(sectors)


def pack_entry(e):
    encoded = (e["name"] + "\0").encode("utf-16-le") if e["name"] else b""
    return (encoded[:64].ljust(64, b"\0") + struct.pack("<HBB", len(encoded), e["type"], e["color"]) +
            struct.pack("<III", e["left"], e["right"], e["child"]) + b"\0" * 16 + b"\0" * 4 +
            b"\0" * 16 + struct.pack("<IQ", e["start"], e["size"]))


# ---------------------------------------------------------------- BIFF8 records

BOF, EOF, CONTINUE, SST, LABELSST, NUMBER, LABEL, BOUNDSHEET = (
    0x0809, 0x000A, 0x003C, 0x00FC, 0x00FD, 0x0203, 0x0204, 0x0085)
CODEPAGE, DATEMODE, FONT, FORMAT, XF, DIMENSIONS, FILEPASS = (
    0x0042, 0x0022, 0x0031, 0x041E, 0x00E0, 0x0200, 0x002F)
RK, MULRK, BLANK, BOOLERR, FORMULA, STRING, MERGEDCELLS = (
    0x027E, 0x00BD, 0x0201, 0x0205, 0x0006, 0x0207, 0x00E5)


def rec(rid, payload):
    return struct.pack("<HH", rid, len(payload) & 0xFFFF) + payload


def bof(kind, version=0x0600):
    return rec(BOF, struct.pack("<HHHHII", version, kind, 0x0DBB, 0x07CC, 0, 0x06))


def font():
    name = "Arial"
    return rec(FONT, struct.pack("<HHHHHBBBB", 200, 0, 0x7FFF, 400, 0, 0, 0, 0, 0) +
               struct.pack("<BB", len(name), 0) + name.encode("latin-1"))


def xf(fmt, style=False):
    kind = 0xFFF5 if style else 0x0001
    return rec(XF, struct.pack("<HHHBBBBIIH", 0, fmt, kind, 0x20, 0, 0, 0, 0, 0, 0x20C0))


def u16_string(text, wide=None):
    """A BIFF8 string with a 2-byte count: compressed (Latin-1) unless it needs 16 bits."""
    if wide is None:
        wide = any(ord(c) > 0xFF for c in text)
    data = text.encode("utf-16-le") if wide else text.encode("latin-1")
    return struct.pack("<HB", len(data) // (2 if wide else 1), 1 if wide else 0) + data


def u8_string(text):
    wide = any(ord(c) > 0xFF for c in text)
    data = text.encode("utf-16-le") if wide else text.encode("latin-1")
    return struct.pack("<BB", len(data) // (2 if wide else 1), 1 if wide else 0) + data


def cell(row, col, xfi=16):
    return struct.pack("<HHH", row, col, xfi)


def number(row, col, value, xfi=16):
    return rec(NUMBER, cell(row, col, xfi) + struct.pack("<d", value))


def number_bits(row, col, bits, xfi=16):
    return rec(NUMBER, cell(row, col, xfi) + struct.pack("<Q", bits))


def label(row, col, text, xfi=16):
    return rec(LABEL, cell(row, col, xfi) + u16_string(text))


def labelsst(row, col, index, xfi=16):
    return rec(LABELSST, cell(row, col, xfi) + struct.pack("<I", index))


def sst(strings, total=None, unique=None):
    """One SST record with no CONTINUE (the strings must fit)."""
    body = b"".join(u16_string(s) for s in strings)
    n = len(strings)
    return rec(SST, struct.pack("<II", n if total is None else total,
                                n if unique is None else unique) + body)


# The XFs of a small book: 16 style XFs, then cell XFs 16 (General), 17 (a date), 18 (a time),
# 19 (date and time).
CELL_XF, DATE_XF, TIME_XF, DATETIME_XF = 16, 17, 18, 19


def workbook_stream(sheets, globals_extra=b"", codepage=1200, datemode=None, sst_records=b"",
                    version=0x0600, sheet_bof_kind=0x0010, globals_eof=True):
    """A BIFF8 workbook stream: globals, then one substream per sheet.

    sheets: [(name, records bytes)] -- the records between the sheet's BOF and EOF.
    The BOUNDSHEET offsets are filled in; sst_records go last in the globals.
    """
    head = bof(0x0005, version)
    if codepage is not None:
        head += rec(CODEPAGE, struct.pack("<H", codepage))
    if datemode is not None:
        head += rec(DATEMODE, struct.pack("<H", datemode))
    head += font() * 5
    head += xf(0, style=True) * 16 + xf(0) + xf(14) + xf(21) + xf(22)
    head += globals_extra
    bounds = []
    for name, _ in sheets:
        bounds.append(len(head))
        head += rec(BOUNDSHEET, struct.pack("<IBB", 0, 0, 0) + u8_string(name))
    head += sst_records
    if globals_eof:
        head += rec(EOF, b"")
    out = bytearray(head)
    for (name, body), at in zip(sheets, bounds):
        struct.pack_into("<I", out, at + 4, len(out))
        out += bof(sheet_bof_kind, version) + body + rec(EOF, b"")
    return bytes(out)


def xls_file(stream, name="Workbook", extra_streams=()):
    return Compound([(name, stream)] + list(extra_streams)).bytes()


def simple_sheet_records(rows):
    """Cell records for rows of numbers and strings (LABEL), row by row."""
    out = b""
    for r, values in enumerate(rows):
        for c, v in enumerate(values):
            if v is None:
                continue
            out += number(r, c, v) if isinstance(v, (int, float)) else label(r, c, v)
    return out


def simple_xls(rows, sheet="Data"):
    return xls_file(workbook_stream([(sheet, simple_sheet_records(rows))]))


# ---------------------------------------------------------------- zip packages

@dataclasses.dataclass
class ZipEntry:
    """One member of a zip file as written: the fields a case may make lie are separate."""
    name: str
    data: bytes
    deflate: bool = True
    compressed: Optional[bytes] = None  # the stored bytes (default: data deflated, or data)
    size: Optional[int] = None          # declared uncompressed size (default: len(data))
    crc: Optional[int] = None
    flags: int = 0


def deflate(data, level=6):
    c = zlib.compressobj(level, zlib.DEFLATED, -15)
    return c.compress(data) + c.flush()


def repeated_deflate(head, chunk, count, tail):
    """The raw deflate stream of head + chunk * count + tail, made without compressing the
    whole: each piece ends with a full flush (byte-aligned, no back-references past it), so
    the chunk's compressed form can be repeated. Returns (compressed, size, crc)."""
    def piece(data, final=False):
        c = zlib.compressobj(6, zlib.DEFLATED, -15)
        return c.compress(data) + (c.flush() if final else c.flush(zlib.Z_FULL_FLUSH))

    middle = piece(chunk)
    compressed = piece(head) + middle * count + piece(tail, final=True)
    crc = zlib.crc32(head)
    for _ in range(count):
        crc = zlib.crc32(chunk, crc)
    crc = zlib.crc32(tail, crc)
    return compressed, len(head) + len(chunk) * count + len(tail), crc


def noisy_chunk(size, seed, period=2048):
    """Bytes of letters that deflate to about a hundredth of their size: a random block of
    `period` letters, repeated."""
    import random
    rng = random.Random(seed)
    block = bytes(rng.choice(b"abcdefghijklmnopqrstuvwxyz") for _ in range(period))
    return (block * (size // period + 1))[:size]


def zip_bytes(entries, comment=b""):
    """A zip archive of the entries (zip64 fields where a declared size needs them)."""
    out = bytearray()
    central = bytearray()
    for e in entries:
        name = e.name.encode("utf-8")
        stored = e.compressed if e.compressed is not None else (
            deflate(e.data) if e.deflate else e.data)
        size = len(e.data) if e.size is None else e.size
        crc = zlib.crc32(e.data) if e.crc is None else e.crc
        method = 8 if e.deflate else 0
        offset = len(out)
        zip64 = size >= 0xFFFFFFFF or len(stored) >= 0xFFFFFFFF
        local_extra = struct.pack("<HHQQ", 1, 16, size, len(stored)) if zip64 else b""
        small = (0xFFFFFFFF, 0xFFFFFFFF) if zip64 else (len(stored), size)
        out += struct.pack("<IHHHHHIIIHH", 0x04034B50, 45 if zip64 else 20, e.flags, method,
                           0, 0x21, crc, small[0], small[1], len(name), len(local_extra))
        out += name + local_extra + stored
        central_extra = struct.pack("<HHQQ", 1, 16, size, len(stored)) if zip64 else b""
        central += struct.pack("<IHHHHHHIIIHHHHHII", 0x02014B50, 0x031E, 45 if zip64 else 20,
                               e.flags, method, 0, 0x21, crc, small[0], small[1], len(name),
                               len(central_extra), 0, 0, 0, 0, offset)
        central += name + central_extra
    start = len(out)
    out += central
    out += struct.pack("<IHHHHIIH", 0x06054B50, 0, 0, len(entries), len(entries), len(central),
                       start, len(comment)) + comment
    return bytes(out)


# ---------------------------------------------------------------- .xlsx workbooks

MAIN_NS = "http://schemas.openxmlformats.org/spreadsheetml/2006/main"
REL_NS = "http://schemas.openxmlformats.org/officeDocument/2006/relationships"
PKG_REL_NS = "http://schemas.openxmlformats.org/package/2006/relationships"
DECL = '<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n'


def rels(items):
    """A relationships part: items are (id, type, target) or (id, type, target, mode)."""
    body = ""
    for item in items:
        rid, kind, target = item[:3]
        mode = f' TargetMode="{item[3]}"' if len(item) > 3 else ""
        body += (f'<Relationship Id="{rid}" Type="{REL_NS}/{kind}" Target="{target}"{mode}/>')
    return (DECL + f'<Relationships xmlns="{PKG_REL_NS}">{body}</Relationships>').encode()


CONTENT_KINDS = {
    "xl/workbook.xml": "spreadsheetml.sheet.main+xml",
    "xl/styles.xml": "spreadsheetml.styles+xml",
    "xl/sharedStrings.xml": "spreadsheetml.sharedStrings+xml",
}


def content_types(parts):
    """[Content_Types].xml naming the kind of each workbook part."""
    overrides = ""
    for name in parts:
        kind = CONTENT_KINDS.get(name)
        if kind is None and name.startswith("xl/worksheets/"):
            kind = "spreadsheetml.worksheet+xml"
        if kind:
            overrides += (f'<Override PartName="/{name}" ContentType="application/'
                          f'vnd.openxmlformats-officedocument.{kind}"/>')
    return (DECL + '<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">'
            '<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>'
            '<Default Extension="xml" ContentType="application/xml"/>' + overrides +
            '</Types>').encode()


STYLES = (DECL + f'<styleSheet xmlns="{MAIN_NS}">'
          '<numFmts count="1"><numFmt numFmtId="164" formatCode="yyyy-mm-dd hh:mm:ss"/></numFmts>'
          '<fonts count="1"><font><sz val="11"/><name val="Calibri"/></font></fonts>'
          '<fills count="1"><fill><patternFill patternType="none"/></fill></fills>'
          '<borders count="1"><border/></borders>'
          '<cellStyleXfs count="1"><xf numFmtId="0" fontId="0" fillId="0" borderId="0"/></cellStyleXfs>'
          '<cellXfs count="4"><xf numFmtId="0" fontId="0" fillId="0" borderId="0" xfId="0"/>'
          '<xf numFmtId="14" fontId="0" fillId="0" borderId="0" xfId="0" applyNumberFormat="1"/>'
          '<xf numFmtId="21" fontId="0" fillId="0" borderId="0" xfId="0" applyNumberFormat="1"/>'
          '<xf numFmtId="164" fontId="0" fillId="0" borderId="0" xfId="0" applyNumberFormat="1"/>'
          '</cellXfs></styleSheet>').encode()
# The cellXfs of STYLES.
X_GENERAL, X_DATE, X_TIME, X_DATETIME = 0, 1, 2, 3


def xml_text(text):
    return (text.replace("&", "&amp;").replace("<", "&lt;").replace(">", "&gt;")
            .replace('"', "&quot;"))


def col_name(col):
    name = ""
    col += 1
    while col:
        col, rest = divmod(col - 1, 26)
        name = chr(65 + rest) + name
    return name


def sheet_xml(rows=None, body=None, before="", after=""):
    """A worksheet part: rows of values (numbers, strings as inline strings, None) or a raw
    sheetData body."""
    if body is None:
        body = ""
        for r, values in enumerate(rows or []):
            cells = ""
            for c, v in enumerate(values):
                ref = f"{col_name(c)}{r + 1}"
                if v is None:
                    continue
                if isinstance(v, str):
                    cells += f'<c r="{ref}" t="inlineStr"><is><t>{xml_text(v)}</t></is></c>'
                else:
                    cells += f'<c r="{ref}"><v>{v!r}</v></c>'
            body += f'<row r="{r + 1}">{cells}</row>'
    return (DECL + f'<worksheet xmlns="{MAIN_NS}" xmlns:r="{REL_NS}">{before}'
            f'<sheetData>{body}</sheetData>{after}</worksheet>').encode()


def shared_strings_xml(strings=None, body=None):
    if body is None:
        body = "".join(f"<si><t>{xml_text(s)}</t></si>" for s in strings)
    return (DECL + f'<sst xmlns="{MAIN_NS}">{body}</sst>').encode()


def workbook_xml(names, date1904=False):
    sheets = "".join(f'<sheet name="{xml_text(n)}" sheetId="{i + 1}" r:id="rId{i + 1}"/>'
                     for i, n in enumerate(names))
    pr = '<workbookPr date1904="1"/>' if date1904 else ""
    return (DECL + f'<workbook xmlns="{MAIN_NS}" xmlns:r="{REL_NS}">{pr}<sheets>{sheets}'
            '</sheets></workbook>').encode()


def xlsx_parts(sheets, shared=None, styles=STYLES, date1904=False, workbook=None,
               workbook_rels=None):
    """The parts of a workbook, in the order writers store them: sheets are (name, part
    bytes); shared is a sharedStrings part or None."""
    parts = [("_rels/.rels", rels([("rId1", "officeDocument", "xl/workbook.xml")]))]
    if workbook is None:
        workbook = workbook_xml([n for n, _ in sheets], date1904)
    parts.append(("xl/workbook.xml", workbook))
    if workbook_rels is None:
        items = [(f"rId{i + 1}", "worksheet", f"worksheets/sheet{i + 1}.xml")
                 for i in range(len(sheets))]
        n = len(sheets)
        if styles is not None:
            items.append((f"rId{n + 1}", "styles", "styles.xml"))
        if shared is not None:
            items.append((f"rId{n + 2}", "sharedStrings", "sharedStrings.xml"))
        workbook_rels = rels(items)
    parts.append(("xl/_rels/workbook.xml.rels", workbook_rels))
    if styles is not None:
        parts.append(("xl/styles.xml", styles))
    if shared is not None:
        parts.append(("xl/sharedStrings.xml", shared))
    for i, (_, part) in enumerate(sheets):
        parts.append((f"xl/worksheets/sheet{i + 1}.xml", part))
    return [("[Content_Types].xml", content_types([n for n, _ in parts]))] + parts


def xlsx_file(sheets, **kwargs):
    return zip_bytes([ZipEntry(n, d) for n, d in xlsx_parts(sheets, **kwargs)])


def simple_xlsx(rows, sheet="Data"):
    return xlsx_file([(sheet, sheet_xml(rows))])


# ---------------------------------------------------------------- expectations

def text_rows(rows):
    """Rows of values as the CSV output holds them: numbers in their shortest form."""
    out = []
    for values in rows:
        line = []
        for v in values:
            if v is None:
                line.append("")
            elif isinstance(v, float) and v.is_integer():
                line.append(str(int(v)))
            else:
                line.append(str(v))
        out.append(line)
    return out
