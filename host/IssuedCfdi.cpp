#include "IssuedCfdi.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include "CompanyData.h"
#include "CorvaneLib.h"
#include "DatabaseFiles.h"
#include "SatPatterns.h"
#include "XmlDom.h"

namespace corvane::IssuedCfdi {

namespace {

constexpr int kTransferDocumentType = 44;  // a CFDI of type "T" (traslado)
constexpr int kInvoiceDocumentType = 1;

Variant textOrNull(const QString& s) { return s.isEmpty() ? Variant::Null() : Variant(s); }

// Every attribute read here (the CFDI's type, series, folio, date, total, the parties' RFC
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

// The first element child of that namespace and local name, whatever prefix the file writes.
XmlNodePtr child(const XmlNodePtr& node, const QString& ns, const char* local) {
    if (!node) return nullptr;
    for (const auto& c : node->childNodes())
        if (c->isElement(ns, QLatin1StringView(local))) return c;
    return nullptr;
}

const QString kTimbreNs = QStringLiteral("http://www.sat.gob.mx/TimbreFiscalDigital");

struct CfdiData {
    QDateTime fecha;
    QString serie, folio, tipo, rfc, nombre, uuid, rfcEmisor;
    Variant total = Variant::Null();
};

CfdiData read(const QFileInfo& file) {
    CfdiData d;
    d.fecha = file.lastModified();
    auto xml = XmlDocument::create();
    if (!xml->load(file.absoluteFilePath())) return d;
    // By namespace and local name: a CFDI may write its elements under any prefix.
    auto comprobante = xml->documentElement();
    if (comprobante && comprobante->baseName() != QLatin1String("Comprobante")) comprobante = nullptr;
    const QString ns = comprobante ? comprobante->namespaceURI() : QString();
    QDateTime fecha;
    if (ParseDate(attribute(comprobante, "Fecha"), &fecha)) d.fecha = fecha;
    d.serie = attribute(comprobante, "Serie");
    d.folio = attribute(comprobante, "Folio");
    d.tipo = attribute(comprobante, "TipoDeComprobante");
    double total = 0;
    if (ParseNumber(attribute(comprobante, "Total"), &total)) d.total = Variant(total);
    const auto receptor = child(comprobante, ns, "Receptor");
    d.rfc = attribute(receptor, "Rfc");
    d.rfcEmisor = attribute(child(comprobante, ns, "Emisor"), "Rfc");
    d.nombre = attribute(receptor, "Nombre");
    d.uuid = attribute(child(child(comprobante, ns, "Complemento"), kTimbreNs, "TimbreFiscalDigital"), "UUID");
    return d;
}

// The file's issuer is the own company (by its RFC).
bool issuedByCompany(CorvaneLib& engine, const CfdiData& d) {
    const QString rfc =
        SatPatterns::NormalizeRfc(CompanyData::Load(*engine.dataLayer(), engine.OwnedBusinessEntityID()).Rfc);
    return !rfc.isEmpty() && rfc == SatPatterns::NormalizeRfc(d.rfcEmisor);
}

// A file named as this database names the stamp of one of its documents, saying that
// document's type, series and folio and issued by the own company.
bool ownStamp(CorvaneLib& engine, const QString& fileName, const CfdiData& d) {
    static const QRegularExpression stampName("^CFDI_([0-9]{1,9})(_[0-9]+)?\\.xml$",
                                              QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = stampName.match(fileName);
    if (!m.hasMatch()) return false;
    DataLayer& dl = *engine.dataLayer();
    RecordsetPtr rs = dl.GetRecordset("SELECT DocumentTypeID, FolioPrefix, Folio, OwnedBusinessEntityID FROM docDocument "
                                      "WHERE DocumentID=? AND DeletedOn is Null",
                                      true, {Variant(int32_t(m.captured(1).toInt()))});
    bool same = false;
    if (!rs->Eof()) {
        const bool transfer = engine.getValue(rs->Value("DocumentTypeID")).toLong() == kTransferDocumentType;
        same = transfer == (d.tipo == QLatin1String("T")) && rs->Value("FolioPrefix").text() == d.serie &&
               rs->Value("Folio").text() == d.folio &&
               engine.getValue(rs->Value("OwnedBusinessEntityID")).toLong() == engine.OwnedBusinessEntityID();
    }
    dl.Dispose(rs);
    return same && issuedByCompany(engine, d);
}

// The stamp of one of this database's documents under another name: the own company
// issued it, and the list holds a stamp of the same type, series, folio, date and
// receiver. Listing it again would give one CFDI a second document.
bool copyOfOwnStamp(CorvaneLib& engine, const CfdiData& d) {
    DataLayer& dl = *engine.dataLayer();
    if (!issuedByCompany(engine, d) || !d.fecha.isValid()) return false;
    return dl.ExecuteScalar("SELECT COUNT(*) FROM docDocumentCFDiSAT c INNER JOIN docDocument ON "
                            "docDocument.DocumentID = c.DocumentID WHERE c.DeletedOn is Null AND "
                            "docDocument.DeletedOn is Null AND docDocument.OwnedBusinessEntityID=? AND "
                            "IFNULL(c.TipoDeComprobante, '')=? AND IFNULL(c.Serie, '')=? AND IFNULL(c.Folio, '')=? AND "
                            "c.Fecha=? AND IFNULL(c.RFCReceptor, '')=?",
                            {Variant(int32_t(engine.OwnedBusinessEntityID())), Variant(d.tipo), Variant(d.serie),
                             Variant(d.folio), Variant(DateToSql(d.fecha)), Variant(d.rfc)})
               .toLong() > 0;
}

bool sameNumber(const Variant& a, const Variant& b) { return qAbs(a.toDouble() - b.toDouble()) < 0.005; }

}  // namespace

bool FileIsRow(DataLayer& dl, const QString& path, int32_t docSatId, QString* differs) {
    QString ignored;
    QString& why = differs ? *differs : ignored;
    RecordsetPtr rs = dl.GetRecordset("SELECT UUID, TipoDeComprobante, Serie, Folio, Fecha, RFCReceptor, Total FROM "
                                      "docDocumentCFDiSAT WHERE DocSATID=?",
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
    if (!QFileInfo(path).isFile()) {
        why = QStringLiteral("no se encontró el archivo");
        return false;
    }
    const CfdiData d = read(QFileInfo(path));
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

Registration RegisterFolder(CorvaneLib& engine, const QString& chosen) {
    Registration r;
    r.folder = QDir::toNativeSeparators(IssuedFolderFor(chosen));
    DataLayer& dl = *engine.dataLayer();
    TransactionScope tx(dl);
    SetFolder(engine, r.folder);
    const QDir processed(r.folder + QDir::separator() + QStringLiteral("Procesado"));
    SettlePending(dl, processed);
    const QFileInfoList files =
        processed.entryInfoList({QStringLiteral("*.xml"), QStringLiteral("*.XML")}, QDir::Files, QDir::Name);
    const Variant user(int32_t(engine.UserID()));
    const Variant now(DateToSql(QDateTime::currentDateTime()));
    const Variant folder(StoredFolder(processed));
    for (const QFileInfo& file : files) {
        // Only SQLite reads the database's files, under whatever name.
        if (DatabaseFiles::OfOpenDatabase(file.absoluteFilePath())) {
            r.database << file.fileName();
            continue;
        }
        const Variant name(file.fileName());
        if (RowOfFile(dl, processed, file.fileName()) > 0) {
            ++r.known;
            continue;
        }
        const CfdiData d = read(file);
        if (ownStamp(engine, file.fileName(), d)) {
            ++r.own;
            continue;
        }
        if (copyOfOwnStamp(engine, d)) {
            ++r.copies;
            continue;
        }
        const int32_t type = d.tipo == QLatin1String("T") ? kTransferDocumentType : kInvoiceDocumentType;
        const Variant module = engine.DlookupValue("ModuleID", "vwQELDocumentMainParameters", "DocumentTypeID=?",
                                                   {Variant(type)});
        dl.ExecuteNonQuery(
            "INSERT INTO docDocument (OwnedBusinessEntityID, ModuleID, DocumentTypeID, DocRecipientID, DateDocument, "
            "FolioPrefix, Folio, CreatedOn, CreatedBy) VALUES (?, ?, ?, 1, ?, ?, ?, ?, ?)",
            {Variant(int32_t(engine.OwnedBusinessEntityID())), module, Variant(type), Variant(DateToSql(d.fecha)),
             textOrNull(d.serie), textOrNull(d.folio), now, user});
        const Variant documentId = dl.ExecuteScalar("SELECT last_insert_rowid()");
        dl.ExecuteNonQuery(
            "INSERT INTO docDocumentCFDiSAT (DocumentID, XMLFileName, XMLFolder, UUID, TipoDeComprobante, Serie, Folio, "
            "Fecha, RFCReceptor, NombreReceptor, Total, CreatedOn, CreatedBy) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
            {documentId, name, folder, textOrNull(d.uuid), textOrNull(d.tipo), textOrNull(d.serie), textOrNull(d.folio),
             Variant(DateToSql(d.fecha)), textOrNull(d.rfc), textOrNull(d.nombre), d.total, now, user});
        ++r.added;
    }
    tx.Commit();
    return r;
}

}  // namespace corvane::IssuedCfdi
