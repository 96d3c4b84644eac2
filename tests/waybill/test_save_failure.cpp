// A document save that fails at any table it writes leaves the document in memory as it
// was: retrying without the fault stores exactly what a save that never failed stores.
#include <gtest/gtest.h>

#include <QSet>
#include <memory>

#include "ModuleEngine.h"
#include "TestDatabase.h"
#include "clsCartaPorte.h"

using namespace corvane;
using namespace transport;

namespace {

// One database with the few host rows the document refers to.
struct Database {
    Database() {
        SetEngine(&db.engine());
        Boxes::Reset();
        db.dl().ExecuteNonQuery("INSERT INTO orgBusinessEntity (BusinessEntityID, OfficialName, CountryID) "
                                "VALUES (7, 'Fletes del Norte', 412)");
    }
    ~Database() { SetEngine(nullptr); }
    DataLayer& dl() { return db.dl(); }

    // Every table as text, row by row; creation times are the clock's, not the save's.
    // (the schema's own AppliedOn and the session's StartedOn and LastSeen too); each
    // database made apart has an identity of its own, which no save writes.
    // versions: whether RowVersion is compared too (it counts the saves that went through).
    QMap<QString, QString> dump(bool versions = true) {
        QMap<QString, QString> tables;
        RecordsetPtr names = dl().GetRecordset("SELECT name FROM sqlite_master WHERE type='table' ORDER BY name");
        QStringList list;
        for (; !names->Eof(); names->MoveNext()) list << names->Value("name").text();
        for (const QString& t : list) {
            RecordsetPtr rs = dl().GetRecordset("SELECT * FROM [" + t + "] ORDER BY 1");
            QString text;
            for (; !rs->Eof(); rs->MoveNext()) {
                for (const QString& c : rs->FieldNames()) {
                    const Variant v = rs->Value(c);
                    text += c + "=" + (c == "CreatedOn" || c == "AppliedOn" || c == "StartedOn" || c == "LastSeen" || t == "engDatabaseIdentity" || (!versions && c == "RowVersion") ? "…" : v.isNull() ? "<null>" : v.text()) + "|";
                }
                text += "\n";
            }
            tables[t] = text;
        }
        return tables;
    }

    test::TestDatabase db;
};

// A document that makes the save write every table it can: a location with a new host
// address, a goods line with a new product and all its lists, figures that create a host
// contact, a business entity and a linked address, and all four modes with their lists.
std::shared_ptr<clsCartaPorte> makeDocument() {
    auto cp = std::make_shared<clsCartaPorte>();
    cp->Fecha = corvane::CivilDateTime(QDate(2023, 5, 11), QTime(8, 0));
    cp->Descripcion = "Carga completa";
    cp->TranspInternac = "Sí";
    cp->EntradaSalidaMerc = "Entrada";
    cp->PaisOrigenDestinoID = 412;  // the save looks its code up
    cp->ViaEntradaSalida = "1";
    cp->Autotransporte = cp->TransporteMaritimo = cp->TransporteAereo = cp->TransporteFerroviario = true;
    cp->Mercancias()->UnidadPeso = "KGM";

    auto origin = cp->Ubicaciones()->Add(QStringLiteral("IDNew"));
    origin->TipoUbicacion = "Origen";
    origin->BusinessEntityID = 7;
    auto d = origin->Domicilio();
    d->AddressDetailID = -1;
    d->Calle = "Reforma";
    d->CodigoPostal = "06600";
    d->CountryID = 412;
    d->Nombre = "Bodega";
    auto destination = cp->Ubicaciones()->Add(QStringLiteral("IDNew"));
    destination->TipoUbicacion = "Destino";
    destination->DistanciaRecorrida = 120.5;

    auto m = cp->Mercancias()->Add(QStringLiteral("IDNew"));
    m->BienesTransp = "10101500";
    m->Descripcion = "Alimento para perro";
    m->ProductKey = "ALI-1";
    m->Cantidad = 2;
    m->PesoEnKg = 40;
    m->Detalle().PesoBruto = 41;
    m->Pedimentos()->Add(QStringLiteral("IDNew"))->Pedimento = "21  47  3807  8003832";
    m->GuiasIdentificacion()->Add(QStringLiteral("IDNew"))->NumeroGuiaIdentificacion = "GUIA-1";
    m->GuiasIdentificacion()->Add(QStringLiteral("IDNew"))->NumeroGuiaIdentificacion = "GUIA-2";
    m->CantidadesTransporta()->Add(QStringLiteral("IDNew"))->Cantidad = 2;

    auto figure = [&](const char* tipo, int16_t number, const QString& name) {
        auto f = cp->FigurasTransporte()->Add(QStringLiteral("IDNew"));
        f->TipoFigura = tipo;
        f->TipoFiguraID = number;
        f->NombreFigura = name;
        f->RFCFigura = "XAXX010101000";
        f->Domicilio()->Calle = "Juárez";  // no country and no name: the save fills both
        f->PartesTransporte()->Add(QStringLiteral("IDNew"))->ParteTransporte = "PT01";
        return f;
    };
    figure("01", 1, "María José Hernández García");  // creates a host contact
    figure("02", 2, "Transportes O'Brien");           // creates a business entity
    figure("03", 3, "Fletes del Norte")->BusinessEntityID = 7;  // a new address of entity 7

    auto goods = cp->Mercancias();
    goods->Autotransporte()->PermSCT = "TPAF01";
    goods->Autotransporte()->Remolques()->Add(QStringLiteral("ID1"))->SubTipoRem = "CTR004";
    goods->TransporteMaritimo()->NombreEmbarc = "Estrella";
    goods->TransporteMaritimo()->Contenedores()->Add(QStringLiteral("IDNew"))->MatriculaContenedor = "ABCU1234567";
    goods->TransporteMaritimo()->Contenedores()->Add(QStringLiteral("IDNew"))->MatriculaContenedor = "ZZZU7654321";
    goods->TransporteAereo()->NumeroGuia = "AWB-1";
    auto rail = goods->TransporteFerroviario();
    rail->TipoDeServicio = "TS01";
    auto car = rail->Carros()->Add(QStringLiteral("IDNew"));
    car->MatriculaCarro = "CARRO-01";
    car->CarroContenedores()->Add(QStringLiteral("IDNew"))->PesoNetoMercancia = 1500;
    car->CarroContenedores()->Add(QStringLiteral("IDNew"))->PesoNetoMercancia = 500;
    rail->DerechosDePaso()->Add(QStringLiteral("IDNew"))->KilometrajePagado = 15;
    return cp;
}

// What an editor does between two saves: new values, a new item, removed items.
void editDocument(clsCartaPorte& cp) {
    cp.Descripcion = "Carga cambiada";
    cp.PaisOrigenDestino.clear();
    cp.Ubicaciones()->Item(1)->Domicilio()->Nombre = "Bodega Norte";  // renames the host link
    auto locationsDeleted = cp.UbicacionesDeleted();
    RemoveInEditor(*cp.Ubicaciones(), locationsDeleted, cp.Ubicaciones()->Item(2)->Key);
    auto m = cp.Mercancias()->Item(1);
    m->Cantidad = 3;
    m->PesoEnKg += 1;  // a weight typed anew: the product takes its unit weight
    m->PesoDado = true;
    m->Pedimentos()->Add(QStringLiteral("IDNew"))->Pedimento = "21  47  3807  8003833";
    auto guides = m->GuiasIdentificacionDeleted();
    RemoveInEditor(*m->GuiasIdentificacion(), guides, m->GuiasIdentificacion()->Item(2)->Key);
    for (const auto& f : *cp.FigurasTransporte()) f->Domicilio()->Nombre = "Principal";  // renamed host links
    auto sea = cp.Mercancias()->TransporteMaritimo();
    auto seaDeleted = sea->ContenedoresDeleted();
    RemoveInEditor(*sea->Contenedores(), seaDeleted, sea->Contenedores()->Item(1)->Key);
    auto car = cp.Mercancias()->TransporteFerroviario()->Carros()->Item(1);
    auto carDeleted = car->CarroContenedoresDeleted();
    RemoveInEditor(*car->CarroContenedores(), carDeleted, car->CarroContenedores()->Item(2)->Key);
    cp.Mercancias()->TransporteAereo()->NumeroGuia = "AWB-2";
}

QSet<QString> changedTables(const QMap<QString, QString>& before, const QMap<QString, QString>& after) {
    QSet<QString> out;
    for (auto it = after.begin(); it != after.end(); ++it)
        if (before.value(it.key()) != it.value()) out.insert(it.key());
    return out;
}

QString mismatch(const QMap<QString, QString>& expected, const QMap<QString, QString>& actual) {
    for (auto it = expected.begin(); it != expected.end(); ++it)
        if (actual.value(it.key()) != it.value())
            return it.key() + ":\nexpected\n" + it.value() + "actual\n" + actual.value(it.key());
    return QString();
}

// The first save of a new document, or (edit) the second save of a saved one after the
// editor's changes. The fault, when given, refuses one kind of statement on one table
// during that save; the save is then retried without it.
struct Run {
    QMap<QString, QString> result;
    bool failed = false;
};

Run saveDocument(bool edit, const QString& table = QString(), const QString& op = QString()) {
    Database db;
    auto cp = makeDocument();
    if (edit) {
        EXPECT_TRUE(cp->Save());
        editDocument(*cp);
    }
    Run run;
    if (!table.isEmpty()) {
        db.dl().ExecuteNonQuery("CREATE TRIGGER injected BEFORE " + op + " ON [" + table +
                                "] BEGIN SELECT RAISE(ABORT, 'falla inyectada'); END");
        const QMap<QString, QString> before = db.dump();
        run.failed = !cp->Save();
        if (run.failed) {
            EXPECT_FALSE(Boxes::Shown().isEmpty());  // the failure was reported
            const QString diff = mismatch(before, db.dump());
            EXPECT_TRUE(diff.isEmpty()) << "rolled back: " << diff.toStdString();
        }
        db.dl().ExecuteNonQuery("DROP TRIGGER injected");
        Boxes::Reset();
    }
    EXPECT_TRUE(cp->Save());
    EXPECT_TRUE(Boxes::Shown().isEmpty());
    // A fault that did not stop the save leaves two saves: the rows are one save's, the
    // versions count both. A failed one moves no version (checked above).
    run.result = db.dump(false);
    return run;
}

// The tables a save writes, found by running it: each must be covered by a fault.
QSet<QString> tablesWritten(bool edit) {
    Database db;
    auto cp = makeDocument();
    if (edit) {
        EXPECT_TRUE(cp->Save());
        editDocument(*cp);
    }
    const QMap<QString, QString> before = db.dump();
    EXPECT_TRUE(cp->Save());
    return changedTables(before, db.dump());
}

void faultAtEveryTable(bool edit, const QStringList& ops, const QSet<QString>& mustInclude) {
    const QSet<QString> written = tablesWritten(edit);
    for (const QString& t : mustInclude) EXPECT_TRUE(written.contains(t)) << t.toStdString() << " not written";
    const QMap<QString, QString> reference = saveDocument(edit).result;
    for (const QString& table : written) {
        if (table == "sqlite_sequence") continue;  // no triggers there; it follows the others
        bool someFault = false;
        for (const QString& op : ops) {
            SCOPED_TRACE((table + " " + op).toStdString());
            const Run run = saveDocument(edit, table, op);
            someFault = someFault || run.failed;
            const QString diff = mismatch(reference, run.result);
            EXPECT_TRUE(diff.isEmpty()) << diff.toStdString();
        }
        EXPECT_TRUE(someFault) << table.toStdString() << ": no fault made the save fail";
    }
}

}  // namespace

TEST(SaveFailure, NewDocumentRetriedAfterAFaultAtEachTableStoresWhatOneSaveStores) {
    faultAtEveryTable(false, {"INSERT"},
                      {"docTransport", "docTransportUbicacion", "docTransportMercancia", "docTransportMercanciaPedimento",
                       "docTransportMercanciaGuia", "docTransportMercanciaCantidadTransporta", "docTransportFigura",
                       "docTransportFiguraParte", "docTransportAutotransporte", "docTransportTransporteMaritimo",
                       "docTransportTransporteMaritimoContenedor", "docTransportTransporteAereo",
                       "docTransportTransporteFerroviario", "docTransportTransporteFerroviarioCarro",
                       "docTransportTransporteFerroviarioCarroContenedor",
                       "docTransportTransporteFerroviarioDerechoDePaso", "orgProduct", "orgContact",
                       "orgContactMainInfo", "orgBusinessEntity", "orgBusinessEntityMainInfo", "orgAddressDetail",
                       "orgAddress"});
}

TEST(SaveFailure, EditedDocumentRetriedAfterAFaultAtEachTableStoresWhatOneSaveStores) {
    faultAtEveryTable(true, {"UPDATE", "INSERT", "DELETE"},
                      {"docTransport", "docTransportUbicacion", "docTransportMercancia", "docTransportMercanciaPedimento",
                       "docTransportMercanciaGuia", "docTransportTransporteMaritimoContenedor",
                       "docTransportTransporteAereo", "docTransportTransporteFerroviarioCarroContenedor", "orgProduct",
                       "orgAddress"});
}
