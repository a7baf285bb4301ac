# Sources with array formulas filling blocks, into the folder given: written by openpyxl (no
# results stored), and when gnumeric's ssconvert is installed, the same converted by it (.xlsx
# and .xls, results stored in every cell of a block).
import os
import shutil
import subprocess
import sys

from openpyxl import Workbook

out = sys.argv[1]
os.makedirs(out, exist_ok=True)


def put_array(ws, block, formula):
    anchor = block.split(":")[0]
    try:
        from openpyxl.worksheet.formula import ArrayFormula
        ws[anchor] = ArrayFormula(block, formula)
    except ImportError:
        ws[anchor] = formula
        ws.formula_attributes[anchor] = {"t": "array", "ref": block}


def book(name, arrays, footer=False):
    wb = Workbook()
    ws = wb.active
    ws.title = "S"
    ws.append(["name", "v"])
    for i in range(1, 4):
        ws.append(["r%d" % i, i * 10])
    if footer:
        ws.append(["total", 60])
    for block, formula in arrays:
        put_array(ws, block, formula)
    wb.save(os.path.join(out, name))


# A column block and a row block.
book("arr.xlsx", [("C2:C4", "=B2:B4*2"), ("D2:E2", "=TRANSPOSE(B2:B3)")])
# A block reaching into the footer row, which the merge leaves out.
book("cut.xlsx", [("C2:C3", "=B2:B3+1"), ("D4:D5", "=B4:B5*3")], footer=True)
# A block over rows that hold nothing else.
wb = Workbook()
ws = wb.active
ws.title = "S"
ws.append(["name", "v"])
ws.append(["r1", 10])
ws["A5"] = "end"
put_array(ws, "C2:C4", "=ROW(B2:B4)")
wb.save(os.path.join(out, "sparse.xlsx"))
# Claims the cells do not back: the whole rest of the grid, and a ref not anchored at its cell.
book("claims.xlsx", [("C2:XFD1048576", "=B2*2"), ("D2", "=B3+1")])
claims = os.path.join(out, "claims.xlsx")
import zipfile
with zipfile.ZipFile(claims) as z:
    parts = [(i, z.read(i.filename)) for i in z.infolist()]
with zipfile.ZipFile(claims, "w", zipfile.ZIP_DEFLATED) as z:
    for info, data in parts:
        if info.filename == "xl/worksheets/sheet1.xml":
            data = data.replace(b'ref="D2"', b'ref="D3:D4"', 1)
            assert b'ref="D3:D4"' in data
        z.writestr(info, data)

if shutil.which("ssconvert"):
    for src, dst in (("arr.xlsx", "gnumeric.xlsx"), ("arr.xlsx", "gnumeric.xls"), ("cut.xlsx", "cutg.xlsx"),
                     ("sparse.xlsx", "sparseg.xlsx")):
        subprocess.run(["ssconvert", os.path.join(out, src), os.path.join(out, dst)], check=True,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
