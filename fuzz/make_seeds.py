"""Writes the seed corpus of the fuzz targets: small files from independent writers (openpyxl,
xlwt, gnumeric's ssconvert when present) and hand-made formula texts and tokens.

Usage: make_seeds.py OUTDIR   (one folder per target below OUTDIR)
"""
import io
import os
import shutil
import struct
import subprocess
import sys
import tempfile

import openpyxl
import openpyxl.comments
import xlrd.compdoc
import xlwt


def put(out, target, name, data):
    folder = os.path.join(out, target)
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, name), 'wb') as f:
        f.write(data)


def xlsx_seed():
    book = openpyxl.Workbook()
    ws = book.active
    ws.title = 'Data'
    ws.append(['name', 'qty', 'price', 'total'])
    ws.append(['apple', 3, 0.5, '=B2*C2'])
    ws.append(['pear', 4, 1.25, '=B3*C3'])
    ws['A5'] = '中文'
    ws['B5'] = True
    ws['D5'] = '=SUM(D2:D3)'
    ws['A1'].font = openpyxl.styles.Font(bold=True, color='FF0000')
    ws['C2'].number_format = '0.00'
    ws.merge_cells('A7:B8')
    ws.column_dimensions['A'].width = 20
    ws['B2'].comment = openpyxl.comments.Comment('a note\nsecond line', 'Ann')
    other = book.create_sheet('Other')
    other['A1'] = '=Data!A2&"x"'
    other['B2'] = 1.5
    buf = io.BytesIO()
    book.save(buf)
    return buf.getvalue()


def xls_seed():
    book = xlwt.Workbook(encoding='utf-8')
    ws = book.add_sheet('Sheet1')
    ws.write(0, 0, 1)
    ws.write(0, 1, 2.5)
    ws.write(0, 2, 'text')
    ws.write(0, 3, '中文')
    ws.write(0, 4, True)
    ws.write(1, 0, xlwt.Formula('A1+B1*2'))
    ws.write(1, 1, xlwt.Formula('SUM(A1:B1)'))
    ws.write(1, 2, xlwt.Formula('IF(A1>0,"pos","neg")'))
    ws.write(2, 0, 40000, xlwt.easyxf(num_format_str='YYYY-MM-DD'))
    ws.write(2, 1, 3.14, xlwt.easyxf('font: bold on; pattern: pattern solid, fore_colour yellow'))
    ws.write_merge(4, 5, 0, 2, 'merged')
    second = book.add_sheet('Two')
    second.write(0, 0, xlwt.Formula("Sheet1!A1*2"))
    buf = io.BytesIO()
    book.save(buf)
    return buf.getvalue()


def workbook_stream(data):
    doc = xlrd.compdoc.CompDoc(data, logfile=open(os.devnull, 'w'))
    for name in ('Workbook', 'Book'):
        try:
            stream = doc.get_named_stream(name)
        except Exception:
            stream = None
        if stream:
            return bytes(stream)
    return b''


def biff7_seed(xlsx_bytes):
    """Excel 95 file written by gnumeric, when ssconvert is installed."""
    if not shutil.which('ssconvert'):
        return None
    with tempfile.TemporaryDirectory() as d:
        src = os.path.join(d, 'in.xlsx')
        dst = os.path.join(d, 'out.xls')
        with open(src, 'wb') as f:
            f.write(xlsx_bytes)
        r = subprocess.run(['ssconvert', '-T', 'Gnumeric_Excel:excel_biff7', src, dst],
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        if r.returncode != 0 or not os.path.exists(dst):
            return None
        with open(dst, 'rb') as f:
            return f.read()


def links_notes_seed():
    """Hyperlinks and notes (HLINK, OBJ, TXO, NOTE records) in a file gnumeric wrote."""
    if not shutil.which('ssconvert'):
        return None
    sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'tests', 'sheet', 'xls'))
    import contextlib
    import links_notes
    with tempfile.TemporaryDirectory() as d:
        dst = os.path.join(d, 'links.xls')
        with contextlib.redirect_stdout(io.StringIO()):
            links_notes.make(dst)
        with open(dst, 'rb') as f:
            return f.read()


def rc4_seed(stream):
    """The stream encrypted with the default password (RC4), by the tests' encryptor."""
    sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'tests', 'sheet', 'xls'))
    try:
        import encrypt_fixture
    except SystemExit:
        return None
    with tempfile.TemporaryDirectory() as d:
        src, dst = os.path.join(d, 'plain'), os.path.join(d, 'encrypted')
        with open(src, 'wb') as f:
            f.write(stream)
        encrypt_fixture.rc4('VelvetSweatshop', src, dst)
        with open(dst, 'rb') as f:
            return f.read()


def tokens(rgce, extra=b'', biff5=False):
    # Header of the FuzzFormulaTokens input: dialect byte, then the token length (u16).
    return bytes([1 if biff5 else 0]) + struct.pack('<H', len(rgce)) + rgce + extra


def main(out):
    xlsx = xlsx_seed()
    xls = xls_seed()
    put(out, 'FuzzXlsx', 'openpyxl.xlsx', xlsx)
    put(out, 'FuzzCompoundFile', 'xlwt.xls', xls)
    put(out, 'FuzzBiff', 'xlwt-workbook', workbook_stream(xls) + b'\x00')
    encrypted = rc4_seed(workbook_stream(xls))
    if encrypted:
        put(out, 'FuzzBiff', 'xlwt-rc4', encrypted + b'\x00')
    biff7 = biff7_seed(xlsx)
    if biff7:
        put(out, 'FuzzCompoundFile', 'biff7.xls', biff7)
        put(out, 'FuzzBiff', 'biff7-book', workbook_stream(biff7) + b'\x01')
    links = links_notes_seed()
    if links:
        put(out, 'FuzzBiff', 'links-notes', workbook_stream(links) + b'\x00')

    put(out, 'FuzzCsv', 'plain.csv', b'name,qty,price\napple,3,0.5\n"pear, green",4,1.25\n')
    put(out, 'FuzzCsv', 'quoted.csv', '\ufeff"a""b",2024-01-31,=1+2\r\n中文,TRUE,-1e5\r\n,,\r\n'.encode('utf-8'))

    texts = [
        'A1+B1*2', 'SUM(A1:C3)', 'IF(A1>0,"pos","neg")', "'My Sheet'!A1*2", 'Sheet1:Data!B2',
        'VLOOKUP(A1,$A$1:$C$3,2,FALSE)', '-A1^2&"x"%', '{1,2;3,4}', 'SUM((A1,B2))', 'A1:A3 B2:C2',
        'IFERROR(1/0,EDATE(1,2))', 'A:A', '$1:$3', '((((1))))', '1+' * 20 + '1', '---1',
        'SUMIFS(A:A,B:B,">0")', '#N/A', 'TRUE', '"中文"',
    ]
    for i, t in enumerate(texts):
        put(out, 'FuzzFormulaText', 'f%02d' % i, t.encode('utf-8'))

    int_ = lambda v: b'\x1e' + struct.pack('<H', v)
    seeds = {
        'add': int_(1) + int_(2) + b'\x03',
        'ref': b'\x44' + struct.pack('<HH', 0, 0xC001),
        'area-sum': b'\x25' + struct.pack('<HHHH', 0, 2, 0xC000, 0xC002) + b'\x22\x01\x04\x00',
        'refn': b'\x4c' + struct.pack('<HH', 0xFFFF, 0xC002),
        'ref3d': b'\x3a' + struct.pack('<HHH', 1, 3, 0xC001),
        'str': b'\x17\x03\x00abc',
        'if': int_(1) + b'\x19\x02\x04\x00' + int_(2) + b'\x19\x08\x03\x00' + b'\x42\x02\x01\x00',
        'num': b'\x1f' + struct.pack('<d', 0.1) + b'\x13\x14\x15',
    }
    for name, rgce in seeds.items():
        put(out, 'FuzzFormulaTokens', name, tokens(rgce))
    put(out, 'FuzzFormulaTokens', 'array', tokens(b'\x60' + b'\x00' * 7,
        b'\x01\x00\x00' + b'\x01' + struct.pack('<d', 1.5) + b'\x02\x01\x00\x00x'))
    put(out, 'FuzzFormulaTokens', 'biff5-ref', tokens(b'\x44' + struct.pack('<HB', 0xC001, 2) + int_(1) + b'\x03',
                                                      biff5=True))
    put(out, 'FuzzFormulaTokens', 'biff5-ref3d', tokens(b'\x3a' + struct.pack('<h8xhhHB', -1, 0, 0, 0xC000, 1),
                                                        biff5=True))


if __name__ == '__main__':
    main(sys.argv[1])
