# Notes of every sheet of an .xlsx as openpyxl reads them, as JSON:
# [[sheet, cell, author, text], ...]. Every XML, relationships and VML part must also parse with a
# plain XML parser, and each sheet's note drawing must hold one shape per note, on its cell.
import json
import posixpath
import re
import sys
import zipfile
import xml.dom.minidom

from openpyxl import load_workbook

path = sys.argv[1]
shapes = {}
with zipfile.ZipFile(path) as z:
    names = z.namelist()
    for name in names:
        if name.endswith((".xml", ".rels", ".vml")):
            doc = xml.dom.minidom.parseString(z.read(name))
        m = re.fullmatch(r"xl/worksheets/(sheet\d+\.xml)", name)
        if not m:
            continue
        rels = "xl/worksheets/_rels/%s.rels" % m.group(1)
        sheet = xml.dom.minidom.parseString(z.read(name))
        drawing = sheet.getElementsByTagName("legacyDrawing")
        if not drawing:
            continue
        rid = drawing[0].getAttribute("r:id")
        target = [r.getAttribute("Target") for r in xml.dom.minidom.parseString(z.read(rels)).getElementsByTagName("Relationship")
                  if r.getAttribute("Id") == rid][0]
        vml = xml.dom.minidom.parseString(z.read(posixpath.normpath(posixpath.join("xl/worksheets", target))))
        cells = []
        for s in vml.getElementsByTagName("v:shape"):
            row = int(s.getElementsByTagName("x:Row")[0].firstChild.data)
            col = int(s.getElementsByTagName("x:Column")[0].firstChild.data)
            assert "visibility:hidden" in s.getAttribute("style")
            cells.append((row, col))
        shapes[name] = cells

out = []
wb = load_workbook(path)
for ws in wb.worksheets:
    for row in ws.iter_rows():
        for c in row:
            if c.comment is not None:
                out.append([ws.title, c.coordinate, c.comment.author or "", c.comment.text])
print(json.dumps(out, ensure_ascii=False))
# Our results name sheet parts in tab order: sheet N's shapes sit on sheet N's notes.
for i, ws in enumerate(wb.worksheets):
    want = sorted((c.row - 1, c.column - 1) for row in ws.iter_rows() for c in row if c.comment is not None)
    got = sorted(shapes.get("xl/worksheets/sheet%d.xml" % (i + 1), []))
    if want != got:
        sys.exit("sheet %s: note shapes on %s, notes on %s" % (ws.title, got, want))
