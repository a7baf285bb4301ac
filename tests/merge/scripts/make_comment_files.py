# Sources with notes, written by openpyxl into the folder given: plain notes with authors, one
# note turned into rich text (runs and a phonetic guide), and copies whose comments part is
# damaged or missing.
import os
import re
import sys
import zipfile

from openpyxl import Workbook
from openpyxl.comments import Comment

out = sys.argv[1]
os.makedirs(out, exist_ok=True)
for n in (1, 2):
    wb = Workbook()
    ws = wb.active
    ws.title = "S"
    ws["A1"] = "head%d" % n
    ws["A2"] = "v%d" % n
    ws["A2"].comment = Comment("note & <%d>\nsecond line" % n, "Ann")
    ws["B3"] = "w%d" % n
    ws["B3"].comment = Comment("RICH", "李雷")
    wb.save(os.path.join(out, "notes%d.xlsx" % n))


def rewrite(src, dst, change):
    with zipfile.ZipFile(src) as z:
        members = [(i, z.read(i.filename)) for i in z.infolist()]
    with zipfile.ZipFile(dst, "w", zipfile.ZIP_DEFLATED) as z:
        for info, data in members:
            data = change(info.filename, data)
            if data is not None:
                z.writestr(info, data)


def comments_part(name):
    return re.fullmatch(r"xl/comments/?comment\w*\.xml|xl/comments\d*\.xml", name) is not None


def rich(name, data):
    # The note on B3 of each source becomes runs: a bold author line, then the text; the
    # phonetic guide is no part of the text.
    if comments_part(name):
        runs = (b'<r><rPr><b/></rPr><t>Ann:</t></r><r><t xml:space="preserve"> rich</t></r>'
                b'<rPh sb="0" eb="1"><t>guide</t></rPh>')
        data2 = re.sub(rb"<t>RICH</t>", runs, data)
        assert data2 != data, data
        return data2
    return data


for n in (1, 2):
    path = os.path.join(out, "notes%d.xlsx" % n)
    os.replace(path, path + ".tmp")
    rewrite(path + ".tmp", path, rich)
    os.remove(path + ".tmp")


def damaged(name, data):
    return data[: len(data) // 2] if comments_part(name) else data


def missing(name, data):
    return None if comments_part(name) else data


rewrite(os.path.join(out, "notes1.xlsx"), os.path.join(out, "damaged.xlsx"), damaged)
rewrite(os.path.join(out, "notes1.xlsx"), os.path.join(out, "missing.xlsx"), missing)
