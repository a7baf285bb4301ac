"""Sums the same-named sheets of many workbooks with openpyxl, as the sum merge does: the first
file's values, then every later file's numbers added cell by cell (text lands only where nothing
stood). The yardstick for the sum merge's benchmark.

usage: sum_openpyxl.py --out RESULT.xlsx --sheet NAME [--sheet NAME]... FILE...
Prints "openpyxl: SECONDS s".
"""
import argparse
import time

import openpyxl


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument('--out', required=True)
    parser.add_argument('--sheet', action='append', default=[])
    parser.add_argument('files', nargs='+')
    args = parser.parse_args()

    started = time.time()
    totals = {name: {} for name in args.sheet}
    for path in args.files:
        book = openpyxl.load_workbook(path, data_only=True, read_only=True)
        for name in args.sheet:
            if name not in book.sheetnames:
                continue
            cells = totals[name]
            for r, row in enumerate(book[name].iter_rows(values_only=True), start=1):
                for c, value in enumerate(row, start=1):
                    if value is None:
                        continue
                    old = cells.get((r, c))
                    number = isinstance(value, (int, float)) and not isinstance(value, bool)
                    if old is None:
                        cells[(r, c)] = value
                    elif number and isinstance(old, (int, float)) and not isinstance(old, bool):
                        cells[(r, c)] = old + value
        book.close()

    out = openpyxl.Workbook(write_only=True)
    for name in args.sheet:
        ws = out.create_sheet(name)
        cells = totals[name]
        rows = max((r for r, _ in cells), default=0)
        cols = max((c for _, c in cells), default=0)
        for r in range(1, rows + 1):
            ws.append([cells.get((r, c)) for c in range(1, cols + 1)])
    out.save(args.out)
    print('openpyxl: %.3f s' % (time.time() - started))


if __name__ == '__main__':
    main()
