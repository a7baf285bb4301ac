"""Office workbooks for the sheet-insert scenarios, and a dump of every sheet of a result.

  sheet_insert_files.py make FOLDER   writes fmt.xlsx (openpyxl) and fmt.xls (xlwt)
  sheet_insert_files.py dump PATH     prints every sheet as JSON, read with openpyxl or xlrd:
      {"sheets": [{"name", "widths": {"A": w}, "hiddenCols": [..], "heights": {"2": pt},
                   "hiddenRows": [..], "merged": [..], "cells": {"A1": {...}}}]}
Each workbook has a sheet "报表" (a merged, bold, filled, bordered title, a wide column A, a hidden
column C, a tall row 2, a hidden row 4, a date, a number format and a formula with its cached
value) and a sheet "Sheet1" whose formula reaches into "报表".
"""
import datetime
import json
import sys

from dump_workbook import xls_cells, xls_merged, xlsx_cells
from make_office_files import add_cached_values


def make_xlsx(path):
    import openpyxl
    from openpyxl.styles import Border, Font, PatternFill, Side
    thin = Side(style='thin')
    wb = openpyxl.Workbook()
    ws = wb.active
    ws.title = '报表'
    ws['A1'] = '年度汇总'
    ws['A1'].font = Font(bold=True)
    ws['A1'].fill = PatternFill('solid', fgColor='FFFF00')
    ws['A1'].border = Border(top=thin, bottom=thin, left=thin, right=thin)
    ws.merge_cells('A1:D1')
    ws['A2'] = '说明'
    ws['A3'] = '张三'
    ws['B3'] = datetime.date(2024, 5, 6)
    ws['B3'].number_format = 'yyyy-mm-dd'
    ws['C3'] = 12.5
    ws['C3'].number_format = '0.00'
    ws['D3'] = '=C3*2'
    ws['A4'] = '隐藏行'
    ws.column_dimensions['A'].width = 30
    ws.column_dimensions['C'].hidden = True
    ws.row_dimensions[2].height = 40
    ws.row_dimensions[4].hidden = True
    other = wb.create_sheet('Sheet1')
    other['A1'] = '=报表!C3+1'
    other['B1'] = '=A1*2'
    wb.save(path)
    add_cached_values(path, {1: {'D3': 25}, 2: {'A1': 13.5, 'B1': 27}})


def make_xls(path):
    import xlwt
    wb = xlwt.Workbook(encoding='utf-8')
    ws = wb.add_sheet('报表')
    title = xlwt.easyxf('font: bold on; pattern: pattern solid, fore_colour yellow;'
                        ' borders: left thin, right thin, top thin, bottom thin')
    ws.write_merge(0, 0, 0, 3, '年度汇总', title)
    ws.write(1, 0, '说明')
    ws.write(2, 0, '张三')
    ws.write(2, 1, datetime.date(2024, 5, 6), xlwt.easyxf(num_format_str='yyyy-mm-dd'))
    ws.write(2, 2, 12.5, xlwt.easyxf(num_format_str='0.00'))
    ws.write(2, 3, xlwt.Formula('C3*2'))
    ws.write(3, 0, '隐藏行')
    ws.col(0).width = 256 * 30
    ws.col(2).hidden = True
    ws.row(1).height_mismatch = True
    ws.row(1).height = 800
    ws.row(3).hidden = True
    other = wb.add_sheet('Sheet1')
    other.write(0, 0, 13.5)
    wb.save(path)


def dump_xlsx(path):
    import openpyxl
    from openpyxl.utils import get_column_letter
    values = openpyxl.load_workbook(path, data_only=True)
    formulas = openpyxl.load_workbook(path)
    sheets = []
    for vs, fs in zip(values.worksheets, formulas.worksheets):
        cells = xlsx_cells(vs, fs)
        widths, hidden_cols = {}, []
        for key, d in fs.column_dimensions.items():
            lo, hi = d.min or 0, d.max or 0
            for col in range(lo, hi + 1) if lo else [openpyxl.utils.column_index_from_string(key)]:
                letter = get_column_letter(col)
                if d.customWidth or d.width:
                    widths[letter] = d.width
                if d.hidden:
                    hidden_cols.append(letter)
        heights, hidden_rows = {}, []
        for r, d in fs.row_dimensions.items():
            if d.height is not None:
                heights[str(r)] = d.height
            if d.hidden:
                hidden_rows.append(r)
        sheets.append({'name': vs.title, 'widths': widths, 'hiddenCols': sorted(set(hidden_cols)),
                       'heights': heights, 'hiddenRows': sorted(hidden_rows),
                       'merged': sorted(str(m) for m in vs.merged_cells.ranges), 'cells': cells})
    return {'sheets': sheets}


def dump_xls(path):
    import xlrd
    book = xlrd.open_workbook(path, formatting_info=True)
    sheets = []
    for ws in book.sheets():
        cells = xls_cells(book, ws)
        widths = {xlrd.colname(c): info.width / 256.0 for c, info in ws.colinfo_map.items()}
        hidden_cols = sorted(xlrd.colname(c) for c, info in ws.colinfo_map.items() if info.hidden)
        heights = {str(r + 1): info.height / 20.0 for r, info in ws.rowinfo_map.items() if info.height_mismatch}
        hidden_rows = sorted(r + 1 for r, info in ws.rowinfo_map.items() if info.hidden)
        sheets.append({'name': ws.name, 'widths': widths, 'hiddenCols': hidden_cols, 'heights': heights,
                       'hiddenRows': hidden_rows, 'merged': xls_merged(ws), 'cells': cells})
    return {'sheets': sheets}


if __name__ == '__main__':
    if sys.argv[1] == 'make':
        import os
        os.makedirs(sys.argv[2], exist_ok=True)
        make_xlsx(os.path.join(sys.argv[2], 'fmt.xlsx'))
        make_xls(os.path.join(sys.argv[2], 'fmt.xls'))
    else:
        p = sys.argv[2]
        result = dump_xls(p) if p.lower().endswith('.xls') else dump_xlsx(p)
        json.dump(result, sys.stdout, ensure_ascii=False)
