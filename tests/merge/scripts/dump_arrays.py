# The array formulas and values of a result's first sheet, as JSON:
# {"arrays": ["C2 C2:C4 =B2:B4*2", ...] (openpyxl, .xlsx only), "values": [[...], ...] (openpyxl
# or xlrd: the stored results), "recalc": [[...], ...] (the rows of `ssconvert --recalc` to .csv,
# or null without ssconvert), "complaints": ssconvert's warnings}.
import csv
import json
import os
import shutil
import subprocess
import sys
import tempfile


def text(v):
    if v is None:
        return ""
    if isinstance(v, float) and v == int(v):
        return str(int(v))
    return str(v)


path = sys.argv[1]
out = {"arrays": [], "values": [], "recalc": None, "complaints": ""}
if path.endswith(".xls"):
    import xlrd
    s = xlrd.open_workbook(path).sheet_by_index(0)
    out["values"] = [[text(v) for v in s.row_values(r)] for r in range(s.nrows)]
else:
    from openpyxl import load_workbook
    ws = load_workbook(path).worksheets[0]
    for row in ws.iter_rows():
        for c in row:
            v = c.value
            ref = None
            if hasattr(v, "ref") and hasattr(v, "text"):   # newer openpyxl: ArrayFormula
                ref, v = v.ref, v.text
            elif c.coordinate in getattr(ws, "formula_attributes", {}):
                attrs = ws.formula_attributes[c.coordinate]
                if attrs.get("t") == "array":
                    ref = attrs.get("ref")
            if ref is not None:
                out["arrays"].append("%s %s %s" % (c.coordinate, ref, v))
    values = load_workbook(path, data_only=True).worksheets[0]
    out["values"] = [[text(c.value) for c in row] for row in values.iter_rows()]
if shutil.which("ssconvert"):
    with tempfile.TemporaryDirectory() as d:
        target = os.path.join(d, "out.csv")
        p = subprocess.run(["ssconvert", "--recalc", path, target], capture_output=True, text=True)
        out["complaints"] = "\n".join(l for l in p.stderr.splitlines() if "CRITICAL" in l or "WARNING" in l)
        with open(target, newline="") as f:
            out["recalc"] = [row for row in csv.reader(f)]
print(json.dumps(out))
