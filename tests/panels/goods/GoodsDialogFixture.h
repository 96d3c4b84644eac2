/*
 * Sets up a fresh database with a small SAT product-key tree, units, currencies, code lists,
 * catalogue locations and host products, points the module's engine at it, and opens the goods
 * dialog (non-modally) on a line. Construction empties the message boxes, sets the engine and
 * rebuilds the catalogue, so each test starts from the same rows. `open` hands the dialog a line,
 * transport modes, locations and `window` before `show()`, because showing runs the dialog's load.
 * The caller owns and deletes each dialog; teardown removes the engine after deleting the open
 * windows.
 */
#pragma once
// A fresh database with a small SAT product-key tree, units, currencies, code lists,
// catalogue locations and host products; the module's engine over it; a stand-in
// document window; and the goods dialog opened (non-modally) on a line.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <QTimer>
#include <QTreeWidget>

#include "BoxService.h"
#include "DocumentWindow.h"
#include "ModuleEngine.h"
#include "TestDatabase.h"
#include "UnboundGrid.h"
#include "frmClavesUnidadSAT.h"
#include "frmMercancia.h"

namespace goodstest {

using corvane::Variant;

// Gives the dialog a parent document whose `AllowEdit` decides whether its key buttons and grids
// take edits; tests set it false to lock the document.
class StubWindow : public transport::DocumentWindow {
public:
    StubWindow() : DocumentWindow(transport::TransportContext()) { AllowEdit = true; }
    QString AppTitle() const override { return "Transport"; }
    QString QuerySummary() const override { return QString(); }
    QList<corvane::HostedPanel*> Panels() override { return {}; }
    void ClearForNew() override {}
};

// The waybill's modes and international flag as the goods grid hands them over.
struct Modes {
    // Defaults to road only, the modes the tests assume unless they set others.
    bool road = true;
    bool sea = false;
    bool air = false;
    bool rail = false;
    bool intl = false;
};

// Member order matters: `application_` is declared before `db` and `window`, so the application
// exists before either is built.
class GoodsDialogTest : public ::testing::Test {
private:
    // The application comes before any widget of the fixture.
    struct Application {
        Application() { corvane::test::EnsureApplication(); }
    } application_;

protected:
    GoodsDialogTest() {
        corvane::test::EnsureApplication();
        corvane::Boxes::Reset();
        transport::SetEngine(&db.engine());
        // Clears the cached unit catalogue, because it would otherwise keep the units read under
        // an earlier test's database.
        transport::frmClavesUnidadSAT::Catalogue().Clear();  // each test reads its own units
        catalogue();
    }
    ~GoodsDialogTest() override {
        corvane::test::DeleteOpenWindows({&window});
        transport::SetEngine(nullptr);
    }

    void sql(const QString& s, const corvane::Params& p = {}) { corvane::test::FixtureSql(db.dl(), s, p); }

    // Group 1 > segment 2 > family 3 > class 4 > keys 5, 6, 7 (key 7 not for Carta Porte),
    // class 8 that may not be chosen with key 9, and a key 20 outside the hierarchy.
    void catalogue() {
        struct Row {
            int id;
            int clave;
            const char* descripcion;
            int nivel;
            int parent;
            const char* peligroso;
            int cartaPorte;
            int iva;
        };
        const Row rows[] = {
            {1, 10000000, "Material vivo vegetal y animal", 1, 0, "0", 1, 0},
            {2, 10100000, "Animales vivos", 2, 1, "0", 1, 0},
            {3, 10101500, "Animales de granja", 3, 2, "0", 1, 0},
            {4, 10101501, "Gatos y perros", 4, 3, "0", 1, 0},
            {5, 1010101, "Gatos vivos de raza", 5, 4, "0", 1, 1},
            {6, 10101502, "Perros vivos para CAMIÓN", 5, 4, "1", 1, 0},
            {7, 10101503, "Hurones vivos", 5, 4, "0", 0, 0},
            {8, 24112700, "Tarimas [No seleccionable]", 4, 3, "0,1", 1, 0},
            {9, 24112701, "Tarima de madera 50% pino [NO SELECCIONABLE]", 5, 8, "0,1", 1, 0},
            {10, 31181701, "Empaques de espuma", 5, 4, "", 1, 0},
            {11, 31181702, "Empaque de O'Brien_x", 5, 4, "0", 1, 0},
            {12, 50001000, "Aceite de oliva 500ml", 5, 4, "0", 1, 0},
            {20, 1, "Clave fuera de catálogo", -1, 0, "0", 1, 0},
        };
        for (const Row& r : rows)
            sql("INSERT INTO engRefClaveProdServ (ID, Clave, Descripcion, Nivel, ParentID, MaterialPeligroso, "
                "CartaPorte, AplicaIVA8, ClaveCompleta) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)",
                {Variant(int32_t(r.id)), Variant(int32_t(r.clave)), Variant(QString::fromUtf8(r.descripcion)),
                 Variant(int32_t(r.nivel)), Variant(int32_t(r.parent)), Variant(QString(r.peligroso)),
                 Variant(int32_t(r.cartaPorte)), Variant(int32_t(r.iva)), Variant(QString("G%1").arg(r.id))});
        // Empties the schema's units first, so the unit lists and pickers hold only these four.
        sql("DELETE FROM engRefClaveUnidad");
        const char* units[][4] = {{"KGM", "Kilogramo", "Unidad de masa", "kg"},
                                  {"H87", "Pieza", "Unidad de conteo", "pza"},
                                  {"XBX", "Caja", "Embalaje rígido", "caja"},
                                  {"LTR", "litro", "Volumen", "l"}};
        for (const auto& u : units)
            sql("INSERT INTO engRefClaveUnidad (Clave, Nombre, Descripcion, Simbolo) VALUES (?, ?, ?, ?)",
                {Variant(u[0]), Variant(u[1]), Variant(QString::fromUtf8(u[2])), Variant(u[3])});
        // The currencies come with the schema; product 1 is priced in dollars.
        const Variant usd = db.dl().Dlookup("CurrencyID", "engRefCurrency", "IntlSymbol='USD'");
        const char* codes[][3] = {{"CartaPorte20_MaterialPeligroso", "1005", "Amoniaco anhidro"},
                                  {"CartaPorte_TipoEmbalaje", "4G", "Cajas de cartón"},
                                  {"CartaPorte20_ClaveUnidadPeso", "KGM", "Kilogramo"},
                                  {"CCE11_FraccionArancelaria", "01012101", "Caballos reproductores"}};
        // Deletes these groups' rows before inserting, so each code list holds exactly one entry
        // and a picker's first row is known.
        sql("DELETE FROM engRefCombo WHERE cboGroupName IN ('CartaPorte20_MaterialPeligroso', 'CartaPorte_TipoEmbalaje', "
            "'CartaPorte20_ClaveUnidadPeso', 'CCE11_FraccionArancelaria')");
        for (const auto& c : codes)
            sql("INSERT INTO engRefCombo (cboGroupName, Custom1, ItemValue, cboOrder) VALUES (?, ?, ?, 1)",
                {Variant(c[0]), Variant(c[1]), Variant(QString::fromUtf8(c[2]))});
        sql("INSERT INTO cEstrava (UbicacionID, UbicacionNombre) VALUES (1, 'Bodega Norte'), (2, 'Cliente Sur'), "
            "(3, 'Cliente Este')");
        // Product 1: 2.5 kg per piece, sold in boxes of 12; product 2 without conversions.
        sql("INSERT INTO orgProduct (ProductID, ProductKey, ProductName, Unit, CurrencyID, ClaveProdServ, ClaveUnidad, "
            "ProductWidth, ProductHeight, ProductLength, ProductWeight, MaterialPeligroso, CveMaterialPeligroso, "
            "Embalaje, DescripEmbalaje, PriceList) VALUES (1, 'P-100', 'Perros de juguete', 'Pieza', 100, '10101502', "
            "'H87', 10, 20, 30, 2.5, '1', '1005', '4G', 'Caja reforzada', 99.5)");
        sql("UPDATE orgProduct SET CurrencyID=? WHERE ProductID=1", {usd});
        // One box of product 1 is 12 pieces of 2.5 kg, so a box weighs 30 kg and two boxes 60 kg.
        // Product 2 has no unit row, and a missing factor counts as 1.
        sql("INSERT INTO orgProductUnit (ProductID, UnitName, Factor) VALUES (1, 'Caja', 12)");
        sql("INSERT INTO orgProduct (ProductID, ProductKey, ProductName, Unit, ProductWeight) VALUES "
            "(2, 'P-200', 'Cemento', 'Saco', 50)");
    }

    // A goods line with a key, a weight and one stored item in each list.
    static std::shared_ptr<transport::clsMercancia> storedLine() {
        auto m = std::make_shared<transport::clsMercancia>();
        m->ID = 70;
        m->Key = "ID70";
        m->BienesTransp = "1010101";
        m->Descripcion = "Gatos";
        m->Cantidad = 4;
        m->PesoEnKg = 100;
        m->ClaveUnidad = "H87";
        m->Unidad = "Pieza";
        m->Moneda = "USD";
        m->ValorMercancia = 10;
        m->MaterialPeligroso = "No";
        m->ProductID = 2;
        m->Detalle().UnidadPesoMerc = "KGM";
        m->Detalle().PesoBruto = 5;
        auto q = m->CantidadesTransporta()->Add("ID31");
        q->ID = 31;
        q->Cantidad = 4;
        q->OrigenUbicacionID = 1;
        q->DestinoUbicacionID = 2;
        auto g = m->GuiasIdentificacion()->Add("ID41");
        g->ID = 41;
        g->NumeroGuiaIdentificacion = "G-1";
        auto p = m->Pedimentos()->Add("ID51");
        p->ID = 51;
        p->Pedimento = "21  47  3807  8003832";
        return m;
    }

    // The dialog over the line, shown (its load has run).
    transport::frmMercancia* open(std::shared_ptr<transport::clsMercancia> line, Modes m = Modes()) {
        auto* d = new transport::frmMercancia;
        d->Mercancia = std::move(line);
        d->Autotransporte = m.road;
        d->TransporteMaritimo = m.sea;
        d->TransporteAereo = m.air;
        d->TransporteFerroviario = m.rail;
        d->TranspInternac = m.intl;
        d->EntradaSalidaMerc = "Entrada";
        d->Ubicaciones = locations();
        // Links the dialog to `window`, from which it reads whether the document may be edited.
        d->Frm = &window;
        // Showing runs the dialog's load, which reads everything set above, so these fields must
        // be set before this line.
        d->show();
        return d;
    }

    // The single origin (1) and the two destinations (2, 3) fill the quantity grid's origin and
    // destination choices. The intermediate entry repeats location 1 and does not appear in either
    // list.
    static std::shared_ptr<transport::clsUbicaciones> locations() {
        auto u = std::make_shared<transport::clsUbicaciones>();
        const struct {
            const char* tipo;
            int id;
        } rows[] = {{"Origen", 1}, {"Destino", 2}, {"Destino", 3}, {"Intermedia", 1}};
        for (const auto& r : rows) {
            auto l = u->Add("IDNew");
            l->TipoUbicacion = r.tipo;
            l->UbicacionID = r.id;
        }
        return u;
    }

    // Joins each message box shown into one "title: text" entry, so a failed assertion can print
    // them all.
    static QStringList titles() {
        QStringList out;
        for (const corvane::ShownBox& b : corvane::Boxes::Shown()) out << b.title + ": " + b.text;
        return out;
    }

    corvane::test::TestDatabase db;
    StubWindow window;
};

}  // namespace goodstest
