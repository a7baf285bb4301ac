"""Writes workbooks with same-named sheets, as office users make them, into the folder given.

Each sheet: a header row "姓名", data rows "<file>-<sheet>-<n>", then a total row "合计".
a.xlsx (openpyxl): 汇总, 明细, 备注        b.xls (xlwt): 明细, 汇总
c.xlsx (openpyxl): 汇总, 明细表 (a longer name, no 明细)   d.xls (xlwt): 汇总 with an empty row
"""
import os
import sys

import openpyxl
import xlwt


def rows_of(tag, sheet, n):
    return [['姓名', '金额']] + [['%s-%s-%d' % (tag, sheet, r), r * 10] for r in range(1, n + 1)] + [['合计', n]]


def xlsx(path, tag, sheets):
    wb = openpyxl.Workbook()
    for i, (name, n) in enumerate(sheets):
        ws = wb.active if i == 0 else wb.create_sheet()
        ws.title = name
        for row in rows_of(tag, name, n):
            ws.append(row)
    wb.save(path)


def xls(path, tag, sheets, gap=False):
    wb = xlwt.Workbook(encoding='utf-8')
    for name, n in sheets:
        ws = wb.add_sheet(name)
        r = 0
        for row in rows_of(tag, name, n):
            for c, v in enumerate(row):
                ws.write(r, c, v)
            r += 2 if gap and r == 1 else 1
    wb.save(path)


if __name__ == '__main__':
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)
    xlsx(os.path.join(out, 'a.xlsx'), 'a', [('汇总', 3), ('明细', 2), ('备注', 1)])
    xls(os.path.join(out, 'b.xls'), 'b', [('明细', 2), ('汇总', 2)])
    xlsx(os.path.join(out, 'c.xlsx'), 'c', [('汇总', 2), ('明细表', 2)])
    xls(os.path.join(out, 'd.xls'), 'd', [('汇总', 2)], gap=True)
