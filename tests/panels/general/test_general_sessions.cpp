// Two sessions on one database file: the in-use mark tells them apart, a save never
// brings back a line another session deleted, a file that another process is writing
// is reported in Spanish, and no box waits while a save holds the database.
#include <QSysInfo>
#include <functional>

#include "GeneralFixture.h"
#include "clsCartaPorte.h"

namespace generaltest {
namespace {

using corvane::Variant;
using transport::ucGeneral;

class Sessions : public GeneralTest {
protected:
    // A stored waybill with a location, two goods lines and a figure.
    int32_t storedWaybill() {
        transport::frmMain* w = open();
        transport::clsCartaPorte& doc = *w->ucGeneral->CartaPorte;
        auto origin = doc.Ubicaciones()->Add("IDNew");
        origin->TipoUbicacion = "Origen";
        origin->UbicacionNombre = "Bodega";
        for (const char* what : {"Cajas", "Tubos"}) {
            auto m = doc.Mercancias()->Add("IDNew");
            m->Descripcion = what;
            m->Cantidad = 1;
        }
        auto f = doc.FigurasTransporte()->Add("IDNew");
        f->TipoFigura = "01";
        f->NombreFigura = "Juan Pérez";
        EXPECT_TRUE(engine.Save(w));
        const int32_t id = w->ID;
        delete w;
        return id;
    }
    Variant mark(int32_t id, const QString& column) {
        return dl().Dlookup(column, "docTransport", "TransportID=?", {Variant(id)});
    }
    int32_t lineId(const QString& table, const QString& key, int32_t transport, int nth = 0) {
        return dl().ExecuteScalar("SELECT " + key + " FROM " + table + " WHERE TransportID=? ORDER BY " + key +
                                      " LIMIT 1 OFFSET " + QString::number(nth),
                                  {Variant(transport)})
            .toLong();
    }
    // Every row of the waybill's tables, to see that a refused save wrote nothing.
    QString rows() {
        QString out;
        for (const char* t : {"docTransport", "docTransportUbicacion", "docTransportMercancia", "docTransportFigura"}) {
            corvane::RecordsetPtr rs = dl().GetRecordset(QString("SELECT * FROM ") + t + " ORDER BY 1");
            for (; !rs->Eof(); rs->MoveNext())
                for (const QString& c : rs->FieldNames()) out += c + "=" + rs->Value(c).text() + "|";
            dl().Dispose(rs);
        }
        return out;
    }
};

// Who holds a record decides whether this session's window may edit it.
TEST_F(Sessions, TheInUseMarkTellsSessionsApart) {
    const int32_t id = storedWaybill();
    sql("INSERT INTO engUser (UserID, UserName, GroupID) VALUES (2, 'Capturista', 1)");
    struct Case {
        const char* what;
        std::function<void()> holdFirst;  // how the record is held when this window opens
        QString message;                  // empty: the window edits it
    };
    std::unique_ptr<corvane::HostEngine> other;
    auto heldBy = [&](int user) {
        other = std::make_unique<corvane::HostEngine>(dl().path(), user);
        sql("UPDATE docTransport SET UserID=?, UserSessionID=? WHERE TransportID=?",
            {Variant(int32_t(user)), Variant(int32_t(other->SessionID())), Variant(id)});
    };
    const Case cases[] = {
        {"the same user's other session", [&] { heldBy(1); },
         "El registro está abierto en otra sesión de Administrador. Se abrirá sólo para consulta."},
        {"another user", [&] { heldBy(2); }, "El registro está en uso por Capturista. Se abrirá sólo para consulta."},
        {"a session that has ended", [&] { heldBy(1); other.reset(); }, ""},
        {"a session whose process is gone",
         [&] {
             sql("INSERT INTO engSession (UserID, ProcessID, HostName) VALUES (1, 2147480000, ?)",
                 {Variant(QSysInfo::machineHostName())});
             sql("UPDATE docTransport SET UserID=1, UserSessionID=last_insert_rowid() WHERE TransportID=?", {Variant(id)});
         },
         ""},
        {"this user, marked without a session", [&] { sql("UPDATE docTransport SET UserID=1 WHERE TransportID=?", {Variant(id)}); },
         ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        sql("UPDATE docTransport SET UserID=Null, UserSessionID=Null");
        c.holdFirst();
        const Variant holder = mark(id, "UserID"), session = mark(id, "UserSessionID");
        corvane::Boxes::Reset();
        transport::frmMain* w = open(id);
        if (c.message.isEmpty()) {
            EXPECT_TRUE(w->AllowEdit);
            EXPECT_TRUE(corvane::Boxes::Shown().isEmpty());
            EXPECT_EQ(mark(id, "UserSessionID").toLong(), engine.SessionID());
        } else {
            EXPECT_FALSE(w->AllowEdit);
            EXPECT_TRUE(w->DocBloqueado());
            EXPECT_EQ(corvane::Boxes::Last().text, c.message);
            // Neither this window's close nor this session's first window takes the mark away.
            EXPECT_TRUE(w->CloseWindow());
            w = nullptr;
            transport::Module().ReleaseSessionMarks();
            EXPECT_EQ(mark(id, "UserID"), holder);
            EXPECT_EQ(mark(id, "UserSessionID"), session);
        }
        delete w;
        other.reset();
        flush();
    }
}

// A line this window loaded that another session deleted meanwhile: the save stops with a
// message and writes nothing, and the line stays deleted.
TEST_F(Sessions, ASaveNeverBringsBackALineAnotherSessionDeleted) {
    const int32_t id = storedWaybill();
    struct Case {
        const char* table;
        const char* key;
        int nth;
    };
    const Case cases[] = {
        {"docTransportMercancia", "TransportMercanciaID", 1},
        {"docTransportUbicacion", "TransportUbicacionID", 0},
        {"docTransportFigura", "TransportFiguraID", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.table);
        transport::frmMain* w = open(id);
        transport::clsCartaPorte& doc = *w->ucGeneral->CartaPorte;
        doc.Mercancias()->Item(1)->Cantidad = 7;  // an edit of this session
        const int32_t gone = lineId(c.table, c.key, id, c.nth);
        ASSERT_GT(gone, 0);
        sql(QString("DELETE FROM ") + c.table + " WHERE " + c.key + "=?", {Variant(gone)});  // the other session's save
        const QString before = rows();
        corvane::Boxes::Reset();
        EXPECT_FALSE(engine.Save(w));
        ASSERT_EQ(corvane::Boxes::Shown().size(), 1) << titles().join(", ").toStdString();
        EXPECT_TRUE(corvane::Boxes::Last().text.startsWith("Otra sesión borró un renglón de este documento (" +
                                                           QString(c.table) + " " + QString::number(gone) + ")"))
            << corvane::Boxes::Last().text.toStdString();
        EXPECT_EQ(rows(), before);
        delete w;
        flush();
    }
}

// While another process writes, a save waits and then says so in Spanish; nothing is saved,
// and the next save, once the file is free, goes through.
TEST_F(Sessions, ASaveWhileAnotherProcessWritesSaysSoAndSavesNothing) {
    dl().ExecuteNonQuery("PRAGMA busy_timeout = 200");  // the test does not wait the full time
    corvane::DataLayer otherProcess(dl().path());
    transport::frmMain* w = open();
    w->ucGeneral->txtDescripcion->setText("Viaje a Monterrey");
    otherProcess.BeginTrans();
    corvane::Boxes::Reset();
    EXPECT_FALSE(engine.Save(w));
    ASSERT_EQ(corvane::Boxes::Shown().size(), 1);
    EXPECT_EQ(corvane::Boxes::Last().text, "No se pudo guardar el registro: " + corvane::kBusyMessage);
    EXPECT_EQ(w->ID, 0);
    otherProcess.RollbackTrans();
    EXPECT_EQ(dl().ExecuteScalar("SELECT COUNT(*) FROM docTransport").toLong(), 0);
    EXPECT_TRUE(engine.Save(w));
    EXPECT_EQ(dl().ExecuteScalar("SELECT COUNT(*) FROM docTransport").toLong(), 1);
    // The new record is in use by this window, marked with this session.
    EXPECT_EQ(mark(w->ID, "UserID").toLong(), 1);
    EXPECT_EQ(mark(w->ID, "UserSessionID").toLong(), engine.SessionID());
}

// A save that fails inside its transaction raises its box there; the box reaches the
// screen only once the transaction has ended, so no other process waits on a person.
TEST_F(Sessions, NoBoxWaitsWhileASaveHoldsTheDatabase) {
    sql("CREATE TRIGGER noGoods BEFORE INSERT ON docTransportMercancia BEGIN SELECT RAISE(ABORT, 'sin mercancías'); END");
    transport::frmMain* w = open();
    w->ucGeneral->CartaPorte->Mercancias()->Add("IDNew")->Descripcion = "Cajas";
    QList<int> openOnScreen;
    struct Screen {
        explicit Screen(QList<int>* seen) {
            corvane::Boxes::SetInteractive(true);
            corvane::Boxes::SetPresenter([seen](const corvane::ShownBox&) {
                *seen << corvane::DataLayer::OpenWriteTransactions();
                return int(corvane::vb::OK);
            });
        }
        ~Screen() {
            corvane::Boxes::SetInteractive(false);
            corvane::Boxes::SetPresenter(nullptr);
        }
    } screen(&openOnScreen);
    corvane::Boxes::Reset();
    EXPECT_FALSE(engine.Save(w));
    flush();
    EXPECT_TRUE(titles().contains("Mercancia.Save")) << titles().join(", ").toStdString();
    EXPECT_EQ(openOnScreen.size(), corvane::Boxes::Shown().size());
    EXPECT_EQ(openOnScreen, QList<int>(openOnScreen.size(), 0));
}

}  // namespace
}  // namespace generaltest
