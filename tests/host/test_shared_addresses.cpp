// One address row that a company, two locations of the catalogue and the locations of
// waybills share, edited from their windows by two sessions on one database file.
#include <QLineEdit>
#include <QTest>
#include <QPointer>
#include <functional>

#include "DocumentEditor.h"
#include "HostAddressBox.h"
#include "frmContacto.h"
#include "SessionsFixture.h"
#include "ModuleContext.h"
#include "SharedAddresses.h"
#include "ucDomicilio.h"

namespace corvane::test {
namespace {

const QString kChangedElsewhere =
    "Otra ventana u otra sesión cambió la dirección «%1» después de que esta ventana la leyó. No se guardaron los "
    "cambios: cierre la ventana y vuelva a abrirla para ver lo guardado.";
const QString kStampedQuestion =
    "La dirección «Av. Juárez» es la de la carta porte %1, ya timbrada: se queda como se timbró. Lo capturado se "
    "guardará como una dirección nueva, que será la de este registro desde ahora; la carta porte timbrada conserva la "
    "anterior. ¿Desea guardarla así?";

// A stamped waybill that names the shared address: as its origin's address, or as its
// operator's (the figure's own address).
const char* const kAtOrigin =
    "INSERT INTO docTransportUbicacion (TransportID, TipoUbicacion, UbicacionID, AddressDetailID, BusinessEntityID) "
    "VALUES (?, 'Origen', 1, 70, 7)";
const char* const kAtOperator =
    "INSERT INTO docTransportFigura (TransportID, TipoFigura, ContactID, AddressDetailID) VALUES (?, '01', 9, 70)";

class SharedAddress : public TwoSessions {
protected:
    void SetUp() override {
        TwoSessions::SetUp();
        if (IsSkipped()) return;
        sql("INSERT INTO orgBusinessEntity (BusinessEntityID, OfficialName, CountryID) VALUES (7, 'Aceros del Norte', 412)");
        sql("INSERT INTO orgAddressDetail (AddressDetailID, Street, ZipCode, CountryID, CountryCode) "
            "VALUES (70, 'Av. Juárez', '64000', 412, 'MEX')");
        sql("INSERT INTO orgAddress (BusinessEntityID, AddressDetailID, AddressTypeID, AddressName, IsMainAddress) "
            "VALUES (7, 70, 1, 'Dirección Entrega', -1)");
        sql("INSERT INTO orgBusinessEntityMainInfo (BusinessEntityID, AddressDeliveryDetailID) VALUES (7, 70)");
        for (const char* name : {"Planta Norte", "Patio Norte"})
            sql("INSERT INTO cEstrava (UbicacionNombre, BusinessEntityID, AddressDetailID) VALUES (?, 7, 70)",
                {Variant(QString::fromUtf8(name))});
        // A contact at the same address, as the contact window keeps one.
        sql("INSERT INTO orgContact (ContactID, FirstName, LastNameFather, CountryCityzenshipID) VALUES (9, 'Ana', "
            "'Ruiz', 412)");
        sql("INSERT INTO orgAddress (ContactID, AddressDetailID, AddressTypeID, AddressName, IsMainAddress) "
            "VALUES (9, 70, 1, 'Dirección Principal', -1)");
    }
    void TearDown() override {
        for (const QPointer<QWidget>& w : windows) delete w.data();
        TwoSessions::TearDown();
    }

    static QString lastBox() { return Boxes::Shown().isEmpty() ? QString() : Boxes::Last().text; }
    QString address(const char* column, const char* table = "orgAddressDetail") {
        return engine->dataLayer()->Dlookup(column, table, "AddressDetailID=70").text();
    }
    // A waybill whose origin is the first location of the catalogue, at the shared address.
    int waybillAtTheAddress() {
        const int id = storeRecord(kTransport, "Envío");
        sql(kAtOrigin, {Variant(int32_t(id))});
        return id;
    }

    // A window that edits the shared address: the boxes of its street, colonia and postal
    // code, and its save.
    struct Editor {
        QLineEdit* street = nullptr;
        std::function<bool()> save;
        QLineEdit* colonia = nullptr;
        QLineEdit* zip = nullptr;
        std::function<int32_t()> owned = nullptr;  // the address row the window's record names now
    };
    struct AddressWindow {
        const char* name;
        std::function<Editor(SharedAddress&)> open;
    };
    static QList<AddressWindow> addressWindows() {
        return {
            {"Ubicaciones: la otra ubicación del catálogo",
             [](SharedAddress& t) {
                 QPointer<transport::ModuleWindow> w = openWindow(*t.engine, kEstrava.moduleId, 2);
                 t.windows << w.data();
                 auto* editor = w ? w->findChild<transport::ucDomicilio*>() : nullptr;
                 HostEngine* engine = t.engine.get();
                 SharedAddress* test = &t;
                 if (!editor) return Editor{};
                 return Editor{editor->txtCalle,
                               [engine, w] {
                                   Boxes::ScriptAnswer(vb::Yes);  // the address other locations share
                                   return engine->Save(w);
                               },
                               editor->cboColonia->lineEdit(), editor->txtCodigoPostal,
                               [test] { return test->number("AddressDetailID", "cEstrava", "UbicacionID=2"); }};
             }},
            {"Documentos: la dirección de entrega del cliente",
             [](SharedAddress& t) {
                 auto* w = new frmDocumento(*t.engine, 0);
                 t.windows << w;
                 w->cboEmpresa->setCurrentIndex(w->cboEmpresa->findData(7));
                 w->SetLineText(0, frmDocumento::Descripcion, "Varilla");
                 w->SetLineText(0, frmDocumento::Cantidad, "1");
                 SharedAddress* test = &t;
                 return Editor{w->Destino->txtCalle, [w] { return w->Save(); }, w->Destino->txtColonia,
                               w->Destino->txtCodigoPostal, [test] {
                                   return test->number("AddressDeliveryDetailID", "orgBusinessEntityMainInfo",
                                                       "BusinessEntityID=7");
                               }};
             }},
            {"Contactos: la dirección del contacto",
             [](SharedAddress& t) {
                 auto* w = new frmContacto(*t.engine, 9);
                 t.windows << w;
                 SharedAddress* test = &t;
                 return Editor{w->txtCalle, [w] { return w->Save(); }, w->txtColonia, w->txtCodigoPostal, [test] {
                                   // The contact's main address, as the window and the figure dialog read it.
                                   return test->number("AddressDetailID", "orgAddress",
                                                       "ContactID=9 AND DeletedOn is Null ORDER BY IsMainAddress, "
                                                       "AddressID");
                               }};
             }},
            {"Carta porte: el editor de dirección del diálogo de ubicación",
             [](SharedAddress& t) {
                 t.engine->LoadModule(kTransport.moduleId);
                 auto* editor = new transport::ucDomicilio;
                 t.windows << editor;
                 editor->SetBusinessEntityID(7);
                 editor->SetAddressDetailID(70);
                 editor->Load();
                 return Editor{editor->txtCalle, [editor] { return editor->Save(); }, editor->cboColonia->lineEdit(),
                               editor->txtCodigoPostal};
             }},
        };
    }

    void expectEveryWindowKeepsTheStampedAddress(const char* use);
    int32_t number(const char* column, const char* table, const char* where) {
        const Variant v = engine->dataLayer()->Dlookup(column, table, where);
        return v.isNull() ? 0 : int32_t(v.toLong());
    }

    QList<QPointer<QWidget>> windows;
};

// A waybill window that read its location's address before another session renamed it
// and moved its street writes neither back on its next save, and the complement it stores
// (the one its stamp hands over) says what is stored now.
TEST_F(SharedAddress, AWaybillsSaveKeepsWhatAnotherSessionStoredInItsLocationsAddress) {
    const int id = waybillAtTheAddress();
    QPointer<transport::ModuleWindow> a = openWindow(*engine, kTransport.moduleId, id);
    ASSERT_TRUE(a && nameBox(a, kTransport));

    QProcess* b = startSession("b", kEstrava, 1, "open;addressname:Planta;street:Av. Universidad;save:yes");
    ASSERT_TRUE(stepDone(b, "b", 4));
    ASSERT_TRUE(readFile(file("b", "4")).startsWith("ok|")) << readFile(file("b", "4")).toStdString();
    ASSERT_EQ(address("Street"), "Av. Universidad");

    nameBox(a, kTransport)->setText("Envío de varilla");
    Boxes::Reset();
    ASSERT_TRUE(engine->Save(a)) << Boxes::Last().text.toStdString();
    EXPECT_EQ(address("AddressName", "orgAddress"), "Planta");
    EXPECT_EQ(address("Street"), "Av. Universidad");
    auto complementHas = [&](const QString& text) {
        return engine->dataLayer()
                   ->ExecuteScalar("SELECT instr(CAST(XMLComplemento AS TEXT), ?) FROM docTransport WHERE TransportID=?",
                                   {Variant(text), Variant(int32_t(id))})
                   .toLong() > 0;
    };
    EXPECT_TRUE(complementHas("Av. Universidad"));
    EXPECT_FALSE(complementHas("Av. Juárez"));
}

// Every window that edits an address checks the version it read: after another session
// saved the shared address from a location of the catalogue, a window that read it before
// stores nothing over it and says why.
TEST_F(SharedAddress, EveryWindowRefusesToWriteOverAnAddressAnotherSessionSaved) {
    int n = 0;
    for (const AddressWindow& c : addressWindows()) {
        SCOPED_TRACE(c.name);
        const QString session = "b" + QString::number(++n), theirs = "Calle de la sesión " + QString::number(n);
        Editor mine = c.open(*this);
        ASSERT_TRUE(mine.street);

        QProcess* b = startSession(session, kEstrava, 1, "open;street:" + theirs + ";save:yes");
        ASSERT_TRUE(stepDone(b, session, 3));
        ASSERT_TRUE(readFile(file(session, "3")).startsWith("ok|")) << readFile(file(session, "3")).toStdString();
        b->waitForFinished();

        mine.street->setText("Calle de esta ventana " + QString::number(n));
        Boxes::Reset();
        EXPECT_FALSE(mine.save());
        EXPECT_EQ(address("Street"), theirs);
        EXPECT_EQ(lastBox(), kChangedElsewhere.arg(theirs));
    }
}

// Every window that edits an address writes the SAT code of the colonia the clerk chose, from
// the postal catalogue the waybill's address editor reads: a colonia, or a postal code, typed
// anew never keeps the stored code of another place (the complement would write a colonia of
// another postal code), and one the catalogue does not code is left without one. What the
// clerk did not change keeps its code.
TEST_F(SharedAddress, EveryWindowWritesTheCodeOfTheColoniaTheClerkChose) {
    struct Case {
        const char* what;
        bool postalCatalogue;  // the SAT's catalogue of postal codes and colonias is loaded
        const char* street;
        const char* colonia;
        const char* zip;
        const char* code;  // CityCode written; empty: none
    };
    const Case cases[] = {
        {"colonia y código postal nuevos", false, "Av. Juárez", "Juárez", "06600", ""},
        {"solo el código postal", false, "Av. Juárez", "Centro", "06600", ""},
        {"solo la calle", false, "Av. Juárez 12", "Centro", "76000", "0001"},
        {"colonia del catálogo de códigos postales", true, "Av. Juárez", "Juárez", "06600", "0100"},
    };
    for (const Case& c : cases) {
        if (c.postalCatalogue)
            sql("INSERT INTO engRefCountryAddress (CountryID, Zipcode, State, StateCode, City, CityCode, Municipality, "
                "MunicipalityCode) VALUES (412, '06600', 'Ciudad de México', 'CMX', 'Juárez', '0100', 'Cuauhtémoc', '015')");
        for (const AddressWindow& w : addressWindows()) {
            SCOPED_TRACE(std::string(c.what) + " / " + w.name);
            sql("UPDATE orgAddressDetail SET Street='Av. Juárez', City='Centro', CityCode='0001', ZipCode='76000', "
                "StateProvince='Querétaro', StateProvinceCode='QUE', Municipality='Querétaro', MunicipalityCode='014', "
                "RowVersion=RowVersion+1 WHERE AddressDetailID=70");
            Editor mine = w.open(*this);
            ASSERT_TRUE(mine.street && mine.colonia && mine.zip);
            EXPECT_EQ(mine.colonia->text(), "Centro");
            mine.street->setText(QString::fromUtf8(c.street));
            if (mine.zip->text() != c.zip) {
                mine.zip->clear();
                QTest::keyClicks(mine.zip, c.zip);  // as typed: the catalogue's cascade runs
            }
            mine.colonia->setText(QString::fromUtf8(c.colonia));
            Boxes::Reset();
            ASSERT_TRUE(mine.save()) << lastBox().toStdString();
            EXPECT_EQ(address("City"), QString::fromUtf8(c.colonia));
            EXPECT_EQ(address("ZipCode"), c.zip);
            const QString code = address("CityCode");
            EXPECT_EQ(code == "0" ? QString() : code, c.code);
            for (const QPointer<QWidget>& open : windows) delete open.data();
            windows.clear();
        }
    }
}

// An address a stamped waybill names stays as stamped, whichever window edits it: the
// window asks, "No" saves nothing and keeps what was typed, "Sí" saves it as a new address
// row that the window's record names from then on.
void SharedAddress::expectEveryWindowKeepsTheStampedAddress(const char* use) {
    const int id = storeRecord(kTransport, "Envío");
    sql(use, {Variant(int32_t(id))});
    sql("INSERT INTO docDocument (DocumentID, DocumentTypeID) VALUES (50, 44)");
    sql("UPDATE docTransport SET DocumentID=50 WHERE TransportID=?", {Variant(int32_t(id))});
    sql("INSERT INTO docDocumentCFD (DocumentID, CFDStatusID) VALUES (50, 3)");
    engine->LoadModule(kTransport.moduleId);
    // The waybill's location and figure dialogs ask before keeping the edit (their OK), and
    // the waybill's save writes it.
    auto dialogEditor = [](SharedAddress& t, int32_t contact, bool figure) {
        auto* editor = new transport::ucDomicilio;
        t.windows << editor;
        if (contact > 0) editor->SetContactID(contact);
        else editor->SetBusinessEntityID(7);
        editor->SetAddressDetailID(70);
        editor->Load();
        return Editor{editor->txtCalle,
                      [editor, figure] {
                          const bool agreed =
                              figure ? transport::StampedEditsKeptAsNew(transport::ContextOfModule("Transport"), *editor,
                                                                        editor->Edits())
                                     : transport::SharedAddressesAgreed(transport::ContextOfModule("Transport"), *editor,
                                                                        editor->Edits(), 0);
                          return agreed && editor->Save();
                      },
                      editor->cboColonia->lineEdit(), editor->txtCodigoPostal,
                      [editor] { return editor->AddressDetailID(); }};
    };
    QList<AddressWindow> cases;
    for (const AddressWindow& c : addressWindows())
        if (!QString(c.name).startsWith("Carta porte")) cases << c;
    cases << AddressWindow{"Carta porte: el diálogo de ubicación",
                           [&](SharedAddress& t) { return dialogEditor(t, 0, false); }}
          << AddressWindow{"Carta porte: el diálogo de figura", [&](SharedAddress& t) { return dialogEditor(t, 9, true); }};
    int32_t earlier = 70;
    for (const AddressWindow& c : cases) {
        SCOPED_TRACE(c.name);
        Editor mine = c.open(*this);
        ASSERT_TRUE(mine.street);
        ASSERT_EQ(mine.owned(), 70);
        mine.street->setText("Calle después del timbrado");
        Boxes::Reset();
        Boxes::ScriptAnswer(vb::No);
        EXPECT_FALSE(mine.save());
        EXPECT_EQ(Boxes::Shown().isEmpty() ? QString() : Boxes::Shown().first().text, kStampedQuestion.arg(id));
        EXPECT_EQ(mine.street->text(), "Calle después del timbrado");
        EXPECT_EQ(mine.owned(), 70);

        Boxes::Reset();
        Boxes::ScriptAnswer(vb::Yes);
        EXPECT_TRUE(mine.save()) << lastBox().toStdString();
        EXPECT_EQ(Boxes::Shown().isEmpty() ? QString() : Boxes::Shown().first().text, kStampedQuestion.arg(id));
        const int32_t now = mine.owned();
        EXPECT_GT(now, earlier);  // a row of its own, new
        earlier = qMax(earlier, now);
        const QString where = QString("AddressDetailID=%1").arg(now);
        EXPECT_EQ(engine->dataLayer()->Dlookup("Street", "orgAddressDetail", where).text(), "Calle después del timbrado");
        EXPECT_EQ(engine->dataLayer()->Dlookup("ZipCode", "orgAddressDetail", where).text(), "64000");
        EXPECT_EQ(address("Street"), "Av. Juárez");
        EXPECT_EQ(address("ZipCode"), "64000");
    }
}

TEST_F(SharedAddress, AnAddressAStampedWaybillUsedIsNotChanged) { expectEveryWindowKeepsTheStampedAddress(kAtOrigin); }

TEST_F(SharedAddress, AnOperatorsAddressAStampedWaybillNamesIsNotChanged) {
    expectEveryWindowKeepsTheStampedAddress(kAtOperator);
}

}  // namespace
}  // namespace corvane::test
