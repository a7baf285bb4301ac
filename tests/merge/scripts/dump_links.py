# Hyperlinks of every sheet of an .xlsx as openpyxl reads them, as JSON:
# [[sheet, cell, target, location, tooltip, display], ...]; every sheet part must also parse
# with a plain XML parser.
import json
import sys
import zipfile
import xml.dom.minidom

from openpyxl import load_workbook

path = sys.argv[1]
with zipfile.ZipFile(path) as z:
    for name in z.namelist():
        if name.endswith(".xml") or name.endswith(".rels"):
            xml.dom.minidom.parseString(z.read(name))
out = []
wb = load_workbook(path)
for ws in wb.worksheets:
    for row in ws.iter_rows():
        for c in row:
            h = c.hyperlink
            if h is not None:
                out.append([ws.title, c.coordinate, h.target or "", h.location or "", h.tooltip or "", h.display or ""])
print(json.dumps(out))
