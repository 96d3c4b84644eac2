// A stored waybill reopened and saved with nothing changed writes nothing, by whichever
// command saves it: its rows, its parts' rows and its extra fields stay as stored, its version
// too, so that another session that read it before still saves over it. What was changed
// (in the goods dialog beyond the grid's columns, too) is still stored.
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTimer>

#include "Dispatcher.h"
#include "StampingFixture.h"
#include "frmMercancia.h"
#include "ucExtraFields.h"

using namespace stamptest;

namespace {

class UnchangedSaves : public StampingTest {
protected:
    UnchangedSaves() {
        // A text extra field of the waybills; the stored waybill has no row of extra values.
        sql("INSERT INTO engModuleExtraField (ModuleID, FieldOrder, FieldName, Label, ControlTypeID, DataTypeID, "
            "DataSize, FieldMandatory) VALUES (1, 1, 'Placa', 'Placa', 1, 1, 20, 0)");
        sql("CREATE TABLE IF NOT EXISTS docTransportExt (IDExtra int NOT NULL, Placa TEXT)");
    }

    // Every stored row of the waybill's tables (its parts and extra values among them), of
    // the addresses and of the documents; the in-use mark only when asked.
    QString rows(bool withMark = true) {
        QStringList tables;
        corvane::RecordsetPtr names = dl().GetRecordset(
            "SELECT name FROM sqlite_master WHERE type='table' AND (name LIKE 'docTransport%' OR name IN "
            "('orgAddress', 'orgAddressDetail', 'docDocument', 'docDocumentItem')) ORDER BY name");
        for (; !names->Eof(); names->MoveNext()) tables << names->Value("name").text();
        dl().Dispose(names);
        QString out;
        for (const QString& t : tables) {
            out += "\n[" + t + "]";
            corvane::RecordsetPtr rs = dl().GetRecordset("SELECT * FROM [" + t + "] ORDER BY 1");
            for (; !rs->Eof(); rs->MoveNext()) {
                out += "\n";
                for (const QString& c : rs->FieldNames())
                    if (withMark || (c != "UserID" && c != "UserSessionID")) out += c + "=" + rs->Value(c).text() + "|";
            }
            dl().Dispose(rs);
        }
        return out;
    }
    int32_t storedWaybill() {
        auto doc = completeWaybill();
        EXPECT_TRUE(doc->Save());
        EXPECT_EQ(scalar("SELECT COUNT(*) FROM docTransportExt").toLong(), 0);
        return doc->TransportID;
    }
    qint64 version(int32_t id) {
        return scalar("SELECT RowVersion FROM docTransport WHERE TransportID=?", {Variant(id)}).toLong();
    }
    // Another session that read the waybill at `read` writes it now: its claim is refused only
    // when the waybill was written since. Nothing of it is kept.
    QString otherSessionWrites(int32_t id, qint64 read) {
        corvane::HostEngine other(dl().path(), 1);
        corvane::DataLayer& odl = *other.dataLayer();
        QString refused;
        try {
            corvane::TransactionScope tx(odl);
            corvane::ClaimRow(odl, "docTransport", id, read);
        } catch (const std::exception& e) {
            refused = QString::fromUtf8(e.what());
        }
        transport::SetEngine(&engine);
        return refused;
    }
    static void answerGoods(std::function<void(transport::frmMercancia*)> edit) {
        QTimer::singleShot(0, [edit] {
            transport::frmMercancia* d = transport::frmMercancia::Current();
            ASSERT_TRUE(d);
            edit(d);
            d->cmdOK->click();
            // A dialog that refused its "Aceptar" is not left waiting.
            if (d->isVisible()) {
                ADD_FAILURE() << corvane::Boxes::Last().text.toStdString();
                d->cmdCancel->click();
            }
        });
    }
};

}  // namespace

// "Guardar" (once, twice, after every panel was looked at), "Guardar y Nuevo", "Guardar y
// Cerrar" and "Copiar a nuevo" of a waybill just reopened: no row moves, the version stays,
// no row of empty extra values is added, and the session that read it before still saves.
// Closed, the window leaves the in-use mark as it found it.
TEST_F(UnchangedSaves, AnUnchangedWaybillWritesNothingWhicheverCommandSavesIt) {
    const int32_t id = storedWaybill();
    const QStringList panels = {"ucGeneral",        "ucUbicaciones",        "ucFigurasTransporte",
                                "ucAutotransporte", "ucTransporteMaritimo", "ucTransporteAereo",
                                "ucTransporteFerroviario", "ucExtraFields", "ucSummary"};
    const struct {
        const char* what;
        QStringList commands;
        bool everyPanel;
    } cases[] = {
        {"Guardar", {"Save"}, false},
        {"Guardar twice", {"Save", "Save"}, false},
        {"Guardar after every panel was shown", {"Save"}, true},
        {"Guardar y Cerrar", {"SaveAndClose"}, true},
        {"Copiar a nuevo", {"CopyToNewItem"}, false},
        {"Copiar a nuevo after every panel was shown", {"CopyToNewItem"}, true},
        // The window goes on to a new waybill: the original is free, as when it closes.
        {"Guardar y Nuevo", {"SaveAndNew"}, false},
        {"Guardar y Nuevo after every panel was shown", {"SaveAndNew"}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QString before = rows(), beforeButMark = rows(false);
        const qint64 read = version(id);
        corvane::Boxes::Reset();
        QPointer<transport::frmMain> w = open(id);
        ASSERT_TRUE(w->AllowEdit);
        if (c.everyPanel)
            for (const QString& p : panels) engine.ShowPanel(w, p);
        flush();
        for (const QString& command : c.commands) transport::ExecuteCommand(w, command);
        flush();
        EXPECT_TRUE(corvane::Boxes::Shown().isEmpty()) << corvane::Boxes::Last().text.toStdString();
        // The rows as they were, but the mark this window took when it opened; a window gone
        // on to a new waybill or a copy holds it no more.
        EXPECT_EQ(rows(false), beforeButMark);
        if (w && w->ID == 0) EXPECT_TRUE(scalar("SELECT UserID FROM docTransport WHERE TransportID=?", {Variant(id)}).isNull());
        EXPECT_EQ(version(id), read);
        if (w) {
            // A copy is a new waybill not saved: the clerk closes it without saving it.
            if (w->ID == 0) corvane::Boxes::ScriptAnswer(corvane::vb::No);
            w->CloseWindow();
            delete w;
        }
        flush();
        EXPECT_EQ(rows(), before);
        EXPECT_EQ(otherSessionWrites(id, read), QString());
    }
}

// Rows compared while the window is still open: the mark is the window's, the rest as stored.
TEST_F(UnchangedSaves, WhileTheWindowIsOpenItsRowsAreAsStoredButTheMark) {
    const int32_t id = storedWaybill();
    const QString before = rows(false);
    transport::frmMain* w = open(id);
    transport::ExecuteCommand(w, "Save");
    EXPECT_EQ(rows(false), before);
    EXPECT_EQ(scalar("SELECT UserSessionID FROM docTransport WHERE TransportID=?", {Variant(id)}).toLong(),
              engine.SessionID());
    // The copy lets the original go: its mark is freed, nothing else of it written.
    transport::ExecuteCommand(w, "CopyToNewItem");
    EXPECT_EQ(rows(false), before);
    EXPECT_TRUE(scalar("SELECT UserID FROM docTransport WHERE TransportID=?", {Variant(id)}).isNull());
    EXPECT_EQ(w->CopyOfID, id);
    // The copy is a new waybill: its first save writes it, with the original's extra values.
    ASSERT_TRUE(engine.Save(w)) << corvane::Boxes::Last().text.toStdString();
    EXPECT_GT(w->ID, id);
    delete w;
}

// What was changed is written, and only that: an edit in the goods dialog that no grid column
// shows, a typed extra value, a description typed while the extra values stay as stored (no
// row of empty values for them). Each moves the version once.
TEST_F(UnchangedSaves, WhatWasChangedIsStoredAndNothingElse) {
    const int32_t id = storedWaybill();
    const struct {
        const char* what;
        std::function<void(transport::frmMain*)> edit;
        const char* check;  // a query whose answer is the stored value
        const char* expected;
        int extraRows;
    } cases[] = {
        {"a goods line's value, in the dialog",
         [](transport::frmMain* w) {
             transport::Engine()->ShowPanel(w, "ucGeneral");
             answerGoods([](transport::frmMercancia* d) { d->txtValorMercancia->setText("4321"); });
             w->ucGeneral->jgdItems->DoubleClick(1);
         },
         "SELECT ValorMercancia FROM docTransportMercancia WHERE TransportID=? ORDER BY TransportMercanciaID LIMIT 1",
         "4321", 0},
        {"the description, the extra fields shown and left as stored",
         [](transport::frmMain* w) {
             transport::Engine()->ShowPanel(w, "ucExtraFields");
             transport::Engine()->ShowPanel(w, "ucGeneral");
             w->ucGeneral->txtDescripcion->setText("Entrega a Monterrey");
         },
         "SELECT TransportDescription FROM docTransport WHERE TransportID=?", "Entrega a Monterrey", 0},
        {"an extra value typed",
         [](transport::frmMain* w) {
             transport::Engine()->ShowPanel(w, "ucExtraFields");
             auto* placa = qobject_cast<QPlainTextEdit*>(
                 static_cast<transport::ucExtraFields*>(w->ucExtraFields)->InputOf("Placa"));
             ASSERT_TRUE(placa);
             placa->setPlainText("ABC-123");
         },
         "SELECT Placa FROM docTransportExt WHERE IDExtra=?", "ABC-123", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const qint64 read = version(id);
        corvane::Boxes::Reset();
        transport::frmMain* w = open(id);
        flush();
        c.edit(w);
        flush();
        transport::ExecuteCommand(w, "Save");
        EXPECT_TRUE(corvane::Boxes::Shown().isEmpty()) << corvane::Boxes::Last().text.toStdString();
        EXPECT_EQ(scalar(c.check, {Variant(id)}).text(), c.expected);
        EXPECT_EQ(version(id), read + 1);
        EXPECT_EQ(scalar("SELECT COUNT(*) FROM docTransportExt").toLong(), c.extraRows);
        w->CloseWindow();
        delete w;
        flush();
    }
}
