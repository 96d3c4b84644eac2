// The rows an earlier version listed without the hash of their file: proved once, at the first
// start of this version, or named as files that nothing proves.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <algorithm>

#include "CorvaneLib.h"
#include "DatabaseFiles.h"
#include "IssuedCfdi.h"
#include "StampedAddresses.h"
#include "XmlDom.h"

namespace corvane::IssuedCfdi {

namespace {

const QString kUnprovenTable = QStringLiteral("engStampUnproven");

// A value as the SAT's schema reads it: blanks at its ends and in runs are no part of it.
QString collapsed(const QString& text) {
    static const QRegularExpression runs(QStringLiteral("\\s+"));
    return QString(text).replace(runs, QStringLiteral(" ")).trimmed();
}

QString attribute(const XmlNodePtr& node, const char* name) {
    return collapsed(node->getAttribute(QString::fromLatin1(name)).text());
}

// An address of the file's complement, with where it stands (its location or figure).
struct FileAddress {
    XmlNodePtr node;
    QString owner;
};

void addressesUnder(const XmlNodePtr& node, QList<FileAddress>& out) {
    for (const auto& c : node->childNodes()) {
        if (!c->isElement()) continue;
        if (c->baseName() == QLatin1String("Domicilio")) {
            const XmlNodePtr parent = c->parentNode();
            QString owner = QStringLiteral("un domicilio");
            if (parent && parent->baseName() == QLatin1String("Ubicacion"))
                owner = QStringLiteral("el domicilio de la ubicación «%1»").arg(attribute(parent, "IDUbicacion"));
            else if (parent)
                owner = QStringLiteral("el domicilio de %1 «%2»")
                            .arg(parent->baseName() == QLatin1String("TiposFigura") ? QStringLiteral("la figura")
                                                                                     : parent->baseName(),
                                 attribute(parent, parent->baseName() == QLatin1String("TiposFigura") ? "NombreFigura"
                                                                                                       : "Nombre"));
            out.push_back({c, owner});
        }
        addressesUnder(c, out);
    }
}

// The Carta Porte complements of the CFDI (under its Complemento elements); false when the
// content is no XML.
bool complementAddresses(const QByteArray& content, bool* hasComplement, QList<FileAddress>* out) {
    auto xml = XmlDocument::create();
    if (!xml->loadFileContent(content, QString())) return false;
    const XmlNodePtr root = xml->documentElement();
    if (!root) return false;
    for (const auto& complemento : root->childNodes()) {
        if (!complemento->isElement() || complemento->baseName() != QLatin1String("Complemento")) continue;
        for (const auto& c : complemento->childNodes()) {
            if (!c->isElement() || c->baseName() != QLatin1String("CartaPorte")) continue;
            *hasComplement = true;
            addressesUnder(c, *out);
        }
    }
    return true;
}

// One copy a stamped waybill keeps of an address it states.
struct Copy {
    QString street, ext, inner, colonia, coloniaCode, localidad, localidadCode, reference, municipio, municipioCode,
        estado, estadoCode, pais, zip;
};

// Whether the file's address says what the copy says, as the complement's writer states it:
// the texts as stored, a place of Mexico by its SAT code (none written for a code "0" or
// none) and one abroad by its name, the state by its code or name, the country by its code.
bool states(const XmlNodePtr& a, const Copy& c) {
    const auto same = [&](const char* name, const QString& stored) { return attribute(a, name) == collapsed(stored); };
    const auto place = [&](const char* name, const QString& name_, const QString& code) {
        const QString v = attribute(a, name);
        const bool noCode = collapsed(code).isEmpty() || collapsed(code) == QLatin1String("0");
        return v == collapsed(code) || v == collapsed(name_) || (v.isEmpty() && noCode);
    };
    return same("Calle", c.street) && same("NumeroExterior", c.ext) && same("NumeroInterior", c.inner) &&
           same("Referencia", c.reference) && same("CodigoPostal", c.zip) && place("Colonia", c.colonia, c.coloniaCode) &&
           place("Localidad", c.localidad, c.localidadCode) && place("Municipio", c.municipio, c.municipioCode) &&
           place("Estado", c.estado, c.estadoCode) && (c.pais.trimmed().isEmpty() || same("Pais", c.pais));
}

// The copies of the addresses the document's stamped waybill states; none for a document
// without one, or a database that keeps no copies.
QList<Copy> copiesOf(DataLayer& dl, const Variant& documentId) {
    QList<Copy> out;
    if (documentId.isNull() || !StampedAddresses::Kept(dl)) return out;
    RecordsetPtr rs = dl.GetRecordset(
        "SELECT a.* FROM orgAddressDetail a WHERE a." + StampedAddresses::kWaybillColumn +
            " = (SELECT MAX(t.TransportID) FROM docTransport t WHERE t.DocumentID=? AND t.DeletedOn IS NULL) ORDER BY "
            "a.AddressDetailID",
        true, {documentId});
    for (; !rs->Eof(); rs->MoveNext()) {
        const auto v = [&](const char* column) { return rs->Value(column).text(); };
        out.push_back({v("Street"), v("ExtNumber"), v("IntNumber"), v("City"), v("CityCode"), v("Region"),
                       v("ProvinceCode"), v("Comments"), v("Municipality"), v("MunicipalityCode"), v("StateProvince"),
                       v("StateProvinceCode"), v("CountryCode"), v("ZipCode")});
    }
    dl.Dispose(rs);
    return out;
}

// Why the content is not shown to be the row's CFDI; empty when it is.
QString unproven(DataLayer& dl, const QByteArray& content, int32_t docSatId, const Variant& documentId) {
    QString why;
    if (!HeaderIsRow(dl, content, docSatId, &why)) return why;
    const QList<Copy> copies = copiesOf(dl, documentId);
    if (copies.isEmpty()) return QString();
    bool hasComplement = false;
    QList<FileAddress> addresses;
    if (!complementAddresses(content, &hasComplement, &addresses) || !hasComplement)
        return QStringLiteral("el archivo no tiene el complemento Carta Porte de la carta porte timbrada de su documento");
    for (const FileAddress& a : addresses) {
        const bool stated = std::any_of(copies.cbegin(), copies.cend(), [&](const Copy& c) { return states(a.node, c); });
        if (!stated)
            return QStringLiteral("%1 en el archivo (Calle «%2», Código postal «%3») no es ninguno de los que dice la "
                                  "carta porte timbrada de su documento")
                .arg(a.owner, attribute(a.node, "Calle"), attribute(a.node, "CodigoPostal"));
    }
    return QString();
}

}  // namespace

void ProveEarlierRows(DataLayer& dl) {
    const Variant owned = dl.ExecuteScalar(
        "SELECT BusinessEntityID FROM orgBusinessEntity WHERE IsOwned<>0 AND DeletedOn is Null ORDER BY BusinessEntityID");
    const int32_t ownedEntity = owned.isNull() ? 0 : owned.toLong();
    struct Row {
        int32_t id;
        Variant document;
    };
    QList<Row> rows;
    RecordsetPtr rs = dl.GetRecordset("SELECT DocSATID, DocumentID FROM docDocumentCFDiSAT WHERE DeletedOn IS NULL AND "
                                      "IFNULL(TRIM(ContentHash), '')='' ORDER BY DocSATID",
                                      true);
    for (; !rs->Eof(); rs->MoveNext()) rows.push_back({int32_t(rs->Value("DocSATID").toLong()), rs->Value("DocumentID")});
    dl.Dispose(rs);
    const Variant now(DateToSql(corvane::CivilNow()));
    for (const Row& row : rows) {
        const QString path = FileOfRow(dl, ownedEntity, row.id);
        QString why;
        QByteArray content;
        QFile f(path);
        if (path.isEmpty()) why = QStringLiteral("la lista de CFDI emitidos no dice su archivo");
        else if (!QFileInfo(path).isFile() || DatabaseFiles::OfOpenDatabase(path) || !f.open(QIODevice::ReadOnly))
            why = QStringLiteral("no se encontró el archivo");
        else if (content = f.readAll(); f.error() != QFileDevice::NoError)
            why = QStringLiteral("no se pudo leer el archivo (%1)").arg(f.errorString());
        else
            why = unproven(dl, content, row.id, row.document);
        if (why.isEmpty()) {
            dl.ExecuteNonQuery("UPDATE docDocumentCFDiSAT SET ContentHash=? WHERE DocSATID=?",
                               {Variant(QString::fromLatin1(ContentKey(content))), Variant(row.id)});
            continue;
        }
        dl.ExecuteNonQuery("INSERT OR REPLACE INTO " + kUnprovenTable +
                               " (IssuedRow, FilePath, Reason, RecordedOn) VALUES (?, ?, ?, ?)",
                           {Variant(row.id), Variant(QDir::toNativeSeparators(path)), Variant(why), now});
    }
}

QString UnprovenToTell(CorvaneLib& engine) {
    DataLayer& dl = *engine.dataLayer();
    if (engine.GroupID() != 1 || !dl.TableExists(kUnprovenTable)) return QString();
    QStringList lines;
    TransactionScope tx(dl);
    RecordsetPtr rs = dl.GetRecordset("SELECT u.IssuedRow, u.FilePath, u.Reason, s.DocumentID FROM " + kUnprovenTable +
                                          " u LEFT JOIN docDocumentCFDiSAT s ON s.DocSATID = u.IssuedRow WHERE u.ShownOn IS "
                                          "NULL ORDER BY u.IssuedRow",
                                      true);
    for (; !rs->Eof(); rs->MoveNext()) {
        const QString document = rs->Value("DocumentID").text();
        lines << QStringLiteral("«%1»%2: %3.")
                     .arg(rs->Value("FilePath").text(),
                          document.isEmpty() ? QString() : QStringLiteral(" (documento %1)").arg(document),
                          rs->Value("Reason").text());
    }
    dl.Dispose(rs);
    if (lines.isEmpty()) return QString();
    dl.ExecuteNonQuery("UPDATE " + kUnprovenTable + " SET ShownOn=?, ShownBy=? WHERE ShownOn IS NULL",
                       {Variant(DateToSql(corvane::CivilNow())), Variant(int32_t(engine.UserID()))});
    tx.Commit();
    return QStringLiteral("Al actualizarse la base de datos no se pudo comprobar que estos archivos sean el CFDI que se "
                          "timbró o se registró (la versión anterior no guardaba la huella de su contenido):\n\n%1\n\n"
                          "El programa no los toma por esos CFDI: su impresión, «Ver archivo» y «Crear transporte desde "
                          "XML» dicen que no se pueden comprobar. La lista queda en la tabla engStampUnproven y este "
                          "aviso no se repetirá.")
        .arg(lines.join(QLatin1Char('\n')));
}

}  // namespace corvane::IssuedCfdi
