"""Prints every sheet of a result workbook as JSON, as an independent reader sees it.

{"sheets": [...], "cells": {"Data!A1": {"v": value, "t": "n"|"s"|"e"|"b", "formula": text or null,
 "fmt": number format, "bold": b, "fill": b}}, "widths": {"Data!A": width or null}}
.xlsx is read with openpyxl, .xls with xlrd. With --recalc, ssconvert recalculates the workbook
and only {"Data!A1": shown text} is printed.
"""
import csv
import glob
import json
import os
import subprocess
import sys
import tempfile


def xlsx(path):
    import openpyxl
    values = openpyxl.load_workbook(path, data_only=True)
    formulas = openpyxl.load_workbook(path)
    cells, widths = {}, {}
    for vs in values.worksheets:
        fs = formulas[vs.title]
        for row in vs.iter_rows():
            for c in row:
                f = fs[c.coordinate].value
                if c.value is None and f is None and not c.has_style:
                    continue
                t = {'n': 'n', 's': 's', 'e': 'e', 'b': 'b', 'f': 'n'}.get(c.data_type, c.data_type)
                cells['%s!%s' % (vs.title, c.coordinate)] = {
                    'v': c.value, 't': t, 'formula': f if isinstance(f, str) and f.startswith('=') else None,
                    'fmt': c.number_format, 'bold': bool(c.font.b), 'fill': c.fill.fill_type == 'solid'}
        for letter, dim in fs.column_dimensions.items():
            widths['%s!%s' % (vs.title, letter)] = dim.width if dim.customWidth or dim.width else None
    return {'sheets': values.sheetnames, 'cells': cells, 'widths': widths}


def xls(path):
    import xlrd
    book = xlrd.open_workbook(path, formatting_info=True)
    cells, widths = {}, {}
    for ws in book.sheets():
        for r in range(ws.nrows):
            for c in range(ws.ncols):
                cell = ws.cell(r, c)
                if cell.ctype in (xlrd.XL_CELL_EMPTY, xlrd.XL_CELL_BLANK):
                    continue
                xf = book.xf_list[cell.xf_index]
                t, v = {xlrd.XL_CELL_NUMBER: 'n', xlrd.XL_CELL_DATE: 'n', xlrd.XL_CELL_TEXT: 's',
                        xlrd.XL_CELL_BOOLEAN: 'b', xlrd.XL_CELL_ERROR: 'e'}[cell.ctype], cell.value
                if t == 'e':
                    v = xlrd.error_text_from_code[v]
                cells['%s!%s' % (ws.name, xlrd.cellname(r, c))] = {
                    'v': v, 't': t, 'formula': None, 'fmt': book.format_map[xf.format_key].format_str,
                    'bold': bool(book.font_list[xf.font_index].bold), 'fill': xf.background.fill_pattern == 1}
        for c, info in ws.colinfo_map.items():
            widths['%s!%s' % (ws.name, xlrd.colname(c))] = info.width / 256.0
    return {'sheets': book.sheet_names(), 'cells': cells, 'widths': widths}


def recalc(path):
    shown = {}
    with tempfile.TemporaryDirectory() as d:
        subprocess.run(['ssconvert', '--recalc', '-S', '--export-type=Gnumeric_stf:stf_csv', path,
                        os.path.join(d, 'sheet.%s.csv')], check=True, capture_output=True)
        for name in glob.glob(os.path.join(d, 'sheet.*.csv')):
            title = os.path.basename(name)[len('sheet.'):-len('.csv')]
            with open(name, newline='', encoding='utf-8') as f:
                for r, row in enumerate(csv.reader(f), start=1):
                    for c, text in enumerate(row):
                        if text != '':
                            letters, n = '', c
                            while True:
                                letters = chr(65 + n % 26) + letters
                                n = n // 26 - 1
                                if n < 0:
                                    break
                            shown['%s!%s%d' % (title, letters, r)] = text
    return shown


if __name__ == '__main__':
    if sys.argv[1] == '--recalc':
        json.dump(recalc(sys.argv[2]), sys.stdout, ensure_ascii=False)
        sys.exit(0)
    p = sys.argv[1]
    json.dump(xls(p) if p.lower().endswith('.xls') else xlsx(p), sys.stdout, ensure_ascii=False)
