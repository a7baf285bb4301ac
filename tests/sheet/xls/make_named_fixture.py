"""Writes an .xls with defined names (gnumeric's ssconvert from an openpyxl workbook: xlwt
writes no names), then prints gnumeric's recalculated value of each formula cell, one a line
("Data!C2 10").

Exit status 3 when ssconvert is missing (the C++ test skips then).
"""
import os
import shutil
import subprocess
import sys
import tempfile

import openpyxl
from openpyxl.workbook.defined_name import DefinedName


def main(out):
    if not shutil.which('ssconvert'):
        sys.exit(3)
    book = openpyxl.Workbook()
    ws = book.active
    ws.title = 'Data'
    for r, amount in enumerate((100, 200, 300), start=1):
        ws.append([amount, '=A%d*Rate' % r, '=A%d/SUM(Sales)' % r, '=Bonus*%d' % r])
    ws.append(['=SUM(Sales)', '=First+Double', '=MAX(Sales)'])
    other = book.create_sheet('Other')
    other.append(['=Bonus', '=SUM(Sales)*Rate'])
    for name, text, local in (('Sales', 'Data!$A$1:$A$3', None), ('Rate', '0.1', None),
                              ('Double', 'Rate*2', None), ('First', 'Data!$A$1', None),
                              ('Bonus', '5', 0), ('Bonus', '7', None)):
        book.defined_names.append(DefinedName(name, attr_text=text, localSheetId=local))
    with tempfile.TemporaryDirectory() as tmp:
        source = os.path.join(tmp, 'named.xlsx')
        recalc = os.path.join(tmp, 'recalc.xlsx')
        book.save(source)
        subprocess.run(['ssconvert', '-T', 'Gnumeric_Excel:excel_biff8', source, out],
                       check=True, capture_output=True)
        subprocess.run(['ssconvert', '--recalc', source, recalc], check=True, capture_output=True)
        values = openpyxl.load_workbook(recalc, data_only=True)
        for sheet in book.worksheets:
            for row in sheet.iter_rows():
                for c in row:
                    if isinstance(c.value, str) and c.value.startswith('='):
                        print('%s!%s %r' % (sheet.title, c.coordinate, values[sheet.title][c.coordinate].value))


if __name__ == '__main__':
    main(sys.argv[1])
