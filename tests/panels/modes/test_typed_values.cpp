// What the user types into the mode panels is stored or refused, never quietly dropped:
// a rail car's net tonnes in the car grid, and text that a number field cannot hold.
#include <QAbstractItemModel>
#include <QTableView>
#include <QTest>

#include "Dispatcher.h"
#include "InputRules.h"
#include "ModesFixture.h"

using namespace modestest;
using namespace transport;

namespace {

// Whether the user can open an editor on a cell (row as the grid counts it, 0 the new line).
bool editable(corvane::UnboundGrid& g, int row, const QString& key) {
    const QModelIndex cell = g.View()->model()->index(row, g.ColumnIndex(key) - 1);
    return g.View()->model()->flags(cell) & Qt::ItemIsEditable;
}

}  // namespace

// A car without containers takes its net tonnes from the grid and gets them back on load;
// a car with containers shows their sum and cannot be typed over.
TEST_F(ModesTest, ACarsNetTonnesAreTypedWhileItHasNoContainersStoredAndReadBack) {
    const int32_t id = storeWaybill();
    frmMain* w = open(id);
    auto* f = rail(w);
    clsTransporteFerroviario& m = *goods(w).TransporteFerroviario();
    corvane::UnboundGrid* c = f->jgdCarros;
    const int col = c->ColumnIndex("ToneladasNetasCarro");
    ASSERT_GT(col, 0);
    EXPECT_EQ(c->Column(col).Caption, "Toneladas netas");
    EXPECT_TRUE(c->Column(col).Visible);
    struct Case {
        const char* what;
        int row;            // 0: a new car typed in the new-record line
        QString shown;      // before the edit
        bool takesTyping;
        const char* typed;
        const char* matricula;  // the car's plate, which names its stored row
        double tonnes;      // the car's net tonnes after the edit, the save and the reload
        QString reloaded;   // what the cell shows after the reload
    };
    const Case cases[] = {
        {"stored without containers", 1, "45.2", true, "50.75", "KCSM 123456", 50.75, "50.75"},
        {"stored with containers", 2, "42", false, "99", "TFM 908172", 42.0, "42"},
        {"new", 0, "", true, "12.5", "FXE 100200", 12.5, "12.5"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        f->SaveData();
        EXPECT_EQ(c->CellText(k.row, col), k.shown);
        EXPECT_EQ(editable(*c, k.row, "ToneladasNetasCarro"), k.takesTyping);
        if (k.row == 0) c->EditCell(0, "MatriculaCarro", Variant(k.matricula));
        c->EditCell(k.row, "ToneladasNetasCarro", Variant(k.typed));
        c->Update();
        const int row = k.row == 0 ? m.Carros()->Count() : k.row;
        EXPECT_EQ(m.Carros()->Item(row)->MatriculaCarro, k.matricula);
        EXPECT_DOUBLE_EQ(m.Carros()->Item(row)->ToneladasNetasCarro(), k.tonnes);
        // The rail panel's change text carries the tonnes.
        EXPECT_EQ(f->DataHasChanged(), k.takesTyping);
    }
    // The tonnes a car shows from its containers never become its own through an edit of its row.
    c->EditCell(2, "GuiaCarro", Variant("GF-9999"));
    c->Update();
    auto withContainers = m.Carros()->Item(2);
    const auto held = withContainers->CarroContenedores();
    withContainers->SetCarroContenedores(std::make_shared<clsCarroContenedores>());
    EXPECT_DOUBLE_EQ(withContainers->ToneladasNetasCarro(), 0.0);
    withContainers->SetCarroContenedores(held);
    ASSERT_TRUE(engine.Save(w)) << corvane::Boxes::Last().text.toStdString();
    delete w;

    w = open(id);
    f = rail(w);
    c = f->jgdCarros;
    ASSERT_EQ(c->ItemCount(), 3);
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        const Variant plate(k.matricula);
        EXPECT_DOUBLE_EQ(scalar("SELECT ToneladasNetasCarro FROM docTransportTransporteFerroviarioCarro WHERE "
                                "TransportID=10 AND MatriculaCarro=?",
                                {plate})
                             .toDouble(),
                         k.tonnes);
        int row = 0;
        for (int r = 1; r <= c->ItemCount(); ++r)
            if (c->CellText(r, c->ColumnIndex("MatriculaCarro")) == k.matricula) row = r;
        ASSERT_GT(row, 0);
        EXPECT_EQ(c->CellText(row, col), k.reloaded);
        EXPECT_DOUBLE_EQ(goods(w).TransporteFerroviario()->Carros()->Item(row)->ToneladasNetasCarro(), k.tonnes);
    }
    EXPECT_TRUE(corvane::Boxes::Shown().isEmpty()) << titles().join(", ").toStdString();
}

// Text that a number field cannot hold fails the save with the message that names the field;
// the stored value stays, the window keeps the typed text and still counts as changed. A
// number typed over it then saves.
TEST_F(ModesTest, ATypedValueThatCannotBeStoredFailsTheSaveAndTheWindowStaysChanged) {
    const int32_t id = storeWaybill();
    struct Case {
        const char* what;
        std::function<QLineEdit*(frmMain*)> box;  // shows its panel
        const char* typed;
        const char* column;  // the stored value, read back
        double stored;
        const char* good;
        double saved;
        const char* title;  // of the box: the panel's, never a procedure's name
    };
    const Case cases[] = {
        {"road premium", [this](frmMain* w) { return road(w)->txtPrimaSeguro; }, "1x5",
         "SELECT PrimaSeguro FROM docTransportAutotransporte WHERE TransportID=10", 1250.5, "1500", 1500, "Autotransporte"},
        {"sea length", [this](frmMain* w) { return sea(w)->txtEslora; }, "abc",
         "SELECT Eslora FROM docTransportTransporteMaritimo WHERE TransportID=10", 299.9, "300.5", 300.5, "Transporte marítimo"},
        {"sea year", [this](frmMain* w) { return sea(w)->txtAnioEmbarcacion; }, "20I2",
         "SELECT AnioEmbarcacion FROM docTransportTransporteMaritimo WHERE TransportID=10", 2012, "2013", 2013, "Transporte marítimo"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        frmMain* w = open(id);
        QLineEdit* box = c.box(w);
        box->setText(c.typed);
        corvane::Boxes::Reset();
        EXPECT_FALSE(engine.Save(w));
        EXPECT_TRUE(corvane::Boxes::Last().text.contains(c.typed)) << corvane::Boxes::Last().text.toStdString();
        EXPECT_EQ(corvane::Boxes::Last().title, QString::fromUtf8(c.title));
        EXPECT_DOUBLE_EQ(scalar(c.column).toDouble(), c.stored);
        EXPECT_EQ(box->text(), c.typed);
        // Closing asks whether to save (answered Cancel: the window stays).
        corvane::Boxes::Reset();
        corvane::Boxes::ScriptAnswer(corvane::vb::Cancel);
        EXPECT_EQ(engine.exitform(w), 0);
        EXPECT_EQ(corvane::Boxes::Last().text, "¿Desea guardar los cambios?");

        box->setText(c.good);
        corvane::Boxes::Reset();
        EXPECT_TRUE(engine.Save(w)) << corvane::Boxes::Last().text.toStdString();
        EXPECT_DOUBLE_EQ(scalar(c.column).toDouble(), c.saved);
        delete w;
    }
}

// Numbers are typed as a Mexican clerk writes them: comma thousands and point decimals are
// taken exactly while typed, in the boxes and in the grids' cells; anything else, and more
// decimals than the complement keeps, is refused naming the box, never stored as something
// else (0, or rounded only in the file).
TEST_F(ModesTest, NumbersAreTakenAsAClerkWritesThemOrRefusedNamingTheBox) {
    const int32_t id = storeWaybill();
    frmMain* w = open(id);
    struct BoxCase {
        std::function<QLineEdit*()> box;  // shows its panel
        const char* typed;                // typed key by key, then the box is left
        std::function<double()> value;
        double expected;                  // the model's value once taken
        const char* fault;                // the refusal after the box's name; empty: taken
        const char* mend;                 // typed over a refused text: the save then goes through
    };
    const BoxCase boxes[] = {
        {[&] { return w->ucGeneral->txtCargoPorTasacion; }, "1,500.50", [&] { return goods(w).CargoPorTasacion; },
         1500.5, "", ""},
        {[&] { return sea(w)->txtUnidadesDeArqBruto; }, "1,500.5",
         [&] { return goods(w).TransporteMaritimo()->UnidadesDeArqBruto; }, 1500.5, "", ""},
        {[&] { return sea(w)->txtCalado; }, "8.125", [&] { return goods(w).TransporteMaritimo()->Calado; }, 8.13,
         "tiene más de 2 decimales", "8.13"},
        {[&] { return road(w)->txtPrimaSeguro; }, "1x5",
         [&] { return goods(w).Autotransporte()->Seguros()->PrimaSeguro; }, 15, "no es un número válido", "15"},
        // The SAT takes these only above zero: the complement would leave them out.
        {[&] { return sea(w)->txtEslora; }, "0", [&] { return goods(w).TransporteMaritimo()->Eslora; }, 12.5,
         "debe ser mayor que cero", "12.5"},
        {[&] { return sea(w)->txtManga; }, "-3", [&] { return goods(w).TransporteMaritimo()->Manga; }, 4.25,
         "debe ser mayor que cero", "4.25"},
    };
    for (const BoxCase& c : boxes) {
        SCOPED_TRACE(c.typed);
        QLineEdit* box = c.box();
        box->selectAll();
        corvane::Boxes::Reset();
        QTest::keyClicks(box, c.typed);
        // Nothing is refused while the number is on its way ("1," before "1,500").
        EXPECT_TRUE(corvane::Boxes::Shown().isEmpty()) << corvane::Boxes::Last().text.toStdString();
        QTest::keyClick(box, Qt::Key_Return);
        EXPECT_EQ(box->text(), c.typed);
        if (*c.fault) {
            const QString refusal = QString::fromUtf8("El valor «%1» de «%2» %3")
                                        .arg(c.typed, box->accessibleName(), QString::fromUtf8(c.fault));
            ASSERT_EQ(corvane::Boxes::Shown().size(), 1);
            EXPECT_TRUE(corvane::Boxes::Last().text.startsWith(refusal)) << corvane::Boxes::Last().text.toStdString();
            // The save says the same and stores nothing until the box is mended.
            corvane::Boxes::Reset();
            EXPECT_FALSE(engine.Save(w));
            EXPECT_TRUE(corvane::Boxes::Last().text.startsWith(refusal)) << corvane::Boxes::Last().text.toStdString();
            box->setText(c.mend);
        } else {
            EXPECT_TRUE(corvane::Boxes::Shown().isEmpty()) << corvane::Boxes::Last().text.toStdString();
        }
        EXPECT_DOUBLE_EQ(c.value(), c.expected);
    }
    corvane::Boxes::Reset();
    ASSERT_TRUE(engine.Save(w)) << corvane::Boxes::Last().text.toStdString();
    EXPECT_DOUBLE_EQ(scalar("SELECT MercanciasCargoPorTasacion FROM docTransport WHERE TransportID=10").toDouble(), 1500.5);
    EXPECT_DOUBLE_EQ(scalar("SELECT UnidadesDeArqBruto FROM docTransportTransporteMaritimo WHERE TransportID=10").toDouble(),
                     1500.5);
    EXPECT_DOUBLE_EQ(scalar("SELECT Calado FROM docTransportTransporteMaritimo WHERE TransportID=10").toDouble(), 8.13);

    // The grids' cells: the same rule, the column named.
    clsTransporteFerroviario& m = *goods(w).TransporteFerroviario();
    auto* f = rail(w);
    struct CellCase {
        corvane::UnboundGrid* grid;
        int row;  // 0: the new-record line
        const char* key;
        const char* typed;
        std::function<double()> value;
        double expected;    // taken, or kept after the refusal
        const char* fault;  // after the column's name; empty: taken
    };
    const CellCase cells[] = {
        {f->jgdDerechosPaso, 1, "KilometrajePagado", "1,250.75", [&] { return m.DerechosDePaso()->Item(1)->KilometrajePagado; },
         1250.75, ""},
        {f->jgdDerechosPaso, 1, "KilometrajePagado", "1x5", [&] { return m.DerechosDePaso()->Item(1)->KilometrajePagado; },
         1250.75, "no es un número válido"},
        {f->jgdCarros, 1, "ToneladasNetasCarro", "25.1234", [&] { return m.Carros()->Item(1)->ToneladasNetasCarro(); }, 45.2,
         "tiene más de 3 decimales"},
        {f->jgdDerechosPaso, 1, "KilometrajePagado", "0", [&] { return m.DerechosDePaso()->Item(1)->KilometrajePagado; },
         1250.75, "debe ser mayor que cero"},
        {w->ucGeneral->jgdItems, 0, "Cantidad", "1,000", [&] { return goods(w).Item(goods(w).Count())->Cantidad; },
         1000, ""},
    };
    for (const CellCase& c : cells) {
        SCOPED_TRACE(std::string(c.key) + " " + c.typed);
        corvane::Boxes::Reset();
        c.grid->EditCell(c.row, c.key, Variant(c.typed));
        EXPECT_EQ(c.grid->Update(), !*c.fault);
        EXPECT_DOUBLE_EQ(c.value(), c.expected);
        if (*c.fault) {
            const QString caption = c.grid->Column(c.key).Caption;
            EXPECT_TRUE(corvane::Boxes::Last().text.startsWith(
                QString::fromUtf8("El valor «%1» de «%2» %3").arg(c.typed, caption, QString::fromUtf8(c.fault))))
                << corvane::Boxes::Last().text.toStdString();
            c.grid->SetItemCount(c.grid->ItemCount());  // the typed edit dropped, as Esc does
        } else {
            EXPECT_TRUE(corvane::Boxes::Shown().isEmpty()) << corvane::Boxes::Last().text.toStdString();
        }
    }
}

// A grid cell typed with text its number column cannot hold is refused with a message that
// names the column and the text; the item keeps its value and the row keeps what was typed.
TEST_F(ModesTest, AGridCellThatCannotBeStoredIsRefusedByName) {
    const int32_t id = storeWaybill();
    frmMain* w = open(id);
    auto* f = rail(w);
    clsTransporteFerroviario& m = *goods(w).TransporteFerroviario();
    struct Case {
        corvane::UnboundGrid* grid;
        const char* key;
        const char* caption;
        std::function<double()> value;
        const char* shown;
        const char* title;  // of the box: the grid's section, never the grid's object name
    };
    const Case cases[] = {
        {f->jgdDerechosPaso, "KilometrajePagado", "Km Pagado",
         [&] { return m.DerechosDePaso()->Item(1)->KilometrajePagado; }, "120.5", "Derechos de paso"},
        {f->jgdCarros, "ToneladasNetasCarro", "Toneladas netas", [&] { return m.Carros()->Item(1)->ToneladasNetasCarro(); },
         "45.2", "Carros"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        corvane::Boxes::Reset();
        c.grid->EditCell(1, c.key, Variant("1x5"));
        c.grid->Update();
        EXPECT_EQ(corvane::Boxes::Last().text, corvane::NotConvertibleText("1x5", c.caption));
        EXPECT_EQ(corvane::Boxes::Last().title, c.title);
        EXPECT_DOUBLE_EQ(c.value(), std::stod(c.shown));
        EXPECT_EQ(c.grid->CellText(1, c.grid->ColumnIndex(c.key)), "1x5");
        c.grid->EditCell(1, c.key, Variant(c.shown));
        EXPECT_TRUE(c.grid->Update());
    }
}

// A grid cell still being typed when the waybill is saved is stored with it or stops the
// save: a value its column cannot hold fails "Guardar" and keeps "Guardar & Cerrar" from
// closing, nothing else typed is stored meanwhile, the cell keeps what was typed, and once
// fixed the save stores everything. Every grid of the waybill's window, new lines included.
TEST_F(ModesTest, AGridCellBeingTypedThatCannotBeStoredStopsTheSave) {
    const int32_t id = storeWaybill();
    struct Case {
        const char* what;
        std::function<corvane::UnboundGrid*(frmMain*)> grid;  // shows its panel
        int row;  // 0: the new-record line
        const char* key;
        const char* caption;
        const char* stored;  // the column, read back
        double before;
        const char* good;
        double after;
    };
    const Case cases[] = {
        {"rail rights of way", [this](frmMain* w) { return rail(w)->jgdDerechosPaso; }, 1, "KilometrajePagado",
         "Km Pagado", "SELECT KilometrajePagado FROM docTransportTransporteFerroviarioDerechoDePaso WHERE "
         "TransportTransporteFerroviarioDerechoDePasoID=41", 120.5, "130", 130},
        {"rail cars", [this](frmMain* w) { return rail(w)->jgdCarros; }, 1, "ToneladasNetasCarro", "Toneladas netas",
         "SELECT ToneladasNetasCarro FROM docTransportTransporteFerroviarioCarro WHERE "
         "TransportTransporteFerroviarioCarroID=51", 45.2, "46", 46},
        {"a new goods line", [](frmMain* w) { return w->ucGeneral->jgdItems; }, 0, "PesoEnKg", "Peso (Kg)",
         "SELECT COALESCE(SUM(PesoEnKg), 0) FROM docTransportMercancia WHERE TransportID=10", 0, "12.5", 12.5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        frmMain* w = open(id);
        QPointer<frmMain> alive(w);
        w->ucGeneral->txtDescripcion->setText("Descripción nueva");
        corvane::UnboundGrid* g = c.grid(w);
        if (c.row == 0) g->EditCell(0, "Descripcion", Variant("Tornillos"));
        g->EditCell(c.row, c.key, Variant("1x5"));
        for (const char* command : {"Save", "SaveAndClose"}) {
            SCOPED_TRACE(command);
            corvane::Boxes::Reset();
            transport::ExecuteCommand(w, command);
            flush();
            ASSERT_TRUE(alive);
            EXPECT_TRUE(w->isVisible());
            EXPECT_EQ(corvane::Boxes::Last().text, corvane::NotConvertibleText("1x5", c.caption));
            EXPECT_DOUBLE_EQ(scalar(c.stored).toDouble(), c.before);
            EXPECT_EQ(scalar("SELECT TransportDescription FROM docTransport WHERE TransportID=10").text(),
                      "Manzanillo - Guadalajara");
            EXPECT_EQ(g->CellText(c.row, g->ColumnIndex(c.key)), "1x5");
        }
        g->EditCell(c.row, c.key, Variant(c.good));
        corvane::Boxes::Reset();
        EXPECT_TRUE(engine.Save(w)) << corvane::Boxes::Last().text.toStdString();
        EXPECT_DOUBLE_EQ(scalar(c.stored).toDouble(), c.after);
        EXPECT_EQ(scalar("SELECT TransportDescription FROM docTransport WHERE TransportID=10").text(),
                  QString::fromUtf8("Descripción nueva"));
        delete w;
        sql("UPDATE docTransport SET TransportDescription='Manzanillo - Guadalajara' WHERE TransportID=10");
    }
}

// A copy's cars are new rows: editing one in the grid shown before the copy changes the
// copy's car, never the source's.
TEST_F(ModesTest, EditingACarOfACopyLeavesTheSourcesCar) {
    const int32_t id = storeWaybill();
    frmMain* w = open(id);
    auto* f = rail(w);
    transport::ExecuteCommand(w, "CopyToNewItem");
    ASSERT_EQ(w->ID, 0);
    f->jgdCarros->EditCell(1, "GuiaCarro", Variant("GF-COPIA"));
    f->jgdCarros->Update();
    EXPECT_EQ(goods(w).TransporteFerroviario()->Carros()->Item(1)->ID, 0);
    ASSERT_TRUE(engine.Save(w)) << corvane::Boxes::Last().text.toStdString();
    EXPECT_EQ(scalar("SELECT GuiaCarro FROM docTransportTransporteFerroviarioCarro WHERE "
                     "TransportTransporteFerroviarioCarroID=51")
                  .text(),
              "GF-2231");
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM docTransportTransporteFerroviarioCarro WHERE TransportID=10").toLong(), 2);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM docTransportTransporteFerroviarioCarro WHERE TransportID=? AND "
                     "GuiaCarro='GF-COPIA'",
                     {Variant(w->ID)})
                  .toLong(),
              1);
}

// Each row the rail grids hand over is counted in the complement's errors at once: the
// waybill never shows the error of a car it has, nor misses the one of a car removed.
TEST_F(ModesTest, TheErrorsFollowEachCarTheGridHandsOver) {
    const int32_t id = storeWaybill();
    frmMain* w = open(id);
    auto* f = rail(w);
    corvane::UnboundGrid* c = f->jgdCarros;
    auto noCar = [&] {
        for (const auto& e : *w->ucGeneral->CartaPorte->Errores())
            if (e->Descripcion == "En transporte ferroviario, debe de haber al menos 1 carro") return true;
        return false;
    };
    ASSERT_FALSE(noCar());
    for (int row : {2, 1}) {
        c->SetRow(row);
        ASSERT_TRUE(c->DeleteSelected());
    }
    EXPECT_TRUE(noCar());
    c->EditCell(0, "MatriculaCarro", Variant("FXE 100200"));
    c->EditCell(0, "ToneladasNetasCarro", Variant("30"));
    c->Update();
    EXPECT_FALSE(noCar());
}

// "Copiar a nuevo" saves first: a value that cannot be stored stops the copy, and the
// window stays on its document with the typed text.
TEST_F(ModesTest, AValueThatCannotBeStoredStopsTheCopy) {
    const int32_t id = storeWaybill();
    frmMain* w = open(id);
    QLineEdit* premium = road(w)->txtPrimaSeguro;
    premium->setText("1x5");
    corvane::Boxes::Reset();
    transport::ExecuteCommand(w, "CopyToNewItem");
    EXPECT_EQ(corvane::Boxes::Last().text, corvane::NotConvertibleText("1x5", "Prima seguro"));
    EXPECT_EQ(w->ID, id);
    EXPECT_EQ(w->CopyOfID, 0);
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(premium->text(), "1x5");
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM docTransport").toLong(), 1);
}

// A text box takes what the SAT's type of its own attribute takes, counted in characters:
// the longest text is stored, one character more is refused naming the box and nothing is
// written. The sea's permit takes 30 where the road's and the air's take 50; an emoji is one.
TEST_F(ModesTest, ATextBoxTakesUpToItsOwnAttributesLength) {
    const int32_t id = storeWaybill();
    const QString emoji = QString::fromUtf8("\U0001F69A");
    struct Case {
        const char* what;
        std::function<QLineEdit*(frmMain*)> box;
        QString longest;
        const char* column;  // reads the stored text back
        const char* caption;
    };
    const Case cases[] = {
        {"sea permit", [this](frmMain* w) { return sea(w)->txtNumPermisoSCT; }, QString(30, 'M'),
         "SELECT NumPermisoSCT FROM docTransportTransporteMaritimo WHERE TransportID=10", "No. Permiso"},
        {"road permit", [this](frmMain* w) { return road(w)->txtNumPermisoSCT; }, QString(50, 'R'),
         "SELECT NumPermisoSCT FROM docTransportAutotransporte WHERE TransportID=10", "No. Permiso"},
        {"road policy", [this](frmMain* w) { return road(w)->txtPolizaRespCivil; }, QString(29, 'P') + emoji,
         "SELECT PolizaRespCivil FROM docTransportAutotransporte WHERE TransportID=10", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        frmMain* w = open(id);
        QLineEdit* box = c.box(w);
        const QString before = scalar(c.column).text();
        const QString longer = c.longest + "X";
        box->setText(longer);
        corvane::Boxes::Reset();
        EXPECT_FALSE(engine.Save(w));
        const QString caption = c.caption ? QString::fromUtf8(c.caption) : box->accessibleName();
        EXPECT_TRUE(corvane::Boxes::Last().text.startsWith(
            QString::fromUtf8("«%1» admite hasta %2 caracteres").arg(caption).arg(corvane::CharacterCount(c.longest))))
            << corvane::Boxes::Last().text.toStdString();
        EXPECT_EQ(scalar(c.column).text(), before);
        box->setText(c.longest);
        corvane::Boxes::Reset();
        EXPECT_TRUE(engine.Save(w)) << corvane::Boxes::Last().text.toStdString();
        EXPECT_EQ(scalar(c.column).text(), c.longest);
        delete w;
    }
}
