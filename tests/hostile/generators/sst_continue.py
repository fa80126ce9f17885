"""Shared-string tables split over CONTINUE records: strings whose characters switch between
8-bit and 16-bit at each split (every CONTINUE that goes on inside a string's characters starts
with a new option byte), splits at a string's start, right after its header, inside its
rich-text runs and phonetic block, surrogate pairs cut by a split; and tables whose lengths lie
(counts of characters, runs or phonetic bytes past the end of the table, half a two-byte
character before a split)."""

import dataclasses
import io
import random
import struct

import xlwt

from corpus import (CONTINUE, FAIL, INDETERMINATE, PASS, SST, Case, labelsst, rec, workbook_stream,
                    xls_file)


@dataclasses.dataclass
class Text:
    segments: list                # [(text, wide)]: a CONTINUE starts before each one but the first
    runs: int = 0                 # rich-text runs (4 bytes each), skipped by readers
    phonetic: bytes = b""
    break_before: bool = False    # a CONTINUE starts right before this string's header
    split_runs_at: int = -1       # a CONTINUE starts this many bytes into the runs
    split_phonetic_at: int = -1
    count: int = -1               # the character count to declare (-1: the true one)

    def text(self):
        return "".join(t for t, _ in self.segments)


def units(text, wide):
    return len(text.encode("utf-16-le", "surrogatepass")) // 2 if wide else len(text)


def encode(text, wide):
    return text.encode("utf-16-le", "surrogatepass") if wide else text.encode("latin-1")


def sst_records(strings, unique=None, total=None, end_early=False):
    """An SST record and the CONTINUE records after it, split as the strings say."""
    records = []
    current = bytearray(struct.pack("<II", len(strings) if total is None else total,
                                    len(strings) if unique is None else unique))

    def flush():
        nonlocal current
        records.append(bytes(current))
        current = bytearray()

    for s in strings:
        if s.break_before:
            flush()
        wide0 = s.segments[0][1]
        count = sum(units(t, w) for t, w in s.segments) if s.count < 0 else s.count
        options = (1 if wide0 else 0) | (0x08 if s.runs else 0) | (0x04 if s.phonetic else 0)
        current += struct.pack("<HB", count, options)
        if s.runs:
            current += struct.pack("<H", s.runs)
        if s.phonetic:
            current += struct.pack("<I", len(s.phonetic))
        for k, (text, wide) in enumerate(s.segments):
            if k:
                flush()
                current += bytes([1 if wide else 0])
            current += encode(text, wide)
        runs = b"".join(struct.pack("<HH", i, 0) for i in range(s.runs))
        for data, at in ((runs, s.split_runs_at), (s.phonetic, s.split_phonetic_at)):
            if at >= 0:
                current += data[:at]
                flush()
                current += data[at:]
            else:
                current += data
    flush()
    if end_early:
        records.pop()
    return b"".join(rec(SST if i == 0 else CONTINUE, r) for i, r in enumerate(records))


def book_of(strings, **kwargs):
    cells = b"".join(labelsst(i, 0, i) for i in range(len(strings)))
    return xls_file(workbook_stream([("Data", cells)], sst_records=sst_records(strings, **kwargs)))


def pass_case(name, strings, oracle="xlrd", want=None):
    want = want if want is not None else [s.text() for s in strings]
    return Case(name, PASS, book_of(strings), sheets=[("Data", [[w] for w in want])],
                oracle=oracle)


def xlwt_book(seed):
    """Many strings, Latin-1 and wider mixed, as xlwt lays them out over CONTINUE records."""
    rng = random.Random(seed)
    alphabet = "abcdefghij KLMNOP äöüßé€Ωж☃"
    wb = xlwt.Workbook(encoding="utf-8")
    ws = wb.add_sheet("Data")
    rows = []
    for r in range(900):
        n = rng.randrange(1, 40)
        text = "".join(rng.choice(alphabet) for _ in range(n)).strip() or "x"
        ws.write(r, 0, text)
        rows.append([text])
    out = io.BytesIO()
    wb.save(out)
    return out.getvalue(), rows


def cases():
    out = []
    out.append(pass_case("sst_8_to_16_to_8.xls", [
        Text([("Hello ", False), ("wörld ☃ Ωmega", True), (" and back", False)]),
        Text([("second", False)])]))
    out.append(pass_case("sst_16_to_8.xls", [
        Text([("€uro ", True), ("plain latin", False)]), Text([("after", False)])]))
    out.append(pass_case("sst_split_every_char.xls", [
        Text([(c, i % 2 == 1) for i, c in enumerate("alternating widths")]),
        Text([("ok", False)])]))
    out.append(pass_case("sst_split_before_string.xls", [
        Text([("first", False)]), Text([("second ☃", True)], break_before=True),
        Text([("third", False)], break_before=True)]))
    out.append(pass_case("sst_split_after_header.xls", [
        Text([("", False), ("all in the CONTINUE", False)]),
        Text([("", True), ("wide ☃ in the CONTINUE", True)])]))
    out.append(pass_case("sst_split_in_runs.xls", [
        Text([("rich ", False), ("text", True)], runs=3, split_runs_at=8),
        Text([("next", False)])]))
    # Writers split the runs only between two of them; inside one, readers differ.
    out.append(Case("sst_split_inside_a_run.xls", INDETERMINATE, book_of([
        Text([("rich", False)], runs=3, split_runs_at=6), Text([("next", False)])])))
    out.append(pass_case("sst_split_in_phonetic.xls", [
        Text([("ふりがな", True)], phonetic=b"\x01\x00" * 10, split_phonetic_at=7),
        Text([("next", False)])]))
    out.append(pass_case("sst_split_runs_and_phonetic.xls", [
        Text([("both ", False), ("kinds", False)], runs=2, phonetic=b"\xAA" * 12,
             split_runs_at=4), Text([("x", False)])]))
    # A surrogate pair whose halves sit in two records (xlrd decodes each record's part on its
    # own, and fails on the halves, so the expectation is written out).
    out.append(pass_case("sst_surrogate_pair_split.xls", [
        Text([("smile \ud83d", True), ("\ude00 done", True)])],
        oracle=None, want=["smile \U0001F600 done"]))
    # The pair's second half never comes: the first becomes U+FFFD.
    out.append(pass_case("sst_lone_surrogate.xls", [
        Text([("cut \ud83d", True), (" plain", False)])],
        oracle=None, want=["cut \ufffd plain"]))
    out.append(pass_case("sst_empty_strings.xls", [
        Text([("", False)]), Text([("", True)]), Text([("between", False)]), Text([("", False)])]))
    data, rows = xlwt_book(7)
    out.append(Case("sst_xlwt_many_splits.xls", PASS, data, sheets=[("Data", rows)],
                    oracle="xlrd"))

    # Lengths that lie.
    lie = r'SST record at offset 0x[0-9A-F]+: shared string \d+ runs past the end of the table'
    for name, strings, kwargs in (
            ("sst_count_past_end.xls", [Text([("short", False)], count=400)], {}),
            ("sst_count_past_split.xls", [Text([("one ", False), ("two", True)], count=9000)], {}),
            ("sst_missing_continue.xls", [Text([("starts ", False), ("never ends", True)])],
             {"end_early": True}),
    ):
        data = bytearray(book_of(strings, **kwargs))
        out.append(Case(name, FAIL, bytes(data), message=lie))
    # Counts that lie past what is there, patched after the layout.
    def patched_sst(strings, patch):
        stream = bytearray(sst_records(strings))
        patch(stream)
        cells = b"".join(labelsst(i, 0, i) for i in range(len(strings)))
        return xls_file(workbook_stream([("Data", cells)], sst_records=bytes(stream)))
    out.append(Case("sst_runs_count_huge.xls", FAIL,
                    patched_sst([Text([("rich", False)], runs=1)],
                                lambda s: struct.pack_into("<H", s, 4 + 8 + 3, 0xFFFF)),
                    message=lie))
    out.append(Case("sst_phonetic_size_huge.xls", FAIL,
                    patched_sst([Text([("p", False)], phonetic=b"\0\0")],
                                lambda s: struct.pack_into("<I", s, 4 + 8 + 3, 0xFFFFFFFF)),
                    message=lie))
    # Half of a two-byte character before the split: the SST's last byte moves behind the
    # CONTINUE's header.
    stream = bytes(sst_records([Text([("ab", True), ("cd", True)])]))
    sst_length = struct.unpack_from("<H", stream, 2)[0]
    at = 4 + sst_length
    continue_length = struct.unpack_from("<H", stream, at + 2)[0]
    odd = (stream[:2] + struct.pack("<H", sst_length - 1) + stream[4:at - 1] +
           struct.pack("<HH", CONTINUE, continue_length + 1) + stream[at - 1:at] + stream[at + 4:])
    out.append(Case("sst_half_char_before_split.xls", FAIL,
                    xls_file(workbook_stream([("Data", labelsst(0, 0, 0))],
                                             sst_records=odd)),
                    message=lie))
    out.append(Case("sst_record_short.xls", FAIL,
                    xls_file(workbook_stream([("Data", b"")], sst_records=rec(SST, b"\1\0\0"))),
                    message=r"SST record at offset 0x[0-9A-F]+: expected at least 8 bytes"))
    return out
