"""Writes the office workbooks the merge scenarios use into the folder given as argument.

Sheets hold a bold, filled, bordered header row, data rows with a date, a number with a format
and a formula (with its cached value, as an office program saves it), and a merged total row.
"""
import datetime
import os
import re
import struct
import sys
import zipfile

import openpyxl
import xlwt
from openpyxl.styles import Border, Font, PatternFill, Side


def add_cached_values(path, values):
    """openpyxl writes formulas without results; add them as a spreadsheet program would."""
    with zipfile.ZipFile(path) as z:
        items = [(info, z.read(info.filename)) for info in z.infolist()]
    with zipfile.ZipFile(path, 'w', zipfile.ZIP_DEFLATED) as z:
        for info, data in items:
            m = re.match(r'xl/worksheets/sheet(\d+)\.xml$', info.filename)
            if m and int(m.group(1)) in values:
                text = data.decode()
                for ref, v in values[int(m.group(1))].items():
                    text = re.sub(r'(<c r="%s"[^>]*>)(<f>[^<]*</f>)(<v\s*/>|<v></v>)?' % ref,
                                  lambda mm, v=v: mm.group(1) + mm.group(2) + '<v>%s</v>' % v, text)
                data = text.encode()
            z.writestr(info, data)


def xlsx_book(path, tag, sheets, rows):
    thin = Side(style='thin')
    wb = openpyxl.Workbook()
    cached = {}
    for s in range(1, sheets + 1):
        ws = wb.active if s == 1 else wb.create_sheet()
        ws.title = '%s表%d' % (tag, s)
        for c, head in enumerate(['姓名', '日期', '金额', '双倍'], start=1):
            cell = ws.cell(1, c, head)
            cell.font = Font(bold=True)
            cell.fill = PatternFill('solid', fgColor='FFFF00')
            cell.border = Border(top=thin, bottom=thin, left=thin, right=thin)
        values = {}
        for r in range(2, rows + 2):
            ws.cell(r, 1, '%s%d-张三%d' % (tag, s, r))
            ws.cell(r, 2, datetime.date(2024, s, r)).number_format = 'yyyy-mm-dd'
            ws.cell(r, 3, r * 1.5).number_format = '0.00'
            ws.cell(r, 4, '=C%d*2' % r)
            values['D%d' % r] = r * 3.0
        total = rows + 2
        ws.cell(total, 1, '合计')
        ws.cell(total, 3, '=SUM(C2:C%d)' % (rows + 1))
        ws.merge_cells(start_row=total, start_column=1, end_row=total, end_column=2)
        values['C%d' % total] = sum(r * 1.5 for r in range(2, rows + 2))
        cached[s] = values
    wb.save(path)
    add_cached_values(path, cached)


def xls_book(path, tag, sheets, rows):
    wb = xlwt.Workbook(encoding='utf-8')
    head = xlwt.easyxf('font: bold on; pattern: pattern solid, fore_colour yellow;'
                       ' borders: left thin, right thin, top thin, bottom thin')
    date = xlwt.easyxf(num_format_str='yyyy-mm-dd')
    money = xlwt.easyxf(num_format_str='0.00')
    for s in range(1, sheets + 1):
        ws = wb.add_sheet('%s表%d' % (tag, s))
        for c, text in enumerate(['姓名', '日期', '金额', '双倍']):
            ws.write(0, c, text, head)
        for r in range(1, rows + 1):
            ws.write(r, 0, '%s%d-李四%d' % (tag, s, r))
            ws.write(r, 1, datetime.date(2024, s, r), date)
            ws.write(r, 2, r * 2.5, money)
        ws.write_merge(rows + 1, rows + 1, 0, 1, '合计')
    wb.save(path)


def locked_xls(plain, path):
    """A BIFF8 workbook whose stream starts with a FILEPASS record, as a password-protected one does."""
    data = bytearray(open(plain, 'rb').read())
    bof = data.find(b'\x09\x08\x10\x00')
    at = bof + 20  # INTERFACEHDR, MMS and INTERFACEEND follow the BOF: 16 bytes in all
    assert struct.unpack_from('<H', data, at)[0] == 0xE1
    data[at:at + 16] = struct.pack('<HHHHH', 0x2F, 6, 0, 0x1234, 0x5678) + struct.pack('<HHH', 0xE1, 2, 0x04B0)
    open(path, 'wb').write(bytes(data))


def tall_xls(path, rows):
    wb = xlwt.Workbook()
    ws = wb.add_sheet('tall')
    for r in range(rows):
        ws.write(r, 0, r + 1)
    wb.save(path)


def gappy_xlsx(path):
    wb = openpyxl.Workbook()
    ws = wb.active
    ws['A1'] = '标题'
    ws['A2'] = 1
    ws['A4'] = 2
    ws['L6'] = '最右'
    ws['A8'] = '末行'
    wb.save(path)


def titled_xlsx(path, tag):
    """A title merged across four columns above two filled ones, a signature row merged below."""
    wb = openpyxl.Workbook()
    ws = wb.active
    ws['A1'] = '年度报表'
    ws.merge_cells('A1:D1')
    ws['A2'], ws['B2'] = '名称', '数量'
    for r in range(3, 6):
        ws.cell(r, 1, '%s%d' % (tag, r))
        ws.cell(r, 2, r)
    ws['A6'] = '制表人'
    ws.merge_cells('A6:B6')
    wb.save(path)


def main(folder):
    os.makedirs(folder, exist_ok=True)
    xlsx_book(os.path.join(folder, 'a.xlsx'), 'A', 1, 5)
    xlsx_book(os.path.join(folder, 'b.xlsx'), 'B', 3, 4)
    xls_book(os.path.join(folder, 'x.xls'), 'X', 1, 5)
    xls_book(os.path.join(folder, 'y.xls'), 'Y', 3, 3)
    locked_xls(os.path.join(folder, 'x.xls'), os.path.join(folder, 'locked.xls'))
    tall_xls(os.path.join(folder, 'tall1.xls'), 65000)
    tall_xls(os.path.join(folder, 'tall2.xls'), 2000)
    gappy_xlsx(os.path.join(folder, 'gappy.xlsx'))
    titled_xlsx(os.path.join(folder, 't1.xlsx'), 't1-')
    titled_xlsx(os.path.join(folder, 't2.xlsx'), 't2-')
    with open(os.path.join(folder, 'damaged.xlsx'), 'wb') as f:
        f.write(b'PK\x03\x04' + b'\x00garbage' * 16)


if __name__ == '__main__':
    main(sys.argv[1])
