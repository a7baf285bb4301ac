"""Strings the sheets of many workbooks one below the other with openpyxl, as the fuzzy chain does
with all sheets chosen: the first sheet of the first file keeps its header rows, the last sheet of
the last file keeps its footer rows, every other block loses both. Values, formulas (moved to
their new rows), number formats and fonts are kept. The yardstick for the fuzzy chain's benchmark.

usage: fuzzy_openpyxl.py --out RESULT.xlsx [--header H] [--footer F] FILE...
Prints "openpyxl: SECONDS s, CELLS cells".
"""
import argparse
import time

import openpyxl
from openpyxl.cell import WriteOnlyCell
from openpyxl.formula.translate import Translator


def last_data_row(rows):
    for r in range(len(rows), 0, -1):
        if any(c.value is not None for c in rows[r - 1]):
            return r
    return 1


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument('--out', required=True)
    parser.add_argument('--header', type=int, default=0)
    parser.add_argument('--footer', type=int, default=0)
    parser.add_argument('files', nargs='+')
    args = parser.parse_args()

    started = time.time()
    out = openpyxl.Workbook(write_only=True)
    target = out.create_sheet('合并表')
    next_row = 1
    cells = 0
    n = len(args.files)
    for i, path in enumerate(args.files):
        book = openpyxl.load_workbook(path, read_only=True)
        count = len(book.worksheets)
        for j, ws in enumerate(book.worksheets, start=1):
            rows = [tuple(row) for row in ws.iter_rows()]
            last = last_data_row(rows)
            first = i == 0 and j == 1
            if first:
                start, end = 1, last - args.footer
            elif i == n - 1 and j == count:
                start, end = args.header + 1, last
            else:
                start, end = args.header + 1, last - args.footer
            for r in range(start, end + 1):
                line = []
                for c in (rows[r - 1] if r <= len(rows) else ()):
                    value = c.value
                    if value is None:
                        line.append(None)
                        continue
                    if isinstance(value, str) and value.startswith('='):
                        value = Translator(value, origin=c.coordinate).translate_formula(
                            row_delta=next_row - r, col_delta=0)
                    cell = WriteOnlyCell(target, value=value)
                    if c.number_format != 'General':
                        cell.number_format = c.number_format
                    if c.font is not None and c.font.b:
                        cell.font = c.font
                    line.append(cell)
                    cells += 1
                target.append(line)
                next_row += 1
        book.close()
    out.save(args.out)
    print('openpyxl: %.3f s, %d cells' % (time.time() - started, cells))


if __name__ == '__main__':
    main()
