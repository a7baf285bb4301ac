# Prints the hyperlinks and notes xlrd reads from an .xls file, one a line in sheet order:
# "link Sheet!A2 target|location|tooltip" and "note Sheet!A1 author|text".
import sys

import xlrd

book = xlrd.open_workbook(sys.argv[1], formatting_info=True)
for sheet in book.sheets():
    for h in sheet.hyperlink_list:
        target = h.url_or_path if h.type in ("url", "local file", "unc") else ""
        print("link %s!%s %s|%s|%s" % (sheet.name, xlrd.formula.cellname(h.frowx, h.fcolx), target,
                                       h.textmark or "", h.quicktip or ""))
    for (r, c), note in sorted(sheet.cell_note_map.items()):
        print("note %s!%s %s|%s" % (sheet.name, xlrd.formula.cellname(r, c), note.author, note.text))
