"""Workbooks for the read-ahead scenarios, and the checks on their results.

  read_ahead_files.py make FOLDER      writes good0..good5.xlsx, broken.xlsx, x0..x3.xls
  read_ahead_files.py check RESULT FILE...
      compares every cell of the result's first sheet with the sources' sheets strung one below
      the other (header and footer 0): value, formula (moved to its new row), number format,
      bold, italic, font colour and fill colour. Prints the differences; exit status 1 if any.
  read_ahead_files.py members RESULT   prints "name sha1" for every member of an .xlsx result

Each good source uses its own texts and formats in its own order, so their ids differ from file
to file and from the result's: a text or format carried by its id alone shows up wrong.
"""
import hashlib
import os
import sys
import zipfile

COLOURS = ['FFC00000', 'FF00B050', 'FF0070C0', 'FF7030A0', 'FFFFC000', 'FF808080']
FORMATS = ['0.00%', 'yyyy-mm-dd', '#,##0.0', '0.000', '@', '"¥"#,##0.00']


def make(folder):
    import openpyxl
    import xlwt
    from openpyxl.styles import Font, PatternFill

    os.makedirs(folder, exist_ok=True)
    for k in range(6):
        wb = openpyxl.Workbook()
        wb.remove(wb.active)
        for s in range(2):
            ws = wb.create_sheet('表%d' % (s + 1) if k % 2 else 'Sheet%d' % (s + 1))
            for r in range(1, 9):
                # Texts in an order of the file's own, some shared with other files.
                ws.cell(r, 1, '文件%d-%d-行%d' % (k, s, r))
                ws.cell(r, 2, ['共同', '甲乙', 'xyz', '丙'][(r + k) % 4])
                num = ws.cell(r, 3, k * 100 + s * 10 + r + 0.25)
                j = (r + k + s) % 6
                num.number_format = FORMATS[j]
                num.font = Font(bold=(r + k) % 2 == 0, italic=(r + s) % 3 == 0, color=COLOURS[j])
                num.fill = PatternFill('solid', fgColor=COLOURS[(j + 2) % 6])
                ws.cell(r, 4, '=C%d*2' % r).number_format = FORMATS[(j + 1) % 6]
        wb.save(os.path.join(folder, 'good%d.xlsx' % k))
    with open(os.path.join(folder, 'broken.xlsx'), 'wb') as f:
        f.write(b'PK\x03\x04 this is no workbook at all')

    for k in range(4):
        wb = xlwt.Workbook()
        for s in range(2):
            ws = wb.add_sheet('S%d' % (s + 1))
            for r in range(6):
                ws.write(r, 0, 'x%d-%d-%d' % (k, s, r))
                style = xlwt.easyxf('font: bold %s, italic %s' % ('on' if (r + k) % 2 else 'off',
                                                                 'on' if (r + s) % 3 else 'off'),
                                    num_format_str=FORMATS[(r + k) % 4])
                ws.write(r, 1, k * 10 + r + 0.5, style)
        wb.save(os.path.join(folder, 'x%d.xls' % k))


def rgb(colour):
    return colour.rgb if colour is not None and colour.type == 'rgb' else None


def describe(cell, formula):
    return (cell.value if formula is None else None, formula, cell.number_format, bool(cell.font.b),
            bool(cell.font.i), rgb(cell.font.color), cell.fill.fill_type, rgb(cell.fill.fgColor))


def formulas_and_values(path):
    import openpyxl
    return openpyxl.load_workbook(path), openpyxl.load_workbook(path, data_only=True)


def check(result, sources):
    from openpyxl.formula.translate import Translator
    rf, rv = formulas_and_values(result)
    rws_f, rws_v = rf.worksheets[0], rv.worksheets[0]
    problems = []
    row = 1
    for path in sources:
        sf, sv = formulas_and_values(path)
        for ws_f, ws_v in zip(sf.worksheets, sv.worksheets):
            for r in range(1, ws_v.max_row + 1):
                for c in range(1, ws_v.max_column + 1):
                    src_f = ws_f.cell(r, c).value
                    formula = None
                    if isinstance(src_f, str) and src_f.startswith('='):
                        formula = Translator(src_f, origin=ws_f.cell(r, c).coordinate).translate_formula(
                            row_delta=row - 1, col_delta=0)
                    want = describe(ws_v.cell(r, c), formula)
                    got_f = rws_f.cell(row + r - 1, c).value
                    got = describe(rws_v.cell(row + r - 1, c),
                                   got_f if isinstance(got_f, str) and got_f.startswith('=') else None)
                    if want != got:
                        problems.append('%s %s!%s -> row %d: want %r, got %r' % (
                            os.path.basename(path), ws_v.title, ws_v.cell(r, c).coordinate, row + r - 1, want, got))
            row += ws_v.max_row
    if rws_v.max_row != row - 1:
        problems.append('result has %d rows, want %d' % (rws_v.max_row, row - 1))
    for p in problems[:20]:
        print(p)
    return 1 if problems else 0


def members(result):
    with zipfile.ZipFile(result) as z:
        for name in sorted(z.namelist()):
            print(name, hashlib.sha1(z.read(name)).hexdigest())
    return 0


if __name__ == '__main__':
    command = sys.argv[1]
    if command == 'make':
        make(sys.argv[2])
    elif command == 'check':
        sys.exit(check(sys.argv[2], sys.argv[3:]))
    elif command == 'members':
        sys.exit(members(sys.argv[2]))
