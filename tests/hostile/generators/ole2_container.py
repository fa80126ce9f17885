"""Broken compound files around a sound workbook stream: bad sector shifts, FAT, DIFAT and
mini-FAT chains that loop or point outside the file, directory trees with cycles, mini streams
that run past the end of the mini stream, and counts of 2^32-1 in the header."""

import struct

from corpus import (DIFSECT, ENDOFCHAIN, FAIL, FREESECT, INDETERMINATE, NOSTREAM, PASS, Case,
                    Compound, simple_sheet_records, workbook_stream)

ROWS = [["name", 1.5], ["other", 2.0]]
WANT = [["name", "1.5"], ["other", "2"]]
# A stream past the mini-stream cutoff (its sectors sit in the FAT), and one below it (in the
# mini stream).
BIG = workbook_stream([("Data", simple_sheet_records(ROWS * 200))])
SMALL = workbook_stream([("Data", simple_sheet_records(ROWS))])
assert len(BIG) >= 4096 > len(SMALL)
BIG_WANT = WANT * 200


def big():
    return Compound([("Workbook", BIG)])


def small():
    return Compound([("Workbook", SMALL)])


def fat_case(name, change, message=None, bucket=FAIL, make=big):
    c = make()
    change(c)
    return Case(name, bucket, c.bytes(), message=message)


def workbook_chain(c):
    return c.chain(c.stream_entry("Workbook")["start"])


def mini_chain(c):
    return c.chain(c.stream_entry("Workbook")["start"], c.minifat)


def set_fat(index_of, value):
    def change(c):
        c.fat[index_of(c)] = value
    return change


def set_header(**fields):
    def change(c):
        c.header.update(fields)
    return change


def set_entry(which, **fields):
    def change(c):
        c.entries[which].update(fields)
    return change


def both(*changes):
    def change(c):
        for f in changes:
            f(c)
    return change


def many_streams(count, balanced):
    """A sound workbook stream beside `count` empty streams, the siblings in one chain of
    right links (a tree as deep as it is long) or in a balanced tree."""
    c = Compound([("Workbook", SMALL)] + [(f"S{i:06d}", b"") for i in range(count)])
    if balanced:
        streams = [i for i, e in enumerate(c.entries) if e["type"] == 2]
        for i in streams:
            c.entries[i]["left"] = c.entries[i]["right"] = NOSTREAM
        # Bottom-up, without recursion: each level links the middles of the ranges below.
        ranges = [(0, len(streams) - 1)]
        order = []
        while ranges:
            lo, hi = ranges.pop()
            if lo > hi:
                continue
            mid = (lo + hi) // 2
            order.append((lo, mid, hi))
            ranges += [(lo, mid - 1), (mid + 1, hi)]
        for lo, mid, hi in order:
            e = c.entries[streams[mid]]
            e["left"] = streams[(lo + mid - 1) // 2] if lo <= mid - 1 else NOSTREAM
            e["right"] = streams[(mid + 1 + hi) // 2] if mid + 1 <= hi else NOSTREAM
        c.entries[0]["child"] = streams[(len(streams) - 1) // 2]
    return c


def write_many_streams(count, balanced):
    def make(path):
        with open(path, "wb") as f:
            f.write(many_streams(count, balanced).bytes())
    return make


def write_difat_loop(path):
    # Enough FAT sectors that the DIFAT must go on past its first sector, which names itself
    # as the next one.
    c = Compound([("Workbook", BIG), ("Filler", bytes(512 * 300))])
    sector = len(c.sectors)
    c.sectors.append(struct.pack("<127I", *([c.fat_sectors[0]] * 127)) + struct.pack("<I", sector))
    c.fat[sector] = DIFSECT
    c.header.update(first_difat=sector, difat_count=2, fat_count=109 + 127 + 5)
    with open(path, "wb") as f:
        f.write(c.bytes())


def difat_past_end(c):
    c.header["difat"] = [0x00FFFFF0] + c.header["difat"][1:]


def cases():
    out = []
    # Sector and mini-sector shifts the format does not have, or that overflow a shift.
    for shift in (0, 7, 8, 10, 16, 31, 32, 0xFFFF):
        out.append(fat_case(f"sector_shift_{shift}.xls", set_header(sector_shift=shift),
                            r"header"))
    for shift in (0, 5, 9, 31):
        out.append(fat_case(f"mini_shift_{shift}.xls", set_header(mini_shift=shift), r"header"))
    out.append(fat_case("byte_order_swapped.xls", set_header(byte_order=0xFEFF), r"header"))

    # FAT chains of the workbook stream.
    # A loop after the last sector the stream's size needs is never followed.
    out.append(fat_case("fat_cycle_past_size.xls", lambda c: c.fat.__setitem__(
        workbook_chain(c)[-1], workbook_chain(c)[0]), bucket=INDETERMINATE))
    out.append(fat_case("fat_cycle_mid.xls", lambda c: c.fat.__setitem__(
        workbook_chain(c)[5], workbook_chain(c)[2])))
    out.append(fat_case("fat_self_loop.xls", lambda c: c.fat.__setitem__(
        workbook_chain(c)[3], workbook_chain(c)[3])))
    for value, label in ((0x00FFFFF0, "past_end"), (0x7FFFFFFF, "huge"),
                         (0xFFFFFFFA, "reserved"), (FREESECT, "free"), (DIFSECT, "difsect")):
        out.append(fat_case(f"fat_link_{label}.xls", lambda c, v=value: c.fat.__setitem__(
            workbook_chain(c)[4], v)))
    out.append(fat_case("fat_chain_short.xls", lambda c: c.fat.__setitem__(
        workbook_chain(c)[2], ENDOFCHAIN)))
    out.append(fat_case("fat_start_past_end.xls", set_entry(1, start=0x00FFFFF0)))
    out.append(fat_case("fat_start_endofchain.xls", set_entry(1, start=ENDOFCHAIN)))
    # Two streams whose chains share sectors.
    out.append(fat_case("fat_chain_into_directory.xls", lambda c: c.fat.__setitem__(
        workbook_chain(c)[1], c.dir_sectors[0])))
    out.append(fat_case("directory_chain_cycle.xls", lambda c: c.fat.__setitem__(
        c.dir_sectors[-1], c.dir_sectors[0])))
    out.append(fat_case("directory_start_past_end.xls", set_header(first_dir=0x00FFFFF0)))
    out.append(fat_case("directory_start_endofchain.xls", set_header(first_dir=ENDOFCHAIN)))
    out.append(fat_case("fat_sector_past_end.xls", difat_past_end))

    # Counts of 2^32-1 in the header: nothing may be sized by them.
    out.append(fat_case("fat_count_max.xls", set_header(fat_count=0xFFFFFFFF)))
    out.append(fat_case("fat_count_zero.xls", set_header(fat_count=0)))
    out.append(fat_case("difat_count_max.xls", set_header(difat_count=0xFFFFFFFF,
                                                           first_difat=0x00FFFFF0)))
    out.append(Case("difat_loop.xls", FAIL, make=write_difat_loop,
                    message=r"compound file DIFAT: its chain loops back"))
    out.append(fat_case("minifat_count_max.xls", set_header(minifat_count=0xFFFFFFFF),
                        make=small))
    out.append(fat_case("directory_count_max.xls", set_header(dir_count=0xFFFFFFFF),
                        bucket=INDETERMINATE))
    out.append(fat_case("stream_size_max.xls", set_entry(1, size=0xFFFFFFFF)))
    out.append(fat_case("stream_size_64bit.xls", set_entry(1, size=0xFFFFFFFF00001000)))
    out.append(fat_case("stream_size_short.xls", set_entry(1, size=len(BIG) - 1000),
                        r"declares 14 bytes, the stream holds"))

    # The mini stream.
    out.append(fat_case("minifat_cycle_past_size.xls", lambda c: c.minifat.__setitem__(
        mini_chain(c)[-1], mini_chain(c)[0]), make=small, bucket=INDETERMINATE))
    out.append(fat_case("minifat_cycle.xls", lambda c: c.minifat.__setitem__(
        mini_chain(c)[2], mini_chain(c)[0]), make=small))
    out.append(fat_case("minifat_self_loop.xls", lambda c: c.minifat.__setitem__(
        mini_chain(c)[1], mini_chain(c)[1]), make=small))
    out.append(fat_case("minifat_link_past_end.xls", lambda c: c.minifat.__setitem__(
        mini_chain(c)[1], 0x00FFFFF0), make=small))
    out.append(fat_case("minifat_sector_past_end.xls",
                        set_header(first_minifat=0x00FFFFF0), make=small))
    # The root entry holds fewer bytes than the mini sectors the stream uses.
    out.append(fat_case("mini_stream_past_root_size.xls", set_entry(0, size=128), make=small))
    out.append(fat_case("mini_stream_root_chain_short.xls", lambda c: c.fat.__setitem__(
        c.chain(c.entries[0]["start"])[0], ENDOFCHAIN), make=small))
    # A stream of mini size whose start lies past the mini stream.
    out.append(fat_case("mini_start_past_end.xls", set_entry(1, start=4000), make=small))
    # A cutoff of 0 makes every stream a normal one; of 2^32-1 every stream a mini stream.
    out.append(fat_case("cutoff_zero.xls", set_header(cutoff=0), make=small,
                        bucket=INDETERMINATE))
    out.append(fat_case("cutoff_max.xls", set_header(cutoff=0xFFFFFFFF)))

    # The directory tree: cycles through siblings and children, links out of range.
    for name, change in (
            ("dir_sibling_self.xls", set_entry(1, right=1)),
            ("dir_sibling_root.xls", set_entry(1, left=0)),
            ("dir_root_child_self.xls", set_entry(0, child=0)),
            ("dir_sibling_out_of_range.xls", set_entry(1, right=0x7FFFFFF0)),
            ("dir_child_out_of_range.xls", set_entry(0, child=0x00FFFFF0)),
            ("dir_two_cycle.xls", both(set_entry(1, right=2), set_entry(2, type=2, name="Other",
                                                                         right=1, start=ENDOFCHAIN,
                                                                         size=0))),
            ("dir_storage_cycle.xls", both(set_entry(1, right=2),
                                           set_entry(2, type=1, name="Folder", child=2, size=0,
                                                     start=0))),
            ("dir_root_not_root.xls", set_entry(0, type=1)),
            ("dir_root_bad_type.xls", set_entry(0, type=9)),
            ("dir_workbook_is_storage.xls", set_entry(1, type=1)),
            ("dir_name_length_huge.xls", lambda c: c.entries[1].update(name="W" * 40)),
    ):
        out.append(fat_case(name, change))
    # A directory tree as deep as 100,000 entries (a recursive walk overflows the stack), and
    # one with more entries than any workbook has; a balanced tree of many entries is sound.
    out.append(Case("dir_chain_100000_deep.xls", FAIL, make=write_many_streams(100000, False),
                    message=r"compound file directory: its tree is nested deeper than"))
    out.append(Case("dir_20000_entries.xls", FAIL, make=write_many_streams(20000, True),
                    message=r"compound file directory: it holds more than"))
    out.append(Case("dir_16000_entries.xls", PASS, make=write_many_streams(16000, True),
                    sheets=[("Data", WANT)], oracle="xlrd"))
    # A stream's child link is never followed.
    out.append(fat_case("dir_stream_child_root.xls", set_entry(1, child=0), bucket=INDETERMINATE))
    # A stream that no directory entry names.
    out.append(Case("no_workbook_stream.xls", FAIL, Compound([("Other", BIG)]).bytes(),
                    message=r"no Workbook or Book stream", where=False))
    out.append(Case("empty_compound.xls", FAIL, Compound([]).bytes(),
                    message=r"no Workbook or Book stream", where=False))

    # Sound containers that are laid out unusually.
    out.append(Case("workbook_in_mini_stream.xls", PASS, small().bytes(),
                    sheets=[("Data", WANT)], oracle="xlrd"))
    out.append(Case("workbook_in_fat.xls", PASS, big().bytes(), sheets=[("Data", BIG_WANT)],
                    oracle="xlrd"))
    out.append(Case("workbook_upper_case.xls", PASS, Compound([("WORKBOOK", BIG)]).bytes(),
                    sheets=[("Data", BIG_WANT)]))
    out.append(Case("book_stream_and_workbook.xls", PASS,
                    Compound([("Book", b"\0" * 5000), ("Workbook", BIG)]).bytes(),
                    sheets=[("Data", BIG_WANT)], oracle="xlrd"))
    padded = big()
    padded.sectors.append(b"\xAA" * 512 * 4)  # trailing bytes after the last sector
    out.append(Case("trailing_garbage.xls", PASS, padded.bytes(), sheets=[("Data", BIG_WANT)],
                    oracle="xlrd"))
    return out
