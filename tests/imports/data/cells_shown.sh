#!/bin/sh
# Made the checked-in workbooks of numbers under formats once from a cell list, each saved
# by a spreadsheet program (Debian's libreoffice-calc 7.4 and gnumeric 1.12) from the .xlsx
# the tests' writer makes of it; and the texts each program shows of each saved workbook's
# cells, a row a line: column A's text, "|", column B's (NAME_PROGRAM.calc.txt for
# LibreOffice's, NAME_PROGRAM.gnumeric.txt for Gnumeric's):
#   sh cells_shown.sh ../../../build/bin/xlsx_writer formatos_mostrados
set -e
writer=$1 name=$2 work=$(mktemp -d)
"$writer" "$work/$name.xlsx" < "$name.cells"
HOME=$work soffice --headless --convert-to xlsx --outdir "$work/calc" "$work/$name.xlsx" >/dev/null 2>&1
cp "$work/calc/$name.xlsx" "${name}_libreoffice.xlsx"
ssconvert "$work/$name.xlsx" "${name}_gnumeric.xlsx" 2>/dev/null
for saved in "${name}_libreoffice" "${name}_gnumeric"; do
    # "Save cell contents as shown", and Gnumeric's "preserve".
    HOME=$work soffice --headless --convert-to "csv:Text - txt - csv (StarCalc):124,0,76,1,,0,false,true,true" \
        --outdir "$work/shown" "$saved.xlsx" >/dev/null 2>&1
    cp "$work/shown/$saved.csv" "$saved.calc.txt"
    ssconvert -T Gnumeric_stf:stf_assistant -O "format=preserve separator=| quote=" "$saved.xlsx" "$saved.gnumeric.txt" \
        2>/dev/null
done
rm -rf "$work"
