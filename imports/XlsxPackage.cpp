// The ".xlsx" package: declared sizes checked before inflating, parts streamed in chunks
// into libxml2's push parser.
#include "XlsxPackage.h"
#include "DatabaseFiles.h"

#include <libxml/parser.h>
#include <libxml/parserInternals.h>
#include <quazip/quazip.h>
#include <quazip/quazipfile.h>

#include <QSet>
#include <cstring>

namespace transport::excel {

namespace {

// Each read inflates at most 64 KiB, so the memory a part takes while it is parsed stays the same
// whatever the part's size.
constexpr qsizetype kChunk = 64 * 1024;

// Rounds up to whole MiB: 1 byte gives "1", 1048576 gives "1" and 1048577 gives "2", so a part
// just over a limit never prints as equal to it.
QString megabytes(qint64 bytes) { return QString::number((bytes + (1 << 20) - 1) >> 20); }

// Strips one leading slash, so "/xl/workbook.xml" matches the entry "xl/workbook.xml".
QString normalised(const QString& part) { return part.startsWith(QLatin1Char('/')) ? part.mid(1) : part; }

}  // namespace

// Every refusal uses code 1004 and the same prefix; the header declares it [[noreturn]], so
// callers need no return after it.
void Refuse(const QString& detail) {
    throw corvane::RuntimeError(1004, QStringLiteral("El libro es demasiado grande o está dañado: ") + detail);
}

// Uses the explicit length because a view need not end in NUL; attribute values point into
// libxml2's buffer and end where their length says.
QString FromUtf8(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

// Both spellings, transitional and strict, are accepted; the comparison is byte for byte.
bool IsMainNs(std::string_view ns) {
    return ns == "http://schemas.openxmlformats.org/spreadsheetml/2006/main" ||
           ns == "http://purl.oclc.org/ooxml/spreadsheetml/main";
}

bool IsRelationshipNs(std::string_view ns) {
    return ns == "http://schemas.openxmlformats.org/officeDocument/2006/relationships" ||
           ns == "http://purl.oclc.org/ooxml/officeDocument/relationships";
}

bool IsPackageRelsNs(std::string_view ns) { return ns == "http://schemas.openxmlformats.org/package/2006/relationships"; }

// ---- XlsxPackage

XlsxPackage::XlsxPackage(const QString& path) : path_(path) {
    // An open database file is refused before anything tries to read it as a zip.
    if (corvane::DatabaseFiles::OfOpenDatabase(path))
        throw corvane::RuntimeError(1004, corvane::DatabaseFiles::Refusal(path, false));
    QuaZip zip(path);
    // It starts as a zip does, or it would not be here: without the index of its parts, which
    // a zip keeps at its end, it was cut short (a copy or a download that stopped) or damaged.
    if (!zip.open(QuaZip::mdUnzip))
        throw corvane::RuntimeError(1004, QStringLiteral("El archivo '%1' está dañado o incompleto: es un archivo "
                                                         "comprimido (zip) cuyo índice de partes, que va al final, falta "
                                                         "o no se puede leer; así queda un archivo cortado al copiarlo o "
                                                         "descargarlo. Pida el archivo completo, o ábralo en Excel y "
                                                         "guárdelo de nuevo.")
                                              .arg(path));
    // Names are lowered before the duplicate check, so two entries differing only in case are
    // refused too; this matches find(), which compares without regard to case.
    QSet<QString> names;
    for (const QuaZipFileInfo64& info : zip.getFileInfoList64()) {
        // Two entries of one name: which one a reader takes is anybody's guess.
        const QString name = info.name.toLower();
        if (names.contains(name))
            Refuse(QStringLiteral("el paquete tiene dos partes con el nombre '%1'; un libro de Excel nunca repite una "
                                  "parte.")
                       .arg(info.name));
        names.insert(name);
        // These are the sizes the zip index declares; Reader checks them before inflating, and
        // Read counts what actually comes out.
        entries_.push_back({info.name, qint64(info.uncompressedSize), qint64(info.compressedSize)});
    }
    // The package keeps only names and sizes; each Reader opens the file again by path.
    zip.close();
}

// Linear scan; because the constructor refuses duplicates, at most one entry can match.
const XlsxPackage::Entry* XlsxPackage::find(const QString& part) const {
    const QString name = normalised(part);
    for (const Entry& e : entries_)
        if (e.name.compare(name, Qt::CaseInsensitive) == 0) return &e;
    return nullptr;
}

bool XlsxPackage::Has(const QString& part) const { return find(part) != nullptr; }

// Entries are searched in the order the zip index lists them; `folder` is not normalised, so a
// leading slash will not match.
QString XlsxPackage::FirstIn(const QString& folder) const {
    for (const Entry& e : entries_)
        if (e.name.startsWith(folder, Qt::CaseInsensitive)) return e.name;
    return QString();
}

struct XlsxPackage::Reader::Impl {
    QuaZipFile file;
};

// The stored part name is the normalised one, so messages and Part() never carry the leading
// slash.
XlsxPackage::Reader::Reader(const XlsxPackage& package, const QString& part) : part_(normalised(part)) {
    const Entry* e = package.find(part_);
    if (!e) throw corvane::RuntimeError(1004, QStringLiteral("El libro no tiene la parte '%1'").arg(part_));
    // A part declaring 2 GiB is refused here, before any byte is inflated.
    if (e->size > kMaxPartBytes)
        Refuse(QStringLiteral("la parte '%1' ocupa %2 MB al descomprimirse; un libro admite hasta %3 MB por parte.")
                   .arg(part_, megabytes(e->size), megabytes(kMaxPartBytes)));
    // Only parts over 1 MiB face the ratio: 50 MiB from 400 KiB exceeds 400 KiB × 100 = 40 MiB and
    // is reported as 128 times; a 900 KiB part passes at any ratio. qMax avoids dividing by a zero
    // compressed size.
    if (e->size > kRatioFloor && e->size > e->compressed * kMaxRatio)
        Refuse(QStringLiteral("la parte '%1' crece %2 veces al descomprimirse (de %3 a %4 MB); un libro de Excel no "
                              "pasa de %5 veces.")
                   .arg(part_)
                   .arg(e->size / qMax<qint64>(e->compressed, 1))
                   .arg(megabytes(e->compressed), megabytes(e->size))
                   .arg(kMaxRatio));
    // What the package declares bounds what is inflated; counted again in case it lies.
    limit_ = qMax<qint64>(e->size, 0);
    // The QuaZip file lives behind Impl, so the header needs no QuaZip include.
    d_ = std::make_unique<Impl>();
    d_->file.setZipName(package.Path());
    // The entry's exact stored name is used, so the case-sensitive open reaches the same entry the
    // case-insensitive find() chose.
    d_->file.setFileName(e->name, QuaZip::csSensitive);
    if (!d_->file.open(QIODevice::ReadOnly))
        throw corvane::RuntimeError(1004, QStringLiteral("No se pudo leer la parte '%1' del libro").arg(part_));
}

XlsxPackage::Reader::~Reader() {
    if (d_ && d_->file.isOpen()) d_->file.close();
}

// Returns 0 at the end of the part. A stream that yields more than declared is refused on the read
// that crosses the limit, so a lying index cannot inflate past its own figure.
qsizetype XlsxPackage::Reader::Read(char* buffer, qsizetype max) {
    const qint64 n = d_->file.read(buffer, max);
    if (n < 0) Refuse(QStringLiteral("no se pudo descomprimir la parte '%1'.").arg(part_));
    inflated_ += n;
    if (inflated_ > limit_)
        Refuse(QStringLiteral("la parte '%1' se descomprime a más de lo que el libro declara.").arg(part_));
    return static_cast<qsizetype>(n);
}

// ---- XmlPartParser

XmlPartHandler::~XmlPartHandler() = default;

XmlPartParser::XmlPartParser(const QString& part, XmlPartHandler& handler) : part_(part), handler_(handler) {
    // A function-local static runs xmlInitParser once per process, on the first parser built.
    static const bool initialised = [] {
        xmlInitParser();
        return true;
    }();
    (void)initialised;
    // The handler is zeroed so unset callbacks are null; XML_SAX2_MAGIC makes libxml2 call the
    // namespace-aware startElementNs/endElementNs.
    xmlSAXHandler sax;
    std::memset(&sax, 0, sizeof sax);
    sax.initialized = XML_SAX2_MAGIC;
    sax.startElementNs = onStart;
    sax.endElementNs = onEnd;
    sax.characters = onText;
    // CDATA sections reach the handler as ordinary text.
    sax.cdataBlock = onText;
    // libxml2 calls internalSubset when the part declares a DOCTYPE.
    sax.internalSubset = onDoctype;
    // Created with no first chunk; `this` returns as the ctx argument of every callback.
    ctxt_ = xmlCreatePushParserCtxt(&sax, this, nullptr, 0, nullptr);
    if (!ctxt_) throw std::bad_alloc();
    // No network, no entity substitution beyond XML's own, no messages on the console.
    xmlCtxtUseOptions(ctxt_, XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
}

XmlPartParser::~XmlPartParser() {
    if (ctxt_) xmlFreeParserCtxt(ctxt_);
}

// Once a failure or refusal is recorded, callbacks that still arrive do nothing.
template <class F>
void XmlPartParser::guarded(void* ctx, F&& f) {
    auto* self = static_cast<XmlPartParser*>(ctx);
    if (self->failure_ || !self->refusal_.isEmpty()) return;
    try {
        f(*self);
    } catch (...) {
        // Nothing may unwind through the C parser: carried out and raised by check().
        self->failure_ = std::current_exception();
        xmlStopParser(self->ctxt_);
    }
}

void XmlPartParser::onStart(void* ctx, const unsigned char* local, const unsigned char*, const unsigned char* uri, int,
                            const unsigned char**, int count, int, const unsigned char** attributes) {
    guarded(ctx, [&](XmlPartParser& self) {
        // attrs_ is reused for each element; its views point into libxml2's buffers and hold only
        // during this Start call, so a handler must copy what it keeps.
        self.attrs_.clear();
        for (int i = 0; i < count; ++i) {
            // SAX2 hands five pointers per attribute, and the value is not NUL-terminated: for
            // "abc" at p, a[3] = p and a[4] = p + 3, giving length 3.
            const unsigned char* const* a = attributes + 5 * i;  // local, prefix, URI, value, end
            const char* ns = reinterpret_cast<const char*>(a[2]);
            // An attribute without a namespace gets an empty view.
            self.attrs_.push_back({ns ? std::string_view(ns) : std::string_view(),
                                   std::string_view(reinterpret_cast<const char*>(a[0])),
                                   std::string_view(reinterpret_cast<const char*>(a[3]), size_t(a[4] - a[3]))});
        }
        const char* ns = reinterpret_cast<const char*>(uri);
        self.handler_.Start(ns ? std::string_view(ns) : std::string_view(),
                            std::string_view(reinterpret_cast<const char*>(local)), self.attrs_);
    });
}

void XmlPartParser::onEnd(void* ctx, const unsigned char* local, const unsigned char*, const unsigned char* uri) {
    guarded(ctx, [&](XmlPartParser& self) {
        const char* ns = reinterpret_cast<const char*>(uri);
        self.handler_.End(ns ? std::string_view(ns) : std::string_view(),
                          std::string_view(reinterpret_cast<const char*>(local)));
    });
}

// One run of text may arrive over several calls, split at chunk edges.
void XmlPartParser::onText(void* ctx, const unsigned char* text, int len) {
    guarded(ctx, [&](XmlPartParser& self) {
        self.handler_.Text(std::string_view(reinterpret_cast<const char*>(text), size_t(len)));
    });
}

// A workbook part never declares a DOCTYPE; one could define entities that would then
// reach the waybills as data.
void XmlPartParser::onDoctype(void* ctx, const unsigned char*, const unsigned char*, const unsigned char*) {
    // A DOCTYPE is refused here rather than through guarded(); only the first reason is kept.
    auto* self = static_cast<XmlPartParser*>(ctx);
    if (self->refusal_.isEmpty())
        self->refusal_ = QStringLiteral("la parte '%1' trae una declaración DOCTYPE, que un libro de Excel nunca lleva.")
                             .arg(self->part_);
    xmlStopParser(self->ctxt_);
}

// A handler's own exception is raised first, then a DOCTYPE refusal, then a malformed-XML error.
void XmlPartParser::check() {
    if (failure_) std::rethrow_exception(failure_);
    if (!refusal_.isEmpty()) Refuse(refusal_);
    if (ctxt_->wellFormed) return;
    const xmlError* e = xmlCtxtGetLastError(ctxt_);
    // "sin detalle" stands in when libxml2 left no message.
    const QString reason = e && e->message ? QString::fromUtf8(e->message).trimmed() : QStringLiteral("sin detalle");
    Refuse(QStringLiteral("la parte '%1' no es XML válido (línea %2). Detalle del lector: %3")
               .arg(part_)
               .arg(e ? e->line : 0)
               .arg(reason));
}

void XmlPartParser::Feed(const char* data, qsizetype size) {
    // bound_ scans the raw bytes before libxml2 sees them, and refuses an element carrying too
    // many attributes.
    if (!bound_.Feed(data, size))
        Refuse(QStringLiteral("la parte '%1' tiene un elemento con más de %2 atributos; un libro de Excel no lleva tantos.")
                   .arg(part_)
                   .arg(bound_.Limit()));
    // The int cast holds because ParsePart never feeds more than kChunk bytes at a time.
    xmlParseChunk(ctxt_, data, static_cast<int>(size), 0);
    check();
}

void XmlPartParser::Finish() {
    // Terminating the parse makes libxml2 report a part that ends inside an element.
    xmlParseChunk(ctxt_, nullptr, 0, 1);
    check();
}

// False only for a missing part; every other problem throws.
bool XmlPartParser::ParsePart(const XlsxPackage& package, const QString& part, XmlPartHandler& handler) {
    if (!package.Has(part)) return false;
    XlsxPackage::Reader reader(package, part);
    XmlPartParser parser(reader.Part(), handler);
    std::vector<char> buffer(kChunk);
    // Stops when Read returns 0; a failed or oversized read throws out of the loop instead.
    for (qsizetype n; (n = reader.Read(buffer.data(), kChunk)) > 0;) parser.Feed(buffer.data(), n);
    parser.Finish();
    return true;
}

}  // namespace transport::excel
