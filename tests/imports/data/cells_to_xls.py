#!/usr/bin/env python3
# Made the checked-in .xls once from the cell list that the tests also turn into an
# .xlsx (with Debian's python3-xlwt):  python3 cells_to_xls.py mismo_contenido.cells mismo_contenido.xls
import datetime
import sys

import xlwt

book = xlwt.Workbook(encoding="utf-8")
sheet = book.add_sheet("Plantilla")
book.add_sheet("Otra")
styles = {}


def style(fmt):
    if fmt not in styles:
        styles[fmt] = xlwt.easyxf(num_format_str=fmt)
    return styles[fmt]


for line in open(sys.argv[1], encoding="utf-8"):
    parts = line.rstrip("\n").split("\t")
    if len(parts) < 4:
        continue
    r, c, kind, value = int(parts[0]) - 1, int(parts[1]) - 1, parts[2], parts[3]
    fmt = parts[4] if len(parts) > 4 else ""
    if kind == "s":
        sheet.write(r, c, value)
    elif kind == "n":
        sheet.write(r, c, float(value), style(fmt or "General"))
    elif kind == "d":
        sheet.write(r, c, datetime.datetime.fromisoformat(value), style(fmt))
book.save(sys.argv[2])
