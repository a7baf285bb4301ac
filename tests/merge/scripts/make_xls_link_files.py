# .xls sources with hyperlinks and notes: openpyxl writes them as .xlsx, gnumeric's ssconvert
# turns each into .xls in the folder given.
import os
import subprocess
import sys
import tempfile
import zipfile

from openpyxl import Workbook
from openpyxl.comments import Comment
from openpyxl.worksheet.hyperlink import Hyperlink

out = sys.argv[1]
os.makedirs(out, exist_ok=True)
ns = ' xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships"'
with tempfile.TemporaryDirectory() as tmp:
    for n in (1, 2):
        wb = Workbook()
        ws = wb.active
        ws.title = "S"
        ws["A1"] = "plain%d" % n
        ws["A1"].comment = Comment("note %d" % n, "Au %d" % n)
        ws["A2"] = "ext%d" % n
        ws["A2"].hyperlink = "https://example.com/q?n=%d" % n
        ws["A2"].hyperlink.tooltip = "tip %d" % n
        ws["B3"] = "int%d" % n
        ws["B3"].hyperlink = Hyperlink(ref="B3", location="S!A%d" % n)
        xlsx = os.path.join(tmp, "links%d.xlsx" % n)
        wb.save(xlsx)
        # gnumeric skips links whose element itself declares the relationships namespace (as
        # openpyxl writes them): declare it once on the root instead.
        fixed = os.path.join(tmp, "fixed%d.xlsx" % n)
        with zipfile.ZipFile(xlsx) as zin, zipfile.ZipFile(fixed, "w") as zout:
            for item in zin.infolist():
                data = zin.read(item.filename)
                if item.filename == "xl/worksheets/sheet1.xml":
                    text = data.decode("utf-8").replace(ns, "")
                    data = text.replace("<worksheet ", "<worksheet" + ns + " ", 1).encode("utf-8")
                zout.writestr(item, data)
        subprocess.run(["ssconvert", fixed, os.path.join(out, "links%d.xls" % n)], check=True,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
