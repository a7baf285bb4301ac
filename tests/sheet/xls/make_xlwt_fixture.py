"""Writes an .xls file with xlwt, a writer independent of ours, for the reader tests.

The C++ test knows what each cell holds; keep the two in step.
"""
import sys

import xlwt


def main(path, dates_1904):
    book = xlwt.Workbook(encoding='utf-8')
    book.dates_1904 = dates_1904 == '1'
    first = book.add_sheet('Sheet1')
    second = book.add_sheet('中文表')
    hidden = book.add_sheet('Hidden')
    hidden.visibility = 1

    first.write(0, 0, 1)
    first.write(0, 1, 2.5)
    first.write(0, 2, -1234567.891)
    first.write(0, 3, 'text')
    first.write(0, 4, '中文')
    first.write(0, 5, True)
    first.write(1, 0, xlwt.Formula('A1+B1*2'))
    first.write(1, 1, xlwt.Formula('SUM(A1:C1)'))
    first.write(1, 2, xlwt.Formula('IF(A1>0,"pos","neg")'))
    first.write(1, 3, xlwt.Formula("'中文表'!A1*2"))
    first.write(1, 4, xlwt.Formula('VLOOKUP(A1,$A$1:$C$3,2,FALSE)'))
    first.write(1, 5, xlwt.Formula('-A1^2&"x"'))

    date_style = xlwt.easyxf(num_format_str='YYYY-MM-DD')
    first.write(2, 0, 40000, date_style)
    styled = xlwt.easyxf('font: name Arial, bold on, italic on, colour red; '
                         'pattern: pattern solid, fore_colour yellow; '
                         'borders: left thin, right medium, top thick, bottom double; '
                         'align: horiz center, vert top, wrap on', num_format_str='0.00')
    first.write(2, 1, 3.14159, styled)
    first.write_merge(4, 5, 0, 2, 'merged', xlwt.easyxf('align: horiz center'))
    first.col(0).width = 5000
    first.col(3).hidden = True
    first.row(2).height_mismatch = True
    first.row(2).height = 600

    # A string table that runs over several records, long strings split inside.
    for r in range(2000):
        second.write(r, 0, ('文字' if r % 2 else 'word') + str(r))
    second.write(0, 1, '长' * 9000)
    second.write(1, 1, 'L' * 9000)
    hidden.write(0, 0, 'secret')
    book.save(path)


if __name__ == '__main__':
    main(sys.argv[1], sys.argv[2])
