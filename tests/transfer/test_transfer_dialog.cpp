// The transfer dialog: its presets, its OK checks in their order, and what it returns.
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QTimeEdit>

#include "TimeZone.h"
#include "TransferFixture.h"
#include "frmTrasladoAutotransporte.h"

namespace transfer_test {

// Fixture for the transfer dialog. It registers a driver, a truck (type 1) and a trailer (type 2),
// and fixes the dialog's clock at 2024-03-10 10:45:20.
class TransferDialog : public TransferTest {
protected:
    void SetUp() override {
        TransferTest::SetUp();
        chofer = driver("Ana", "Ruiz");
        truck = vehicle("Camión 1", 1, "ABC-12");
        trailer = vehicle("Caja 1", 2, "REM-1");
        setNow(corvane::CivilDateTime(QDate(2024, 3, 10), QTime(10, 45, 20)));
    }
    void TearDown() override {
        frmTrasladoAutotransporte::SetClock(nullptr);
        frmTrasladoAutotransporte::SetModalRunner(nullptr);
        TransferTest::TearDown();
    }
    // Keeps the time in a member that the installed clock returns. The lambda captures this, so
    // TearDown clears the clock.
    void setNow(const QDateTime& t) {
        now = t;
        frmTrasladoAutotransporte::SetClock([this] { return now; });
    }
    // Shows the dialog with the presets and lets act drive it.
    void show(frmTrasladoAutotransporte& f, const std::function<void(frmTrasladoAutotransporte&)>& act) {
        frmTrasladoAutotransporte::SetModalRunner(act);
        f.ShowModal();
    }
    // Each click toggles the waybill box. It starts unchecked, so a single click turns it on.
    static void check(frmTrasladoAutotransporte& f) { f.chkEmitirCCP->click(); }
    // The dialog at `when`, with the driver, the truck and 12 km, the waybill asked for:
    // change alters it, then "Aceptar".
    void submit(frmTrasladoAutotransporte& f, const QDateTime& when,
                const std::function<void(frmTrasladoAutotransporte&)>& change) {
        corvane::Boxes::Reset();
        setNow(when);
        f.ContactID = chofer;
        f.VehicleID = truck;
        f.DistanciaRecorrida = 12;
        show(f, [&](frmTrasladoAutotransporte& d) {
            check(d);
            change(d);
            d.cmdOK->click();
        });
    }
    static void choose(QComboBox* c, int32_t id) { c->setCurrentIndex(c->findData(id)); }
    static void at(QDateEdit* d, QTimeEdit* t, const QDateTime& when) {
        d->setDate(when.date());
        t->setTime(when.time());
    }

    int32_t chofer = 0, truck = 0, trailer = 0;
    QDateTime now;
};

// The departure offered is the next full hour after now, and the arrival the hour after that. For
// example, 22:10 gives 23:00 with arrival 00:00 the next day, and 23:30 gives 00:00 and 01:00 the
// next day. The preset distance is shown as "35.5". A runner that does not press OK leaves the
// dialog cancelled.
TEST_F(TransferDialog, ProposesTheNextFullHourAndTheOneAfter) {
    struct Case { QTime now; QDateTime departure, arrival; };
    const QDate d(2024, 3, 10), next(2024, 3, 11);
    const Case cases[] = {
        {QTime(10, 45), corvane::CivilDateTime(d, QTime(11, 0)), corvane::CivilDateTime(d, QTime(12, 0))},
        {QTime(22, 10), corvane::CivilDateTime(d, QTime(23, 0)), corvane::CivilDateTime(next, QTime(0, 0))},
        {QTime(23, 30), corvane::CivilDateTime(next, QTime(0, 0)), corvane::CivilDateTime(next, QTime(1, 0))},
    };
    for (const Case& c : cases) {
        setNow(corvane::CivilDateTime(d, c.now));
        frmTrasladoAutotransporte f;
        f.DistanciaRecorrida = 35.5;
        show(f, [](frmTrasladoAutotransporte&) {});
        EXPECT_EQ(corvane::CivilDateTime(f.dtpFechaSalida->date(), f.dtpHoraSalida->time()), c.departure);
        EXPECT_EQ(corvane::CivilDateTime(f.dtpFechaLlegada->date(), f.dtpHoraLlegada->time()), c.arrival);
        EXPECT_EQ(f.txtDistanciaRecorrida->text(), "35.5");
        EXPECT_TRUE(f.Cancelled);
    }
}

TEST_F(TransferDialog, WithoutTheWaybillOkReturnsAtOnce) {
    frmTrasladoAutotransporte f;
    // An id that is not in the list leaves the combo with index -1, and the dialog returns 0.
    f.ContactID = 4242;  // not in the list: nothing selected
    f.VehicleID = truck;
    show(f, [](frmTrasladoAutotransporte& d) {
        EXPECT_FALSE(d.cboContact->isEnabled());
        EXPECT_EQ(d.cboContact->currentIndex(), -1);
        // A distance of 0 passes because, with the waybill box off, OK runs no checks.
        d.txtDistanciaRecorrida->setText("0");
        d.cmdOK->click();
    });
    EXPECT_FALSE(f.Cancelled);
    EXPECT_FALSE(f.EmitirCCP);
    EXPECT_TRUE(f.TimbrarDeInmediato);
    EXPECT_EQ(f.ContactID, 0);
    EXPECT_EQ(f.VehicleID, truck);
    EXPECT_EQ(f.RemolqueVehicleID1, 0);
    EXPECT_EQ(f.RemolqueVehicleID2, 0);
    // No departure is returned without the waybill.
    EXPECT_FALSE(f.FechaHoraSalida.isValid());
    EXPECT_TRUE(corvane::Boxes::Shown().isEmpty());
}

// Each case with two faults expects only the first one's box. This shows the order of the checks:
// departure, arrival, driver, vehicle, then distance. The date and distance checks use the title
// "Validación", and the driver and vehicle checks use "Transporte".
TEST_F(TransferDialog, OkChecksInOrder) {
    const QDateTime current = corvane::CivilDateTime(QDate(2024, 3, 10), QTime(10, 45));
    struct Case {
        const char* name;
        std::function<void(frmTrasladoAutotransporte&, int32_t truck)> change;
        QString message;  // empty: accepted
        QString title;
    };
    // The title shared by the date and distance checks.
    const QString v = QString::fromUtf8("Validación");
    const Case cases[] = {
        {"all set", [](auto&, int32_t) {}, "", ""},
        {"departure in the current minute",
         [&](auto& f, int32_t) { at(f.dtpFechaSalida, f.dtpHoraSalida, current); }, "", ""},
        {"departure a minute ago, and no driver",
         [&](auto& f, int32_t) {
             at(f.dtpFechaSalida, f.dtpHoraSalida, current.addSecs(-60));
             f.cboContact->setCurrentIndex(-1);
         },
         "La fecha de la salida no puede ser antes de hoy a esta hora", v},
        {"arrival equal to departure",
         [&](auto& f, int32_t) { at(f.dtpFechaLlegada, f.dtpHoraLlegada, corvane::CivilDateTime(f.dtpFechaSalida->date(), f.dtpHoraSalida->time())); },
         "", ""},
        {"arrival a minute before departure, and distance 0",
         [&](auto& f, int32_t) {
             at(f.dtpFechaLlegada, f.dtpHoraLlegada,
                corvane::CivilDateTime(f.dtpFechaSalida->date(), f.dtpHoraSalida->time()).addSecs(-60));
             f.txtDistanciaRecorrida->setText("0");
         },
         "La fecha/hora de llegada no puede ser antes de la fecha/hora de salida", v},
        {"no driver, and no vehicle",
         [](auto& f, int32_t) {
             f.cboContact->setCurrentIndex(-1);
             f.cboVehicle->setCurrentIndex(-1);
         },
         "Tiene que asignar un chofer", "Transporte"},
        {"no driver registered at all",
         [](auto& f, int32_t) { f.cboContact->clear(); },
         QString::fromUtf8("Tiene que asignar un chofer. No hay ningún chofer registrado: los choferes son los contactos "
                           "marcados como «Chofer de la empresa» en «Contactos»."),
         "Transporte"},
        {"no vehicle", [](auto& f, int32_t) { f.cboVehicle->setCurrentIndex(-1); },
         QString::fromUtf8("Tiene que asignar un vehículo"), "Transporte"},
        {"distance 0", [](auto& f, int32_t) { f.txtDistanciaRecorrida->setText("0"); },
         "La distancia recorrida no puede ser 0", v},
        {"distance that is no number", [](auto& f, int32_t) { f.txtDistanciaRecorrida->setText("km"); },
         QString::fromUtf8("El valor «km» de «Distancia recorrida» no es un número válido."), v},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        frmTrasladoAutotransporte f;
        // The clock reads 10:45:50. A departure at 10:45:00 passes because it is in the current
        // minute, while 10:44 fails.
        submit(f, corvane::CivilDateTime(QDate(2024, 3, 10), QTime(10, 45, 50)),
               [&](frmTrasladoAutotransporte& d) { c.change(d, truck); });
        if (c.message.isEmpty()) {
            EXPECT_FALSE(f.Cancelled);
            EXPECT_TRUE(corvane::Boxes::Shown().isEmpty()) << boxTexts().join('\n').toStdString();
            EXPECT_TRUE(f.EmitirCCP);
            EXPECT_EQ(f.ContactID, chofer);
            EXPECT_EQ(f.VehicleID, truck);
            EXPECT_DOUBLE_EQ(f.DistanciaRecorrida, 12);
            // When accepted, the returned departure equals what the pickers show.
            EXPECT_EQ(f.FechaHoraSalida, corvane::CivilDateTime(f.dtpFechaSalida->date(), f.dtpHoraSalida->time()));
        } else {
            EXPECT_TRUE(f.Cancelled);
            ASSERT_EQ(corvane::Boxes::Shown().size(), 1) << boxTexts().join('\n').toStdString();
            EXPECT_EQ(corvane::Boxes::Last().text, c.message);
            EXPECT_EQ(corvane::Boxes::Last().title, c.title);
        }
    }
}

// "Not before now" compares wall clocks: a departure in the hour a zone's clocks skip is a
// time like any other, kept as typed, whatever this computer's zone.
TEST_F(TransferDialog, ADepartureInTheHourTheClocksSkipIsComparedAndKeptAsTyped) {
    using corvane::CivilDateTime;
    // The first two cases put a departure inside an hour the zone's clocks skip, and it is
    // accepted and kept as typed. The third case is rejected: on the wall clock, 2:15 is before
    // 3:10.
    const struct {
        const char* zone;
        QDateTime now, departure, arrival;
        bool accepted;
    } cases[] = {
        {"America/Tijuana", CivilDateTime(QDate(2022, 3, 13), QTime(1, 50)), CivilDateTime(QDate(2022, 3, 13), QTime(2, 15)),
         CivilDateTime(QDate(2022, 3, 13), QTime(2, 40)), true},
        {"America/Mexico_City", CivilDateTime(QDate(2022, 4, 3), QTime(1, 50)),
         CivilDateTime(QDate(2022, 4, 3), QTime(2, 30)), CivilDateTime(QDate(2022, 4, 3), QTime(4, 0)), true},
        {"America/Tijuana", CivilDateTime(QDate(2022, 3, 13), QTime(3, 10)), CivilDateTime(QDate(2022, 3, 13), QTime(2, 15)),
         CivilDateTime(QDate(2022, 3, 13), QTime(4, 0)), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.zone + (" " + c.departure.toString(Qt::ISODate).toStdString()));
        // Holds the named zone for the body of each case.
        const testsupport::TimeZone zone(c.zone);
        frmTrasladoAutotransporte f;
        submit(f, c.now, [&](frmTrasladoAutotransporte& d) {
            at(d.dtpFechaSalida, d.dtpHoraSalida, c.departure);
            at(d.dtpFechaLlegada, d.dtpHoraLlegada, c.arrival);
        });
        if (c.accepted) {
            EXPECT_TRUE(corvane::Boxes::Shown().isEmpty()) << boxTexts().join('\n').toStdString();
            EXPECT_EQ(f.FechaHoraSalida, c.departure);
            EXPECT_EQ(f.FechaHoraLlegada, c.arrival);
        } else {
            ASSERT_EQ(corvane::Boxes::Shown().size(), 1);
            EXPECT_EQ(corvane::Boxes::Last().text, "La fecha de la salida no puede ser antes de hoy a esta hora");
        }
        EXPECT_EQ(f.Cancelled, !c.accepted);
    }
}

// Index 0 of each trailer combo is the empty entry, with data 0, and the trailer is at index 1. A
// combo left untouched also returns 0. OK is pressed without the waybill box, and the trailers are
// returned all the same.
TEST_F(TransferDialog, TrailersByTheirSlot) {
    struct Case { int slot1; int slot2; int32_t want1; int32_t want2; };
    // -1 untouched, 0 the empty entry, 1 the trailer.
    for (const Case& c : {Case{-1, -1, 0, 0}, Case{0, 0, 0, 0}, Case{-1, 1, 0, trailer}, Case{1, 0, trailer, 0}}) {
        frmTrasladoAutotransporte f;
        show(f, [&](frmTrasladoAutotransporte& d) {
            EXPECT_EQ(d.cboRemolque1->itemText(0), "");
            EXPECT_EQ(d.cboRemolque1->itemData(0).toInt(), 0);
            if (c.slot1 >= 0) d.cboRemolque1->setCurrentIndex(c.slot1);
            if (c.slot2 >= 0) d.cboRemolque2->setCurrentIndex(c.slot2);
            d.cmdOK->click();
        });
        EXPECT_EQ(f.RemolqueVehicleID1, c.want1);
        EXPECT_EQ(f.RemolqueVehicleID2, c.want2);
    }
}

// The controls are enabled only while the waybill box is checked. The first click enables them,
// the second disables them again, and Cancel leaves the dialog cancelled.
TEST_F(TransferDialog, CancelAndTheWaybillBoxTurnTheControlsOnAndOff) {
    frmTrasladoAutotransporte f;
    show(f, [](frmTrasladoAutotransporte& d) {
        d.chkEmitirCCP->click();
        for (QWidget* w : std::initializer_list<QWidget*>{d.dtpFechaSalida, d.dtpHoraLlegada, d.cboContact, d.cboRemolque2,
                                                          d.txtDistanciaRecorrida})
            EXPECT_TRUE(w->isEnabled());
        d.chkEmitirCCP->click();
        EXPECT_FALSE(d.cboVehicle->isEnabled());
        EXPECT_FALSE(d.dtpHoraSalida->isEnabled());
        d.cmdCancel->click();
    });
    EXPECT_TRUE(f.Cancelled);
}

}  // namespace transfer_test
