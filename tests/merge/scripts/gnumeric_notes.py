# Notes of a workbook as gnumeric reads it (ssconvert to its own format), as JSON:
# [[cell, author, text], ...] sorted; exits 3 when ssconvert is not installed.
import gzip
import json
import os
import shutil
import subprocess
import sys
import tempfile
import xml.dom.minidom

if shutil.which("ssconvert") is None:
    sys.exit(3)
with tempfile.TemporaryDirectory() as tmp:
    out = os.path.join(tmp, "book.gnumeric")
    subprocess.run(["ssconvert", sys.argv[1], out], check=True, capture_output=True)
    doc = xml.dom.minidom.parseString(gzip.open(out).read())
notes = [[c.getAttribute("ObjectBound"), c.getAttribute("Author"), c.getAttribute("Text")]
         for c in doc.getElementsByTagName("gnm:CellComment")]
print(json.dumps(sorted(notes), ensure_ascii=False))
