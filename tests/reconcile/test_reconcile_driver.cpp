#include "ReconcileFixture.h"

using namespace reconcile_test;

namespace {

struct DocumentCase {
    const char* what;
    int32_t moduleId, typeBefore, recipientBefore;
    bool invoiceLine;  // the document carries a line of the workbook's "Factura"
    int32_t moduleAfter, typeAfter;  // typeAfter 0: refused
    const char* refusal;
};

}  // namespace

// The type of a new document is what it carries among what its module makes: an invoice
// line makes an invoice, none a transfer; a module of one other kind makes that kind.
// What the module cannot make is refused, naming the module.
TEST_F(ReconcileTest, DocumentTypeComesFromWhatTheDocumentCarriesAmongItsModulesTypes) {
    // 32 makes transfers and invoices (as the host's "Documentos"), 33 only invoices, 34 only transfers.
    exec("INSERT INTO docDocumentMainParameter (ModuleID, DocumentTypeID, DocRecipient) VALUES (32, 44, 1), (32, 5, 1), "
         "(33, 5, 1), (34, 44, 1)");
    exec("INSERT INTO engModule (ModuleID, ModuleName, DLL) VALUES (33, 'Facturas', 'Document'), (34, 'Traslados', 'Document')");
    const DocumentCase cases[] = {
        {"no module: the transfer document's module", 0, 5, 9, false, 30, 44, ""},
        {"a module of one other type", 31, 44, 0, false, 31, 1, ""},
        {"an invoice line in a module of transfers and invoices", 32, 0, 0, true, 32, 5, ""},
        {"no invoice line in a module of transfers and invoices", 32, 0, 0, false, 32, 44, ""},
        {"an invoice line in a module of invoices", 33, 0, 0, true, 33, 5, ""},
        {"an invoice line in a module of transfers", 34, 0, 0, true, 34, 0,
         "El documento lleva una línea de factura, y el módulo 'Traslados' no hace facturas."},
        {"no invoice line in a module of invoices", 33, 0, 0, false, 33, 0,
         "El documento no lleva una línea de factura (Documento / Factura) y el módulo 'Facturas' no hace traslados: no "
         "se sabe qué tipo de documento hacer."},
        {"a module without types", 99, 3, 3, false, 99, 0, "El módulo 99 no hace documentos (no tiene un tipo de documento)."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        corvane::Boxes::Reset();
        clsCartaPorte doc;
        doc.Document()->ModuleID = c.moduleId;
        doc.Document()->DocumentTypeID = c.typeBefore;
        doc.Document()->DocRecipientID = c.recipientBefore;
        if (c.invoiceLine) doc.Document()->DocumentItems->Add("IDNew")->Description = "Flete";
        EXPECT_EQ(doc.ReconstituirDatosFaltante(), c.typeAfter != 0);
        EXPECT_EQ(doc.Document()->ModuleID, c.moduleAfter);
        if (c.typeAfter == 0) {
            // Refused: the document is as it was, and the box says why.
            EXPECT_EQ(doc.Document()->DocumentTypeID, c.typeBefore);
            ASSERT_EQ(corvane::Boxes::Shown().size(), 1);
            EXPECT_EQ(corvane::Boxes::Last().text, QString::fromUtf8(c.refusal));
            continue;
        }
        EXPECT_EQ(doc.Document()->DocumentTypeID, c.typeAfter);
        EXPECT_EQ(doc.Document()->DocRecipientID, 1);
        EXPECT_TRUE(corvane::Boxes::Shown().isEmpty());
    }
    // A stored document (an issued CFDI's) keeps its type, whatever its module lists.
    clsCartaPorte stored;
    stored.Document()->DocumentID = 77;
    stored.Document()->ModuleID = 34;
    stored.Document()->DocumentTypeID = 5;
    EXPECT_TRUE(stored.ReconstituirDatosFaltante());
    EXPECT_EQ(stored.Document()->DocumentTypeID, 5);
}

// A waybill that names nothing to bind gets its document fields and nothing else: its mode
// objects hold values but no names, and each step stops before it reads or writes a host
// row. Every row change counts, also one undone before the run ends.
TEST_F(ReconcileTest, AnEmptyWaybillWritesNoHostRow) {
    const int32_t truck = hostVehicle("Torton", 1, 1, "PlateNumber", {Variant("PLT1")});
    clsCartaPorte doc;
    auto a = doc.Mercancias()->Autotransporte();
    a->VehicleID = truck;
    auto r = a->Remolques()->Add("ID1");
    r->VehicleID = truck;
    r->Placa = "REM001";
    auto m = doc.Mercancias()->TransporteMaritimo();
    m->VehicleID = 77;
    m->LineaNaviera = "Naviera del Golfo";
    m->Contenedores()->Add("IDNew")->MatriculaContenedor = "MSCU1234567";
    const Variant changes = scalar("SELECT total_changes()");
    EXPECT_TRUE(doc.ReconstituirDatosFaltante());
    EXPECT_EQ(scalar("SELECT total_changes()"), changes);
    EXPECT_EQ(doc.Document()->DocumentTypeID, 44);
    EXPECT_EQ(doc.Document()->DocRecipientID, 1);
    EXPECT_EQ(a->VehicleID, truck);
    EXPECT_EQ(a->IdentificacionVehicular()->PlacaVM, "");
    EXPECT_EQ(r->VehicleID, truck);
    EXPECT_EQ(m->VehicleID, 77);
    EXPECT_EQ(m->LineaNavieraBusinessEntityID, 0);
    EXPECT_EQ(m->Contenedores()->Item(1)->VehicleID, 0);
}

namespace {

struct DimensionCase {
    const char* dimensiones;
    const char* unitBefore;
    double numbersBefore;  // the three numbers as the caller left them
    const char* unit;
    double longitud, altura, anchura;
};

}  // namespace

TEST_F(ReconcileTest, DimensionsAreSplitAndTheirUnitTaken) {
    const DimensionCase cases[] = {
        {"30/20/10cm", "", 0, "cm", 30, 20, 10},
        {"30/20/10PLG", "", 0, "plg", 30, 20, 10},
        {"30/20/10CM", "", 0, "cm", 30, 20, 10},
        {"30/20/10Cm", "", 0, "cm", 30, 20, 10},         // mixed case is removed too
        {"30.5 / 20 / 10.25 cm", "", 0, "cm", 30.5, 20, 10.25},
        {"30x20x10cm", "", 7, "cm", 7, 7, 7},            // no "/": numbers as they were
        {"30/20/10", "", 7, "", 7, 7, 7},                 // no unit anywhere: nothing
        {"30/20/10", "cm", 7, "cm", 30, 20, 10},          // the unit the line already had
        {"", "plg", 7, "plg", 7, 7, 7},                   // empty: nothing at all
        {"30//10cm", "", 7, "cm", 0, 0, 0},               // an empty part: no dimensions
        {"30/20/10/5cm", "", 7, "cm", 0, 0, 0},           // a third "/": no dimensions
        {"30/20/abc cm", "", 7, "cm", 0, 0, 0},           // not a number: no dimensions
        {"30,5/20/10cm", "", 7, "cm", 0, 0, 0},           // never the decimal comma
    };
    clsCartaPorte doc;
    for (const auto& c : cases) {
        auto m = doc.Mercancias()->Add("IDNew");
        m->Dimensiones = c.dimensiones;
        m->DimensionUnidad = c.unitBefore;
        m->DimensionLongitud = m->DimensionAltura = m->DimensionAnchura = c.numbersBefore;
    }
    auto figura = addFigura(doc, 1, "", "Después");  // the run goes on past the goods
    ASSERT_TRUE(doc.ReconstituirDatosFaltante());
    int i = 1;
    for (const auto& c : cases) {
        auto m = doc.Mercancias()->Item(i++);
        EXPECT_EQ(m->DimensionUnidad, c.unit) << c.dimensiones;
        EXPECT_DOUBLE_EQ(m->DimensionLongitud, c.longitud) << c.dimensiones;
        EXPECT_DOUBLE_EQ(m->DimensionAltura, c.altura) << c.dimensiones;
        EXPECT_DOUBLE_EQ(m->DimensionAnchura, c.anchura) << c.dimensiones;
    }
    EXPECT_GT(figura->ContactID, 0);
    EXPECT_TRUE(corvane::Boxes::Shown().isEmpty());
}

TEST_F(ReconcileTest, TareIsGrossMinusNet) {
    const std::tuple<double, double, double> cases[] = {{12, 10, 2}, {0, 5, -5}, {0, 0, 0}};
    clsCartaPorte doc;
    for (const auto& [bruto, neto, tara] : cases) {
        auto d = doc.Mercancias()->Add("IDNew")->DetalleMercancia();
        d->PesoBruto = bruto;
        d->PesoNeto = neto;
        d->PesoTara = 99;
    }
    ASSERT_TRUE(doc.ReconstituirDatosFaltante());
    int i = 1;
    for (const auto& [bruto, neto, tara] : cases)
        EXPECT_DOUBLE_EQ(doc.Mercancias()->Item(i++)->DetalleMercancia()->PesoTara, tara) << bruto << " " << neto;
}

TEST_F(ReconcileTest, ASecondRunOverTheSameWaybillCreatesNothing) {
    auto doc = fullWaybill();
    ASSERT_TRUE(doc->ReconstituirDatosFaltante());
    const auto first = rowCounts();
    EXPECT_EQ(first["orgVehicle"], 4);  // vehicle, trailer, vessel, container
    EXPECT_EQ(first["cEstrava"], 2);

    // The same waybill again, and a fresh copy of it as a second import would build it.
    ASSERT_TRUE(doc->ReconstituirDatosFaltante());
    EXPECT_EQ(rowCounts(), first);
    auto again = fullWaybill();
    auto destino = again->Ubicaciones()->Item(2);
    destino->BusinessEntityID = doc->Ubicaciones()->Item(2)->BusinessEntityID;  // an RFC-less entity is not found by name
    destino->AddressDetailID = doc->Ubicaciones()->Item(2)->AddressDetailID;
    ASSERT_TRUE(again->ReconstituirDatosFaltante());
    EXPECT_EQ(rowCounts(), first);
    EXPECT_EQ(again->Ubicaciones()->Item(1)->UbicacionID, doc->Ubicaciones()->Item(1)->UbicacionID);
    EXPECT_EQ(again->Mercancias()->Autotransporte()->VehicleID, doc->Mercancias()->Autotransporte()->VehicleID);
    EXPECT_EQ(again->FigurasTransporte()->Item(1)->ContactID, doc->FigurasTransporte()->Item(1)->ContactID);
    EXPECT_EQ(again->FigurasTransporte()->Item(2)->BusinessEntityID, doc->FigurasTransporte()->Item(2)->BusinessEntityID);
    EXPECT_TRUE(corvane::Boxes::Shown().isEmpty());
}

namespace {

struct FailureCase {
    const char* step;
    const char* breakIt;  // makes that step fail
};

}  // namespace

// Whatever step fails, nothing of the run stays in the database or in the waybill, the
// box says why, and the caller is told.
TEST_F(ReconcileTest, AFailureInAnyStepWritesNothingAndIsReported) {
    const FailureCase cases[] = {
        {"document", "DROP VIEW vwQELDocumentMainParameters"},
        {"locations", "CREATE TRIGGER f BEFORE INSERT ON cEstrava BEGIN SELECT RAISE(ABORT, 'sin catálogo'); END"},
        {"vehicle", "CREATE TRIGGER f BEFORE INSERT ON orgVehicle WHEN NEW.SubViaTransporteID=1 AND "
                    "NEW.ViaTransporteID=1 BEGIN SELECT RAISE(ABORT, 'sin vehículo'); END"},
        {"trailers", "CREATE TRIGGER f BEFORE INSERT ON orgVehicle WHEN NEW.SubViaTransporteID=2 AND "
                     "NEW.ViaTransporteID=1 BEGIN SELECT RAISE(ABORT, 'sin remolque'); END"},
        {"vessel", "CREATE TRIGGER f BEFORE INSERT ON orgVehicle WHEN NEW.SubViaTransporteID=1 AND "
                   "NEW.ViaTransporteID=2 BEGIN SELECT RAISE(ABORT, 'sin buque'); END"},
        {"containers", "CREATE TRIGGER f BEFORE INSERT ON orgVehicle WHEN NEW.SubViaTransporteID=2 AND "
                       "NEW.ViaTransporteID=2 BEGIN SELECT RAISE(ABORT, 'sin contenedor'); END"},
        {"figures", "CREATE TRIGGER f BEFORE INSERT ON orgEmployee BEGIN SELECT RAISE(ABORT, 'sin empleado'); END"},
        {"figure address", "CREATE TRIGGER f BEFORE INSERT ON orgAddress WHEN NEW.ContactID > 0 BEGIN "
                           "SELECT RAISE(ABORT, 'sin dirección'); END"},
        {"figure address row", "CREATE TRIGGER f BEFORE INSERT ON orgAddressDetail WHEN NEW.Street = 'Insurgentes' "
                               "BEGIN SELECT RAISE(ABORT, 'dirección bloqueada'); END"},
    };
    for (const auto& c : cases) {
        corvane::test::TestDatabase fresh;
        transport::SetEngine(&fresh.engine());
        fresh.dl().ExecuteNonQuery("DELETE FROM docDocumentMainParameter");
        fresh.dl().ExecuteNonQuery("INSERT INTO docDocumentMainParameter (ModuleID, DocumentTypeID) VALUES (30, 44)");
        fresh.dl().ExecuteNonQuery(c.breakIt);
        QMap<QString, int> before;
        for (const char* t : {"orgBusinessEntity", "orgAddressDetail", "orgAddress", "cEstrava", "orgVehicle",
                              "orgContact", "orgEmployee"})
            before[t] = fresh.dl().ExecuteScalar(QString("SELECT COUNT(*) FROM ") + t).toLong();

        auto doc = fullWaybill();
        // A quantity that names the origin by the identifier the import gave it.
        doc->Ubicaciones()->Item(1)->IDUbicacion = "OR123456";
        auto cantidad = doc->Mercancias()->Item(1)->CantidadesTransporta()->Add("IDNew");
        cantidad->SetIDOrigen("OR123456");
        const int outstanding = fresh.dl().OutstandingRecordsets();
        ASSERT_FALSE(doc->ReconstituirDatosFaltante()) << c.step;
        // Every recordset went back to the data layer, also from the address procedures.
        EXPECT_EQ(fresh.dl().OutstandingRecordsets(), outstanding) << c.step;
        for (auto it = before.begin(); it != before.end(); ++it)
            EXPECT_EQ(fresh.dl().ExecuteScalar("SELECT COUNT(*) FROM " + it.key()).toLong(), it.value())
                << c.step << " " << it.key().toStdString();
        // The waybill is as the import left it: no identifier names a row that is not there.
        EXPECT_EQ(doc->Document()->DocumentTypeID, 0) << c.step;
        EXPECT_EQ(doc->Ubicaciones()->Item(1)->BusinessEntityID, 0) << c.step;
        EXPECT_EQ(doc->Ubicaciones()->Item(1)->UbicacionID, 0) << c.step;
        EXPECT_EQ(doc->Ubicaciones()->Item(1)->IDUbicacion, "OR123456") << c.step;
        EXPECT_EQ(cantidad->OrigenUbicacionID, 0) << c.step;
        EXPECT_EQ(cantidad->IDOrigen(), "OR123456") << c.step;
        EXPECT_EQ(doc->Ubicaciones()->Item(1)->Domicilio()->Pais, "") << c.step;
        EXPECT_EQ(doc->Mercancias()->Item(1)->DimensionUnidad, "") << c.step;
        EXPECT_EQ(doc->Mercancias()->Autotransporte()->VehicleID, 0) << c.step;
        EXPECT_EQ(doc->Mercancias()->Autotransporte()->Remolques()->Item("ID1")->VehicleID, 0) << c.step;
        EXPECT_EQ(doc->Mercancias()->TransporteMaritimo()->LineaNavieraBusinessEntityID, 0) << c.step;
        EXPECT_EQ(doc->Mercancias()->TransporteMaritimo()->Contenedores()->Item(1)->VehicleID, 0) << c.step;
        EXPECT_EQ(doc->FigurasTransporte()->Item(1)->ContactID, 0) << c.step;
        EXPECT_EQ(doc->FigurasTransporte()->Item(1)->CountryID, 0) << c.step;
        EXPECT_EQ(doc->FigurasTransporte()->Item(1)->Domicilio()->Nombre, "") << c.step;
        // One box: the reconciliation's, or the failing address procedure's own.
        ASSERT_EQ(corvane::Boxes::Shown().size(), 1) << c.step;
        const auto box = corvane::Boxes::Last();
        EXPECT_TRUE(box.title == "ReconstruirDatosFaltante" || box.title == "CrearDireccion" ||
                    box.title == "SetDomicilio")
            << c.step;
        EXPECT_EQ(box.style & corvane::vb::Information, corvane::vb::Information) << c.step;
        EXPECT_EQ(fresh.dl().TransactionDepth(), 0) << c.step;
    }
    transport::SetEngine(&db.engine());
}

TEST_F(ReconcileTest, TheFailureBoxShowsTheErrorUnderItsTitle) {
    exec("CREATE TRIGGER f BEFORE INSERT ON cEstrava BEGIN SELECT RAISE(ABORT, 'catálogo cerrado'); END");
    auto doc = fullWaybill();
    EXPECT_FALSE(doc->ReconstituirDatosFaltante());
    ASSERT_EQ(corvane::Boxes::Shown().size(), 1);
    EXPECT_EQ(corvane::Boxes::Last().title, "ReconstruirDatosFaltante");
    EXPECT_TRUE(corvane::Boxes::Last().text.contains("catálogo cerrado")) << corvane::Boxes::Last().text.toStdString();
    EXPECT_EQ(corvane::Boxes::Last().style, corvane::vb::OKOnly | corvane::vb::Information);
}

// Names with apostrophes reach SQL bound: they are found again and change no statement.
TEST_F(ReconcileTest, ApostrophesInEveryNameAreBound) {
    const QString name = "D'Leon";
    auto build = [&] {
        auto doc = std::make_shared<clsCartaPorte>();
        auto u = addUbicacion(*doc, "Destino", "DLE010101A'1", name);
        u->UbicacionNombre = "Bodega D'Leon";
        u->Domicilio()->Pais = "ME'X";
        u->Domicilio()->EstadoCode = "Q'E";
        u->Domicilio()->ColoniaCode = "0'1";
        auto a = doc->Mercancias()->Autotransporte();
        a->NombreVehiculo = name;
        a->Remolques()->Add("ID1")->Nombre = name;
        auto m = doc->Mercancias()->TransporteMaritimo();
        m->NombreEmbarc = name;
        m->LineaNaviera = "Naviera D'Leon";
        m->NacionalidadEmbarc = "U'S";
        auto c = m->Contenedores()->Add("IDNew");
        c->NombreContenedor = name;
        c->TipoContenedor = "C'M";
        addFigura(*doc, 1, "", "Juan D'Leon");
        addFigura(*doc, 2, "", "Fletes D'Leon");
        return doc;
    };
    auto doc = build();
    ASSERT_TRUE(doc->ReconstituirDatosFaltante()) << corvane::Boxes::Last().text.toStdString();
    const auto first = rowCounts();
    EXPECT_EQ(count("orgVehicle", "VehicleName=?", {Variant(name)}), 4);
    EXPECT_EQ(count("orgBusinessEntity", "OfficialName IN (?, ?, ?)",
                    {Variant(name), Variant("Naviera D'Leon"), Variant("Fletes D'Leon")}),
              3);  // the location's, the shipping line, the figure
    EXPECT_EQ(doc->Ubicaciones()->Item(1)->Domicilio()->Estado, "Q'E");  // outside Mexico names take the codes
    EXPECT_EQ(doc->Mercancias()->TransporteMaritimo()->Contenedores()->Item(1)->TipoContenedorID, 0);

    // A second import finds every one of them by its name or RFC.
    auto again = build();
    ASSERT_TRUE(again->ReconstituirDatosFaltante());
    EXPECT_EQ(rowCounts(), first);
    EXPECT_EQ(again->FigurasTransporte()->Item(1)->ContactID, doc->FigurasTransporte()->Item(1)->ContactID);
    EXPECT_EQ(again->FigurasTransporte()->Item(2)->BusinessEntityID, doc->FigurasTransporte()->Item(2)->BusinessEntityID);
    EXPECT_EQ(again->Mercancias()->TransporteMaritimo()->VehicleID, doc->Mercancias()->TransporteMaritimo()->VehicleID);
    EXPECT_TRUE(corvane::Boxes::Shown().isEmpty());
}
