// What a migrated document takes first: header, origin, destination, goods lines
// and their identification guides.
#include <QLocale>

#include "CfdiReaders.h"
#include "Migration.h"
#include "MigrationMap.h"
#include "StoredMarks.h"
#include "StoredValues.h"
#include "clsCartaPorte.h"

namespace transport::migration {

using corvane::Variant;

namespace {

// The header.
const MappingTable& encabezado() {
    // Built once on first use and shared by every document of the run; the lambdas write only
    // through the Target, so the table holds no per-document state.
    static const MappingTable table = {
        Column("docDocument", "DateDocument", "DocumentID=", Owner::Document, As::RequiredDate,
               [](Target& t, const Variant& v) { t.doc->Fecha = v.toDate(); }),
        // Without a stored value the transport is national: an empty text would be saved
        // as international, with no country to go with it.
        Addenda("TranspInternac", Owner::Document, As::Text,
                [](Target& t, const Variant& v) { t.doc->TranspInternac = v.text(); }, "No"),
        Addenda("EntradaSalidaMerc", Owner::Document, As::Text,
                [](Target& t, const Variant& v) { t.doc->EntradaSalidaMerc = v.text(); }),
        Constant(Variant(true), [](Target& t, const Variant& v) { t.doc->Autotransporte = v.toBool(); }),
        Constant(Variant("Documento migrado"), [](Target& t, const Variant& v) { t.doc->Descripcion = v.text(); }),
        Constant(Variant("01"), [](Target& t, const Variant& v) { t.doc->ViaEntradaSalida = v.text(); }),
        Addenda("PaisOrigenDestinoID", Owner::Document, As::Long,
                [](Target& t, const Variant& v) { t.doc->PaisOrigenDestinoID = v.toLong(); }),
    };
    return table;
}

// The way of transport of a location: the first mode the document uses.
int32_t tipoTransporte(const clsCartaPorte& doc) {
    // The header table always sets Autotransporte to true, and fill runs MigrarEncabezado before
    // either MigrarUbicacion, so a migrated location gets 1 here; the later branches apply only to
    // a document whose road flag is off.
    if (doc.Autotransporte) return 1;
    if (doc.TransporteMaritimo) return 2;
    if (doc.TransporteAereo) return 3;
    return 4;
}

// The entity's address of the stored type: its main one, else any; 0 without a type.
int32_t direccionDelTipo(MigrationRun& run, int32_t entity, int32_t addressType) {
    // A stored address type of 0 or less yields no address rather than an arbitrary one of the
    // entity.
    if (addressType <= 0) return 0;
    corvane::CorvaneLib& engine = run.engine();
    const QString tail = QString::number(entity) + " AND AddressTypeID=" + QString::number(addressType);
    const QString field = "orgAddress.AddressDetailID (BusinessEntityID=" + QString::number(entity) + ")";
    // The main live address of that type is tried first; the tail fixes both the entity and the
    // type, e.g. entity 40 and type 2 give "BusinessEntityID=40 AND AddressTypeID=2".
    int32_t id = ReadWhole(engine.DlookupValue("AddressDetailID", "orgAddress",
                                               "DeletedOn is Null AND IsMainAddress<>0 AND BusinessEntityID=" + tail),
                           field);
    // When the main-address lookup yields 0, any live address of the same entity and type is taken
    // instead; both lookups report under the same field name.
    if (id == 0)
        id = ReadWhole(engine.DlookupValue("AddressDetailID", "orgAddress", "DeletedOn is Null AND  BusinessEntityID=" + tail),
                       field);
    return id;
}

// Fills the location's address from its AddressDetailID; the origin takes its country code from
// the address row and the destination from the catalogue.
void domicilio(Target& t, CountryCodeFrom code) {
    clsUbicacion& u = *t.ubicacion;
    // The fiscal residence follows the address's country only when ReadAddress reports success.
    if (ReadAddress(*t.run, u.AddressDetailID, *u.Domicilio(), code)) u.ResidenciaFiscal = u.Domicilio()->CountryCode;
    // A location whose address gave no country is still saved with a fiscal residence, "MEX".
    if (u.ResidenciaFiscal.isEmpty()) u.ResidenciaFiscal = "MEX";
}

// Origin and destination; the date reference is read before the
// location is added, and gives no location when it is empty.
MappingTable ubicacion(bool destino) {
    // Entries run in table order, and later ones depend on earlier ones: the entity ID is set
    // before the address type is resolved and before the entity's name and RFC columns are read by
    // Owner::Entity.
    MappingTable table = {
        Constant(Variant(destino ? "Destino" : "Origen"),
                 [](Target& t, const Variant& v) { t.ubicacion->TipoUbicacion = v.text(); }),
        Constant(Variant(int16_t(destino ? 1 : 0)),
                 [](Target& t, const Variant& v) { t.ubicacion->TipoUbicacionID = v.toInteger(); }),
        Addenda(destino ? "FechaHoraLlegada" : "FechaHoraSalida", Owner::Document, As::DateTime,
                [](Target& t, const Variant& v) { t.ubicacion->FechaHoraSalidaLlegada = v.toDate(); }),
        Derived([](Target& t, const Variant&) { t.ubicacion->TipoTransporteID = tipoTransporte(*t.doc); }),
        Addenda(destino ? "CartaPorte_DestinatarioID" : "CartaPorte_RemitenteID", Owner::Document, As::Long,
                [](Target& t, const Variant& v) { t.ids.Entity = t.ubicacion->BusinessEntityID = v.toLong(); }),
        Addenda(destino ? "CartaPorte_TipoDomicilioDestinoID" : "CartaPorte_TipoDomicilioOrigenID", Owner::Document,
                As::Long,
                [](Target& t, const Variant& v) {
                    // Uses t.ids.Entity set by the preceding entry; placed before it, the lookup
                    // would run with entity 0 and find no address.
                    t.ubicacion->AddressDetailID = direccionDelTipo(*t.run, t.ids.Entity, v.toLong());
                }),
        Column("orgBusinessEntity", "OfficialName", "BusinessEntityID=", Owner::Entity, As::Text,
               [](Target& t, const Variant& v) { t.ubicacion->UbicacionNombre = v.text(); }),
        Column("orgBusinessEntity", "OfficialName", "BusinessEntityID=", Owner::Entity, As::Text,
               [](Target& t, const Variant& v) { t.ubicacion->NombreRemitenteDestinatario = v.text(); }),
        Column("orgBusinessEntityMainInfo", "OfficialNumber", "BusinessEntityID=", Owner::Entity, As::Text,
               [](Target& t, const Variant& v) { t.ubicacion->RFCRemitenteDestinatario = v.text(); }),
        destino ? Derived([](Target& t, const Variant&) { domicilio(t, CountryCodeFrom::Catalogue); })
                : Derived([](Target& t, const Variant&) { domicilio(t, CountryCodeFrom::Row); }),
    };
    // Only the destination carries the distance travelled, held to the SAT type of
    // DistanciaRecorrida.
    if (destino)
        table.push_back(Addenda("TotalDistRec", Owner::Document, As::Double,
                                [](Target& t, const Variant& v) { t.ubicacion->DistanciaRecorrida = v.toDouble(); })
                            .Sat("DistanciaRecorrida"));
    return table;
}

// One goods line from a consignment-note line of the document.
const MappingTable& mercancia() {
    // ProductID is read from the row before the Owner::Product columns and addenda, since it sets
    // t.ids.Product, which those entries use as their owner; Owner::Line entries use t.ids.Line
    // set by the caller.
    static const MappingTable table = {
        RowField("Quantity", As::Double, [](Target& t, const Variant& v) { t.mercancia->Cantidad = v.toDouble(); })
            .Sat("Cantidad"),
        RowField("ProductID", As::Long,
                 [](Target& t, const Variant& v) { t.ids.Product = t.mercancia->ProductID = v.toLong(); }),
        RowField("ProductKey", As::Text, [](Target& t, const Variant& v) { t.mercancia->ProductKey = v.text(); }),
        RowField("Description", As::Text, [](Target& t, const Variant& v) { t.mercancia->Descripcion = v.text(); })
            .Sat("Descripcion"),
        Column("orgProduct", "Unit", "ProductID=", Owner::Product, As::Text,
               [](Target& t, const Variant& v) { t.mercancia->Unidad = v.text(); }),
        Column("orgProduct", "ClaveProdServ", "ProductID=", Owner::Product, As::ProductKey,
               [](Target& t, const Variant& v) { t.mercancia->BienesTransp = v.text(); }),
        Column("orgProduct", "ClaveUnidad", "ProductID=", Owner::Product, As::Text,
               [](Target& t, const Variant& v) { t.mercancia->ClaveUnidad = v.text(); }),
        Addenda("FraccionArancelaria", Owner::Product, As::Text,
                [](Target& t, const Variant& v) { t.mercancia->FraccionArancelaria = v.text(); }),
        Addenda("MaterialPeligroso", Owner::Product, As::Text,
                [](Target& t, const Variant& v) { t.mercancia->MaterialPeligroso = corvane::LineSiNo(v); }),
        Addenda("CveMaterialPeligroso", Owner::Product, As::Text,
                [](Target& t, const Variant& v) { t.mercancia->CveMaterialPeligroso = v.text(); })
            .Sat("CveMaterialPeligroso"),
        Addenda("Embalaje", Owner::Product, As::Text,
                [](Target& t, const Variant& v) { t.mercancia->Embalaje = v.text(); })
            .Sat("Embalaje"),
        Addenda("DescripEmbalaje", Owner::Product, As::Text,
                [](Target& t, const Variant& v) { t.mercancia->DescripEmbalaje = v.text(); })
            .Sat("DescripEmbalaje"),
        Addenda("Dimensiones", Owner::Line, As::Text,
                [](Target& t, const Variant& v) { t.mercancia->Dimensiones = v.text(); })
            .Sat("Dimensiones"),
        Addenda("PesoEnKg", Owner::Line, As::Double,
                [](Target& t, const Variant& v) { t.mercancia->PesoEnKg = v.toDouble(); })
            .Sat("PesoEnKg"),
        Addenda("Moneda", Owner::Line, As::Text, [](Target& t, const Variant& v) { t.mercancia->Moneda = v.text(); })
            .Sat("Moneda"),
        Addenda("UUIDComercioExt", Owner::Line, As::Text,
                [](Target& t, const Variant& v) { t.mercancia->UUIDComercioExt = v.text(); })
            .Sat("UUIDComercioExt"),
        Addenda("ValorMercancia", Owner::Line, As::Double,
                [](Target& t, const Variant& v) { t.mercancia->ValorMercancia = v.toDouble(); })
            .Sat("ValorMercancia"),
    };
    return table;
}

// One identification guide of index 1, 2 or 3; the number comes from the
// comma list read before the guides were added.
MappingTable guia(int index) {
    // The index becomes the suffix of the stored references, so guia(2) reads
    // DescripGuiaIdentificacion2 and PesoGuiaIdentificacion2; the number itself is not read here
    // but taken from preRead.
    const QString n = QString::number(index);
    return {
        Derived([](Target& t, const Variant&) { t.guia->NumeroGuiaIdentificacion = t.preRead.value("numero"); }),
        Addenda("DescripGuiaIdentificacion" + n, Owner::Line, As::Text,
                [](Target& t, const Variant& v) { t.guia->DescripGuiaIdentificacion = v.text(); })
            .Sat("DescripGuiaIdentificacion"),
        Addenda("PesoGuiaIdentificacion" + n, Owner::Line, As::Double,
                [](Target& t, const Variant& v) { t.guia->PesoGuiaIdentificacion = v.toDouble(); })
            .Sat("PesoGuiaIdentificacion"),
    };
}

void migrarGuias(MigrationRun& run, clsMercancia& m, int32_t line) {
    // The three tables are built once; tables[index - 1] pairs each reference suffix with its own
    // table.
    static const MappingTable tables[] = {guia(1), guia(2), guia(3)};
    for (int index = 1; index <= 3; ++index) {
        const QString reference = "NumeroGuiaIdentificacion" + QString::number(index);
        // Guide fields are stored per goods line, so the line's DocumentItemID is the owner.
        const QString numeros = run.Valor(line, reference);
        // An empty value at one index adds no guide for it but does not stop the later indexes.
        if (numeros.isEmpty()) continue;
        // Each number in the comma list becomes its own guide, all sharing the same description
        // and weight of that index.
        for (const QString& numero : GuideNumbers(numeros)) {
            // Each single number is held to the SAT type of NumeroGuiaIdentificacion, named by the
            // addenda field of its line, before its guide is added; a refused one fails the
            // document.
            ReadText(Variant(numero), AddendaField(reference, Owner::Line, line), "NumeroGuiaIdentificacion");
            Target t;
            t.mercancia = &m;
            t.guia = m.GuiasIdentificacion()->Add("IDNew").get();
            t.ids.Line = line;
            t.preRead.insert("numero", numero);
            Apply(run, tables[index - 1], t);
        }
    }
}

}  // namespace

// The header target has no location, goods line or row, so only Owner::Document and constant
// entries of the header table can resolve.
void MigrarEncabezado(MigrationRun& run, clsCartaPorte& doc) {
    Target t;
    t.doc = &doc;
    t.ids.Document = doc.DocumentID;
    Apply(run, encabezado(), t);
}

void MigrarUbicacion(MigrationRun& run, clsCartaPorte& doc, bool destino) {
    // Built once per process; each call only picks the origin or destination table.
    static const MappingTable origen = ubicacion(false), llegada = ubicacion(true);
    const QString reference = destino ? "FechaHoraLlegada" : "FechaHoraSalida";
    // The date decides whether a location exists at all: without a departure (or arrival) date
    // none is added.
    const QString fecha = run.Valor(doc.DocumentID, reference);
    if (fecha.isEmpty()) return;
    Target t;
    t.doc = &doc;
    // The location is added only after the date was found, so a document lacking one never gets an
    // empty location.
    t.ubicacion = doc.Ubicaciones()->Add("IDNew").get();
    t.ids.Document = doc.DocumentID;
    // The date already read is handed on under its own reference, so the table's date entry need
    // not read it again.
    t.preRead.insert(reference, fecha);
    Apply(run, destino ? llegada : origen, t);
}

void MigrarMercancias(MigrationRun& run, clsCartaPorte& doc) {
    auto mercancias = doc.Mercancias();
    // Every weight of the goods, PesoEnKg, is in kilograms, so the unit is set once for the whole
    // list.
    mercancias->UnidadPeso = "KGM";
    corvane::DataLayer& dl = run.dl();
    // Counted before any line is read: a waybill takes no more goods than the other doors
    // let in (a CFDI file's), and what it holds in memory grows with them.
    const qint64 lines = dl.ExecuteScalar("SELECT COUNT(*) FROM docDocumentItem WHERE DeletedOn is Null AND "
                                          "IsConsignmentNote<>0 AND DocumentID=?",
                                          {Variant(doc.DocumentID)})
                             .toDouble();
    // Exceeding the limit fails the document before any line is read; the counts are written
    // Mexican-style, e.g. 1,250 lines.
    if (lines > cfdi::kMaxMercancias) {
        const QLocale mx(QLocale::Spanish, QLocale::Mexico);
        throw corvane::RuntimeError(corvane::RuntimeError::TypeMismatch,
                                    QString::fromUtf8("el documento tiene %1 partidas de carta porte y un transporte "
                                                      "admite a lo más %2 mercancías: no se divide ni se recorta")
                                        .arg(mx.toString(lines), mx.toString(qint64(cfdi::kMaxMercancias))));
    }
    // Same filter as the count above, so the rows read are the lines counted.
    corvane::RecordsetPtr rs =
        dl.GetRecordset("SELECT * FROM docDocumentItem WHERE DeletedOn is Null AND IsConsignmentNote<>0 AND DocumentID=" +
                        QString::number(doc.DocumentID));
    for (; !rs->Eof(); rs->MoveNext()) {
        const int32_t line = ReadWhole(rs->Value("DocumentItemID"), "docDocumentItem.DocumentItemID");
        const QString quantity = "docDocumentItem.Quantity (DocumentItemID=" + QString::number(line) + ")";
        // A line of zero or negative quantity adds no goods and no guides; the quantity is still
        // checked against the SAT type of Cantidad first.
        if (ReadNumber(rs->Value("Quantity"), quantity, "Cantidad") <= 0) continue;
        Target t;
        t.doc = &doc;
        t.mercancia = mercancias->Add("IDNew").get();
        // RowField entries read the recordset's current row, so Apply must finish before MoveNext
        // advances it.
        t.row = rs.get();
        t.ids.Document = doc.DocumentID;
        t.ids.Line = line;
        Apply(run, mercancia(), t);
        // Guides are added after the goods line is filled, under that goods line's own list.
        migrarGuias(run, *t.mercancia, line);
    }
    // The recordset is disposed only after the loop; an exception thrown inside the loop leaves
    // this call unreached.
    dl.Dispose(rs);
}

}  // namespace transport::migration
