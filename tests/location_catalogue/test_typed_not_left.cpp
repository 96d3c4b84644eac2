// Whatever a box of the catalogue window shows when the clerk saves is what is stored, or the
// window says why not and stays open: a text typed and not left (the focus still in its box)
// goes through the box's leave before every save path, the quick-access "Guardar", Alt+G,
// the group's "Guardar", Ctrl+Enter and closing the window with "Sí".
#include <QAbstractButton>
#include <QFocusEvent>
#include <QGroupBox>
#include <QLineEdit>
#include <QPointer>
#include <QTest>

#include "CommandBars.h"
#include "EstravaFixture.h"
#include "ucDomicilio.h"

using corvane::Boxes;
using corvane::Variant;
using estrava_test::EstravaTest;

namespace {

enum class Path { QuickAccess, AltG, GroupButton, CtrlEnter, CloseYes };

const char* name(Path p) {
    switch (p) {
        case Path::QuickAccess: return "barra de acceso rápido";
        case Path::AltG: return "Alt+G";
        case Path::GroupButton: return "Guardar del grupo";
        case Path::CtrlEnter: return "Ctrl+Enter";
        case Path::CloseYes: return "cerrar con Sí";
    }
    return "";
}

class TypedNotLeft : public EstravaTest {
protected:
    ~TypedNotLeft() override { Boxes::SetObserver(nullptr); }
    // A box on screen takes the window's activation from the box that has the focus, and
    // gives it back when answered, as a real dialog does.
    static void boxesTakeTheFocusAsOnScreen() {
        Boxes::SetObserver([](const corvane::ShownBox&) {
            static bool away = false;
            QWidget* focus = QApplication::focusWidget();
            if (away || !focus) return;
            away = true;
            QFocusEvent out(QEvent::FocusOut, Qt::ActiveWindowFocusReason);
            QCoreApplication::sendEvent(focus, &out);
            QFocusEvent in(QEvent::FocusIn, Qt::ActiveWindowFocusReason);
            QCoreApplication::sendEvent(focus, &in);
            away = false;
        });
    }

    TypedNotLeft() {
        exec("INSERT INTO engRefCountryAddress (CountryID, State, StateCode, Municipality, MunicipalityCode) VALUES "
             "(412, 'Nuevo León', 'NLE', 'Monterrey', '039'), (412, 'Jalisco', 'JAL', 'Guadalajara', '039')");
        exec("UPDATE orgAddressDetail SET StateProvince='Nuevo León', StateProvinceCode='19', Municipality='Monterrey' "
             "WHERE AddressDetailID=70");
        exec("INSERT INTO orgBusinessEntity (BusinessEntityID, OfficialName, CountryID) VALUES (8, 'Cliente Norte', 412)");
    }

    // A location of company 5 with an address of its own, as address 70 is.
    int32_t ownLocation() {
        exec("INSERT INTO orgAddressDetail (Street, City, CountryID, StateProvince, StateProvinceCode, Municipality) "
             "SELECT Street, City, CountryID, StateProvince, StateProvinceCode, Municipality FROM orgAddressDetail "
             "WHERE AddressDetailID=70");
        const Variant address = dl().ExecuteScalar("SELECT MAX(AddressDetailID) FROM orgAddressDetail");
        exec("INSERT INTO orgAddress (BusinessEntityID, ContactID, AddressDetailID, AddressTypeID, AddressName, "
             "IsMainAddress) VALUES (5, 0, ?, 1, 'Bodega', 0)",
             {address});
        exec("INSERT INTO cEstrava (UbicacionNombre, BusinessEntityID, TipoTransporteID, AddressDetailID) "
             "VALUES ('Bodega', 5, 1, ?)",
             {address});
        return dl().ExecuteScalar("SELECT MAX(UbicacionID) FROM cEstrava").toLong();
    }

    // The clerk types into the box, which keeps the focus.
    static void type(estrava::frmMain* w, QWidget* box, const QString& text) {
        QApplication::setActiveWindow(w);
        box->setFocus();
        flush();
        QLineEdit* edit = qobject_cast<QLineEdit*>(box);
        if (auto* list = qobject_cast<QComboBox*>(box)) edit = list->lineEdit();
        edit->selectAll();
        // Key by key, as the clerk types: a list completes what it holds as it is typed.
        QTest::keyClicks(box, text);
    }

    static QAbstractButton* groupSave(estrava::frmMain* w) {
        for (QGroupBox* group : w->CommandBars->findChildren<QGroupBox*>())
            for (QAbstractButton* b : group->findChildren<QAbstractButton*>())
                if (b->text().remove('&') == "Guardar") return b;
        return nullptr;
    }

    static void save(estrava::frmMain* w, QWidget* box, Path path) {
        switch (path) {
            case Path::QuickAccess:
                for (const corvane::RibbonControl& c : w->CommandBars->Controls())
                    if (c.Place == corvane::RibbonPlace::QuickAccess && w->CommandOf(c.Parameter) == "Save")
                        w->CommandBars->Execute(c.Id);
                break;
            case Path::AltG: QTest::keyClick(box, Qt::Key_G, Qt::AltModifier); break;
            case Path::GroupButton: {
                QAbstractButton* b = groupSave(w);
                ASSERT_TRUE(b);
                QTest::mouseClick(b, Qt::LeftButton);
                break;
            }
            case Path::CtrlEnter: QTest::keyClick(box, Qt::Key_Return, Qt::ControlModifier); break;
            case Path::CloseYes: w->close(); break;
        }
        flush();
    }

    // A column of the location's address, and of an address by its identifier.
    QString address(const QString& c, int32_t id) { return address_(c, column("AddressDetailID", id).toLong()); }
    QString address_(const QString& c, int32_t address) {
        return dl().Dlookup(c, "orgAddressDetail", "AddressDetailID=?", {Variant(address)}).text();
    }
};

}  // namespace

// Each editable box of the window, a text typed and not left, saved by each path: stored as
// leaving the box would store it (a place the list lacks after its warning), or refused
// naming the box with nothing stored and the window open.
TEST_F(TypedNotLeft, EveryBoxIsTakenOrRefusedByEverySavePath) {
    struct Case {
        const char* what;
        QWidget* (*box)(estrava::ucGeneral*);
        const char* typed;
        const char* table;   // "cEstrava" or "orgAddressDetail" (the location's address)
        const char* column;
        const char* stored;  // empty: refused, nothing stored
        int boxesBefore;     // boxes the leave shows before the save (or its refusal)
        const char* said;    // a text of the last of them
        QList<int> answers;  // the answers to those boxes
    };
    using G = estrava::ucGeneral;
    const Case cases[] = {
        {"Estado", [](G* g) -> QWidget* { return g->ucDomicilio->cboEstado; }, "jalisco", "orgAddressDetail",
         "StateProvince", "Jalisco", 0, "", {}},
        {"Municipio", [](G* g) -> QWidget* { return g->ucDomicilio->cboMunicipio; }, "Municipio Inventado",
         "orgAddressDetail", "Municipality", "Municipio Inventado", 1, "se guarda como se escribió", {corvane::vb::OK}},
        {"Localidad", [](G* g) -> QWidget* { return g->ucDomicilio->cboLocalidad; }, "Localidad Inventada",
         "orgAddressDetail", "Region", "Localidad Inventada", 1, "se guarda como se escribió", {corvane::vb::OK}},
        {"Colonia", [](G* g) -> QWidget* { return g->ucDomicilio->cboColonia; }, "Del Valle", "orgAddressDetail", "City",
         "Del Valle", 0, "", {}},
        {"Calle", [](G* g) -> QWidget* { return g->ucDomicilio->txtCalle; }, "Av. Dos", "orgAddressDetail", "Street",
         "Av. Dos", 0, "", {}},
        {"Nombre", [](G* g) -> QWidget* { return g->txtName; }, "Bodega Dos", "cEstrava", "UbicacionNombre",
         "Bodega Dos", 0, "", {}},
        {"Remitente", [](G* g) -> QWidget* { return g->cboTipoFigura; }, "Cliente Norte", "cEstrava",
         "BusinessEntityID", "8", 0, "", {}},
        {"Estado fuera de la lista", [](G* g) -> QWidget* { return g->ucDomicilio->cboEstado; }, "Narnia",
         "orgAddressDetail", "StateProvince", "", 1, "no está en la lista de estados", {corvane::vb::OK}},
        {"Remitente sin empresa", [](G* g) -> QWidget* { return g->cboTipoFigura; }, "Nadie Inventado", "cEstrava",
         "BusinessEntityID", "", 1, "Esta empresa no existe", {corvane::vb::No}},
    };
    boxesTakeTheFocusAsOnScreen();
    for (const Path path : {Path::QuickAccess, Path::AltG, Path::GroupButton, Path::CtrlEnter, Path::CloseYes})
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(name(path)) + " / " + c.what);
            const int32_t id = ownLocation();
            const bool onAddress = QString(c.table) == "orgAddressDetail";
            const QString before = onAddress ? address(c.column, id) : column(c.column, id).text();
            const int32_t version = column("RowVersion", id).toLong();
            QPointer<estrava::frmMain> w = open(id);
            QWidget* box = c.box(w->ucGeneral);
            type(w, box, QString::fromUtf8(c.typed));
            Boxes::Reset();
            for (int answer : c.answers) Boxes::ScriptAnswer(answer);
            const bool refused = !*c.stored;
            if (path == Path::CloseYes && !refused) Boxes::ScriptAnswer(corvane::vb::Yes);
            save(w, box, path);

            const QList<corvane::ShownBox> shown = Boxes::Shown();
            ASSERT_GE(shown.size(), c.boxesBefore);
            if (c.boxesBefore > 0)
                EXPECT_TRUE(shown[c.boxesBefore - 1].text.contains(QString::fromUtf8(c.said)))
                    << shown[c.boxesBefore - 1].text.toStdString();
            if (refused) {
                EXPECT_EQ(shown.size(), c.boxesBefore) << shown.last().text.toStdString();
                EXPECT_EQ(onAddress ? address(c.column, id) : column(c.column, id).text(), before);
                EXPECT_EQ(column("RowVersion", id).toLong(), version);
                ASSERT_TRUE(w && w->isVisible());
            } else {
                // Closing asks first, now that the box's text is a change.
                if (path == Path::CloseYes) {
                    ASSERT_EQ(shown.size(), c.boxesBefore + 1);
                    EXPECT_EQ(shown.last().text, QString::fromUtf8("¿Desea guardar los cambios?"));
                } else {
                    EXPECT_EQ(shown.size(), c.boxesBefore) << shown.last().text.toStdString();
                }
                EXPECT_EQ(onAddress ? address(c.column, id) : column(c.column, id).text(), QString::fromUtf8(c.stored));
                EXPECT_GT(column("RowVersion", id).toLong(), version);
                if (w && w->isVisible()) {
                    // What the window shows is what it stores: closing now asks nothing.
                    Boxes::Reset();
                    EXPECT_EQ(engine.exitform(w), 2);
                    EXPECT_TRUE(Boxes::Shown().isEmpty()) << Boxes::Last().text.toStdString();
                }
            }
            if (w) delete w.data();
            flush();
        }
}

// A click on the group's "Guardar" leaves the focus in the box being edited: the leave runs
// once, from the save, and its warning no longer takes the click that saves.
TEST_F(TypedNotLeft, AClickOnTheGroupsGuardarKeepsTheFocusInTheBox) {
    const int32_t id = ownLocation();
    estrava::frmMain* w = open(id);
    QWidget* box = w->ucGeneral->ucDomicilio->cboLocalidad;
    type(w, box, "Localidad Inventada");
    ASSERT_TRUE(box->hasFocus());
    Boxes::Reset();
    Boxes::ScriptAnswer(corvane::vb::OK);
    QAbstractButton* b = groupSave(w);
    ASSERT_TRUE(b);
    QTest::mousePress(b, Qt::LeftButton);
    EXPECT_TRUE(box->hasFocus());
    EXPECT_TRUE(Boxes::Shown().isEmpty());  // nothing left yet: the click is not over
    QTest::mouseRelease(b, Qt::LeftButton);
    flush();
    ASSERT_EQ(Boxes::Shown().size(), 1);
    EXPECT_TRUE(Boxes::Last().text.contains(QString::fromUtf8("se guarda como se escribió")));
    EXPECT_EQ(address("Region", id), "Localidad Inventada");
    EXPECT_TRUE(box->hasFocus());
    delete w;
}

// Another company typed into "Remitente/Destinatario" and saved from the group: the location
// belongs to that company and its address is the one the editor showed, copied as a new
// address of the company; the former company's address stays as it was.
TEST_F(TypedNotLeft, AnotherCompanyTypedKeepsTheAddressTheEditorShowed) {
    exec("UPDATE orgAddressDetail SET Street='Blvd. Venustiano Carranza', ExtNumber='200', ZipCode='25000' "
         "WHERE AddressDetailID=70");
    const int32_t id = addLocation("Bodega Saltillo");
    const QStringList texts = {"Street", "ExtNumber", "ZipCode", "StateProvince", "Municipality", "City"};
    auto stored = [&](int32_t address) {
        QStringList out;
        for (const QString& c : texts) out << address_(c, address);
        return out;
    };
    const QStringList shown = stored(70);
    for (const Path path : {Path::GroupButton, Path::QuickAccess, Path::CloseYes}) {
        SCOPED_TRACE(name(path));
        exec("UPDATE cEstrava SET BusinessEntityID=5, AddressDetailID=70 WHERE UbicacionID=?", {Variant(id)});
        QPointer<estrava::frmMain> w = open(id);
        type(w, w->ucGeneral->cboTipoFigura, "Cliente Norte");
        Boxes::Reset();
        if (path == Path::CloseYes) Boxes::ScriptAnswer(corvane::vb::Yes);
        save(w, w->ucGeneral->cboTipoFigura, path);
        EXPECT_EQ(column("BusinessEntityID", id).toLong(), 8);
        const int32_t now = column("AddressDetailID", id).toLong();
        EXPECT_NE(now, 70);
        EXPECT_EQ(stored(now), shown);
        EXPECT_EQ(count("orgAddress", "AddressDetailID=? AND BusinessEntityID=8", {Variant(now)}), 1);
        EXPECT_EQ(stored(70), shown);
        EXPECT_EQ(count("orgAddress", "AddressDetailID=70 AND BusinessEntityID=5"), 1);
        if (w) delete w.data();
        flush();
    }
}

// A new location: "Estado" typed and left for "Municipio", a municipality the list lacks
// typed there and not left, then "Guardar": the warning, and the location stored with both.
TEST_F(TypedNotLeft, ANewLocationKeepsTheMunicipalityTypedLast) {
    estrava::frmMain* w = open();
    estrava::ucGeneral* g = w->ucGeneral;
    g->txtName->setText("Bodega Nueva");
    g->LoadBusinessEntities(5);
    choose(g->cboTipoTransporte, 0);
    transport::ucDomicilio* a = g->ucDomicilio;
    type(w, a->cboEstado, "nuevo leon");
    Boxes::Reset();
    type(w, a->cboMunicipio, "Municipio Inventado");  // the state is left here
    EXPECT_EQ(a->cboEstado->currentText(), QString::fromUtf8("Nuevo León"));
    Boxes::ScriptAnswer(corvane::vb::OK);
    save(w, a->cboMunicipio, Path::QuickAccess);
    ASSERT_GT(w->ID, 0) << Boxes::Last().text.toStdString();
    ASSERT_EQ(Boxes::Shown().size(), 1);
    EXPECT_TRUE(Boxes::Last().text.contains(QString::fromUtf8("«Municipio Inventado»")));
    EXPECT_EQ(address("StateProvince", w->ID), QString::fromUtf8("Nuevo León"));
    EXPECT_EQ(address("Municipality", w->ID), "Municipio Inventado");
    EXPECT_EQ(a->cboMunicipio->currentText(), "Municipio Inventado");
    EXPECT_EQ(w->windowTitle(), QString::fromUtf8("Ubicación - Bodega Nueva"));
    delete w;
}

// A company of another country chosen for the location: the clerk is asked; "Sí" copies the
// address the editor showed, in its own country, as the new company's address of the location.
TEST_F(TypedNotLeft, ACompanyOfAnotherCountryAsksWhetherTheAddressFollows) {
    const int32_t id = ownLocation();
    const int32_t former = column("AddressDetailID", id).toLong();
    estrava::frmMain* w = open(id);
    Boxes::Reset();
    Boxes::ScriptAnswer(corvane::vb::Yes);
    chooseData(w->ucGeneral->cboTipoFigura, 6);  // Freight Inc, of the United States
    ASSERT_EQ(Boxes::Shown().size(), 1);
    EXPECT_TRUE(Boxes::Last().text.contains(QString::fromUtf8("está en México y «Freight Inc» es de Estados Unidos")))
        << Boxes::Last().text.toStdString();
    EXPECT_EQ(w->ucGeneral->ucDomicilio->txtCalle->text(), "Av. Uno");
    EXPECT_EQ(w->ucGeneral->ucDomicilio->txtCountryName->text(), QString::fromUtf8("México"));
    ASSERT_TRUE(engine.Save(w)) << Boxes::Last().text.toStdString();
    const int32_t now = column("AddressDetailID", id).toLong();
    EXPECT_EQ(column("BusinessEntityID", id).toLong(), 6);
    EXPECT_NE(now, former);
    for (const char* c : {"Street", "City", "StateProvince", "Municipality"})
        EXPECT_EQ(address_(c, now), address_(c, former)) << c;
    EXPECT_EQ(address_("CountryID", now), "412");
    EXPECT_EQ(address_("CountryCode", now), "MEX");
    EXPECT_EQ(count("orgAddress", "AddressDetailID=? AND BusinessEntityID=6", {Variant(now)}), 1);
    delete w;
}

// A stored location saved with nothing typed since it was read writes nothing, by any save
// path: its row, its address and its version stay as stored.
TEST_F(TypedNotLeft, AnUnchangedLocationSavedByAnyPathWritesNothing) {
    const auto rows = [this](int32_t id) {
        return dl().ExecuteScalar("SELECT quote(UbicacionNombre) || '|' || quote(BusinessEntityID) || '|' || "
                                  "quote(AddressDetailID) || '|' || quote(RowVersion) FROM cEstrava WHERE UbicacionID=?",
                                  {Variant(id)})
                   .text() +
               dl().ExecuteScalar("SELECT group_concat(quote(Street) || quote(StateProvince) || quote(Municipality)) "
                                  "FROM orgAddressDetail")
                   .text();
    };
    for (const Path path : {Path::QuickAccess, Path::AltG, Path::GroupButton, Path::CtrlEnter, Path::CloseYes}) {
        SCOPED_TRACE(name(path));
        const int32_t id = ownLocation();
        const QString before = rows(id);
        QPointer<estrava::frmMain> w = open(id);
        Boxes::Reset();
        save(w, w->ucGeneral->txtName, path);
        EXPECT_TRUE(Boxes::Shown().isEmpty()) << Boxes::Last().text.toStdString();
        EXPECT_EQ(rows(id), before);
        if (w) delete w.data();
        flush();
    }
}
