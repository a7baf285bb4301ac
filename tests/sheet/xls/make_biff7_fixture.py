"""Writes an Excel 95 (BIFF7) workbook with gnumeric's ssconvert from an openpyxl workbook, then
prints what xlrd reads from it, one cell a line ("Data!A1 n 1", "Data!C1 s café", "b TRUE").

Exit status 3 when ssconvert is missing (the C++ test skips then).
"""
import os
import shutil
import subprocess
import sys
import tempfile

import openpyxl
import xlrd


def main(out):
    if not shutil.which('ssconvert'):
        sys.exit(3)
    book = openpyxl.Workbook()
    ws = book.active
    ws.title = 'Data'
    ws['A1'] = 1
    ws['B1'] = 2.5
    ws['C1'] = 'café'
    ws['D1'] = True
    ws['A2'] = '=A1+B1*2'
    ws['B2'] = '=SUM(A1:B1)'
    ws['C2'] = '=IF(A1>0,"pos","neg")'
    ws['D2'] = '=Other!A1*2'
    ws['A3'] = '=C1&"!"'
    ws['B3'] = 40000
    ws['B3'].number_format = 'yyyy-mm-dd'
    ws['C3'] = -0.125
    ws['C3'].font = openpyxl.styles.Font(bold=True, name='Arial')
    for r in range(5, 9):
        ws.cell(row=r, column=1, value=r)
        ws.cell(row=r, column=2, value='=A%d*10' % r)
    other = book.create_sheet('Other')
    other['A1'] = 21
    other['B1'] = '=Data!A1+$A$1'
    other['A2'] = 'Ünïcode ßtraße'
    with tempfile.TemporaryDirectory() as d:
        src = os.path.join(d, 'in.xlsx')
        book.save(src)
        subprocess.run(['ssconvert', '--recalc', '-T', 'Gnumeric_Excel:excel_biff7', src, out],
                       check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    xb = xlrd.open_workbook(out)
    assert xb.biff_version < 80, xb.biff_version
    for sheet in xb.sheets():
        for r in range(sheet.nrows):
            for c in range(sheet.row_len(r)):
                cell = sheet.cell(r, c)
                name = '%s!%s' % (sheet.name, xlrd.formula.cellname(r, c))
                if cell.ctype in (xlrd.XL_CELL_NUMBER, xlrd.XL_CELL_DATE):
                    print('%s n %.17g' % (name, cell.value))
                elif cell.ctype == xlrd.XL_CELL_TEXT and cell.value != '':
                    print('%s s %s' % (name, cell.value))
                elif cell.ctype == xlrd.XL_CELL_BOOLEAN:
                    print('%s b %s' % (name, 'TRUE' if cell.value else 'FALSE'))


if __name__ == '__main__':
    main(sys.argv[1])
