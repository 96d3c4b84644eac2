// The transfer command end to end, and the waybill it builds.
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QTemporaryDir>
#include <functional>
#include <utility>

#include "AddressVersions.h"
#include "CfdiStamping.h"
#include "CompanyData.h"
#include "IssuedCfdi.h"
#include "RowClaims.h"
#include "CrearTraslado.h"
#include "TransferFixture.h"
#include "TrasladoCartaPorte.h"
#include "frmTrasladoAutotransporte.h"

namespace transfer_test {

class CrearTrasladoTest : public TransferTest {
protected:
    void SetUp() override {
        TransferTest::SetUp();
        ownAddr = address("Planta");
        exec("INSERT INTO orgBusinessEntityMainInfo (BusinessEntityID, OfficialNumber, AddressDeliveryDetailID) "
             "VALUES (?, 'EMP010101AAA', ?)",
             {Variant(own), Variant(ownAddr)});
        custAddr = address("Entrega");
        customer = entity("Cliente 'Norte'", custAddr);
        chofer = driver("Ana", "Ruiz");
        truck = vehicle("Camión 1", 1, "ABC-12");
        trailer = vehicle("Caja 1", 2, "REM-1");
        tube = product("T-1", "Tubo", 1, 2.5, QString::fromUtf8("Sí"));
        source = document(5, 1, customer, "VehicleID, SalesRepContactID, DepotID",
                          {Variant(truck), Variant(chofer), Variant(int32_t(4))});
        line(source, 1, Variant(tube), "T-1", "Tubo", 3);
        line(source, 2, Variant(""), "", "Tubo 1/2' acero", 2);
        frmTrasladoAutotransporte::SetModalRunner([this](frmTrasladoAutotransporte& d) { answer(d); });
    }
    void TearDown() override {
        frmTrasladoAutotransporte::SetModalRunner(nullptr);
        TransferTest::TearDown();
    }
    // The dialog's answers: the waybill (driver, vehicle and trailer 2 preset), stamping.
    void answer(frmTrasladoAutotransporte& d) {
        ++dialogs;
        if (auto other = std::exchange(meanwhile, nullptr)) other();
        if (cancel) return d.cmdCancel->click();
        if (waybill) {
            d.chkEmitirCCP->click();
            d.cboRemolque2->setCurrentIndex(d.cboRemolque2->findData(trailer));
            if (d.DistanciaRecorrida == 0) d.txtDistanciaRecorrida->setText("35");
            if (d.cboContact->currentIndex() < 0) d.cboContact->setCurrentIndex(d.cboContact->findData(chofer));
            if (d.cboVehicle->currentIndex() < 0) d.cboVehicle->setCurrentIndex(d.cboVehicle->findData(truck));
        }
        d.chkTimbrar->setChecked(stamp);
        d.cmdOK->click();
    }
    void run(const QString& selection) {
        QString ids = selection;
        CrearTraslado(ids);
        EXPECT_EQ(ids, selection);
    }
    int32_t transfer() { return scalar("SELECT IFNULL(MAX(DocumentID), 0) FROM docDocument WHERE DocumentTypeID=44").toLong(); }

    int32_t ownAddr = 0, custAddr = 0, customer = 0, chofer = 0, truck = 0, trailer = 0, tube = 0, source = 0;
    bool waybill = true, stamp = true, cancel = false;
    int dialogs = 0;
    // What another user does while the next dialog is open.
    std::function<void()> meanwhile;
};

TEST_F(CrearTrasladoTest, MakesTheTransferAndItsWaybill) {
    run(QString::number(source));
    const int32_t doc = transfer();
    ASSERT_GT(doc, 0) << boxTexts().join('\n').toStdString();
    EXPECT_EQ(scalar("SELECT SourceDocumentID FROM docDocument WHERE DocumentID=?", {Variant(doc)}).toLong(), source);
    EXPECT_EQ(scalar("SELECT BusinessEntityID FROM docDocument WHERE DocumentID=?", {Variant(doc)}).toLong(), customer);
    EXPECT_EQ(scalar("SELECT DepotID FROM docDocument WHERE DocumentID=?", {Variant(doc)}).toLong(), 4);
    EXPECT_EQ(scalar("SELECT ReceptorUsoCFDI FROM docDocumentCFD WHERE DocumentID=?", {Variant(doc)}).text(), "P01");
    EXPECT_EQ(scalar("SELECT group_concat(Description || ':' || Quantity || ':' || UnitPrice || ':' || Total, '|') "
                     "FROM (SELECT * FROM docDocumentItem WHERE DocumentID=? ORDER BY LineNumber)",
                     {Variant(doc)})
                  .text(),
              "Tubo:3.0:0.0:0.0|Tubo 1/2' acero:2.0:0.0:0.0");
    // The line without a product got one by its description.
    EXPECT_EQ(count("orgProduct", "ProductName=?", {Variant("Tubo 1/2' acero")}), 1);
    EXPECT_EQ(count("docDocumentItem", "DocumentID=? AND ProductID>0", {Variant(doc)}), 2);

    ASSERT_EQ(count("docTransport"), 1);
    const int32_t transport = scalar("SELECT TransportID FROM docTransport").toLong();
    EXPECT_EQ(scalar("SELECT DocumentID FROM docTransport").toLong(), doc);
    clsCartaPorte cp;
    cp.Load(transport);
    ASSERT_EQ(cp.Ubicaciones()->Count(), 2);
    const auto origin = cp.Ubicaciones()->Item(1), dest = cp.Ubicaciones()->Item(2);
    EXPECT_EQ(origin->AddressDetailID, ownAddr);
    EXPECT_EQ(dest->AddressDetailID, custAddr);
    EXPECT_EQ(origin->IDUbicacion, "OR" + QString::number(origin->UbicacionID).rightJustified(6, '0'));
    EXPECT_EQ(dest->NombreRemitenteDestinatario, "Cliente 'Norte'");
    EXPECT_EQ(cp.Mercancias()->Count(), 2);
    EXPECT_EQ(cp.FigurasTransporte()->Item(1)->NumLicencia, "LIC-77");
    EXPECT_EQ(cp.Mercancias()->Autotransporte()->VehicleID, truck);

    // The waybill is incomplete for the SAT (no postal data): it opens instead of being stamped.
    EXPECT_EQ(Calls(), QStringList{"Transport:" + QString::number(transport)});
    EXPECT_TRUE(boxTexts().contains(
        QString::fromUtf8("Validación: El complemento de carta porte trae errores y no puede ser timbrado")))
        << boxTexts().join('\n').toStdString();

    // A second run finds the transfer.
    corvane::Boxes::Reset();
    run(QString::number(source));
    EXPECT_EQ(boxTexts(), QStringList{QString::fromUtf8(
                              "Validación: Ya existe un documento de traslado relacionado con este documento")});
    EXPECT_EQ(dialogs, 1);
    // One that was deleted does not count.
    exec("UPDATE docDocument SET DeletedOn='2024-01-01' WHERE DocumentID=?", {Variant(doc)});
    waybill = false;
    stamp = false;
    run(QString::number(source));
    EXPECT_EQ(dialogs, 2);
    EXPECT_EQ(Calls().last(), "Document:" + QString::number(transfer()));
}

// A transfer is a trip of its own: its dialog proposes no distance of another waybill (one
// that left from the same place before), and its lines, concepts and goods carry the units
// typed on its document's lines; a line without one takes its product's.
TEST_F(CrearTrasladoTest, ANewTransferTakesNothingOfAnotherWaybillAndKeepsItsDocumentsUnits) {
    run(QString::number(source));  // an earlier waybill from the same origin, 35 km typed
    ASSERT_EQ(count("docTransport"), 1);
    ASSERT_GT(count("docTransportUbicacion", "DistanciaRecorrida=35"), 0);

    const int32_t second = document(5, 1, customer, "", {});
    struct Line { const char* unit; const char* expected; };
    const Line lines[] = {{"Tambor", "Tambor"}, {"Caja", "Caja"}, {"", "Pieza"}};  // "Pieza": the product's
    int n = 0;
    for (const Line& l : lines) {
        ++n;  // the line's number and its quantity, one value whatever order the arguments are read in
        const int32_t item = line(second, n, Variant(tube), "T-1", "Tubo", n);
        exec("UPDATE docDocumentItem SET Unit=? WHERE DocumentItemID=?",
             {*l.unit ? Variant(QString::fromUtf8(l.unit)) : Variant::Null(), Variant(item)});
    }
    double proposed = -1;
    frmTrasladoAutotransporte::SetModalRunner([&](frmTrasladoAutotransporte& d) {
        proposed = d.DistanciaRecorrida;
        answer(d);
    });
    run(QString::number(second));
    EXPECT_EQ(proposed, 0);
    const int32_t doc = transfer();
    ASSERT_GT(doc, 0);
    EXPECT_EQ(scalar("SELECT group_concat(IFNULL(Unit, ''), '|') FROM (SELECT * FROM docDocumentItem WHERE DocumentID=? "
                     "ORDER BY LineNumber)",
                     {Variant(doc)})
                  .text(),
              "Tambor|Caja|Pieza");
    clsCartaPorte cp;
    cp.Load(scalar("SELECT TransportID FROM docTransport WHERE DocumentID=?", {Variant(doc)}).toLong());
    ASSERT_EQ(cp.Mercancias()->Count(), 3);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(cp.Mercancias()->Item(i + 1)->Unidad, QString::fromUtf8(lines[i].expected)) << i;
    EXPECT_EQ(cp.Ubicaciones()->Item(2)->DistanciaRecorrida, 35);  // as the clerk typed it for this trip
}

// Two users run the command on one document and both accept their dialog: the one who
// accepts second is told the transfer exists, and nothing of his is written (not even a
// product bound to a line).
TEST_F(CrearTrasladoTest, TwoDialogsAcceptedOnOneDocumentMakeOneTransfer) {
    for (const bool withWaybill : {true, false}) {
        SCOPED_TRACE(withWaybill ? "with its waybill" : "without a waybill");
        waybill = withWaybill;
        stamp = false;
        const int32_t src = document(5, 1, customer);
        line(src, 1, Variant(""), "", withWaybill ? "Varilla" : "Alambre", 4);
        QMap<QString, int> afterTheOther;
        QStringList theOthersBoxes, theOthersCalls;
        meanwhile = [&] {
            run(QString::number(src));
            afterTheOther = rowCounts();
            theOthersBoxes = boxTexts();
            theOthersCalls = Calls();
        };
        corvane::Boxes::Reset();
        Calls().clear();
        run(QString::number(src));
        EXPECT_EQ(count("docDocument", "DocumentTypeID=44 AND SourceDocumentID=?", {Variant(src)}), 1);
        EXPECT_EQ(rowCounts(), afterTheOther);
        EXPECT_EQ(boxTexts(), theOthersBoxes + QStringList{QString::fromUtf8(
                                  "Validación: Ya existe un documento de traslado relacionado con este documento")});
        EXPECT_EQ(Calls(), theOthersCalls);
    }
    EXPECT_EQ(dialogs, 4);
}

// The destination's address is shared with a stamped waybill and changed by another session
// while the dialog is open, as every editor changes it (in its row, under its version): the
// transfer's waybill names the row and states what the other session saved, whether the sale
// delivers to the customer's address or to its own delivery address (DeliverToAddressID);
// the stamped waybill keeps its copy as stamped.
TEST_F(CrearTrasladoTest, AnAddressChangedWhileTheDialogIsOpenIsTheOneTheWaybillStates) {
    stamp = false;
    const int32_t site = address("Obra");
    exec("INSERT INTO docDocument (DocumentID, DocumentTypeID) VALUES (800, 44)");
    exec("INSERT INTO docTransport (TransportID, DocumentID) VALUES (800, 800)");
    for (const int32_t at : {custAddr, site})
        exec("INSERT INTO docTransportUbicacion (TransportID, TipoUbicacion, AddressDetailID) VALUES (800, 'Destino', ?)",
             {Variant(at)});
    exec("INSERT INTO docDocumentCFD (DocumentID, CFDStatusID) VALUES (800, 3)");
    ASSERT_EQ(count("docTransportUbicacion", "TransportID=800 AND AddressDetailID IN (?, ?)", {Variant(custAddr), Variant(site)}),
              0);
    struct Case {
        const char* name;
        int32_t address, deliverTo;
    };
    for (const Case& c : {Case{"the customer's address", custAddr, 0}, Case{"the sale's delivery address", site, site}}) {
        SCOPED_TRACE(c.name);
        const int32_t src = document(5, 1, customer, "DeliverToAddressID", {Variant(c.deliverTo)});
        line(src, 1, Variant(""), "", "Varilla", 4);
        const QString street = QString("Calle nueva de %1").arg(c.address);
        meanwhile = [&] {
            corvane::DataLayer other(db.path());
            corvane::TransactionScope tx(other);
            corvane::ClaimAddressForWrite(other, c.address, corvane::StoredAddressVersion(other, c.address));
            other.ExecuteNonQuery("UPDATE orgAddressDetail SET Street=? WHERE AddressDetailID=?", {Variant(street), Variant(c.address)});
            tx.Commit();
        };
        run(QString::number(src));
        const int32_t doc = scalar("SELECT DocumentID FROM docDocument WHERE SourceDocumentID=?", {Variant(src)}).toLong();
        ASSERT_GT(doc, 0) << boxTexts().join('\n').toStdString();
        const Variant destination = scalar("SELECT u.AddressDetailID FROM docTransportUbicacion u INNER JOIN docTransport t ON "
                                           "t.TransportID = u.TransportID WHERE t.DocumentID=? AND u.TipoUbicacion='Destino'",
                                           {Variant(doc)});
        EXPECT_EQ(destination.toLong(), c.address);
        EXPECT_EQ(scalar("SELECT Street FROM orgAddressDetail WHERE AddressDetailID=?", {destination}).text(), street);
    }
    EXPECT_EQ(scalar("SELECT group_concat(a.Street, '|') FROM docTransportUbicacion u INNER JOIN orgAddressDetail a ON "
                     "a.AddressDetailID = u.AddressDetailID WHERE u.TransportID=800 ORDER BY u.TransportUbicacionID")
                  .text(),
              "Entrega|Obra");
}

TEST_F(CrearTrasladoTest, WithoutTheWaybillItIsStampedOrOpened) {
    exec("INSERT INTO engDefaultValue (DefaultKey, OwnedBusinessEntityID, DefaultValue) VALUES ('CFDI_DLL', ?, 'CFDI3')",
         {Variant(own)});
    waybill = false;
    run(QString::number(source));
    EXPECT_EQ(Calls(), QStringList{"Timbrar:44:" + QString::number(transfer())});
    EXPECT_EQ(count("docTransport"), 0);
}

// What the clerk is told is what happened: a transfer saved but not stamped is named, with
// why and where it is; a line of a product deleted in "Productos" is named with its product,
// before the dialog or, deleted while the dialog was open, at the save, and nothing is made.
TEST_F(CrearTrasladoTest, EachPathSaysWhatItMadeOrWhyNothing) {
    // The host's own stamping, which stamps a document with its Carta Porte complement.
    QTemporaryDir issued;
    corvane::ObjectRegistry::Register("CFDI3.clsMain", [] { return std::make_shared<corvane::CfdiStamping>(); });
    const auto presenter = corvane::CfdiStamping::Presenter();
    corvane::CfdiStamping::Presenter() = [](const QString&, bool, const QByteArray&, const QString&) {};
    corvane::CompanyData::Save(db.dl(), {own, "Empresa", "EKU9003173C9", "601", "64000",
                                         corvane::StoredVersion(db.dl(), "orgBusinessEntity", own)});
    corvane::IssuedCfdi::SetFolder(db.engine(), issued.path());
    const auto deleteTube = [this] { exec("UPDATE orgProduct SET DeletedOn='2024-01-01' WHERE ProductID=?", {Variant(tube)}); };
    const QString deletedLine = QString::fromUtf8(
        "Validación: No se creó el traslado: un traslado no lleva productos eliminados, y estas líneas del documento "
        "seleccionado son de productos que se eliminaron en «Productos»:\n"
        "Línea 1 («Tubo»): el producto «Tubo» (clave T-1)\n\n"
        "Abra el documento en «Documentos», elija para esas líneas productos vigentes y vuelva a crear el traslado.");
    struct Case {
        const char* name;
        std::function<void()> before, meanwhile;
        int dialogs;
        bool made;
        // The boxes, given the transfer made (0 for none).
        std::function<QStringList(int32_t)> said;
    };
    const Case cases[] = {
        {"without its waybill, stamping asked", nullptr, nullptr, 1, true,
         [&](int32_t made) {
             return QStringList{QString::fromUtf8(
                                    "CrearTraslado: Se creó el traslado con ID %1 del documento %2, sin complemento "
                                    "carta porte, pero no se timbró:\n"
                                    "El documento con ID %1 no tiene un complemento Carta Porte que timbrar\n\n"
                                    "El traslado quedó guardado sin timbrar y está en «Documentos»; mientras exista, "
                                    "«Crear traslado» no crea otro de este documento. Si debe timbrarse con su "
                                    "complemento carta porte, elimínelo en «Documentos» y vuelva a crear el traslado con "
                                    "«Emitir complemento de carta porte» marcado.")
                                    .arg(made)
                                    .arg(source)};
         }},
        {"a line's product deleted", deleteTube, nullptr, 0, false, [&](int32_t) { return QStringList{deletedLine}; }},
        {"a line's product deleted while the dialog is open", nullptr, deleteTube, 1, false,
         [&](int32_t) { return QStringList{deletedLine}; }},
    };
    waybill = false;
    stamp = true;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        exec("UPDATE orgProduct SET DeletedOn=NULL WHERE ProductID=?", {Variant(tube)});
        exec("UPDATE docDocument SET DeletedOn='2024-01-01' WHERE DocumentTypeID=44 AND DeletedOn IS NULL");
        corvane::Boxes::Reset();
        Calls().clear();
        dialogs = 0;
        if (c.before) c.before();
        meanwhile = c.meanwhile;
        const int32_t last = transfer();
        const auto before = rowCounts();
        run(QString::number(source));
        EXPECT_EQ(dialogs, c.dialogs);
        const int32_t made = transfer() != last ? transfer() : 0;
        EXPECT_EQ(made != 0, c.made);
        if (!c.made) EXPECT_EQ(rowCounts(), before);
        EXPECT_EQ(boxTexts(), c.said(made));
        EXPECT_TRUE(Calls().isEmpty());
    }
    corvane::CfdiStamping::Presenter() = presenter;
    corvane::ObjectRegistry::Register("CFDI3.clsMain", [] { return std::make_shared<FakeStamping>(); });
}

TEST_F(CrearTrasladoTest, TheSelectionIsCheckedBeforeAnyUse) {
    struct Case { QString selection; QString box; };
    const QString invalid = QString::fromUtf8("Validación: La selección no es válida: se esperaba el número de un documento");
    const Case cases[] = {
        {"", ""},
        {"   ", ""},
        {QString::number(source) + "," + QString::number(source + 1),
         QString::fromUtf8("Validación: Solo puede seleccionar un documento a la vez")},
        {"1 OR 1=1", invalid},
        {"0) OR (1=1", invalid},
        {"-3", invalid},
        {"0", invalid},
        {"abc", invalid},
    };
    const auto before = rowCounts();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.selection.toStdString());
        corvane::Boxes::Reset();
        run(c.selection);
        EXPECT_EQ(boxTexts(), c.box.isEmpty() ? QStringList{} : QStringList{c.box});
    }
    EXPECT_EQ(dialogs, 0);
    EXPECT_EQ(rowCounts(), before);
    EXPECT_TRUE(Calls().isEmpty());
}

TEST_F(CrearTrasladoTest, CancellingWritesNothing) {
    cancel = true;
    const auto before = rowCounts();
    run(QString::number(source));
    EXPECT_EQ(dialogs, 1);
    EXPECT_EQ(rowCounts(), before);
    EXPECT_TRUE(Calls().isEmpty());
}

// The message names the company to complete and what it needs, or says why the document
// names no company for the side.
TEST_F(CrearTrasladoTest, ASideWithoutAddressIsRefusedBeforeAnythingIsWritten) {
    const int32_t nowhere = entity("Sin domicilio");
    const QString add = QString::fromUtf8(
        " no tiene dirección asociada. Agregue a esa empresa un domicilio de entrega o un domicilio fiscal y vuelva a "
        "crear el traslado.");
    struct Case { const char* name; int32_t type; int32_t entity; bool ownWithout; QString box; };
    const Case cases[] = {
        {"the customer", 5, nowhere, false, "La empresa 'Sin domicilio' (destino del traslado)" + add},
        {"the own company", 5, customer, true, "La empresa 'Empresa' (origen del traslado)" + add},
        {"the supplier", 6, nowhere, false, "La empresa 'Sin domicilio' (origen del traslado)" + add},
        {"a sale without customer", 5, 0, false,
         QString::fromUtf8("El documento seleccionado no tiene cliente ni proveedor, que es la empresa de destino del "
                           "traslado. Asígnele uno y vuelva a crear el traslado.")},
        {"a transfer as the source", 44, customer, false,
         QString::fromUtf8("El documento seleccionado no indica la empresa de origen del traslado: su tipo "
                           "('Traslado') no es una venta ni una compra. Cree el traslado desde una factura de venta "
                           "o de compra.")},
    };
    exec("UPDATE orgBusinessEntity SET OfficialName='Empresa' WHERE BusinessEntityID=?", {Variant(own)});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        corvane::Boxes::Reset();
        exec("UPDATE orgBusinessEntityMainInfo SET AddressDeliveryDetailID=? WHERE BusinessEntityID=?",
             {Variant(c.ownWithout ? 0 : ownAddr), Variant(own)});
        const int32_t src = document(c.type, 1, c.entity);
        line(src, 1, Variant(tube), "T-1", "Tubo", 1);
        const auto before = rowCounts();
        run(QString::number(src));
        EXPECT_EQ(rowCounts(), before);
        EXPECT_EQ(boxTexts(), QStringList{QString::fromUtf8("Validación: ") + c.box});
        EXPECT_TRUE(Calls().isEmpty());
    }
}

// An address given to a company elsewhere (a waybill's location, the catalogue of
// locations) is linked to it but is not its delivery address: the transfer leaves from it.
TEST_F(CrearTrasladoTest, ACompanyAddressKnownOnlyByItsLinkIsTheSidesAddress) {
    exec("UPDATE orgBusinessEntityMainInfo SET AddressDeliveryDetailID=NULL WHERE BusinessEntityID=?", {Variant(own)});
    const int32_t old = address("Antigua"), linked = address("Patio");
    exec("UPDATE orgAddressDetail SET DeletedOn='2024-01-01' WHERE AddressDetailID=?", {Variant(old)});
    exec("INSERT INTO orgAddress (BusinessEntityID, AddressDetailID, AddressTypeID, IsMainAddress) VALUES "
         "(?, ?, 2, -1), (?, ?, 2, -1)",
         {Variant(own), Variant(old), Variant(own), Variant(linked)});
    run(QString::number(source));
    ASSERT_EQ(count("docTransport"), 1) << boxTexts().join('\n').toStdString();
    clsCartaPorte cp;
    cp.Load(scalar("SELECT TransportID FROM docTransport").toLong());
    EXPECT_EQ(cp.Ubicaciones()->Item(1)->AddressDetailID, linked);
    EXPECT_EQ(cp.Ubicaciones()->Item(2)->AddressDetailID, custAddr);
}

// Reading an address for a waybill writes nothing of it. The rows name their places (Mexico
// City's colonia, alcaldía and locality) without the SAT's codes, which the catalogue could
// give them; another session holds each row open at the version it read. After "Crear
// traslado" or the reconciliation of an imported waybill has read them, each row is as it
// was, and that session's save at its version goes through.
TEST_F(CrearTrasladoTest, ReadingAnAddressForAWaybillWritesNothingOfIt) {
    stamp = false;
    exec("INSERT INTO engRefCountryAddress (CountryID, State, StateCode, City, CityCode, Municipality, MunicipalityCode, "
         "Autonomia, AutonomiaCode) VALUES (412, 'Ciudad de México', 'CMX', 'Centro', '0001', NULL, NULL, NULL, NULL), "
         "(412, 'Ciudad de México', 'CMX', NULL, NULL, 'Cuauhtémoc', '015', NULL, NULL), "
         "(412, 'Ciudad de México', 'CMX', NULL, NULL, NULL, NULL, 'Ciudad de México', '01'), "
         "(412, 'Ciudad de México', 'CMX', NULL, NULL, NULL, NULL, 'Ciudad de México', '02')");
    const int32_t home = scalar("SELECT AddressDetailID FROM orgAddress WHERE ContactID=?", {Variant(chofer)}).toLong();
    // A row of the places by name alone, as a hand or an older program left it.
    auto byName = [&](int32_t row) {
        exec("UPDATE orgAddressDetail SET City='Centro', Municipality='Cuauhtémoc', Region='Ciudad de México', "
             "StateProvince='Ciudad de México', CityCode=NULL, MunicipalityCode=NULL, ProvinceCode=NULL, "
             "StateProvinceCode=NULL WHERE AddressDetailID=?",
             {Variant(row)});
    };
    for (const int32_t row : {ownAddr, home}) byName(row);
    struct Reader {
        const char* name;
        std::function<void(int32_t customer, int32_t row)> read;  // the customer's own address row
        bool listedUnnamed = false;  // the row is a catalogue location's, its company's link to it unnamed
    };
    const auto transfer = [&](int32_t customer, int32_t) {
        const int32_t src = document(5, 1, customer, "SalesRepContactID", {Variant(chofer)});
        line(src, 1, Variant(tube), "T-1", "Tubo", 1);
        run(QString::number(src));
        EXPECT_EQ(count("docTransport", "DocumentID IN (SELECT DocumentID FROM docDocument WHERE SourceDocumentID=?)",
                        {Variant(src)}),
                  1)
            << boxTexts().join('\n').toStdString();
    };
    const Reader readers[] = {
        {"Crear traslado", transfer},
        {"Crear traslado to a catalogue location whose address its company lists unnamed", transfer, true},
        {"the reconciliation of a CFDI: a location at the customer's address",
         [&](int32_t customer, int32_t row) {
             clsCartaPorte doc;
             auto u = doc.Ubicaciones()->Add("IDNew");
             u->TipoUbicacion = "Destino";
             u->RFCRemitenteDestinatario = QString("RFC%1").arg(customer);
             u->NombreRemitenteDestinatario = "Cliente";
             clsDomicilio& d = *u->Domicilio();
             d.Calle = "Entrega";
             d.CodigoPostal = "76000";
             d.EstadoCode = "CMX";
             d.ColoniaCode = "0001";
             d.MunicipioCode = "015";
             EXPECT_TRUE(doc.ReconstituirDatosFaltante()) << boxTexts().join('\n').toStdString();
             EXPECT_EQ(u->BusinessEntityID, customer);
             // Bound to the customer's address, which is left as it is.
             EXPECT_EQ(scalar("SELECT AddressDetailID FROM cEstrava WHERE UbicacionID=?", {Variant(u->UbicacionID)}).toLong(),
                       row);
         }},
        {"the reconciliation of a CFDI: the operator at the driver's address",
         [&](int32_t, int32_t) {
             clsCartaPorte doc;
             auto f = doc.FigurasTransporte()->Add("IDNew");
             f->TipoFigura = "01";
             f->TipoFiguraID = 1;
             f->ContactID = chofer;
             f->AddressDetailID = home;
             f->RFCFigura = "XAXX010101000";
             f->NombreFigura = "Ana Ruiz";
             EXPECT_TRUE(doc.ReconstituirDatosFaltante()) << boxTexts().join('\n').toStdString();
             EXPECT_EQ(f->Domicilio()->Municipio, "Cuauhtémoc");
             EXPECT_EQ(f->Domicilio()->MunicipioCode, "");  // as stored
         }},
    };
    const QString all = "SELECT quote(Street) || quote(City) || quote(CityCode) || quote(Region) || quote(ProvinceCode) || "
                        "quote(Municipality) || quote(MunicipalityCode) || quote(StateProvince) || "
                        "quote(StateProvinceCode) || quote(ZipCode) || quote(CountryCode) || RowVersion FROM "
                        "orgAddressDetail WHERE AddressDetailID=?";
    for (const Reader& r : readers) {
        SCOPED_TRACE(r.name);
        const int32_t row = address("Entrega");
        byName(row);
        const int32_t customer = entity("Cliente", row);
        exec("INSERT INTO orgAddress (BusinessEntityID, AddressDetailID, AddressTypeID, AddressName, IsMainAddress) VALUES "
             "(?, ?, 2, ?, -1)",
             {Variant(customer), Variant(row), r.listedUnnamed ? Variant::Null() : Variant("Dirección Entrega")});
        if (r.listedUnnamed)
            exec("INSERT INTO cEstrava (UbicacionNombre, BusinessEntityID, AddressDetailID) VALUES ('Bodega', ?, ?)",
                 {Variant(customer), Variant(row)});
        corvane::DataLayer other(db.path());  // the session holding the rows open
        QMap<int32_t, QString> before;
        QMap<int32_t, qint64> held;
        for (const int32_t at : {row, ownAddr, home}) {
            held[at] = corvane::StoredAddressVersion(other, at);
            before[at] = scalar(all, {Variant(at)}).text();
        }
        r.read(customer, row);
        for (const int32_t at : {row, ownAddr, home}) {
            SCOPED_TRACE(at);
            EXPECT_EQ(scalar(all, {Variant(at)}).text(), before[at]);
            corvane::TransactionScope tx(other);
            EXPECT_NO_THROW(corvane::ClaimAddressForWrite(other, at, held[at]));
        }
    }
}

TEST_F(CrearTrasladoTest, AFailureAnywhereWritesNothing) {
    struct Case { const char* name; const char* trigger; const char* box; };
    const Case cases[] = {
        {"a new product", "BEFORE INSERT ON orgProduct", "SetProduct"},
        {"the document", "BEFORE INSERT ON docDocument WHEN NEW.DocumentTypeID = 44", "Document.Save"},
        {"a line", "BEFORE INSERT ON docDocumentItem WHEN NEW.LineNumber = 2", "Document.Save"},
        {"the catalogue", "BEFORE INSERT ON cEstrava", "CrearTraslado"},
        {"the waybill", "BEFORE INSERT ON docTransportMercancia", "Mercancia.Save"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        corvane::Boxes::Reset();
        Calls().clear();
        exec(QString("CREATE TRIGGER injected %1 BEGIN SELECT RAISE(ABORT, 'falla inyectada'); END").arg(c.trigger));
        const auto before = rowCounts();
        run(QString::number(source));
        exec("DROP TRIGGER injected");
        EXPECT_EQ(rowCounts(), before);
        EXPECT_TRUE(Calls().isEmpty());
        const QStringList titles = [&] {
            QStringList t;
            for (const auto& b : corvane::Boxes::Shown()) t << b.title;
            return t;
        }();
        EXPECT_TRUE(titles.contains(c.box)) << boxTexts().join('\n').toStdString();
        EXPECT_FALSE(boxTexts().join('\n').contains("Validación: El complemento"));
    }
}

// ---------------------------------------------------------------- the waybill of a transfer

class TransferWaybill : public CrearTrasladoTest {
protected:
    std::shared_ptr<clsCartaPorte> build(const TrasladoLado& origen, const TrasladoLado& destino, int32_t trailer1,
                                         int32_t trailer2) {
        doc = std::make_shared<clsDocument>();
        auto item = doc->DocumentItems->Add(QString("IDNew"));
        item->ProductID = tube;
        EXPECT_TRUE(item->SetProduct());
        item->Quantity = 3;
        item->Description = "Tubo";
        TrasladoCartaPorteDatos in;
        in.DocumentID = 77;
        in.Document = doc.get();
        in.Origen = origen;
        in.Destino = destino;
        in.FechaHoraSalida = corvane::CivilDateTime(QDate(2024, 3, 10), QTime(11, 0));
        in.FechaHoraLlegada = corvane::CivilDateTime(QDate(2024, 3, 10), QTime(12, 0));
        in.ContactID = chofer;
        in.VehicleID = truck;
        in.RemolqueVehicleID1 = trailer1;
        in.RemolqueVehicleID2 = trailer2;
        in.DistanciaRecorrida = 35;
        docs.push_back(std::make_shared<clsCartaPortes>());
        return CrearCartaPorteTraslado(*docs.back(), in);
    }
    std::vector<std::shared_ptr<clsCartaPortes>> docs;
    std::shared_ptr<clsDocument> doc;
};

TEST_F(TransferWaybill, HeaderOperatorGoodsAndVehicle) {
    // Decimal commas in the user's locale do not reach the complement's dimensions.
    struct SpanishLocale {
        QLocale previous;
        SpanishLocale() { QLocale::setDefault(QLocale(QLocale::Spanish, QLocale::Spain)); }
        ~SpanishLocale() { QLocale::setDefault(previous); }
    };
    std::shared_ptr<clsCartaPorte> cp;
    {
        SpanishLocale spanish;
        cp = build({customer, custAddr, ""}, {own, ownAddr, ""}, 0, trailer);
    }
    EXPECT_EQ(cp->Key, "IDNew");
    EXPECT_EQ(cp->DocumentID, 77);
    EXPECT_EQ(cp->TranspInternac, "No");
    EXPECT_EQ(cp->PaisOrigenDestinoID, 412);
    EXPECT_TRUE(cp->Autotransporte);
    const auto f = cp->FigurasTransporte()->Item("ID-1");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->TipoFigura, "01");
    EXPECT_EQ(f->NombreFigura, "Ana Ruiz");
    EXPECT_EQ(f->NumLicencia, "LIC-77");
    EXPECT_EQ(f->RFCFigura, "XAXX010101000");
    EXPECT_EQ(f->ResidenciaFiscalFigura, "MEX");
    EXPECT_EQ(f->Domicilio()->Calle, "Calle del chofer");

    const auto m = cp->Mercancias()->Item(1);
    EXPECT_EQ(cp->Mercancias()->UnidadPeso, "KGM");
    EXPECT_EQ(m->Dimensiones, "30/20/12.5cm");
    EXPECT_DOUBLE_EQ(m->PesoEnKg, 7.5);
    EXPECT_EQ(m->MaterialPeligroso, QString::fromUtf8("Sí"));
    EXPECT_EQ(m->Moneda, "MXN");
    EXPECT_EQ(m->BienesTransp, "24101500");

    const auto road = cp->Mercancias()->Autotransporte();
    EXPECT_EQ(road->IdentificacionVehicular()->PlacaVM, "ABC-12");
    EXPECT_EQ(road->Seguros()->AseguraRespCivil, "Seguros MX");
    EXPECT_DOUBLE_EQ(road->Seguros()->PrimaSeguro, 1500);
    // Only slot 2 chosen: one trailer, under ID2.
    ASSERT_EQ(road->Remolques()->Count(), 1);
    ASSERT_NE(road->Remolques()->Item("ID2"), nullptr);
    EXPECT_EQ(road->Remolques()->Item("ID2")->Placa, "REM-1");

    const auto o = cp->Ubicaciones()->Item("ID-1"), d = cp->Ubicaciones()->Item("ID-2");
    EXPECT_EQ(o->TipoUbicacion, "Origen");
    EXPECT_EQ(d->TipoUbicacionID, 1);
    EXPECT_DOUBLE_EQ(d->DistanciaRecorrida, 35);
    EXPECT_EQ(o->RFCRemitenteDestinatario, "RFC" + QString::number(customer));
    EXPECT_EQ(o->ResidenciaFiscal, "MEX");
}

// A line's weight worked out from its quantity (3 units here) and its product's weight is
// made to the decimals the complement states it with, half away from zero on its decimal
// digits: the waybill keeps what its CFDI says.
TEST_F(TransferWaybill, AWeightWorkedOutFromTheQuantityIsKeptAsTheComplementStatesIt) {
    const struct {
        double unitWeight;
        double stored;
        const char* written;
    } cases[] = {
        {0.3333, 1, "1.000"},                      // 0.9999
        {0.0617, 0.185, "0.185"},                  // 0.1851
        {0.00049, 0.001, "0.001"},                 // 0.00147
        {1234567.8915, 3703703.675, "3703703.675"},  // 3703703.6745: a double's product falls under the half
        {2.5, 7.5, "7.500"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.written);
        exec("UPDATE orgProduct SET ProductWeight=? WHERE ProductID=?", {Variant(c.unitWeight), Variant(tube)});
        const auto cp = build({customer, custAddr, ""}, {own, ownAddr, ""}, 0, trailer);
        const auto m = cp->Mercancias()->Item(1);
        EXPECT_EQ(m->PesoEnKg, c.stored);  // exactly
        EXPECT_EQ(cp->Mercancias()->PesoBrutoTotal(false), c.stored);
        const QString xml = cp->GetXML();
        EXPECT_TRUE(xml.contains(QString("PesoEnKg=\"%1\"").arg(c.written))) << xml.toStdString();
        EXPECT_TRUE(xml.contains(QString("PesoBrutoTotal=\"%1\"").arg(c.written))) << xml.toStdString();
    }
}

// The transfer's goods take their product's hazard mark in whatever form it was stored ("Sí"
// as a waybill's save writes it, the 1 and 0 "Productos" once wrote, any spelling), and its
// complement states it so.
TEST_F(TransferWaybill, TheProductsHazardMarkReadsTheSameWhateverFormItWasStoredIn) {
    exec("INSERT INTO engRefClaveProdServ (Clave, Descripcion, Nivel, MaterialPeligroso, CartaPorte) "
         "VALUES (24101500, 'Tubos', 5, '0,1', 1)");
    exec("UPDATE orgProduct SET CveMaterialPeligroso='1005', Embalaje='4G' WHERE ProductID=?", {Variant(tube)});
    const QString si = QString::fromUtf8("Sí");
    const struct {
        Variant stored;
        QString mark;
    } cases[] = {{Variant(si), si},      {Variant("1"), si}, {Variant("si"), si},     {Variant("No"), "No"},
                 {Variant("0"), "No"},   {Variant("no"), "No"}, {Variant::Null(), "No"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored.isNull() ? std::string("Null") : c.stored.text().toStdString());
        exec("UPDATE orgProduct SET MaterialPeligroso=? WHERE ProductID=?", {c.stored, Variant(tube)});
        const auto cp = build({customer, custAddr, ""}, {own, ownAddr, ""}, 0, trailer);
        EXPECT_EQ(cp->Mercancias()->Item(1)->MaterialPeligroso, c.mark);
        const QString xml = cp->GetXML();
        EXPECT_TRUE(xml.contains(QString("MaterialPeligroso=\"%1\"").arg(c.mark))) << xml.toStdString();
    }
}

TEST_F(TransferWaybill, CatalogueRowsByAddress) {
    // Origin and destination at one address: one catalogue row, found again by the destination.
    const int rows = count("cEstrava");
    auto same = build({own, ownAddr, "Norte"}, {own, ownAddr, "Sur"}, 0, 0);
    EXPECT_EQ(count("cEstrava"), rows + 1);
    const auto o = same->Ubicaciones()->Item(1), d = same->Ubicaciones()->Item(2);
    EXPECT_EQ(o->UbicacionID, d->UbicacionID);
    EXPECT_EQ(o->IDUbicacion, "OR" + QString::number(o->UbicacionID).rightJustified(6, '0'));
    EXPECT_EQ(d->IDUbicacion, "DE" + QString::number(o->UbicacionID).rightJustified(6, '0'));
    EXPECT_EQ(o->UbicacionNombre, QString::fromUtf8("Empresa - (Almacén Norte)"));
    EXPECT_EQ(d->UbicacionNombre, QString::fromUtf8("Empresa - (Almacén Norte)"));
    // The destination's entity had no link to the address: one is made, named after its depot.
    EXPECT_EQ(count("orgAddress", "BusinessEntityID=? AND AddressDetailID=? AND AddressTypeID=3 AND AddressName='Sur'",
                    {Variant(own), Variant(ownAddr)}),
              1);
    EXPECT_EQ(d->Domicilio()->Nombre, "Sur");

    // A catalogue row of another entity is used; an existing link without a name reads as it
    // is, so that the waybill's save gives the shared address no name nobody typed.
    exec("INSERT INTO orgAddress (BusinessEntityID, AddressDetailID, AddressTypeID, IsMainAddress) VALUES (?, ?, 2, -1)",
         {Variant(customer), Variant(ownAddr)});
    auto other = build({customer, ownAddr, ""}, {customer, custAddr, ""}, 0, 0);
    EXPECT_EQ(other->Ubicaciones()->Item(1)->UbicacionID, o->UbicacionID);
    EXPECT_EQ(other->Ubicaciones()->Item(1)->Domicilio()->Nombre, "");
    EXPECT_EQ(other->Ubicaciones()->Item(2)->UbicacionNombre, "Cliente 'Norte'");
}

// Each side names its company as the company is named now: not the name its catalogue
// location was given when it was made (before a rename, with a depot, or by another
// company at the same address).
TEST_F(TransferWaybill, EachSideNamesItsCompanyAsNamedNow) {
    auto first = build({own, ownAddr, "Norte"}, {customer, custAddr, ""}, 0, 0);
    ASSERT_EQ(first->Ubicaciones()->Item(1)->UbicacionNombre, QString::fromUtf8("Empresa - (Almacén Norte)"));
    exec("UPDATE orgBusinessEntity SET OfficialName=? WHERE BusinessEntityID=?",
         {Variant(QString::fromUtf8("Transportes Ñandú SA")), Variant(own)});
    exec("INSERT INTO orgAddress (BusinessEntityID, AddressDetailID, AddressTypeID, IsMainAddress) VALUES (?, ?, 2, -1)",
         {Variant(customer), Variant(ownAddr)});
    struct Case {
        const char* what;
        TrasladoLado origen;
        QString name;
    } cases[] = {
        {"the own company renamed after its location was made", {own, ownAddr, ""}, QString::fromUtf8("Transportes Ñandú SA")},
        {"a depot of the own company", {own, ownAddr, "Sur"}, QString::fromUtf8("Transportes Ñandú SA")},
        {"another company at the own company's address", {customer, ownAddr, ""}, "Cliente 'Norte'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto cp = build(c.origen, {customer, custAddr, ""}, 0, 0);
        const auto o = cp->Ubicaciones()->Item(1);
        EXPECT_EQ(o->NombreRemitenteDestinatario, c.name);
        // The catalogue location keeps its own name.
        EXPECT_EQ(o->UbicacionNombre, QString::fromUtf8("Empresa - (Almacén Norte)"));
        EXPECT_EQ(cp->Ubicaciones()->Item(2)->NombreRemitenteDestinatario, "Cliente 'Norte'");
    }
}

TEST(TransferWaybillText, Dimensiones) {
    struct Case { double l, h, w; QString text; };
    for (const Case& c : {Case{30, 20, 12.5, "30/20/12.5cm"}, Case{30, 20, 0, ""}, Case{0.25, 1, 1000000, "0.25/1/1000000cm"}})
        EXPECT_EQ(DimensionesText(c.l, c.h, c.w, "cm"), c.text);
}

}  // namespace transfer_test
