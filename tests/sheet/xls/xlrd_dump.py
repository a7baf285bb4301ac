"""Prints what xlrd (strict, formatting_info=True) reads from an .xls file, one fact a line.

Used by the C++ tests as an independent reader of the files our writer makes.
"""
import sys

import xlrd


def cell_name(r, c):
    return xlrd.formula.cellname(r, c)


def number(v):
    return '%.17g' % v


def rgb(book, index):
    colour = book.colour_map.get(index)
    if colour is None:
        return 'auto'
    return '%02X%02X%02X' % colour


def main(path):
    book = xlrd.open_workbook(path, formatting_info=True, on_demand=False)
    print('datemode %d' % book.datemode)
    for sheet in book.sheets():
        print('sheet %s vis=%d selected=%d' % (sheet.name, sheet.visibility, sheet.sheet_selected))
        for r in range(sheet.nrows):
            for c in range(sheet.row_len(r)):
                cell = sheet.cell(r, c)
                if cell.ctype in (xlrd.XL_CELL_EMPTY, xlrd.XL_CELL_BLANK):
                    continue
                xf = book.xf_list[cell.xf_index]
                fmt = book.format_map[xf.format_key].format_str
                if cell.ctype in (xlrd.XL_CELL_NUMBER, xlrd.XL_CELL_DATE):
                    value = number(cell.value)
                elif cell.ctype == xlrd.XL_CELL_ERROR:
                    value = xlrd.error_text_from_code[cell.value]
                elif cell.ctype == xlrd.XL_CELL_BOOLEAN:
                    value = 'TRUE' if cell.value else 'FALSE'
                else:
                    value = '"%s"' % cell.value
                print('cell %s %d %s fmt=%s' % (cell_name(r, c), cell.ctype, value, fmt))
                font = book.font_list[xf.font_index]
                if font.bold or font.italic or font.name != 'Calibri':
                    print('font %s %s %d b=%d i=%d colour=%s' % (cell_name(r, c), font.name, font.height,
                                                                font.bold, font.italic, rgb(book, font.colour_index)))
                bg = xf.background
                if bg.fill_pattern:
                    print('fill %s %d %s' % (cell_name(r, c), bg.fill_pattern, rgb(book, bg.pattern_colour_index)))
                b = xf.border
                if b.left_line_style or b.right_line_style or b.top_line_style or b.bottom_line_style:
                    print('border %s %d %d %d %d' % (cell_name(r, c), b.left_line_style, b.right_line_style,
                                                     b.top_line_style, b.bottom_line_style))
        for rlo, rhi, clo, chi in sheet.merged_cells:
            print('merge %s:%s' % (cell_name(rlo, clo), cell_name(rhi - 1, chi - 1)))
        for c, info in sorted(sheet.colinfo_map.items()):
            print('col %d width=%d hidden=%d' % (c, info.width, info.hidden))
        for r, info in sorted(sheet.rowinfo_map.items()):
            if info.height_mismatch or info.hidden:
                print('row %d height=%d hidden=%d' % (r, info.height, info.hidden))


if __name__ == '__main__':
    main(sys.argv[1])
