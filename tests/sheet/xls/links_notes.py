"""Hyperlinks and notes in .xls files, made and read by programs other than ours.

  make OUT.xls   openpyxl writes a .xlsx with links and notes, gnumeric's ssconvert turns it
                 into OUT.xls; prints the links and notes as openpyxl put them in.
  make-biff7 OUT.xls   the same as an Excel 95 file: notes only (8-bit texts, no authors), one
                 long enough to be split over several records.
  dump IN.xls    prints the links and notes xlrd reads, then (prefixed "gnumeric ") those in the
                 .xlsx that ssconvert makes of IN.xls, read with a plain XML parser and openpyxl.

One line a link ("link Sheet!A1 target=...|location=...|tip=...") or note ("note Sheet!B2
author=...|text=..."), line breaks in texts as \\n; sorted.
"""
import os
import shutil
import warnings
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ET
import zipfile

LONG_NOTE = '中文批注 ' + '长' * 5000 + ' end'


def esc(s):
    return (s or '').replace('\\', '\\\\').replace('\n', '\\n')


def link_line(sheet, ref, target, location, tip):
    return 'link %s!%s target=%s|location=%s|tip=%s' % (sheet, ref, esc(target), esc(location), esc(tip))


def note_line(sheet, ref, author, text):
    return 'note %s!%s author=%s|text=%s' % (sheet, ref, esc(author), esc(text))


def make(out, biff7=False):
    import openpyxl
    from openpyxl.comments import Comment
    from openpyxl.worksheet.hyperlink import Hyperlink
    wb = openpyxl.Workbook()
    ws = wb.active
    ws.title = 'Data'
    wb.create_sheet('Other')
    links = [
        ('A1', 'https://example.com/a?b=1', None, 'Tip here'),
        ('A2', None, 'Other!B3', None),
        ('A3', 'mailto:x@example.com', None, None),
        ('A4', 'other.xlsx', None, None),
        ('A5', '../up/资料.xls', None, None),
    ]
    for ref, target, location, tip in links:
        ws[ref] = 'link ' + ref
        ws[ref].hyperlink = Hyperlink(ref=ref, target=target, location=location, tooltip=tip)
    notes = [('B2', 'Alice', 'Hello note\nsecond line'), ('C5', '张三', LONG_NOTE)]
    if biff7:
        links = []
        notes = [('B2', '', 'Hello note\nsecond line'), ('C5', '', 'x' * 5000 + ' end')]
    for ref, author, text in notes:
        ws[ref] = 5
        ws[ref].comment = Comment(text, author)
    base = os.path.splitext(out)[0]
    wb.save(base + '.xlsx')
    # gnumeric skips links whose element itself declares the relationships namespace (as
    # openpyxl writes them): declare it once on the root instead.
    sheet_part = 'xl/worksheets/sheet1.xml'
    ns = ' xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships"'
    with zipfile.ZipFile(base + '.xlsx') as zin, zipfile.ZipFile(base + '-fixed.xlsx', 'w') as zout:
        for item in zin.infolist():
            data = zin.read(item.filename)
            if item.filename == sheet_part:
                text = data.decode('utf-8').replace(ns, '')
                text = text.replace('<worksheet ', '<worksheet' + ns + ' ', 1)
                data = text.encode('utf-8')
            zout.writestr(item, data)
    kind = ['-T', 'Gnumeric_Excel:excel_biff7'] if biff7 else []
    subprocess.run(['ssconvert'] + kind + [base + '-fixed.xlsx', out], check=True,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    lines = [link_line('Data', ref, t, l, tip) for ref, t, l, tip in links]
    lines += [note_line('Data', ref, a, t) for ref, a, t in notes]
    print('\n'.join(sorted(lines)))


def ref_of(r1, c1, r2, c2):
    from openpyxl.utils import get_column_letter
    a = '%s%d' % (get_column_letter(c1 + 1), r1 + 1)
    b = '%s%d' % (get_column_letter(c2 + 1), r2 + 1)
    return a if a == b else a + ':' + b


def xlrd_lines(path):
    import xlrd
    book = xlrd.open_workbook(path, formatting_info=True)
    lines = []
    for sheet in book.sheets():
        for h in sheet.hyperlink_list:
            target = h.url_or_path if h.type in ('url', 'local file', 'unc') else ''
            if isinstance(target, bytes):
                target = target.decode('latin-1')  # xlrd leaves 8-bit paths undecoded
            if h.type == 'local file':
                target = target.replace('..\\', '../')
            lines.append(link_line(sheet.name, ref_of(h.frowx, h.fcolx, h.lrowx, h.lcolx),
                                   target, h.textmark, h.quicktip))
        for (r, c), n in sheet.cell_note_map.items():
            lines.append(note_line(sheet.name, ref_of(r, c, r, c), n.author, n.text))
    return lines


def gnumeric_lines(path):
    import openpyxl
    with tempfile.TemporaryDirectory() as tmp:
        xlsx = os.path.join(tmp, 'out.xlsx')
        run = subprocess.run(['ssconvert', path, xlsx], check=True,
                             stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
        # Any complaint about the file shows as a line of its own, which no test expects.
        lines = ['complaint ' + line for line in run.stderr.decode('utf-8', 'replace').splitlines()
                 if 'WARNING' in line or 'CRITICAL' in line]
        main = '{http://schemas.openxmlformats.org/spreadsheetml/2006/main}'
        rid = '{http://schemas.openxmlformats.org/officeDocument/2006/relationships}id'
        wb = openpyxl.load_workbook(xlsx)
        with zipfile.ZipFile(xlsx) as z:
            for index, ws in enumerate(wb.worksheets):
                part = 'xl/worksheets/sheet%d.xml' % (index + 1)
                root = ET.fromstring(z.read(part))
                rels = {}
                rels_part = 'xl/worksheets/_rels/sheet%d.xml.rels' % (index + 1)
                if rels_part in z.namelist():
                    for rel in ET.fromstring(z.read(rels_part)):
                        rels[rel.get('Id')] = rel.get('Target')
                for h in root.iter(main + 'hyperlink'):
                    lines.append(link_line(ws.title, h.get('ref'), rels.get(h.get(rid), ''),
                                           h.get('location'), h.get('tooltip')))
                # Only the cells the file holds: walking the whole used range takes minutes.
                for cell in ws._cells.values():
                    if cell.comment is not None:
                        lines.append(note_line(ws.title, cell.coordinate, cell.comment.author,
                                               cell.comment.text))
    return ['gnumeric ' + line for line in lines]


def main():
    warnings.simplefilter('ignore')
    if shutil.which('ssconvert') is None:
        sys.exit(3)
    if sys.argv[1].startswith('make'):
        make(sys.argv[2], sys.argv[1] == 'make-biff7')
    else:
        lines = sorted(xlrd_lines(sys.argv[2]))
        lines += sorted(gnumeric_lines(sys.argv[2]))
        print('\n'.join(lines))


if __name__ == '__main__':
    main()
