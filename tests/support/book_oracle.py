"""Dumps a workbook as tests compare it: xlrd reads .xls, openpyxl reads .xlsx."""
import datetime
import sys


def fmt_number(v):
    return repr(float(v))


def dump_xls(path):
    import xlrd
    book = xlrd.open_workbook(path, formatting_info=True)
    for sheet in book.sheets():
        print("sheet", sheet.name)
        for c in sorted(sheet.colinfo_map):
            info = sheet.colinfo_map[c]
            print("col %d width %.2f hidden %d" % (c, info.width / 256.0, info.hidden))
        for r in range(sheet.nrows):
            for c in range(sheet.ncols):
                cell = sheet.cell(r, c)
                if cell.ctype in (xlrd.XL_CELL_EMPTY, xlrd.XL_CELL_BLANK):
                    continue
                fmt = book.format_map[book.xf_list[cell.xf_index].format_key].format_str
                if cell.ctype == xlrd.XL_CELL_NUMBER:
                    print("%d,%d: number %s | %s" % (r, c, fmt_number(cell.value), fmt))
                elif cell.ctype == xlrd.XL_CELL_DATE:
                    when = xlrd.xldate_as_datetime(cell.value, book.datemode)
                    print("%d,%d: date %s | %s" % (r, c, when.isoformat(), fmt))
                else:
                    print("%d,%d: text %s | %s" % (r, c, cell.value, fmt))


def dump_xlsx(path):
    import openpyxl
    from openpyxl.utils import column_index_from_string
    book = openpyxl.load_workbook(path)
    for sheet in book.worksheets:
        print("sheet", sheet.title)
        cols = []
        for key, dim in sheet.column_dimensions.items():
            if dim.width is None and not dim.hidden:
                continue
            first = dim.min or column_index_from_string(key)
            last = dim.max or first
            for c in range(first, last + 1):
                cols.append((c - 1, dim.width or 0, 1 if dim.hidden else 0))
        for c, w, h in sorted(cols):
            print("col %d width %.2f hidden %d" % (c, w, h))
        for row in sheet.iter_rows():
            for cell in row:
                if cell.value is None:
                    continue
                if isinstance(cell.value, datetime.datetime):
                    print("%d,%d: date %s | %s" % (cell.row - 1, cell.column - 1,
                                                   cell.value.isoformat(), cell.number_format))
                elif isinstance(cell.value, (int, float)) and not isinstance(cell.value, bool):
                    print("%d,%d: number %s | %s" % (cell.row - 1, cell.column - 1,
                                                     fmt_number(cell.value), cell.number_format))
                else:
                    print("%d,%d: text %s | %s" % (cell.row - 1, cell.column - 1, cell.value,
                                                   cell.number_format))


def main():
    path = sys.argv[1]
    try:
        (dump_xls if path.lower().endswith(".xls") else dump_xlsx)(path)
    except Exception as error:  # the test shows what the reader said
        print("error:", error)


main()
