// Writes a workbook for the workbook-import tests and benchmark from a cell list, in a
// process of its own: libxlsxwriter's zip library and QuaZip's bundled one export the
// same function names and must not meet in one process.
//
//   xlsx_writer OUT.xlsx < cells
//
// One cell per line, tab-separated: row, column (1-based), kind, value, then:
//   s  text                      n  number [format]        d  ISO date-time [format]
//   f  formula, cached number    g  formula, cached text   b  0 or 1
//   r  first run, second run (rich text)
// Everything goes to the first sheet; a second, empty sheet follows it.
#include <xlsxwriter.h>

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

std::vector<std::string> split(const std::string& line) {
    std::vector<std::string> parts;
    std::string part;
    std::istringstream in(line);
    while (std::getline(in, part, '\t')) parts.push_back(part);
    return parts;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: xlsx_writer OUT.xlsx < cells\n";
        return 2;
    }
    lxw_workbook* book = workbook_new(argv[1]);
    if (!book) return 1;
    lxw_worksheet* sheet = workbook_add_worksheet(book, "Plantilla");
    workbook_add_worksheet(book, "Otra");
    std::map<std::string, lxw_format*> formats;
    auto format = [&](const std::vector<std::string>& p, size_t i) -> lxw_format* {
        if (p.size() <= i || p[i].empty()) return nullptr;
        auto& f = formats[p[i]];
        if (!f) {
            f = workbook_add_format(book);
            format_set_num_format(f, p[i].c_str());
        }
        return f;
    };
    lxw_format* bold = workbook_add_format(book);
    format_set_bold(bold);
    std::string line;
    while (std::getline(std::cin, line)) {
        const std::vector<std::string> p = split(line);
        if (p.size() < 4) continue;
        const lxw_row_t r = lxw_row_t(std::atoi(p[0].c_str()) - 1);
        const lxw_col_t c = lxw_col_t(std::atoi(p[1].c_str()) - 1);
        const std::string& kind = p[2];
        const std::string& v = p[3];
        if (kind == "s") {
            worksheet_write_string(sheet, r, c, v.c_str(), nullptr);
        } else if (kind == "n") {
            worksheet_write_number(sheet, r, c, std::strtod(v.c_str(), nullptr), format(p, 4));
        } else if (kind == "d") {
            lxw_datetime dt{};
            std::sscanf(v.c_str(), "%d-%d-%dT%d:%d:%lf", &dt.year, &dt.month, &dt.day, &dt.hour, &dt.min, &dt.sec);
            worksheet_write_datetime(sheet, r, c, &dt, format(p, 4));
        } else if (kind == "f") {
            worksheet_write_formula_num(sheet, r, c, v.c_str(), nullptr, p.size() > 4 ? std::strtod(p[4].c_str(), nullptr) : 0);
        } else if (kind == "g") {
            worksheet_write_formula_str(sheet, r, c, v.c_str(), nullptr, p.size() > 4 ? p[4].c_str() : "");
        } else if (kind == "b") {
            worksheet_write_boolean(sheet, r, c, v == "1", nullptr);
        } else if (kind == "r") {
            std::string second = p.size() > 4 ? p[4] : std::string();
            lxw_rich_string_tuple f1{nullptr, const_cast<char*>(v.c_str())}, f2{bold, second.data()};
            lxw_rich_string_tuple* runs[] = {&f1, &f2, nullptr};
            worksheet_write_rich_string(sheet, r, c, runs, nullptr);
        }
    }
    return workbook_close(book) == LXW_NO_ERROR ? 0 : 1;
}
