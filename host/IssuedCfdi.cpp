#include "IssuedCfdi.h"

#include <QDateTime>
#include <QHash>
#include <algorithm>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <optional>

#include "CfdiComprobante.h"
#include "CompanyData.h"
#include "CorvaneLib.h"
#include "DatabaseFiles.h"
#include "InputRules.h"
#include "PartyNames.h"
#include "SatPatterns.h"
#include "ShownText.h"
#include "XmlDom.h"

namespace corvane::IssuedCfdi {

namespace {

constexpr int kTransferDocumentType = 44;  // a CFDI of type "T" (traslado)
constexpr int kInvoiceDocumentType = 5;    // a CFDI of type "I" (ingreso): the customer invoice

Variant textOrNull(const QString& s) { return s.isEmpty() ? Variant::Null() : Variant(s); }

// Every attribute read here (the CFDI's type, series, folio, date, amounts, the parties' RFC
// and name, the stamp's UUID) is of a type whose SAT schema collapses blanks: the value is
// what the SAT reads, without blanks at its ends or runs of them.
QString attribute(const XmlNodePtr& node, const char* name) {
    if (!node) return QString();
    QString value = node->getAttribute(QString::fromLatin1(name)).text();
    for (QChar& c : value)
        if (c == u'\t' || c == u'\n' || c == u'\r') c = u' ';
    static const QRegularExpression runs(QStringLiteral(" {2,}"));
    return value.replace(runs, QStringLiteral(" ")).trimmed();
}

// The element children of that namespace and local name, whatever prefix the file writes.
XmlNodeList children(const XmlNodePtr& node, const QString& ns, const char* local) {
    XmlNodeList out;
    if (!node) return out;
    for (const auto& c : node->childNodes())
        if (c->isElement(ns, QLatin1StringView(local))) out.push_back(c);
    return out;
}

// The element a CFDI holds at most once (its issuer, receiver, taxes, stamp). Two of them
// make a file no valid CFDI, and which one it means cannot be told: `faults` says so and
// neither is read.
XmlNodePtr single(const XmlNodeList& found, const char* local, QStringList* faults) {
    if (found.size() > 1) {
        *faults << QStringLiteral("tiene %1 elementos %2 y un CFDI lleva uno solo; no se tomó ninguno")
                       .arg(found.size())
                       .arg(QLatin1String(local));
        return nullptr;
    }
    return found.empty() ? nullptr : found.front();
}
XmlNodePtr single(const XmlNodePtr& node, const QString& ns, const char* local, QStringList* faults) {
    return single(children(node, ns, local), local, faults);
}

const QString kTimbreNs = QStringLiteral("http://www.sat.gob.mx/TimbreFiscalDigital");

struct CfdiData {
    QString problem;  // why the file is no CFDI whose header can be read; empty when it is
    // Why a value of the CFDI's header cannot be listed as the file states it, each one; a
    // CFDI with any gets no document (it would say something else than the file).
    QStringList faults;
    QDateTime fecha;  // invalid when the file states none that can be read
    QString serie, folio, tipo, rfc, nombre, uuid, rfcEmisor, moneda;
    Variant subTotal = Variant::Null(), descuento = Variant::Null(), total = Variant::Null();
    Variant trasladados = Variant::Null(), retenidos = Variant::Null(), tipoCambio = Variant::Null();
    QByteArray key;  // the hash of the file's content (ContentKey): what makes a CFDI without a stamp one
};

// An amount of the header: Null when the file has none, and when it is no number or one with
// more digits than the stored double keeps (the SAT's amounts take 18 whole digits and 6
// decimals; 123456789012345678 would be listed as 123456789012345680), which `faults` names.
Variant amount(const XmlNodePtr& node, const char* name, QStringList* faults) {
    const QString text = attribute(node, name);
    if (text.isEmpty()) return Variant::Null();
    double value = 0;
    if (!ParseNumber(text, &value))
        *faults << QStringLiteral("su atributo '%1' no es un número: %2").arg(QLatin1String(name), QuotedValue(text));
    else if (!StoredExactly(text, value))
        *faults << QStringLiteral("su atributo '%1' tiene más cifras de las que se pueden guardar exactamente: %2")
                       .arg(QLatin1String(name), QuotedValue(text));
    else
        return Variant(value);
    return Variant::Null();
}

// The CFDI of a file's content, read once (`path` names it in messages).
CfdiData read(const QByteArray& content, const QString& path) {
    CfdiData d;
    auto xml = XmlDocument::create();
    if (!xml->loadFileContent(content, path)) {
        // In the words every reader of a CFDI says it in, never the parser's English.
        d.problem = XmlFailureNote(xml->parseError());
        return d;
    }
    // By namespace and local name: a CFDI may write its elements under any prefix.
    auto comprobante = xml->documentElement();
    const QString ns = comprobante ? comprobante->namespaceURI() : QString();
    if (!comprobante || comprobante->baseName() != QLatin1String("Comprobante") ||
        (ns != QLatin1String("http://www.sat.gob.mx/cfd/3") && ns != QLatin1String("http://www.sat.gob.mx/cfd/4"))) {
        d.problem = QStringLiteral("no es un CFDI: su elemento raíz no es el Comprobante de un CFDI 3.3 ni 4.0");
        return d;
    }
    // Never the file's own time instead: that is not the CFDI's date.
    const QString fecha = attribute(comprobante, "Fecha");
    if (!ParseDate(fecha, &d.fecha)) {
        d.fecha = QDateTime();
        d.faults << (fecha.isEmpty() ? QStringLiteral("no dice su fecha (atributo 'Fecha')")
                                     : QStringLiteral("su atributo 'Fecha' no es una fecha: %1").arg(QuotedValue(fecha)));
    }
    d.serie = attribute(comprobante, "Serie");
    d.folio = attribute(comprobante, "Folio");
    d.tipo = attribute(comprobante, "TipoDeComprobante");
    d.moneda = attribute(comprobante, "Moneda");
    d.subTotal = amount(comprobante, "SubTotal", &d.faults);
    d.descuento = amount(comprobante, "Descuento", &d.faults);
    d.total = amount(comprobante, "Total", &d.faults);
    d.tipoCambio = amount(comprobante, "TipoCambio", &d.faults);
    const auto impuestos = single(comprobante, ns, "Impuestos", &d.faults);
    d.trasladados = amount(impuestos, "TotalImpuestosTrasladados", &d.faults);
    d.retenidos = amount(impuestos, "TotalImpuestosRetenidos", &d.faults);
    const auto receptor = single(comprobante, ns, "Receptor", &d.faults);
    // The RFC as the SAT writes it: "cacx7605101p8" is CACX7605101P8.
    d.rfc = RfcKey(attribute(receptor, "Rfc"));
    d.rfcEmisor = attribute(single(comprobante, ns, "Emisor", &d.faults), "Rfc");
    d.nombre = attribute(receptor, "Nombre");
    // A CFDI may have several Complemento elements; its stamp is in one of them.
    XmlNodeList timbres;
    for (const auto& complemento : children(comprobante, ns, "Complemento"))
        for (const auto& t : children(complemento, kTimbreNs, "TimbreFiscalDigital")) timbres.push_back(t);
    d.uuid = attribute(single(timbres, "TimbreFiscalDigital", &d.faults), "UUID").toUpper();
    return d;
}

// The CFDIs listed so far, told apart by what makes one: the UUID of its stamp, or the
// whole content of a file without one. The content of a file listed without its hash is
// read once: before the write lock (ReadUnhashed), or when a file without a stamp asks.
class Listed {
public:
    explicit Listed(CorvaneLib& engine) : engine_(engine) {}

    // The files of the rows listed without their hash, read (no further than any CFDI
    // measures) while no write lock is held, each once: a file the registration read already
    // (`read`: its path and the hash of its content) is not read again.
    void ReadUnhashed(const QHash<QString, QByteArray>& read) {
        for (int32_t row : unhashed()) {
            if (read_.contains(row)) continue;
            const QString path = FileOfRow(engine_, row);
            const auto known = path.isEmpty() ? read.cend() : read.constFind(QFileInfo(path).absoluteFilePath());
            read_.insert(row, known != read.cend() ? *known : rowFileKey(row));
        }
    }
    // The contents listed now, under the write lock: no file is read there. A row this version
    // listed without its hash is one whose file was empty or could not be read (every other
    // row it lists keeps its hash): it has no content to compare, and its file is not read.
    void Load() {
        contents_.emplace();
        // A row an earlier version listed without its content: its file says it, when it is the row's.
        for (int32_t row : unhashed())
            if (const auto it = read_.constFind(row); it != read_.cend() && !it->isEmpty()) contents_->insert(*it);
    }
    bool Holds(const CfdiData& d) {
        DataLayer& dl = *engine_.dataLayer();
        if (!d.uuid.isEmpty())
            return dl.ExecuteScalar("SELECT COUNT(*) FROM docDocumentCFDiSAT WHERE DeletedOn is Null AND UPPER(TRIM(UUID))=?",
                                    {Variant(d.uuid)})
                       .toLong() > 0;
        if (d.key.isEmpty()) return false;
        if (!contents_) Load();
        return contents_->contains(d.key);
    }
    void Add(const QByteArray& key) {
        if (contents_) contents_->insert(key);
    }

private:
    // The content of a row's file as it is, proved its row's or not: a row an earlier version
    // listed without its content never had its file proved, and a copy of that file is not
    // listed as another CFDI either (it would get a second document), whichever of the two
    // the stamp was.
    QByteArray rowFileKey(int32_t row) {
        const QString path = FileOfRow(engine_, row);
        if (path.isEmpty()) return {};
        const FileRead file = ReadIssuedFile(path);
        return file.problem.isEmpty() ? ContentKey(file.content) : QByteArray();
    }
    // The rows without a stamp's UUID: their hashes go to `contents_` once it is made; those
    // an earlier version listed without a hash (named by the upgrade: listedByEarlierVersion)
    // are returned.
    QList<int32_t> unhashed() {
        DataLayer& dl = *engine_.dataLayer();
        QList<int32_t> unread;
        RecordsetPtr rs = dl.GetRecordset("SELECT DocSATID, ContentHash, DocSATID IN (SELECT IssuedRow FROM engStampUnproven) "
                                          "AS Earlier FROM docDocumentCFDiSAT WHERE DeletedOn is Null AND "
                                          "IFNULL(TRIM(UUID), '')=''",
                                          true);
        for (; !rs->Eof(); rs->MoveNext()) {
            const QString stored = rs->Value("ContentHash").text().trimmed();
            if (stored.isEmpty()) {
                if (rs->Value("Earlier").toLong() != 0) unread << int32_t(rs->Value("DocSATID").toLong());
            } else if (contents_) {
                contents_->insert(stored.toLatin1());
            }
        }
        dl.Dispose(rs);
        return unread;
    }

    CorvaneLib& engine_;
    std::optional<QSet<QByteArray>> contents_;
    QHash<int32_t, QByteArray> read_;  // ReadUnhashed's: a row's file's hash, empty when it is not the row's CFDI
};

// A stamp of one of this database's documents that never was listed (an older version
// stopped between writing it and recording it): a file named as the document's stamp whose
// whole content is the CFDI this database writes for that document. The name only says
// which document to ask; the content decides.
bool ownStamp(CorvaneLib& engine, const QString& fileName, const CfdiData& d) {
    static const QRegularExpression stampName("^CFDI_([0-9]{1,9})(_[0-9]+)?\\.xml$",
                                              QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = stampName.match(fileName);
    if (!m.hasMatch() || !d.uuid.isEmpty() || d.key.isEmpty()) return false;
    DataLayer& dl = *engine.dataLayer();
    const int32_t documentId = m.captured(1).toInt();
    if (dl.ExecuteScalar("SELECT COUNT(*) FROM docDocument WHERE DocumentID=? AND DeletedOn is Null AND "
                         "OwnedBusinessEntityID=?",
                         {Variant(documentId), Variant(int32_t(engine.OwnedBusinessEntityID()))})
            .toLong() == 0)
        return false;
    try {
        const CompanyData::Company company = CompanyData::Load(dl, engine.OwnedBusinessEntityID());
        return ContentKey(CfdiComprobante::Build(engine, documentId, company, nullptr).toUtf8()) == d.key;
    } catch (const std::exception&) {
        return false;  // a document that makes no CFDI now stamped none like it
    }
}

// The type of the document a CFDI of type I or T gets; 0, with why in `notes`, for another.
int32_t documentType(const CfdiData& d, QStringList* notes) {
    if (d.tipo == QLatin1String("T")) return kTransferDocumentType;
    if (d.tipo == QLatin1String("I")) return kInvoiceDocumentType;
    *notes << (d.tipo.isEmpty() ? QStringLiteral("el CFDI no dice su tipo (TipoDeComprobante); no se hizo su documento")
                                : QStringLiteral("es un CFDI de tipo %1; solo los de tipo I (ingreso) y T (traslado) "
                                                 "tienen documento aquí")
                                      .arg(QuotedValue(d.tipo)));
    return 0;
}

// The document of a CFDI of that type, as its header says: its type, module, date,
// series, folio, customer (the party rule, as every file's party is found), currency and
// totals. Why it says less than the header goes to `notes`.
int32_t newDocument(CorvaneLib& engine, const CfdiData& d, int32_t type, QStringList* notes) {
    DataLayer& dl = *engine.dataLayer();
    const QString typeName =
        dl.Dlookup("Value", "engRefDocumentType", "ID=?", {Variant(type)}).text();
    const Variant module = dl.ExecuteScalar(
        "SELECT ModuleID FROM vwQELDocumentMainParameters WHERE DocumentTypeID=? ORDER BY CASE WHEN DocRecipient=1 THEN 0 "
        "ELSE 1 END, ModuleID",
        {Variant(type)});
    if (module.isNull()) *notes << QStringLiteral("ningún módulo hace documentos de tipo %1").arg(typeName);
    const int32_t customer = Parties::FindBusinessEntity(dl, {d.rfc, d.nombre, 0, QString()}, Parties::ByName::Yes);
    if (customer == 0)
        *notes << QStringLiteral("el receptor %1 %2 no está en «Empresas»: el documento queda sin cliente")
                      .arg(d.rfc.isEmpty() ? QStringLiteral("(sin RFC)") : QuotedValue(d.rfc),
                           d.nombre.isEmpty() ? QStringLiteral("(sin nombre)") : QuotedValue(d.nombre));
    Variant currency = Variant::Null();
    if (!d.moneda.isEmpty() && d.moneda != QLatin1String("XXX")) {
        currency = dl.ExecuteScalar("SELECT CurrencyID FROM engRefCurrency WHERE IntlSymbol=?", {Variant(d.moneda)});
        if (currency.isNull()) *notes << QStringLiteral("la moneda %1 no está en el catálogo").arg(QuotedValue(d.moneda));
    }
    const auto orZero = [](const Variant& v) { return v.isNull() ? Variant(0.0) : v; };
    const Variant user(int32_t(engine.UserID()));
    dl.ExecuteNonQuery(
        "INSERT INTO docDocument (OwnedBusinessEntityID, ModuleID, DocumentTypeID, DocRecipientID, BusinessEntityID, "
        "DateDocument, FolioPrefix, Folio, CurrencyID, Rate, SubTotal, Discount, TaxTotal, RetentionTotal, Total, "
        "CreatedOn, CreatedBy) VALUES (?, ?, ?, 1, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
        {Variant(int32_t(engine.OwnedBusinessEntityID())), module, Variant(type),
         customer == 0 ? Variant::Null() : Variant(customer), Variant(DateToSql(d.fecha)), textOrNull(d.serie),
         textOrNull(d.folio), currency, d.tipoCambio.isNull() ? Variant(1.0) : d.tipoCambio, orZero(d.subTotal),
         orZero(d.descuento), orZero(d.trasladados), orZero(d.retenidos), orZero(d.total),
         Variant(DateToSql(corvane::CivilNow())), user});
    return dl.ExecuteScalar("SELECT last_insert_rowid()").toLong();
}

// Whether the row lists a CFDI (its type or its stamp's UUID), not a file that was none.
bool listsCfdi(DataLayer& dl, int32_t docSatId) {
    return dl.ExecuteScalar("SELECT COUNT(*) FROM docDocumentCFDiSAT WHERE DocSATID=? AND (IFNULL(TRIM(UUID), '')<>'' OR "
                            "IFNULL(TipoDeComprobante, '')<>'')",
                            {Variant(docSatId)})
               .toLong() > 0;
}

bool sameNumber(const Variant& a, const Variant& b) { return qAbs(a.toDouble() - b.toDouble()) < 0.005; }

// Whether a row without its file's hash is one an earlier version listed, which the first
// start of this version could not prove: that start names each such row in engStampUnproven.
// Any other row without a hash is one this version listed with nothing of its file read (an
// empty file, one larger than any CFDI, one that could not be read).
bool listedByEarlierVersion(DataLayer& dl, int32_t docSatId) {
    return dl.ExecuteScalar("SELECT COUNT(*) FROM engStampUnproven WHERE IssuedRow=?", {Variant(docSatId)}).toLong() > 0;
}

}  // namespace

bool FileIsRow(DataLayer& dl, const QString& path, int32_t docSatId, QString* differs, bool* unproven) {
    if (unproven) *unproven = false;
    const FileRead file = ReadIssuedFile(path);
    if (!file.problem.isEmpty()) {
        if (differs) *differs = file.problem;
        return false;
    }
    return ContentIsRow(dl, file.content, docSatId, differs, unproven);
}

namespace {

// The header of a CFDI read already against its row (HeaderIsRow).
bool headerIsRow(DataLayer& dl, const CfdiData& d, int32_t docSatId, QString* differs) {
    QString ignored;
    QString& why = differs ? *differs : ignored;
    RecordsetPtr rs = dl.GetRecordset("SELECT UUID, TipoDeComprobante, Serie, Folio, Fecha, RFCReceptor, Total "
                                      "FROM docDocumentCFDiSAT WHERE DocSATID=?",
                                      true, {Variant(docSatId)});
    if (rs->Eof()) {
        dl.Dispose(rs);
        why = QStringLiteral("la lista de CFDI emitidos ya no lo tiene");
        return false;
    }
    const QString uuid = rs->Value("UUID").text().trimmed(), tipo = rs->Value("TipoDeComprobante").text(),
                  serie = rs->Value("Serie").text(), folio = rs->Value("Folio").text(),
                  rfc = rs->Value("RFCReceptor").text();
    const Variant fecha = rs->Value("Fecha"), total = rs->Value("Total");
    dl.Dispose(rs);
    // A file that is no CFDI (cut short, no XML) has no header to compare with what the row
    // lists of one: that is its reason. (A row listing no header was a file of no CFDI too.)
    const bool listsHeader = !uuid.isEmpty() || !tipo.isEmpty() || !serie.isEmpty() || !folio.isEmpty() ||
                             !rfc.isEmpty() || !fecha.isNull() || !total.isNull();
    if (!d.problem.isEmpty() && listsHeader) {
        why = QStringLiteral("el archivo ") + d.problem;
        return false;
    }
    const auto said = [](const QString& s) { return s.isEmpty() ? QStringLiteral("nada") : "«" + s + "»"; };
    const auto differ = [&](const QString& what, const QString& file, const QString& listed) {
        why = QStringLiteral("el archivo no es el CFDI de este documento: su %1 es %2 y la lista de CFDI emitidos dice %3")
                  .arg(what, said(file), said(listed));
        return false;
    };
    if (!uuid.isEmpty() && d.uuid.compare(uuid, Qt::CaseInsensitive) != 0) return differ("UUID", d.uuid, uuid);
    if (!rfc.isEmpty() && SatPatterns::NormalizeRfc(d.rfc) != SatPatterns::NormalizeRfc(rfc))
        return differ("receptor", d.rfc, rfc);
    if (!total.isNull() && (d.total.isNull() || !sameNumber(d.total, total)))
        return differ("total", d.total.isNull() ? QString() : d.total.text(), total.text());
    if (!tipo.isEmpty() && d.tipo != tipo) return differ("tipo de comprobante", d.tipo, tipo);
    if (d.serie != serie) return differ("serie", d.serie, serie);
    if (d.folio != folio) return differ("folio", d.folio, folio);
    QDateTime listed;
    if (!fecha.isNull() && ParseDate(fecha.text(), &listed) && DateToSql(d.fecha) != DateToSql(listed))
        return differ("fecha", DateToSql(d.fecha), DateToSql(listed));
    return true;
}

}  // namespace

bool HeaderIsRow(DataLayer& dl, const QByteArray& content, int32_t docSatId, QString* differs) {
    return headerIsRow(dl, read(content, QString()), docSatId, differs);
}

bool ContentIsRow(DataLayer& dl, const QByteArray& content, int32_t docSatId, QString* differs, bool* unproven) {
    if (unproven) *unproven = false;
    QString ignored;
    QString& why = differs ? *differs : ignored;
    const QString hash =
        dl.ExecuteScalar("SELECT ContentHash FROM docDocumentCFDiSAT WHERE DocSATID=?", {Variant(docSatId)}).text().trimmed();
    // Byte for byte what was stamped or registered: a header alike proves nothing more.
    if (!hash.isEmpty() && ContentKey(content) == hash.toLatin1()) return true;
    // Listed by this version with nothing read of it (empty, or not read whole): that is all it
    // is, and a content now is none that was listed.
    if (hash.isEmpty() && !listedByEarlierVersion(dl, docSatId)) {
        if (content.isEmpty()) return true;
        why = QStringLiteral("el archivo no es el que se registró: cuando se registró no se leyó nada de él, y ahora tiene "
                             "contenido (se cambió o se reemplazó después)");
        return false;
    }
    if (!HeaderIsRow(dl, content, docSatId, &why)) return false;
    // Its header alike, its content not: changed inside (a street, an amount of a concept).
    if (!hash.isEmpty()) {
        why = QStringLiteral("el archivo no es el CFDI timbrado: su contenido ya no es el que se timbró o se registró "
                             "(se cambió después)");
        return false;
    }
    // A row an earlier version listed without its file's hash: the file is its CFDI when it
    // states what this database keeps of it (a file restored since the upgrade too); otherwise
    // nothing tells whether it is, and the reader says why as it finds it now.
    const QString notStamped = NotAsStamped(dl, content, docSatId);
    if (notStamped.isEmpty()) return true;
    if (unproven) *unproven = true;
    why = QStringLiteral("no se puede comprobar que el archivo sea el CFDI que se timbró o se registró: lo listó una versión "
                         "anterior del programa, que no guardaba la huella de su contenido, y %1")
              .arg(notStamped);
    return false;
}

// The modules read a listed file through this same check.
const bool readerInstalled = [] {
    IssuedFileReader() = [](CorvaneLib& engine, int32_t docSatId) { return ReadListed(engine, docSatId); };
    return true;
}();

ListedFile ReadListed(CorvaneLib& engine, int32_t docSatId) {
    ListedFile out;
    out.path = FileOfRow(engine, docSatId);
    if (out.path.isEmpty()) {
        out.problem = QStringLiteral("la lista de CFDI emitidos no dice su archivo");
        return out;
    }
    // Its size bounded before anything is read (ReadIssuedFile).
    const FileRead file = ReadIssuedFile(out.path);
    const QByteArray& content = file.content;
    if (!file.problem.isEmpty()) out.problem = file.problem, out.unread = true;
    else if (ContentIsRow(*engine.dataLayer(), content, docSatId, &out.problem, &out.unproven)) out.content = content;
    return out;
}

QString Folder(CorvaneLib& engine) {
    return engine.dataLayer()
        ->Dlookup("RutaXMLEmitidos", "orgBusinessEntityCFD", "BusinessEntityID=?",
                  {Variant(int32_t(engine.OwnedBusinessEntityID()))})
        .text();
}

void SetFolder(CorvaneLib& engine, const QString& folder) {
    DataLayer& dl = *engine.dataLayer();
    const Variant entity(int32_t(engine.OwnedBusinessEntityID()));
    if (dl.ExecuteNonQuery("UPDATE orgBusinessEntityCFD SET RutaXMLEmitidos=? WHERE BusinessEntityID=?",
                           {Variant(folder), entity}) == 0)
        dl.ExecuteNonQuery("INSERT INTO orgBusinessEntityCFD (BusinessEntityID, RutaXMLEmitidos) VALUES (?, ?)",
                           {entity, Variant(folder)});
}

QString IssuedFolderFor(const QString& chosen) {
    const QDir dir(QDir::cleanPath(chosen));
    if (dir.dirName().compare(QLatin1String("Procesado"), Qt::CaseInsensitive) == 0)
        return QDir::cleanPath(dir.absoluteFilePath(QStringLiteral("..")));
    return dir.absolutePath();
}

namespace {

// A file of the folder as the registration takes it: read once, no further than any CFDI
// measures, and (unless a row listed it with its hash when it was read) its CFDI's header;
// its content is not kept, only its hash. Whatever the registration says of the file, it
// says of what this one read.
struct FolderFile {
    QFileInfo file;
    FileRead read;      // its content dropped once hashed
    QByteArray key;     // the hash of its content; empty when it was not read or is empty
    bool parsed = false;
    CfdiData cfdi;
    // A file of a row an earlier version listed without its hash, proved by all it states
    // from the bytes read here (no file is read under the write lock): the row it was proved
    // for, whether it is that row's CFDI, and whether nothing could tell.
    int32_t provedRow = 0;
    bool proved = false;
    bool unproven = false;
};

FolderFile readFolderFile(DataLayer& dl, const QFileInfo& file, bool parse, int32_t unhashedRow) {
    FolderFile f{file, ReadIssuedFile(file.absoluteFilePath()), {}, parse, {}};
    if (!f.read.content.isEmpty()) f.key = ContentKey(f.read.content);
    if (parse) {
        if (f.read.problem.isEmpty()) f.cfdi = read(f.read.content, file.absoluteFilePath());
        else f.cfdi.problem = f.read.problem;
        f.cfdi.key = f.key;
    }
    if (unhashedRow > 0 && f.read.problem.isEmpty() && !f.read.content.isEmpty()) {
        f.provedRow = unhashedRow;
        f.proved = ContentIsRow(dl, f.read.content, unhashedRow, nullptr, &f.unproven);
    }
    f.read.content.clear();
    return f;
}

QByteArray rowHash(DataLayer& dl, int32_t row) {
    return dl.ExecuteScalar("SELECT ContentHash FROM docDocumentCFDiSAT WHERE DocSATID=?", {Variant(row)})
        .text()
        .trimmed()
        .toLatin1();
}

}  // namespace

Registration RegisterFolder(CorvaneLib& engine, const QString& chosen) {
    Registration r;
    r.folder = QDir::toNativeSeparators(IssuedFolderFor(chosen));
    DataLayer& dl = *engine.dataLayer();
    const QDir processed(r.folder + QDir::separator() + QStringLiteral("Procesado"));
    // The folder's files are read before the write lock is taken, each once, no further than
    // any CFDI measures, and only their hash and header kept: however many or large they are,
    // other sessions save meanwhile. A file listed then with its hash is compared by it, and
    // not parsed; one listed without (by an earlier version) is proved by its header.
    QList<FolderFile> found;
    for (const QFileInfo& file :
         processed.entryInfoList({QStringLiteral("*.xml"), QStringLiteral("*.XML")}, QDir::Files, QDir::Name)) {
        // Only SQLite reads the database's files, under whatever name.
        if (DatabaseFiles::OfOpenDatabase(file.absoluteFilePath())) {
            r.database << file.fileName();
            continue;
        }
        const int32_t row = RowOfFile(dl, processed, file.fileName());
        const bool unhashed = row > 0 && rowHash(dl, row).isEmpty() && listedByEarlierVersion(dl, row);
        found << readFolderFile(dl, file, row == 0 || unhashed, unhashed ? row : 0);
    }
    Listed listed(engine);
    const Variant user(int32_t(engine.UserID()));
    const Variant folder(StoredFolder(processed));
    Settling settling;
    // Two rounds at most: a file listed when it was read, whose row went before the lock was
    // taken, is read again (its header now) after that transaction, never under its lock.
    for (int round = 0; round == 0 || !found.isEmpty(); ++round) {
        // A file without a stamp is known by its content, which the rows listed without their
        // hash have only in their files: those are read now too.
        const bool byContent = std::any_of(found.cbegin(), found.cend(), [](const FolderFile& f) {
            return f.parsed && f.cfdi.uuid.isEmpty() && !f.key.isEmpty();
        });
        if (byContent) {
            QHash<QString, QByteArray> read;
            for (const FolderFile& f : found)
                if (f.read.problem.isEmpty()) read.insert(f.file.absoluteFilePath(), f.key);
            listed.ReadUnhashed(read);
        }
        QList<FolderFile> again;
        TransactionScope tx(dl);
        // What is listed as the lock finds it, before this registration lists more.
        if (byContent) listed.Load();
        if (round == 0) {
            SetFolder(engine, r.folder);
            settling = SettlePending(dl, processed);
            r.leftPending = settling.left;
        }
        const Variant now(DateToSql(corvane::CivilNow()));
        for (FolderFile& f : found) {
            const QFileInfo& file = f.file;
            const Variant name(file.fileName());
            if (const int32_t row = RowOfFile(dl, processed, file.fileName()); row > 0) {
                // Listed already: told when it is no longer the CFDI its row lists. A file larger
                // than any CFDI is none: told when its row lists one.
                const QByteArray hash = rowHash(dl, row);
                bool changed = false, unproven = false;
                if (f.read.tooLarge) changed = listsCfdi(dl, row);
                else if (!f.read.problem.isEmpty()) changed = true;
                else if (!hash.isEmpty()) changed = f.key != hash;
                // Listed by this version with nothing read of it: a content now is not what was listed.
                else if (!listedByEarlierVersion(dl, row)) changed = !f.key.isEmpty();
                // A row an earlier version listed without its hash: its file is its CFDI when it
                // states all the database stamped (proved as it was read); otherwise its header
                // tells it another's, or nothing tells.
                else if (f.provedRow == row) changed = !f.proved && !(unproven = f.unproven);
                else if (f.parsed) unproven = !(changed = !headerIsRow(dl, f.cfdi, row, nullptr));
                else unproven = true;
                if (unproven) r.unproven << file.fileName();
                else if (changed) r.changed << file.fileName();
                ++r.known;
                continue;
            }
            // Listed when it was read, no longer: read again after this transaction.
            if (!f.parsed) {
                again << f;
                continue;
            }
            const CfdiData& d = f.cfdi;
            if (listed.Holds(d)) {
                ++r.copies;
                continue;
            }
            if (ownStamp(engine, file.fileName(), d)) {
                ++r.own;
                continue;
            }
            // A file that is no CFDI, or a CFDI whose header cannot be listed as it states it, is
            // listed too, without a document, the row saying why, so that the waybill import
            // reports it as well.
            QStringList notes;
            int32_t documentId = 0;
            if (!d.problem.isEmpty()) {
                notes << d.problem;
            } else if (const int32_t type = documentType(d, &notes); type == 0) {
                notes << d.faults;
            } else if (!d.faults.isEmpty()) {
                notes << d.faults << QStringLiteral("por eso no se hizo su documento");
            } else {
                documentId = newDocument(engine, d, type, &notes);
            }
            const QByteArray& key = d.key;
            dl.ExecuteNonQuery(
                "INSERT INTO docDocumentCFDiSAT (DocumentID, XMLFileName, XMLFolder, UUID, TipoDeComprobante, Serie, Folio, "
                "Fecha, RFCReceptor, NombreReceptor, Total, ContentHash, Observaciones, CreatedOn, CreatedBy) "
                "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
                {documentId == 0 ? Variant::Null() : Variant(documentId), name, folder, textOrNull(d.uuid),
                 textOrNull(d.tipo), textOrNull(d.serie), textOrNull(d.folio),
                 d.fecha.isValid() ? Variant(DateToSql(d.fecha)) : Variant::Null(), textOrNull(d.rfc),
                 textOrNull(d.nombre), d.total, textOrNull(QString::fromLatin1(key)),
                 textOrNull(notes.isEmpty() ? QString() : notes.join(QStringLiteral("; ")) + QLatin1Char('.')), now, user});
            listed.Add(key);
            ++r.added;
            if (!notes.isEmpty()) ++r.noted;
        }
        tx.Commit();
        if (round == 0) CompleteSettling(dl, settling);
        found.clear();
        for (const FolderFile& f : again) found << readFolderFile(dl, f.file, true, 0);
    }
    return r;
}

}  // namespace corvane::IssuedCfdi
