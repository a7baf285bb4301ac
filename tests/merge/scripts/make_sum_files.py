"""Writes the workbooks the sum-merge scenarios use into the folder given as argument.

.xlsx files come from openpyxl (formulas carry the cached results an office program would
save), .xls files from xlwt. Every source has a sheet "Data"; the expected totals are in
SumOfficeFilesTest.cpp.
"""
import os
import sys

import openpyxl
import xlwt
from openpyxl.styles import Font, PatternFill

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from make_office_files import add_cached_values  # noqa: E402


def book(path, sheets, cached=None):
    wb = openpyxl.Workbook()
    wb.remove(wb.active)
    for name, cells in sheets:
        ws = wb.create_sheet(name)
        for ref, value, fmt in cells:
            ws[ref] = value
            if fmt:
                ws[ref].number_format = fmt
    wb.save(path)
    if cached:
        add_cached_values(path, cached)
    return path


def main(folder):
    os.makedirs(folder, exist_ok=True)
    p = lambda name: os.path.join(folder, name)
    book(p('s1.xlsx'), [
        ('Data', [('A1', 1, '0.00'), ('A2', '=A1*10', None), ('B1', 'label', None), ('C3', 5, None),
                  ('F1', 3, None), ('E2', 0.2, None), ('B4', '=SUM(C3:C3)', None)]),
        ('Extra', [('A1', 100, None)]),
    ], cached={1: {'A2': 10, 'B4': 5}})
    wb = openpyxl.load_workbook(p('s1.xlsx'))
    a1 = wb['Data']['A1']
    a1.font = Font(bold=True)
    a1.fill = PatternFill('solid', fgColor='FFFF00')
    wb.save(p('s1.xlsx'))
    add_cached_values(p('s1.xlsx'), {1: {'A2': 10, 'B4': 5}})
    book(p('s2.xlsx'), [
        ('Data', [('A1', 2, '0.00'), ('A2', 20, None), ('B1', '其他', None), ('D1', 'only2', None),
                  ('C3', 7, None), ('K10', 4, None), ('F1', 1, None)]),
        ('Extra', [('A1', 200, None)]),
    ])
    book(p('s3.xlsx'), [
        ('Data', [('A1', 3, '0.00'), ('A2', '=A1*10', None), ('B1', 5, None), ('C3', 9, '#,##0'),
                  ('F1', '#DIV/0!', None), ('E2', 0.1, None)]),
    ], cached={1: {'A2': 30}})
    book(p('s4.xlsx'), [('data', [('A1', 1000, None)])])
    book(p('big1.xlsx'), [('Data', [('A1', 1e308, None)])])
    book(p('big2.xlsx'), [('Data', [('A1', 1e308, None)])])
    with open(p('damaged.xlsx'), 'wb') as f:
        f.write(b'PK\x03\x04' + b'\x00garbage' * 16)

    bold = xlwt.easyxf('font: bold on', num_format_str='0.00')
    for name, a1, b2, d1 in (('x1.xls', 1.5, 'text', 0.1), ('x2.xls', 2.25, 'more', 0.2), ('x3.xls', 4, None, None)):
        wb = xlwt.Workbook(encoding='utf-8')
        ws = wb.add_sheet('Data')
        ws.write(0, 0, a1, bold)
        if b2:
            ws.write(1, 1, b2)
        ws.write(2, 2, 10)
        if d1 is not None:
            ws.write(0, 3, d1)
        wb.add_sheet('汇总').write(0, 0, a1)
        wb.save(p(name))


if __name__ == '__main__':
    main(sys.argv[1])
