// The location editor panel: loading, showing the station fields by way and country,
// the station picker, saving the row with its address in one transaction, copies,
// validation, suppression and the entity search.
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>

#include "Dispatcher.h"
#include "EstravaFixture.h"
#include "ObjectRegistry.h"
#include "clsMain.h"
#include "frmCatalogo.h"
#include "ucDomicilio.h"
#if __has_include("BusinessEntityMain.h")
#include "BusinessEntityMain.h"
#define ESTRAVA_TEST_ENTITY_MODULE 1
#endif

using namespace estrava_test;
using corvane::Boxes;
using corvane::Variant;

namespace {

// Answers the station picker with the row of the code once it has listed its rows.
void pickStation(const QString& code, QStringList* listed = nullptr) {
    auto* poll = new QTimer;
    QObject::connect(poll, &QTimer::timeout, [poll, code, listed] {
        transport::frmCatalogo* picker = transport::frmCatalogo::Current(estrava::EstravaContext());
        if (!picker || !picker->isVisible() || picker->lv()->topLevelItemCount() == 0) return;
        poll->stop();
        poll->deleteLater();
        QTreeWidget* lv = picker->lv();
        for (int i = 0; i < lv->topLevelItemCount(); ++i) {
            if (listed) *listed << lv->topLevelItem(i)->text(0);
            if (lv->topLevelItem(i)->text(0) == code) lv->setCurrentItem(lv->topLevelItem(i));
        }
        picker->Confirm();
        if (picker->isVisible()) picker->reject();
    });
    poll->start(10);
}

}  // namespace

TEST_F(EstravaTest, ANewLocationStartsOnRoadWithoutStationOrAddress) {
    estrava::frmMain* w = open();
    estrava::ucGeneral* g = w->ucGeneral;
    ASSERT_TRUE(g->DataLoaded());
    EXPECT_EQ(g->cboTipoTransporte->currentIndex(), 0);
    EXPECT_EQ(g->cboTipoTransporte->currentText(), "Autotransporte");
    EXPECT_EQ(g->BusinessEntityID(), 0);
    EXPECT_EQ(g->AddressDetailID(), 0);
    EXPECT_EQ(g->ucDomicilio->BusinessEntityID(), 0);
    for (QWidget* c : {static_cast<QWidget*>(g->txtNumEstacion), static_cast<QWidget*>(g->cmdNumEstacion),
                       static_cast<QWidget*>(g->txtNombreEstacion), static_cast<QWidget*>(g->cboTipoEstacion),
                       static_cast<QWidget*>(g->cboNavegacionTrafico)})
        EXPECT_TRUE(c->isHidden()) << c->objectName().toStdString();
    EXPECT_EQ(g->cboNavegacionTrafico->currentText(), "Altura");
    EXPECT_TRUE(g->lblDeleted->isHidden());
    EXPECT_FALSE(g->DataHasChanged());
}

TEST_F(EstravaTest, StationFieldsShowByWayAndCountry) {
    struct Case {
        int entity, way;
        bool station, type, traffic;
    } cases[] = {
        {5, 0, false, false, false}, {5, 1, true, true, true},   {5, 2, true, true, false},
        {5, 3, true, true, false},   {6, 1, true, false, true}, {6, 3, true, false, false},
    };
    estrava::frmMain* w = open();
    estrava::ucGeneral* g = w->ucGeneral;
    for (const Case& c : cases) {
        g->LoadBusinessEntities(c.entity);
        choose(g->cboTipoTransporte, c.way);
        EXPECT_EQ(!g->txtNumEstacion->isHidden(), c.station) << c.entity << "/" << c.way;
        EXPECT_EQ(!g->txtNombreEstacion->isHidden(), c.station) << c.entity << "/" << c.way;
        EXPECT_EQ(!g->cboTipoEstacion->isHidden(), c.type) << c.entity << "/" << c.way;
        EXPECT_EQ(!g->cboNavegacionTrafico->isHidden(), c.traffic) << c.entity << "/" << c.way;
    }
}

// The picker lists only the stations of the chosen way, and a code with a quote finds
// its name: the lookup binds the code.
TEST_F(EstravaTest, StationPickerListsTheWaysStationsAndTakesTheNameWithoutTheCode) {
    exec("INSERT INTO engRefCombo (cboGroupName, Custom1, ItemValue, Custom2, cboOrder) VALUES "
         "('CartaPorte_Estaciones', 'PM''9', 'PM''9 - Muelle O''Neill', '02', 0)");
    estrava::frmMain* w = open();
    estrava::ucGeneral* g = w->ucGeneral;
    g->LoadBusinessEntities(5);
    choose(g->cboTipoTransporte, 1);  // sea
    QStringList listed;
    pickStation("PM'9", &listed);
    g->BuscarEstacion();
    EXPECT_TRUE(listed.contains("PM901"));
    EXPECT_FALSE(listed.contains("FC901"));
    EXPECT_EQ(g->txtNumEstacion->text(), "PM'9 - Muelle O'Neill");
    EXPECT_EQ(g->txtNumEstacion->property("Tag").toString(), "PM'9");
    EXPECT_EQ(g->txtNombreEstacion->text(), "Muelle O'Neill");
    EXPECT_TRUE(Boxes::Shown().isEmpty());

    g->txtName->setText("Muelle");
    choose(g->cboTipoEstacion, g->cboTipoEstacion->findData(3));
    g->cboNavegacionTrafico->setCurrentText("Cabotaje");
    ASSERT_TRUE(engine.Save(w));
    EXPECT_EQ(column("NumEstacion", w->ID).text(), "PM'9");
    EXPECT_EQ(column("NombreEstacion", w->ID).text(), "Muelle O'Neill");
    EXPECT_EQ(column("TipoEstacion", w->ID).text(), "03");
    EXPECT_EQ(column("NavegacionTrafico", w->ID).text(), "Cabotaje");
    EXPECT_EQ(column("TipoTransporteID", w->ID).toLong(), 2);

    // Loaded again, the station shows its list text and keeps its code.
    estrava::frmMain* again = open(w->ID);
    EXPECT_EQ(again->ucGeneral->txtNumEstacion->text(), "PM'9 - Muelle O'Neill");
    EXPECT_EQ(again->ucGeneral->txtNumEstacion->property("Tag").toString(), "PM'9");
    EXPECT_EQ(again->ucGeneral->cboTipoEstacion->currentData().toInt(), 3);
    EXPECT_EQ(again->ucGeneral->cboNavegacionTrafico->currentText(), "Cabotaje");
    EXPECT_TRUE(Boxes::Shown().isEmpty());
}

TEST_F(EstravaTest, StationPickerWantsTheCountryFirst) {
    estrava::frmMain* w = open();
    choose(w->ucGeneral->cboTipoTransporte, 3);
    w->ucGeneral->BuscarEstacion();
    EXPECT_EQ(Boxes::Last().title, "Número de estación");
    EXPECT_TRUE(Boxes::Last().text.startsWith("Tiene que seleccionar un 'Remitente/Destinatario'"));
    EXPECT_EQ(transport::frmCatalogo::Current(estrava::EstravaContext()), nullptr);
}

TEST_F(EstravaTest, RoadStoresNullsInTheHiddenStationFields) {
    estrava::frmMain* w = open();
    estrava::ucGeneral* g = w->ucGeneral;
    g->txtName->setText("Carretera");
    g->LoadBusinessEntities(5);
    choose(g->cboTipoTransporte, 1);
    g->cboTipoEstacion->setCurrentIndex(0);
    choose(g->cboTipoTransporte, 0);
    // Text left behind in the hidden boxes is not stored.
    g->txtNumEstacion->setText("PM901 - Puerto Prueba");
    g->txtNumEstacion->setProperty("Tag", "PM901");
    g->txtNombreEstacion->setText("Puerto Prueba");
    ASSERT_TRUE(engine.Save(w));
    for (const char* c : {"NumEstacion", "NombreEstacion", "TipoEstacion", "NavegacionTrafico"})
        EXPECT_TRUE(column(c, w->ID).isNull()) << c;
    EXPECT_EQ(column("TipoTransporteID", w->ID).toLong(), 1);
    // An address of its own, named after it; the entity's stored one stays another's.
    const int32_t address = column("AddressDetailID", w->ID).toLong();
    EXPECT_GT(address, 70);
    EXPECT_EQ(dl().Dlookup("AddressName", "orgAddress", "AddressDetailID=?", {Variant(address)}).text(), "Carretera");
    EXPECT_EQ(column("CreatedBy", w->ID).toLong(), 1);
    EXPECT_FALSE(column("CreatedOn", w->ID).isNull());
}

// Choosing the entity gives the location an address of its own, shown empty: what is typed
// is stored there, and the entity's stored address, perhaps other locations', stays as it
// is. The same entity chosen again keeps the address shown.
TEST_F(EstravaTest, ChoosingTheEntityGivesTheLocationItsOwnAddress) {
    estrava::frmMain* w = open();
    estrava::ucGeneral* g = w->ucGeneral;
    g->txtName->setText("Nave Propia");
    g->LoadBusinessEntities(5);
    EXPECT_LT(g->ucDomicilio->AddressDetailID(), 0);
    EXPECT_EQ(g->ucDomicilio->txtCalle->text(), "");
    EXPECT_EQ(g->ucDomicilio->cboAddressName->currentText(), "Nave Propia");
    g->ucDomicilio->txtCalle->setText("Calle Propia");
    const int32_t own = g->ucDomicilio->AddressDetailID();
    chooseData(g->cboTipoFigura, 5);
    EXPECT_EQ(g->ucDomicilio->AddressDetailID(), own);
    ASSERT_TRUE(engine.Save(w));
    const int32_t address = column("AddressDetailID", w->ID).toLong();
    EXPECT_NE(address, 70);
    EXPECT_EQ(dl().Dlookup("Street", "orgAddressDetail", "AddressDetailID=?", {Variant(address)}).text(), "Calle Propia");
    EXPECT_EQ(dl().Dlookup("Street", "orgAddressDetail", "AddressDetailID=70").text(), "Av. Uno");
}

// A new address of the editor is stored first and the row gets the stored identifier,
// edited or not; its country goes in as the three-letter code.
TEST_F(EstravaTest, ANewAddressIsStoredBeforeTheRowTakesIt) {
    for (const bool edited : {true, false}) {
        estrava::frmMain* w = open();
        estrava::ucGeneral* g = w->ucGeneral;
        g->txtName->setText(edited ? "Nave 1" : "Nave 2");
        g->LoadBusinessEntities(5);
        Boxes::ScriptInput(edited ? "Nave" : "Sin editar");
        choose(g->ucDomicilio->cboAddressName, g->ucDomicilio->cboAddressName->count() - 1);  // "(Añadir dirección)"
        const int32_t temporary = g->ucDomicilio->AddressDetailID();
        ASSERT_LT(temporary, 0);
        if (edited) g->ucDomicilio->txtCalle->setText("Calle Nueva");
        ASSERT_TRUE(engine.Save(w));
        const int32_t stored = column("AddressDetailID", w->ID).toLong();
        EXPECT_GT(stored, 0) << edited;
        EXPECT_EQ(g->AddressDetailID(), stored);
        EXPECT_EQ(dl().Dlookup("CountryCode", "orgAddressDetail", "AddressDetailID=?", {Variant(stored)}).text(), "MEX");
        EXPECT_EQ(dl().Dlookup("AddressName", "orgAddress", "AddressDetailID=? AND BusinessEntityID=5",
                               {Variant(stored)})
                      .text(),
                  edited ? "Nave" : "Sin editar");
        // The stored address still carries the key it was made under.
        QString key;
        for (const auto& a : *g->ucDomicilio->Domicilios)
            if (a->AddressDetailID == stored) key = a->Key;
        EXPECT_EQ(key, "ID" + QString::number(temporary));
        if (edited) {
            EXPECT_EQ(dl().Dlookup("Street", "orgAddressDetail", "AddressDetailID=?", {Variant(stored)}).text(),
                      "Calle Nueva");
        }
        delete w;
    }
}

// A save that fails writes nothing (neither the addresses nor the row), says so, and
// leaves the window able to save again: through the host's save and called alone.
TEST_F(EstravaTest, AFailedSaveLeavesNoRowsAndReports) {
    for (const bool throughHost : {true, false}) {
        estrava::frmMain* w = open();
        estrava::ucGeneral* g = w->ucGeneral;
        g->txtName->setText("Nave");
        g->LoadBusinessEntities(5);
        Boxes::ScriptInput("Nave");
        choose(g->ucDomicilio->cboAddressName, g->ucDomicilio->cboAddressName->count() - 1);
        g->ucDomicilio->txtCalle->setText("Calle Nueva");
        const int rows = count("cEstrava"), details = count("orgAddressDetail"), links = count("orgAddress");
        exec("CREATE TRIGGER falla BEFORE INSERT ON cEstrava BEGIN SELECT RAISE(ABORT, 'catálogo cerrado'); END");
        Boxes::Reset();

        EXPECT_FALSE(throughHost ? engine.Save(w) : g->SaveData());
        EXPECT_EQ(count("cEstrava"), rows);
        EXPECT_EQ(count("orgAddressDetail"), details) << throughHost;
        EXPECT_EQ(count("orgAddress"), links) << throughHost;
        ASSERT_FALSE(Boxes::Shown().isEmpty());
        EXPECT_EQ(Boxes::Shown().first().title, "SaveData");
        EXPECT_TRUE(Boxes::Shown().first().text.contains("catálogo cerrado"));
        EXPECT_EQ(w->ID, 0);
        EXPECT_LT(g->ucDomicilio->AddressDetailID(), 0);
        EXPECT_TRUE(g->DataHasChanged());

        exec("DROP TRIGGER falla");
        ASSERT_TRUE(engine.Save(w));
        EXPECT_EQ(count("cEstrava"), rows + 1);
        EXPECT_EQ(count("orgAddressDetail"), details + 1);
        EXPECT_GT(w->ID, 0);
        EXPECT_EQ(column("AddressDetailID", w->ID).toLong(),
                  dl().ExecuteScalar("SELECT MAX(AddressDetailID) FROM orgAddressDetail").toLong());
        delete w;
    }
}

TEST_F(EstravaTest, SavingWithoutAChangeWritesNothingAndAChangeUpdatesTheSameRow) {
    const int32_t id = addLocation("Bodega");
    estrava::frmMain* w = open(id);
    exec("CREATE TRIGGER nada BEFORE UPDATE OF UbicacionNombre ON cEstrava BEGIN SELECT RAISE(ABORT, 'sin cambios'); "
         "END");
    ASSERT_TRUE(engine.Save(w));
    exec("DROP TRIGGER nada");
    w->ucGeneral->txtName->setText("Bodega Sur");
    ASSERT_TRUE(engine.Save(w));
    EXPECT_EQ(w->ID, id);
    EXPECT_EQ(count("cEstrava"), 1);
    EXPECT_EQ(column("UbicacionNombre", id).text(), "Bodega Sur");
}

// Choosing another of the entity's addresses, and nothing else, is a change.
TEST_F(EstravaTest, AnotherAddressAloneIsAChange) {
    exec("INSERT INTO orgAddressDetail (AddressDetailID, Street, CountryID) VALUES (71, 'Av. Dos', 412)");
    exec("INSERT INTO orgAddress (BusinessEntityID, ContactID, AddressDetailID, AddressTypeID, AddressName, "
         "IsMainAddress) VALUES (5, 0, 71, 1, 'Patio', -1)");
    const int32_t id = addLocation("Bodega");
    estrava::frmMain* w = open(id);
    ASSERT_FALSE(w->ucGeneral->DataHasChanged());
    choose(w->ucGeneral->ucDomicilio->cboAddressName, w->ucGeneral->ucDomicilio->cboAddressName->findData(71));
    EXPECT_TRUE(w->ucGeneral->DataHasChanged());
    ASSERT_TRUE(engine.Save(w));
    EXPECT_EQ(column("AddressDetailID", id).toLong(), 71);
}

TEST_F(EstravaTest, ACopySavedTwiceGivesOneNewRow) {
    const int32_t original = addLocation("Bodega");
    auto module = corvane::ObjectRegistry::CreateAs<estrava::clsMain>("Estrava.clsMain");
    module->ModuleID = 2;
    module->SetCorvaneLib(&engine);
    module->OpenNewFormBasedOn(original);
    estrava::frmMain* w = module->CurrentWindow();
    ASSERT_TRUE(w);
    flush();
    EXPECT_EQ(w->windowTitle(), "Nueva ubicación");
    EXPECT_EQ(w->ucGeneral->txtName->text(), "Bodega");
    w->ucGeneral->txtName->setText("Bodega copia");
    ASSERT_TRUE(engine.Save(w));
    const int32_t copy = w->ID;
    EXPECT_NE(copy, original);
    EXPECT_EQ(w->CopyOfID, 0);
    w->ucGeneral->txtName->setText("Bodega copia 2");
    ASSERT_TRUE(engine.Save(w));
    EXPECT_EQ(w->ID, copy);
    EXPECT_EQ(count("cEstrava"), 2);
    EXPECT_EQ(column("UbicacionNombre", original).text(), "Bodega");
    EXPECT_EQ(column("UbicacionNombre", copy).text(), "Bodega copia 2");
    EXPECT_EQ(column("AddressDetailID", copy).toLong(), 70);
}

TEST_F(EstravaTest, ValidationNamesTheFirstMissingField) {
    struct Case {
        QString name;
        int entity;
        QString message;
    } cases[] = {{"", 0, "Tiene que asignar un nombre al destino"},
                 {"", 5, "Tiene que asignar un nombre al destino"},
                 {"Patio", 0, "Tiene que asignar un remitente/destinatario"}};
    for (const Case& c : cases) {
        estrava::frmMain* w = open();
        w->ucGeneral->txtName->setText(c.name);
        if (c.entity) w->ucGeneral->LoadBusinessEntities(c.entity);
        Boxes::Reset();
        EXPECT_FALSE(w->ucGeneral->ValidData());
        ASSERT_EQ(Boxes::Shown().size(), 1);
        EXPECT_EQ(Boxes::Last().text, c.message);
        EXPECT_EQ(Boxes::Last().title, "Ubicación");
        delete w;
    }
}

// The entity chosen by a search outside the list is the one stored, and the entity list
// keeps its binding for the next location. (A deleted one is never stored: the database
// refuses a new reference to a deleted row.)
TEST_F(EstravaTest, TheChosenEntityIsStoredAndTheListKeepsItsBinding) {
    exec("UPDATE orgBusinessEntity SET DeletedOn=Null WHERE BusinessEntityID=7");
    estrava::frmMain* w = open();
    estrava::ucGeneral* g = w->ucGeneral;
    const QString binding = g->cboTipoFigura->property("Tag").toString();
    g->txtName->setText("Antigua bodega");
    g->LoadBusinessEntities(7);
    EXPECT_EQ(g->cboTipoFigura->currentText(), "Antigua");
    EXPECT_EQ(g->BusinessEntityID(), 7);
    estrava::ExecuteCommand(w, "SaveAndNew");
    EXPECT_EQ(count("cEstrava", "BusinessEntityID=7"), 1);
    // The next location lists every entity again.
    EXPECT_EQ(g->cboTipoFigura->property("Tag").toString(), binding);
    EXPECT_EQ(g->cboTipoFigura->count(), count("orgBusinessEntity"));
}

TEST_F(EstravaTest, TypedTextThatMatchesNoEntityIsDroppedOnNo) {
    estrava::frmMain* w = open();
    estrava::ucGeneral* g = w->ucGeneral;
    g->LoadBusinessEntities(5);
    ASSERT_EQ(g->ucDomicilio->CountryID(), 412);
    g->cboTipoFigura->setEditText("Nadie");
    Boxes::ScriptAnswer(corvane::vb::No);
    g->TipoFiguraLostFocus();
    EXPECT_EQ(Boxes::Last().text, "Esta empresa no existe en la lista. ¿Desea buscarla?");
    EXPECT_EQ(Boxes::Last().title, "Buscar empresa");
    EXPECT_EQ(g->cboTipoFigura->currentText(), "");
    EXPECT_EQ(g->BusinessEntityID(), 0);
    EXPECT_EQ(g->ucDomicilio->CountryID(), 0);

    // Typed text of an entry selects it, without a question.
    Boxes::Reset();
    g->cboTipoFigura->setEditText("freight inc");
    g->TipoFiguraLostFocus();
    EXPECT_TRUE(Boxes::Shown().isEmpty());
    EXPECT_EQ(g->BusinessEntityID(), 6);
}

// A company typed over the one chosen and saved without leaving the box (the ribbon's
// "Guardar" takes no focus): the location stores the company the box shows, or the save is
// refused naming the box; never the company chosen before.
TEST_F(EstravaTest, ACompanyTypedOverTheChosenOneIsTheOneSavedOrRefused) {
    struct Case {
        const char* typed;
        int32_t stored;       // the location's company; 0: nothing stored
        const char* refusal;  // empty: saved
    };
    const Case cases[] = {
        {"freight inc", 6, ""},
        {"Nadie", 0, "«Nadie» no está en la lista de «Remitente/Destinatario»."},
        {"", 0, "Tiene que asignar un remitente/destinatario"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        const QString name = QString::fromUtf8("Patio «%1»").arg(QString::fromUtf8(c.typed));
        estrava::frmMain* w = open();
        estrava::ucGeneral* g = w->ucGeneral;
        g->txtName->setText(name);
        g->LoadBusinessEntities(5);
        g->cboTipoFigura->setEditText(QString::fromUtf8(c.typed));
        Boxes::Reset();
        estrava::ExecuteCommand(w, "Save");
        EXPECT_EQ(count("cEstrava", "UbicacionNombre=?", {corvane::Variant(name)}), c.stored ? 1 : 0);
        if (c.stored) {
            EXPECT_EQ(count("cEstrava", "UbicacionNombre=? AND BusinessEntityID=?",
                            {corvane::Variant(name), corvane::Variant(c.stored)}),
                      1);
        }
        if (*c.refusal) {
            ASSERT_EQ(Boxes::Shown().size(), 1);
            EXPECT_EQ(Boxes::Last().text, QString::fromUtf8(c.refusal));
        } else {
            EXPECT_TRUE(Boxes::Shown().isEmpty()) << Boxes::Last().text.toStdString();
            EXPECT_EQ(g->cboTipoFigura->currentText(), "Freight Inc");
        }
        delete w;
    }
}

TEST_F(EstravaTest, ASuppressedLocationIsShownLocked) {
    const int32_t id = addLocation("Vieja", 5, 2, "2021-01-01 00:00:00");
    estrava::frmMain* w = open(id);
    estrava::ucGeneral* g = w->ucGeneral;
    EXPECT_TRUE(w->DocSuprimido);
    EXPECT_FALSE(g->lblDeleted->isHidden());
    EXPECT_EQ(g->lblDeleted->text(), "SUPRIMIDO");
    EXPECT_TRUE(g->txtName->isReadOnly());
    EXPECT_FALSE(g->cboTipoFigura->isEnabled());
    EXPECT_FALSE(g->cmdTipoFigura->isEnabled());
    EXPECT_FALSE(g->cmdNumEstacion->isEnabled());
    EXPECT_TRUE(g->ucDomicilio->DocBloqueado);
}

TEST_F(EstravaTest, ClearingALoadedPanelLoadsANewLocation) {
    const int32_t id = addLocation("Bodega", 5, 4);
    estrava::frmMain* w = open(id);
    estrava::ucGeneral* g = w->ucGeneral;
    EXPECT_EQ(g->cboTipoTransporte->currentData().toInt(), 4);
    g->ClearData();
    EXPECT_EQ(w->ID, 0);
    EXPECT_EQ(g->txtName->text(), "");
    EXPECT_EQ(g->cboTipoTransporte->currentIndex(), 0);
    EXPECT_EQ(g->BusinessEntityID(), 0);
    EXPECT_TRUE(g->DataLoaded());
    EXPECT_TRUE(g->DataHasChanged());
}

#ifdef ESTRAVA_TEST_ENTITY_MODULE
namespace {
// The host's business-entity module, answering what the test tells it.
class FakeEntities : public corvane::BusinessEntityMain {
public:
    static inline int32_t answer = 0;
    static inline QString asked;
    void SetCorvaneLib(corvane::CorvaneLib*) override {}
    QString PrimaryKey() const override { return "BusinessEntityID"; }
    QString TableName() const override { return "orgBusinessEntity"; }
    QString QuerySummary() const override { return QString(); }
    void SetAllIDs(const QString&) override {}
    void SetConnectionStr(const QString&) override {}
    void OpenForm(int, const Variant&, bool, intptr_t) override {}
    int MustRefreshList() const override { return 0; }
    void SetMustRefreshList(int) override {}
    int16_t NbrFormsOpened() const override { return 0; }
    void ExecuteFunction(const QString&) override {}
    void OpenNewFormBasedOn(int) override {}
    QString DLLVersion() const override { return "1.0.0"; }
    bool BCLClosed() override { return true; }
    void SetOpenFromExternalModule(bool) override {}
    Variant AllowDeleteRecords() override { return Variant(true); }
    intptr_t GetPanelPane() override { return 0; }
    void LoadPaneData(int, const QString&) override {}
    int GetPanelHeight() override { return 0; }
    QString AffectDB(int16_t) override { return QString(); }
    int32_t FindBusinessEntity(const QString& text) override {
        asked = text;
        return answer;
    }
};
}  // namespace

TEST_F(EstravaTest, TheSearchAsksTheEntityModuleAndListsWhatItFound) {
    corvane::ObjectRegistry::Register("BusinessEntity.clsmain", [] { return std::make_shared<FakeEntities>(); });
    const int32_t id = addLocation("Bodega");
    estrava::frmMain* w = open(id);
    estrava::ucGeneral* g = w->ucGeneral;
    g->cboTipoFigura->setEditText("Flet");

    FakeEntities::answer = 0;
    Boxes::Reset();
    g->BuscarEmpresa();
    EXPECT_EQ(FakeEntities::asked, "Flet");
    EXPECT_EQ(Boxes::Last().text, "No se encontraron empresas con el criterio de filtro 'Flet'");
    EXPECT_EQ(Boxes::Last().title, w->ModuleName);
    EXPECT_EQ(g->BusinessEntityID(), 5);

    FakeEntities::answer = -1;
    Boxes::Reset();
    g->BuscarEmpresa();
    EXPECT_TRUE(Boxes::Shown().isEmpty());
    EXPECT_EQ(g->BusinessEntityID(), 5);

    // For a stored location the list holds the found entity alone. Its address starts empty,
    // in its country, when the clerk does not copy the one shown, of another country.
    FakeEntities::answer = 6;
    Boxes::ScriptAnswer(corvane::vb::No);
    g->BuscarEmpresa();
    EXPECT_EQ(g->BusinessEntityID(), 6);
    EXPECT_EQ(g->cboTipoFigura->count(), 1);
    EXPECT_EQ(g->ucDomicilio->CountryID(), 840);
}
#endif

// "Guardar & Nuevo" leaves a new location behind: its caption, no question when it is
// closed untouched, and no mark beside the emptied places of the address.
TEST_F(EstravaTest, SaveAndNewLeavesAnUntouchedNewLocation) {
    exec("INSERT INTO engRefCountryAddress (CountryID, State, StateCode, Municipality, MunicipalityCode) "
         "VALUES (412, 'Nuevo León', 'NLE', 'Monterrey', '039')");
    exec("UPDATE orgAddressDetail SET StateProvince='Nuevo León', Municipality='Monterrey' WHERE AddressDetailID=70");
    const int32_t id = addLocation("Bodega Norte");
    estrava::frmMain* w = open(id);
    transport::ucDomicilio* address = w->ucGeneral->ucDomicilio;
    ASSERT_EQ(w->windowTitle(), QString::fromUtf8("Ubicación - Bodega Norte"));
    ASSERT_FALSE(address->imgEstado[0]->isHidden());
    ASSERT_FALSE(address->imgMunicipio[0]->isHidden());
    w->ucGeneral->txtName->setText("Bodega Norte 2");
    estrava::ExecuteCommand(w, "SaveAndNew");
    EXPECT_EQ(column("UbicacionNombre", id).text(), "Bodega Norte 2");
    EXPECT_EQ(w->ID, 0);
    EXPECT_EQ(w->windowTitle(), QString::fromUtf8("Nueva ubicación"));
    EXPECT_TRUE(w->ucGeneral->txtName->text().isEmpty());
    for (auto* marks : {&address->imgEstado, &address->imgMunicipio, &address->imgColonia, &address->imgLocalidad})
        for (QLabel* mark : *marks) EXPECT_TRUE(mark->isHidden()) << mark->parentWidget()->objectName().toStdString();
    corvane::Boxes::Reset();
    EXPECT_EQ(engine.exitform(w), 2);  // closes without saving
    EXPECT_TRUE(corvane::Boxes::Shown().isEmpty());
    // A name typed into the new location is a change again.
    w->ucGeneral->txtName->setText("Otra");
    corvane::Boxes::ScriptAnswer(corvane::vb::Cancel);
    EXPECT_EQ(engine.exitform(w), 0);
    EXPECT_EQ(corvane::Boxes::Last().text, QString::fromUtf8("¿Desea guardar los cambios?"));
}

// A station code typed into "No. Estación" is looked up among the stations of the
// location's way, in any letter case: its list text and name are shown, choosing the
// sender or recipient afterwards keeps it, and the save stores it. A code the list
// lacks for that way stays in the box and stops the save with a box naming it.
TEST_F(EstravaTest, AStationCodeTypedIsLookedUpAndKeptOrRefused) {
    struct Case {
        const char* typed;
        bool leave;         // the box is left before the save
        const char* code;   // stored; empty: refused
        const char* shown;
        const char* name;
    };
    const Case cases[] = {
        {"fc901", true, "FC901", "FC901 - Patio Prueba", "Patio Prueba"},
        {"FC901", false, "FC901", "FC901 - Patio Prueba", "Patio Prueba"},
        {"PM901", true, "", "PM901", ""},  // a sea station, for a rail location
        {"ZZ999", false, "", "ZZ999", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        Boxes::Reset();
        estrava::frmMain* w = open();
        estrava::ucGeneral* g = w->ucGeneral;
        g->txtName->setText("Patio");
        g->LoadBusinessEntities(5);
        choose(g->cboTipoTransporte, 3);  // rail
        g->txtNumEstacion->insert(c.typed);  // typed: the box counts as modified
        if (c.leave) emit g->txtNumEstacion->editingFinished();
        if (c.leave && *c.code) {
            EXPECT_EQ(g->txtNumEstacion->text(), c.shown);
            EXPECT_EQ(g->txtNombreEstacion->text(), c.name);
            // Shown from the code, not scrolled to the name's end.
            EXPECT_EQ(g->txtNumEstacion->cursorPosition(), 0);
            EXPECT_EQ(g->txtNombreEstacion->cursorPosition(), 0);
        }
        g->LoadBusinessEntities(6);  // the recipient chosen afterwards
        EXPECT_TRUE(Boxes::Shown().isEmpty());
        EXPECT_EQ(engine.Save(w), *c.code != 0);
        EXPECT_EQ(g->txtNumEstacion->text(), c.shown);
        EXPECT_EQ(g->txtNombreEstacion->text(), c.name);
        if (*c.code) {
            EXPECT_EQ(column("NumEstacion", w->ID).text(), c.code);
            EXPECT_EQ(column("NombreEstacion", w->ID).text(), c.name);
            EXPECT_TRUE(Boxes::Shown().isEmpty());
        } else {
            EXPECT_EQ(w->ID, 0);
            EXPECT_EQ(count("cEstrava"), 0);
            EXPECT_EQ(Boxes::Last().text,
                      QString::fromUtf8("La estación «%1» no está en el catálogo de estaciones del SAT de la vía «%2». "
                                        "Escriba una clave del catálogo en «No. Estación» o búsquela con el botón junto "
                                        "al campo.")
                          .arg(c.typed, g->cboTipoTransporte->currentText()));
        }
        delete w;
        exec("DELETE FROM cEstrava");
    }
}

// "Guardar & Nuevo" stores the typed station and leaves no box of the new location
// holding a value of the one saved, its country included.
TEST_F(EstravaTest, SaveAndNewStoresTheTypedStationAndEmptiesEveryBox) {
    estrava::frmMain* w = open();
    estrava::ucGeneral* g = w->ucGeneral;
    g->txtName->setText("Patio Norte");
    g->LoadBusinessEntities(5);
    choose(g->cboTipoTransporte, 3);
    g->txtNumEstacion->insert("fc901");
    ASSERT_EQ(g->ucDomicilio->txtCountryName->text(), QString::fromUtf8("México"));
    estrava::ExecuteCommand(w, "SaveAndNew");
    EXPECT_TRUE(Boxes::Shown().isEmpty());
    const int32_t id = dl().ExecuteScalar("SELECT MAX(UbicacionID) FROM cEstrava").toLong();
    EXPECT_EQ(column("NumEstacion", id).text(), "FC901");
    EXPECT_EQ(column("NombreEstacion", id).text(), "Patio Prueba");
    EXPECT_EQ(w->ID, 0);
    for (QLineEdit* box : {g->txtName, g->txtNumEstacion, g->txtNombreEstacion, g->ucDomicilio->txtCountryName,
                           g->ucDomicilio->txtCalle})
        EXPECT_TRUE(box->text().isEmpty()) << box->objectName().toStdString() << ": " << box->text().toStdString();
    EXPECT_TRUE(g->txtNumEstacion->property("Tag").toString().isEmpty());
    EXPECT_TRUE(g->cboTipoFigura->currentText().isEmpty());
    EXPECT_EQ(g->cboTipoTransporte->currentIndex(), 0);
    EXPECT_EQ(g->ucDomicilio->CountryID(), 0);
}

// An address that other locations use, picked for a new location: changing it there
// changes theirs, so the save says so and keeps the change only when the user agrees. An
// address no other location uses is saved without a question.
TEST_F(EstravaTest, ChangingAnAddressOtherLocationsUseAsksFirst) {
    const int32_t other = addLocation("Bodega Centro");  // address 70 too
    // Where it stands when it does not share 70: an address of its own.
    exec("INSERT INTO orgAddressDetail (AddressDetailID, Street, CountryID) VALUES (71, 'Av. Aparte', 412)");
    struct Case {
        bool shared;
        int answer;
        bool saved;
        bool postalCode = false;  // the postal code alone is changed, not the street
    };
    const Case cases[] = {{true, corvane::vb::No, false},
                          {true, corvane::vb::Yes, true},
                          {false, -1, true},
                          {true, corvane::vb::No, false, true},
                          {true, corvane::vb::Yes, true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.shared) + "/" + std::to_string(c.answer) + (c.postalCode ? " CP" : ""));
        Boxes::Reset();
        exec("UPDATE orgAddressDetail SET Street='Av. Uno', ZipCode='64000' WHERE AddressDetailID=70");
        exec("UPDATE cEstrava SET AddressDetailID=? WHERE UbicacionID=?", {Variant(c.shared ? 70 : 71), Variant(other)});
        if (c.answer >= 0) Boxes::ScriptAnswer(c.answer);
        estrava::frmMain* w = open();
        estrava::ucGeneral* g = w->ucGeneral;
        g->txtName->setText("Nave Nueva");
        g->LoadBusinessEntities(5);
        choose(g->ucDomicilio->cboAddressName, g->ucDomicilio->cboAddressName->findData(70));
        ASSERT_EQ(g->ucDomicilio->AddressDetailID(), 70);
        if (c.postalCode) g->ucDomicilio->txtCodigoPostal->setText("64099");
        else g->ucDomicilio->txtCalle->setText("Av. Dos");
        EXPECT_EQ(engine.Save(w), c.saved);
        if (c.postalCode)
            EXPECT_EQ(dl().Dlookup("ZipCode", "orgAddressDetail", "AddressDetailID=70").text(), c.saved ? "64099" : "64000");
        else
            EXPECT_EQ(dl().Dlookup("Street", "orgAddressDetail", "AddressDetailID=70").text(), c.saved ? "Av. Dos" : "Av. Uno");
        EXPECT_EQ(count("cEstrava", "UbicacionNombre='Nave Nueva'"), c.saved ? 1 : 0);
        if (c.shared) {
            ASSERT_EQ(Boxes::Shown().size(), 1);
            EXPECT_EQ(Boxes::Last().title, QString::fromUtf8("Dirección compartida"));
            EXPECT_EQ(Boxes::Last().text,
                      QString::fromUtf8("La dirección «Bodega» es también la de la ubicación «Bodega Centro». El cambio se "
                                        "guardará para todas. ¿Desea cambiarla? Si no, no se guarda nada y puede agregar "
                                        "una dirección nueva para esta ubicación."));
        } else {
            EXPECT_TRUE(Boxes::Shown().isEmpty());
        }
        delete w;
        exec("DELETE FROM cEstrava WHERE UbicacionNombre='Nave Nueva'");
    }
}

// A window destroyed while a box holds the focus (the host closing it, a crash of the
// test) runs none of that box's handlers: they would read a window that no longer is.
TEST_F(EstravaTest, AWindowDestroyedWhileABoxHasTheFocusRunsNoHandlerOfIt) {
    estrava::frmMain* w = open();
    estrava::ucGeneral* g = w->ucGeneral;
    choose(g->cboTipoTransporte, 3);  // rail: the station box shows
    w->activateWindow();
    g->txtNumEstacion->setFocus();
    g->txtNumEstacion->insert("fc901");
    flush();
    ASSERT_TRUE(g->txtNumEstacion->hasFocus());
    int finished = 0;
    QObject::connect(g->txtNumEstacion, &QLineEdit::editingFinished, [&finished] { ++finished; });
    delete w;
    EXPECT_EQ(finished, 0);
}

// A location saves whole or not at all: when its address may not be written (another window
// or session saved it since this one read it), nothing of the location is stored, the window
// keeps what was typed and still counts it unsaved (closing asks), and the clerk is told why.
TEST_F(EstravaTest, ARefusedAddressStoresNothingOfTheLocationAndKeepsItUnsaved) {
    const int32_t id = addLocation("Bodega");
    for (const bool nameToo : {true, false}) {
        SCOPED_TRACE(nameToo ? "nombre y calle" : "sólo la calle");
        const Variant version = column("RowVersion", id);
        estrava::frmMain* w = open(id);
        estrava::ucGeneral* g = w->ucGeneral;
        if (nameToo) g->txtName->setText("Bodega Sur");
        g->ucDomicilio->txtCalle->setText("Av. Nueva");
        exec("UPDATE orgAddressDetail SET Street='Av. Otra', RowVersion=RowVersion+1 WHERE AddressDetailID=70");
        Boxes::Reset();
        EXPECT_FALSE(engine.Save(w));
        EXPECT_EQ(column("UbicacionNombre", id).text(), "Bodega");
        EXPECT_EQ(column("RowVersion", id).toLong(), version.toLong());
        EXPECT_EQ(dl().Dlookup("Street", "orgAddressDetail", "AddressDetailID=70").text(), "Av. Otra");
        ASSERT_FALSE(Boxes::Shown().isEmpty());
        EXPECT_TRUE(Boxes::Last().text.contains(QString::fromUtf8("cambió la dirección"))) << Boxes::Last().text.toStdString();
        EXPECT_EQ(g->txtName->text(), nameToo ? "Bodega Sur" : "Bodega");
        EXPECT_EQ(g->ucDomicilio->txtCalle->text(), "Av. Nueva");
        EXPECT_TRUE(g->DataHasChanged());
        Boxes::Reset();
        Boxes::ScriptAnswer(corvane::vb::Cancel);
        EXPECT_EQ(engine.exitform(w), 0);
        ASSERT_EQ(Boxes::Shown().size(), 1);
        EXPECT_EQ(Boxes::Last().text, QString::fromUtf8("¿Desea guardar los cambios?"));
        delete w;
    }
}

// "No" to the shared-address question puts the address back as stored: the editor shows the
// stored values, the address is no longer a change, and the next save neither asks again nor
// writes it; what else was typed stays, to be saved.
TEST_F(EstravaTest, NoToTheSharedAddressPutsItBackAsStored) {
    addLocation("Bodega Centro");  // address 70 too
    const int32_t id = addLocation("Bodega");
    for (const bool nameToo : {false, true}) {
        SCOPED_TRACE(nameToo ? "nombre y calle" : "sólo la calle");
        estrava::frmMain* w = open(id);
        estrava::ucGeneral* g = w->ucGeneral;
        if (nameToo) g->txtName->setText("Bodega Sur");
        g->ucDomicilio->txtCalle->setText("Av. Dos");
        Boxes::Reset();
        Boxes::ScriptAnswer(corvane::vb::No);
        EXPECT_FALSE(engine.Save(w));
        ASSERT_EQ(Boxes::Shown().size(), 1);
        EXPECT_EQ(Boxes::Last().title, QString::fromUtf8("Dirección compartida"));
        EXPECT_EQ(g->ucDomicilio->txtCalle->text(), "Av. Uno");
        EXPECT_EQ(g->DataHasChanged(), nameToo);

        Boxes::Reset();
        EXPECT_TRUE(engine.Save(w));
        EXPECT_TRUE(Boxes::Shown().isEmpty()) << Boxes::Last().text.toStdString();
        EXPECT_EQ(dl().Dlookup("Street", "orgAddressDetail", "AddressDetailID=70").text(), "Av. Uno");
        EXPECT_EQ(column("UbicacionNombre", id).text(), nameToo ? "Bodega Sur" : "Bodega");
        delete w;
    }
}
