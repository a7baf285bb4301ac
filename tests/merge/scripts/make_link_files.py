# Sources with hyperlinks: an external link (with a tooltip) and a link to a place in the
# workbook, written by openpyxl into the folder given.
import os
import sys
import zipfile

from openpyxl import Workbook
from openpyxl.worksheet.hyperlink import Hyperlink

out = sys.argv[1]
os.makedirs(out, exist_ok=True)
for n in (1, 2):
    wb = Workbook()
    ws = wb.active
    ws.title = "S"
    ws["A1"] = "plain%d" % n
    ws["A2"] = "ext%d" % n
    ws["A2"].hyperlink = "https://example.com/q?n=%d&x=<y>" % n
    ws["A2"].hyperlink.tooltip = "tip & %d" % n
    ws["B3"] = "int%d" % n
    ws["B3"].hyperlink = Hyperlink(ref="B3", location="'S'!A%d" % n, display="go%d" % n)
    wb.save(os.path.join(out, "links%d.xlsx" % n))

# links1 with links that are broken: a reference off the grid and a relationship that is not there.
src = os.path.join(out, "links1.xlsx")
with zipfile.ZipFile(src) as z:
    members = [(i, z.read(i.filename)) for i in z.infolist()]
with zipfile.ZipFile(os.path.join(out, "broken.xlsx"), "w", zipfile.ZIP_DEFLATED) as z:
    for info, data in members:
        if info.filename == "xl/worksheets/sheet1.xml":
            data = data.replace(b"<hyperlinks>", b'<hyperlinks><hyperlink ref="ZZZZ1" location="S!A1"/>'
                                b'<hyperlink xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships" ref="A1" r:id="rId99"/><hyperlink location="S!A1"/>', 1)
            assert b"ZZZZ1" in data
        z.writestr(info, data)
