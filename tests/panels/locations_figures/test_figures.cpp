// The transport-figures panel and its dialog over a waybill's figures.
#include <QRegularExpression>

#include "EditorsFixture.h"

using namespace editorstest;
using transport::clsFiguraTransporte;
using transport::frmFiguraTransporte;
using transport::ucFigurasTransporte;

namespace {

class Figures : public EditorsTest {
protected:
    ucFigurasTransporte* panel() {
        return showPanel(window, static_cast<ucFigurasTransporte*>(window->ucFigurasTransporte));
    }
    std::shared_ptr<transport::clsFigurasTransporte> figures() { return window->ucGeneral->CartaPorte->FigurasTransporte(); }
    int32_t storedParts(int32_t figureId) {
        return dl().ExecuteScalar("SELECT COUNT(*) FROM docTransportFiguraParte WHERE TransportFiguraID=?", {Variant(figureId)})
            .toLong();
    }
    // A stored owner linked to entity 10 with two parts and its address.
    std::shared_ptr<clsFiguraTransporte> storedOwner() {
        window = open();
        auto f = figures()->Add("IDNew");
        f->TipoFigura = "02";
        f->TipoFiguraID = 2;
        f->BusinessEntityID = 10;
        f->NombreFigura = "Transportes del Norte";
        f->RFCFigura = "TNO010101AB1";
        f->AddressDetailID = 500;
        for (const char* code : {"PT01", "PT04"}) f->PartesTransporte()->Add("IDNew")->ParteTransporte = code;
        window = saveAndReopen(window);
        auto stored = figures()->Item(1);
        EXPECT_GT(stored->ID, 0);
        EXPECT_EQ(stored->PartesTransporte()->Count(), 2);
        return stored;
    }
    transport::frmMain* window = nullptr;
};

}  // namespace

TEST_F(Figures, GridEditsReachTheFiguresAndDeletingAsksNothing) {
    auto owner = storedOwner();
    ucFigurasTransporte* p = panel();
    corvane::UnboundGrid* g = p->jgdItems;
    const struct {
        int row;
        const char* key;
        Variant value;
        QString expected;  // every figure: type code, type id, name
    } edits[] = {
        {0, "TipoFiguraID", Variant(int32_t(3)), "02/2/Transportes del Norte 03/3/"},
        {2, "NombreFigura", Variant("Arrendadora Sur"), "02/2/Transportes del Norte 03/3/Arrendadora Sur"},
        {1, "TipoFiguraID", Variant(int32_t(4)), "04/4/Transportes del Norte 03/3/Arrendadora Sur"},
    };
    for (const auto& e : edits) {
        g->EditCell(e.row, e.key, e.value);
        g->Update();
        QStringList got;
        for (const auto& f : *figures()) got << QString("%1/%2/%3").arg(f->TipoFigura).arg(f->TipoFiguraID).arg(f->NombreFigura);
        EXPECT_EQ(got.join(" "), e.expected) << e.key;
    }
    EXPECT_EQ(g->CellText(1, g->ColumnIndex("TipoFiguraID")), "Notificado");
    const int32_t stored = owner->ID;
    for (int row : {2, 1}) {
        g->SetRow(row);
        EXPECT_TRUE(g->DeleteSelected());
    }
    EXPECT_TRUE(corvane::Boxes::Shown().isEmpty());
    auto removed = window->ucGeneral->CartaPorte->FigurasTransporteDeleted();
    ASSERT_EQ(removed->Count(), 1);
    EXPECT_EQ(removed->Item("ID" + QString::number(stored))->ID, stored);
}

TEST_F(Figures, ANameChangedOnlyInTheGridCountsAsAChange) {
    storedOwner();
    ucFigurasTransporte* p = panel();
    ASSERT_FALSE(asksToSave(window));
    // Typed and left in the row, as Enter leaves it: the window's check sees it.
    p->jgdItems->EditCell(1, "NombreFigura", Variant("Otro nombre"));
    EXPECT_TRUE(asksToSave(window));
    ASSERT_TRUE(engine.Save(window));
    EXPECT_FALSE(asksToSave(window));
    // A licence or a part changed in the dialog counts too.
    figures()->Item(1)->NumLicencia = "ABC123456";
    EXPECT_TRUE(asksToSave(window));
}

TEST_F(Figures, CancelLeavesTheFigureItsPartsAndAddressAsTheyWere) {
    auto owner = storedOwner();
    ucFigurasTransporte* p = panel();
    const QString before = dump(*owner);
    p->jgdItems->SetRow(1);
    whenShown<frmFiguraTransporte>(
        [](frmFiguraTransporte* d) {
            EXPECT_EQ(d->jgdItems->ItemCount(), 2);
            EXPECT_TRUE(d->picEmpresa->isVisibleTo(d));
            d->jgdItems->SetRow(1);
            d->jgdItems->DeleteSelected();
            d->jgdItems->EditCell(0, "ParteTransporteID", Variant(int32_t(7)));
            d->jgdItems->Update();
            // The operator's type drops every part.
            d->cboTipoFigura->setCurrentIndex(0);
            EXPECT_EQ(d->jgdItems->ItemCount(), 0);
            d->Domicilio->txtCalle->setText("Calle cambiada");
        },
        false);
    p->EditFigura();
    EXPECT_EQ(dump(*owner), before);
    EXPECT_TRUE(owner->PartesTransporteDeleted()->Count() == 0);
}

TEST_F(Figures, PartsDroppedInTheDialogAreDeletedByTheNextSave) {
    auto owner = storedOwner();
    const int32_t id = owner->ID;
    const int32_t dropped = owner->PartesTransporte()->Item(1)->ID;
    ucFigurasTransporte* p = panel();
    p->jgdItems->SetRow(1);
    whenShown<frmFiguraTransporte>(
        [](frmFiguraTransporte* d) {
            d->jgdItems->SetRow(1);
            EXPECT_TRUE(d->jgdItems->DeleteSelected());
            d->jgdItems->EditCell(0, "ParteTransporteID", Variant(int32_t(2)));
            d->jgdItems->Update();
        },
        true);
    p->EditFigura();
    QStringList codes;
    for (const auto& part : *owner->PartesTransporte()) codes << part->ParteTransporte;
    EXPECT_EQ(codes, QStringList({"PT04", "PT02"}));
    ASSERT_EQ(owner->PartesTransporteDeleted()->Count(), 1);
    EXPECT_EQ(owner->PartesTransporteDeleted()->Item(1)->ID, dropped);
    EXPECT_TRUE(p->DataHasChanged());
    ASSERT_TRUE(engine.Save(window));
    EXPECT_EQ(storedParts(id), 2);
    EXPECT_EQ(dl().ExecuteScalar("SELECT COUNT(*) FROM docTransportFiguraParte WHERE TransportFiguraParteID=?",
                                 {Variant(dropped)})
                  .toLong(),
              0);
}

TEST_F(Figures, OkOnANewMexicanFigureWritesTheSatCodesOfItsAddress) {
    window = open();
    ucFigurasTransporte* p = panel();
    whenShown<frmFiguraTransporte>(
        [](frmFiguraTransporte* d) {
            EXPECT_TRUE(d->picChofer->isVisibleTo(d));  // a new figure opens as the operator
            d->cboTipoFigura->setCurrentIndex(1);       // Propietario
            Engine()->SetCboListIndexBasedOnItemData(d->cboFigura, Variant(int32_t(10)));
            d->jgdItems->EditCell(0, "ParteTransporteID", Variant(int32_t(3)));
            d->jgdItems->Update();
        },
        true);
    p->EditFigura();
    ASSERT_EQ(figures()->Count(), 1);
    auto f = figures()->Item(1);
    EXPECT_EQ(f->TipoFigura, "02");
    EXPECT_EQ(f->BusinessEntityID, 10);
    EXPECT_EQ(f->RFCFigura, "TNO010101AB1");
    EXPECT_EQ(f->ResidenciaFiscalFigura, "MEX");
    EXPECT_EQ(f->AddressDetailID, 500);
    EXPECT_EQ(f->Domicilio()->CountryID, 412);
    EXPECT_EQ(f->Domicilio()->AddressDetailID, 500);
    const QString xml = window->ucGeneral->CartaPorte->GetXML(false);
    EXPECT_TRUE(xml.contains("Colonia=\"0901\"")) << xml.toStdString();
    EXPECT_TRUE(xml.contains("Municipio=\"039\"")) << xml.toStdString();
    EXPECT_TRUE(xml.contains("ParteTransporte=\"PT03\"")) << xml.toStdString();
}

// A lessor abroad with a new address typed in the dialog: the address row keeps the
// country and the state's SAT code that were chosen, so the complement has the figure's
// address after a save and a reopening (the stored rows are what it is written from).
TEST_F(Figures, ANewForeignAddressOfAFigureIsStoredWithItsCountryAndState) {
    sql("INSERT INTO orgBusinessEntity (BusinessEntityID, OfficialName, CountryID, NumRegIdTrib) "
        "SELECT 42, 'Harvest Valley Foods', MIN(CountryID), '123456789' FROM engRefCountryAddress WHERE StateCode='TX'");
    sql("INSERT INTO orgBusinessEntityMainInfo (BusinessEntityID, OfficialNumber) VALUES (42, 'XEXX010101000')");
    window = open();
    ucFigurasTransporte* p = panel();
    whenShown<frmFiguraTransporte>(
        [](frmFiguraTransporte* d) {
            d->cboTipoFigura->setCurrentIndex(d->cboTipoFigura->findData(3));  // Arrendador
            Engine()->SetCboListIndexBasedOnItemData(d->cboFigura, Variant(int32_t(42)));
            corvane::Boxes::ScriptInput("Laredo");
            d->Domicilio->cboAddressName->SetListIndex(
                d->Domicilio->cboAddressName->findText(QString::fromUtf8("(Añadir dirección)")));
            d->Domicilio->txtCalle->setText("San Bernardo Ave");
            d->Domicilio->txtNumeroExterior->setText("1200");
            d->Domicilio->txtCodigoPostal->setText("78040");
            d->Domicilio->cboMunicipio->SetText("Webb");
            d->Domicilio->cboEstado->SetText("Texas");
            d->jgdItems->EditCell(0, "ParteTransporteID", Variant(int32_t(3)));
            d->jgdItems->Update();
        },
        true);
    p->EditFigura();
    ASSERT_EQ(figures()->Count(), 1);
    // Written by the waybill's save, which gives the figure the new row.
    window = saveAndReopen(window);
    ASSERT_EQ(figures()->Count(), 1);
    const int32_t address = figures()->Item(1)->AddressDetailID;
    ASSERT_GT(address, 0);
    EXPECT_EQ(dl().Dlookup("CountryCode", "orgAddressDetail", "AddressDetailID=?", {Variant(address)}).text(), "USA");
    EXPECT_EQ(dl().Dlookup("StateProvinceCode", "orgAddressDetail", "AddressDetailID=?", {Variant(address)}).text(), "TX");
    const QString xml = window->ucGeneral->CartaPorte->GetXML(false);
    EXPECT_TRUE(xml.contains("<cartaporte20:Domicilio Calle=\"San Bernardo Ave\" NumeroExterior=\"1200\" "
                             "Municipio=\"Webb\" Estado=\"TX\" Pais=\"USA\" CodigoPostal=\"78040\"/>"))
        << xml.toStdString();
}

TEST_F(Figures, TheOperatorTakesTheDriversLicenceAndContactData) {
    window = open();
    ucFigurasTransporte* p = panel();
    QString licence;
    whenShown<frmFiguraTransporte>(
        [&](frmFiguraTransporte* d) {
            Engine()->SetCboListIndexBasedOnItemData(d->cboChofer, Variant(int32_t(20)));
            licence = d->txtNumLicencia->text();
        },
        true);
    p->EditFigura();
    EXPECT_EQ(licence, "LIC123456");
    auto f = figures()->Item(1);
    EXPECT_EQ(f->TipoFigura, "01");
    EXPECT_EQ(f->ContactID, 20);
    EXPECT_EQ(f->BusinessEntityID, 0);
    EXPECT_EQ(f->NumLicencia, "LIC123456");
    EXPECT_EQ(f->NombreFigura, QString::fromUtf8("Juan Pérez"));
    EXPECT_EQ(f->RFCFigura, "PEJJ800101AB1");
    EXPECT_EQ(f->NumRegIdTribFigura, "");
}

TEST_F(Figures, ADriverFoundBySearchBecomesAnEmployeeOnce) {
    sql("INSERT INTO orgContact (ContactID, FirstName, LastNameFather) VALUES (21, 'Ana', 'Ruiz')");
    window = open();
    ucFigurasTransporte* p = panel();
    auto employees = [this] {
        return dl().ExecuteScalar("SELECT COUNT(*) FROM orgEmployee WHERE ContactID=21 AND BusinessEntityID=1").toLong();
    };
    calls().findResult = 21;
    for (int i = 0; i < 2; ++i) {
        QString chosen;
        whenShown<frmFiguraTransporte>(
            [&](frmFiguraTransporte* d) {
                d->cboChofer->setEditText("Ana");
                d->FindContact();
                chosen = d->cboChofer->currentText();
            },
            false);
        p->EditFigura();
        EXPECT_EQ(chosen, "Ana Ruiz");
        EXPECT_EQ(employees(), 1);
    }
    EXPECT_EQ(calls().log, QStringList({"FindContact(Ana)", "FindContact(Ana)"}));
    // Nothing found: the search says so with the typed text.
    calls().findResult = 0;
    whenShown<frmFiguraTransporte>(
        [&](frmFiguraTransporte* d) {
            d->cboChofer->setEditText("Zeta");
            d->FindContact();
        },
        false);
    p->EditFigura();
    EXPECT_EQ(corvane::Boxes::Last().text,
              QString::fromUtf8("No se encontraron contactos con el criterio de filtro 'Zeta'. ¿Desea crear un contacto nuevo?"));
    EXPECT_EQ(figures()->Count(), 0);
}

TEST_F(Figures, AnOwnerTurnedOperatorLeavesNoStoredPartsBehind) {
    auto owner = storedOwner();
    const int32_t id = owner->ID;
    ucFigurasTransporte* p = panel();
    p->jgdItems->SetRow(1);
    whenShown<frmFiguraTransporte>(
        [](frmFiguraTransporte* d) {
            d->cboTipoFigura->setCurrentIndex(0);
            Engine()->SetCboListIndexBasedOnItemData(d->cboChofer, Variant(int32_t(20)));
        },
        true);
    p->EditFigura();
    EXPECT_EQ(owner->TipoFigura, "01");
    EXPECT_EQ(owner->PartesTransporte()->Count(), 0);
    EXPECT_EQ(owner->PartesTransporteDeleted()->Count(), 2);
    ASSERT_TRUE(engine.Save(window));
    EXPECT_EQ(storedParts(id), 0);
}

// An address the rows refuse: an edit of the figure's stored one is refused at OK, whose
// check of the row meets the refusal (the dialog keeps what was typed, the figure what it
// had); a new one closes the dialog, writing nothing, and the waybill's save that writes it
// fails, says why and stores nothing of the address, the figure keeping what was typed for
// another try.
TEST_F(Figures, AnAddressThatCannotBeStoredIsRefusedAndStoresNothing) {
    auto owner = storedOwner();
    ucFigurasTransporte* p = panel();
    const QString before = dump(*owner);
    const int details = dl().ExecuteScalar("SELECT COUNT(*) FROM orgAddressDetail").toLong();
    for (const char* when : {"UPDATE", "INSERT"})
        sql(QString("CREATE TRIGGER falla_%1 BEFORE %1 ON orgAddressDetail BEGIN SELECT RAISE(ABORT, 'domicilio cerrado'); "
                    "END")
                .arg(when));
    for (const bool added : {false, true}) {
        SCOPED_TRACE(added ? "nueva" : "la guardada");
        p->jgdItems->SetRow(1);
        bool closed = false;
        QString kept, told;
        whenShown<frmFiguraTransporte>(
            [&](frmFiguraTransporte* d) {
                corvane::Boxes::Reset();
                if (added) {
                    corvane::Boxes::ScriptInput("Bodega");
                    d->Domicilio->cboAddressName->SetListIndex(
                        d->Domicilio->cboAddressName->findText(QString::fromUtf8("(Añadir dirección)")));
                }
                d->Domicilio->txtCalle->setText("Calle cambiada");
                d->cmdOK->click();
                closed = !d->isVisible();
                kept = d->Domicilio->txtCalle->text();
                if (!corvane::Boxes::Shown().isEmpty()) told = corvane::Boxes::Last().text;
            },
            false);
        p->EditFigura();
        if (!added) {
            EXPECT_FALSE(closed);
            EXPECT_EQ(kept, "Calle cambiada");
            EXPECT_TRUE(told.contains("domicilio cerrado")) << told.toStdString();
            EXPECT_EQ(dump(*owner), before);
        } else {
            ASSERT_TRUE(closed) << told.toStdString();
            EXPECT_EQ(owner->Domicilio()->Calle, "Calle cambiada");
            corvane::Boxes::Reset();
            EXPECT_FALSE(engine.Save(window));
            ASSERT_FALSE(corvane::Boxes::Shown().isEmpty());
            EXPECT_TRUE(corvane::Boxes::Last().text.contains("domicilio cerrado")) << corvane::Boxes::Last().text.toStdString();
            EXPECT_EQ(owner->Domicilio()->Calle, "Calle cambiada");
        }
        EXPECT_EQ(dl().Dlookup("Street", "orgAddressDetail", "AddressDetailID=500").text(), QString::fromUtf8("Av. Constitución"));
        EXPECT_EQ(dl().ExecuteScalar("SELECT COUNT(*) FROM orgAddressDetail").toLong(), details);
    }
}

namespace {

// The driver's own address, as the contact window keeps it, and a stored waybill whose
// operator is that driver at that address.
class FigureAddress : public Figures {
protected:
    FigureAddress() {
        sql("INSERT INTO orgAddressDetail (AddressDetailID, Street, ZipCode, CountryID, CountryCode) "
            "VALUES (600, 'Calle del chofer', '64000', 412, 'MEX')");
        sql("INSERT INTO orgAddress (ContactID, AddressDetailID, AddressTypeID, AddressName, IsMainAddress) "
            "VALUES (20, 600, 1, 'Casa', -1)");
    }
    std::shared_ptr<clsFiguraTransporte> storedDriver() {
        sql("UPDATE orgAddressDetail SET Street='Calle del chofer', RowVersion=RowVersion+1 WHERE AddressDetailID=600");
        window = open();
        auto f = figures()->Add("IDNew");
        f->TipoFigura = "01";
        f->TipoFiguraID = 1;
        f->ContactID = 20;
        f->NombreFigura = QString::fromUtf8("Juan Pérez");
        f->NumLicencia = "LIC123456";
        f->AddressDetailID = 600;
        window = saveAndReopen(window);
        id = window->ID;
        return figures()->Item(1);
    }
    QString street(int32_t address = 600) {
        return dl().Dlookup("Street", "orgAddressDetail", "AddressDetailID=?", {Variant(address)}).text();
    }
    int32_t storedAddress() {
        return dl().ExecuteScalar("SELECT AddressDetailID FROM docTransportFigura WHERE TransportID=?", {Variant(id)}).toLong();
    }
    int details() { return dl().ExecuteScalar("SELECT COUNT(*) FROM orgAddressDetail").toLong(); }
    int32_t id = 0;
};

}  // namespace

// The figure dialog's address edits are the waybill's, as the location dialog's are: its
// "Aceptar" writes nothing, the waybill's save writes them (a new address becomes the
// figure's row, linked to its driver), and the waybill closed with "No" to saving leaves
// the shared row and every record that names it as they were. The version check holds for
// the deferred write: an address another session saved before "Aceptar" is refused there
// (the dialog keeps what was typed), one saved after it by the waybill's save.
TEST_F(FigureAddress, TheDialogsAddressEditIsWrittenOnlyByTheWaybillsSave) {
    enum Other { None, BeforeOk, AfterOk };
    struct Case {
        const char* what;
        bool added;  // a new address of the driver, not an edit of the stored one
        Other other;
        bool save;   // the waybill is saved; else closed answering "No"
    };
    const Case cases[] = {
        {"calle cambiada, cerrada con No", false, None, false},
        {"calle cambiada, guardada", false, None, true},
        {"dirección nueva, cerrada con No", true, None, false},
        {"dirección nueva, guardada", true, None, true},
        {"otra sesión antes de Aceptar", false, BeforeOk, false},
        {"otra sesión después de Aceptar", false, AfterOk, true},
    };
    const QString theirs = QString::fromUtf8("Calle de la otra sesión");
    const QString refused = QString::fromUtf8(
        "Otra ventana u otra sesión cambió la dirección «%1» después de que esta ventana la leyó. No se guardaron los "
        "cambios: cierre la ventana y vuelva a abrirla para ver lo guardado.").arg(theirs);
    auto otherWrites = [&] {
        sql("UPDATE orgAddressDetail SET Street=?, RowVersion=RowVersion+1 WHERE AddressDetailID=600", {Variant(theirs)});
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto driver = storedDriver();
        const QString before = dump(*driver);
        const int stored = details();
        ucFigurasTransporte* p = panel();
        p->jgdItems->SetRow(1);
        bool closed = false;
        QString typed, atAceptar;
        whenShown<frmFiguraTransporte>(
            [&](frmFiguraTransporte* d) {
                EXPECT_EQ(d->Domicilio->AddressDetailID(), 600);
                if (c.added) {
                    corvane::Boxes::ScriptInput("Bodega");
                    d->Domicilio->cboAddressName->SetListIndex(
                        d->Domicilio->cboAddressName->findText(QString::fromUtf8("(Añadir dirección)")));
                }
                d->Domicilio->txtCalle->setText("Calle del diálogo");
                if (c.other == BeforeOk) otherWrites();
                corvane::Boxes::Reset();
                d->cmdOK->click();
                closed = !d->isVisible();
                typed = d->Domicilio->txtCalle->text();
                atAceptar = street();
            },
            false);
        p->EditFigura();
        if (c.other == BeforeOk) {
            EXPECT_FALSE(closed);
            EXPECT_EQ(typed, QString::fromUtf8("Calle del diálogo"));
            EXPECT_EQ(corvane::Boxes::Last().text, refused);
            EXPECT_EQ(dump(*driver), before);
        } else {
            ASSERT_TRUE(closed) << corvane::Boxes::Last().text.toStdString();
            EXPECT_EQ(atAceptar, "Calle del chofer");  // nothing written at "Aceptar"
            EXPECT_EQ(details(), stored);
            EXPECT_EQ(driver->Domicilio()->Calle, QString::fromUtf8("Calle del diálogo"));
        }
        if (c.other == AfterOk) otherWrites();
        corvane::Boxes::Reset();
        if (c.save) {
            const bool saved = engine.Save(window);
            if (c.other == AfterOk) {
                EXPECT_FALSE(saved);
                EXPECT_EQ(corvane::Boxes::Last().text, refused);
                EXPECT_EQ(street(), theirs);
                EXPECT_EQ(storedAddress(), 600);
            } else if (c.added) {
                ASSERT_TRUE(saved) << corvane::Boxes::Last().text.toStdString();
                const int32_t own = storedAddress();
                EXPECT_GT(own, 600);
                EXPECT_EQ(driver->AddressDetailID, own);
                EXPECT_EQ(street(own), QString::fromUtf8("Calle del diálogo"));
                EXPECT_EQ(dl().Dlookup("AddressName", "orgAddress", "ContactID=20 AND AddressDetailID=?", {Variant(own)}).text(),
                          "Bodega");
                EXPECT_EQ(street(), "Calle del chofer");
            } else {
                ASSERT_TRUE(saved) << corvane::Boxes::Last().text.toStdString();
                EXPECT_EQ(street(), QString::fromUtf8("Calle del diálogo"));
                EXPECT_EQ(storedAddress(), 600);
                EXPECT_EQ(details(), stored);
            }
        } else {
            corvane::Boxes::ScriptAnswer(corvane::vb::No);
            EXPECT_NE(engine.exitform(window), 0);
            if (c.other == None) EXPECT_EQ(corvane::Boxes::Last().text, QString::fromUtf8("¿Desea guardar los cambios?"));
            EXPECT_EQ(street(), c.other == BeforeOk ? theirs : QString("Calle del chofer"));
            EXPECT_EQ(details(), stored);
            EXPECT_EQ(storedAddress(), 600);
        }
        delete window;
        window = nullptr;
    }
}

// An edit of another of the driver's addresses than the figure's (made in the dialog, then
// the figure's one chosen again) is the waybill's too: the window asks to save it, "No"
// leaves the row as stored and the save writes it.
TEST_F(FigureAddress, AnEditOfAnotherAddressOfTheOwnerIsAChangeToSave) {
    sql("INSERT INTO orgAddressDetail (AddressDetailID, Street, ZipCode, CountryID, CountryCode) "
        "VALUES (601, 'Calle de la oficina', '64000', 412, 'MEX')");
    sql("INSERT INTO orgAddress (ContactID, AddressDetailID, AddressTypeID, AddressName, IsMainAddress) "
        "VALUES (20, 601, 1, 'Oficina', 0)");
    for (const bool save : {false, true}) {
        SCOPED_TRACE(save ? "guardada" : "cerrada con No");
        storedDriver();
        ucFigurasTransporte* p = panel();
        // "Aceptar" once and a save: the figure holds the dialog's own reading of its address.
        p->jgdItems->SetRow(1);
        whenShown<frmFiguraTransporte>(nullptr, true);
        p->EditFigura();
        ASSERT_TRUE(engine.Save(window));
        p->jgdItems->SetRow(1);
        whenShown<frmFiguraTransporte>(
            [](frmFiguraTransporte* d) {
                auto* names = d->Domicilio->cboAddressName;
                names->SetListIndex(names->findText("Oficina"));
                d->Domicilio->txtCalle->setText("Oficina nueva");
                names->SetListIndex(names->findText("Casa"));
                EXPECT_EQ(d->Domicilio->txtCalle->text(), "Calle del chofer");
            },
            true);
        p->EditFigura();
        EXPECT_EQ(street(601), "Calle de la oficina");
        corvane::Boxes::Reset();
        if (save) {
            ASSERT_TRUE(engine.Save(window)) << corvane::Boxes::Last().text.toStdString();
            EXPECT_EQ(street(601), "Oficina nueva");
        } else {
            corvane::Boxes::ScriptAnswer(corvane::vb::No);
            EXPECT_NE(engine.exitform(window), 0);
            EXPECT_EQ(corvane::Boxes::Shown().size(), 1);
            EXPECT_EQ(corvane::Boxes::Last().text, QString::fromUtf8("¿Desea guardar los cambios?"));
            EXPECT_EQ(street(601), "Calle de la oficina");
        }
        EXPECT_EQ(street(600), "Calle del chofer");
        delete window;
        window = nullptr;
    }
}

namespace {

// Every column of the rows, as text ("column=value"), in the table's order.
QString rowsOf(corvane::DataLayer& dl, const QString& select) {
    corvane::RecordsetPtr rs = dl.GetRecordset(select, true);
    QStringList out;
    for (; !rs->Eof(); rs->MoveNext())
        for (int i = 0; i < rs->FieldCount(); ++i)
            out << rs->FieldNames()[i] + "=" + (rs->Fields(i).Value().isNull() ? QString("NULL") : rs->Fields(i).Value().text());
    dl.Dispose(rs);
    return out.join("\n");
}

}  // namespace

// A street typed into the driver's address in the figure dialog and saved with the waybill
// writes that street into the address, and nothing of the contact's link to it: its type, its
// company (none), its main flag and its name stay as the contact's window left them.
TEST_F(FigureAddress, TheDialogsSaveWritesTheTypedColumnAndNoLinkOfTheAddress) {
    sql("UPDATE orgAddress SET AddressTypeID=2, BusinessEntityID=NULL, IsMainAddress=0 WHERE AddressDetailID=600");
    storedDriver();
    const QString link = "SELECT * FROM orgAddress WHERE AddressDetailID=600 ORDER BY AddressID";
    const QString detail = "SELECT * FROM orgAddressDetail WHERE AddressDetailID=600";
    const QString linkBefore = rowsOf(dl(), link);
    QString detailBefore = rowsOf(dl(), detail);
    ucFigurasTransporte* p = panel();
    p->jgdItems->SetRow(1);
    whenShown<frmFiguraTransporte>([](frmFiguraTransporte* d) { d->Domicilio->txtCalle->setText("Calle nueva"); }, true);
    p->EditFigura();
    ASSERT_TRUE(engine.Save(window)) << corvane::Boxes::Last().text.toStdString();
    EXPECT_EQ(street(), "Calle nueva");
    EXPECT_EQ(rowsOf(dl(), link), linkBefore);
    // The detail row: the street typed, and the version every writer moves; nothing else.
    const qint64 version = dl().ExecuteScalar("SELECT RowVersion FROM orgAddressDetail WHERE AddressDetailID=600").toLong();
    detailBefore.replace("Street=Calle del chofer", "Street=Calle nueva");
    detailBefore.replace(QRegularExpression("RowVersion=\\d+"), QString("RowVersion=%1").arg(version));
    EXPECT_EQ(rowsOf(dl(), detail), detailBefore);
}

// "Aceptar" stores what the boxes of the figure's type show, never what a hidden box holds:
// a company picked for an owner is nobody's once the figure is made an operator, nor are its
// addresses, which the address editor lets go as the box hides. A figure
// bound to no record (its name typed in the grid, or imported) shows its own name and keeps
// it, and what goes with it, when accepted as it opened; emptied, it names nobody.
TEST_F(Figures, AcceptingStoresWhatTheFiguresBoxesShow) {
    const struct {
        const char* what;
        int tipo;            // the figure's type when the dialog opens (0: a new figure)
        const char* name;    // its name then
        std::function<void(frmFiguraTransporte*)> act;
        const char* shown;   // what its type's box shows as it opens
        const char* stored;  // type/name/RFC/licence afterwards
        const char* residence;  // the fiscal residence kept (null: one of nobody's, unchecked)
    } cases[] = {
        {"a company picked, then an operator", 0, "",
         [](frmFiguraTransporte* d) {
             d->cboTipoFigura->setCurrentIndex(1);
             Engine()->SetCboListIndexBasedOnItemData(d->cboFigura, Variant(int32_t(10)));
             d->cboTipoFigura->setCurrentIndex(0);
             d->txtNumLicencia->setText("LIC555555");
         },
         "", "01///LIC555555", nullptr},
        {"an operator of a name of its own, as it opened", 1, "Pedro Páramo", nullptr, "Pedro Páramo",
         "01/Pedro Páramo/PAPP800101AB1/LIC777777", "USA"},
        {"an owner of a name of its own, as it opened", 2, "Fletes Comala", nullptr, "Fletes Comala",
         "02/Fletes Comala/PAPP800101AB1/", "USA"},
        {"an operator whose name is emptied", 1, "Pedro Páramo",
         [](frmFiguraTransporte* d) {
             d->cboChofer->setEditText("");
             d->ChoferLostFocus();
         },
         "Pedro Páramo", "01///LIC777777", nullptr},
        {"an operator whose name is typed over", 1, "Pedro Páramo",
         [](frmFiguraTransporte* d) {
             corvane::Boxes::ScriptAnswer(corvane::vb::No);  // "¿Desea buscarlo?"
             d->cboChofer->setEditText("Susana San Juan");
             d->ChoferLostFocus();
         },
         "Pedro Páramo", "01///LIC777777", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        corvane::Boxes::Reset();
        window = open();
        if (c.tipo) {
            auto f = figures()->Add("IDNew");
            f->TipoFiguraID = c.tipo;
            f->TipoFigura = QString("0%1").arg(c.tipo);
            f->NombreFigura = QString::fromUtf8(c.name);
            f->RFCFigura = "PAPP800101AB1";
            f->ResidenciaFiscalFigura = "USA";
            if (c.tipo == 1) f->NumLicencia = "LIC777777";
        }
        ucFigurasTransporte* p = panel();
        if (c.tipo) p->jgdItems->SetRow(1);
        QString shown = "?";
        int32_t editorOwner = -1, editorCountry = -1;
        whenShown<frmFiguraTransporte>(
            [&](frmFiguraTransporte* d) {
                shown = (d->cboTipoFigura->currentIndex() == 0 ? d->cboChofer : d->cboFigura)->currentText();
                if (c.act) c.act(d);
                editorOwner = d->Domicilio->BusinessEntityID() + d->Domicilio->ContactID();
                editorCountry = d->Domicilio->CountryID();
            },
            true);
        p->EditFigura();
        EXPECT_EQ(shown, QString::fromUtf8(c.shown));
        ASSERT_EQ(figures()->Count(), 1);
        auto f = figures()->Item(1);
        EXPECT_EQ(QString("%1/%2/%3/%4").arg(f->TipoFigura, f->NombreFigura, f->RFCFigura, f->NumLicencia),
                  QString::fromUtf8(c.stored));
        if (c.residence) { EXPECT_EQ(f->ResidenciaFiscalFigura, c.residence); }
        EXPECT_EQ(f->BusinessEntityID, 0);
        EXPECT_EQ(f->ContactID, 0);
        // The editor shows no one's addresses, and the figure states none of company 10's; the
        // figure's own address keeps the country it opened with, where a typed one is kept.
        EXPECT_EQ(editorOwner, 0);
        EXPECT_EQ(editorCountry, 412);
        EXPECT_EQ(dl().ExecuteScalar("SELECT COUNT(*) FROM orgAddress WHERE BusinessEntityID=10 AND AddressDetailID=?",
                                     {Variant(f->AddressDetailID)})
                      .toLong(),
                  0);
        delete window;
        window = nullptr;
    }
}

// An address typed in the dialog for a figure that names nobody (no driver, no company) is
// the figure's: the waybill's save stores it as a row of its own, which no owner lists, and
// the figure states it. Opened again the dialog shows it; accepted as shown it stays that row,
// and an edit of it is a new row (a stamped waybill may name the old one).
TEST_F(Figures, AnAddressTypedForAFigureOfNoNameIsKept) {
    const auto rows = [this](const char* table) {
        return dl().ExecuteScalar(QString("SELECT COUNT(*) FROM ") + table).toLong();
    };
    // The master tables a figure's save may write, but for the address rows.
    const auto masterRows = [&] {
        QStringList out;
        for (const char* t : {"orgBusinessEntity", "orgBusinessEntityMainInfo", "orgContact", "orgContactMainInfo", "orgAddress",
                              "cEstrava"})
            out << QString("%1=%2").arg(t).arg(rows(t));
        return out.join(" ");
    };
    const auto addressOf = [this](int32_t id) {
        return dl()
            .ExecuteScalar("SELECT Street || ' ' || ZipCode FROM orgAddressDetail WHERE AddressDetailID=?", {Variant(id)})
            .text();
    };
    const auto links = [this](int32_t id) {
        return dl().ExecuteScalar("SELECT COUNT(*) FROM orgAddress WHERE AddressDetailID=?", {Variant(id)}).toLong();
    };
    const QString master = masterRows();
    const int32_t details = rows("orgAddressDetail");
    window = open();
    ucFigurasTransporte* p = panel();
    whenShown<frmFiguraTransporte>(
        [](frmFiguraTransporte* d) {
            d->txtNumLicencia->setText("LIC987654");
            d->Domicilio->txtCalle->setText("Insurgentes Sur");
            d->Domicilio->txtCodigoPostal->setText("01000");
        },
        true);
    p->EditFigura();
    window = saveAndReopen(window);
    ASSERT_EQ(figures()->Count(), 1);
    const int32_t typed = figures()->Item(1)->AddressDetailID;
    ASSERT_GT(typed, 0);
    EXPECT_EQ(addressOf(typed), "Insurgentes Sur 01000");
    EXPECT_EQ(links(typed), 0);
    EXPECT_EQ(rows("orgAddressDetail"), details + 1);
    EXPECT_EQ(masterRows(), master);
    const QString xml = window->ucGeneral->CartaPorte->GetXML(false);
    EXPECT_TRUE(xml.contains("Calle=\"Insurgentes Sur\"")) << xml.toStdString();

    const struct {
        const char* street;  // typed over the one shown (null: accepted as shown)
        const char* stated;  // the address the figure names afterwards
    } steps[] = {{nullptr, "Insurgentes Sur 01000"}, {"Reforma", "Reforma 01000"}};
    for (const auto& s : steps) {
        SCOPED_TRACE(s.street ? s.street : "as shown");
        const int32_t was = figures()->Item(1)->AddressDetailID;
        const int32_t detailsWere = rows("orgAddressDetail");
        p = panel();
        p->jgdItems->SetRow(1);
        QString shown;
        whenShown<frmFiguraTransporte>(
            [&](frmFiguraTransporte* d) {
                shown = d->Domicilio->txtCalle->text();
                if (s.street) d->Domicilio->txtCalle->setText(s.street);
            },
            true);
        p->EditFigura();
        window = saveAndReopen(window);
        const int32_t now = figures()->Item(1)->AddressDetailID;
        EXPECT_EQ(shown, "Insurgentes Sur");
        EXPECT_EQ(now != was, s.street != nullptr);
        EXPECT_EQ(rows("orgAddressDetail"), detailsWere + (s.street ? 1 : 0));
        EXPECT_EQ(addressOf(now), s.stated);
        EXPECT_EQ(links(now), 0);
    }
    EXPECT_EQ(addressOf(typed), "Insurgentes Sur 01000");  // the row the first save stated stays
    EXPECT_EQ(masterRows(), master);
}
