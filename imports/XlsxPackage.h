#pragma once
// The zip package of an ".xlsx" workbook, read part by part without ever holding a whole
// part in memory: each part is inflated in chunks and fed to a namespace-aware XML
// parser. A part that would inflate past kMaxPartBytes, or more than kMaxRatio times its
// compressed size, is refused before a byte of it is inflated, so a small file cannot
// take the machine's memory or minutes of its time.
#include <QString>
#include <exception>
#include <memory>
#include <string_view>
#include <vector>

#include "AttributeBound.h"
#include "Variant.h"

struct _xmlParserCtxt;

namespace transport::excel {

inline constexpr qint64 kMaxPartBytes = qint64(1) << 30;  // 1 GiB of XML in one part
inline constexpr qint64 kMaxRatio = 100;                  // real sheets inflate 5 to 30 times
inline constexpr qint64 kRatioFloor = qint64(1) << 20;    // small parts may compress better

// A workbook that cannot be read safely: "El libro es demasiado grande o está dañado: "
// followed by the detail.
[[noreturn]] void Refuse(const QString& detail);

class XlsxPackage {
public:
    // Opens the zip package; a file whose zip index cannot be read (one cut short) fails
    // naming the path.
    explicit XlsxPackage(const QString& path);
    const QString& Path() const { return path_; }
    // Whether the package has the part (names compared without regard to case).
    bool Has(const QString& part) const;
    // The name of its first part inside `folder` ("xl/"), or empty text when it has none.
    QString FirstIn(const QString& folder) const;

    // Inflates one part in chunks. Checks the sizes the package declares on opening and
    // counts what it inflates.
    class Reader {
    public:
        Reader(const XlsxPackage& package, const QString& part);
        ~Reader();
        Reader(const Reader&) = delete;
        Reader& operator=(const Reader&) = delete;
        // Up to `max` bytes; 0 at the end of the part.
        qsizetype Read(char* buffer, qsizetype max);
        const QString& Part() const { return part_; }

    private:
        struct Impl;
        std::unique_ptr<Impl> d_;
        QString part_;
        qint64 inflated_ = 0, limit_ = 0;
    };

private:
    struct Entry {
        QString name;
        qint64 size = 0, compressed = 0;
    };
    const Entry* find(const QString& part) const;

    QString path_;
    std::vector<Entry> entries_;
};

// One attribute as the parser hands it over: namespace, local name and value (UTF-8).
struct XmlAttr {
    std::string_view ns, local, value;
};

// Receives one part's elements and text. Names are local names with their namespace.
class XmlPartHandler {
public:
    virtual ~XmlPartHandler();
    virtual void Start(std::string_view ns, std::string_view local, const std::vector<XmlAttr>& attrs) = 0;
    virtual void End(std::string_view ns, std::string_view local) = 0;
    virtual void Text(std::string_view text) = 0;
};

// A push parser over one part: chunks in, handler calls out. A DOCTYPE, an entity the
// part does not get from XML itself, an element with more attributes than AttributeBound
// allows (no workbook part carries more than a dozen), or malformed text refuse the workbook; so does any
// exception the handler throws (it is carried out of the parser and raised here).
class XmlPartParser {
public:
    XmlPartParser(const QString& part, XmlPartHandler& handler);
    ~XmlPartParser();
    XmlPartParser(const XmlPartParser&) = delete;
    XmlPartParser& operator=(const XmlPartParser&) = delete;
    void Feed(const char* data, qsizetype size);
    void Finish();

    // Reads a whole part through the handler; false when the package lacks the part.
    static bool ParsePart(const XlsxPackage& package, const QString& part, XmlPartHandler& handler);

private:
    void check();
    static void onStart(void*, const unsigned char*, const unsigned char*, const unsigned char*, int, const unsigned char**,
                        int, int, const unsigned char**);
    static void onEnd(void*, const unsigned char*, const unsigned char*, const unsigned char*);
    static void onText(void*, const unsigned char*, int);
    static void onDoctype(void*, const unsigned char*, const unsigned char*, const unsigned char*);
    template <class F>
    static void guarded(void* ctx, F&& f);

    QString part_;
    XmlPartHandler& handler_;
    _xmlParserCtxt* ctxt_ = nullptr;
    std::exception_ptr failure_;
    QString refusal_;
    std::vector<XmlAttr> attrs_;
    transport::AttributeBound bound_;
};

// The SpreadsheetML namespaces (transitional and strict) a part's names are read in.
bool IsMainNs(std::string_view ns);
bool IsRelationshipNs(std::string_view ns);     // r:id of a workbook's sheet
bool IsPackageRelsNs(std::string_view ns);      // a ".rels" part
QString FromUtf8(std::string_view text);

}  // namespace transport::excel
