#include "IssuedCfdi.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>

#include "CorvaneLib.h"
#include "XmlDom.h"

namespace corvane::IssuedCfdi {

namespace {

constexpr int kTransferDocumentType = 44;  // a CFDI of type "T" (traslado)
constexpr int kInvoiceDocumentType = 1;

Variant textOrNull(const QString& s) { return s.isEmpty() ? Variant::Null() : Variant(s); }

QString attribute(const XmlNodePtr& node, const char* name) {
    return node ? node->getAttribute(QString::fromLatin1(name)).text() : QString();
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
    QString serie, folio, tipo, rfc, nombre, uuid;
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
    d.nombre = attribute(receptor, "Nombre");
    d.uuid = attribute(child(child(comprobante, ns, "Complemento"), kTimbreNs, "TimbreFiscalDigital"), "UUID");
    return d;
}

}  // namespace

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
    const QFileInfoList files =
        processed.entryInfoList({QStringLiteral("*.xml"), QStringLiteral("*.XML")}, QDir::Files, QDir::Name);
    const Variant user(int32_t(engine.UserID()));
    const Variant now(DateToSql(QDateTime::currentDateTime()));
    for (const QFileInfo& file : files) {
        const Variant name(file.fileName());
        if (dl.ExecuteScalar("SELECT COUNT(*) FROM docDocumentCFDiSAT WHERE DeletedOn is Null AND XMLFileName=?", {name})
                .toLong() > 0) {
            ++r.known;
            continue;
        }
        const CfdiData d = read(file);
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
            "INSERT INTO docDocumentCFDiSAT (DocumentID, XMLFileName, UUID, TipoDeComprobante, Serie, Folio, Fecha, "
            "RFCReceptor, NombreReceptor, Total, CreatedOn, CreatedBy) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
            {documentId, name, textOrNull(d.uuid), textOrNull(d.tipo), textOrNull(d.serie), textOrNull(d.folio),
             Variant(DateToSql(d.fecha)), textOrNull(d.rfc), textOrNull(d.nombre), d.total, now, user});
        ++r.added;
    }
    tx.Commit();
    return r;
}

}  // namespace corvane::IssuedCfdi
