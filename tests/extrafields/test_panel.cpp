#include <gtest/gtest.h>

#include <optional>

#include <QShowEvent>

#include <QCalendarWidget>

#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDateTimeEdit>
#include <functional>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include "BoxService.h"
#include "InputRules.h"
#include "Dispatcher.h"
#include "DocumentWindow.h"
#include "ExtraFieldControls.h"
#include "HostEngine.h"
#include "ModuleEngine.h"
#include "PanelHelpers.h"
#include "RowRules.h"
#include "TestDatabase.h"
#include "Twips.h"
#include "clsMain.h"
#include "clsCartaPorte.h"
#include "clsModuleExtraFields.h"
#include "frmCamposExtras.h"
#include "frmMain.h"
#include "ucGeneral.h"
#include "ucExtraFields.h"

using corvane::Variant;
using transport::Px;
using transport::ucExtraFields;

namespace {

class TestWindow : public transport::DocumentWindow {
public:
    TestWindow() : DocumentWindow(transport::TransportContext()) {}
    QList<corvane::HostedPanel*> panels;
    QString AppTitle() const override { return "Transporte"; }
    QString QuerySummary() const override { return "docTransport"; }
    QList<corvane::HostedPanel*> Panels() override { return panels; }
    void ClearForNew() override {}
};

struct Def {
    QString name;
    int kind = 1;
    QString label;
    bool mandatory = false;
    QString defaultValue;
    QString simpleList;
    QString sql;
    QString showField;
    QString showValue;
    QString keyList;
    int dataType = 1;
    Variant dataSize = Variant(int32_t(50));
    QString section;
};

class ExtraFields : public ::testing::Test {
protected:
    ExtraFields() : engine(dir.filePath("extra.sqlite"), 1, corvane::HostDatabase::LargeCatalogues::LeaveOut) {
        corvane::test::EnsureApplication();
        corvane::Boxes::Reset();
        transport::SetEngine(&engine);
        transport::InitModuleConstants();
        engine.LoadModule(1);  // the module's parameters, TableExtraFields among them
    }
    ~ExtraFields() override {
        window.reset();
        corvane::test::DeleteOpenWindows();
    }
    corvane::DataLayer& dl() { return *engine.dataLayer(); }

    void define(const Def& d) {
        static int order = 0;
        dl().Execute(
            "INSERT INTO engModuleExtraField (ModuleID, FieldOrder, FieldName, Label, ControlTypeID, DataTypeID, "
            "DataSize, FieldMandatory, Defaultvalue, SimpleList, SQL, ShowFieldCondition, ValueFieldCondition, "
            "KeyList, Section) VALUES (1, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
            {Variant(int32_t(++order)), Variant(d.name), Variant(d.label.isEmpty() ? d.name : d.label),
             Variant(int32_t(d.kind)), Variant(int32_t(d.dataType)), d.dataSize, Variant(int32_t(d.mandatory ? 1 : 0)),
             Variant(d.defaultValue), Variant(d.simpleList), Variant(d.sql), Variant(d.showField),
             Variant(d.showValue), Variant(d.keyList), Variant(d.section)});
    }

    // The waybill values are stored for: the database keeps them to a waybill there is.
    void waybill(int32_t id) {
        if (id > 0)
            dl().Execute("INSERT INTO docTransport (TransportID) SELECT ? WHERE NOT EXISTS (SELECT 1 FROM docTransport WHERE "
                         "TransportID=?)",
                         {Variant(id), Variant(id)});
    }

    ucExtraFields* open(int32_t id) {
        waybill(id);
        window = std::make_unique<TestWindow>();
        window->ID = id;
        window->ModuleID = 1;
        window->PrimaryKey = "TransportID";
        window->AllowAdd = window->AllowEdit = true;
        panel = new ucExtraFields(window.get());
        panel->Frm = window.get();
        window->panels = {panel};
        window->resize(900, 600);
        panel->setGeometry(0, 0, 900, 600);
        window->show();
        panel->LoadData();
        panel->Repaint();
        return panel;
    }

    QWidget* input(const QString& name) { return panel->InputOf(name); }
    QComboBox* combo(const QString& name) { return qobject_cast<QComboBox*>(input(name)); }
    QString text(const QString& name) { return transport::extrafields::TextOf(input(name)); }
    bool shown(const QString& name) { return !input(name)->isHidden(); }
    int captionY(const QString& name) { return panel->Definitions()->Item(name)->ctlObjlabel->y(); }
    // A choice made by the user.
    void choose(const QString& name, const QString& itemText) {
        QComboBox* c = combo(name);
        const int i = c->findText(itemText, Qt::MatchExactly);
        ASSERT_GE(i, 0) << itemText.toStdString();
        c->setCurrentIndex(i);
        emit c->activated(i);
    }
    void type(const QString& name, const QString& t) {
        auto* box = qobject_cast<QPlainTextEdit*>(input(name));
        box->setFocus();
        QTest::keyClicks(box, t);
    }
    Variant stored(const QString& column, int32_t id) {
        return dl().ExecuteScalar("SELECT [" + column + "] FROM docTransportExt WHERE IDExtra=?", {Variant(id)});
    }

    // A waybill window with that record, showing that panel; the extra fields' panel becomes `panel`.
    transport::frmMain* waybillWindow(int32_t id, const QString& shown) {
        auto* w = new transport::frmMain;
        w->ModuleID = 1;
        w->ID = id;
        w->show();
        engine.ShowPanel(w, shown);
        panel = qobject_cast<ucExtraFields*>(w->ucExtraFields);
        return w;
    }
    // Values of defineMixed's fields that are none of their defaults.
    void fillMixed() {
        transport::extrafields::SetText(input("Placa"), "B-12");
        choose("Color", "Rojo");
        qobject_cast<QCheckBox*>(input("Urgente"))->setChecked(false);
        transport::extrafields::SetDate(qobject_cast<QDateTimeEdit*>(input("Entrega")),
                                        corvane::CivilDateTime(QDate(2021, 5, 1), QTime(10, 30)));
    }

    void defineMixed() {
        define({.name = "Placa", .mandatory = true, .defaultValue = "AAA"});
        define({.name = "Color", .kind = 2, .defaultValue = "V", .simpleList = "R=Rojo;V=Verde"});
        define({.name = "Entrega", .kind = 3, .defaultValue = "hoy"});
        define({.name = "Urgente", .kind = 4, .defaultValue = "1"});
        define({.name = "Ruta", .kind = 2, .defaultValue = "Norte", .keyList = "Rutas"});
        define({.name = "Notas", .dataSize = Variant(int32_t(300))});
    }


    QTemporaryDir dir;
    corvane::HostEngine engine;
    std::unique_ptr<TestWindow> window;
    ucExtraFields* panel = nullptr;
};

}  // namespace

TEST_F(ExtraFields, ANewDocumentGetsTheDefaultsAStoredOneItsValues) {
    defineMixed();
    dl().Execute("INSERT INTO engRefCombo (cboGroupName, Custom1, ItemValue, cboOrder) VALUES ('Rutas','N','Norte',1)");
    dl().Execute("INSERT INTO engRefCombo (cboGroupName, Custom1, ItemValue, cboOrder) VALUES ('Rutas','S','Sur',2)");
    const QString sur = dl().ExecuteScalar("SELECT RefComboID FROM engRefCombo WHERE Custom1='S'").text();

    open(0);
    EXPECT_EQ(text("Placa"), "AAA");
    EXPECT_EQ(text("Color"), "Verde");
    EXPECT_FALSE(combo("Color")->isEditable());
    EXPECT_EQ(transport::extrafields::DateOf(qobject_cast<QDateTimeEdit*>(input("Entrega")))->date(),
              QDate::currentDate());
    EXPECT_TRUE(qobject_cast<QCheckBox*>(input("Urgente"))->isChecked());
    EXPECT_EQ(text("Ruta"), "Norte");
    EXPECT_EQ(combo("Ruta")->count(), 2);
    EXPECT_EQ(input("Notas")->height(), Px(855));
    EXPECT_EQ(transport::BackColor(input("Placa")), 14800638);
    EXPECT_EQ(panel->Definitions()->Item("Placa")->ctlObjlabel->palette().color(QPalette::WindowText),
              transport::OleColor(9528316));
    // The table is created with a column per field.
    EXPECT_EQ(dl().TableColumns("docTransportExt"),
              QStringList({"IDExtra", "Placa", "Color", "Entrega", "Urgente", "Ruta", "Notas"}));

    waybill(7);
    dl().Execute("INSERT INTO docTransportExt (IDExtra, Placa, Color, Entrega, Urgente, Ruta) VALUES "
                 "(7, 'XYZ', 'R', '2021-05-01 10:30:45', 0, ?)",
                 {Variant(sur)});
    open(7);
    EXPECT_EQ(text("Placa"), "XYZ");
    EXPECT_EQ(text("Color"), "Rojo");
    // Shown to the day, held whole.
    EXPECT_EQ(qobject_cast<QDateTimeEdit*>(input("Entrega"))->text(), "01/05/2021");
    EXPECT_EQ(corvane::DateToSql(*transport::extrafields::DateOf(qobject_cast<QDateTimeEdit*>(input("Entrega")))),
              "2021-05-01 10:30:45");
    EXPECT_FALSE(qobject_cast<QCheckBox*>(input("Urgente"))->isChecked());
    EXPECT_EQ(text("Ruta"), "Sur");
    EXPECT_EQ(text("Notas"), "");
    EXPECT_FALSE(panel->DataHasChanged());
}

// A module without extra fields shows a panel that says so and where they are defined;
// the note goes once a field is defined.
TEST_F(ExtraFields, APanelWithoutFieldsSaysWhereTheyAreDefined) {
    open(0);
    auto* note = panel->findChild<QLabel*>("lblNoFields");
    ASSERT_TRUE(note);
    EXPECT_TRUE(note->isVisibleTo(panel));
    EXPECT_TRUE(note->text().contains(QString::fromUtf8("«Campos extras»"))) << note->text().toStdString();
    EXPECT_TRUE(note->text().contains("administrador"));
    define({.name = "Placa"});
    open(0);
    EXPECT_FALSE(panel->findChild<QLabel*>("lblNoFields")->isVisibleTo(panel));
}

TEST_F(ExtraFields, ANullFlagReadsUnticked) {
    define({.name = "Urgente", .kind = 4});
    dl().Execute("CREATE TABLE docTransportExt (IDExtra int NOT NULL, Urgente BIT)");
    dl().Execute("INSERT INTO docTransportExt (IDExtra, Urgente) VALUES (3, NULL)");
    open(3);
    EXPECT_EQ(panel->Values()->Item("Urgente")->Valor, Variant(int16_t(0)));
    EXPECT_FALSE(qobject_cast<QCheckBox*>(input("Urgente"))->isChecked());
}

TEST_F(ExtraFields, FieldsShowAndHideByTheirConditionsAndRowsCloseUp) {
    define({.name = "Internacional", .kind = 2, .simpleList = "S=Si;N=No"});
    define({.name = "Pais", .showField = "Internacional", .showValue = "s"});
    define({.name = "Pedimento", .showField = "Pais", .showValue = "*"});
    define({.name = "Final"});
    open(0);
    EXPECT_FALSE(shown("Pais"));
    EXPECT_FALSE(shown("Pedimento"));
    EXPECT_EQ(captionY("Internacional"), Px(120));
    EXPECT_EQ(captionY("Final"), Px(120 + 360));

    choose("Internacional", "Si");  // the code "S" meets "s": letter case is ignored
    EXPECT_TRUE(shown("Pais"));
    EXPECT_EQ(captionY("Pais"), Px(480));
    EXPECT_EQ(captionY("Final"), Px(480 + 330));
    type("Pais", "MEX");
    EXPECT_TRUE(shown("Pedimento"));
    EXPECT_EQ(captionY("Final"), Px(810 + 330));

    choose("Internacional", "No");
    EXPECT_FALSE(shown("Pais"));
    EXPECT_EQ(text("Pais"), "");  // a field hidden by a choice is emptied
    panel->Repaint();
    EXPECT_FALSE(shown("Pedimento"));
    EXPECT_EQ(panel->Resizer()->widget()->height(), Px(120 + 360 + 330));
}

TEST_F(ExtraFields, AnEmptiedComboPassesTheChangeOn) {
    define({.name = "A", .kind = 2, .simpleList = "1=Uno;2=Dos"});
    define({.name = "B", .kind = 2, .simpleList = "x=Equis;y=Ye", .showField = "A", .showValue = "1"});
    define({.name = "C", .showField = "B", .showValue = "*"});
    open(0);
    choose("A", "Uno");
    choose("B", "Ye");
    type("C", "abc");
    ASSERT_TRUE(shown("C"));
    choose("A", "Dos");
    EXPECT_FALSE(shown("B"));
    EXPECT_EQ(combo("B")->currentIndex(), -1);
    EXPECT_FALSE(shown("C"));
    EXPECT_EQ(text("C"), "");
}

TEST_F(ExtraFields, ConditionsInACycleStop) {
    define({.name = "A", .kind = 2, .simpleList = "x=X;y=Y", .showField = "B", .showValue = "y"});
    define({.name = "B", .kind = 2, .simpleList = "x=X;y=Y", .showField = "A", .showValue = "y"});
    open(0);
    choose("A", "X");  // B no longer holds, is emptied, and so on round the cycle
    EXPECT_FALSE(shown("B"));
    EXPECT_FALSE(shown("A"));
    EXPECT_EQ(combo("A")->currentIndex(), -1);
}

TEST_F(ExtraFields, ANewWaybillsValuesAreStoredUnderItsNewID) {
    defineMixed();
    // The code list whose entry "Norte" is the route's default.
    dl().Execute("INSERT INTO engRefCombo (cboGroupName, Custom1, ItemValue, cboOrder) VALUES ('Rutas','N','Norte',1)");
    dl().Execute("INSERT INTO engRefCombo (cboGroupName, Custom1, ItemValue, cboOrder) VALUES ('Rutas','S','Sur',2)");
    dl().Execute("CREATE TABLE docTransportExt (IDExtra int NOT NULL, Placa TEXT, Notas TEXT)");
    dl().Execute("INSERT INTO docTransportExt (IDExtra, Placa, Notas) VALUES (0, 'fantasma', 'fantasma')");

    transport::frmMain* w = waybillWindow(0, "ucExtraFields");
    ucExtraFields* p = panel;
    ASSERT_TRUE(p && p->DataLoaded());
    EXPECT_EQ(text("Placa"), "AAA");
    EXPECT_EQ(text("Notas"), "");  // nothing of the row kept under 0
    fillMixed();
    ASSERT_TRUE(engine.SaveWindow(w));
    const int32_t id = w->ID;
    ASSERT_GT(id, 0);
    EXPECT_EQ(stored("Placa", id), Variant("B-12"));
    EXPECT_EQ(stored("Color", id), Variant("R"));
    EXPECT_EQ(stored("Urgente", id), Variant(false));
    EXPECT_EQ(stored("Entrega", id), Variant("2021-05-01 00:00:00"));  // a date field holds the day it shows
    EXPECT_EQ(stored("Ruta", id).text(), dl().ExecuteScalar("SELECT RefComboID FROM engRefCombo WHERE Custom1='N'").text());
    EXPECT_EQ(stored("Placa", 0), Variant("fantasma"));
    EXPECT_EQ(dl().ExecuteScalar("SELECT COUNT(*) FROM docTransportExt").toLong(), 2);
    EXPECT_FALSE(p->DataHasChanged());
    delete w;

    auto* again = new transport::frmMain;
    again->ModuleID = 1;
    again->ID = id;
    again->show();
    engine.ShowPanel(again, "ucExtraFields");
    panel = qobject_cast<ucExtraFields*>(again->ucExtraFields);
    EXPECT_EQ(text("Placa"), "B-12");
    EXPECT_EQ(text("Color"), "Rojo");
    EXPECT_FALSE(qobject_cast<QCheckBox*>(input("Urgente"))->isChecked());
    EXPECT_EQ(qobject_cast<QDateTimeEdit*>(input("Entrega"))->dateTime(), corvane::CivilDateTime(QDate(2021, 5, 1)));
    EXPECT_FALSE(panel->DataHasChanged());
    delete again;
}

// "Copiar a nuevo" carries every kind of extra field's value into the copy, whether or not
// "Campos Extras" was shown in that window before the copy: a stamped original is not saved
// before its copy, so nothing else reads the panel first. The definitions' defaults (all
// unlike the stored values) are a new document's, not a copy's.
TEST_F(ExtraFields, ACopyCarriesTheValuesWhetherOrNotThePanelWasShown) {
    defineMixed();
    dl().Execute("INSERT INTO engRefCombo (cboGroupName, Custom1, ItemValue, cboOrder) VALUES ('Rutas','N','Norte',1)");
    dl().Execute("INSERT INTO engRefCombo (cboGroupName, Custom1, ItemValue, cboOrder) VALUES ('Rutas','S','Sur',2)");
    transport::frmMain* w = waybillWindow(0, "ucExtraFields");
    fillMixed();
    choose("Ruta", "Sur");
    ASSERT_TRUE(engine.SaveWindow(w)) << corvane::Boxes::Last().text.toStdString();
    const int32_t original = w->ID;
    delete w;
    EXPECT_EQ(stored("Ruta", original).text(),
              dl().ExecuteScalar("SELECT RefComboID FROM engRefCombo WHERE cboGroupName='Rutas' AND ItemValue='Sur'").text());
    EXPECT_EQ(stored("Urgente", original), Variant(false));
    const struct {
        const char* what;
        bool stamped;
        bool shownFirst;
    } cases[] = {
        {"an open waybill, panel never shown", false, false},
        {"a stamped waybill, panel never shown", true, false},
        {"a stamped waybill, panel shown", true, true},
    };
    const char* const columns[] = {"Placa", "Color", "Ruta", "Urgente", "Entrega", "Notas"};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.stamped) {
            corvane::test::FixtureSql(dl(), "INSERT INTO docDocument (DocumentID, Title) SELECT 7, 'Timbrado' WHERE NOT EXISTS "
                                            "(SELECT 1 FROM docDocument WHERE DocumentID=7)");
            corvane::test::FixtureSql(dl(), "UPDATE docTransport SET DocumentID=7 WHERE TransportID=? AND IFNULL(DocumentID,0)<>7",
                                      {Variant(original)});
            corvane::test::FixtureSql(dl(), "INSERT INTO docDocumentCFD (DocumentID, CFDStatusID) SELECT 7, 3 WHERE NOT EXISTS (SELECT 1 FROM docDocumentCFD WHERE DocumentID=7)");
        }
        transport::frmMain* copy = waybillWindow(original, c.shownFirst ? "ucExtraFields" : "ucUbicaciones");
        ASSERT_EQ(copy->ucExtraFields->DataLoaded(), c.shownFirst);
        ASSERT_EQ(copy->RecordLocked(), c.stamped);
        transport::ExecuteCommand(copy, "CopyToNewItem");
        ASSERT_EQ(copy->ID, 0);
        ASSERT_TRUE(engine.SaveWindow(copy)) << corvane::Boxes::Last().text.toStdString();
        ASSERT_GT(copy->ID, original);
        for (const char* column : columns) {
            SCOPED_TRACE(column);
            EXPECT_EQ(stored(column, copy->ID), stored(column, original));
        }
        delete copy;
    }
}

// Required fields are checked from their definitions on every save, whichever panel the
// waybill is saved from: the extra-fields panel, never shown, is read for the save; an empty
// required field stops it and comes forward, and a default fills its field.
TEST_F(ExtraFields, ARequiredFieldIsCheckedOnEverySaveItsPanelShownOrNot) {
    define({.name = "Placa", .mandatory = true});
    define({.name = "Turno", .mandatory = true, .defaultValue = "Matutino"});
    auto* w = new transport::frmMain;
    w->ModuleID = 1;
    w->show();
    engine.ShowPanel(w, "ucUbicaciones");
    ASSERT_FALSE(w->ucExtraFields->DataLoaded());
    EXPECT_FALSE(engine.SaveWindow(w));
    EXPECT_EQ(corvane::Boxes::Last().text, "El campo 'Placa' es obligatorio.");
    EXPECT_FALSE(w->ucExtraFields->isHidden());
    EXPECT_EQ(dl().ExecuteScalar("SELECT COUNT(*) FROM docTransport").toLong(), 0);

    panel = qobject_cast<ucExtraFields*>(w->ucExtraFields);
    transport::extrafields::SetText(input("Placa"), "B-12");
    engine.ShowPanel(w, "ucUbicaciones");
    ASSERT_TRUE(engine.SaveWindow(w)) << corvane::Boxes::Last().text.toStdString();
    EXPECT_EQ(stored("Placa", w->ID), Variant("B-12"));
    EXPECT_EQ(stored("Turno", w->ID), Variant("Matutino"));
    delete w;
}

// A save that a required extra field stops after the document was written is undone
// whole, and the document in memory with it: once the field is filled, the save stores
// the new product and the new address the document names, never the identifier of a row
// that was rolled back and that another row may have taken since.
TEST_F(ExtraFields, ARefusedSaveLeavesTheDocumentNamingNoUndoneRow) {
    define({.name = "Placa", .mandatory = true});
    dl().Execute("INSERT INTO orgBusinessEntity (BusinessEntityID, OfficialName, CountryID) VALUES (7, 'Fletes', 412)");
    auto* w = new transport::frmMain;
    w->ModuleID = 1;
    w->show();
    engine.ShowPanel(w, "ucGeneral");
    std::shared_ptr<transport::clsCartaPorte> doc = w->ucGeneral->CartaPorte;
    ASSERT_TRUE(doc);
    auto line = doc->Mercancias()->Add(QStringLiteral("IDNew"));
    line->Descripcion = "Producto Nuevo Uno";
    line->BienesTransp = "11151702";
    line->Cantidad = 2;
    // A location of the company with a new address of its own.
    auto origin = doc->Ubicaciones()->Add(QStringLiteral("IDNew"));
    origin->BusinessEntityID = 7;
    origin->Domicilio()->AddressDetailID = -1;
    origin->Domicilio()->Calle = "Reforma";

    EXPECT_FALSE(engine.SaveWindow(w));
    EXPECT_EQ(corvane::Boxes::Last().text, "El campo 'Placa' es obligatorio.");
    EXPECT_EQ(dl().ExecuteScalar("SELECT COUNT(*) FROM orgProduct").toLong(), 0);
    // Rows written meanwhile take the identifiers the undone ones had.
    dl().Execute("INSERT INTO orgProduct (ProductName, ClaveProdServ, ClaveUnidad) VALUES ('Varilla', '12162302', 'XBX')");
    dl().Execute("INSERT INTO orgAddressDetail (Street) VALUES ('Otra calle')");

    panel = qobject_cast<ucExtraFields*>(w->ucExtraFields);
    transport::extrafields::SetText(input("Placa"), "B-12");
    ASSERT_TRUE(engine.SaveWindow(w)) << corvane::Boxes::Last().text.toStdString();
    const Variant id(w->ID);
    EXPECT_EQ(dl().ExecuteScalar("SELECT COUNT(*) FROM docTransportMercancia WHERE TransportID=?", {id}).toLong(), 1);
    EXPECT_EQ(dl().ExecuteScalar("SELECT p.ProductName FROM docTransportMercancia m JOIN orgProduct p ON "
                                 "p.ProductID = m.ProductID WHERE m.TransportID=?",
                                 {id})
                  .text(),
              "Producto Nuevo Uno");
    EXPECT_EQ(dl().ExecuteScalar("SELECT d.Street FROM docTransportUbicacion u JOIN orgAddressDetail d ON "
                                 "d.AddressDetailID = u.AddressDetailID WHERE u.TransportID=?",
                                 {id})
                  .text(),
              "Reforma");
    EXPECT_EQ(dl().ExecuteScalar("SELECT COUNT(*) FROM orgAddress WHERE BusinessEntityID=7").toLong(), 1);
    delete w;
}

// A date field is typed part by part, a digit into the blank starting from today; emptied by
// Delete over the whole text; its calendar speaks Spanish and opens at today's month.
TEST_F(ExtraFields, ADateFieldTypesClearsAndOpensItsCalendarAsADateBoxDoes) {
    define({.name = "Entrega", .kind = 3});
    open(0);
    auto* d = qobject_cast<QDateTimeEdit*>(input("Entrega"));
    ASSERT_TRUE(d);
    d->setFocus();
    struct Case {
        const char* what;
        std::function<void()> act;
        std::optional<QDate> date;
    };
    const Case cases[] = {
        {"typed into the blank", [&] { QTest::keyClicks(d, "20/12/2026"); }, QDate(2026, 12, 20)},
        {"the whole text deleted", [&] {
             QTest::keyClick(d, Qt::Key_A, Qt::ControlModifier);
             QTest::keyClick(d, Qt::Key_Delete);
         }, std::nullopt},
        {"typed again, without separators", [&] { QTest::keyClicks(d, "05032027"); }, QDate(2027, 3, 5)},
        {"the whole text erased backwards", [&] {
             QTest::keyClick(d, Qt::Key_A, Qt::ControlModifier);
             QTest::keyClick(d, Qt::Key_Backspace);
         }, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.act();
        const auto date = transport::extrafields::DateOf(d);
        EXPECT_EQ(date.has_value(), c.date.has_value());
        if (date && c.date) { EXPECT_EQ(date->date(), *c.date); }
    }
    QCalendarWidget* calendar = d->calendarWidget();
    ASSERT_TRUE(calendar);
    EXPECT_EQ(calendar->locale().language(), QLocale::Spanish);
    QShowEvent show;
    QCoreApplication::sendEvent(calendar, &show);
    EXPECT_EQ(calendar->yearShown(), QDate::currentDate().year());
    EXPECT_EQ(calendar->monthShown(), QDate::currentDate().month());
}

// An optional date field left empty: a date typed that does not exist ("3104") is refused,
// and the field is empty again, not on today's date the typing started from; the waybill
// stores no date.
TEST_F(ExtraFields, ADateRefusedInAnEmptyFieldLeavesItEmptyAndStoresNoDate) {
    define({.name = "Placa"});
    define({.name = "Entrega", .kind = 3});
    transport::frmMain* w = waybillWindow(0, "ucExtraFields");
    auto* d = qobject_cast<QDateTimeEdit*>(input("Entrega"));
    ASSERT_TRUE(d);
    d->setFocus();
    QTest::keyClicks(d, "3104");
    QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
    QApplication::sendEvent(d, &out);
    ASSERT_EQ(corvane::Boxes::Shown().size(), 1);
    EXPECT_EQ(corvane::Boxes::Last().text,
              QString::fromUtf8("La fecha «31/04/%1» de «Entrega» no existe. Escriba una fecha válida.")
                  .arg(QDate::currentDate().year()));
    EXPECT_FALSE(transport::extrafields::DateOf(d).has_value());
    EXPECT_EQ(d->findChild<QLineEdit*>()->text(), " ");
    transport::extrafields::SetText(input("Placa"), "B-12");
    ASSERT_TRUE(engine.SaveWindow(w)) << corvane::Boxes::Last().text.toStdString();
    EXPECT_EQ(stored("Placa", w->ID), Variant("B-12"));
    EXPECT_TRUE(stored("Entrega", w->ID).isNull()) << stored("Entrega", w->ID).text().toStdString();
    delete w;
}

// A number field takes what every number box takes: "1e3" is refused naming the field and
// not stored, and so is a number of more digits than a stored number keeps (it would be
// stored rounded while the box shows it whole); a clerk's "1,500.50" and "+5." are stored, as
// the numbers they are. A one-line field keeps a pasted line break as the space it shows.
TEST_F(ExtraFields, ANumberFieldTakesTheOneNumberRuleAndALineFieldOneLine) {
    define({.name = "Numero", .label = QString::fromUtf8("Número"), .dataType = 2});
    define({.name = "Placa"});
    transport::frmMain* w = waybillWindow(0, "ucExtraFields");
    const struct {
        const char* typed;
        const char* stored;   // nullptr: refused
        const char* refusal;  // the box, when refused
    } cases[] = {
        {"1e3", nullptr, "El campo 'Número' tiene que ser numérico."},
        {"1234.567890123456789", nullptr,
         "«Número» tiene más cifras de las que se pueden guardar exactamente: «1234.567890123456789». Escríbalo con "
         "menos cifras."},
        {"1,500.50", "1500.5"},
        {"+5.", "5"},
        {" -0.25 ", "-0.25"},
        {"1234.567890123", "1234.567890123"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        corvane::Boxes::Reset();
        transport::extrafields::SetText(input("Numero"), c.typed);
        EXPECT_EQ(engine.SaveWindow(w), c.stored != nullptr);
        if (c.stored) {
            // The number, not the text the box shows.
            EXPECT_EQ(stored("Numero", w->ID), Variant(c.stored));
        } else {
            EXPECT_EQ(corvane::Boxes::Last().text, QString::fromUtf8(c.refusal));
            // Entering the box keeps what was typed, for the clerk to mend: a save again
            // refuses it again.
            QFocusEvent focusIn(QEvent::FocusIn);
            QApplication::sendEvent(input("Numero"), &focusIn);
            EXPECT_EQ(text("Numero"), QString(c.typed));
            EXPECT_FALSE(engine.SaveWindow(w));
            EXPECT_EQ(dl().ExecuteScalar("SELECT COUNT(*) FROM docTransportExt").toLong(), 0);
        }
    }
    auto* placa = qobject_cast<QPlainTextEdit*>(input("Placa"));
    ASSERT_TRUE(placa);
    QApplication::clipboard()->setText("x1\ny2");
    placa->setFocus();
    placa->paste();
    EXPECT_EQ(placa->toPlainText(), "x1 y2");
    delete w;
}

TEST_F(ExtraFields, AFailedSaveIsReportedAndKeepsTheChange) {
    define({.name = "Placa"});
    dl().Execute("CREATE TABLE docTransportExt (IDExtra int NOT NULL, Placa TEXT, Firma TEXT NOT NULL)");
    open(5);
    transport::extrafields::SetText(input("Placa"), "B-12");
    ASSERT_TRUE(panel->DataHasChanged());
    EXPECT_FALSE(panel->SaveData());
    EXPECT_EQ(corvane::Boxes::Last().title, "SaveValues");
    EXPECT_TRUE(panel->DataHasChanged());
    EXPECT_EQ(dl().ExecuteScalar("SELECT COUNT(*) FROM docTransportExt").toLong(), 0);
}

TEST_F(ExtraFields, AnUnsafeTableNameNeverReachesTheDatabase) {
    dl().Execute("UPDATE engModuleParameter SET Value=? WHERE ParameterKey='TableExtraFields'",
                 {Variant("x (IDExtra int); DROP TABLE docTransport; --")});
    define({.name = "Placa"});
    open(5);
    EXPECT_EQ(corvane::Boxes::Last().title, "LoadValues");
    EXPECT_FALSE(panel->SaveData());
    EXPECT_EQ(corvane::Boxes::Last().title, "SaveValues");
    EXPECT_TRUE(dl().TableExists("docTransport"));
    EXPECT_FALSE(dl().TableExists("x"));
}

TEST_F(ExtraFields, OtherFieldsValuesReachListQueriesBound) {
    dl().Execute("INSERT INTO engRefCombo (cboGroupName, Custom1, ItemValue, cboOrder) VALUES ('Rutas','N','Norte',1)");
    dl().Execute("INSERT INTO engRefCombo (cboGroupName, Custom1, ItemValue, cboOrder) VALUES ('Rutas','S','Sur',2)");
    define({.name = "Codigo"});
    define({.name = "Ruta", .kind = 2, .sql = "SELECT RefComboID, ItemValue FROM engRefCombo WHERE Custom1='[Codigo]'"});
    define({.name = "Zona", .kind = 2, .simpleList = "N=Norte;S=Sur"});
    define({.name = "Ruta2", .kind = 2, .sql = "SELECT RefComboID, ItemValue FROM engRefCombo WHERE Custom1=[Zona]"});
    dl().Execute("CREATE TABLE docTransportExt (IDExtra int NOT NULL, Codigo TEXT)");
    dl().Execute("INSERT INTO docTransportExt (IDExtra, Codigo) VALUES (4, ?), (6, 'S')", {Variant("x' OR '1'='1")});
    open(4);
    EXPECT_EQ(combo("Ruta")->count(), 0);
    open(6);
    ASSERT_EQ(combo("Ruta")->count(), 1);
    EXPECT_EQ(combo("Ruta")->itemText(0), "Sur");
    EXPECT_EQ(combo("Ruta2")->count(), 0);  // nothing chosen in Zona yet
    choose("Zona", "Norte");
    ASSERT_EQ(combo("Ruta2")->count(), 1);
    EXPECT_EQ(combo("Ruta2")->itemText(0), "Norte");
    // A second build does not add the items again.
    panel->LoadData();
    EXPECT_EQ(combo("Ruta")->count(), 1);
    EXPECT_EQ(combo("Zona")->count(), 2);
}

// A list field typed into (a code list's or a query's; a fixed list takes no typing) keeps
// only its entries: a text that names none is refused naming the field (it would be stored
// as nothing), one that names an entry in other letters is that entry.
TEST_F(ExtraFields, AListTypedIntoKeepsItsEntriesOrRefusesNamingTheField) {
    dl().Execute("INSERT INTO engRefCombo (cboGroupName, Custom1, ItemValue, cboOrder) VALUES ('Rutas','N','Norte',1)");
    dl().Execute("INSERT INTO engRefCombo (cboGroupName, Custom1, ItemValue, cboOrder) VALUES ('Rutas','S','Sur',2)");
    define({.name = "Ruta", .kind = 2, .keyList = "Rutas"});
    define({.name = "Turno", .kind = 2, .sql = "SELECT ItemValue FROM engRefCombo WHERE cboGroupName='Rutas'"});
    const Variant norte = dl().ExecuteScalar("SELECT RefComboID FROM engRefCombo WHERE ItemValue='Norte'");
    struct Case {
        const char* field;
        const char* typed;
        Variant stored;      // Null: nothing stored (the save refused)
        QString refusal;     // empty: saved
    };
    const Case cases[] = {
        {"Ruta", "Oriente", Variant::Null(), QString::fromUtf8("«Oriente» no está en la lista de «Ruta».")},
        {"Ruta", "NORTE", Variant(norte.text()), ""},
        {"Turno", "Noche", Variant::Null(), QString::fromUtf8("«Noche» no está en la lista de «Turno».")},
        {"Turno", "sur", Variant("Sur"), ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.field) + " × " + c.typed);
        dl().Execute("DROP TABLE IF EXISTS docTransportExt");
        transport::frmMain* w = waybillWindow(0, "ucExtraFields");
        combo(c.field)->setEditText(QString::fromUtf8(c.typed));
        corvane::Boxes::Reset();
        const bool saved = engine.SaveWindow(w);
        EXPECT_EQ(saved, c.refusal.isEmpty());
        if (saved) {
            EXPECT_EQ(stored(c.field, w->ID).text(), c.stored.text());
            EXPECT_TRUE(corvane::Boxes::Shown().isEmpty()) << corvane::Boxes::Last().text.toStdString();
        } else {
            EXPECT_EQ(corvane::Boxes::Last().text, c.refusal);
            EXPECT_EQ(combo(c.field)->currentText(), QString::fromUtf8(c.typed));
        }
        delete w;
    }
}

TEST_F(ExtraFields, TheCheckBeforeSavingStopsAtTheFirstShownFault) {
    define({.name = "Oculto", .mandatory = true, .showField = "Placa", .showValue = "zz"});
    define({.name = "Placa", .mandatory = true});
    define({.name = "Km", .dataType = 2, .dataSize = Variant(int32_t(1))});
    open(0);
    EXPECT_FALSE(panel->ValidData());
    EXPECT_EQ(corvane::Boxes::Last().text, "El campo 'Placa' es obligatorio.");
    EXPECT_EQ(corvane::Boxes::Last().title, "Validación");
    EXPECT_EQ(corvane::Boxes::Last().style, corvane::vb::Information);
    transport::extrafields::SetText(input("Placa"), "B-12");
    transport::extrafields::SetText(input("Km"), "40000");
    EXPECT_FALSE(panel->ValidData());
    EXPECT_EQ(corvane::Boxes::Last().text, "El campo 'Km' no puede tener un valor superior a 32,767.");
    transport::extrafields::SetText(input("Km"), "400");
    EXPECT_TRUE(panel->ValidData());
}

TEST_F(ExtraFields, AMandatoryEmptyFieldMarksThePanelChangedUntilSaved) {
    define({.name = "Placa", .mandatory = true});
    open(9);
    EXPECT_TRUE(panel->DataHasChanged());
    transport::extrafields::SetText(input("Placa"), "B-12");
    EXPECT_TRUE(panel->SaveData());
    EXPECT_FALSE(panel->DataHasChanged());
    EXPECT_EQ(stored("Placa", 9), Variant("B-12"));
    EXPECT_EQ(window->LastTabDisplayed, "ucExtraFields");
}

TEST_F(ExtraFields, EnteringAndLeavingInputsShowsNumbersForEditingAndThroughTheirMask) {
    define({.name = "Costo", .dataType = 2});
    define({.name = "Temperatura", .mandatory = true, .dataType = 2});
    define({.name = "Zona", .kind = 2, .sql = "SELECT 'Norte' UNION ALL SELECT 'Sur'"});
    dl().Execute("UPDATE engModuleExtraField SET FieldFormat='#,##0.00', RowVersion=RowVersion+1 WHERE FieldName IN "
                 "('Costo', 'Temperatura')");
    open(0);
    auto focus = [](QWidget* w, QEvent::Type type) {
        QFocusEvent e(type);
        QApplication::sendEvent(w, &e);
    };
    transport::extrafields::SetText(input("Costo"), "1234.5");
    focus(input("Costo"), QEvent::FocusOut);
    EXPECT_EQ(text("Costo"), "1,234.50");
    focus(input("Costo"), QEvent::FocusIn);
    EXPECT_EQ(text("Costo"), "1234.5");
    focus(input("Temperatura"), QEvent::FocusIn);
    focus(input("Temperatura"), QEvent::FocusOut);
    EXPECT_EQ(text("Temperatura"), "");
    EXPECT_FALSE(panel->ValidData());
    EXPECT_EQ(corvane::Boxes::Last().text, "El campo 'Temperatura' es obligatorio.");

    // Typed text chooses the item of exactly that text when the combo is left.
    combo("Zona")->setEditText("sur");
    focus(input("Zona"), QEvent::FocusOut);
    EXPECT_EQ(transport::extrafields::ListIndex(combo("Zona")), -1);
    combo("Zona")->setEditText("Sur");
    focus(input("Zona"), QEvent::FocusOut);
    EXPECT_EQ(transport::extrafields::ListIndex(combo("Zona")), 1);
}

// A date shown to the day or to the minute, and a number shown through its mask, are written
// back as stored at a save that changed none of them; one the clerk changed is written as shown.
TEST_F(ExtraFields, AnInputLeftAsShownKeepsItsStoredValue) {
    define({.name = "Entrega", .kind = 3});
    define({.name = "Hora", .kind = 3, .dataType = 2});
    define({.name = "Costo", .dataType = 2});
    define({.name = "Peso", .dataType = 2});
    define({.name = "Notas"});
    dl().Execute("UPDATE engModuleExtraField SET FieldFormat='#,##0.00', RowVersion=RowVersion+1 WHERE FieldName='Costo'");
    dl().Execute("UPDATE engModuleExtraField SET FieldFormat='Fixed', RowVersion=RowVersion+1 WHERE FieldName='Peso'");
    const auto focus = [](QWidget* w, QEvent::Type type) {
        QFocusEvent e(type);
        QApplication::sendEvent(w, &e);
    };
    const auto picker = [this](const char* name) { return qobject_cast<QDateTimeEdit*>(input(name)); };
    const struct {
        const char* name;
        std::function<void()> edit;  // none: only another input typed
        QStringList stored;          // Entrega, Hora, Costo, Peso after the save
    } cases[] = {
        {"another input typed", nullptr, {"2021-05-01 10:30:45", "2021-05-01 23:59:59", "1234.5678", "0.125"}},
        {"numbers entered and left", [&] {
             for (const char* n : {"Costo", "Peso"}) {
                 focus(input(n), QEvent::FocusIn);
                 focus(input(n), QEvent::FocusOut);
             }
         },
         {"2021-05-01 10:30:45", "2021-05-01 23:59:59", "1234.5678", "0.125"}},
        {"each changed", [&] {
             picker("Entrega")->setDate(QDate(2021, 5, 2));
             picker("Hora")->setTime(QTime(23, 58, 59));
             transport::extrafields::SetText(input("Costo"), "99.5");
             transport::extrafields::SetText(input("Peso"), "0.25");
         },
         {"2021-05-02 00:00:00", "2021-05-01 23:58:00", "99.5", "0.25"}},
    };
    open(0);  // makes the table
    waybill(7);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        dl().Execute("DELETE FROM docTransportExt");
        dl().Execute("INSERT INTO docTransportExt (IDExtra, Entrega, Hora, Costo, Peso) VALUES "
                     "(7, '2021-05-01 10:30:45', '2021-05-01 23:59:59', 1234.5678, 0.125)");
        open(7);
        EXPECT_EQ(picker("Entrega")->text(), "01/05/2021");
        EXPECT_EQ(picker("Hora")->text(), "23:59");
        EXPECT_EQ(text("Costo"), "1,234.57");
        EXPECT_EQ(text("Peso"), "0.13");
        transport::extrafields::SetText(input("Notas"), "otra cosa");
        if (c.edit) c.edit();
        ASSERT_TRUE(panel->SaveData());
        QStringList after;
        for (const char* n : {"Entrega", "Hora", "Costo", "Peso"}) after << corvane::StoredText(stored(n, 7));
        EXPECT_EQ(after, c.stored);
        EXPECT_EQ(stored("Notas", 7).text(), "otra cosa");
    }
}

// Field names: any name without "]" has a column of its own and is stored; a name that
// could not be stored (the key column, a bracket) gets no input and a message.
TEST_F(ExtraFields, AnyNameWithoutABracketIsStoredAndTheKeyColumnIsNoField) {
    struct Case {
        QString name;
        bool columnExists;
        QString refused;  // part of the message; empty: the field is stored
    };
    const Case cases[] = {
        {"Año", false, ""},
        {"Año", true, ""},
        {"Peso (kg) Núm.", false, ""},
        {"IDExtra", false, "columna clave"},
        {"idextra", false, "columna clave"},
        {"Nota]", false, "']'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name.toStdString() + (c.columnExists ? " (columna existente)" : ""));
        corvane::test::FixtureSql(dl(), "DELETE FROM engModuleExtraField");  // each definition under its claim
        dl().Execute("DROP TABLE IF EXISTS docTransportExt");
        dl().Execute("CREATE TABLE docTransportExt (IDExtra int NOT NULL, Placa TEXT" +
                     (c.columnExists ? ", [" + c.name + "] TEXT" : QString()) + ")");
        dl().Execute("INSERT INTO docTransportExt (IDExtra, Placa) VALUES (5, 'viejo'), (6, 'otro')");
        define({.name = "Placa"});
        define({.name = c.name});
        corvane::Boxes::Reset();
        open(5);
        if (c.refused.isEmpty()) {
            EXPECT_TRUE(corvane::Boxes::Shown().isEmpty());
            ASSERT_NE(input(c.name), nullptr);
            transport::extrafields::SetText(input(c.name), "2023");
        } else {
            EXPECT_EQ(input(c.name), nullptr);
            ASSERT_EQ(corvane::Boxes::Shown().size(), 1);
            EXPECT_TRUE(corvane::Boxes::Last().text.contains(c.refused)) << corvane::Boxes::Last().text.toStdString();
        }
        const qsizetype boxes = corvane::Boxes::Shown().size();
        transport::extrafields::SetText(input("Placa"), "B-12");
        EXPECT_TRUE(panel->SaveData());
        EXPECT_EQ(corvane::Boxes::Shown().size(), boxes);
        EXPECT_EQ(stored("Placa", 5), Variant("B-12"));
        EXPECT_EQ(stored("Placa", 6), Variant("otro"));  // no record's values moved to another
        EXPECT_EQ(dl().ExecuteScalar("SELECT COUNT(*) FROM docTransportExt").toLong(), 2);
        if (c.refused.isEmpty()) { EXPECT_EQ(stored(c.name, 5), Variant("2023")); }
    }
}

// A value that has no column to go to fails the save, and nothing of the row is written
// (the save's own check, behind the build's refusal of such fields).
TEST_F(ExtraFields, AValueWithoutItsColumnFailsTheSave) {
    define({.name = "Placa"});
    define({.name = "Año"});
    dl().Execute("CREATE TABLE docTransportExt (IDExtra int NOT NULL, Placa TEXT)");
    open(5);
    transport::extrafields::SetText(input("Placa"), "B-12");
    transport::extrafields::SetText(input("Año"), "2023");
    // An input whose field can have no column.
    input("Año")->setProperty("Tag", "Año]");
    corvane::Boxes::Reset();
    EXPECT_FALSE(panel->SaveData());
    ASSERT_EQ(corvane::Boxes::Shown().size(), 1);
    EXPECT_EQ(corvane::Boxes::Last().text, "No existe el campo 'Año]' en la tabla 'docTransportExt'. No se guardó el registro.");
    EXPECT_EQ(dl().ExecuteScalar("SELECT COUNT(*) FROM docTransportExt").toLong(), 0);
    EXPECT_TRUE(panel->DataHasChanged());
}

// A new record's default is written once: a default the user cleared does not come back.
TEST_F(ExtraFields, ADefaultTheUserClearedStaysCleared) {
    dl().Execute("INSERT INTO engRefCombo (cboGroupName, Custom1, ItemValue, cboOrder) VALUES ('Rutas','N','Norte',1)");
    define({.name = "Placa", .defaultValue = "AAA"});
    define({.name = "Entrega", .kind = 3, .defaultValue = "HOY"});
    define({.name = "Ruta", .kind = 2, .defaultValue = "Norte", .keyList = "Rutas"});
    define({.name = "Notas", .defaultValue = "sin notas"});
    open(0);
    auto picker = [&] { return qobject_cast<QDateTimeEdit*>(input("Entrega")); };
    struct Case {
        QString field;
        std::function<void()> clear;
        std::function<bool()> empty;
    };
    const Case cases[] = {
        {"Placa", [&] { transport::extrafields::SetText(input("Placa"), ""); }, [&] { return text("Placa").isEmpty(); }},
        {"Entrega", [&] { transport::extrafields::SetDate(picker(), std::nullopt); },
         [&] { return !transport::extrafields::DateOf(picker()); }},
        {"Ruta", [&] { combo("Ruta")->setEditText(""); }, [&] { return text("Ruta").isEmpty(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field.toStdString());
        ASSERT_FALSE(c.empty());  // the default was applied
        c.clear();
        panel->Repaint();
        panel->Repaint();
        EXPECT_TRUE(c.empty());
    }
    EXPECT_EQ(text("Notas"), "sin notas");  // a default nobody cleared stays
    waybill(12);
    window->ID = 12;  // the general panel's save gave the document its ID
    ASSERT_TRUE(panel->SaveData());
    EXPECT_TRUE(stored("Placa", 12).isNull());
    EXPECT_TRUE(stored("Entrega", 12).isNull());
    EXPECT_EQ(stored("Notas", 12), Variant("sin notas"));
}

// A list query runs only when it reads: one that would write is refused with a message,
// at the build and when a choice fills a dependent list.
TEST_F(ExtraFields, AListQueryThatWritesIsRefusedUnrun) {
    dl().Execute("INSERT INTO docTransport (TransportID, TransportDescription) VALUES (7, 'x')");
    corvane::test::FixtureSql(dl(), "INSERT INTO docTransportMercancia (TransportID, Descripcion) VALUES (7, 'Cajas'), (7, 'Tubos')");
    define({.name = "Borrar", .kind = 2, .sql = "DELETE FROM docTransportMercancia"});
    define({.name = "Zona", .kind = 2, .simpleList = "N=Norte;S=Sur"});
    define({.name = "Tambien", .kind = 2, .sql = "UPDATE docTransportMercancia SET Descripcion=[Zona]"});
    define({.name = "Lee", .kind = 2, .sql = "SELECT TransportMercanciaID, Descripcion FROM docTransportMercancia"});
    open(7);
    ASSERT_EQ(corvane::Boxes::Shown().size(), 1);
    EXPECT_EQ(corvane::Boxes::Last().title, "Error");
    EXPECT_TRUE(corvane::Boxes::Last().text.startsWith("La lista del campo 'Borrar' no se llenó. La consulta no es "
                                                       "sólo de lectura y no se ejecutó"))
        << corvane::Boxes::Last().text.toStdString();
    EXPECT_EQ(combo("Borrar")->count(), 0);
    EXPECT_EQ(combo("Lee")->count(), 2);  // a query that reads fills its list
    choose("Zona", "Sur");
    EXPECT_EQ(corvane::Boxes::Last().title, "Error en aplicar una consulta");
    EXPECT_TRUE(corvane::Boxes::Last().text.contains("'Tambien'"));
    EXPECT_EQ(dl().ExecuteScalar("SELECT COUNT(*) FROM docTransportMercancia WHERE Descripcion IN ('Cajas', 'Tubos')")
                  .toLong(),
              2);
}

// The host's window defines the module's fields; the panel shows them, keeps what is
// typed and shows it again.
TEST_F(ExtraFields, FieldsDefinedInTheHostsWindowAreFilledSavedAndShownAgain) {
    corvane::frmCamposExtras w(engine, 1);
    ASSERT_EQ(w.ModuleID(), 1);
    auto define = [&](const QString& name, const QString& label, int kind, const QString& values, bool required,
                      const QString& byDefault) {
        w.NewField();
        w.txtNombre->setText(name);
        w.txtEtiqueta->setText(label);
        w.cboTipo->setCurrentIndex(kind);
        w.txtValores->setText(values);
        w.chkObligatorio->setChecked(required);
        w.txtDefault->setText(byDefault);
        return w.SaveField();
    };
    using F = corvane::frmCamposExtras;
    ASSERT_TRUE(define("Remision", QString::fromUtf8("Remisión"), F::Lista, "Norte;Sur", true, ""));
    ASSERT_TRUE(define("Kilometros", QString::fromUtf8("Kilómetros"), F::Numero, "", false, "12"));
    ASSERT_TRUE(define("Urgente", "", F::Casilla, "", false, "x"));
    ASSERT_TRUE(define("Pedido", "Pedido", F::Texto, "", false, ""));
    EXPECT_EQ(w.lvCampos->rowCount(), 4);
    EXPECT_TRUE(corvane::Boxes::Shown().isEmpty());
    // Each definition brought its column, before any window of the module was opened.
    const QStringList columns = dl().TableColumns("docTransportExt");
    for (const char* name : {"IDExtra", "Remision", "Kilometros", "Urgente", "Pedido"})
        EXPECT_TRUE(columns.contains(name)) << name << " in " << columns.join(',').toStdString();

    corvane::clsModuleExtraFields list;
    list.Corvane = &engine;
    list.Load(1);
    ASSERT_EQ(list.Count(), 4);
    const auto* remision = list.Item(1);
    EXPECT_EQ(remision->FieldName, "Remision");
    EXPECT_EQ(remision->Label, QString::fromUtf8("Remisión"));
    EXPECT_EQ(remision->ControlTypeID, 2);
    EXPECT_EQ(remision->SimpleList, "Norte;Sur");
    EXPECT_TRUE(remision->FieldMandatory);
    // A new text is one line of up to 50 characters unless told otherwise; other kinds
    // have no length.
    EXPECT_EQ(list.Item(4)->DataSize.toLong(), 50);
    EXPECT_TRUE(remision->DataSize.isNull());
    EXPECT_EQ(list.Item(2)->DataTypeID, 2);
    EXPECT_EQ(list.Item(2)->Defaultvalue, "12");
    // A check box takes no default and a caption left empty is the name.
    EXPECT_EQ(list.Item(3)->Defaultvalue, "");
    EXPECT_EQ(list.Item(3)->Label, "Urgente");

    open(0);
    EXPECT_EQ(text("Kilometros"), "12");
    EXPECT_EQ(input("Pedido")->height(), Px(285));
    EXPECT_EQ(transport::BackColor(input("Remision")), 14800638);
    choose("Remision", "Sur");
    waybill(5);
    window->ID = 5;
    panel->SaveData();
    EXPECT_EQ(stored("Remision", 5).text(), "Sur");
    open(5);
    EXPECT_EQ(text("Remision"), "Sur");
    EXPECT_EQ(text("Kilometros"), "12");

    // A field taken out of the module is no longer shown; its values stay.
    w.lvCampos->setCurrentCell(0, 0);
    corvane::Boxes::ScriptAnswer(corvane::vb::Yes);
    w.DeleteField();
    EXPECT_EQ(w.lvCampos->rowCount(), 3);
    open(5);
    EXPECT_EQ(panel->Definitions()->Item("Remision"), nullptr);
    EXPECT_EQ(stored("Remision", 5).text(), "Sur");
}

TEST_F(ExtraFields, TheHostsWindowRefusesAFieldItCannotKeep) {
    corvane::frmCamposExtras w(engine, 1);
    using F = corvane::frmCamposExtras;
    w.txtNombre->setText("Pedido");
    ASSERT_TRUE(w.SaveField());
    struct Case { const char* name; int kind; const char* values; const char* byDefault; const char* box; };
    const Case cases[] = {
        {"", F::Texto, "", "", "Escriba el nombre del campo."},
        {"1Pedido", F::Texto, "", "", "El nombre del campo solo puede llevar letras sin acentos, números y «_», y no "
                                      "puede empezar con un número."},
        {"Núm", F::Texto, "", "", "El nombre del campo solo puede llevar letras sin acentos, números y «_», y no "
                                  "puede empezar con un número."},
        {"a]b", F::Texto, "", "", "El nombre del campo solo puede llevar letras sin acentos, números y «_», y no "
                                  "puede empezar con un número."},
        {"idextra", F::Texto, "", "", "El nombre IDExtra es el de la columna clave; elija otro."},
        {"PEDIDO", F::Texto, "", "", "El módulo ya tiene un campo llamado «PEDIDO»."},
        {"Zona", F::Lista, " ", "", "Escriba los valores de la lista, separados por «;»."},
        {"Peso", F::Numero, "", "mucho", "El valor por defecto de un campo numérico tiene que ser un número."},
        {"Largo", F::Texto, "", "", "El largo máximo tiene que ser un número entero (0 o más)."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        corvane::Boxes::Reset();
        w.NewField();
        w.txtNombre->setText(QString::fromUtf8(c.name));
        w.cboTipo->setCurrentIndex(c.kind);
        w.txtValores->setText(c.values);
        w.txtDefault->setText(c.byDefault);
        if (QString(c.name) == "Largo") w.txtTamano->setText("1.5");
        EXPECT_FALSE(w.SaveField());
        EXPECT_EQ(corvane::Boxes::Last().text, QString::fromUtf8(c.box));
        EXPECT_EQ(dl().ExecuteScalar("SELECT COUNT(*) FROM engModuleExtraField").toLong(), 1);
    }
    // A module that keeps no extra values offers no field to define.
    corvane::frmCamposExtras other(engine, 2);
    EXPECT_FALSE(other.cmdGuardar->isEnabled());
    EXPECT_TRUE(other.lblTabla->text().contains("TableExtraFields"));
}

// The length box is stored as it was checked: any way of writing a whole number is that
// number, never 0 (no limit); one too large for a length is refused.
TEST_F(ExtraFields, TheHostsWindowStoresTheLengthItAccepted) {
    corvane::frmCamposExtras w(engine, 1);
    struct Case {
        const char* typed;
        Variant stored;  // Empty: refused
    };
    const Case cases[] = {{"100", Variant(int32_t(100))}, {"100.0", Variant(int32_t(100))}, {"1e2", Variant(int32_t(100))},
                          {" 0 ", Variant(int32_t(0))},  {"", Variant::Null()},            {"1e10", Variant()}};
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        corvane::Boxes::Reset();
        const QString name = QString("Campo%1").arg(++n);
        w.NewField();
        w.txtNombre->setText(name);
        w.txtTamano->setText(c.typed);
        EXPECT_EQ(w.SaveField(), !c.stored.isEmpty());
        const Variant stored = dl().Dlookup("DataSize", "engModuleExtraField", "FieldName=?", {Variant(name)});
        if (c.stored.isEmpty()) {
            EXPECT_EQ(corvane::Boxes::Last().text,
                      QString::fromUtf8("El largo máximo tiene que ser un número entero (0 o más)."));
            EXPECT_TRUE(stored.isNull());
        } else {
            ASSERT_EQ(stored.isNull(), c.stored.isNull());
            if (!c.stored.isNull()) { EXPECT_EQ(stored.toLong(), c.stored.toLong()); }
        }
    }
}

const char* kHoldingDb = "CORVANE_EXTRA_HOLDING_DB";

// Another session defines "Placa2" while this window's user is typing the same name, and
// commits only after this window has pressed "Guardar campo": one definition is made, and
// this window says the name is taken. The schema keeps a second live one out as well.
TEST_F(ExtraFields, OneNameSavedByTwoWindowsAtOnceIsDefinedOnce) {
    corvane::frmCamposExtras w(engine, 1);
    w.NewField();
    w.txtNombre->setText("Placa2");
    const QString held = dir.filePath("held");
    auto other = corvane::test::StartChildTest("ExtraFieldsSession.DISABLED_DefinesPlaca2AndHoldsItsTransaction",
                                               {{kHoldingDb, dl().path()}});
    ASSERT_TRUE(other);
    for (int i = 0; i < 3000 && !QFile::exists(held); ++i) QThread::msleep(10);
    ASSERT_TRUE(QFile::exists(held)) << other->readAll().toStdString();
    corvane::Boxes::Reset();
    // The other session commits once this window's button is pressed.
    QFile(dir.filePath("pressed")).open(QIODevice::WriteOnly);
    EXPECT_FALSE(w.SaveField());
    EXPECT_EQ(corvane::Boxes::Last().text, QString::fromUtf8("El módulo ya tiene un campo llamado «Placa2»."));
    ASSERT_TRUE(other->waitForFinished(60000));
    EXPECT_EQ(other->exitCode(), 0) << other->readAll().toStdString();
    auto live = [&] {
        return dl().ExecuteScalar("SELECT COUNT(*) FROM engModuleExtraField WHERE ModuleID=1 AND DeletedOn is Null "
                                  "AND lower(FieldName)='placa2'")
            .toLong();
    };
    EXPECT_EQ(live(), 1);
    EXPECT_THROW(define({.name = "PLACA2"}), std::exception);
    // A deleted definition leaves its name free.
    dl().Execute("UPDATE engModuleExtraField SET DeletedOn=datetime('now'), RowVersion=RowVersion+1 WHERE "
                 "FieldName='Placa2'");
    define({.name = "PLACA2"});
    EXPECT_EQ(live(), 1);
}

// Disabled in the suite's own list: the other session of the test above.
TEST(ExtraFieldsSession, DISABLED_DefinesPlaca2AndHoldsItsTransaction) {
    const QString path = qEnvironmentVariable(kHoldingDb);
    if (path.isEmpty()) GTEST_SKIP() << "runs only as the other session of OneNameSavedByTwoWindowsAtOnceIsDefinedOnce";
    corvane::test::EnsureApplication();
    corvane::DataLayer other(path);
    corvane::TransactionScope tx(other);
    other.Execute("INSERT INTO engModuleExtraField (ModuleID, FieldOrder, FieldName, Label) VALUES (1, 9, 'Placa2', "
                  "'Placa 2')");
    const QDir dir = QFileInfo(path).dir();
    QFile(dir.filePath("held")).open(QIODevice::WriteOnly);
    // Holds the transaction until the other window has pressed "Guardar campo".
    for (int i = 0; i < 6000 && !QFile::exists(dir.filePath("pressed")); ++i) QThread::msleep(10);
    ASSERT_TRUE(QFile::exists(dir.filePath("pressed")));
    tx.Commit();
}

// Defining, changing or deleting a field changes the database's schema: a user who is no
// administrator sees the fields with the window's commands off, and is refused.
TEST_F(ExtraFields, OnlyAnAdministratorDefinesChangesOrDeletesAField) {
    define({.name = "Placa"});
    dl().Execute("INSERT INTO engGroup (GroupID, GroupName) VALUES (2, 'Capturistas')");
    dl().Execute("INSERT INTO engUser (UserID, UserName, GroupID) VALUES (2, 'Capturista', 2)");
    corvane::HostEngine capturista(dl().path(), 2, corvane::HostDatabase::LargeCatalogues::LeaveOut);
    corvane::frmCamposExtras w(capturista, 1);
    const QString refusal = QString::fromUtf8("Sólo un administrador puede definir, cambiar o eliminar campos extras.");
    EXPECT_TRUE(w.lblTabla->text().endsWith(refusal));
    auto definitions = [&] {
        return dl().ExecuteScalar("SELECT group_concat(FieldName || ':' || Label || ':' || IFNULL(DeletedOn, ''), '|') "
                                  "FROM engModuleExtraField")
            .text();
    };
    const QString before = definitions();
    struct Case {
        const char* what;
        std::function<void()> act;
    };
    const Case cases[] = {
        {"a new field",
         [&] {
             w.NewField();
             w.txtNombre->setText("Color");
             EXPECT_FALSE(w.SaveField());
         }},
        {"a changed field",
         [&] {
             w.lvCampos->setCurrentCell(0, 0);
             w.txtEtiqueta->setText("Otra etiqueta");
             EXPECT_FALSE(w.SaveField());
         }},
        {"a deleted field",
         [&] {
             w.lvCampos->setCurrentCell(0, 0);
             corvane::Boxes::ScriptAnswer(corvane::vb::Yes);
             w.DeleteField();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        corvane::Boxes::Reset();
        c.act();
        for (QPushButton* b : {w.cmdNuevo, w.cmdGuardar, w.cmdEliminar}) EXPECT_FALSE(b->isEnabled());
        ASSERT_FALSE(corvane::Boxes::Shown().isEmpty());
        EXPECT_EQ(corvane::Boxes::Last().text, refusal);
        EXPECT_EQ(definitions(), before);
    }
    // The administrator's own window has them on.
    corvane::frmCamposExtras own(engine, 1);
    own.lvCampos->setCurrentCell(0, 0);
    for (QPushButton* b : {own.cmdNuevo, own.cmdGuardar, own.cmdEliminar}) EXPECT_TRUE(b->isEnabled());
}

// A field defined while the program runs, its column added by this process's panel or by
// another process on the same file: the record's stored value shows, and saving the
// record keeps it (never Null over it).
TEST_F(ExtraFields, AFieldAddedWhileTheProgramRunsShowsAndKeepsItsValue) {
    define({.name = "Placa"});
    open(5);
    transport::extrafields::SetText(input("Placa"), "P-1");
    ASSERT_TRUE(panel->SaveData());
    corvane::DataLayer other(dl().path());
    struct Case {
        const char* who;
        QString field;
        std::function<void()> addColumn;
    };
    const Case cases[] = {
        {"this process", "Color", [&] { open(5); }},
        {"another process", "Destino",
         [&] { other.Execute("ALTER TABLE docTransportExt ADD COLUMN [Destino] TEXT"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.who);
        define({.name = c.field});
        c.addColumn();
        other.Execute("UPDATE docTransportExt SET [" + c.field + "]='guardado' WHERE IDExtra=5");
        open(5);
        EXPECT_EQ(text(c.field), "guardado");
        transport::extrafields::SetText(input("Placa"), QString("P-") + c.who);
        ASSERT_TRUE(panel->SaveData());
        EXPECT_EQ(stored(c.field, 5), Variant("guardado"));
        EXPECT_EQ(stored("Placa", 5), Variant(QString("P-") + c.who));
    }
}

// A number field's default is read by the rule the panel reads the field with, and kept as
// the number it is: what "Campos extras" takes, every new waybill takes and stores.
TEST_F(ExtraFields, ANumberDefaultIsTakenByTheRuleThePanelTakesItBy) {
    corvane::frmCamposExtras w(engine, 1);
    struct Case {
        const char* typed;
        const char* kept;    // the stored default; nullptr: refused
        const char* stored;  // a new waybill's value
        const char* refusal = "El valor por defecto de un campo numérico tiene que ser un número.";
    };
    const Case cases[] = {
        {"1e3", nullptr, nullptr},
        {"1234.567890123456789", nullptr, nullptr,
         "«Valor por defecto» tiene más cifras de las que se pueden guardar exactamente: «1234.567890123456789». "
         "Escríbalo con menos cifras."},
        {"1,000", "1000", "1000"},
        {"+5.", "5", "5"},
        {" 12.50 ", "12.5", "12.5"},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        corvane::Boxes::Reset();
        const QString name = QString("Importe%1").arg(++n);
        w.NewField();
        w.txtNombre->setText(name);
        w.cboTipo->setCurrentIndex(corvane::frmCamposExtras::Numero);
        w.txtDefault->setText(c.typed);
        EXPECT_EQ(w.SaveField(), c.kept != nullptr);
        const Variant kept = dl().Dlookup("Defaultvalue", "engModuleExtraField", "FieldName=?", {Variant(name)});
        if (!c.kept) {
            EXPECT_EQ(corvane::Boxes::Last().text, QString::fromUtf8(c.refusal));
            EXPECT_TRUE(kept.isNull());
            continue;
        }
        EXPECT_EQ(kept, Variant(c.kept));
        transport::frmMain* waybill = waybillWindow(0, "ucGeneral");
        ASSERT_TRUE(engine.SaveWindow(waybill)) << corvane::Boxes::Last().text.toStdString();
        EXPECT_EQ(stored(name, waybill->ID), Variant(c.stored));
        delete waybill;
    }
}

// A number the panel refuses is shown to the clerk where it is: the extra fields' panel
// comes forward with the field focused, whichever panel the save was made from (an older
// definition's default "1e3" on a new waybill whose description the clerk typed, saved from
// the general panel, whose own check reads the extra fields too).
TEST_F(ExtraFields, ARefusedNumberShowsItsField) {
    define({.name = "Placa"});
    define({.name = "Importe", .defaultValue = "1e3", .dataType = 2});
    for (const char* from : {"ucGeneral", "ucUbicaciones", "ucExtraFields"}) {
        SCOPED_TRACE(from);
        corvane::Boxes::Reset();
        // The clerk looked at the extra fields, went back and typed the waybill's
        // description; then "Guardar", which checks the changed panels before the save.
        transport::frmMain* w = waybillWindow(0, "ucExtraFields");
        engine.ShowPanel(w, from);
        for (QLineEdit* box : w->findChildren<QLineEdit*>())
            if (box->property("DataField").toString() == "TransportDescription") box->setText("Envío");
        EXPECT_FALSE(transport::ValidChangedPanels(w) && engine.SaveWindow(w));
        EXPECT_EQ(corvane::Boxes::Last().text, "El campo 'Importe' tiene que ser numérico.");
        panel = qobject_cast<ucExtraFields*>(w->ucExtraFields);
        ASSERT_TRUE(panel);
        EXPECT_FALSE(panel->isHidden());
        EXPECT_TRUE(w->ucGeneral->isHidden() || QString(from) == "ucExtraFields");
        EXPECT_EQ(w->focusWidget(), input("Importe"));
        EXPECT_EQ(text("Importe"), "1e3");  // kept as it stands, for the clerk to mend
        EXPECT_EQ(dl().ExecuteScalar("SELECT COUNT(*) FROM docTransport").toLong(), 0);
        delete w;
    }
}

// Two administrators, each in a session of their own on the file, on one definition: a
// save or a deletion over the other's later save is refused and told, and so is a save over
// the other's deletion; the definition keeps what was saved. The database itself refuses a
// write of a definition that does not move its version.
TEST_F(ExtraFields, TwoAdministratorsNeverWriteOverEachOthersDefinition) {
    dl().Execute("INSERT INTO engUser (UserID, UserName, GroupID) VALUES (3, 'Carla', 1)");
    corvane::HostEngine carla(dl().path(), 3, corvane::HostDatabase::LargeCatalogues::LeaveOut);
    corvane::frmCamposExtras a(engine, 1);
    a.NewField();
    a.txtNombre->setText("Referencia");
    ASSERT_TRUE(a.SaveField());
    corvane::frmCamposExtras c(carla, 1);
    c.show();  // chosen with the mouse
    c.lvCampos->setCurrentCell(0, 0);
    ASSERT_EQ(c.txtNombre->text(), "Referencia");
    const QString savedSince = QString::fromUtf8(
        "Otra ventana u otra sesión guardó el campo «Referencia» después de que esta ventana lo leyó. %1: vuelva a "
        "elegirlo en la lista para ver lo guardado.");
    const QString deletedSince = QString::fromUtf8(
        "Otra ventana u otra sesión eliminó el campo «Referencia» después de que esta ventana lo leyó. No se guardaron "
        "los cambios.");
    enum Act { Save, Delete, Reopen };
    struct Step {
        const char* what;
        corvane::frmCamposExtras& w;
        Act act;
        const char* label;
        QString box;  // empty: done without a box
        const char* stored;
        bool deleted;
    };
    const Step steps[] = {
        {"A saves", a, Save, "Etiqueta de A", "", "Etiqueta de A", false},
        {"C saves over it", c, Save, "Etiqueta de C", savedSince.arg("No se guardaron los cambios"), "Etiqueta de A",
         false},
        {"C deletes over it", c, Delete, "", savedSince.arg(QString::fromUtf8("No se eliminó")), "Etiqueta de A", false},
        {"C reads it again", c, Reopen, "", "", "Etiqueta de A", false},
        {"C deletes it", c, Delete, "", "", "Etiqueta de A", true},
        {"A saves over the deletion", a, Save, "Segunda de A", deletedSince, "Etiqueta de A", true},
    };
    auto storedColumn = [&](const char* column) {
        return dl().Dlookup(column, "engModuleExtraField", "FieldName='Referencia'");
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        corvane::Boxes::Reset();
        switch (s.act) {
            case Save:
                s.w.txtEtiqueta->setText(s.label);
                EXPECT_EQ(s.w.SaveField(), s.box.isEmpty());
                break;
            case Delete:
                corvane::Boxes::ScriptAnswer(corvane::vb::Yes);
                s.w.DeleteField();
                break;
            case Reopen: {
                // As the box advises: the field chosen again in the list, with a click on
                // its row, which is the row chosen when the save was refused.
                QTableWidget* list = s.w.lvCampos;
                ASSERT_EQ(list->rowCount(), 1);
                EXPECT_EQ(list->item(0, 1)->text(), s.stored);
                QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(0, 0)).center());
                EXPECT_EQ(s.w.txtEtiqueta->text(), s.stored);
                break;
            }
        }
        QStringList said;
        for (const auto& box : corvane::Boxes::Shown())
            if (!(box.style & corvane::vb::YesNo)) said << box.text;
        EXPECT_EQ(said.join('\n'), s.box);
        EXPECT_EQ(storedColumn("Label").text(), s.stored);
        EXPECT_EQ(!storedColumn("DeletedOn").isNull(), s.deleted);
    }
    // The one that saved last is not told to read it again: its version moved with its save.
    EXPECT_EQ(a.txtEtiqueta->text(), "Segunda de A");
    EXPECT_THROW(dl().Execute("UPDATE engModuleExtraField SET Label='A mano' WHERE FieldName='Referencia'"),
                 corvane::RuleError);
    EXPECT_EQ(storedColumn("Label").text(), "Etiqueta de A");
}

// A stamped waybill's values are shown as stored and locked: nothing typed there could be stored.
TEST_F(ExtraFields, AStampedWaybillsFieldsAreLocked) {
    defineMixed();
    for (const bool stamped : {false, true}) {
        SCOPED_TRACE(stamped ? "timbrada" : "sin timbrar");
        open(7);
        window->DocTimbrado = stamped;
        panel->LoadData();
        // A text box is made read-only, any other control disabled.
        const auto locked = [this](const char* name) {
            QWidget* w = input(name);
            if (auto* plain = qobject_cast<QPlainTextEdit*>(w)) return plain->isReadOnly();
            if (auto* line = qobject_cast<QLineEdit*>(w)) return line->isReadOnly();
            return !w->isEnabled();
        };
        for (const char* name : {"Placa", "Color", "Entrega"}) EXPECT_EQ(locked(name), stamped) << name;
    }
}
