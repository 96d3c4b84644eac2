#!/bin/sh
# Made the checked-in workbooks once from a cell list, each saved by a spreadsheet program
# (Debian's libreoffice-calc and gnumeric) from the .xlsx the tests' writer makes of it:
#   sh cells_to_office.sh ../../../build/bin/xlsx_writer formatos_numeros
set -e
writer=$1 name=$2 work=$(mktemp -d)
"$writer" "$work/$name.xlsx" < "$name.cells"
for type in xlsx xls; do
    HOME=$work soffice --headless --convert-to $type --outdir "$work/calc" "$work/$name.xlsx"
    cp "$work/calc/$name.$type" "${name%_numeros}_libreoffice.$type"
    ssconvert "$work/$name.xlsx" "${name%_numeros}_gnumeric.$type"
done
rm -rf "$work"
