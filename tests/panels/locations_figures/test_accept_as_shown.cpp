// What the figure and location dialogs keep when accepted: a figure accepted unchanged keeps
// what it stored, whatever record an earlier version bound it to; a text a box refused stays
// refused at every "Aceptar" until the clerk changes it, and nothing of it is stored.
#include <QApplication>
#include <QFocusEvent>
#include <QDateEdit>
#include <QLineEdit>
#include <QTest>
#include <QTimeEdit>

#include "Dispatcher.h"
#include "EditorsFixture.h"
#include "TestDatabase.h"

using namespace editorstest;
using transport::frmFiguraTransporte;
using transport::frmMain;

namespace {

class AcceptAsShown : public EditorsTest {
protected:
    // The stored figure of a waybill, every column that says who it is.
    QString figureRow(int32_t waybill) {
        return dl()
            .ExecuteScalar("SELECT TipoFigura || '|' || ifnull(ContactID, 'NULL') || '|' || ifnull(BusinessEntityID, 'NULL') "
                           "|| '|' || ifnull(NombreFigura, 'NULL') || '|' || ifnull(RFCFigura, 'NULL') || '|' || "
                           "ifnull(ResidenciaFiscalFigura, 'NULL') || '|' || ifnull(NumLicencia, 'NULL') || '|' || "
                           "ifnull(NumRegIdTribFigura, 'NULL') FROM docTransportFigura WHERE TransportID=?",
                           {Variant(waybill)})
            .text();
    }
};

}  // namespace

// The last release's figure dialog, when the driver's name was emptied, made a contact of no
// name (an employee, its RFC and nationality typed in the contact window) and bound the operator
// to it. Such a waybill, copied ("Copiar a nuevo") and saved, keeps the operator's RFC, residence,
// licence and contact, whether the copy's figure was opened and accepted unchanged or not opened:
// also where the contact holds no RFC or nationality of its own (the figure had them).
TEST_F(AcceptAsShown, AFigureOfAContactOfNoNameAcceptedUnchangedKeepsWhatItStored) {
    struct Case {
        const char* what;
        bool contactHoldsRfc;  // the contact's own RFC and nationality are the figure's
        bool openDialog;       // the copy's figure opened and accepted unchanged
    };
    const Case cases[] = {
        {"contact with its RFC, saved without the dialog", true, false},
        {"contact with its RFC, Aceptar unchanged", true, true},
        {"contact of no RFC, saved without the dialog", false, false},
        {"contact of no RFC, Aceptar unchanged", false, true},
    };
    int32_t contact = 2;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The waybill as the last release stored it: an operator bound to a contact of no name.
        ++contact;
        frmMain* w = open();
        auto doc = w->ucGeneral->CartaPorte;
        doc->Autotransporte = true;
        auto f = doc->FigurasTransporte()->Add("IDNew");
        f->TipoFigura = "01";
        f->TipoFiguraID = 1;
        f->ContactID = 20;
        f->NumLicencia = "LIC555";
        transport::CompleteFigura(*f);
        ASSERT_TRUE(engine.Save(w));
        const int32_t source = w->ID;
        delete w;
        // Names are refused by today's rules: the old release's rows come through an upgrade.
        corvane::test::WithoutRules(dl(),
                                    "INSERT INTO orgContact (ContactID, FirstName, LastNameFather, CountryCityzenshipID) "
                                    "VALUES (?, '', NULL, ?)",
                                    {Variant(contact), c.contactHoldsRfc ? Variant(int32_t(412)) : Variant()});
        if (c.contactHoldsRfc)
            sql("INSERT INTO orgContactMainInfo (ContactID, OfficialNumber) VALUES (?, 'VAAM130719H60')", {Variant(contact)});
        sql("INSERT INTO orgEmployee (BusinessEntityID, ContactID) VALUES (1, ?)", {Variant(contact)});
        corvane::test::WithoutRules(dl(),
                                    "UPDATE docTransportFigura SET ContactID=?, NombreFigura=NULL, RFCFigura='VAAM130719H60', "
                                    "ResidenciaFiscalFigura='MEX' WHERE TransportID=?",
                                    {Variant(contact), Variant(source)});
        const QString before = figureRow(source);
        ASSERT_EQ(before, QString("01|%1|0|NULL|VAAM130719H60|MEX|LIC555|NULL").arg(contact));

        w = open(source);
        corvane::Boxes::Reset();
        transport::ExecuteCommand(w, "CopyToNewItem");
        ASSERT_EQ(w->ID, 0);
        if (c.openDialog) {
            auto* p = showPanel(w, static_cast<transport::ucFigurasTransporte*>(w->ucFigurasTransporte));
            p->jgdItems->SetRow(1);
            QString driver = "?";
            whenShown<frmFiguraTransporte>([&driver](frmFiguraTransporte* d) { driver = d->cboChofer->currentText(); },
                                           true);
            p->EditFigura();
            EXPECT_EQ(driver, "");
        }
        EXPECT_TRUE(corvane::Boxes::Shown().isEmpty()) << corvane::Boxes::Last().text.toStdString();
        ASSERT_TRUE(engine.Save(w)) << corvane::Boxes::Last().text.toStdString();
        EXPECT_GT(w->ID, source);
        EXPECT_EQ(figureRow(w->ID), before);
        EXPECT_EQ(figureRow(source), before);
        delete w;
    }
}

// Every date and time box of the windows types by parts (one keyboard handling for all): the
// location dialog's "Fecha/Hora" boxes here. What is typed past the box's last part is more than
// it holds and is refused naming the box, the value before the typing kept; "Aceptar" then
// keeps what the box shows.
TEST_F(AcceptAsShown, ADateOrHourTypedPastItsLastPartIsRefusedNamingTheBox) {
    struct Case {
        bool hour;           // typed into the hour, else into the date
        const char* typed;   // over the whole box (Ctrl+A)
        const char* kept;    // what the location holds after "Aceptar", as dd/MM/yyyy HH:mm
        const char* refused; // the text named in the refusal; empty: none
    };
    const Case cases[] = {
        {true, "1030:45", "15/03/2026 08:00", "1030:4"},
        {true, "10:30:45", "15/03/2026 08:00", "10:30:4"},
        {true, "103045", "15/03/2026 08:00", "10:304"},
        {true, "10:45", "15/03/2026 10:45", ""},
        {true, "1045", "15/03/2026 10:45", ""},
        {true, "10:45:", "15/03/2026 10:45", ""},
        {false, "20/03/2026/1", "15/03/2026 08:00", "20/03/2026/1"},
        {false, "20032026", "20/03/2026 08:00", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        frmMain* w = open();
        auto doc = w->ucGeneral->CartaPorte;
        doc->Autotransporte = true;
        auto* p = showPanel(w, static_cast<transport::ucUbicaciones*>(w->ucUbicaciones));
        corvane::Boxes::Reset();
        QString shown;
        whenShown<transport::frmUbicacion>(
            [&](transport::frmUbicacion* d) {
                d->cboUbicacion->SetListIndex(d->cboUbicacion->findData(1));
                d->dtpFechaSalidaLlegada->setDate(QDate(2026, 3, 15));
                d->dtpHoraSalidaLlegada->setTime(QTime(8, 0));
                QDateTimeEdit* box = c.hour ? static_cast<QDateTimeEdit*>(d->dtpHoraSalidaLlegada)
                                            : static_cast<QDateTimeEdit*>(d->dtpFechaSalidaLlegada);
                box->setFocus();
                box->setSelectedSection(box->sectionAt(0));
                QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
                QTest::keyClicks(box, c.typed);
                shown = d->dtpFechaSalidaLlegada->text() + " " + d->dtpHoraSalidaLlegada->text();
            },
            true);
        p->EditUbicacion();
        ASSERT_EQ(doc->Ubicaciones()->Count(), 1);
        EXPECT_EQ(doc->Ubicaciones()->Item(1)->FechaHoraSalidaLlegada.toString("dd/MM/yyyy HH:mm"), c.kept);
        EXPECT_EQ(shown, c.kept);
        if (*c.refused) {
            ASSERT_FALSE(corvane::Boxes::Shown().isEmpty());
            const QString what = c.hour ? QString::fromUtf8("La hora «%1» de «Fecha/Hora» no existe. Escriba una hora de "
                                                            "00:00 a 23:59.")
                                        : QString::fromUtf8("La fecha «%1» de «Fecha/Hora» no existe. Escriba una fecha "
                                                            "válida.");
            EXPECT_EQ(corvane::Boxes::Shown().first().text, what.arg(c.refused));
        } else {
            EXPECT_TRUE(corvane::Boxes::Shown().isEmpty()) << corvane::Boxes::Last().text.toStdString();
        }
        delete w;
    }
}
