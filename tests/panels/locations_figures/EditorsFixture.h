#pragma once
// The general panel's fixture plus what the location and figure editors read: two
// host entities with an address, a driver who is an employee, catalogue locations of
// several ways of transport, and stand-ins of the location catalogue module and the
// host's business-entity and contact modules registered under their identifiers.
#include <QMap>
#include <QTimer>
#include <functional>

#include "BusinessEntityMain.h"
#include "ContactMain.h"
#include "GeneralFixture.h"
#include "ObjectRegistry.h"
#include "Siblings.h"
#include "EditorCombo.h"
#include "ucDomicilio.h"
#include "clsCartaPorte.h"
#include "frmFiguraTransporte.h"
#include "frmUbicacion.h"
#include "ucFigurasTransporte.h"
#include "ucUbicaciones.h"

namespace editorstest {

using transport::Engine;

using corvane::Variant;

// The host contract answered as a module with nothing to offer; the fakes below add
// what the editors call.
template <class Base>
class FakeModule : public Base {
public:
    corvane::CorvaneLib* engine = nullptr;
    void SetCorvaneLib(corvane::CorvaneLib* e) override { engine = e; }
    QString PrimaryKey() const override { return {}; }
    QString TableName() const override { return {}; }
    QString QuerySummary() const override { return {}; }
    void SetAllIDs(const QString&) override {}
    void SetConnectionStr(const QString&) override {}
    int MustRefreshList() const override { return 0; }
    void SetMustRefreshList(int) override {}
    int16_t NbrFormsOpened() const override { return 0; }
    void ExecuteFunction(const QString&) override {}
    void OpenNewFormBasedOn(int) override {}
    QString DLLVersion() const override { return "1"; }
    bool BCLClosed() override { return true; }
    void SetOpenFromExternalModule(bool on) override { external = on; }
    Variant AllowDeleteRecords() override { return Variant(true); }
    intptr_t GetPanelPane() override { return 0; }
    void LoadPaneData(int, const QString&) override {}
    int GetPanelHeight() override { return 0; }
    QString AffectDB(int16_t) override { return {}; }
    bool external = false;
};

// What the stand-ins were asked, by every instance (each use creates a new one).
struct Calls {
    QStringList log;
    int32_t findResult = 0;
    // The contact window's save of a new contact (its ContactID; 0: the user cancelled).
    std::function<int32_t(const QString& name)> saveContact;
    // What happens while the search's window is up (the focus leaving the dialog's boxes).
    std::function<void()> whileSearching;
    std::function<int32_t(const QString& name)> saveLocation;  // the catalogue window's save
    QMap<QString, Variant> proposed;  // the rest of a new location handed to the catalogue
};
inline Calls& calls() {
    static Calls c;
    return c;
}

class FakeEstrava : public FakeModule<corvane::ModuleMain> {
public:
    QString nombre;
    int32_t id = 0;
    void SetProperty(const QString& name, const Variant& value) override {
        if (name == "UbicacionNombre") nombre = value.text();
        else calls().proposed.insert(name, value);
    }
    Variant Property(const QString& name) const override { return name == "UbicacionID" ? Variant(id) : Variant(); }
    void OpenForm(int ID, const Variant& tab, bool modal, intptr_t) override {
        calls().log << QString("Estrava.OpenForm(%1,%2,%3) nombre=%4 externo=%5 nucleo=%6")
                           .arg(ID)
                           .arg(tab.text())
                           .arg(modal)
                           .arg(nombre)
                           .arg(external)
                           .arg(frmNucleus ? frmNucleus->objectName() : QString());
        if (ID == 0 && calls().saveLocation) id = calls().saveLocation(nombre);
    }
};

class FakeBusinessEntity : public FakeModule<corvane::BusinessEntityMain> {
public:
    void OpenForm(int ID, const Variant& tab, bool modal, intptr_t) override {
        calls().log << QString("BusinessEntity.OpenForm(%1,%2,%3)").arg(ID).arg(tab.text()).arg(modal);
    }
    int32_t FindBusinessEntity(const QString& text) override {
        calls().log << "FindBusinessEntity(" + text + ")";
        if (calls().whileSearching) calls().whileSearching();
        return calls().findResult;
    }
};

class FakeContact : public FakeModule<corvane::ContactMain> {
public:
    QString name;
    int32_t saved = 0;
    void SetProperty(const QString& property, const Variant& value) override {
        if (property == "ContactName") name = value.text();
    }
    Variant Property(const QString& property) const override {
        return property == "ContactID" ? Variant(saved) : Variant();
    }
    void OpenForm(int ID, const Variant& tab, bool modal, intptr_t) override {
        calls().log << QString("Contact.OpenForm(%1,%2,%3)").arg(ID).arg(tab.text()).arg(modal) +
                           (ID == 0 ? " nombre=" + name : QString());
        if (ID == 0 && calls().saveContact) saved = calls().saveContact(name);
    }
    int32_t FindContact(const QString& text) override {
        calls().log << "FindContact(" + text + ")";
        if (calls().whileSearching) calls().whileSearching();
        return calls().findResult;
    }
};

class EditorsTest : public generaltest::GeneralTest {
protected:
    EditorsTest() {
        calls() = Calls();
        corvane::ObjectRegistry::Register("Estrava.clsMain", [] { return std::make_shared<FakeEstrava>(); });
        corvane::ObjectRegistry::Register("BusinessEntity.clsMain", [] { return std::make_shared<FakeBusinessEntity>(); });
        corvane::ObjectRegistry::Register("Contact.clsMain", [] { return std::make_shared<FakeContact>(); });
        masterData();
    }

    // A column the host or the catalogue module adds in its own schema file.
    void ensureColumn(const QString& table, const QString& column) {
        if (!dl().TableColumns(table).contains(column, Qt::CaseInsensitive))
            sql("ALTER TABLE " + table + " ADD COLUMN " + column + " TEXT");
    }

    void masterData() {
        for (const char* c : {"NumEstacion", "TipoEstacion", "NombreEstacion", "NavegacionTrafico"}) ensureColumn("cEstrava", c);
        ensureColumn("orgBusinessEntity", "NumRegIdTrib");
        sql("INSERT INTO orgBusinessEntity (BusinessEntityID, OfficialName, CountryID) VALUES (10, 'Transportes del Norte', 412)");
        sql("INSERT INTO orgBusinessEntity (BusinessEntityID, OfficialName, CountryID, NumRegIdTrib) "
            "VALUES (11, 'Acme Freight', 200, '987654321')");
        sql("INSERT INTO orgBusinessEntityMainInfo (BusinessEntityID, OfficialNumber) VALUES (10, 'TNO010101AB1')");
        sql("INSERT INTO orgBusinessEntityMainInfo (BusinessEntityID, OfficialNumber) VALUES (11, 'XEXX010101000')");
        sql("INSERT INTO orgAddressDetail (AddressDetailID, Street, ExtNumber, ZipCode, City, CityCode, Municipality, "
            "MunicipalityCode, StateProvince, StateProvinceCode, CountryID, CountryCode) VALUES (500, 'Av. Constitución', "
            "'100', '64000', 'Centro', '0901', 'Monterrey', '039', 'Nuevo León', 'NLE', 412, 'MEX')");
        sql("INSERT INTO orgAddress (BusinessEntityID, AddressDetailID, AddressTypeID, AddressName, IsMainAddress) "
            "VALUES (10, 500, 1, 'Matriz', -1)");
        sql("INSERT INTO cEstrava (UbicacionID, UbicacionNombre, BusinessEntityID, AddressDetailID, TipoTransporteID) "
            "VALUES (1, 'Bodega Monterrey', 10, 500, 1)");
        sql("INSERT INTO cEstrava (UbicacionID, UbicacionNombre, BusinessEntityID, TipoTransporteID, NumEstacion, "
            "NombreEstacion, NavegacionTrafico) VALUES (2, 'Puerto Manzanillo', 10, 2, 'PM001', 'Manzanillo', 'Altura')");
        sql("INSERT INTO cEstrava (UbicacionID, UbicacionNombre, TipoTransporteID) VALUES (3, 'Patio Ferroviario', 4)");
        sql("INSERT INTO cEstrava (UbicacionID, UbicacionNombre, TipoTransporteID) VALUES (4, 'Cruce sin empresa', 1)");
        sql("INSERT INTO cEstrava (UbicacionID, UbicacionNombre, TipoTransporteID, DeletedOn) "
            "VALUES (5, 'Bodega cerrada', 1, '2020-01-01 00:00:00')");
        // The driver: a contact who is an employee, with a licence.
        sql("INSERT INTO orgContact (ContactID, FirstName, LastNameFather, CountryCityzenshipID) VALUES (20, 'Juan', 'Pérez', 412)");
        sql("INSERT INTO orgContactMainInfo (ContactID, OfficialNumber) VALUES (20, 'PEJJ800101AB1')");
        sql("INSERT INTO orgEmployee (BusinessEntityID, ContactID) VALUES (1, 20)");
        sql("INSERT INTO orgIdentificationKey (ContactID, IdentificationTypeID, IdentificationName, IdentificationValue) "
            "VALUES (20, 5, 'Licencia Manejo', 'LIC123456')");
    }

    // The window on a new waybill (or a stored one), with the panel loaded.
    template <class P>
    P* showPanel(transport::frmMain* w, P* panel) {
        engine.ShowPanel(w, panel->objectName());
        flush();
        return panel;
    }
    // Saves the window and opens the stored waybill again.
    transport::frmMain* saveAndReopen(transport::frmMain* w) {
        EXPECT_TRUE(engine.Save(w));
        const int32_t id = w->ID;
        delete w;
        return open(id);
    }

    // The window's change check, as closing runs it (answered Cancel): true when it asked
    // whether to save.
    bool asksToSave(transport::frmMain* w) {
        corvane::Boxes::Reset();
        corvane::Boxes::ScriptAnswer(corvane::vb::Cancel);
        const bool asked = engine.exitform(w) == 0;
        EXPECT_EQ(asked, !corvane::Boxes::Shown().isEmpty());
        return asked;
    }

    // Acts on the dialog once it shows, then presses OK or Cancel. A dialog that stays open
    // after its button is a failure of the test and is closed, so the test ends instead of
    // waiting on it.
    template <class D>
    static void whenShown(std::function<void(D*)> act, bool ok) {
        QTimer::singleShot(0, [act, ok] {
            D* d = D::Current();
            ASSERT_TRUE(d);
            if (act) act(d);
            if (!d->isVisible()) return;
            (ok ? d->cmdOK : d->cmdCancel)->click();
            if (d->isVisible()) {
                ADD_FAILURE() << "the dialog stayed open after " << (ok ? "OK" : "Cancel");
                d->done(QDialog::Rejected);
            }
        });
    }
};

// Every field of a location and of its address, for before-and-after comparisons.
inline QString dump(const transport::clsUbicacion& u) {
    QStringList out;
    for (const auto& f : transport::clsUbicacion::FieldList()) out << f.name + "=" + f.get(u).text();
    // The complement's writer gives every location an address object; an empty one is no change.
    out << transport::SnapshotOf(*const_cast<transport::clsUbicacion&>(u).Domicilio());
    return out.join("|");
}

inline QString dump(transport::clsFiguraTransporte& f) {
    QStringList out;
    for (const auto& field : transport::clsFiguraTransporte::FieldList()) out << field.name + "=" + field.get(f).text();
    for (const auto& p : *f.PartesTransporte())
        out << QString("parte %1 %2 %3 %4").arg(p->Key).arg(p->ID).arg(p->ParteTransporte).arg(p->ParteTransporteID);
    out << "borradas " + QString::number(f.PartesTransporteDeleted()->Count());
    out << transport::SnapshotOf(*f.Domicilio());
    return out.join("|");
}

}  // namespace editorstest
