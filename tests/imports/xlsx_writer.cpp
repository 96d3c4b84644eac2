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
// Everything goes to the first sheet, "Plantilla"; a second, empty sheet follows it. Or
// sheets are named by lines of their own, the cells below each going to it:
//   sheet  NAME [hidden]
//
//   xlsx_writer --package OUT.xlsx < parts
//
// Writes the zip package part by part, as given, for workbooks no spreadsheet program
// would write (other prefixes, a DOCTYPE, a part that inflates a thousandfold). Lines:
//   part<TAB>NAME                 starts the part NAME
//   repeat<TAB>COUNT<TAB>TEXT     adds TEXT COUNT times, compressed as it goes
//   anything else                 adds the line and a line break
#include <xlsxwriter.h>
#include <zlib.h>

#include <algorithm>
#include <cstdint>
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

// A zip package of deflated parts, written to a file.
class Package {
public:
    explicit Package(const char* path) : out_(std::fopen(path, "wb")) {}
    ~Package() {
        if (out_) std::fclose(out_);
    }
    bool ok() const { return out_ != nullptr; }

    void begin(const std::string& name) {
        finish();
        name_ = name;
        open_ = true;
        crc_ = crc32(0, nullptr, 0);
        size_ = 0;
        data_.clear();
        z_ = {};
        deflateInit2(&z_, Z_BEST_COMPRESSION, Z_DEFLATED, -15, 9, Z_DEFAULT_STRATEGY);
    }
    void add(const std::string& text) { deflateSome(text, Z_NO_FLUSH); }
    void finish() {
        if (!open_) return;
        deflateSome(std::string(), Z_FINISH);
        deflateEnd(&z_);
        const uint32_t offset = uint32_t(std::ftell(out_));
        header(0x04034b50, false);
        std::fwrite(name_.data(), 1, name_.size(), out_);
        std::fwrite(data_.data(), 1, data_.size(), out_);
        entries_.push_back({name_, crc_, uint32_t(data_.size()), size_, offset});
        open_ = false;
    }
    bool close() {
        finish();
        const uint32_t start = uint32_t(std::ftell(out_));
        for (const Entry& e : entries_) {
            current_ = e;
            header(0x02014b50, true);
            std::fwrite(e.name.data(), 1, e.name.size(), out_);
        }
        const uint32_t size = uint32_t(std::ftell(out_)) - start;
        put32(0x06054b50);
        put16(0);
        put16(0);
        put16(uint16_t(entries_.size()));
        put16(uint16_t(entries_.size()));
        put32(size);
        put32(start);
        put16(0);
        return std::fflush(out_) == 0;
    }

private:
    struct Entry {
        std::string name;
        uint32_t crc, compressed, size, offset;
    };
    void deflateSome(const std::string& text, int flush) {
        crc_ = crc32(crc_, reinterpret_cast<const Bytef*>(text.data()), uInt(text.size()));
        size_ += uint32_t(text.size());
        z_.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
        z_.avail_in = uInt(text.size());
        unsigned char buf[65536];
        do {
            z_.next_out = buf;
            z_.avail_out = sizeof buf;
            deflate(&z_, flush);
            data_.insert(data_.end(), buf, buf + (sizeof buf - z_.avail_out));
        } while (z_.avail_out == 0);
    }
    void put16(uint16_t v) {
        const unsigned char b[2] = {uint8_t(v), uint8_t(v >> 8)};
        std::fwrite(b, 1, 2, out_);
    }
    void put32(uint32_t v) {
        put16(uint16_t(v));
        put16(uint16_t(v >> 16));
    }
    // The local header of the part being finished, or a central-directory entry.
    void header(uint32_t signature, bool central) {
        const Entry e = central ? current_ : Entry{name_, crc_, uint32_t(data_.size()), size_, 0};
        put32(signature);
        if (central) put16(20);
        put16(20);
        put16(0);
        put16(8);
        put32(0);
        put32(e.crc);
        put32(e.compressed);
        put32(e.size);
        put16(uint16_t(e.name.size()));
        put16(0);
        if (!central) return;
        put16(0);
        put16(0);
        put16(0);
        put32(0);
        put32(e.offset);
    }

    std::FILE* out_;
    std::string name_;
    bool open_ = false;
    z_stream z_{};
    uint32_t crc_ = 0, size_ = 0;
    std::vector<unsigned char> data_;
    std::vector<Entry> entries_;
    Entry current_{};
};

int writePackage(const char* path) {
    Package zip(path);
    if (!zip.ok()) return 1;
    bool inPart = false;
    std::string line;
    while (std::getline(std::cin, line)) {
        const std::vector<std::string> p = split(line);
        if (p.size() == 2 && p[0] == "part") {
            zip.begin(p[1]);
            inPart = true;
        } else if (p.size() == 3 && p[0] == "repeat" && inPart) {
            const long count = std::atol(p[1].c_str());
            std::string block;
            for (long i = 0; i < count; ++i) {
                block += p[2];
                if (block.size() >= (1u << 20)) {
                    zip.add(block);
                    block.clear();
                }
            }
            zip.add(block);
        } else if (inPart) {
            zip.add(line + "\n");
        }
    }
    return zip.close() ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::string(argv[1]) == "--package") return writePackage(argv[2]);
    if (argc != 2) {
        std::cerr << "usage: xlsx_writer OUT.xlsx < cells\n       xlsx_writer --package OUT.xlsx < parts\n";
        return 2;
    }
    lxw_workbook* book = workbook_new(argv[1]);
    if (!book) return 1;
    lxw_worksheet* sheet = nullptr;
    std::vector<lxw_worksheet*> sheets, hidden;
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
        if (p.size() >= 2 && p[0] == "sheet") {
            sheets.push_back(sheet = workbook_add_worksheet(book, p[1].c_str()));
            if (p.size() > 2 && p[2] == "hidden") hidden.push_back(sheet);
            continue;
        }
        if (p.size() < 4) continue;
        if (!sheet) sheets.push_back(sheet = workbook_add_worksheet(book, "Plantilla"));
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
    if (sheets.empty()) sheets.push_back(workbook_add_worksheet(book, "Plantilla"));
    if (sheets.size() == 1) workbook_add_worksheet(book, "Otra");
    // A hidden sheet cannot be the active one: the first shown is.
    for (lxw_worksheet* s : sheets)
        if (std::find(hidden.begin(), hidden.end(), s) == hidden.end()) {
            worksheet_activate(s);
            break;
        }
    for (lxw_worksheet* s : hidden) worksheet_hide(s);
    return workbook_close(book) == LXW_NO_ERROR ? 0 : 1;
}
