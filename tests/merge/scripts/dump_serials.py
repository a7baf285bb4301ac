"""Prints column A of a workbook's first sheet as JSON: [serial, format, calendar date] per row.

The serial (for a formula, its cached result) counts in the workbook's own date system as the
independent reader (openpyxl, or xlrd for .xls) sees it; the calendar date is "YYYY-MM-DD" for cells whose format shows a date, else "".
"""
import datetime
import json
import sys


def xlsx(path):
    import openpyxl
    from openpyxl.utils.datetime import to_excel
    wb = openpyxl.load_workbook(path, data_only=True)
    ws = wb.worksheets[0]
    out = []
    for (c,) in ws.iter_rows(max_col=1):
        v = c.value
        day = ''
        if isinstance(v, datetime.datetime):
            day = v.date().isoformat()
        if isinstance(v, (datetime.datetime, datetime.date, datetime.time, datetime.timedelta)):
            v = to_excel(v, wb.epoch)
        out.append([v, c.number_format, day])
    return out


def xls(path):
    import xlrd
    book = xlrd.open_workbook(path, formatting_info=True)
    ws = book.sheet_by_index(0)
    out = []
    for r in range(ws.nrows):
        cell = ws.cell(r, 0)
        fmt = book.format_map[book.xf_list[cell.xf_index].format_key].format_str
        day = ''
        if cell.ctype == xlrd.XL_CELL_DATE and cell.value >= 61:
            day = datetime.datetime(*xlrd.xldate_as_tuple(cell.value, book.datemode)).date().isoformat()
        out.append([cell.value, fmt, day])
    return out


if __name__ == '__main__':
    p = sys.argv[1]
    json.dump(xls(p) if p.lower().endswith('.xls') else xlsx(p), sys.stdout)
