"""Writes the workbooks of the result-limit and 1904 scenarios into the folder given as argument.

Every source has one sheet "S" with a tag in column A and a number in column B.
- good1/good2 (.xlsx, .xls): two plain rows each.
- long.xlsx, long.csv: a text of 40,000 characters, more than any result cell holds.
- longf.xlsx: a formula of 10,001 characters, more than an .xlsx result holds (its cached value
  is short, so a values-only paste can take it).
- d1904.xlsx, d1904.xls: the 1904 date system, column A holding the serials of the 1904 test in
  OfficeEdgeFilesTest.cpp under their formats; the .xlsx one also two formulas on them.
"""
import os
import sys
import zipfile

import openpyxl
import xlwt
from openpyxl.utils.datetime import CALENDAR_MAC_1904

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from make_office_files import add_cached_values  # noqa: E402

LONG = 'x' * 40000
# (1904 serial, format): a duration, times of day, a date and a date with a time.
SERIALS_1904 = [
    (1.5, '[h]:mm'),
    (0.75, 'h:mm'),
    (0.0012, 'mm:ss.0'),
    (1.25, '[h]:mm:ss'),
    (43890, 'yyyy-mm-dd'),
    (43890.5, 'yyyy-mm-dd hh:mm'),
    (43890, 'mmm'),
]
# Formulas of the .xlsx source below those rows, with the cached results a spreadsheet program saves.
FORMULAS_1904 = [
    ('=A1', 1.5, '[h]:mm'),
    ('=A5', 43890, 'yyyy-mm-dd'),
]


def xlsx(path, rows, epoch=None, formats=None):
    wb = openpyxl.Workbook()
    ws = wb.active
    ws.title = 'S'
    if epoch:
        wb.epoch = epoch
    for r, row in enumerate(rows, 1):
        for c, v in enumerate(row, 1):
            ws.cell(r, c, v)
            if formats and c == 1:
                ws.cell(r, c).number_format = formats[r - 1]
    wb.save(path)


def xls(path, rows, dates_1904=False, formats=None):
    wb = xlwt.Workbook()
    if dates_1904:
        wb.dates_1904 = True
    ws = wb.add_sheet('S')
    for r, row in enumerate(rows):
        for c, v in enumerate(row):
            if formats and c == 0:
                ws.write(r, c, v, xlwt.easyxf(num_format_str=formats[r]))
            else:
                ws.write(r, c, v)
    wb.save(path)


def replace_in_member(path, member, old, new):
    """Rewrites one member of a zip package: openpyxl cuts texts at 32,767 characters."""
    with zipfile.ZipFile(path) as z:
        parts = [(i, z.read(i.filename)) for i in z.infolist()]
    with zipfile.ZipFile(path, 'w', zipfile.ZIP_DEFLATED) as z:
        for info, data in parts:
            if info.filename == member:
                assert old in data
                data = data.replace(old, new)
            z.writestr(info, data)


def main(folder):
    os.makedirs(folder, exist_ok=True)
    p = lambda name: os.path.join(folder, name)
    for ext, write in (('xlsx', xlsx), ('xls', xls)):
        write(p('good1.' + ext), [['g1-1', 1], ['g1-2', 2]])
        write(p('good2.' + ext), [['g2-1', 3], ['g2-2', 4]])
    xlsx(p('long.xlsx'), [['L-1', 5], ['LONGTEXT', 6]])
    replace_in_member(p('long.xlsx'), 'xl/worksheets/sheet1.xml', b'LONGTEXT', LONG.encode())
    with open(p('long.csv'), 'w', encoding='utf-8') as f:
        f.write('L-1,5\n%s,6\n' % LONG)
    xlsx(p('longf.xlsx'), [['F-1', '=' + '+'.join(['1'] * 5001)]])

    values = [[v] for v, _ in SERIALS_1904]
    formats = [f for _, f in SERIALS_1904]
    xlsx(p('d1904.xlsx'), values + [[f] for f, _, _ in FORMULAS_1904], epoch=CALENDAR_MAC_1904,
         formats=formats + [fmt for _, _, fmt in FORMULAS_1904])
    first = len(SERIALS_1904) + 1
    add_cached_values(p('d1904.xlsx'), {1: {'A%d' % (first + k): v for k, (_, v, _) in enumerate(FORMULAS_1904)}})
    xls(p('d1904.xls'), values, dates_1904=True, formats=formats)


if __name__ == '__main__':
    main(sys.argv[1])
