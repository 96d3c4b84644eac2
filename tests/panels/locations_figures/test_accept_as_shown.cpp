// What the figure and location dialogs keep when accepted: a figure accepted unchanged keeps
// what it stored, whatever record an earlier version bound it to; a text a box refused stays
// refused at every "Aceptar" until the clerk changes it, and nothing of it is stored.
#include <QApplication>
#include <QFocusEvent>
#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimeEdit>

#include "Dispatcher.h"
#include "EditedBox.h"
#include "EditorsFixture.h"
#include "GridPanel.h"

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
                           "ifnull(NumRegIdTribFigura, 'NULL') || '|' || ifnull(AddressDetailID, 'NULL') FROM "
                           "docTransportFigura WHERE TransportID=?",
                           {Variant(waybill)})
            .text();
    }
};

}  // namespace

// The last release stored an operator whose driver's name was emptied as a contact of no name:
// its save made the contact of the figure (no name, the country of the figure's address as its
// nationality, the figure's RFC as its official number, a copy of the address the figure showed
// as the contact's), or its contact window did (then an employee too). The rows below are those
// that release's dialog and save wrote for a driver emptied in the dialog. Such a waybill,
// copied ("Copiar a nuevo") and saved, keeps the operator's RFC, residence, licence, address and
// contact, whether the copy's figure was opened and accepted unchanged or not opened, whatever
// the contact holds; stamping it is not refused for the RFC.
TEST_F(AcceptAsShown, AFigureOfAContactOfNoNameAcceptedUnchangedKeepsWhatItStored) {
    struct Case {
        const char* what;
        int32_t country;  // the contact's nationality (0: none, the figure had no address)
        bool employee;    // listed among the drivers
        bool openDialog;  // the copy's figure opened and accepted unchanged
        bool address;     // the figure's address, made the contact's by that save
    };
    const Case cases[] = {
        {"made by the save, saved without the dialog", 412, false, false, false},
        {"made by the save, Aceptar unchanged", 412, false, true, false},
        {"made by the save with its address, Aceptar unchanged", 412, false, true, true},
        {"made by the save without a country, Aceptar unchanged", 0, false, true, false},
        {"an employee, saved without the dialog", 412, true, false, false},
        {"an employee, Aceptar unchanged", 412, true, true, false},
    };
    int32_t contact = 2;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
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
        // The rows as that release wrote them, which the upgrade keeps as they are (the rules
        // of today refuse a contact of no name to any writer).
        corvane::test::WithoutRules(dl(), "INSERT INTO orgContact (ContactID, FirstName, LastNameFather, LastNameMother, "
                                          "GenderID, CountryCityzenshipID, NationalityID, LanguageID, CreatedOn, "
                                          "CreatedBy) VALUES (?1, NULL, NULL, NULL, 1, ?2, ?2, 3, '2026-05-04 10:00:00', 1)",
                                    {Variant(contact), Variant(c.country)});
        sql("INSERT INTO orgContactMainInfo (ContactID, OfficialNumber, AddressName, CountryName, StateProvince, Zipcode, "
            "Street, ExtNumber) VALUES (?1, 'VAAM130719H60', ?2, ?3, ?4, ?5, ?6, ?7)",
            {Variant(contact), c.address ? Variant("Casa") : Variant(),
             Variant(c.country ? QString::fromUtf8("México") : QString()),
             c.address ? Variant(QString::fromUtf8("Nuevo León")) : Variant(), c.address ? Variant("64000") : Variant(),
             c.address ? Variant("Calle del Chofer") : Variant(), c.address ? Variant("7") : Variant()});
        if (c.employee) sql("INSERT INTO orgEmployee (BusinessEntityID, ContactID) VALUES (1, ?)", {Variant(contact)});
        const int32_t address = c.address ? 600 + contact : 0;
        if (c.address) {
            sql("INSERT INTO orgAddressDetail (AddressDetailID, Street, ExtNumber, ZipCode, StateProvince, "
                "StateProvinceCode, CountryID, CountryCode) VALUES (?, 'Calle del Chofer', '7', '64000', 'Nuevo León', "
                "'NLE', 412, 'MEX')",
                {Variant(address)});
            sql("INSERT INTO orgAddress (ContactID, AddressDetailID, AddressTypeID, AddressName, IsMainAddress) "
                "VALUES (?, ?, 2, 'Casa', -1)",
                {Variant(contact), Variant(address)});
        }
        sql("UPDATE docTransportFigura SET ContactID=?, NombreFigura=NULL, RFCFigura='VAAM130719H60', "
            "ResidenciaFiscalFigura='MEX', AddressDetailID=? WHERE TransportID=?",
            {Variant(contact), Variant(address), Variant(source)});
        const QString before = figureRow(source);
        ASSERT_EQ(before, QString("01|%1|0|NULL|VAAM130719H60|MEX|LIC555|NULL|%2").arg(contact).arg(address));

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
        // Stamping the copy is not refused for the operator's RFC.
        transport::clsCartaPorte copy;
        copy.Load(w->ID);
        copy.GetXML();
        QStringList checks;
        for (const auto& e : *copy.Errores()) checks << e->Descripcion;
        EXPECT_FALSE(checks.contains(QString::fromUtf8("El RFC de la figura de transporte debe de ser 'XEXX010101000'")))
            << checks.join("\n").toStdString();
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

namespace {

// A stored road waybill with a location (catalogue location 1 of company 10, at its address
// 500 in Nuevo León) and an operator (driver 20, at his address 501), open again.
class RefusedTexts : public AcceptAsShown {
protected:
    RefusedTexts() {
        sql("INSERT INTO orgAddressDetail (AddressDetailID, Street, ExtNumber, ZipCode, StateProvince, StateProvinceCode, "
            "CountryID, CountryCode) VALUES (501, 'Calle del Chofer', '7', '64000', 'Nuevo León', 'NLE', 412, 'MEX')");
        sql("INSERT INTO orgAddress (ContactID, AddressDetailID, AddressTypeID, AddressName, IsMainAddress) "
            "VALUES (20, 501, 1, 'Casa', -1)");
        // Mexico's states listed (without postal codes), as the host ships them.
        sql("INSERT INTO engRefCountryAddress (CountryID, State, StateCode, Autonomia, AutonomiaCode, Municipality, "
            "MunicipalityCode) VALUES (412, 'Nuevo León', 'NLE', 'Monterrey', '01', 'Monterrey', '039')");
        sql("INSERT INTO engRefCountryAddress (CountryID, State, StateCode, Autonomia, AutonomiaCode, Municipality, "
            "MunicipalityCode) VALUES (412, 'Jalisco', 'JAL', 'Guadalajara', '01', 'Guadalajara', '039')");
        frmMain* w = open();
        auto doc = w->ucGeneral->CartaPorte;
        doc->Autotransporte = true;
        auto u = doc->Ubicaciones()->Add("IDNew");
        u->TipoUbicacion = "Origen";
        u->UbicacionID = 1;
        u->BusinessEntityID = 10;
        u->AddressDetailID = 500;
        u->TipoTransporteID = 1;
        transport::CompleteParty(*u);
        auto f = doc->FigurasTransporte()->Add("IDNew");
        f->TipoFigura = "01";
        f->TipoFiguraID = 1;
        f->ContactID = 20;
        f->AddressDetailID = 501;
        f->NumLicencia = "LIC123456";
        transport::CompleteFigura(*f);
        EXPECT_TRUE(engine.Save(w));
        waybill = w->ID;
        delete w;
    }
    // What the waybill stores of its location, its figure and their addresses.
    QString stored() {
        return dl()
            .ExecuteScalar(
                "SELECT (SELECT group_concat(ifnull(UbicacionID, '') || ',' || ifnull(BusinessEntityID, '') || ',' || "
                "ifnull(NombreRemitenteDestinatario, '') || ',' || ifnull(DistanciaRecorrida, '') || ',' || "
                "ifnull(AddressDetailID, '')) FROM docTransportUbicacion WHERE TransportID=?1) || '|' || "
                "(SELECT group_concat(ifnull(ContactID, '') || ',' || ifnull(RFCFigura, '') || ',' || "
                "ifnull(NumLicencia, '') || ',' || ifnull(AddressDetailID, '')) FROM docTransportFigura WHERE "
                "TransportID=?1) || '|' || (SELECT group_concat(AddressDetailID || ',' || ifnull(StateProvince, 'NULL') "
                "|| ',' || ifnull(Municipality, 'NULL'), ';') FROM orgAddressDetail)",
                {Variant(waybill)})
            .text();
    }
    int32_t waybill = 0;
};

}  // namespace

// A text a box of the figure or the location dialog refuses at "Aceptar" (typed, the cursor
// still in the box: Enter or a shortcut, or not left) stays in its box and is refused again
// at every "Aceptar", naming it; the dialog stays open, and nothing of it is stored.
TEST_F(RefusedTexts, ARefusedTextIsRefusedAtEveryAceptarAndNothingIsStored) {
    const QString narnia = QString::fromUtf8(
        "El estado «Narnia» no está en la lista de estados de México. Elíjalo de la lista o escriba su nombre o su clave "
        "del SAT (por ejemplo, JAL).");
    const auto notListed = [](const char* typed, const char* box) {
        return QString::fromUtf8("«%1» no está en la lista de «%2».").arg(QString::fromUtf8(typed), QString::fromUtf8(box));
    };
    struct Case {
        const char* what;
        bool figure;  // the figure dialog, else the location dialog
        std::function<QWidget*(QDialog*)> type;  // types into the box, and gives it
        QString told;
    };
    const auto figureBox = [](QDialog* d) { return static_cast<frmFiguraTransporte*>(d); };
    const auto locationBox = [](QDialog* d) { return static_cast<transport::frmUbicacion*>(d); };
    const auto typeInto = [](QComboBox* box, const char* text) {
        box->setFocus();
        box->setEditText(QString::fromUtf8(text));
        return box;
    };
    // As on screen: the dialog active and the box focused before the keys, so that "Aceptar"
    // runs the box's leave first, as a click does.
    const auto typeOnScreen = [](QDialog* d, QComboBox* box, const char* text) {
        QApplication::setActiveWindow(d);
        box->setFocus();
        box->lineEdit()->selectAll();
        QTest::keyClicks(box, QString::fromLatin1(text));
        // The box counts as the one being edited, whose leave "Aceptar" runs first.
        EXPECT_EQ(corvane::EditedBox(d), box);
        return box;
    };
    const Case cases[] = {
        {"figure: Estado", true, [&](QDialog* d) { return typeInto(figureBox(d)->Domicilio->cboEstado, "Narnia"); }, narnia},
        {"figure: Estado, typed as on screen", true,
         [&](QDialog* d) { return typeOnScreen(d, figureBox(d)->Domicilio->cboEstado, "Narnia"); }, narnia},
        {"location: Estado, typed as on screen", false,
         [&](QDialog* d) { return typeOnScreen(d, locationBox(d)->Domicilio->cboEstado, "Narnia"); }, narnia},
        {"figure: Chofer", true, [&](QDialog* d) { return typeInto(figureBox(d)->cboChofer, "Pedro Páramo"); },
         notListed("Pedro Páramo", "Chofer")},
        {"location: Estado", false, [&](QDialog* d) { return typeInto(locationBox(d)->Domicilio->cboEstado, "Narnia"); },
         narnia},
        {"location: Remitente/Destinatario", false,
         [&](QDialog* d) { return typeInto(locationBox(d)->cboTipoFigura, "Transportes Sur"); },
         notListed("Transportes Sur", "Remitente/Destinatario")},
        // Refused by their own checks, each in its words.
        {"figure: Num. Licencia", true,
         [&](QDialog* d) {
             QLineEdit* box = figureBox(d)->txtNumLicencia;
             box->setText("LIC|12");
             return box;
         },
         QString()},
        {"location: Dist. recorrida", false,
         [&](QDialog* d) {
             QLineEdit* box = locationBox(d)->txtDistanciaRecorrida;
             box->setText("doce");
             return box;
         },
         QString()},
    };
    const QString before = stored();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        frmMain* w = open(waybill);
        transport::GridPanel* p =
            c.figure ? static_cast<transport::GridPanel*>(showPanel(w, static_cast<transport::ucFigurasTransporte*>(w->ucFigurasTransporte)))
                     : static_cast<transport::GridPanel*>(showPanel(w, static_cast<transport::ucUbicaciones*>(w->ucUbicaciones)));
        p->jgdItems->SetRow(1);
        corvane::Boxes::Reset();
        QStringList told;
        QString still;
        bool open1 = false, open2 = false;
        QTimer::singleShot(0, [&] {
            QDialog* d = c.figure ? static_cast<QDialog*>(frmFiguraTransporte::Current())
                                  : static_cast<QDialog*>(transport::frmUbicacion::Current());
            ASSERT_TRUE(d);
            QWidget* box = c.type(d);
            QPushButton* ok = c.figure ? figureBox(d)->cmdOK : locationBox(d)->cmdOK;
            for (bool* open : {&open1, &open2}) {
                const auto shown = corvane::Boxes::Shown().size();
                ok->click();
                *open = d->isVisible();
                told << (corvane::Boxes::Shown().size() > shown ? corvane::Boxes::Shown().at(shown).text : QString());
            }
            if (auto* combo = qobject_cast<QComboBox*>(box)) still = combo->currentText();
            else if (auto* line = qobject_cast<QLineEdit*>(box)) still = line->text();
            if (d->isVisible()) d->done(QDialog::Rejected);
        });
        if (c.figure) static_cast<transport::ucFigurasTransporte*>(p)->EditFigura();
        else static_cast<transport::ucUbicaciones*>(p)->EditUbicacion();
        EXPECT_TRUE(open1);
        EXPECT_TRUE(open2);
        if (c.told.isEmpty()) {
            EXPECT_FALSE(told.value(0).isEmpty());
            EXPECT_EQ(told.value(1), told.value(0));
        } else {
            EXPECT_EQ(told, QStringList({c.told, c.told}));
        }
        EXPECT_FALSE(still.isEmpty());
        ASSERT_TRUE(engine.Save(w)) << corvane::Boxes::Last().text.toStdString();
        EXPECT_EQ(stored(), before);
        delete w;
    }
}

// A place typed into the figure's or the location's address, the cursor still in its box, is
// taken by one "Aceptar" as leaving the box takes it: a state by the listed one it names, a
// municipality its list lacks as typed (the clerk told so), an emptied state as none; the box
// shows what is stored.
TEST_F(RefusedTexts, APlaceTypedAndNotLeftIsTakenByAceptarAsLeavingTakesIt) {
    struct Case {
        const char* what;
        bool figure;
        bool state;         // typed into the state, else into the municipality
        const char* typed;
        const char* shown;  // the box after "Aceptar"
        const char* row;    // the address's stored state,municipality
        bool told;          // the clerk is told the place is kept as typed
    };
    const Case cases[] = {
        {"figure: state by its name", true, true, "jalisco", "Jalisco", "Jalisco,NULL", false},
        {"figure: state by its code", true, true, "jal", "Jalisco", "Jalisco,NULL", false},
        {"figure: municipality not listed", true, false, "Apodaca", "Apodaca", "Nuevo León,Apodaca", true},
        {"location: state by its name", false, true, "jalisco", "Jalisco", "Jalisco,NULL", false},
        {"location: municipality not listed", false, false, "Apodaca", "Apodaca", "Nuevo León,Apodaca", true},
        {"figure: state emptied", true, true, "", "", "NULL,NULL", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const int32_t address = c.figure ? 501 : 500;
        sql("UPDATE orgAddressDetail SET StateProvince='Nuevo León', StateProvinceCode='NLE', Municipality=NULL, "
            "MunicipalityCode=NULL, City=NULL, CityCode=NULL WHERE AddressDetailID=?",
            {Variant(address)});
        frmMain* w = open(waybill);
        transport::GridPanel* p =
            c.figure ? static_cast<transport::GridPanel*>(showPanel(w, static_cast<transport::ucFigurasTransporte*>(w->ucFigurasTransporte)))
                     : static_cast<transport::GridPanel*>(showPanel(w, static_cast<transport::ucUbicaciones*>(w->ucUbicaciones)));
        p->jgdItems->SetRow(1);
        corvane::Boxes::Reset();
        QString shown;
        bool open = true;
        QTimer::singleShot(0, [&] {
            QDialog* d = c.figure ? static_cast<QDialog*>(frmFiguraTransporte::Current())
                                  : static_cast<QDialog*>(transport::frmUbicacion::Current());
            ASSERT_TRUE(d);
            transport::ucDomicilio* editor = c.figure ? static_cast<frmFiguraTransporte*>(d)->Domicilio
                                                      : static_cast<transport::frmUbicacion*>(d)->Domicilio;
            QComboBox* box = c.state ? editor->cboEstado : editor->cboMunicipio;
            box->setFocus();
            box->setEditText(QString::fromUtf8(c.typed));
            (c.figure ? static_cast<frmFiguraTransporte*>(d)->cmdOK : static_cast<transport::frmUbicacion*>(d)->cmdOK)->click();
            open = d->isVisible();
            shown = box->currentText();
            if (d->isVisible()) d->done(QDialog::Rejected);
        });
        if (c.figure) static_cast<transport::ucFigurasTransporte*>(p)->EditFigura();
        else static_cast<transport::ucUbicaciones*>(p)->EditUbicacion();
        EXPECT_FALSE(open);
        EXPECT_EQ(shown, QString::fromUtf8(c.shown));
        QStringList texts;
        for (const auto& b : corvane::Boxes::Shown()) texts << b.text;
        EXPECT_EQ(texts.size() == 1 && texts.first().contains(QString::fromUtf8("se guarda como se escribió")), c.told)
            << texts.join("\n").toStdString();
        ASSERT_TRUE(engine.Save(w)) << corvane::Boxes::Last().text.toStdString();
        EXPECT_EQ(dl().ExecuteScalar("SELECT ifnull(StateProvince, 'NULL') || ',' || ifnull(Municipality, 'NULL') FROM "
                                     "orgAddressDetail WHERE AddressDetailID=?",
                                     {Variant(address)})
                      .text(),
                  QString::fromUtf8(c.row));
        delete w;
    }
}
