"""Prints the first sheet of a workbook as JSON, as an independent reader sees it.

{"sheets": [...], "merged": ["A7:B7"], "cells": {"A1": {"v": value, "formula": text or null,
 "fmt": number format, "bold": b, "fill": b, "border": b}}}; dates come as "YYYY-MM-DD".
.xls files are read with xlrd, which refuses malformed files. With --rows first, only the number
of rows of the first sheet is printed.
"""
import datetime
import json
import sys


def xlsx_cells(vs, fs):
    """The cells of one sheet, read for values (vs) and for formulas (fs)."""
    cells = {}
    for row in vs.iter_rows():
        for c in row:
            f = fs[c.coordinate].value
            v = c.value
            if isinstance(v, datetime.datetime):
                v = v.date().isoformat()
            if v is None and f is None and not c.has_style:
                continue
            cells[c.coordinate] = {
                'v': v, 'formula': f if isinstance(f, str) and f.startswith('=') else None,
                'fmt': c.number_format, 'bold': bool(c.font.b), 'fill': c.fill.fill_type == 'solid',
                'border': c.border.top.style is not None}
    return cells


def xlsx(path):
    import openpyxl
    values = openpyxl.load_workbook(path, data_only=True)
    formulas = openpyxl.load_workbook(path)
    vs, fs = values.worksheets[0], formulas.worksheets[0]
    return {'sheets': values.sheetnames, 'merged': sorted(str(r) for r in vs.merged_cells.ranges),
            'cells': xlsx_cells(vs, fs)}


def xls_cells(book, ws):
    import xlrd
    cells = {}
    for r in range(ws.nrows):
        for c in range(ws.ncols):
            cell = ws.cell(r, c)
            xf = book.xf_list[cell.xf_index]
            v = cell.value
            if cell.ctype == xlrd.XL_CELL_DATE:
                v = datetime.datetime(*xlrd.xldate_as_tuple(v, book.datemode)).date().isoformat()
            elif cell.ctype == xlrd.XL_CELL_EMPTY:
                v = None
            elif cell.ctype == xlrd.XL_CELL_NUMBER and v == int(v):
                v = int(v)
            cells[xlrd.cellname(r, c)] = {
                'v': v, 'formula': None, 'fmt': book.format_map[xf.format_key].format_str,
                'bold': bool(book.font_list[xf.font_index].bold), 'fill': xf.background.fill_pattern == 1,
                'border': xf.border.top_line_style != 0}
    return cells


def xls_merged(ws):
    import xlrd
    return sorted('%s:%s' % (xlrd.cellname(r0, c0), xlrd.cellname(r1 - 1, c1 - 1))
                  for r0, r1, c0, c1 in ws.merged_cells)


def xls(path):
    import xlrd
    book = xlrd.open_workbook(path, formatting_info=True)
    ws = book.sheet_by_index(0)
    return {'sheets': book.sheet_names(), 'merged': xls_merged(ws), 'cells': xls_cells(book, ws)}


def row_count(path):
    if path.lower().endswith('.xls'):
        import xlrd
        return xlrd.open_workbook(path, on_demand=True).sheet_by_index(0).nrows
    import openpyxl
    return openpyxl.load_workbook(path, read_only=True).worksheets[0].max_row


if __name__ == '__main__':
    if sys.argv[1] == '--rows':
        print(row_count(sys.argv[2]))
        sys.exit(0)
    p = sys.argv[1]
    json.dump(xls(p) if p.lower().endswith('.xls') else xlsx(p), sys.stdout, ensure_ascii=False)
