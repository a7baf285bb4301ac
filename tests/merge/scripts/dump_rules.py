# Conditional formats and validations of every sheet of an .xlsx as openpyxl reads them, as
# JSON: {"formats": [...], "validations": [...]}, one sorted text line per rule. Every part
# must also parse with a plain XML parser, and a sheet's elements must come in the order the
# file format requires.
import json
import sys
import zipfile
import xml.dom.minidom

from openpyxl import load_workbook

ORDER = ["sheetPr", "dimension", "sheetViews", "sheetFormatPr", "cols", "sheetData", "sheetCalcPr",
         "sheetProtection", "protectedRanges", "scenarios", "autoFilter", "sortState", "dataConsolidate",
         "customSheetViews", "mergeCells", "phoneticPr", "conditionalFormatting", "dataValidations",
         "hyperlinks", "printOptions", "pageMargins", "pageSetup", "headerFooter", "rowBreaks", "colBreaks",
         "customProperties", "cellWatches", "ignoredErrors", "smartTags", "drawing", "legacyDrawing",
         "legacyDrawingHF", "picture", "oleObjects", "controls", "webPublishItems", "tableParts", "extLst"]

path = sys.argv[1]
with zipfile.ZipFile(path) as z:
    for name in z.namelist():
        if name.endswith(".xml") or name.endswith(".rels"):
            doc = xml.dom.minidom.parseString(z.read(name))
            if name.startswith("xl/worksheets/sheet"):
                names = [n.localName for n in doc.documentElement.childNodes if n.nodeType == n.ELEMENT_NODE]
                places = [ORDER.index(n) for n in names]
                if places != sorted(places):
                    sys.exit("%s: elements out of order: %s" % (name, names))


def colour(c):
    return c.rgb if c is not None and isinstance(c.rgb, str) else ""


formats, validations = [], []
wb = load_workbook(path)
for ws in wb.worksheets:
    for cf in ws.conditional_formatting:
        for rule in cf.rules:
            look = ""
            if rule.dxf is not None:
                if rule.dxf.fill is not None:
                    look += "fill=" + (colour(rule.dxf.fill.bgColor) or colour(rule.dxf.fill.fgColor))
                if rule.dxf.font is not None and rule.dxf.font.b:
                    look += "bold"
                if rule.dxf.font is not None and rule.dxf.font.i:
                    look += "italic"
                if rule.dxf.font is not None and rule.dxf.font.color is not None:
                    look += "colour=" + colour(rule.dxf.font.color)
            scale = ""
            if rule.colorScale is not None:
                scale = ",".join(v.type for v in rule.colorScale.cfvo) + ":" + ",".join(
                    colour(c) for c in rule.colorScale.color)
            formats.append("%s!%s %s %s %s %s %s" % (ws.title, cf.sqref, rule.type, rule.operator or "",
                                                     ";".join(rule.formula or []), look, scale))
    for dv in ws.data_validations.dataValidation:
        validations.append("%s!%s %s %s %s %s %s|%s|%s" % (ws.title, dv.sqref, dv.type, dv.operator or "",
                                                           dv.formula1 or "", dv.formula2 or "",
                                                           dv.errorTitle or "", dv.error or "", dv.prompt or ""))
print(json.dumps({"formats": sorted(formats), "validations": sorted(validations)}))
