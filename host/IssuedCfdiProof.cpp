// The rows an earlier version listed without the hash of their file: proved by all their file
// states, at the first start of this version and by every reader, or named as files that
// nothing proves; and the waybills of the files it registered, given that file's complement and
// copies of what it states at that first start.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMap>
#include <QRegularExpression>
#include <algorithm>
#include <optional>
#include <tuple>

#include "AddressPlaces.h"
#include "BoxService.h"
#include "CartaPorteText.h"
#include "CfdiComprobante.h"
#include "CorvaneLib.h"
#include "DatabaseFiles.h"
#include "HostDatabase.h"
#include "IssuedCfdi.h"
#include "RowRules.h"
#include "StampedAddresses.h"
#include "XmlDom.h"

namespace corvane::IssuedCfdi {

namespace {

const QString kUnprovenTable = QStringLiteral("engStampUnproven");

// What a named row is (engStampUnproven.Kind): a file nothing proves the CFDI stamped or
// registered; a file that is no longer that CFDI (changed since its hash, or not to be read); a
// stamp whose database says otherwise than its file, which is still its CFDI.
enum class Finding { Unproven = 1, Changed = 2, Differs = 3 };


QString attribute(const XmlNodePtr& node, const char* name) {
    return SatCollapsed(node->getAttribute(QString::fromLatin1(name)).text());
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
// the texts as stored, each place as the one rule of every writer states the copy's code and
// name of it (AddressCatalogue::Stated: a place of Mexico by its SAT key, none written for a
// code "0", one kept without a key by its name, which an earlier version left unwritten; one
// abroad by its name, the state by its key or name), the country by its code.
bool states(const XmlNodePtr& a, const Copy& c) {
    const auto same = [&](const char* name, const QString& stored) { return attribute(a, name) == SatCollapsed(stored); };
    using AddressCatalogue::Place;
    const bool mexico =
        (SatCollapsed(c.pais).isEmpty() ? attribute(a, "Pais") : SatCollapsed(c.pais)) == QLatin1String("MEX");
    const auto place = [&](const char* name, Place p, const QString& name_, const QString& code) {
        const QString v = attribute(a, name);
        const AddressCatalogue::StatedPlace stated = AddressCatalogue::Stated(mexico, p, SatCollapsed(code), SatCollapsed(name_));
        return v == stated.text || (v.isEmpty() && mexico && stated.form == AddressCatalogue::PlaceForm::Name);
    };
    return same("Calle", c.street) && same("NumeroExterior", c.ext) && same("NumeroInterior", c.inner) &&
           same("Referencia", c.reference) && same("CodigoPostal", c.zip) &&
           place("Colonia", Place::Colonia, c.colonia, c.coloniaCode) &&
           place("Localidad", Place::Localidad, c.localidad, c.localidadCode) &&
           place("Municipio", Place::Municipio, c.municipio, c.municipioCode) &&
           place("Estado", Place::Estado, c.estado, c.estadoCode) && (c.pais.trimmed().isEmpty() || same("Pais", c.pais));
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

// Why the addresses of the content's complement are not those its document's stamped
// waybill keeps copies of: each must be one of them as it reads. Empty when they are, or when
// the waybill keeps none.
QString unprovenAddresses(DataLayer& dl, const QByteArray& content, const Variant& documentId, bool fileIsStamp) {
    const QList<Copy> copies = copiesOf(dl, documentId);
    if (copies.isEmpty()) return QString();
    bool hasComplement = false;
    QList<FileAddress> addresses;
    if (!complementAddresses(content, &hasComplement, &addresses) || !hasComplement)
        return QStringLiteral("el archivo no tiene el complemento Carta Porte de la carta porte timbrada de su documento");
    for (const FileAddress& a : addresses) {
        const bool stated = std::any_of(copies.cbegin(), copies.cend(), [&](const Copy& c) { return states(a.node, c); });
        if (!stated)
            return (fileIsStamp ? QStringLiteral("%1 que se timbró (Calle «%2», Código postal «%3») ya no es ninguno de los "
                                                 "que guarda la carta porte de su documento")
                                : QStringLiteral("%1 en el archivo (Calle «%2», Código postal «%3») no es ninguno de los que "
                                                 "dice la carta porte timbrada de su documento"))
                .arg(a.owner, attribute(a.node, "Calle"), attribute(a.node, "CodigoPostal"));
    }
    return QString();
}


XmlNodePtr documentElement(const QString& text, XmlDocumentPtr* keep) {
    *keep = XmlDocument::create();
    if (!(*keep)->loadXML(text)) return nullptr;
    return (*keep)->documentElement();
}

// The file's only element of that local name under `node` (any prefix), or why not.
XmlNodePtr onlyChild(const XmlNodePtr& node, const char* local, int* count) {
    XmlNodePtr found;
    *count = 0;
    for (const auto& c : node->childNodes())
        if (c->isElement() && c->baseName() == QLatin1String(local)) {
            ++*count;
            found = c;
        }
    return *count == 1 ? found : nullptr;
}

const QString kCartaPorteNs = kCartaPorte20Namespace;

// Whether what the content states is what this database stamped (or listed) for the row, read
// from what it keeps of the stamp: the header the row stored, the receptor, the concepts and
// amounts its document's stored lines give (CfdiComprobante::StatedAmounts, the stamp's own
// writing), and the Carta Porte complement its waybill stored and stamped, whose addresses its
// copies state as well. Why not, in the clerk's words; empty when it is.
// Every difference names first what says otherwise now and then "lo que se timbró": what the
// database keeps of the stamp for a file nothing proves yet (the file is what may have changed),
// the file itself when `fileIsStamp` (its hash, written by the stamp, proves it: what changed is
// the database).
QString notAsStamped(DataLayer& dl, const QByteArray& content, int32_t docSatId, bool fileIsStamp = false) {
    QString why;
    if (!HeaderIsRow(dl, content, docSatId, &why)) {
        // Each value named by where it is; a file its stamp's hash proves is that CFDI, and what
        // differs is the list's row.
        static const QString notThis = QStringLiteral("el archivo no es el CFDI de este documento: ");
        if (fileIsStamp && why.startsWith(notThis))
            return QStringLiteral("la lista de CFDI emitidos ya no dice lo que se timbró: ") + why.mid(notThis.size());
        return why;
    }
    RecordsetPtr rs = dl.GetRecordset("SELECT DocumentID, NombreReceptor FROM docDocumentCFDiSAT WHERE DocSATID=?", true,
                                      {Variant(docSatId)});
    const Variant documentId = rs->Eof() ? Variant::Null() : rs->Value("DocumentID");
    const QString nombre = rs->Eof() ? QString() : SatCollapsed(rs->Value("NombreReceptor").text());
    dl.Dispose(rs);
    if (documentId.isNull() || documentId.toLong() <= 0)
        return QStringLiteral("la lista de CFDI emitidos no le da documento: no hay con qué comprobar lo que dice");
    auto xml = XmlDocument::create();
    if (!xml->loadFileContent(content, QString()) || !xml->documentElement())
        return QStringLiteral("el archivo no es un XML que se pueda leer");
    const XmlNodePtr root = xml->documentElement();

    int count = 0;
    const XmlNodePtr receptor = onlyChild(root, "Receptor", &count);
    if (!receptor) return QStringLiteral("el archivo tiene %1 elementos Receptor y un CFDI lleva uno").arg(count);
    if (!nombre.isEmpty() && attribute(receptor, "Nombre") != nombre)
        return QStringLiteral("el nombre de su receptor es %1 y la lista de CFDI emitidos dice «%2»")
            .arg(QuotedOrNothing(attribute(receptor, "Nombre"), true), nombre);
    // As the stamp states it: a transfer's always "P01", an invoice's the one its document stores.
    const bool transfer =
        dl.ExecuteScalar("SELECT COUNT(*) FROM docDocument WHERE DocumentID=? AND DocumentTypeID=44", {documentId})
            .toLong() > 0;
    QString uso = transfer ? QString()
                           : SatCollapsed(dl.Dlookup("ReceptorUsoCFDI", "docDocumentCFD", "DocumentID=?", {documentId}).text());
    if (uso.isEmpty()) uso = QStringLiteral("P01");
    if (attribute(receptor, "UsoCFDI") != uso)
        return QStringLiteral("el uso del CFDI de su receptor es %1 y su documento dice «%2»")
            .arg(QuotedOrNothing(attribute(receptor, "UsoCFDI"), true), uso);

    // The concepts and amounts.
    QString amounts;
    try {
        amounts = CfdiComprobante::StatedAmounts(dl, documentId.toLong());
    } catch (const std::exception& e) {
        return QStringLiteral("sus conceptos no se pueden comparar con las líneas de su documento (%1)")
            .arg(QString::fromUtf8(e.what()));
    }
    XmlDocumentPtr keep;
    const XmlNodePtr written = documentElement(amounts, &keep);
    if (!written) return QStringLiteral("sus conceptos no se pueden comparar con las líneas de su documento");
    for (const char* name : {"SubTotal", "Descuento", "Moneda", "TipoCambio", "Total"}) {
        const Variant f = root->getAttribute(QString::fromLatin1(name));
        const Variant w = written->getAttribute(QString::fromLatin1(name));
        if (f.isNull() != w.isNull() || SatCollapsed(f.text()) != SatCollapsed(w.text())) {
            const QString inFile = QuotedOrNothing(SatCollapsed(f.text()), !f.isNull()),
                          ofLines = QuotedOrNothing(SatCollapsed(w.text()), !w.isNull());
            return fileIsStamp ? QStringLiteral("las líneas de su documento dan a su atributo %1 %2 y lo que se timbró dice %3")
                                     .arg(QLatin1String(name), ofLines, inFile)
                               : QStringLiteral("su atributo %1 dice %2 y lo que se timbró de las líneas de su documento "
                                                "dice %3")
                                     .arg(QLatin1String(name), inFile, ofLines);
        }
    }
    for (const char* name : {"Conceptos", "Impuestos"}) {
        int fileCount = 0, writtenCount = 0;
        const XmlNodePtr f = onlyChild(root, name, &fileCount), w = onlyChild(written, name, &writtenCount);
        if (fileCount != writtenCount)
            return (fileIsStamp ? QStringLiteral("las líneas de su documento dan %3 elementos %2 y lo que se timbró tiene %1")
                                : QStringLiteral("tiene %1 elementos %2 y lo que se timbró de las líneas de su documento, %3"))
                .arg(fileCount)
                .arg(QLatin1String(name))
                .arg(writtenCount);
        if (f && w) {
            if (fileIsStamp) {
                if (const QString d = StatedDifference(w, f, QLatin1String(name)); !d.isEmpty())
                    return QStringLiteral("las líneas de su documento ya no son los conceptos que se timbraron: %1").arg(d);
            } else if (const QString d = StatedDifference(f, w, QLatin1String(name)); !d.isEmpty()) {
                return QStringLiteral("sus conceptos no son las líneas de su documento: %1").arg(d);
            }
        }
    }

    // The complement: its addresses, as its stamped waybill's copies state them, then whole, as
    // the waybill stored and stamped it.
    if (const QString d = unprovenAddresses(dl, content, documentId, fileIsStamp); !d.isEmpty()) return d;
    const QString stored =
        dl.ExecuteScalar("SELECT XMLComplemento FROM docTransport WHERE DocumentID=? AND DeletedOn IS NULL ORDER BY "
                         "TransportID DESC",
                         {documentId})
            .text();
    if (stored.trimmed().isEmpty())
        return QStringLiteral("su documento no tiene carta porte: no hay con qué comprobar su complemento");
    XmlDocumentPtr storedXml;
    const XmlNodePtr wrapper = documentElement(
        QStringLiteral("<c xmlns:cartaporte20=\"%1\">").arg(kCartaPorteNs) + stored + QStringLiteral("</c>"), &storedXml);
    XmlNodePtr stamped;
    for (const XmlNodePtr& c : wrapper ? ChildElements(wrapper) : QList<XmlNodePtr>())
        if (c->isElement(kCartaPorteNs, QLatin1StringView("CartaPorte"))) stamped = c;
    if (!stamped) return QStringLiteral("el complemento que guarda su carta porte no se puede leer");
    XmlNodePtr inFile;
    int complements = 0;
    for (const XmlNodePtr& complemento : ChildElements(root))
        if (complemento->baseName() == QLatin1String("Complemento"))
            for (const XmlNodePtr& c : ChildElements(complemento))
                if (c->isElement(kCartaPorteNs, QLatin1StringView("CartaPorte"))) {
                    inFile = c;
                    ++complements;
                }
    if (complements != 1)
        return complements == 0
                   ? QStringLiteral("el archivo no tiene el complemento Carta Porte de la carta porte timbrada de su documento")
                   : QStringLiteral("el archivo tiene %1 complementos Carta Porte y se timbró uno").arg(complements);
    if (fileIsStamp) {
        if (const QString d = StatedDifference(stamped, inFile, QStringLiteral("CartaPorte")); !d.isEmpty())
            return QStringLiteral("el complemento que guarda la carta porte de su documento ya no es el que se timbró: %1")
                .arg(d);
    } else if (const QString d = StatedDifference(inFile, stamped, QStringLiteral("CartaPorte")); !d.isEmpty()) {
        return QStringLiteral("su complemento Carta Porte no es el de la carta porte timbrada de su documento: %1").arg(d);
    }
    return QString();
}

// One listed row whose file is to be proved by all the database keeps of what was stamped: its
// file read (once, bounded) and proved or not outside any transaction.
struct Earlier {
    int32_t row = 0;
    QString path;
    QByteArray hash;  // of the bytes proved; empty when not proved
    QString why;      // why not
    // A row that kept a hash already (this database's own stamp): whether the hash was given by
    // the weaker proof of an earlier version's first start, not by the stamp's own writing; the
    // hash it kept; and whether its file is that CFDI no longer (changed since, or not to be read).
    bool hashed = false, weak = false;
    QByteArray listed;
    bool changed = false;
};

// The row's file read and proved: by all it states when the row keeps no hash (`listed` null);
// one that keeps a hash is first its file still (the same bytes), then proved by all it states, as
// the CFDI that was stamped when the stamp wrote that hash (not `weak`).
Earlier proveRow(DataLayer& dl, int32_t ownedEntity, int32_t row, const QByteArray* listed = nullptr, bool weak = false) {
    Earlier e{row, FileOfRow(dl, ownedEntity, row), {}, {}};
    if (listed) {
        e.hashed = true;
        e.weak = weak;
        e.listed = *listed;
    }
    if (e.path.isEmpty()) {
        e.why = QStringLiteral("la lista de CFDI emitidos no dice su archivo");
        e.changed = e.hashed;
        return e;
    }
    const FileRead file = ReadIssuedFile(e.path);
    if (!file.problem.isEmpty()) {
        e.why = file.problem;
        e.changed = e.hashed;
        return e;
    }
    e.hash = ContentKey(file.content);
    if (e.hashed && e.hash != e.listed) {
        e.why = QStringLiteral("el archivo ya no es el CFDI que se timbró (su contenido cambió después)");
        e.changed = true;
        return e;
    }
    e.why = notAsStamped(dl, file.content, row, e.hashed && !weak);
    return e;
}

int32_t ownedEntity(DataLayer& dl) {
    const Variant owned = dl.ExecuteScalar(
        "SELECT BusinessEntityID FROM orgBusinessEntity WHERE IsOwned<>0 AND DeletedOn is Null ORDER BY BusinessEntityID");
    return owned.isNull() ? 0 : owned.toLong();
}

QList<int32_t> rowsWithoutHash(DataLayer& dl) {
    QList<int32_t> rows;
    RecordsetPtr rs = dl.GetRecordset("SELECT DocSATID FROM docDocumentCFDiSAT WHERE DeletedOn IS NULL AND "
                                      "IFNULL(TRIM(ContentHash), '')='' ORDER BY DocSATID",
                                      true);
    for (; !rs->Eof(); rs->MoveNext()) rows << int32_t(rs->Value("DocSATID").toLong());
    dl.Dispose(rs);
    return rows;
}

// A listed row with the hash of its file, and what it is.
struct Hashed {
    int32_t row = 0, document = 0, waybill = 0;
    QByteArray hash;
    bool own = false;   // this database's own stamp of its document, not a file registered from the folder
    bool weak = false;  // listed before the first start that gave the earlier rows their hash did
};

// The live rows that keep the hash of their file. An own stamp listed before the schema step
// that gave the earlier rows their hash had none of its own: that step's proof gave it.
QList<Hashed> hashedRows(DataLayer& dl) {
    QList<Hashed> out;
    const Variant hashesGiven = dl.ExecuteScalar("SELECT AppliedOn FROM engSchemaVersion WHERE Version=?",
                                                 {Variant(int32_t(HostDatabase::kStampHashesVersion))});
    RecordsetPtr rs = dl.GetRecordset(
        "SELECT s.DocSATID, IFNULL(s.DocumentID, 0) AS DocumentID, s.XMLFileName, s.ContentHash, s.CreatedOn, (SELECT "
        "MAX(t.TransportID) FROM docTransport t WHERE t.DocumentID = s.DocumentID AND t.DeletedOn IS NULL) AS TransportID "
        "FROM docDocumentCFDiSAT s WHERE s.DeletedOn IS NULL AND IFNULL(TRIM(s.ContentHash), '')<>'' ORDER BY s.DocSATID",
        true);
    for (; !rs->Eof(); rs->MoveNext()) {
        Hashed h;
        h.row = rs->Value("DocSATID").toLong();
        h.document = rs->Value("DocumentID").toLong();
        h.waybill = rs->Value("TransportID").isNull() ? 0 : rs->Value("TransportID").toLong();
        h.hash = rs->Value("ContentHash").text().trimmed().toLatin1();
        h.own = IsOwnStampName(rs->Value("XMLFileName").text(), h.document);
        const QString created = rs->Value("CreatedOn").text();
        h.weak = h.own && (hashesGiven.isNull() || created.isEmpty() || created <= hashesGiven.text());
        out << h;
    }
    dl.Dispose(rs);
    return out;
}

// A stamped waybill of a registered file and what its file states of it (ReadStatedFile).
struct StatedWaybill : StatedFile {
    int32_t row = 0, waybill = 0;
    QString why;  // why the file cannot give the waybill its copies; empty when it can
};

// The stamped waybills of documents whose CFDI is a file registered from the folder, known by its
// hash (of which an earlier version made the waybill, or for which a clerk made it): each file
// read once, no further than any CFDI measures, for what it states of their addresses. A file
// this start read already and proved the row's (`given`, by the row's hash then) is not read
// again.
QList<StatedWaybill> readStatedWaybills(DataLayer& dl, int32_t owned, const QList<Hashed>& hashed,
                                        const QHash<int32_t, StatedFile>& given) {
    QList<StatedWaybill> out;
    if (!StampedAddresses::Kept(dl)) return out;
    for (const Hashed& h : hashed) {
        if (h.own || h.waybill == 0) continue;
        StatedWaybill w;
        if (const auto it = given.constFind(h.row); it != given.cend() && it->hash == h.hash) {
            static_cast<StatedFile&>(w) = *it;
            w.row = h.row;
            w.waybill = h.waybill;
            out << w;
            continue;
        }
        w.row = h.row;
        w.waybill = h.waybill;
        w.path = FileOfRow(dl, owned, h.row);
        const FileRead file = w.path.isEmpty() ? FileRead{} : ReadIssuedFile(w.path);
        if (w.path.isEmpty()) w.why = QStringLiteral("la lista de CFDI emitidos no dice su archivo");
        else if (!file.problem.isEmpty()) w.why = file.problem;
        else if (ContentKey(file.content) != h.hash)
            w.why = QStringLiteral("el archivo ya no es el CFDI que se registró (su contenido cambió después)");
        else {
            auto xml = XmlDocument::create();
            xml->setKeepSource(true);  // for the complement's own text
            if (!xml->loadFileContent(file.content, QString()) || !ReadStatedFile(*xml, &w))
                w.why = QStringLiteral("el archivo no es un XML que se pueda leer");
        }
        out << w;
    }
    return out;
}

// A copy's columns as the file's address states them: the texts as the file has them; a place
// as stored where the file states its stored key, else the key or the name the file states,
// told apart by the one rule of every writer (AddressCatalogue::FormOf), a name kept whole;
// nothing the file does not state.
void restate(DataLayer& dl, const QMap<QString, QString>& file, QMap<QString, Variant>& copy) {
    // Names as texts made once (QStringLiteral): a start restates every copy of every waybill.
    const auto text = [&](const QString& column, const QString& name) {
        const QString v = file.value(name);
        copy[column] = v.isEmpty() ? Variant::Null() : Variant(v);
    };
    text(QStringLiteral("Street"), QStringLiteral("Calle"));
    text(QStringLiteral("ExtNumber"), QStringLiteral("NumeroExterior"));
    text(QStringLiteral("IntNumber"), QStringLiteral("NumeroInterior"));
    text(QStringLiteral("Comments"), QStringLiteral("Referencia"));
    text(QStringLiteral("ZipCode"), QStringLiteral("CodigoPostal"));
    const QString pais = file.value(QStringLiteral("Pais"));
    // The country whose list of states tells a state's key from its name.
    const int32_t countryId =
        pais == QLatin1String("MEX") ? 412
        : pais.isEmpty()             ? 0
                                     : int32_t(dl.Dlookup("CountryID", "engRefCountry", "ISO3=?", {Variant(pais)}).toLong());
    using AddressCatalogue::Place;
    const auto place = [&](const QString& nameColumn, const QString& codeColumn, const QString& attributeName, Place p) {
        const QString v = file.value(attributeName);
        Variant& name = copy[nameColumn];
        Variant& code = copy[codeColumn];
        const QString storedCode = SatCollapsed(code.text());
        if (v.isEmpty()) {
            name = Variant::Null();
            if (storedCode != QLatin1String("0")) code = Variant::Null();  // "0": no code at this level
        } else if (AddressCatalogue::FormOf(dl, countryId, p, v) == AddressCatalogue::PlaceForm::Key) {
            // The stored name goes with the stored key only.
            if (v != storedCode) {
                code = Variant(v);
                name = Variant::Null();
            }
        } else {
            // A name, whole as the file states it: never a code, nor a stored one cut short.
            name = Variant(v);
            code = Variant::Null();
        }
    };
    place(QStringLiteral("City"), QStringLiteral("CityCode"), QStringLiteral("Colonia"), Place::Colonia);
    place(QStringLiteral("Region"), QStringLiteral("ProvinceCode"), QStringLiteral("Localidad"), Place::Localidad);
    place(QStringLiteral("Municipality"), QStringLiteral("MunicipalityCode"), QStringLiteral("Municipio"), Place::Municipio);
    place(QStringLiteral("StateProvince"), QStringLiteral("StateProvinceCode"), QStringLiteral("Estado"), Place::Estado);
    if (SatCollapsed(copy.value(QStringLiteral("CountryCode")).text()) != pais) {
        copy[QStringLiteral("CountryCode")] = pais.isEmpty() ? Variant::Null() : Variant(pais);
        copy[QStringLiteral("CountryID")] = Variant::Null();
    }
}

// The copies of its addresses the waybill keeps, each row by its key.
QHash<int32_t, QMap<QString, Variant>> copiesOfWaybill(DataLayer& dl, int32_t waybill) {
    QHash<int32_t, QMap<QString, Variant>> out;
    const QStringList columns = dl.TableColumns(QStringLiteral("orgAddressDetail"));
    RecordsetPtr rs = dl.GetRecordset("SELECT * FROM orgAddressDetail WHERE " + StampedAddresses::kWaybillColumn + "=?", true,
                                      {Variant(waybill)});
    for (; !rs->Eof(); rs->MoveNext()) {
        QMap<QString, Variant> row;
        for (int i = 0; i < columns.size(); ++i) row.insert(columns[i], rs->Fields(i).Value());
        out.insert(int32_t(rs->Value("AddressDetailID").toLong()), std::move(row));
    }
    dl.Dispose(rs);
    return out;
}

// Gives the waybill copies that state what its file states, each location and figure paired
// with the file's in order and of the same type; why it cannot, naming the waybill, in which
// case nothing of it is changed. In the upgrade's transaction, with the rules off.
QString stateFileAddresses(DataLayer& dl, const StatedWaybill& w) {
    struct Part {
        QString table, key;
        int32_t id = 0, address = 0;
        bool catalogue = false;  // a location reading a catalogue location's address
        QString what;            // "la ubicación 2", "la figura 1"
        const StatedParty* file = nullptr;
    };
    QList<Part> parts;
    const auto pair = [&](const QString& table, const QString& key, const char* tipoColumn, const char* extra,
                          const QList<StatedParty>& stated, const char* one, const char* many) -> QString {
        RecordsetPtr rs = dl.GetRecordset(QStringLiteral("SELECT %1, %2, IFNULL(AddressDetailID, 0) AS Address, %3 AS Extra "
                                                         "FROM %4 WHERE TransportID=? ORDER BY %1")
                                              .arg(key, QLatin1String(tipoColumn), QLatin1String(extra), table),
                                          true, {Variant(w.waybill)});
        QList<Part> found;
        QStringList tipos;
        for (; !rs->Eof(); rs->MoveNext()) {
            found << Part{table, key, int32_t(rs->Value(key).toLong()), int32_t(rs->Value("Address").toLong()),
                          !rs->Value("Extra").isNull() && rs->Value("Extra").toLong() > 0, QString(), nullptr};
            tipos << SatCollapsed(rs->Value(QLatin1String(tipoColumn)).text());
        }
        dl.Dispose(rs);
        if (found.size() != stated.size())
            return QStringLiteral("tiene %1 %2 y el archivo %3")
                .arg(found.size())
                .arg(QLatin1String(many))
                .arg(stated.size());
        for (int i = 0; i < found.size(); ++i) {
            // A figure's type "01" is the stored 1.
            const auto number = [](const QString& t) {
                bool ok = false;
                const int n = t.toInt(&ok);
                return ok ? QString::number(n) : t.toLower();
            };
            found[i].what = QStringLiteral("%1 %2").arg(QLatin1String(one)).arg(i + 1);
            if (number(tipos[i]) != number(stated[i].tipo))
                return QStringLiteral("%1 es de tipo «%2» y en el archivo de tipo «%3»")
                    .arg(found[i].what, tipos[i], stated[i].tipo);
            found[i].file = &stated[i];
        }
        parts << found;
        return QString();
    };
    QString why = pair(QStringLiteral("docTransportUbicacion"), QStringLiteral("TransportUbicacionID"), "TipoUbicacion",
                       "UbicacionID", w.locations, "la ubicación", "ubicaciones");
    if (why.isEmpty())
        why = pair(QStringLiteral("docTransportFigura"), QStringLiteral("TransportFiguraID"), "TipoFigura", "NULL", w.figures,
                   "la figura", "figuras");
    // What each copy is to state, and the rows that name none any more; checked whole first.
    // Each with the copy as stored: one that states the file already is not written again.
    struct Restated {
        const Part* p;
        QMap<QString, Variant> row, stored;
    };
    QList<Restated> restated;
    QList<const Part*> cleared;
    // The waybill's copies, all in one reading.
    const QHash<int32_t, QMap<QString, Variant>> copies = why.isEmpty() ? copiesOfWaybill(dl, w.waybill)
                                                                         : QHash<int32_t, QMap<QString, Variant>>();
    for (const Part& p : parts) {
        if (!why.isEmpty()) break;
        const bool copy = p.address > 0 && copies.contains(p.address);
        if (p.file->domicilio) {
            if (!copy) why = QStringLiteral("%1 tiene domicilio en el archivo y no en la carta porte").arg(p.what);
            else {
                QMap<QString, Variant> row = copies.value(p.address);
                const QMap<QString, Variant> stored = row;
                restate(dl, *p.file->domicilio, row);
                restated.push_back({&p, std::move(row), stored});
            }
        } else if (p.address > 0) {
            // Without an address of its own, a location would read its catalogue location's.
            if (p.catalogue) why = QStringLiteral("%1 no tiene domicilio en el archivo y en la carta porte lee el de su "
                                                  "ubicación del catálogo")
                                       .arg(p.what);
            else cleared << &p;
        }
    }
    if (!why.isEmpty())
        return QStringLiteral("la carta porte %1 no pudo quedar con los domicilios que dice este archivo, su CFDI: %2; "
                              "sus copias son las de los domicilios guardados")
            .arg(w.waybill)
            .arg(why);
    // A copy several of the waybill's rows named, which the file gives different addresses, is
    // one copy for each.
    QHash<int32_t, QMap<QString, Variant>> written;
    for (const auto& [p, row, stored] : restated) {
        int32_t target = p->address;
        if (const auto it = written.constFind(p->address); it != written.cend() && *it != row) {
            QStringList columns, marks;
            Params values;
            for (auto c = row.cbegin(); c != row.cend(); ++c) {
                if (c.key().compare(QLatin1String("AddressDetailID"), Qt::CaseInsensitive) == 0) continue;
                columns << "[" + c.key() + "]";
                marks << QStringLiteral("?");
                values.push_back(c.value());
            }
            dl.ExecuteNonQuery("INSERT INTO orgAddressDetail (" + columns.join(", ") + ") VALUES (" + marks.join(", ") + ")",
                               values);
            target = dl.ExecuteScalar("SELECT last_insert_rowid()").toLong();
            dl.ExecuteNonQuery(QStringLiteral("UPDATE %1 SET AddressDetailID=? WHERE %2=?").arg(p->table, p->key),
                               {Variant(target), Variant(p->id)});
            continue;
        }
        const bool same = written.contains(p->address) || row == stored;  // what the copy holds already
        written.insert(p->address, row);
        if (same) continue;
        QStringList sets;
        Params values;
        for (auto c = row.cbegin(); c != row.cend(); ++c) {
            if (c.key().compare(QLatin1String("AddressDetailID"), Qt::CaseInsensitive) == 0) continue;
            sets << "[" + c.key() + "]=?";
            values.push_back(c.value());
        }
        values.push_back(Variant(target));
        dl.ExecuteNonQuery("UPDATE orgAddressDetail SET " + sets.join(", ") + " WHERE AddressDetailID=?", values);
    }
    for (const Part* p : cleared)
        dl.ExecuteNonQuery(QStringLiteral("UPDATE %1 SET AddressDetailID=NULL WHERE %2=?").arg(p->table, p->key),
                           {Variant(p->id)});
    // A copy no row of its waybill names any more is no copy of anything it states: there is
    // none when every copy is one a row named and still names.
    bool unnamed = !cleared.isEmpty();
    for (auto c = copies.cbegin(); c != copies.cend() && !unnamed; ++c)
        unnamed = std::none_of(parts.cbegin(), parts.cend(), [&](const Part& p) { return p.address == c.key(); });
    if (unnamed)
        dl.ExecuteNonQuery("DELETE FROM orgAddressDetail WHERE " + StampedAddresses::kWaybillColumn +
                               "=? AND AddressDetailID NOT IN (SELECT AddressDetailID FROM docTransportUbicacion WHERE "
                               "TransportID=? AND AddressDetailID IS NOT NULL UNION SELECT AddressDetailID FROM "
                               "docTransportFigura WHERE TransportID=? AND AddressDetailID IS NOT NULL)",
                           {Variant(w.waybill), Variant(w.waybill), Variant(w.waybill)});
    return QString();
}

}  // namespace

QString NotAsStamped(DataLayer& dl, const QByteArray& content, int32_t docSatId) {
    return notAsStamped(dl, content, docSatId);
}

struct EarlierProofs::Rows : QList<Earlier> {
    QList<StatedWaybill> waybills;
    // The rows whose file is not (or no longer) what proves their CFDI, by what it is: a module's
    // note of one goes under that, not under what its database says.
    QHash<int32_t, int> fileFindings;
};

EarlierProofs::EarlierProofs() : rows(std::make_shared<Rows>()) {}

namespace {

// Names the row, with why and what kind of finding it is, to be told once to an administrator; a
// row named already and not told yet keeps its other reasons, and its file's kind of finding over
// what its database says (a file that is not its CFDI is what matters of it).
void name(DataLayer& dl, int32_t row, const QString& path, const QString& why, Finding kind, const Variant& now) {
    RecordsetPtr rs = dl.GetRecordset("SELECT IFNULL(Reason, '') AS Reason, Kind FROM " + kUnprovenTable +
                                          " WHERE IssuedRow=? AND ShownOn IS NULL",
                                      true, {Variant(row)});
    const QString before = rs->Eof() ? QString() : rs->Value("Reason").text();
    const int beforeKind = rs->Eof() || rs->Value("Kind").isNull() ? 0 : int(rs->Value("Kind").toLong());
    dl.Dispose(rs);
    const QString reason = before.isEmpty() || before == why || before.contains(why) ? (before.isEmpty() ? why : before)
                                                                                      : before + QStringLiteral("; ") + why;
    const int stored = beforeKind != 0 && beforeKind != int(Finding::Differs) ? beforeKind : int(kind);
    dl.ExecuteNonQuery("INSERT OR REPLACE INTO " + kUnprovenTable +
                           " (IssuedRow, FilePath, Reason, RecordedOn, Kind) VALUES (?, ?, ?, ?, ?)",
                       {Variant(row), Variant(QDir::toNativeSeparators(path)), Variant(reason), now, Variant(int32_t(stored))});
}

const QString kLevelTable = QStringLiteral("engStampProofLevel");

}  // namespace

EarlierProofs ReadEarlierRows(DataLayer& dl, const QHash<int32_t, StatedFile>& given) {
    EarlierProofs out;
    const int32_t owned = ownedEntity(dl);
    for (int32_t row : rowsWithoutHash(dl)) {
        out.rows->push_back(proveRow(dl, owned, row));
        if (!out.rows->last().why.isEmpty()) out.rows->fileFindings.insert(row, int(Finding::Unproven));
    }
    const QList<Hashed> hashed = hashedRows(dl);
    for (const Hashed& h : hashed) {
        if (!h.own) continue;
        out.rows->push_back(proveRow(dl, owned, h.row, &h.hash, h.weak));
        if (out.rows->last().changed) out.rows->fileFindings.insert(h.row, int(Finding::Changed));
    }
    out.rows->waybills = readStatedWaybills(dl, owned, hashed, given);
    for (const StatedWaybill& w : out.rows->waybills)
        if (!w.why.isEmpty()) out.rows->fileFindings.insert(w.row, int(Finding::Changed));
    return out;
}

void ProveEarlierRows(DataLayer& dl, const EarlierProofs& read, const QList<IssuedNote>& notes) {
    const int32_t owned = ownedEntity(dl);
    const Variant now(DateToSql(corvane::CivilNow()));
    for (int32_t row : rowsWithoutHash(dl)) {
        // Read before the transaction as a rule; a row listed meanwhile is read now.
        const auto it = std::find_if(read.rows->cbegin(), read.rows->cend(),
                                     [&](const Earlier& e) { return e.row == row && !e.hashed; });
        const Earlier e = it != read.rows->cend() ? *it : proveRow(dl, owned, row);
        if (e.why.isEmpty()) {
            dl.ExecuteNonQuery("UPDATE docDocumentCFDiSAT SET ContentHash=? WHERE DocSATID=?",
                               {Variant(QString::fromLatin1(e.hash)), Variant(row)});
            continue;
        }
        name(dl, row, e.path, e.why, Finding::Unproven, now);
    }
    // The own stamps that kept a hash, proved again by all the database keeps of what was
    // stamped. One whose file is no longer the CFDI its hash names (changed since, or not to be
    // read) is named so, as a registered file's is. One whose hash an earlier version's weaker
    // proof gave keeps it no longer when its file states otherwise: nothing proves its file the
    // stamp's. One whose stamp wrote it keeps it (its file is what was stamped), and what the
    // database says otherwise is named.
    for (const Earlier& e : *read.rows) {
        if (!e.hashed || e.why.isEmpty()) continue;
        const QString stored =
            dl.ExecuteScalar("SELECT IFNULL(TRIM(ContentHash), '') FROM docDocumentCFDiSAT WHERE DocSATID=? AND DeletedOn IS NULL",
                             {Variant(e.row)})
                .text();
        if (stored != QString::fromLatin1(e.listed)) continue;  // listed anew, or changed, meanwhile
        if (e.changed) {
            name(dl, e.row, e.path, e.why, Finding::Changed, now);
        } else if (e.weak) {
            dl.ExecuteNonQuery("UPDATE docDocumentCFDiSAT SET ContentHash=NULL WHERE DocSATID=?", {Variant(e.row)});
            name(dl, e.row, e.path, e.why, Finding::Unproven, now);
        } else {
            name(dl, e.row, e.path, QStringLiteral("lo que guarda la base de datos ya no es lo que se timbró: ") + e.why,
                 Finding::Differs, now);
        }
    }
    // The waybills of registered files proved by their hash state what their file states: the
    // file's own text of its complement (which "Visualizar XML" and the print of a stamped
    // waybill state), and copies of its addresses; one whose copies cannot is named with its file.
    for (const StatedWaybill& w : read.rows->waybills) {
        if (w.why.isEmpty() && !w.complement.isEmpty() && !w.complementStored)
            dl.ExecuteNonQuery("UPDATE docTransport SET XMLComplemento=? WHERE TransportID=?",
                               {Variant::Utf8(w.complement), Variant(w.waybill)});
        const QString why = w.why.isEmpty()
                                ? stateFileAddresses(dl, w)
                                : QStringLiteral("la carta porte %1 no pudo quedar con los domicilios que dice su CFDI: %2; "
                                                 "sus copias son las de los domicilios guardados")
                                      .arg(w.waybill)
                                      .arg(w.why);
        if (!why.isEmpty()) name(dl, w.row, w.path, why, w.why.isEmpty() ? Finding::Differs : Finding::Changed, now);
    }
    // A module's note is of what its database keeps, unless the row's file is what is wrong.
    for (const IssuedNote& n : notes)
        name(dl, n.row, n.path, n.reason, Finding(read.rows->fileFindings.value(n.row, int(Finding::Differs))), now);
}

bool ProofDue(DataLayer& dl) {
    return dl.ExecuteScalar("SELECT IFNULL(MAX(Level), 0) FROM " + kLevelTable).toLong() < kProofLevel;
}

void BringToFiles(DataLayer& dl, const QList<IssuedNote>& notes, const QHash<int32_t, StatedFile>& given) {
    // Every file is read before the transaction takes the write lock: other sessions wait for
    // none of them.
    const EarlierProofs read = ReadEarlierRows(dl, given);
    TransactionScope tx(dl);
    if (!ProofDue(dl)) return;  // another process starting on the same file did it meanwhile
    RowRules::WithoutRules(dl, [&] {
        ProveEarlierRows(dl, read, notes);
        dl.ExecuteNonQuery("DELETE FROM " + kLevelTable);
        dl.ExecuteNonQuery("INSERT INTO " + kLevelTable + " (Level, ReachedOn) VALUES (?, ?)",
                           {Variant(int32_t(kProofLevel)), Variant(DateToSql(corvane::CivilNow()))});
    }, RowRules::RulesOff::Switched);
    tx.Commit();
}

UnprovenNote UnprovenNoteOf(CorvaneLib& engine) {
    UnprovenNote note;
    DataLayer& dl = *engine.dataLayer();
    if (engine.GroupID() != 1 || !dl.TableExists(kUnprovenTable)) return note;
    // Each finding under what it is; one named before its kind was kept is, by its row: a row
    // without its file's hash is a file nothing proves, one with it a file proved whose database
    // says otherwise.
    QMap<int, QStringList> listed;
    RecordsetPtr rs = dl.GetRecordset("SELECT u.IssuedRow, u.FilePath, IFNULL(u.Reason, '') AS Reason, CAST(IFNULL(u.RecordedOn, "
                                      "'') AS TEXT) AS Recorded, u.Kind, s.DocumentID, IFNULL(TRIM(s.ContentHash), '') AS "
                                      "Hash FROM " +
                                          kUnprovenTable +
                                          " u LEFT JOIN docDocumentCFDiSAT s ON s.DocSATID = u.IssuedRow WHERE u.ShownOn IS "
                                          "NULL ORDER BY u.IssuedRow",
                                      true);
    for (; !rs->Eof(); rs->MoveNext()) {
        const QString document = rs->Value("DocumentID").text();
        const int kind = !rs->Value("Kind").isNull()             ? int(rs->Value("Kind").toLong())
                         : rs->Value("Hash").text().isEmpty() ? int(Finding::Unproven)
                                                                : int(Finding::Differs);
        listed[kind] << QStringLiteral("«%1»%2: %3.")
                            .arg(rs->Value("FilePath").text(),
                                 document.isEmpty() ? QString() : QStringLiteral(" (documento %1)").arg(document),
                                 rs->Value("Reason").text());
        note.rows << UnprovenNote::Finding{int32_t(rs->Value("IssuedRow").toLong()), rs->Value("Reason").text(),
                                           rs->Value("Recorded").text()};
    }
    dl.Dispose(rs);
    if (note.rows.isEmpty()) return note;
    const auto list = [&](Finding kind) { return listed.value(int(kind)).join(QLatin1Char('\n')); };
    QStringList parts;
    if (listed.contains(int(Finding::Unproven)))
        parts << QStringLiteral("Al actualizarse la base de datos no se pudo comprobar que estos archivos sean el CFDI que "
                                "se timbró o se registró (una versión anterior no guardaba la huella de su contenido, o se la dio sin "
                                "comprobar todo lo que dicen):\n\n%1"
                                "\n\nEl programa no los toma por esos CFDI: su impresión, «Ver archivo» y «Crear transporte "
                                "desde XML» dicen que no se pueden comprobar.")
                     .arg(list(Finding::Unproven));
    const QString compared = QStringLiteral("Al actualizarse la base de datos se comparó cada CFDI timbrado o registrado con su "
                                            "archivo. ");
    if (listed.contains(int(Finding::Changed)))
        parts << compared +
                     QStringLiteral("Estos archivos ya no son el CFDI que se timbró o se registró (se cambiaron después, o no "
                                    "se pueden leer):\n\n%1"
                                    "\n\nEl programa no los toma por esos CFDI: su impresión, «Ver archivo» y «Crear "
                                    "transporte desde XML» dicen por qué.")
                         .arg(list(Finding::Changed));
    if (listed.contains(int(Finding::Differs)))
        parts << (listed.contains(int(Finding::Changed)) ? QString() : compared) +
                     QStringLiteral("Lo que guardaba la base de datos de estos no era lo que dice su archivo, que sigue "
                                    "siendo su CFDI (cada uno dice si se hizo de nuevo de su archivo o si sigue como "
                                    "estaba):\n\n%1")
                         .arg(list(Finding::Differs));
    note.text = parts.join(QStringLiteral("\n\n")) +
                QStringLiteral("\n\nLa lista queda en la tabla engStampUnproven y este aviso no se repetirá.");
    return note;
}

void MarkTold(CorvaneLib& engine, const UnprovenNote& note) {
    if (note.rows.isEmpty()) return;
    DataLayer& dl = *engine.dataLayer();
    const Variant now(DateToSql(corvane::CivilNow())), by(int32_t(engine.UserID()));
    TransactionScope tx(dl);
    for (const UnprovenNote::Finding& f : note.rows)
        dl.ExecuteNonQuery("UPDATE " + kUnprovenTable +
                               " SET ShownOn=?, ShownBy=? WHERE IssuedRow=? AND ShownOn IS NULL AND IFNULL(Reason, '')=? AND "
                               "CAST(IFNULL(RecordedOn, '') AS TEXT)=?",
                           {now, by, Variant(f.row), Variant(f.reason), Variant(f.recordedOn)});
    tx.Commit();
}

QString UnprovenToTell(CorvaneLib& engine) {
    const UnprovenNote note = UnprovenNoteOf(engine);
    if (note.text.isEmpty()) return QString();
    Boxes::MsgBox(note.text, vb::Information, QStringLiteral("CFDI emitidos"));
    // Only now: a start that ends while the box is up tells it again.
    MarkTold(engine, note);
    return note.text;
}

void TellNotBrought(CorvaneLib& engine, const QString& cause) {
    if (engine.GroupID() != 1) return;
    Boxes::MsgBox(QStringLiteral("Al iniciar, el programa debía comparar cada CFDI timbrado o registrado con su archivo, "
                                 "como lo pide la actualización de la base de datos, y no pudo hacerlo:\n\n%1\n\nLa "
                                 "comparación queda pendiente: el programa la hará de nuevo al siguiente inicio.")
                      .arg(InPlaceOfNothingSaved(cause, QStringLiteral("la comparación no terminó"))),
                  vb::Exclamation, QStringLiteral("CFDI emitidos"));
}

}  // namespace corvane::IssuedCfdi
