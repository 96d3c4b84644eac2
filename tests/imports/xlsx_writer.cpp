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
//   m  last row, last column: the cell merged with those up to that one (its value, if
//      any, is the cell's own line)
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
//
//   xlsx_writer --xls OUT.xls < cells
//
// Writes an ".xls" (BIFF8 in an OLE compound file) of the cells above (rich text as one
// run) with the sheet lines above, each formula storing its result as Excel does; and
//   e  an error value ("#N/A", "#DIV/0!", "#NULL!", "#REF!", ...), in .xls only
// Each sheet declares the size its cells span.
//
//   xlsx_writer --ole OUT < streams
//
// Writes an OLE compound file of the streams given ("stream<TAB>NAME", then its lines), as
// Office writes a file encrypted with a password.
#include <xlsxwriter.h>
#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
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

// An OLE compound file (version 3, 512-byte sectors): the streams, each at least 4,096
// bytes so that none goes to the mini stream, then the directory, then the FAT.
bool writeOle(const char* path, const std::vector<std::pair<std::string, std::string>>& streams) {
    constexpr uint32_t kEnd = 0xFFFFFFFE, kFree = 0xFFFFFFFF, kFatSect = 0xFFFFFFFD;
    std::vector<uint32_t> starts;
    std::vector<uint32_t> fat;
    for (const auto& s : streams) {
        const uint32_t n = uint32_t((std::max<size_t>(s.second.size(), 4096) + 511) / 512);
        starts.push_back(uint32_t(fat.size()));
        for (uint32_t i = 0; i < n; ++i) fat.push_back(i + 1 < n ? uint32_t(fat.size()) + 1 : kEnd);
    }
    const uint32_t dirStart = uint32_t(fat.size());
    const uint32_t dirSectors = uint32_t((streams.size() + 1 + 3) / 4);
    for (uint32_t i = 0; i < dirSectors; ++i) fat.push_back(i + 1 < dirSectors ? uint32_t(fat.size()) + 1 : kEnd);
    // Past the header's 109 FAT sectors, DIFAT sectors list the rest (127 each).
    uint32_t fatSectors = 1, difatSectors = 0;
    for (;; ++fatSectors) {
        difatSectors = fatSectors > 109 ? (fatSectors - 109 + 126) / 127 : 0;
        if (fatSectors * 128 >= fat.size() + fatSectors + difatSectors) break;
    }
    const uint32_t fatStart = uint32_t(fat.size());
    for (uint32_t i = 0; i < fatSectors; ++i) fat.push_back(kFatSect);
    const uint32_t difatStart = uint32_t(fat.size());
    for (uint32_t i = 0; i < difatSectors; ++i) fat.push_back(0xFFFFFFFC);
    fat.resize(fatSectors * 128, kFree);

    std::string out;
    auto put = [&out](uint64_t v, int bytes) {
        for (int i = 0; i < bytes; ++i) out.push_back(char(v >> (8 * i)));
    };
    out += std::string("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) + std::string(16, '\0');
    put(0x3E, 2), put(3, 2), put(0xFFFE, 2), put(9, 2), put(6, 2), put(0, 6), put(0, 4);
    put(fatSectors, 4), put(dirStart, 4), put(0, 4), put(4096, 4), put(kEnd, 4), put(0, 4), put(difatSectors ? difatStart : kEnd, 4),
        put(difatSectors, 4);
    for (uint32_t i = 0; i < 109; ++i) put(i < fatSectors ? fatStart + i : kFree, 4);
    for (size_t i = 0; i < streams.size(); ++i) {
        std::string data = streams[i].second;
        data.resize((std::max<size_t>(data.size(), 4096) + 511) / 512 * 512, '\0');
        out += data;
    }
    auto entry = [&](const std::string& name, int type, uint32_t right, uint32_t child, uint32_t start, uint32_t size) {
        std::string n(64, '\0');
        for (size_t i = 0; i < name.size() && i < 31; ++i) n[2 * i] = name[i];
        out += n;
        put(2 * (name.size() + 1), 2), put(type, 1), put(1, 1), put(kFree, 4), put(right, 4), put(child, 4);
        out += std::string(16 + 4 + 16, '\0');
        put(start, 4), put(size, 4), put(0, 4);
    };
    entry("Root Entry", 5, kFree, streams.empty() ? kFree : 1, kEnd, 0);
    for (size_t i = 0; i < streams.size(); ++i)
        entry(streams[i].first, 2, i + 1 < streams.size() ? uint32_t(i + 2) : kFree, kFree, starts[i],
              uint32_t(std::max<size_t>(streams[i].second.size(), 4096)));
    out.resize(512 + (size_t(dirStart) + dirSectors) * 512, '\0');
    for (uint32_t v : fat) put(v, 4);
    for (uint32_t d = 0, listed = 109; d < difatSectors; ++d) {
        for (uint32_t i = 0; i < 127; ++i, ++listed) put(listed < fatSectors ? fatStart + listed : kFree, 4);
        put(d + 1 < difatSectors ? difatStart + d + 1 : kEnd, 4);
    }
    std::FILE* f = std::fopen(path, "wb");
    if (!f) return false;
    const bool ok = std::fwrite(out.data(), 1, out.size(), f) == out.size();
    return std::fclose(f) == 0 && ok;
}

int writeStreams(const char* path) {
    std::vector<std::pair<std::string, std::string>> streams;
    std::string line;
    while (std::getline(std::cin, line)) {
        const std::vector<std::string> p = split(line);
        if (p.size() == 2 && p[0] == "stream") streams.push_back({p[1], std::string()});
        else if (!streams.empty()) streams.back().second += line + "\n";
    }
    return writeOle(path, streams) ? 0 : 1;
}

// BIFF8: the workbook globals (with enough filler to keep the stream out of the mini
// stream), then each sheet with its declared size and its cells.
struct XlsSheet {
    std::string name;
    bool hidden = false;
    std::string cells;
    std::string merged;  // MERGEDCELLS ranges: first row, last row, first column, last column
    uint16_t mergedCount = 0;
    uint32_t rows = 0;
    uint16_t columns = 0;
};
XlsSheet named(const std::string& name, bool hidden = false) {
    XlsSheet s;
    s.name = name;
    s.hidden = hidden;
    return s;
}

void record(std::string& out, uint16_t type, const std::string& body) {
    for (uint16_t v : {type, uint16_t(body.size())}) out += char(v & 0xFF), out += char(v >> 8);
    out += body;
}
std::string le(uint64_t v, int bytes) {
    std::string s;
    for (int i = 0; i < bytes; ++i) s.push_back(char(v >> (8 * i)));
    return s;
}
std::string bof(uint16_t kind) { return le(0x0600, 2) + le(kind, 2) + le(0x0DBB, 2) + le(0x07CC, 2) + le(0, 4) + le(6, 4); }
// A UTF-8 text as BIFF's 8-bit string (the tests' texts are Latin-1).
std::string latin1(const std::string& utf8) {
    std::string out;
    for (size_t i = 0; i < utf8.size(); ++i) {
        const unsigned char c = utf8[i];
        if (c < 0x80) out += char(c);
        else if (i + 1 < utf8.size()) out += char(((c & 0x03) << 6) | (utf8[++i] & 0x3F));
    }
    return out;
}

uint64_t bitsOf(double d) {
    uint64_t bits;
    std::memcpy(&bits, &d, 8);
    return bits;
}
// An ISO date-time as the serial a spreadsheet keeps (days since 1899-12-30).
double serial(const std::string& iso) {
    int y = 0, m = 0, d = 0, hh = 0, mm = 0;
    double ss = 0;
    std::sscanf(iso.c_str(), "%d-%d-%dT%d:%d:%lf", &y, &m, &d, &hh, &mm, &ss);
    // Days from the civil date (proleptic Gregorian), then from 1899-12-30.
    const int a = (14 - m) / 12, yy = y + 4800 - a, mo = m + 12 * a - 3;
    const long jdn = d + (153 * mo + 2) / 5 + 365L * yy + yy / 4 - yy / 100 + yy / 400 - 32045;
    return double(jdn - 2415019) + (hh * 3600 + mm * 60 + ss) / 86400.0;
}
uint8_t errorCode(const std::string& e) {
    const std::map<std::string, uint8_t> codes = {{"#NULL!", 0x00}, {"#DIV/0!", 0x07}, {"#VALUE!", 0x0F}, {"#REF!", 0x17},
                                                  {"#NAME?", 0x1D}, {"#NUM!", 0x24},  {"#N/A", 0x2A}};
    const auto it = codes.find(e);
    return it == codes.end() ? 0x2A : it->second;
}

int writeXls(const char* path) {
    std::vector<XlsSheet> sheets;
    // Each number format given becomes a FORMAT (from 164) and a cell format (from 17).
    std::vector<std::string> formats;
    auto xfOf = [&formats](const std::vector<std::string>& p, size_t i) -> int {
        if (p.size() <= i || p[i].empty()) return 16;
        auto it = std::find(formats.begin(), formats.end(), p[i]);
        if (it == formats.end()) it = formats.insert(formats.end(), p[i]);
        return 17 + int(it - formats.begin());
    };
    std::string line;
    while (std::getline(std::cin, line)) {
        const std::vector<std::string> p = split(line);
        if (p.size() >= 2 && p[0] == "sheet") {
            sheets.push_back(named(p[1], p.size() > 2 && p[2] == "hidden"));
            continue;
        }
        if (p.size() < 4) continue;
        if (sheets.empty()) sheets.push_back(named("Plantilla"));
        XlsSheet& s = sheets.back();
        const uint32_t r = uint32_t(std::atoi(p[0].c_str()) - 1);
        const uint16_t c = uint16_t(std::atoi(p[1].c_str()) - 1);
        s.rows = std::max(s.rows, r + 1);
        s.columns = std::max<uint16_t>(s.columns, uint16_t(c + 1));
        const std::string& kind = p[2];
        const std::string where = le(r, 2) + le(c, 2) + le(kind == "n" || kind == "d" ? xfOf(p, 4) : 16, 2);
        if (kind == "m") {
            const uint32_t lastRow = uint32_t(std::atoi(p[3].c_str()) - 1);
            const uint16_t lastColumn = uint16_t(p.size() > 4 ? std::atoi(p[4].c_str()) - 1 : c);
            s.merged += le(r, 2) + le(lastRow, 2) + le(c, 2) + le(lastColumn, 2);
            ++s.mergedCount;
            s.rows = std::max(s.rows, lastRow + 1);
        } else if (kind == "n" || kind == "d") {
            record(s.cells, 0x0203, where + le(bitsOf(kind == "n" ? std::strtod(p[3].c_str(), nullptr) : serial(p[3])), 8));
        } else if (kind == "f") {
            const double cached = p.size() > 4 ? std::strtod(p[4].c_str(), nullptr) : 0;
            // Its expression: the number it gives (a reader takes the stored result).
            record(s.cells, 0x0006, where + le(bitsOf(cached), 8) + le(0, 2) + le(0, 4) + le(9, 2) + "\x1F" + le(bitsOf(cached), 8));
        } else if (kind == "g") {
            const std::string t = latin1(p.size() > 4 ? p[4] : std::string());
            record(s.cells, 0x0006, where + le(0, 6) + le(0xFFFF, 2) + le(0, 2) + le(0, 4) + le(0, 2));
            record(s.cells, 0x0207, le(t.size(), 2) + le(0, 1) + t);
        } else if (kind == "b" || kind == "e") {
            record(s.cells, 0x0205, where + le(kind == "b" ? (p[3] == "1") : errorCode(p[3]), 1) + le(kind == "e", 1));
        } else if (!p[3].empty() || kind == "r") {
            // An empty text is no cell, as libxlsxwriter writes it.
            const std::string t = latin1(kind == "r" && p.size() > 4 ? p[3] + p[4] : p[3]);
            record(s.cells, 0x0204, where + le(t.size(), 2) + le(0, 1) + t);
        }
    }
    if (sheets.empty()) sheets.push_back(named("Plantilla"));
    std::string globals;
    record(globals, 0x0809, bof(0x0005));
    record(globals, 0x0042, le(1200, 2));
    record(globals, 0x0022, le(0, 2));
    for (int i = 0; i < 40; ++i) record(globals, 0x005C, std::string(112, ' '));
    for (size_t i = 0; i < formats.size(); ++i) {
        const std::string code = latin1(formats[i]);
        record(globals, 0x041E, le(164 + i, 2) + le(code.size(), 2) + le(0, 1) + code);
    }
    const std::string xf = le(0, 2) + le(0, 2) + le(0xFFF5, 2) + std::string(14, '\0');
    for (int i = 0; i < 16; ++i) record(globals, 0x00E0, xf);
    record(globals, 0x00E0, le(0, 2) + le(0, 2) + le(0x0001, 2) + std::string(14, '\0'));
    for (size_t i = 0; i < formats.size(); ++i)
        record(globals, 0x00E0, le(0, 2) + le(164 + i, 2) + le(0x0001, 2) + std::string(14, '\0'));
    size_t sheetsSize = 0;
    for (const XlsSheet& s : sheets) sheetsSize += 4 + 4 + 1 + 1 + 1 + 1 + s.name.size();
    size_t offset = globals.size() + sheetsSize + 4;  // the BOUNDSHEETs and the globals' EOF
    std::string bodies;
    std::vector<size_t> offsets;
    for (const XlsSheet& s : sheets) {
        offsets.push_back(offset + bodies.size());
        record(bodies, 0x0809, bof(0x0010));
        record(bodies, 0x0200, le(0, 4) + le(s.rows, 4) + le(0, 2) + le(s.columns, 2) + le(0, 2));
        bodies += s.cells;
        if (s.mergedCount) record(bodies, 0x00E5, le(s.mergedCount, 2) + s.merged);
        record(bodies, 0x000A, std::string());
    }
    for (size_t i = 0; i < sheets.size(); ++i)
        record(globals, 0x0085,
               le(offsets[i], 4) + le(sheets[i].hidden ? 1 : 0, 1) + le(0, 1) + le(sheets[i].name.size(), 1) + le(0, 1) +
                   sheets[i].name);
    record(globals, 0x000A, std::string());
    return writeOle(path, {{"Workbook", globals + bodies}}) ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::string(argv[1]) == "--package") return writePackage(argv[2]);
    if (argc == 3 && std::string(argv[1]) == "--xls") return writeXls(argv[2]);
    if (argc == 3 && std::string(argv[1]) == "--ole") return writeStreams(argv[2]);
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
        } else if (kind == "m") {
            // Without a text or a format the range's cells are left as they are.
            worksheet_merge_range(sheet, r, c, lxw_row_t(std::atoi(v.c_str()) - 1),
                                  lxw_col_t(p.size() > 4 ? std::atoi(p[4].c_str()) - 1 : c), "", nullptr);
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
