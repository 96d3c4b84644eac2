// Writes the workbook import's template at build time, from the reader's own list of
// recognised fields (ExcelFields.h): sheet "Plantilla", rows 1 to 3 the section, group and
// field of each column, records from row 4 on, column A the ID.
//
//   excel_template_writer OUT.xlsx
//
// A process of its own: libxlsxwriter's zip code and QuaZip's must not meet in one.
#include <xlsxwriter.h>

#include <algorithm>
#include <cstdio>
#include <string>

#include "ExcelFields.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: excel_template_writer OUT.xlsx\n");
        return 2;
    }
    lxw_workbook* book = workbook_new(argv[1]);
    if (!book) return 1;
    lxw_worksheet* sheet = workbook_add_worksheet(book, "Plantilla");
    // Each section's header in its own shade, so the eye finds where one ends.
    const lxw_color_t shades[] = {0xDDEBF7, 0xE2EFDA, 0xFFF2CC, 0xFCE4D6, 0xEDEDED, 0xD9E1F2};
    std::string section;
    int shade = -1;
    lxw_format* formats[6][3] = {};
    for (int s = 0; s < 6; ++s)
        for (int r = 0; r < 3; ++r) {
            lxw_format* f = formats[s][r] = workbook_add_format(book);
            format_set_bg_color(f, shades[s]);
            format_set_border(f, LXW_BORDER_THIN);
            if (r < 2) format_set_bold(f);
        }
    const auto columns = transport::excel::TemplateColumns();
    for (size_t i = 0; i < columns.size(); ++i) {
        const auto& c = columns[i];
        if (c.section != section) {
            section = c.section;
            shade = (shade + 1) % 6;
        }
        const lxw_col_t col = lxw_col_t(i);
        // Section and group in every column: a column moved or copied keeps its meaning.
        worksheet_write_string(sheet, 0, col, c.section.c_str(), formats[shade][0]);
        worksheet_write_string(sheet, 1, col, c.group.c_str(), formats[shade][1]);
        worksheet_write_string(sheet, 2, col, c.field.c_str(), formats[shade][2]);
        const size_t width = std::max({c.section.size(), c.group.size(), c.field.size(), size_t(8)});
        worksheet_set_column(sheet, col, col, double(width) + 2, nullptr);
    }
    // The header and the ID stay in sight while the records scroll.
    worksheet_freeze_panes(sheet, 3, 1);
    return workbook_close(book) == LXW_NO_ERROR ? 0 : 1;
}
