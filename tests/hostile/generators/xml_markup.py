"""The XML of the parts: DOCTYPE declarations and entities (billion laughs, external entities)
in every part that is read, undefined entities, elements nested 100,000 deep (the limit is
256), a 100 MiB attribute, text and comment (one token may hold 8 MiB), malformed XML and
invalid UTF-8 -- all refused naming the part, the line and the column, which for plain XML
errors must be where expat itself puts them. Sound parts in other encodings, with CDATA,
comments, prefixes and references convert."""

import pyexpat
import re

from corpus import (DECL, FAIL, MAIN_NS, PASS, STYLES, Case, ZipEntry, noisy_chunk, rels,
                    repeated_deflate, shared_strings_xml, sheet_xml, workbook_xml, xlsx_file,
                    xlsx_parts, zip_bytes)

SHEET = "xl/worksheets/sheet1.xml"
ROW = '<row r="1"><c r="A1" t="inlineStr"><is><t>ok</t></is></c><c r="B1"><v>1</v></c></row>'
LAUGHS = ('<!DOCTYPE lolz [<!ENTITY lol "lol">' +
          "".join(f'<!ENTITY lol{i} "{("&lol" + (str(i - 1) if i > 1 else "") + ";") * 10}">'
                  for i in range(1, 10)) + ']>')


def expat_error(data):
    """ "line L, column C: cause" as expat reports the first error of `data`."""
    p = pyexpat.ParserCreate()
    try:
        p.Parse(data, True)
    except pyexpat.ExpatError as e:
        return f"line {e.lineno}, column {e.offset + 1}: {pyexpat.ErrorString(e.code)}"
    raise AssertionError("the XML parses")


def with_part(name, data, **kwargs):
    """A sound workbook of one sheet whose part `name` is replaced by `data`."""
    parts = xlsx_parts([("S", sheet_xml(body=ROW))], shared=shared_strings_xml(["x"]), **kwargs)
    return zip_bytes([ZipEntry(n, data if n == name else d) for n, d in parts])


def sheet_of(body, before=""):
    return sheet_xml(body=body, before=before)


def malformed(name, part, data):
    """A FAIL case whose message must be expat's own place and cause, in the stored part name."""
    return Case(name, FAIL, with_part(part, data),
                message="^" + re.escape(part + " " + expat_error(data)) + "$")


def big_part(part_head, chunk, count, part_tail):
    """make(path): a workbook whose sheet part is head + chunk * count + tail, deflated without
    compressing it whole."""
    def make(path):
        compressed, size, crc = repeated_deflate(part_head, chunk, count, part_tail)
        entries = []
        for n, d in xlsx_parts([("S", b"")]):
            if n == SHEET:
                entries.append(ZipEntry(n, b"", compressed=compressed, size=size, crc=crc))
            else:
                entries.append(ZipEntry(n, d))
        with open(path, "wb") as f:
            f.write(zip_bytes(entries))
    return make


def big_sheet(make_text):
    """make(path): a workbook whose sheet part is make_text() (too large to commit)."""
    def make(path):
        with open(path, "wb") as f:
            f.write(xlsx_file([("S", make_text())]))
    return make


def many_rows(rows, broken_at=None, breakage=""):
    """A sheet of `rows` rows, one a line; row `broken_at` holds `breakage` in place of its
    second cell."""
    lines = []
    for r in range(1, rows + 1):
        second = breakage if r == broken_at else f'<c r="B{r}"><v>{r}</v></c>'
        lines.append(f'<row r="{r}"><c r="A{r}" t="inlineStr"><is><t>row {r} text</t></is></c>'
                     f'{second}</row>')
    return (DECL + f'<worksheet xmlns="{MAIN_NS}">\n<sheetData>\n' + "\n".join(lines) +
            "\n</sheetData>\n</worksheet>\n").encode()


def cases():
    out = []
    head = (DECL + f'<worksheet xmlns="{MAIN_NS}"><sheetData>').encode()
    tail = b"</sheetData></worksheet>"
    doctype = r" line \d+, column \d+: a DOCTYPE is not allowed$"
    # DOCTYPE in every part that is read, with entities or without.
    for label, part, data in (
            ("sheet", SHEET, ("<?xml version='1.0'?>" + LAUGHS + f'<worksheet xmlns="{MAIN_NS}">'
                              '<sheetData><row r="1"><c r="A1" t="inlineStr"><is><t>&lol9;</t>'
                              '</is></c></row></sheetData></worksheet>').encode()),
            ("shared_strings", "xl/sharedStrings.xml",
             (LAUGHS + f'<sst xmlns="{MAIN_NS}"><si><t>&lol9;</t></si></sst>').encode()),
            ("workbook", "xl/workbook.xml", b"<!DOCTYPE workbook>" + workbook_xml(["S"])[len(DECL):]),
            ("styles", "xl/styles.xml", b'<!DOCTYPE s [<!ENTITY e "x">]>' + STYLES[len(DECL):]),
            ("package_rels", "_rels/.rels",
             b"<!DOCTYPE r>" + rels([("rId1", "officeDocument", "xl/workbook.xml")])[len(DECL):]),
            ("workbook_rels", "xl/_rels/workbook.xml.rels",
             b'<!DOCTYPE r SYSTEM "file:///etc/passwd">' +
             rels([("rId1", "worksheet", "worksheets/sheet1.xml")])[len(DECL):]),
            ("external_entity", SHEET,
             (f'<!DOCTYPE w [<!ENTITY x SYSTEM "file:///etc/passwd">]><worksheet xmlns="{MAIN_NS}">'
              '<sheetData><row r="1"><c r="A1" t="inlineStr"><is><t>&x;</t></is></c></row>'
              '</sheetData></worksheet>').encode()),
            ("parameter_entity", SHEET,
             b'<!DOCTYPE w [<!ENTITY % p SYSTEM "http://localhost/x.dtd"> %p;]>' +
             sheet_of(ROW)[len(DECL):]),
    ):
        out.append(Case(f"doctype_{label}.xlsx", FAIL, with_part(part, data),
                        message="^" + part.replace(".", r"\.") + doctype))
    # An entity no DOCTYPE declares.
    out.append(malformed("undefined_entity.xlsx", SHEET, sheet_of(
        '<row r="1"><c r="A1" t="inlineStr"><is><t>&nbsp;</t></is></c></row>')))

    # Nesting: 300 deep and 100,000 deep are refused; 256 (the limit) is read.
    def nested(levels):
        return sheet_of(ROW, before="<extLst>" + "<x>" * levels + "</x>" * levels + "</extLst>")
    deep = r"line \d+, column \d+: elements are nested deeper than 256$"
    out.append(Case("nesting_300.xlsx", FAIL, with_part(SHEET, nested(300)), message=deep))
    out.append(Case("nesting_257.xlsx", FAIL, with_part(SHEET, nested(255)), message=deep))
    out.append(Case("nesting_256.xlsx", PASS, with_part(SHEET, nested(254)),
                    sheets=[("S", [["ok", "1"]])], oracle="openpyxl"))
    out.append(Case("nesting_in_cell_300.xlsx", FAIL, with_part(SHEET, sheet_of(
        '<row r="1"><c r="A1" t="inlineStr"><is>' + "<r>" * 300 + "</r>" * 300 +
        "</is></c></row>")), message=deep))
    out.append(Case("nesting_100000.xlsx", FAIL,
                    make=big_sheet(lambda: sheet_of(ROW, before="<a>" * 100000 + "</a>" * 100000)),
                    message=deep))
    out.append(Case("nesting_100000_shared.xlsx", FAIL, make=lambda path: open(path, "wb").write(
        with_part("xl/sharedStrings.xml", shared_strings_xml(
            body="<si>" + "<r>" * 100000 + "</r>" * 100000 + "</si>"))),
        message=r"^xl/sharedStrings\.xml " + deep))

    # 100 MiB in one token, in the text of one cell, and in a comment.
    chunk = noisy_chunk(1 << 20, 3)
    out.append(Case("attribute_100MiB.xlsx", FAIL,
                    make=big_part(head + b'<row r="1"><c r="A1" x="', chunk, 100,
                                  b'"><v>1</v></c></row>' + tail),
                    message=r"a single XML token is longer than 8 MiB$"))
    out.append(Case("text_100MiB.xlsx", FAIL,
                    make=big_part(head + b'<row r="1"><c r="A1" t="inlineStr"><is><t>', chunk,
                                  100, b"</t></is></c></row>" + tail),
                    message=r"a cell text is longer than 16 MiB$"))
    out.append(Case("comment_100MiB.xlsx", FAIL,
                    make=big_part(head + b"<!--", chunk, 100, b"-->" + tail),
                    message=r"a single XML token is longer than 8 MiB$"))

    # Malformed XML: the message must be expat's place and cause.
    for label, body in (
            ("unclosed", '<row r="1"><c r="A1"><v>1</v></c>'),
            ("mismatched", '<row r="1"><c r="A1"><v>1</c></v></row>'),
            ("duplicate_attribute", '<row r="1" r="2"><c r="A1"><v>1</v></c></row>'),
            ("unquoted_attribute", '<row r=1><c r="A1"><v>1</v></c></row>'),
            ("lt_in_text", '<row r="1"><c r="A1" t="inlineStr"><is><t>a < b</t></is></c></row>'),
            ("bare_ampersand", '<row r="1"><c r="A1" t="inlineStr"><is><t>a & b</t></is></c></row>'),
            ("bad_reference", '<row r="1"><c r="A1" t="inlineStr"><is><t>&#xZZ;</t></is></c></row>'),
            ("unbound_prefix", '<row r="1"><q:c r="A1"><v>1</v></q:c></row>'),
    ):
        data = sheet_of(body)
        if label == "unbound_prefix":
            # Without namespace processing a prefix is part of the name: this one is sound XML.
            out.append(Case(f"xml_{label}.xlsx", PASS, with_part(SHEET, data),
                            sheets=[("S", [["1"]])]))
            continue
        out.append(malformed(f"xml_{label}.xlsx", SHEET, data))
    out.append(malformed("xml_two_roots.xlsx", SHEET, sheet_of(ROW) + b"<worksheet/>"))
    out.append(malformed("xml_text_after_root.xlsx", SHEET, sheet_of(ROW) + b"junk"))
    out.append(malformed("xml_cut_short.xlsx", SHEET, sheet_of(ROW)[:-30]))
    out.append(malformed("xml_empty_part.xlsx", SHEET, b""))
    out.append(malformed("xml_only_declaration.xlsx", SHEET, DECL.encode()))
    out.append(malformed("xml_declaration_late.xlsx", SHEET, b" " + sheet_of(ROW)))
    out.append(malformed("xml_rels_malformed.xlsx", "xl/_rels/workbook.xml.rels",
                         b"<Relationships><Relationship Id='rId1'"))
    out.append(malformed("xml_workbook_malformed.xlsx", "xl/workbook.xml",
                         workbook_xml(["S"]).replace(b"</sheets>", b"</sheet>")))
    out.append(malformed("xml_styles_malformed.xlsx", "xl/styles.xml", STYLES[:-20]))

    # Invalid UTF-8: in text, an attribute, a name, overlong and surrogate forms, cut at the
    # end, in the shared strings, and in a part large enough to be read in runs.
    for label, raw in (("text", b"caf\xc3"), ("lone_continuation", b"a\x80b"),
                       ("overlong", b"\xc0\xaf"), ("surrogate", b"\xed\xa0\x80"),
                       ("five_bytes", b"\xf8\x88\x80\x80\x80"), ("past_unicode", b"\xf4\x90\x80\x80"),
                       ("latin1", "Grüße".encode("latin-1"))):
        data = sheet_of('<row r="1"><c r="A1" t="inlineStr"><is><t>@@</t></is></c></row>')
        data = data.replace(b"@@", raw)
        out.append(malformed(f"utf8_{label}.xlsx", SHEET, data))
    out.append(malformed("utf8_in_attribute.xlsx", SHEET,
                         sheet_of('<row r="1" x="@@"><c r="A1"><v>1</v></c></row>')
                         .replace(b"@@", b"\xff\xfe")))
    out.append(malformed("utf8_in_name.xlsx", SHEET,
                         sheet_of('<row r="1"><c@@ r="A1"><v>1</v></c@@></row>')
                         .replace(b"@@", b"\xe9")))
    out.append(malformed("utf8_cut_at_end.xlsx", SHEET, sheet_of(ROW) + b"\xe2\x82"))
    out.append(malformed("utf8_in_shared_strings.xlsx", "xl/sharedStrings.xml",
                         shared_strings_xml(["ok"]).replace(b"ok", b"o\xffk")))
    out.append(malformed("utf16_declared_utf8_given.xlsx", SHEET,
                         sheet_of(ROW).replace(b'encoding="UTF-8"', b'encoding="UTF-16"')))
    # (Python's expat would ask Python's codecs; ours has none to ask.)
    out.append(Case("unknown_encoding.xlsx", FAIL,
                    with_part(SHEET, sheet_of(ROW).replace(b'encoding="UTF-8"',
                                                           b'encoding="klingon-8"')),
                    message=r"^xl/worksheets/sheet1\.xml line 1, column \d+: unknown encoding$"))
    for label, broken_at, breakage in (
            ("mismatched", 30000, '<c r="B30000"><v>1</v></x>'),
            ("utf8", 25000, '<c r="B25000" t="inlineStr"><is><t>@@</t></is></c>'),
            ("unclosed_attribute", 20000, '<c r="B20000><v>1</v></c>'),
    ):
        def data(b=broken_at, text=breakage):
            return many_rows(40000, b, text).replace(b"@@", b"\xc3\x28")

        def make(path, data=data):
            with open(path, "wb") as f:
                f.write(with_part(SHEET, data()))
        out.append(Case(f"large_sheet_{label}.xlsx", FAIL, make=make,
                        message="^" + re.escape(SHEET + " " + expat_error(data())) + "$"))

    # Sound XML in forms a reader must know.
    utf16 = sheet_of(ROW).decode().replace('encoding="UTF-8"', 'encoding="UTF-16"')
    out.append(Case("encoding_utf16.xlsx", PASS,
                    with_part(SHEET, b"\xff\xfe" + utf16.encode("utf-16-le")),
                    sheets=[("S", [["ok", "1"]])], oracle="openpyxl"))
    latin = sheet_of('<row r="1"><c r="A1" t="inlineStr"><is><t>Grüße</t></is></c></row>').decode()
    latin = latin.replace('encoding="UTF-8"', 'encoding="ISO-8859-1"').encode("latin-1")
    out.append(Case("encoding_latin1.xlsx", PASS, with_part(SHEET, latin),
                    sheets=[("S", [["Grüße"]])], oracle="openpyxl"))
    markup = ('<!-- a comment --><?pi data?>'
              '<row r="1"><c r="A1" t="inlineStr"><is><t><![CDATA[a<b & c]]></t></is></c>'
              '<c r="B1" t="inlineStr"><is><t>&#x1F600;&#233;&amp;&lt;&gt;&quot;&apos;</t></is></c>'
              "<c r='C1'\n   ><v\n>2.5</v\n></c\n></row>")
    out.append(Case("markup_forms.xlsx", PASS, with_part(SHEET, sheet_of(markup)),
                    sheets=[("S", [["a<b & c", "\U0001F600é&<>\"'", "2.5"]])], oracle="openpyxl"))
    prefixed = (DECL + f'<x:worksheet xmlns:x="{MAIN_NS}"><x:sheetData><x:row r="1">'
                '<x:c r="A1" t="inlineStr"><x:is><x:t>pre</x:t></x:is></x:c>'
                '<x:c r="B1"><x:v>3</x:v></x:c></x:row></x:sheetData></x:worksheet>').encode()
    out.append(Case("namespace_prefixes.xlsx", PASS, with_part(SHEET, prefixed),
                    sheets=[("S", [["pre", "3"]])]))
    return out
