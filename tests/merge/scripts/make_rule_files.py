# Sources with conditional formats (a value rule with a fill, a formula rule with relative
# references and a bold font, a colour scale) and validations (a list, whole numbers between
# two bounds, a custom formula), written by openpyxl into the folder given; "broken.xlsx" adds
# rules that do not read to the first one.
import os
import sys
import zipfile

from openpyxl import Workbook
from openpyxl.formatting.rule import CellIsRule, ColorScaleRule, FormulaRule
from openpyxl.styles import Font, PatternFill
from openpyxl.worksheet.datavalidation import DataValidation

out = sys.argv[1]
os.makedirs(out, exist_ok=True)
for n in (1, 2):
    wb = Workbook()
    ws = wb.active
    ws.title = "S"
    for r in range(1, 5):
        ws.cell(r, 1, r * n)
        ws.cell(r, 2, 10 - r)
        ws.cell(r, 3, "t%d" % r)
    ws.conditional_formatting.add("A1:A4", CellIsRule(operator="greaterThan", formula=["5"],
                                                      fill=PatternFill(bgColor="FFFF0000", fill_type="solid")))
    # Told apart per source, so that the second block's rule cannot join the first's.
    look = Font(bold=True) if n == 1 else Font(italic=True)
    ws.conditional_formatting.add("A1:B4", FormulaRule(formula=["$B1>$A1"], font=look))
    ws.conditional_formatting.add("B1:B4", ColorScaleRule(start_type="min", start_color="FFAA0000",
                                                          end_type="max", end_color="FF00AA00"))
    listed = DataValidation(type="list", formula1='"a,b,c"', allow_blank=True)
    whole = DataValidation(type="whole", operator="between", formula1="1", formula2="10",
                           showErrorMessage=True, errorTitle="Bad", error="1-10 only & <ok>")
    custom = DataValidation(type="custom", formula1="ISNUMBER(B1)", showInputMessage=True, prompt="a number %d" % n + "\nor blank" * (n == 2))
    for dv, ref in ((listed, "C1:C4"), (whole, "A1:A4"), (custom, "B1:B4")):
        ws.add_data_validation(dv)
        dv.add(ref)
    wb.save(os.path.join(out, "rules%d.xlsx" % n))

# rules1 with rules that do not read: an unknown kind, a formula past 8,192 characters, a format
# whose range is off the grid, a look that is not there, a validation of no range and one of an
# unknown kind. Each costs only itself.
src = os.path.join(out, "rules1.xlsx")
with zipfile.ZipFile(src) as z:
    members = [(i, z.read(i.filename)) for i in z.infolist()]
bad_rules = (b'<conditionalFormatting sqref="C1"><cfRule type="madeUp" priority="9"/></conditionalFormatting>'
             b'<conditionalFormatting sqref="C1:C2"><cfRule type="expression" priority="9"><formula>'
             + b"1+" * 4100 + b'1</formula></cfRule></conditionalFormatting>'
             b'<conditionalFormatting sqref="ZZZZ1"><cfRule type="expression" priority="9"><formula>1</formula>'
             b'</cfRule></conditionalFormatting>'
             b'<conditionalFormatting sqref="C3"><cfRule type="expression" dxfId="999" priority="9"><formula>'
             b'C3="x"</formula></cfRule></conditionalFormatting>')
bad_validations = (b'<dataValidation type="list" sqref="not a range"><formula1>"q"</formula1></dataValidation>'
                   b'<dataValidation type="odd" sqref="C1"><formula1>1</formula1></dataValidation>')
with zipfile.ZipFile(os.path.join(out, "broken.xlsx"), "w", zipfile.ZIP_DEFLATED) as z:
    for info, data in members:
        if info.filename == "xl/worksheets/sheet1.xml":
            at = data.index(b"<conditionalFormatting")
            data = data[:at] + bad_rules + data[at:]
            at = data.index(b"<dataValidation ")
            data = data[:at] + bad_validations + data[at:]
        z.writestr(info, data)

# rules2 with looks in theme and palette colours, which the result's own theme must not change,
# and its custom validation in the extension list's form.
with zipfile.ZipFile(os.path.join(out, "rules2.xlsx")) as z:
    members = [(i, z.read(i.filename)) for i in z.infolist()]
with zipfile.ZipFile(os.path.join(out, "themed.xlsx"), "w", zipfile.ZIP_DEFLATED) as z:
    for info, data in members:
        if info.filename == "xl/styles.xml":
            dxfs = data.index(b"<dxfs")
            head, tail = data[:dxfs], data[dxfs:]
            tail = tail.replace(b'<bgColor rgb="FFFF0000"/>', b'<bgColor theme="4"/>', 1)
            tail = tail.replace(b'<i val="1"/>', b'<i val="1"/><color indexed="10"/>', 1)
            assert b'theme="4"' in tail and b'indexed="10"' in tail
            data = head + tail
        if info.filename == "xl/worksheets/sheet1.xml":
            start = data.index(b'<dataValidation sqref="B1:B4"')
            end = data.index(b"</dataValidation>", start) + len(b"</dataValidation>")
            item = data[start:end].replace(b' sqref="B1:B4"', b"")
            item = item.replace(b"<dataValidation", b"<x14:dataValidation", 1)
            item = item.replace(b"<formula1>ISNUMBER(B1)</formula1>",
                                b"<x14:formula1><xm:f>ISNUMBER(B1)</xm:f></x14:formula1><xm:sqref>B1:B4</xm:sqref>")
            item = item.replace(b"</dataValidation>", b"</x14:dataValidation>")
            assert b"<xm:f>" in item
            ext = (b'<extLst><ext uri="{CCE6A557-97BC-4b89-ADB6-D9C93CAAB3DF}" '
                   b'xmlns:x14="http://schemas.microsoft.com/office/spreadsheetml/2009/9/main">'
                   b'<x14:dataValidations count="1" xmlns:xm="http://schemas.microsoft.com/office/excel/2006/main">'
                   + item + b"</x14:dataValidations></ext></extLst>")
            data = data[:start] + data[end:]
            data = data.replace(b"</worksheet>", ext + b"</worksheet>")
        z.writestr(info, data)

# rules1 with a thousand rules sharing one look of 60,000 characters: 9 KB of file that would
# hold 60 MB once every rule has its own copy.
with zipfile.ZipFile(os.path.join(out, "rules1.xlsx")) as z:
    members = [(i, z.read(i.filename)) for i in z.infolist()]
with zipfile.ZipFile(os.path.join(out, "looks.xlsx"), "w", zipfile.ZIP_DEFLATED) as z:
    for info, data in members:
        if info.filename == "xl/styles.xml":
            data = data.replace(b'<b val="1"/>', b'<b val="1"/><name val="' + b"F" * 60000 + b'"/>', 1)
        if info.filename == "xl/worksheets/sheet1.xml":
            at = data.index(b"<conditionalFormatting")
            rules = b"".join(b'<conditionalFormatting sqref="C%d"><cfRule type="expression" dxfId="1" priority="%d">'
                             b"<formula>1</formula></cfRule></conditionalFormatting>" % (i % 4 + 1, i + 9)
                             for i in range(1000))
            data = data[:at] + rules + data[at:]
        z.writestr(info, data)
