"""Prints every sheet of a workbook as an independent reader sees it, as JSON:

[["sheet name", ["column A, row 1", ...]], ...]; with --all, each row is the list of every cell
of the row. Cells are texts ("" for an empty cell; whole numbers without decimals; formulas as
their cached results). Trailing empty rows are left out. .xlsx is read with openpyxl, .xls with
xlrd, which refuses malformed files.
"""
import json
import sys


def text(v):
    if v is None:
        return ''
    if isinstance(v, float) and v == int(v):
        return str(int(v))
    return str(v)


def trimmed(rows):
    while rows and not any(rows[-1]):
        rows.pop()
    return rows


def xlsx(path):
    import openpyxl
    book = openpyxl.load_workbook(path, data_only=True)
    return [(ws.title, [[text(v) for v in row] for row in ws.iter_rows(values_only=True)])
            for ws in book.worksheets]


def xls(path):
    import xlrd
    book = xlrd.open_workbook(path)
    return [(ws.name, [[text(ws.cell_value(r, c)) for c in range(ws.ncols)] for r in range(ws.nrows)])
            for ws in book.sheets()]


if __name__ == '__main__':
    whole = sys.argv[1] == '--all'
    path = sys.argv[-1]
    sheets = xls(path) if path.lower().endswith('.xls') else xlsx(path)
    out = []
    for name, rows in sheets:
        rows = [row if whole else (row[:1] or ['']) for row in rows]
        rows = [row if whole else row[0] for row in trimmed(rows)]
        out.append([name, rows])
    json.dump(out, sys.stdout, ensure_ascii=False)
