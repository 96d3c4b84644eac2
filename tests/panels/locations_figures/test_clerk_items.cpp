// What a clerk meets in the waybill window and its dialogs: "Guardar & Nuevo" leaves a
// new waybill that closes untouched without a question, the location's date and time
// take the digits typed into them, the figure dialog names where its party comes from,
// and a stamped waybill's boxes look read-only.
#include <QDateEdit>
#include <QTest>
#include <QTimeEdit>

#include "Dispatcher.h"
#include "EditorsFixture.h"

using namespace editorstest;
using transport::frmFiguraTransporte;
using transport::frmMain;
using transport::frmUbicacion;

namespace {

class ClerkItems : public EditorsTest {
protected:
    // A stored waybill with a description, open in its window.
    frmMain* storedWaybill(const QString& description) {
        frmMain* w = open();
        w->ucGeneral->txtDescripcion->setText(description);
        EXPECT_TRUE(engine.Save(w));
        const int32_t id = w->ID;
        delete w;
        return open(id);
    }
    // A new road waybill with one location (`u`), its locations panel shown.
    transport::ucUbicaciones* roadLocation(std::shared_ptr<transport::clsUbicacion>& u) {
        frmMain* w = open();
        w->ucGeneral->CartaPorte->Autotransporte = true;
        u = w->ucGeneral->CartaPorte->Ubicaciones()->Add("IDNew");
        u->UbicacionID = 1;
        u->BusinessEntityID = 10;
        u->TipoTransporteID = 1;
        return showPanel(w, static_cast<transport::ucUbicaciones*>(w->ucUbicaciones));
    }
    // A click into the part of a date or time box that shows the character at `at`.
    static void clickPart(QDateTimeEdit* box, int at) {
        auto* edit = box->findChild<QLineEdit*>();
        ASSERT_TRUE(edit);
        const QFontMetrics fm(edit->font());
        const QString text = edit->text();
        const int x = 3 + edit->textMargins().left() + fm.horizontalAdvance(text.left(at)) +
                      fm.horizontalAdvance(text.at(at)) / 2;
        QTest::mouseClick(edit, Qt::LeftButton, {}, QPoint(x, edit->height() / 2));
    }
};

}  // namespace

TEST_F(ClerkItems, SaveAndNewLeavesAnUntouchedNewWaybill) {
    struct Case {
        const char* what;
        std::function<frmMain*()> window;
        QString caption;  // before "Guardar & Nuevo"
    };
    const Case cases[] = {
        {"a stored waybill", [&] { return storedWaybill("Segundo viaje"); }, "Transporte - Segundo viaje"},
        {"a copy of it",
         [&] {
             frmMain* w = storedWaybill("Segundo viaje");
             transport::ExecuteCommand(w, "CopyToNewItem");
             w->ucGeneral->txtDescripcion->setText("Segundo viaje (copia)");
             return w;
         },
         "Nuevo Transporte"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        frmMain* w = c.window();
        ASSERT_EQ(w->windowTitle(), c.caption);
        ASSERT_TRUE(engine.SaveAndNew(w));
        EXPECT_EQ(w->ID, 0);
        EXPECT_EQ(w->CopyOfID, 0);
        EXPECT_EQ(w->windowTitle(), "Nuevo Transporte");
        EXPECT_TRUE(w->ucGeneral->txtDescripcion->text().isEmpty());
        EXPECT_FALSE(asksToSave(w));
        // What the clerk then types is a change.
        w->ucGeneral->txtDescripcion->setText("Tercer viaje");
        EXPECT_TRUE(asksToSave(w));
        delete w;
    }
}

// Clicking into a part of the location's date or time and typing digits changes that
// part, in the order the boxes show (day/month/year, hour:minute); with the whole text
// selected (Ctrl+A) the digits fill it from its first part.
TEST_F(ClerkItems, TypedDigitsTakeInTheLocationsDateAndTime) {
    const QDateTime start = corvane::CivilDateTime(QDate(2024, 3, 1), QTime(10, 15));
    struct Case {
        bool time;     // the time box, else the date box
        int at;        // the character clicked, in the box's text ("01/03/2024", "10:15")
        const char* typed;
        QDateTime expected;
        bool all = false;  // Ctrl+A after the click
    };
    const Case cases[] = {
        {true, 0, "08", corvane::CivilDateTime(QDate(2024, 3, 1), QTime(8, 15))},
        {true, 1, "0830", corvane::CivilDateTime(QDate(2024, 3, 1), QTime(8, 30))},
        {true, 4, "45", corvane::CivilDateTime(QDate(2024, 3, 1), QTime(10, 45))},
        {true, 0, "7", corvane::CivilDateTime(QDate(2024, 3, 1), QTime(7, 15))},
        {true, 4, "0800", corvane::CivilDateTime(QDate(2024, 3, 1), QTime(8, 0)), true},
        {false, 1, "25", corvane::CivilDateTime(QDate(2024, 3, 25), QTime(10, 15))},
        {false, 4, "07", corvane::CivilDateTime(QDate(2024, 7, 1), QTime(10, 15))},
        {false, 8, "2025", corvane::CivilDateTime(QDate(2025, 3, 1), QTime(10, 15))},
        {false, 0, "25/12/2025", corvane::CivilDateTime(QDate(2025, 12, 25), QTime(10, 15))},
        {false, 0, "9/4/2025", corvane::CivilDateTime(QDate(2025, 4, 9), QTime(10, 15))},
        {false, 4, "25122025", corvane::CivilDateTime(QDate(2025, 12, 25), QTime(10, 15)), true},
    };
    std::shared_ptr<transport::clsUbicacion> u;
    transport::ucUbicaciones* p = roadLocation(u);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.time ? "hora " : "fecha ") + c.typed);
        u->FechaHoraSalidaLlegada = start;
        p->jgdItems->SetRow(1);
        whenShown<frmUbicacion>(
            [&](frmUbicacion* d) {
                QDateTimeEdit* box = c.time ? static_cast<QDateTimeEdit*>(d->dtpHoraSalidaLlegada)
                                            : static_cast<QDateTimeEdit*>(d->dtpFechaSalidaLlegada);
                clickPart(box, c.at);
                if (c.all) QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
                QTest::keyClicks(box, c.typed);
            },
            true);
        corvane::Boxes::Reset();
        p->EditUbicacion();
        EXPECT_EQ(u->FechaHoraSalidaLlegada, c.expected);
        EXPECT_TRUE(corvane::Boxes::Shown().isEmpty()) << corvane::Boxes::Last().text.toStdString();
    }
}

// A date or time typed that does not exist is refused with a box naming the box, and the
// location keeps the value it had: never the nearest date or time instead.
TEST_F(ClerkItems, ADateOrTimeThatDoesNotExistIsRefused) {
    struct Case {
        bool time;     // the time box, else the date box
        int at;        // the character clicked, in the box's text
        const char* typed;
        bool leave;    // the box is left after typing
        QDateTime start, expected;
        const char* refused;  // the text named in the box; empty: taken without a box
    };
    const QTime ten(10, 15);
    const auto civil = [](QDate d, QTime t) { return corvane::CivilDateTime(d, t); };
    const Case cases[] = {
        {false, 4, "02", false, civil(QDate(2026, 1, 31), ten), civil(QDate(2026, 1, 31), ten), "31/02/2026"},
        {false, 8, "2025", false, civil(QDate(2024, 2, 29), ten), civil(QDate(2024, 2, 29), ten), "29/02/2025"},
        {false, 8, "2028", false, civil(QDate(2024, 2, 29), ten), civil(QDate(2028, 2, 29), ten), ""},
        {false, 1, "31", true, civil(QDate(2026, 4, 15), ten), civil(QDate(2026, 4, 15), ten), "31/04/2026"},
        {false, 1, "31", false, civil(QDate(2026, 3, 15), ten), civil(QDate(2026, 3, 31), ten), ""},
        {true, 0, "25", false, civil(QDate(2026, 3, 1), ten), civil(QDate(2026, 3, 1), ten), "25:15"},
        {true, 0, "23", false, civil(QDate(2026, 3, 1), ten), civil(QDate(2026, 3, 1), QTime(23, 15)), ""},
    };
    std::shared_ptr<transport::clsUbicacion> u;
    transport::ucUbicaciones* p = roadLocation(u);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.time ? "hora " : "fecha ") + c.typed);
        corvane::Boxes::Reset();
        u->FechaHoraSalidaLlegada = c.start;
        p->jgdItems->SetRow(1);
        whenShown<frmUbicacion>(
            [&](frmUbicacion* d) {
                QDateTimeEdit* box = c.time ? static_cast<QDateTimeEdit*>(d->dtpHoraSalidaLlegada)
                                            : static_cast<QDateTimeEdit*>(d->dtpFechaSalidaLlegada);
                clickPart(box, c.at);
                QTest::keyClicks(box, c.typed);
                if (c.leave) {
                    QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
                    QApplication::sendEvent(box, &out);
                }
            },
            true);
        p->EditUbicacion();
        EXPECT_EQ(u->FechaHoraSalidaLlegada, c.expected);
        if (*c.refused) {
            ASSERT_EQ(corvane::Boxes::Shown().size(), 1);
            EXPECT_EQ(corvane::Boxes::Last().text,
                      QString::fromUtf8(c.time ? "La hora «%1» de «Fecha/Hora» no existe. Escriba una hora de 00:00 a 23:59."
                                               : "La fecha «%1» de «Fecha/Hora» no existe. Escriba una fecha válida.")
                          .arg(c.refused));
        } else {
            EXPECT_TRUE(corvane::Boxes::Shown().isEmpty());
        }
    }
}

// The figure dialog's title says where its party comes from: the operator is a contact,
// every other figure a company.
TEST_F(ClerkItems, TheFigureDialogsTitleFollowsTheFiguresType) {
    frmMain* w = open();
    auto* p = showPanel(w, static_cast<transport::ucFigurasTransporte*>(w->ucFigurasTransporte));
    QStringList titles;
    whenShown<frmFiguraTransporte>(
        [&](frmFiguraTransporte* d) {
            titles << d->windowTitle();
            for (int i : {1, 0, 2}) {
                d->cboTipoFigura->setCurrentIndex(i);
                titles << d->windowTitle();
            }
        },
        false);
    p->EditFigura();
    EXPECT_EQ(titles, QStringList({"Figura de transporte (Contactos)", "Figura de transporte (Empresas)",
                                   "Figura de transporte (Contactos)", "Figura de transporte (Empresas)"}));
}

// A stamped waybill cannot be changed, and its locked boxes say so: grey, as disabled
// controls are (its description and status stay editable).
TEST_F(ClerkItems, AStampedWaybillsBoxesLookReadOnly) {
    documents();
    sql("INSERT INTO docDocument (DocumentID, DocumentType) VALUES (7, 'Factura')");
    sql("INSERT INTO docDocumentCFD (DocumentID, CFDStatusID) VALUES (7, 1)");
    struct Case {
        bool stamped;
        bool readOnly;
    };
    for (const Case c : {Case{false, false}, Case{true, true}}) {
        SCOPED_TRACE(c.stamped ? "timbrada" : "abierta");
        frmMain* w = open();
        w->ucGeneral->txtDescripcion->setText("Viaje");
        ASSERT_TRUE(engine.Save(w));
        const int32_t id = w->ID;
        delete w;
        if (c.stamped) {
            sql("UPDATE docTransport SET DocumentID=7 WHERE TransportID=?", {Variant(id)});
            sql("UPDATE docDocumentCFD SET CFDStatusID=3 WHERE DocumentID=7");
        }
        w = open(id);
        ASSERT_EQ(w->DocTimbrado, c.stamped);
        showPanel(w, w->ucAutotransporte);
        auto* box = w->ucAutotransporte->findChild<QLineEdit*>("txtPolizaCarga");
        ASSERT_TRUE(box);
        EXPECT_EQ(box->isReadOnly(), c.readOnly);
        const QColor base = box->palette().color(QPalette::Base);
        EXPECT_EQ(base == QColor(0xE0, 0xE0, 0xE0), c.readOnly) << base.name().toStdString();
        delete w;
    }
}

// A stamped waybill's location dialog shows everything locked but still closes with its
// own buttons: "Aceptar" and "Cancelar" stay enabled.
TEST_F(ClerkItems, AStampedWaybillsLocationDialogClosesWithItsButtons) {
    std::shared_ptr<transport::clsUbicacion> u;
    transport::ucUbicaciones* p = roadLocation(u);
    p->Frm->DocTimbrado = true;
    ASSERT_TRUE(p->Frm->DocBloqueado());
    p->jgdItems->SetRow(1);
    bool ok = false, cancel = false, locked = false;
    whenShown<frmUbicacion>(
        [&](frmUbicacion* d) {
            ok = d->cmdOK->isEnabled();
            cancel = d->cmdCancel->isEnabled();
            locked = d->txtName->isReadOnly() || !d->txtName->isEnabled();
        },
        false);
    p->EditUbicacion();
    EXPECT_TRUE(ok);
    EXPECT_TRUE(cancel);
    EXPECT_TRUE(locked);
}
