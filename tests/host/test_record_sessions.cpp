// Two sessions on one database file, beside the waybill's save: the host's own record
// windows mark their record and keep its version, a delete checks both and leaves nothing
// for the window that held the record to write, and a copy made in a window is this
// session's own record.
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTableWidget>
#include <functional>

#include <signal.h>

#include "CompanyData.h"
#include "DocumentEditor.h"
#include "HostAddressBox.h"
#include "HostRecordWindow.h"
#include "HostWindow.h"
#include "ObjectRegistry.h"
#include "ProductModule.h"
#include "RowRules.h"
#include "SessionsFixture.h"
#include "frmContacto.h"
#include "frmDatosEmpresa.h"

namespace {

using namespace corvane;
using namespace corvane::test;

const QString kReadOnlySave = "El registro está abierto sólo para consulta: no se puede guardar.";
const QString kDeletedSave =
    "Otra sesión eliminó este registro después de que esta ventana lo abrió. No se guardaron los cambios.";
const QString kDeletedOpen = "El registro fue eliminado. Se abrirá sólo para consulta.";

// One of the host's record windows: the stored record it opens, the stored value its input
// writes, and how a session opens it and types that value.
struct RecordCase {
    const char* window;
    const char* table;
    const char* key;
    int id;
    const char* valueTable;  // where the typed value is stored, by the record's key
    const char* column;
    std::function<HostRecordWindow*(HostEngine&, int)> open;
    std::function<void(HostRecordWindow*, const QString&)> type;
};

class HostRecords : public TwoSessions {
protected:
    void SetUp() override {
        TwoSessions::SetUp();
        if (IsSkipped()) return;
        sql("INSERT INTO orgBusinessEntity (BusinessEntityID, OfficialName, CountryID) VALUES (20, 'Cliente Norte', 412)");
        sql("INSERT INTO orgContact (ContactID, FirstName, LastNameFather, CountryCityzenshipID) VALUES (30, 'Ana', 'Ruiz', "
            "412)");
        sql("INSERT INTO orgVehicle (VehicleID, VehicleName, ViaTransporteID, SubViaTransporteID) VALUES (40, 'Tracto', 1, "
            "1)");
        sql("INSERT INTO orgProduct (ProductID, ProductKey, ProductName) VALUES (50, 'TUB', 'Tubo')");
        sql("INSERT INTO docDocument (DocumentID, DocumentTypeID, DocRecipientID, BusinessEntityID) VALUES (60, 5, 1, 20)");
        sql("INSERT INTO docDocumentItem (DocumentID, LineNumber, Description, Quantity, UnitPrice) VALUES (60, 1, "
            "'Tubo', 10, 100)");
    }
    void TearDown() override {
        closeAll();
        modules.clear();
        TwoSessions::TearDown();
    }

    // The window a sibling module opened for the record, as the host's "Abrir" does.
    HostRecordWindow* openThrough(HostEngine& e, const char* progId, int id) {
        auto module = ObjectRegistry::CreateAs<ModuleMain>(progId);
        modules << module;
        module->SetCorvaneLib(&e);
        const QList<QWidget*> before = QApplication::topLevelWidgets();
        module->OpenForm(id, Variant(), false);
        for (QWidget* w : QApplication::topLevelWidgets())
            if (!before.contains(w) && w->isVisible()) return keep(qobject_cast<HostRecordWindow*>(w));
        return nullptr;
    }
    template <class W>
    W* keep(W* w) {
        windows << w;
        return w;
    }
    static void typeInto(HostRecordWindow* w, const char* input, const QString& text) {
        if (auto* box = w->findChild<QLineEdit*>(input)) box->setText(text);
    }
    void closeAll() {
        for (const QPointer<QWidget>& w : windows) delete w.data();
        windows.clear();
    }
    QString value(const RecordCase& c) {
        return engine->dataLayer()
            ->Dlookup(c.column, c.valueTable, QString(c.key) + "=?", {Variant(int32_t(c.id))})
            .text();
    }
    Variant column(const char* table, const char* key, int id, const char* name) {
        return engine->dataLayer()->Dlookup(name, table, QString(key) + "=?", {Variant(int32_t(id))});
    }
    int sessionOf(const char* table, const char* key, int id) {
        const Variant s = column(table, key, id, "UserSessionID");
        return s.isNull() ? 0 : s.toLong();
    }
    int sessionOf(const RecordCase& c) { return sessionOf(c.table, c.key, c.id); }
    // A session silent past its lease, on another computer: its marks are free.
    void silence(int session) {
        sql("UPDATE engSession SET HostName='otro-equipo', LastSeen=? WHERE SessionID=?",
            {Variant(double(QDateTime::currentSecsSinceEpoch() - HostEngine::kSessionLeaseSeconds - 5)),
             Variant(int32_t(session))});
    }

    QList<RecordCase> recordCases() {
        return {
            {"Empresas", "orgBusinessEntity", "BusinessEntityID", 20, "orgBusinessEntity", "NumRegIdTrib",
             [this](HostEngine& e, int id) { return openThrough(e, "BusinessEntity.clsMain", id); },
             [](HostRecordWindow* w, const QString& t) { typeInto(w, "NumRegIdTrib", t); }},
            {"Contactos", "orgContact", "ContactID", 30, "orgContact", "LastNameMother",
             [this](HostEngine& e, int id) { return keep(new frmContacto(e, id)); },
             [](HostRecordWindow* w, const QString& t) { typeInto(w, "txtLastNameMother", t); }},
            // The name: a plate takes only what the SAT's PlacaVM takes (no blanks).
            {"Vehículos", "orgVehicle", "VehicleID", 40, "orgVehicle", "VehicleName",
             [this](HostEngine& e, int id) { return openThrough(e, "Vehicle.clsMain", id); },
             [](HostRecordWindow* w, const QString& t) { typeInto(w, "VehicleName", t); }},
            {"Productos", "orgProduct", "ProductID", 50, "orgProduct", "Unit",
             [this](HostEngine& e, int id) { return keep(new frmProducto(e, id)); },
             [](HostRecordWindow* w, const QString& t) { typeInto(w, "Unit", t); }},
            {"Documentos", "docDocument", "DocumentID", 60, "docDocumentItem", "Description",
             [this](HostEngine& e, int id) { return keep(new frmDocumento(e, id)); },
             [](HostRecordWindow* w, const QString& t) {
                 static_cast<frmDocumento*>(w)->SetLineText(0, frmDocumento::Descripcion, t);
             }},
        };
    }

    QList<std::shared_ptr<ModuleMain>> modules;
    QList<QPointer<QWidget>> windows;
};

// Each of the host's record windows holds its record as a waybill's window does: another
// session opens it only for reading and saves nothing; closing frees it; and a window whose
// session went silent, once another session took the record over and saved it, cannot
// write its older edit over that save.
TEST_F(HostRecords, ARecordWindowHoldsItsRecordAndRefusesAStaleSave) {
    HostEngine capturista(path, 2, HostDatabase::LargeCatalogues::LeaveOut);
    for (const RecordCase& c : recordCases()) {
        SCOPED_TRACE(c.window);
        Boxes::Reset();
        HostRecordWindow* a = c.open(*engine, c.id);
        ASSERT_TRUE(a);
        EXPECT_TRUE(Boxes::Shown().isEmpty());
        EXPECT_EQ(sessionOf(c), engine->SessionID());

        // The other session reads it only.
        HostRecordWindow* b = c.open(capturista, c.id);
        ASSERT_TRUE(b);
        EXPECT_EQ(Boxes::Last().text, "El registro está en uso por Administrador. Se abrirá sólo para consulta.");
        b->show();
        EXPECT_FALSE(b->findChild<QPushButton*>("cmdGuardar")->isEnabled());
        c.type(b, "De B");
        Boxes::Reset();
        EXPECT_FALSE(b->Save());
        EXPECT_EQ(Boxes::Last().text, kReadOnlySave);
        b->reject();
        c.type(a, "De A");
        EXPECT_TRUE(a->Save());
        EXPECT_EQ(value(c), "De A");
        a->reject();
        EXPECT_EQ(sessionOf(c), 0);

        // This session goes silent with an unsaved edit; the other takes the record over.
        a = c.open(*engine, c.id);
        ASSERT_TRUE(a);
        c.type(a, "Vieja de A");
        silence(engine->SessionID());
        Boxes::Reset();
        b = c.open(capturista, c.id);
        ASSERT_TRUE(b);
        EXPECT_TRUE(Boxes::Shown().isEmpty());
        c.type(b, "Nueva de B");
        EXPECT_TRUE(b->Save());
        b->reject();
        engine->RefreshSession();
        sql("UPDATE engSession SET HostName=? WHERE SessionID=?",
            {Variant(QSysInfo::machineHostName()), Variant(int32_t(engine->SessionID()))});
        EXPECT_FALSE(a->Save());
        EXPECT_EQ(Boxes::Last().text, kNewerVersion);
        EXPECT_EQ(value(c), "Nueva de B");
        a->reject();
        closeAll();
    }
}

// "Aceptar" with nothing changed writes nothing, in each of the host's record windows and in
// "Empresa": the row (its version too) stays as stored, and the next save, this session's or
// another's, is the record's one change. Above all, "Empresa", which reads the company without
// holding it, saves after another session pressed "Aceptar" on it in "Empresas".
TEST_F(HostRecords, AnUnchangedRecordIsNotWrittenAndAnotherSessionSavesAfter) {
    HostEngine capturista(path, 2, HostDatabase::LargeCatalogues::LeaveOut);
    // The stored row but the in-use mark, which opening and closing take and free.
    auto row = [&](const char* table, const char* key, int id) {
        QStringList out;
        RecordsetPtr rs = engine->dataLayer()->GetRecordset(QString("SELECT * FROM ") + table + " WHERE " + key + "=?",
                                                            true, {Variant(int32_t(id))});
        for (int i = 0; !rs->Eof() && i < rs->FieldCount(); ++i) {
            const QString name = rs->Fields(i).Name();
            if (name != "UserID" && name != "UserSessionID") out << name + "=" + rs->Fields(i).Value().text();
        }
        engine->dataLayer()->Dispose(rs);
        return out;
    };
    auto said = [] { return Boxes::Shown().isEmpty() ? std::string() : Boxes::Last().text.toStdString(); };
    for (const RecordCase& c : recordCases()) {
        SCOPED_TRACE(c.window);
        const QStringList before = row(c.table, c.key, c.id);
        const qint64 version = column(c.table, c.key, c.id, "RowVersion").toLong();
        const QString valueBefore = value(c);
        // The other session opens the record and presses "Aceptar" on it as it is.
        Boxes::Reset();
        HostRecordWindow* b = c.open(capturista, c.id);
        ASSERT_TRUE(b);
        b->show();
        EXPECT_FALSE(b->ReadOnlyRecord());
        EXPECT_TRUE(b->Save());
        EXPECT_TRUE(Boxes::Shown().isEmpty()) << said();
        b->reject();
        EXPECT_EQ(row(c.table, c.key, c.id), before);
        EXPECT_EQ(value(c), valueBefore);
        // This session's save after it is the record's one change.
        HostRecordWindow* a = c.open(*engine, c.id);
        ASSERT_TRUE(a);
        c.type(a, "De A");
        EXPECT_TRUE(a->Save()) << said();
        EXPECT_EQ(value(c), "De A");
        EXPECT_EQ(column(c.table, c.key, c.id, "RowVersion").toLong(), version + 1);
        a->reject();
        closeAll();
    }

    // "Empresa" read the company before the other session's unchanged "Aceptar" in "Empresas"
    // (and in its own "Empresa"): its save of what it read goes through.
    DataLayer& dl = *engine->dataLayer();
    const int32_t own = engine->OwnedBusinessEntityID();
    CompanyData::Company company = CompanyData::Load(dl, own);
    company.Nombre = "Transportes Uno";
    company.Rfc = "EKU9003173C9";
    company.RegimenFiscal = "601";
    company.CodigoPostal = "64000";
    CompanyData::Save(dl, company);
    auto* mine = keep(new frmDatosEmpresa(*engine));
    const QStringList before = row("orgBusinessEntity", "BusinessEntityID", own);
    Boxes::Reset();
    HostRecordWindow* held = openThrough(capturista, "BusinessEntity.clsMain", own);
    ASSERT_TRUE(held);
    EXPECT_TRUE(held->Save());
    held->reject();
    auto* other = keep(new frmDatosEmpresa(capturista));
    EXPECT_TRUE(other->Save());
    EXPECT_TRUE(Boxes::Shown().isEmpty()) << said();
    EXPECT_EQ(row("orgBusinessEntity", "BusinessEntityID", own), before);
    mine->txtCodigoPostal->setText("64010");
    EXPECT_TRUE(mine->Save()) << said();
    EXPECT_EQ(dl.Dlookup("LugarExpedicion", "orgBusinessEntityCFD", "BusinessEntityID=?", {Variant(own)}).text(), "64010");
    closeAll();
}

// A new record saved in one of the host's record windows, the window left open, holds the
// version its first save wrote: once the record was freed (an administrator's "Liberar
// registro", or this session silent past its lease) and the other session saved it, this
// window's next save is refused and the other session's work stands.
TEST_F(HostRecords, ANewRecordsWindowHoldsTheVersionItsFirstSaveWrote) {
    HostEngine capturista(path, 2, HostDatabase::LargeCatalogues::LeaveOut);
    // What a new record of each window needs besides the value the case types.
    const QMap<QString, std::function<void(HostRecordWindow*)>> needs{
        {"Empresas", [](HostRecordWindow* w) { typeInto(w, "OfficialName", "Fletes Nuevos"); }},
        {"Contactos",
         [](HostRecordWindow* w) {
             auto* c = static_cast<frmContacto*>(w);
             c->txtFirstName->setText("Luis");
             c->cboCountry->setCurrentIndex(c->cboCountry->findData(412));
             c->txtCodigoPostal->setText("64000");
         }},
        {"Vehículos", [](HostRecordWindow* w) { typeInto(w, "VehicleName", "Tracto nuevo"); }},
        {"Productos", [](HostRecordWindow* w) { typeInto(w, "ProductName", "Codo"); }},
        {"Documentos",
         [](HostRecordWindow* w) {
             auto* d = static_cast<frmDocumento*>(w);
             d->cboEmpresa->setCurrentIndex(d->cboEmpresa->findData(20));
             d->SetLineText(0, frmDocumento::Cantidad, "1");
             d->SetLineText(0, frmDocumento::Precio, "10");
         }},
    };
    auto said = [] { return Boxes::Shown().isEmpty() ? QString() : Boxes::Last().text; };
    for (const bool released : {true, false})
        for (const RecordCase& c : recordCases()) {
            SCOPED_TRACE(std::string(c.window) + (released ? ", released" : ", silent"));
            Boxes::Reset();
            HostRecordWindow* a = c.open(*engine, 0);
            ASSERT_TRUE(a);
            needs.value(QString::fromUtf8(c.window))(a);
            c.type(a, "De A");
            ASSERT_TRUE(a->Save()) << said().toStdString();
            const int id = a->RecordID();
            ASSERT_GT(id, 0);
            auto stored = [&] {
                return engine->dataLayer()->Dlookup(c.column, c.valueTable, QString(c.key) + "=?", {Variant(int32_t(id))}).text();
            };
            if (released) ASSERT_TRUE(engine->ReleaseRecord(c.table, c.key, id, engine->SessionID()));
            else silence(engine->SessionID());
            Boxes::Reset();
            HostRecordWindow* b = c.open(capturista, id);
            ASSERT_TRUE(b);
            EXPECT_FALSE(b->ReadOnlyRecord()) << said().toStdString();
            c.type(b, "De B");
            EXPECT_TRUE(b->Save()) << said().toStdString();
            b->reject();
            if (!released) {
                engine->RefreshSession();
                sql("UPDATE engSession SET HostName=? WHERE SessionID=?",
                    {Variant(QSysInfo::machineHostName()), Variant(int32_t(engine->SessionID()))});
            }
            c.type(a, "Segundo de A");
            Boxes::Reset();
            EXPECT_FALSE(a->Save());
            EXPECT_EQ(said(), kNewerVersion);
            EXPECT_EQ(stored(), "De B");
            a->reject();
            closeAll();
        }
}

// Every writer of a record claims it (RowRules.h), whatever the command: a record another
// session holds open is written by no one else, and the refusal names who holds it; the
// session that holds it writes it, and once it closed the record anyone may.
TEST_F(HostRecords, NoWriterWritesARecordAnotherSessionHolds) {
    HostEngine capturista(path, 2, HostDatabase::LargeCatalogues::LeaveOut);
    const QMap<QString, QString> noun{{"Empresas", "La empresa"},
                                      {"Contactos", "El contacto"},
                                      {QString::fromUtf8("Vehículos"), QString::fromUtf8("El vehículo")},
                                      {"Productos", "El producto"},
                                      {"Documentos", "El documento"}};
    DataLayer& dl = *engine->dataLayer();
    for (const RecordCase& c : recordCases()) {
        SCOPED_TRACE(c.window);
        HostRecordWindow* b = c.open(capturista, c.id);
        ASSERT_TRUE(b);
        ASSERT_FALSE(b->ReadOnlyRecord());
        const qint64 before = StoredVersion(dl, c.table, c.id);
        {
            TransactionScope tx(dl);
            try {
                ClaimRow(dl, c.table, c.id);
                ADD_FAILURE() << "claimed a record another session holds";
            } catch (const RuleError& e) {
                EXPECT_EQ(e.Description(), QString("%1 %2 está en uso por Capturista: nadie más lo cambia mientras esa "
                                                   "sesión lo tenga abierto. No se guardó nada; intente de nuevo cuando "
                                                   "lo cierre.")
                                               .arg(noun.value(QString::fromUtf8(c.window)))
                                               .arg(c.id));
            }
        }
        EXPECT_EQ(StoredVersion(dl, c.table, c.id), before);
        {
            TransactionScope tx(*capturista.dataLayer());
            EXPECT_EQ(ClaimRow(*capturista.dataLayer(), c.table, c.id), before + 1);  // rolled back
        }
        b->reject();
        {
            TransactionScope tx(dl);
            EXPECT_EQ(ClaimRow(dl, c.table, c.id), before + 1);
            tx.Commit();
        }
        closeAll();
    }
}

// The host's list with the named module's record selected.
void selectInList(HostWindow& host, const QString& module, int id) {
    auto* modules = host.findChild<QListWidget*>();
    for (int i = 0; i < modules->count(); ++i)
        if (modules->item(i)->text() == module) modules->setCurrentRow(i);
    host.RefreshList();
    for (int r = 0; r < host.RecordList()->rowCount(); ++r)
        if (host.RecordList()->item(r, 0)->text().toInt() == id) host.RecordList()->selectRow(r);
}

QAction* hostAction(HostWindow& host, const QString& text) {
    for (QAction* a : host.findChildren<QAction*>())
        if (a->text() == text || a->objectName() == text) return a;
    return nullptr;
}

// The state of a window's ribbon command after the ribbon asked for its states.
bool commandEnabled(transport::ModuleWindow* w, const QString& name) {
    w->CommandBars->RequestUpdate();
    for (const RibbonControl& c : w->CommandBars->Controls())
        if (w->CommandOf(c.Parameter) == name) return c.Enabled;
    ADD_FAILURE() << "no command " << name.toStdString();
    return false;
}

void runCommand(transport::ModuleWindow* w, const QString& name) {
    for (const RibbonControl& c : w->CommandBars->Controls())
        if (w->CommandOf(c.Parameter) == name) return w->CommandBars->Execute(c.Id);
    ADD_FAILURE() << "no command " << name.toStdString();
}

// A document's lines are written in place: a line keeps its ID and whatever else its row
// holds, one removed in the window is deleted, a new one is added, and a line deleted before
// the window opened (a migrated invoice's consignment line) stays deleted.
TEST_F(HostRecords, ADocumentsLinesAreWrittenInPlace) {
    struct Case {
        const char* what;
        std::function<void(frmDocumento&)> change;
        QString lines;  // by ID: a and b the live lines, c the deleted one, n a new one
    };
    const Case cases[] = {
        {"saved unchanged", [](frmDocumento&) {}, "a:10|b:1|c:borrada"},
        {"a quantity changed", [](frmDocumento& w) { w.SetLineText(0, frmDocumento::Cantidad, "20"); },
         "a:20|b:1|c:borrada"},
        {"a line removed", [](frmDocumento& w) { w.lvLineas->removeRow(1); }, "a:10|c:borrada"},
        {"a line added",
         [](frmDocumento& w) {
             const int row = w.AddLine();
             w.SetLineText(row, frmDocumento::Descripcion, "Codo");
             w.SetLineText(row, frmDocumento::Cantidad, "3");
         },
         "a:10|b:1|c:borrada|n:3"},
    };
    int document = 100;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Variant doc(int32_t(++document));
        sql("INSERT INTO docDocument (DocumentID, DocumentTypeID, DocRecipientID, BusinessEntityID) VALUES (?, 5, 1, 20)",
            {doc});
        QMap<int, QString> names;
        for (const auto& [name, quantity, deleted] :
             {std::tuple{"a", 10, false}, std::tuple{"b", 1, false}, std::tuple{"c", 5, true}}) {
            sql("INSERT INTO docDocumentItem (DocumentID, LineNumber, Description, Quantity, UnitPrice, "
                "IsConsignmentNote, DeletedOn) VALUES (?, ?, 'Tubo', ?, 100, ?, ?)",
                {doc, Variant(int32_t(names.size() + 1)), Variant(double(quantity)), Variant(int32_t(deleted ? -1 : 0)),
                 deleted ? Variant(QString("2024-01-01 00:00:00")) : Variant::Null()});
            names.insert(engine->dataLayer()->LastInsertID(), name);
        }
        {
            frmDocumento w(*engine, doc.toLong());
            EXPECT_EQ(w.lvLineas->rowCount(), 2);
            c.change(w);
            Boxes::Reset();
            ASSERT_TRUE(w.Save()) << (Boxes::Shown().isEmpty() ? "" : Boxes::Last().text.toStdString());
        }
        QStringList lines;
        RecordsetPtr rs = engine->dataLayer()->GetRecordset(
            "SELECT DocumentItemID, CAST(Quantity AS INTEGER) AS q, DeletedOn FROM docDocumentItem WHERE DocumentID=? "
            "ORDER BY DocumentItemID",
            true, {doc});
        for (; !rs->Eof(); rs->MoveNext())
            lines << names.value(rs->Value("DocumentItemID").toLong(), "n") + ":" +
                         (rs->Value("DeletedOn").isNull() ? rs->Value("q").text() : QString("borrada"));
        engine->dataLayer()->Dispose(rs);
        EXPECT_EQ(lines.join('|'), c.lines);
    }
}

// Another session's waybill or location, left with an unsaved edit when that session went
// silent, is deleted from the host's list or from a window ("Suprimir"): the delete moves
// the record's version on and clears its mark, and that session, back, cannot write its
// edit into the deleted record; it is told the record was deleted.
TEST_F(HostRecords, ADeletedRecordTakesNoSaveFromTheWindowThatHeldIt) {
    struct Case {
        const ModuleCase& m;
        const char* module;  // its name in the host's list; none: deleted from a window
    };
    const Case cases[] = {{kTransport, "Transporte"}, {kTransport, nullptr}, {kEstrava, "Ubicaciones"}, {kEstrava, nullptr}};
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.m.table) + (c.module ? " from the list" : " from a window"));
        const int id = storeRecord(c.m, "Antes");
        ASSERT_GT(id, 0);
        const QString name = QString("borrado%1").arg(++n);
        QProcess* holder = startSession(name, c.m, id, "open;edit:Del capturista;wait:go;save");
        ASSERT_TRUE(stepDone(holder, name, 2));
        const int session = sessionOf(c.m.table, c.m.key, id);
        ASSERT_GT(session, 0);
        ::kill(static_cast<pid_t>(holder->processId()), SIGSTOP);  // silent, its lease run out
        silence(session);
        const qint64 version = column(c.m.table, c.m.key, id, "RowVersion").toLong();
        Boxes::Reset();
        Boxes::ScriptAnswer(vb::Yes);
        if (c.module) {
            HostWindow host(*engine);
            selectInList(host, c.module, id);
            ASSERT_EQ(host.SelectedRecordIDs(), QList<int>{id});
            hostAction(host, "deleteRecords")->trigger();
        } else {
            QPointer<transport::ModuleWindow> w = openWindow(*engine, c.m.moduleId, id);
            ASSERT_TRUE(w);
            engine->Delete(w);
            delete w.data();
        }
        EXPECT_FALSE(column(c.m.table, c.m.key, id, "DeletedOn").isNull());
        EXPECT_GT(column(c.m.table, c.m.key, id, "RowVersion").toLong(), version);
        EXPECT_EQ(sessionOf(c.m.table, c.m.key, id), 0);
        EXPECT_TRUE(column(c.m.table, c.m.key, id, "UserID").isNull());

        ::kill(static_cast<pid_t>(holder->processId()), SIGCONT);
        touch(file(name, "go"));
        ASSERT_TRUE(stepDone(holder, name, 4));
        EXPECT_EQ(readFile(file(name, "4")), "refused|" + kDeletedSave);
        EXPECT_EQ(stored(c.m, id), "Antes");
        EXPECT_TRUE(holder->waitForFinished(60000));
    }
}

// A record another session deleted after this host's list was read opens from that list
// only for reading: its save commands are off, and a save writes nothing.
TEST_F(HostRecords, ARecordDeletedSinceTheListWasReadOpensOnlyForReading) {
    HostEngine capturista(path, 2, HostDatabase::LargeCatalogues::LeaveOut);
    const int waybill = storeRecord(kTransport, "Carta");
    ASSERT_GT(waybill, 0);
    struct Case {
        const char* module;
        const char* table;
        const char* key;
        int id;
        const char* column;
    };
    const Case cases[] = {{"Transporte", "docTransport", "TransportID", waybill, "TransportDescription"},
                          {"Empresas", "orgBusinessEntity", "BusinessEntityID", 20, "OfficialName"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.module);
        HostWindow host(*engine);
        selectInList(host, c.module, c.id);
        ASSERT_EQ(host.SelectedRecordIDs(), QList<int>{c.id});
        const QString before = column(c.table, c.key, c.id, c.column).text();
        EXPECT_EQ(capturista.DeleteRecord(c.table, c.key, c.id), QString());
        const QList<QWidget*> open = QApplication::topLevelWidgets();
        Boxes::Reset();
        hostAction(host, "Abrir")->trigger();
        QCoreApplication::processEvents();
        EXPECT_EQ(Boxes::Shown().isEmpty() ? QString() : Boxes::Shown().first().text, kDeletedOpen);
        QWidget* window = nullptr;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (!open.contains(w) && w->isVisible()) window = keep(w);
        ASSERT_TRUE(window);
        auto* hosted = dynamic_cast<HostedWindow*>(window);
        ASSERT_TRUE(hosted);
        EXPECT_TRUE(hosted->ReadOnlyRecord());
        Boxes::Reset();
        if (auto* w = qobject_cast<transport::ModuleWindow*>(window)) {
            for (const char* command : {"Save", "SaveAndClose", "SaveAndNew"}) EXPECT_FALSE(commandEnabled(w, command));
            nameBox(w, kTransport)->setText("Escrito en la borrada");
            EXPECT_FALSE(engine->Save(w));
        } else {
            auto* record = qobject_cast<HostRecordWindow*>(window);
            ASSERT_TRUE(record);
            EXPECT_FALSE(record->findChild<QPushButton*>("cmdGuardar")->isEnabled());
            typeInto(record, c.column, "Escrita en la borrada");
            EXPECT_FALSE(record->Save());
        }
        EXPECT_EQ(Boxes::Last().text, kReadOnlySave);
        EXPECT_EQ(column(c.table, c.key, c.id, c.column).text(), before);
        closeAll();
    }
}

// "Copiar a nuevo" makes the copy this session's own record: from a window opened only for
// reading (the record held elsewhere) the copy saves again and again and may be deleted;
// from a window that held its record, that record is free once the window became the copy.
// In a window that may only read its record, the commands that change it are off.
TEST_F(HostRecords, ACopyIsThisSessionsOwnRecordAndFreesTheOriginal) {
    HostEngine capturista(path, 2, HostDatabase::LargeCatalogues::LeaveOut);
    const int id = storeRecord(kTransport, "Original");
    ASSERT_GT(id, 0);
    for (const bool heldElsewhere : {true, false}) {
        SCOPED_TRACE(heldElsewhere ? "opened for reading" : "opened for editing");
        if (heldElsewhere)
            sql("UPDATE docTransport SET UserID=2, UserSessionID=? WHERE TransportID=?",
                {Variant(int32_t(capturista.SessionID())), Variant(int32_t(id))});
        else
            sql("UPDATE docTransport SET UserID=Null, UserSessionID=Null WHERE TransportID=?", {Variant(int32_t(id))});
        QPointer<transport::ModuleWindow> w = openWindow(*engine, kTransport.moduleId, id);
        ASSERT_TRUE(w);
        EXPECT_EQ(w->ReadOnlyRecord(), heldElsewhere);
        for (const char* command : {"ImportarXML", "ImportarExcel", "CrearFactura"})
            EXPECT_EQ(commandEnabled(w, command), !heldElsewhere) << command;

        runCommand(w, "CopyToNewItem");
        ASSERT_TRUE(w);
        EXPECT_EQ(w->ID, 0);
        EXPECT_EQ(w->CopyOfID, id);
        EXPECT_EQ(sessionOf("docTransport", "TransportID", id), heldElsewhere ? capturista.SessionID() : 0);
        Boxes::Reset();
        for (const char* text : {"Copia", "Copia corregida"}) {
            nameBox(w, kTransport)->setText(text);
            EXPECT_TRUE(engine->Save(w)) << (Boxes::Shown().isEmpty() ? "" : Boxes::Last().text.toStdString());
        }
        const int copy = w->ID;
        EXPECT_NE(copy, id);
        EXPECT_EQ(stored(kTransport, copy), "Copia corregida");
        EXPECT_EQ(stored(kTransport, id), "Original");
        EXPECT_EQ(sessionOf("docTransport", "TransportID", copy), engine->SessionID());
        for (const char* command : {"Save", "Delete", "TimbrarCFDI", "ImportarXML"})
            EXPECT_TRUE(commandEnabled(w, command)) << command;
        w->close();
        delete w.data();
        EXPECT_EQ(sessionOf("docTransport", "TransportID", copy), 0);
    }
}

}  // namespace

// A stamped document says what its CFDI says, in every session: "Documentos" opens it only
// for reading and says why, no session holds it from the others, and neither it nor its
// waybill is saved or deleted; a delete names the CFDI.
TEST_F(HostRecords, AStampedDocumentAndItsWaybillAreOnlyReadInEverySession) {
    HostEngine capturista(path, 2, HostDatabase::LargeCatalogues::LeaveOut);
    DataLayer& dl = *engine->dataLayer();
    const int waybill = storeRecord(kTransport, "Carta del documento");
    ASSERT_GT(waybill, 0);
    FixtureSql(dl, "UPDATE docTransport SET DocumentID=60 WHERE TransportID=?", {Variant(int32_t(waybill))});
    // As the stamp writes them: the status, then its file listed.
    FixtureSql(dl, "INSERT INTO docDocumentCFD (DocumentID, CFDStatusID) VALUES (60, 3)");
    FixtureSql(dl, "INSERT INTO docDocumentCFDiSAT (DocumentID, XMLFileName) VALUES (60, 'CFDI_60.xml')");
    for (HostEngine* e : {engine.get(), &capturista}) {
        SCOPED_TRACE(e == engine.get() ? "first session" : "second session");
        Boxes::Reset();
        auto* w = keep(new frmDocumento(*e, 60));
        w->show();
        EXPECT_TRUE(Boxes::Shown().isEmpty());
        EXPECT_TRUE(w->ReadOnlyRecord());
        EXPECT_TRUE(w->windowTitle().endsWith(QString::fromUtf8("¡Documento Timbrado!"))) << w->windowTitle().toStdString();
        EXPECT_TRUE(w->lblTimbrado->isVisible());
        EXPECT_FALSE(w->findChild<QPushButton*>("cmdGuardar")->isEnabled());
        EXPECT_FALSE(w->cboEmpresa->isEnabled());
        EXPECT_TRUE(w->Destino->txtCalle->isReadOnly());
        EXPECT_EQ(sessionOf("docDocument", "DocumentID", 60), 0);
        w->SetLineText(0, frmDocumento::Cantidad, "3");
        EXPECT_FALSE(w->Save());
        EXPECT_EQ(Boxes::Last().text, kReadOnlySave);
    }
    EXPECT_EQ(column("docDocumentItem", "DocumentID", 60, "Quantity").toDouble(), 10);
    closeAll();

    struct Case {
        const char* module;
        int id;
        const char* table;
        const char* key;
        QString refusal;
    };
    const Case cases[] = {
        {"Documentos", 60, "docDocument", "DocumentID",
         QString::fromUtf8("El documento 60 está timbrado (CFDI «CFDI_60.xml» del documento 60): no se elimina, para "
                           "que siga diciendo lo que dice su CFDI.")},
        {"Transporte", waybill, "docTransport", "TransportID",
         QString::fromUtf8("La carta porte %1 es de un documento ya timbrado (CFDI «CFDI_60.xml» del documento 60): no "
                           "se elimina, para que el CFDI no se quede sin su carta porte.")
             .arg(waybill)},
    };
    HostWindow host(capturista);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.module);
        selectInList(host, c.module, c.id);
        ASSERT_EQ(host.SelectedRecordIDs(), QList<int>{c.id});
        // The refusal is the only box: no question comes first that no answer would change.
        auto deleted = [&](const std::function<void()>& del) {
            Boxes::Reset();
            Boxes::ScriptAnswer(vb::Yes);
            del();
            QStringList said;
            for (const ShownBox& b : Boxes::Shown()) said << b.text;
            EXPECT_EQ(said, QStringList{c.refusal});
            EXPECT_TRUE(column(c.table, c.key, c.id, "DeletedOn").isNull());
        };
        deleted([&] { hostAction(host, "deleteRecords")->trigger(); });
        // "Suprimir" in the waybill's window.
        if (QString(c.table) == "docTransport") {
            QPointer<transport::ModuleWindow> w = openWindow(capturista, kTransport.moduleId, c.id);
            ASSERT_TRUE(w);
            deleted([&] { capturista.Delete(w); });
            delete w.data();
        }
    }
    closeAll();
}

// The own company is one record however it is written: "Empresa" does not write over what
// "Empresa" in another session saved since it read it, nor over the company another session
// holds open in "Empresas".
TEST_F(HostRecords, TheCompanyDataNeverWritesOverAnotherSessionsSave) {
    HostEngine capturista(path, 2, HostDatabase::LargeCatalogues::LeaveOut);
    DataLayer& dl = *engine->dataLayer();
    const int32_t own = engine->OwnedBusinessEntityID();
    CompanyData::Company company = CompanyData::Load(dl, own);
    company.Nombre = "Transportes Uno";
    company.Rfc = "EKU9003173C9";
    company.RegimenFiscal = "601";
    company.CodigoPostal = "64000";
    CompanyData::Save(dl, company);
    auto name = [&] { return column("orgBusinessEntity", "BusinessEntityID", own, "OfficialName").text(); };
    auto place = [&] { return dl.Dlookup("LugarExpedicion", "orgBusinessEntityCFD", "BusinessEntityID=?", {Variant(own)}).text(); };

    // Both sessions open "Empresa"; the first saves a postal code, the second then a name.
    auto* a = keep(new frmDatosEmpresa(*engine));
    auto* b = keep(new frmDatosEmpresa(capturista));
    a->txtCodigoPostal->setText("64010");
    Boxes::Reset();
    EXPECT_TRUE(a->Save()) << (Boxes::Shown().isEmpty() ? "" : Boxes::Last().text.toStdString());
    b->txtNombre->setText("Transportes Dos");
    EXPECT_FALSE(b->Save());
    EXPECT_EQ(Boxes::Last().text, kNewerVersion);
    EXPECT_EQ(place(), "64010");
    EXPECT_EQ(name(), "Transportes Uno");
    closeAll();

    // The second session holds the company in "Empresas": "Empresa" writes nothing under it,
    // and that window's save with nothing changed keeps the stored name.
    HostRecordWindow* held = openThrough(capturista, "BusinessEntity.clsMain", own);
    ASSERT_TRUE(held);
    Boxes::Reset();
    a = keep(new frmDatosEmpresa(*engine));
    EXPECT_EQ(Boxes::Last().text, "La empresa está en uso por Capturista. Se abrirá sólo para consulta.");
    EXPECT_FALSE(a->findChild<QPushButton*>("cmdGuardar")->isEnabled());
    EXPECT_TRUE(a->txtNombre->isReadOnly());
    a->txtNombre->setText("Transportes Tres");
    Boxes::Reset();
    EXPECT_FALSE(a->Save());
    EXPECT_EQ(Boxes::Last().text, "La empresa está en uso por Capturista. No se guardaron los cambios.");
    EXPECT_TRUE(held->Save());
    EXPECT_EQ(name(), "Transportes Uno");
    EXPECT_EQ(place(), "64010");
    closeAll();  // before the second session ends
}

// Every box shown since the last reset, one after the other.
QString shownTexts() {
    QStringList texts;
    for (const ShownBox& b : Boxes::Shown()) texts << b.text;
    return texts.join(" | ");
}

// The company that issues the CFDIs is deleted by no one and along no path: the list's
// "Eliminar" (a clerk's and an administrator's) and a window's "Suprimir" say why before
// any question (no answer would change it), and a
// statement typed into the database is refused by the database itself.
TEST_F(HostRecords, TheIssuingCompanyIsDeletedByNoOneAlongNoPath) {
    HostEngine capturista(path, 2, HostDatabase::LargeCatalogues::LeaveOut);
    const int own = engine->OwnedBusinessEntityID();
    ASSERT_GT(own, 0);
    sql("UPDATE orgBusinessEntity SET OfficialName='Transportes Uno', RowVersion=RowVersion+1 WHERE BusinessEntityID=?",
        {Variant(int32_t(own))});
    const QString why = QString("La empresa %1 («Transportes Uno») es la que emite los CFDI (sus datos se editan en "
                                "«Empresa»): no se elimina, porque sin ella no se podría hacer ni timbrar ningún "
                                "documento.")
                            .arg(own);
    const QString bySql = "La empresa es la que emite los CFDI: no se elimina, porque sin ella no se puede hacer ni "
                          "timbrar ningún documento.";
    auto fromList = [&](HostEngine& e) {
        HostWindow host(e);
        selectInList(host, "Empresas", own);
        EXPECT_EQ(host.SelectedRecordIDs(), QList<int>{own});
        Boxes::ScriptAnswer(vb::Yes);
        hostAction(host, "deleteRecords")->trigger();
        return shownTexts();
    };
    // A writer that claims the row as every versioned writer does: only the rule of the
    // issuing company is left to refuse.
    auto bySqlStatement = [&](const char* statement) {
        try {
            DataLayer& dl = *capturista.dataLayer();
            TransactionScope tx(dl);
            ClaimRow(dl, "orgBusinessEntity", own);
            dl.ExecuteNonQuery(statement, {Variant(int32_t(own))});
            tx.Commit();
        } catch (const RuntimeError& e) {
            return e.Description().section('\n', 0, 0);
        }
        return QString();
    };
    struct Case {
        const char* path;
        std::function<QString()> run;
        QString said;
    };
    const Case cases[] = {
        {"Eliminar en la lista, un capturista", [&] { return fromList(capturista); }, why},
        {"Eliminar en la lista, un administrador", [&] { return fromList(*engine); }, why},
        {"Suprimir en la ventana de Empresas",
         [&] {
             HostRecordWindow* w = openThrough(*engine, "BusinessEntity.clsMain", own);
             if (!w) return QString("no window");
             Boxes::ScriptAnswer(vb::Yes);
             engine->Delete(w);
             const QString said = shownTexts();
             closeAll();
             return said;
         },
         why},
        {"UPDATE ... SET DeletedOn",
         [&] { return bySqlStatement("UPDATE orgBusinessEntity SET DeletedOn=GetDate() WHERE BusinessEntityID=?"); },
         bySql},
        {"DELETE", [&] { return bySqlStatement("DELETE FROM orgBusinessEntity WHERE BusinessEntityID=?"); }, bySql},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        Boxes::Reset();
        EXPECT_EQ(c.run(), c.said);
        EXPECT_TRUE(column("orgBusinessEntity", "BusinessEntityID", own, "DeletedOn").isNull());
        EXPECT_EQ(column("orgBusinessEntity", "BusinessEntityID", own, "OfficialName").text(), "Transportes Uno");
        EXPECT_EQ(sessionOf("orgBusinessEntity", "BusinessEntityID", own), 0);
    }
    // Another company is deleted as before.
    Boxes::Reset();
    EXPECT_EQ(capturista.DeleteRecord("orgBusinessEntity", "BusinessEntityID", 20), QString());
    EXPECT_FALSE(column("orgBusinessEntity", "BusinessEntityID", 20, "DeletedOn").isNull());
}

// A record a window of this session has open is deleted neither from the host's list nor
// from another window of the session ("Suprimir"), whatever module it is of: the refusal names
// the record and the window, before any question. Once that window is closed, the list
// deletes the record as before.
TEST_F(HostRecords, ARecordOpenInAWindowOfThisSessionIsNotDeleted) {
    struct Case {
        QString list;  // the module's name in the host's list
        const char* table;
        const char* key;
        int id;
        QString window;  // the window's name in the refusal
        std::function<QWidget*()> open;
        bool secondWindow = true;  // a module's window is one per record: opened again, it comes forward
    };
    // The host's lists and the title of each one's window; products have no list of their own.
    const QMap<QString, QString> titles{
        {"Empresas", "Empresas"}, {"Contactos", "Contacto"}, {"Vehículos", "Vehículos"}, {"Documentos", "Documento"}};
    QList<Case> cases;
    for (const RecordCase& r : recordCases())
        if (titles.contains(r.window))
            cases << Case{r.window, r.table, r.key, r.id, titles.value(r.window),
                      [this, r]() -> QWidget* {
                          HostRecordWindow* w = r.open(*engine, r.id);
                          if (w) w->show();  // on screen, as the clerk has it
                          return w;
                      }};
    for (const ModuleCase* m : {&kTransport, &kEstrava}) {
        const int id = storeRecord(*m, "Abierta");
        ASSERT_GT(id, 0);
        cases << Case{m == &kTransport ? "Transporte" : "Ubicaciones", m->table, m->key, id,
                      m == &kTransport ? "Transporte" : "Ubicación",
                      [this, m, id]() -> QWidget* { return keep(openWindow(*engine, m->moduleId, id)); }, false};
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.list.toStdString());
        auto deleted = [&] { return !column(c.table, c.key, c.id, "DeletedOn").isNull(); };
        QPointer<QWidget> open = c.open();
        ASSERT_TRUE(open);
        const QString named = QString::fromUtf8("El registro %1 está abierto en una ventana de esta sesión («%2»): no se "
                                                "eliminó. Cierre esa ventana y vuelva a eliminarlo.")
                                  .arg(c.id)
                                  .arg(c.window);
        const QString other = QString::fromUtf8("El registro está abierto también en otra ventana de esta sesión («%1»): "
                                                "no se eliminó. Cierre esa ventana y vuelva a eliminarlo.")
                                  .arg(c.window);
        HostWindow host(*engine);
        selectInList(host, c.list, c.id);
        ASSERT_EQ(host.SelectedRecordIDs(), QList<int>{c.id});
        Boxes::Reset();
        Boxes::ScriptAnswer(vb::Yes);
        hostAction(host, "deleteRecords")->trigger();
        EXPECT_EQ(shownTexts(), named);
        EXPECT_FALSE(deleted());
        // A second window on the record is no way around the first.
        QPointer<QWidget> second = c.open();
        ASSERT_TRUE(second);
        EXPECT_EQ(second != open, c.secondWindow);
        if (c.secondWindow) {
            Boxes::Reset();
            Boxes::ScriptAnswer(vb::Yes);
            engine->Delete(second);
            EXPECT_EQ(shownTexts(), other);
            EXPECT_FALSE(deleted());
            EXPECT_TRUE(second->close());
        }
        // Closed as the clerk closes it, the record goes.
        EXPECT_TRUE(open->close());
        selectInList(host, c.list, c.id);
        Boxes::Reset();
        Boxes::ScriptAnswer(vb::Yes);
        hostAction(host, "deleteRecords")->trigger();
        EXPECT_TRUE(deleted()) << shownTexts().toStdString();
        closeAll();
    }
}
