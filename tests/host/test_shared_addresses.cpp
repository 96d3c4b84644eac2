// One address row that a company, two locations of the catalogue and the locations of
// waybills share, edited from their windows by two sessions on one database file.
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QPointer>
#include <functional>

#include "AddressVersions.h"
#include "DocumentEditor.h"
#include "HostAddressBox.h"
#include "frmContacto.h"
#include "SessionsFixture.h"
#include "ModuleContext.h"
#include "SharedAddresses.h"
#include "EditorCombo.h"
#include "OnDialog.h"
#include "UnboundGrid.h"
#include "ucDomicilio.h"

namespace corvane::test {
namespace {

const QString kChangedElsewhere =
    "Otra ventana u otra sesión cambió la dirección «%1» después de que esta ventana la leyó. No se guardaron los "
    "cambios: cierre la ventana y vuelva a abrirla para ver lo guardado.";

// A waybill that names the shared address: as its origin's address, as its operator's (the
// figure's own address), or through the catalogue location its origin names without an
// address of its own.
const char* const kAtOrigin =
    "INSERT INTO docTransportUbicacion (TransportID, TipoUbicacion, UbicacionID, AddressDetailID, BusinessEntityID) "
    "VALUES (?, 'Origen', 1, 70, 7)";
const char* const kAtOperator =
    "INSERT INTO docTransportFigura (TransportID, TipoFigura, ContactID, AddressDetailID) VALUES (?, '01', 9, 70)";
const char* const kThroughCatalogue =
    "INSERT INTO docTransportUbicacion (TransportID, TipoUbicacion, UbicacionID, BusinessEntityID) "
    "VALUES (?, 'Origen', 1, 7)";

class SharedAddress : public TwoSessions {
protected:
    void SetUp() override {
        TwoSessions::SetUp();
        if (IsSkipped()) return;
        sql("INSERT INTO orgBusinessEntity (BusinessEntityID, OfficialName, CountryID) VALUES (7, 'Aceros del Norte', 412)");
        sql("INSERT INTO orgAddressDetail (AddressDetailID, Street, ZipCode, CountryID, CountryCode) "
            "VALUES (70, 'Av. Juárez', '64000', 412, 'MEX')");
        sql("INSERT INTO orgBusinessEntityMainInfo (BusinessEntityID, AddressDeliveryDetailID) VALUES (7, 70)");
        for (const char* name : {"Planta Norte", "Patio Norte"})
            sql("INSERT INTO cEstrava (UbicacionNombre, BusinessEntityID, AddressDetailID) VALUES (?, 7, 70)",
                {Variant(QString::fromUtf8(name))});
        // A contact at the same address, as the contact window keeps one.
        sql("INSERT INTO orgContact (ContactID, FirstName, LastNameFather, CountryCityzenshipID) VALUES (9, 'Ana', "
            "'Ruiz', 412)");
        linkTheOwners();
    }
    // The company's and the contact's links to the shared address, their main ones.
    void linkTheOwners() {
        sql("DELETE FROM orgAddress");
        sql("INSERT INTO orgAddress (BusinessEntityID, AddressDetailID, AddressTypeID, AddressName, IsMainAddress) "
            "VALUES (7, 70, 1, 'Dirección Entrega', -1)");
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
    // The catalogue's window on its location `id`, at the shared address.
    Editor catalogueWindow(int id) {
        QPointer<transport::ModuleWindow> w = openWindow(*engine, kEstrava.moduleId, id);
        windows << w.data();
        auto* editor = w ? w->findChild<transport::ucDomicilio*>() : nullptr;
        if (!editor) return Editor{};
        HostEngine* host = engine.get();
        return Editor{editor->txtCalle,
                      [host, w] {
                          Boxes::ScriptAnswer(vb::Yes);  // the address other locations share
                          return host->Save(w);
                      },
                      editor->cboColonia->lineEdit(), editor->txtCodigoPostal,
                      [this, id] { return number("AddressDetailID", "cEstrava", QString("UbicacionID=%1").arg(id)); }};
    }
    static QList<AddressWindow> addressWindows() {
        return {
            {"Ubicaciones: la otra ubicación del catálogo", [](SharedAddress& t) { return t.catalogueWindow(2); }},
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

    // A dialog of the waybill window: which rows it adds (the panel that opens it), which
    // list it picks the record at the shared address from, and which of its rows that names.
    struct DialogCase {
        const char* use;  // the waybill's row at the shared address
        const char* panel;
        const char* choice;
        const char* chosen;
        const char* part;
    };
    void expectTheDialogChangesTheAddressInPlace(const DialogCase& c);
    // The stamped waybill's row in `part` names its own copy of the shared address, made of
    // it and saying what it said at the stamp.
    void expectTheCopyAsStamped(int waybill, const char* part) {
        const int32_t copy = number("AddressDetailID", part, QString("TransportID=%1").arg(waybill));
        EXPECT_NE(copy, 70) << waybill;
        const QString where = QString("AddressDetailID=%1").arg(copy);
        EXPECT_EQ(engine->dataLayer()->Dlookup("Street", "orgAddressDetail", where).text(), "Av. Juárez") << waybill;
        EXPECT_EQ(number("StampedFromAddressDetailID", "orgAddressDetail", where), 70) << waybill;
        EXPECT_EQ(number("StampedTransportID", "orgAddressDetail", where), waybill);
    }

    // The waybill's document (50 unless told) is stamped: the stamp gives it its own copies.
    void stamp(int waybill, int document = 50) {
        const Variant doc = Variant(int32_t(document));
        sql("INSERT INTO docDocument (DocumentID, DocumentTypeID) VALUES (?, 44)", {doc});
        sql("UPDATE docTransport SET DocumentID=? WHERE TransportID=?", {doc, Variant(int32_t(waybill))});
        sql("INSERT INTO docDocumentCFD (DocumentID, CFDStatusID) VALUES (?, 3)", {doc});
    }
    // Opens the dialog of a new row of the waybill window's panel (its locations, its
    // figures) and runs `act` on it once shown; it is cancelled if `act` left it open.
    void newRowDialog(QWidget* w, const char* panelName, const std::function<void(QDialog*)>& act) {
        engine->ShowPanel(w, panelName);
        QWidget* panel = w->findChild<QWidget*>(panelName);
        auto* grid = panel ? panel->findChild<UnboundGrid*>("jgdItems") : nullptr;
        ASSERT_TRUE(grid);
        OnDialog<QDialog>([act](QDialog* d) {
            act(d);
            if (d->isVisible()) d->findChild<QPushButton*>("cmdCancel")->click();
        });
        grid->SetRow(-1);
        emit grid->DblClick();
    }
    int32_t number(const char* column, const char* table, const QString& where) {
        const Variant v = engine->dataLayer()->Dlookup(column, table, where);
        return v.isNull() ? 0 : int32_t(v.toLong());
    }
    // What names the shared address and is not stamped: the waybill `open`'s origin and
    // operator, the catalogue locations but the one `pinned` (0: none), the company's delivery
    // address and the main address links of the company and the contact; each at `row`.
    void expectNotStampedAt(int open, int32_t row, int pinned) {
        const QString ofOpen = QString("TransportID=%1").arg(open);
        EXPECT_EQ(number("AddressDetailID", "docTransportUbicacion", ofOpen), row);
        EXPECT_EQ(number("AddressDetailID", "docTransportFigura", ofOpen), row);
        for (int location : {1, 2})
            if (location != pinned)
                EXPECT_EQ(number("AddressDetailID", "cEstrava", QString("UbicacionID=%1").arg(location)), row) << location;
        EXPECT_EQ(number("AddressDeliveryDetailID", "orgBusinessEntityMainInfo", "BusinessEntityID=7"), row);
        for (const char* owner : {"BusinessEntityID=7", "ContactID=9"})
            EXPECT_EQ(number("AddressDetailID", "orgAddress",
                             QString(owner) + " AND DeletedOn is Null ORDER BY IsMainAddress, AddressID"),
                      row)
                << owner;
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

// The waybill's location dialog leaves the address of a catalogue location another session
// holds open, whose window may still save its own edit of it: the dialog's OK refuses while
// the location is held, and so does the waybill's save when the location was opened after
// the OK; what was typed stays (the dialog shows it again), nothing is written, and the
// holder's own edit then saves.
TEST_F(SharedAddress, TheLocationDialogLeavesTheAddressOfACatalogueLocationAnotherSessionHoldsOpen) {
    const int id = waybillAtTheAddress();
    sql("UPDATE cEstrava SET TipoTransporteID=1");  // listed for a waybill by road
    QPointer<transport::ModuleWindow> w = openWindow(*engine, kTransport.moduleId, id);
    ASSERT_TRUE(w);
    const QString refusal =
        "La dirección «Av. Juárez» es la de la ubicación «Planta Norte» del catálogo. La ubicación 1 está en uso por "
        "Capturista: nadie más lo cambia mientras esa sesión lo tenga abierto. No se guardó nada; intente de nuevo cuando "
        "lo cierre. Lo capturado sigue aquí.";
    // The origin's dialog: its street as typed (typing it unless told), then OK; whether it
    // stayed open, and what it showed.
    struct Outcome {
        bool open = false;
        QString street, box;
    };
    auto dialog = [&](const QString& typed) {
        Outcome out;
        newRowDialog(w, "ucUbicaciones", [&](QDialog* d) {
            auto* editor = d->findChild<transport::ucDomicilio*>();
            auto* location = d->findChild<transport::EditorCombo*>("cboUbicacion");
            ASSERT_TRUE(editor && location);
            // The catalogue location, chosen as a clerk picks it from the list.
            location->SetListIndex(location->findText("Planta Norte"));
            emit location->Click();
            if (!typed.isEmpty()) editor->txtCalle->setText(typed);
            Boxes::Reset();
            Boxes::ScriptAnswer(vb::Yes);  // the address the other catalogue location shares
            d->findChild<QPushButton*>("cmdOK")->click();
            out.open = d->isVisible();
            out.street = editor->txtCalle->text();
            out.box = lastBox();
        });
        return out;
    };
    const Outcome first = dialog("Calle del diálogo");
    EXPECT_FALSE(first.open) << first.box.toStdString();

    QProcess* b = startSession("b", kEstrava, 1, "open;wait:go;street:Calle de la sesión;save:yes");
    ASSERT_TRUE(stepDone(b, "b", 1));
    Boxes::Reset();
    EXPECT_FALSE(engine->Save(w));
    EXPECT_EQ(lastBox(), refusal);
    EXPECT_EQ(address("Street"), "Av. Juárez");

    const Outcome again = dialog(QString());
    EXPECT_TRUE(again.open);
    EXPECT_EQ(again.street, "Calle del diálogo");
    EXPECT_EQ(again.box, refusal);
    EXPECT_EQ(address("Street"), "Av. Juárez");

    touch(file("b", "go"));
    ASSERT_TRUE(stepDone(b, "b", 4));
    EXPECT_TRUE(readFile(file("b", "4")).startsWith("ok|")) << readFile(file("b", "4")).toStdString();
    EXPECT_EQ(address("Street"), "Calle de la sesión");
}

// The waybill's location and figure dialogs change the shared address in its row, as every
// editor does, both with the waybill's save. Neither asks about the stamped waybill on the row; the waybill's row added by the
// dialog and its row at the address before both name the row, which says what was typed,
// and the stamped waybill keeps its copy as stamped.
void SharedAddress::expectTheDialogChangesTheAddressInPlace(const DialogCase& c) {
    const int stamped = storeRecord(kTransport, "Envío timbrado");
    sql(c.use, {Variant(int32_t(stamped))});
    stamp(stamped);
    const int id = storeRecord(kTransport, "Envío sin timbrar");
    sql(c.use, {Variant(int32_t(id))});
    sql("UPDATE cEstrava SET TipoTransporteID=1");  // listed for a waybill by road
    // Ana drives for the company, with her licence.
    sql("INSERT INTO orgEmployee (BusinessEntityID, ContactID) VALUES (1, 9)");
    sql("INSERT INTO orgIdentificationKey (ContactID, IdentificationTypeID, IdentificationName, IdentificationValue) "
        "VALUES (9, 1, 'Licencia Manejo', 'LIC-0001')");
    QPointer<transport::ModuleWindow> w = openWindow(*engine, kTransport.moduleId, id);
    ASSERT_TRUE(w);
    bool closed = false;
    QStringList asked;
    newRowDialog(w, c.panel, [&](QDialog* d) {
        auto* choice = d->findChild<transport::EditorCombo*>(c.choice);
        auto* editor = d->findChild<transport::ucDomicilio*>();
        ASSERT_TRUE(choice && editor);
        choice->SetListIndex(choice->findText(c.chosen));
        emit choice->Click();
        ASSERT_EQ(editor->AddressDetailID(), 70);
        editor->txtCalle->setText("Calle después del timbrado");
        Boxes::Reset();
        Boxes::ScriptAnswer(vb::Yes);  // the address the catalogue locations share
        d->findChild<QPushButton*>("cmdOK")->click();
        closed = !d->isVisible();
        for (const auto& box : Boxes::Shown()) asked << box.text;
    });
    ASSERT_TRUE(closed) << lastBox().toStdString();
    for (const QString& box : asked) EXPECT_FALSE(box.contains("timbrad")) << box.toStdString();

    Boxes::Reset();
    ASSERT_TRUE(engine->Save(w)) << lastBox().toStdString();
    EXPECT_EQ(address("Street"), "Calle después del timbrado");
    EXPECT_EQ(engine->dataLayer()
                  ->ExecuteScalar(QString("SELECT COUNT(*) FROM %1 WHERE TransportID=? AND AddressDetailID=70").arg(c.part),
                                  {Variant(int32_t(id))})
                  .toLong(),
              2);
    expectTheCopyAsStamped(stamped, c.part);
}

TEST_F(SharedAddress, TheLocationDialogChangesTheSharedAddressInPlace) {
    expectTheDialogChangesTheAddressInPlace({kAtOrigin, "ucUbicaciones", "cboUbicacion", "Patio Norte", "docTransportUbicacion"});
}

TEST_F(SharedAddress, TheFigureDialogChangesTheSharedAddressInPlace) {
    expectTheDialogChangesTheAddressInPlace({kAtOperator, "ucFigurasTransporte", "cboChofer", "Ana Ruiz", "docTransportFigura"});
}

// Every window that edits an address checks the version it read: after another session saved
// the shared address from a location of the catalogue (in its row, though a stamped waybill's
// operator states it), a window that read it before stores nothing over it and says why;
// the unstamped waybill's origin and operator and the contact say the other session's edit,
// and the stamped waybill keeps its copy.
TEST_F(SharedAddress, EveryWindowRefusesToWriteOverAnAddressAnotherSessionSaved) {
    const int stamped = storeRecord(kTransport, "Envío timbrado");
    sql(kAtOperator, {Variant(int32_t(stamped))});
    stamp(stamped);
    const int open = storeRecord(kTransport, "Envío sin timbrar");
    for (const char* at : {kAtOrigin, kAtOperator}) sql(at, {Variant(int32_t(open))});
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
        expectNotStampedAt(open, 70, 0);
        expectTheCopyAsStamped(stamped, "docTransportFigura");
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

// Every editor changes a shared address in its row, whichever way a stamped waybill states it
// (its origin's own address, its operator's, or the catalogue location's its origin reads; that
// catalogue location's own window among the editors):
// the save asks nothing about the stamped waybill and goes through; everything not stamped
// that names the row (another waybill's origin and operator, both catalogue locations and a
// waybill that reads its origin through one, the
// company's delivery address, the owners' main links) says what was typed, what the window
// does not show (the reference) stays; the stamped waybill names its own copy, as stamped.
TEST_F(SharedAddress, EveryEditorChangesASharedAddressInPlaceAndTheStampedWaybillKeepsItsCopy) {
    sql("UPDATE orgAddressDetail SET Comments='Junto a la báscula', RowVersion=RowVersion+1 WHERE AddressDetailID=70");
    QList<std::pair<const char*, int>> stampedWaybills;
    int document = 50;
    for (const char* use : {kAtOrigin, kAtOperator, kThroughCatalogue}) {
        const int id = storeRecord(kTransport, "Envío timbrado");
        sql(use, {Variant(int32_t(id))});
        stamp(id, document++);
        stampedWaybills.append({use == kAtOperator ? "docTransportFigura" : "docTransportUbicacion", id});
    }
    const int open = storeRecord(kTransport, "Envío sin timbrar");
    for (const char* at : {kAtOrigin, kAtOperator}) sql(at, {Variant(int32_t(open))});
    const int through = storeRecord(kTransport, "Envío sin timbrar por el catálogo");
    sql(kThroughCatalogue, {Variant(int32_t(through))});
    // The catalogue location the stamped waybill read its origin through is edited too.
    QList<AddressWindow> editors = addressWindows();
    editors.prepend({"Ubicaciones: la ubicación que lee la carta porte timbrada",
                     [this](SharedAddress&) { return catalogueWindow(1); }});
    int n = 0;
    for (const AddressWindow& c : editors) {
        SCOPED_TRACE(c.name);
        Editor mine = c.open(*this);
        ASSERT_TRUE(mine.street);
        if (mine.owned) ASSERT_EQ(mine.owned(), 70);
        const QString typed = "Calle después del timbrado " + QString::number(++n);
        mine.street->setText(typed);
        Boxes::Reset();
        EXPECT_TRUE(mine.save()) << lastBox().toStdString();
        for (const auto& box : Boxes::Shown()) EXPECT_FALSE(box.text.contains("timbrad")) << box.text.toStdString();
        EXPECT_EQ(address("Street"), typed);
        EXPECT_EQ(address("Comments"), "Junto a la báscula");
        if (mine.owned) EXPECT_EQ(mine.owned(), 70);
        expectNotStampedAt(open, 70, 0);
        EXPECT_EQ(number("IFNULL(AddressDetailID, 0)", "docTransportUbicacion", QString("TransportID=%1").arg(through)), 0);
        for (const auto& [part, id] : stampedWaybills) expectTheCopyAsStamped(id, part);
        for (const QPointer<QWidget>& w : windows) delete w.data();
        windows.clear();
    }
    EXPECT_EQ(engine->dataLayer()->ExecuteScalar("SELECT COUNT(*) FROM orgAddressDetail").toLong(), 4);
    // The stamped origin's address editor (as its location dialog shows it) shows the copy, under
    // the name the company lists the row it was made of by.
    engine->LoadModule(kTransport.moduleId);
    auto* shown = new transport::ucDomicilio;
    windows << shown;
    shown->SetBusinessEntityID(7);
    shown->SetAddressDetailID(number("AddressDetailID", "docTransportUbicacion",
                                     QString("TransportID=%1").arg(stampedWaybills.first().second)));
    shown->Load();
    EXPECT_EQ(shown->txtCalle->text(), "Av. Juárez");
    EXPECT_EQ(shown->cboAddressName->currentText(), "Dirección Entrega");
}

}  // namespace
}  // namespace corvane::test
