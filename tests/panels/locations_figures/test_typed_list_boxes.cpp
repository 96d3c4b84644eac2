// Every box of the waybill window and its dialogs that takes typing besides its list: a text
// typed that is not an entry of the list is the value where the SAT takes free text, the entry
// it names, or refused at once naming the box. None shows a text it will not keep.
#include <QApplication>
#include <QFocusEvent>
#include <QLineEdit>

#include "EditorsFixture.h"
#include "AddressPlaces.h"
#include "InputRules.h"
#include "frmMercancia.h"
#include "ucTransporteMaritimo.h"

using namespace editorstest;
using transport::frmFiguraTransporte;
using transport::frmMain;
using transport::frmMercancia;
using transport::frmUbicacion;

namespace {

class TypedListBoxes : public EditorsTest {
protected:
    TypedListBoxes() {
        // One shipping agent's authorisation valid today.
        sql("INSERT INTO engRefCombo (cboGroupName, ItemData, ItemValue, Custom1, Custom2, cboOrder) VALUES "
            "('CartaPorte_NumAutorizacionNaviero', 9001, 'SCT418/999/2030', 'SCT418/999/2030', '2099-12-31', 9001)");
    }

    // A new sea waybill, its sea panel shown.
    transport::ucTransporteMaritimo* seaPanel() {
        window = open();
        window->ucGeneral->chkTipoTransporte[2]->setChecked(true);
        return showPanel(window, static_cast<transport::ucTransporteMaritimo*>(window->ucTransporteMaritimo));
    }
    // Types into the box as the clerk does and leaves it.
    static void typeAndLeave(QComboBox* box, const QString& text) {
        box->setFocus();
        box->setEditText(text);
        emit box->lineEdit()->editingFinished();
    }
    // Once the dialog shows: `type`, then OK. A dialog that refuses stays open, and is closed
    // unanswered.
    template <class D>
    static void typeAndAccept(std::function<void(D*)> type) {
        QTimer::singleShot(0, [type] {
            D* d = D::Current();
            ASSERT_TRUE(d);
            type(d);
            d->cmdOK->click();
            if (d->isVisible()) d->done(QDialog::Rejected);
        });
    }
    // A new road-and-sea location of the window, as its dialog leaves it; "" when none was added.
    QString location(std::function<void(frmUbicacion*)> type, std::function<QString(const transport::clsUbicacion&)> held) {
        window = open();
        auto doc = window->ucGeneral->CartaPorte;
        doc->Autotransporte = doc->TransporteMaritimo = true;
        auto* p = showPanel(window, static_cast<transport::ucUbicaciones*>(window->ucUbicaciones));
        typeAndAccept<frmUbicacion>([type](frmUbicacion* d) {
            // The sea port of the catalogue, which the dialog fills in.
            d->cboUbicacion->SetListIndex(d->cboUbicacion->findData(2));
            d->cboTipoTransporte->setCurrentIndex(d->cboTipoTransporte->findData(2));
            type(d);
        });
        p->EditUbicacion();
        return doc->Ubicaciones()->Count() == 0 ? QString() : held(*doc->Ubicaciones()->Item(1));
    }
    // A new figure of the window, of the type at `type` in the dialog's list; "" when none was added.
    QString figure(int type, std::function<void(frmFiguraTransporte*)> typed) {
        window = open();
        auto* p = showPanel(window, static_cast<transport::ucFigurasTransporte*>(window->ucFigurasTransporte));
        typeAndAccept<frmFiguraTransporte>([type, typed](frmFiguraTransporte* d) {
            d->cboTipoFigura->setCurrentIndex(type);
            typed(d);
        });
        p->EditFigura();
        auto figures = window->ucGeneral->CartaPorte->FigurasTransporte();
        return figures->Count() == 0 ? QString() : figures->Item(1)->NombreFigura;
    }
    // A new goods line with measures, as the goods dialog leaves it; "" when none was added.
    QString goodsLine(std::function<void(frmMercancia*)> typed) {
        window = open();
        auto* g = showPanel(window, window->ucGeneral);
        typeAndAccept<frmMercancia>([typed](frmMercancia* d) {
            d->txtDescripcion->setText("Cajas");
            d->txtCantidad->setText("2");
            d->txtLongitud->setText("30");
            d->txtAltura->setText("40");
            d->txtAnchura->setText("50");
            typed(d);
        });
        g->jgdItems->DoubleClick(-1);
        auto goods = window->ucGeneral->CartaPorte->Mercancias();
        return goods->Count() == 0 ? QString() : goods->Item(1)->Unidad + "|" + goods->Item(1)->Dimensiones;
    }

    frmMain* window = nullptr;
};

QString notListed(const char* typed, const char* box) {
    return QString::fromUtf8("«%1» no está en la lista de «%2».").arg(QString::fromUtf8(typed), QString::fromUtf8(box));
}

}  // namespace

TEST_F(TypedListBoxes, ATextNotInTheListIsTakenOrRefusedNamingTheBox) {
    struct Case {
        const char* box;    // the box, by its caption
        const char* typed;  // typed into it
        // Types it where the box is and goes on (leaves the box, or presses OK); what the
        // waybill then holds of the box.
        std::function<QString(const QString& typed)> enter;
        QString holds;
        QString told;  // what the clerk is told at once; empty: nothing
    };
    const auto line = [this](const QString& typed) {
        typeAndLeave(seaPanel()->cboLineaNaviera, typed);
        const auto& m = *window->ucGeneral->CartaPorte->Mercancias()->TransporteMaritimo();
        return m.LineaNaviera + "|" + QString::number(m.LineaNavieraBusinessEntityID);
    };
    const auto authorisation = [this](const QString& typed) {
        typeAndLeave(seaPanel()->cboNumAutorizacionNaviero, typed);
        return window->ucGeneral->CartaPorte->Mercancias()->TransporteMaritimo()->NumAutorizacionNaviero;
    };
    const auto sender = [this](const QString& typed) {
        return location([typed](frmUbicacion* d) { d->cboTipoFigura->setEditText(typed); },
                        [](const transport::clsUbicacion& u) { return u.NombreRemitenteDestinatario; });
    };
    const auto traffic = [this](const QString& typed) {
        return location([typed](frmUbicacion* d) { d->cboNavegacionTrafico->setEditText(typed); },
                        [](const transport::clsUbicacion& u) { return u.NavegacionTrafico; });
    };
    const auto catalogueLocation = [this](const QString& typed) {
        return location([typed](frmUbicacion* d) { d->cboUbicacion->setEditText(typed); },
                        [](const transport::clsUbicacion& u) { return u.UbicacionNombre; });
    };
    const auto driver = [this](const QString& typed) {
        return figure(0, [typed](frmFiguraTransporte* d) { d->cboChofer->setEditText(typed); });
    };
    const auto company = [this](const QString& typed) {
        return figure(1, [typed](frmFiguraTransporte* d) { d->cboFigura->setEditText(typed); });
    };
    const auto unit = [this](const QString& typed) {
        return goodsLine([typed](frmMercancia* d) { d->cboUnidad->setEditText(typed); });
    };
    const auto measuresUnit = [this](const QString& typed) {
        return goodsLine([typed](frmMercancia* d) { d->cboUnidadDimension->setEditText(typed); });
    };
    const QString newLocation = QString::fromUtf8(
        "Tiene que seleccionar una ubicación en la lista. «Almacén Saltillo» no está en el catálogo: para agregarla con "
        "lo que escribió aquí (remitente o destinatario, vía y domicilio), pulse «Editar ubicación» junto a la lista, "
        "guárdela en el catálogo y pulse Aceptar de nuevo.");
    const Case cases[] = {
        // The SAT takes any shipping line's name: one not in "Empresas" is stated as typed.
        {"Línea naviera", "Naviera Golfo Azul", line, "Naviera Golfo Azul|0", ""},
        {"Línea naviera", "Transportes del Norte", line, "Transportes del Norte|10", ""},
        {"Línea naviera", "MS", line, "|0", corvane::SatTextFault("MS", QString::fromUtf8("Línea naviera"), "LineaNaviera")},
        // The SAT's own list of authorisations.
        {"No. Autoriz.", "SCT418/123/2024", authorisation, "", notListed("SCT418/123/2024", "No. Autoriz.")},
        {"No. Autoriz.", "sct418/999/2030", authorisation, "SCT418/999/2030", ""},
        // Companies, drivers and catalogue locations are records of their lists.
        {"Remitente/Destinatario", "Transportes Sur", sender, "", notListed("Transportes Sur", "Remitente/Destinatario")},
        {"Remitente/Destinatario", "transportes del norte", sender, "Transportes del Norte", ""},
        {"Ubicación", "Almacén Saltillo", catalogueLocation, "", newLocation},
        {"Chofer", "Pedro Páramo", driver, "", notListed("Pedro Páramo", "Chofer")},
        {"Empresa", "Transportes Sur", company, "", notListed("Transportes Sur", "Empresa")},
        // The SAT's two kinds of traffic, and the two units its Dimensiones ends with.
        {"Navegación tráfico", "Fluvial", traffic, "", notListed("Fluvial", "Navegación tráfico")},
        {"Navegación tráfico", "cabotaje", traffic, "Cabotaje", ""},
        {"Unidad de las dimensiones", "mm", measuresUnit, "", notListed("mm", "Unidad de las dimensiones")},
        {"Unidad de las dimensiones", "PLG", measuresUnit, "|30/40/50plg", ""},
        // A goods line's unit is free text of the SAT.
        {"Unidad", "Tambo", unit, "Tambo|30/40/50cm", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.box) + " × " + c.typed);
        corvane::Boxes::Reset();
        EXPECT_EQ(c.enter(QString::fromUtf8(c.typed)), c.holds);
        if (c.told.isEmpty()) {
            EXPECT_TRUE(corvane::Boxes::Shown().isEmpty()) << corvane::Boxes::Last().text.toStdString();
        } else {
            EXPECT_EQ(corvane::Boxes::Shown().isEmpty() ? QString() : corvane::Boxes::Shown().first().text, c.told);
        }
        delete window;
        window = nullptr;
    }
}

namespace {

// A stored waybill, open again, and what its stored rows state: the complement and the
// descriptions of its checks.
class EmptiedBoxes : public TypedListBoxes {
protected:
    // A road waybill with one origin at catalogue location `catalogue`, of company 10 at its
    // address `address`, stored and open again on its locations panel.
    transport::ucUbicaciones* storedLocation(int32_t catalogue, int32_t address) {
        window = open();
        auto doc = window->ucGeneral->CartaPorte;
        doc->Autotransporte = true;
        auto u = doc->Ubicaciones()->Add("IDNew");
        u->TipoUbicacion = "Origen";
        u->UbicacionID = catalogue;
        u->BusinessEntityID = 10;
        u->AddressDetailID = address;
        u->TipoTransporteID = 1;
        transport::CompleteParty(*u);
        window = saveAndReopen(window);
        auto* p = showPanel(window, static_cast<transport::ucUbicaciones*>(window->ucUbicaciones));
        p->jgdItems->SetRow(1);
        return p;
    }
    // Acts in the dialog once it shows and presses "Aceptar": the text of the first box
    // "Aceptar" showed, the dialog closed unanswered when it stayed open.
    template <class D>
    static void actAndAccept(std::function<void(D*)> act, QString& told) {
        QTimer::singleShot(0, [act, &told] {
            D* d = D::Current();
            ASSERT_TRUE(d);
            act(d);
            const auto before = corvane::Boxes::Shown().size();
            d->cmdOK->click();
            if (corvane::Boxes::Shown().size() > before) told = corvane::Boxes::Shown().at(before).text;
            if (d->isVisible()) d->done(QDialog::Rejected);
        });
    }
    // The complement of the stored waybill and its checks' descriptions, as stamping makes them.
    static std::pair<QString, QStringList> stated(int32_t id) {
        transport::clsCartaPorte doc;
        doc.Load(id);
        const QString xml = doc.GetXML();
        QStringList checks;
        for (const auto& e : *doc.Errores()) checks << e->Descripcion;
        return {xml, checks};
    }
    static void leave(QWidget* box) {
        QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
        QApplication::sendEvent(box, &out);
    }
};

}  // namespace

// A sender or recipient emptied in the location dialog, or one answered "No" to the search
// of a name no company bears, is no company: the saved row keeps nothing of the one it had
// (its tax data, its address), the complement states none of it, and the checks name what
// the location then lacks, as for a new location without a company. Where the catalogue
// location names a company, which the save would give the location again, "Aceptar" is
// refused naming the box.
TEST_F(EmptiedBoxes, AnEmptiedSenderOrRecipientIsNoCompanyInTheRowAndTheComplement) {
    const QString typedAway = QString::fromUtf8("El RFC del Remitente/Destinatario debe de ser 'XEXX010101000'");
    struct Case {
        const char* what;
        int32_t catalogue;  // 4: a crossing of no company; 1: a warehouse of company 10
        std::function<void(frmUbicacion*)> act;
        QString row;  // BusinessEntityID|NombreRemitenteDestinatario|RFCRemitenteDestinatario|AddressDetailID saved
        QString told;  // the box "Aceptar" showed; empty: none
    };
    const QString kept = "10|Transportes del Norte|TNO010101AB1|500";
    const Case cases[] = {
        {"left as it was", 4, [](frmUbicacion*) {}, kept, ""},
        {"emptied, Aceptar at once", 4, [](frmUbicacion* d) { d->cboTipoFigura->setEditText(""); }, "0|||0", ""},
        {"emptied and left", 4,
         [](frmUbicacion* d) {
             d->cboTipoFigura->setEditText("");
             d->TipoFiguraLostFocus();
             EXPECT_EQ(d->Domicilio->AddressDetailID(), 0);  // the editor shows no address of it
         },
         "0|||0", ""},
        {"answered No", 4,
         [](frmUbicacion* d) {
             d->cboTipoFigura->setEditText("Nadie");
             corvane::Boxes::ScriptAnswer(corvane::vb::No);
             d->TipoFiguraLostFocus();
             EXPECT_EQ(d->cboTipoFigura->currentText(), "");
         },
         "0|||0", ""},
        {"emptied at a company's catalogue location", 1, [](frmUbicacion* d) { d->cboTipoFigura->setEditText(""); },
         kept,
         QString::fromUtf8("«Remitente/Destinatario» no puede quedar vacío: la ubicación «Bodega Monterrey» del "
                           "catálogo es de la empresa «Transportes del Norte», que la ubicación tomaría al guardarse. "
                           "Elija esa empresa u otra en «Remitente/Destinatario».")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto* p = storedLocation(c.catalogue, 500);
        corvane::Boxes::Reset();
        QString told;
        actAndAccept<frmUbicacion>(c.act, told);
        p->EditUbicacion();
        EXPECT_EQ(told, c.told);
        ASSERT_TRUE(engine.Save(window));
        const int32_t id = window->ID;
        EXPECT_EQ(dl().ExecuteScalar("SELECT ifnull(BusinessEntityID, 0) || '|' || ifnull(NombreRemitenteDestinatario, '') "
                                     "|| '|' || ifnull(RFCRemitenteDestinatario, '') || '|' || ifnull(AddressDetailID, 0) "
                                     "FROM docTransportUbicacion WHERE TransportID=?",
                                     {Variant(id)})
                      .text(),
                  c.row);
        const auto [xml, checks] = stated(id);
        const bool company = c.row == kept;
        EXPECT_EQ(xml.contains("TNO010101AB1"), company);
        EXPECT_EQ(xml.contains("Transportes del Norte"), company);
        EXPECT_EQ(xml.contains(QString::fromUtf8("Av. Constitución")), company);
        EXPECT_EQ(checks.contains(typedAway), !company) << checks.join("\n").toStdString();
        delete window;
        window = nullptr;
    }
}

// The driver of an operator emptied in the figure dialog, or one answered "No" to the search
// of a name no contact bears, is no driver: the figure keeps nothing of the one it had (its
// RFC, its address; the licence typed stays), the complement states none of it, and the
// checks name what the figure then lacks, as for a new operator without a driver.
TEST_F(EmptiedBoxes, AnEmptiedDriverIsNoDriverInTheFigureAndTheComplement) {
    sql("INSERT INTO orgAddressDetail (AddressDetailID, Street, ExtNumber, ZipCode, StateProvince, StateProvinceCode, "
        "CountryID, CountryCode) VALUES (501, 'Calle del Chofer', '7', '64000', 'Nuevo León', 'NLE', 412, 'MEX')");
    sql("INSERT INTO orgAddress (ContactID, AddressDetailID, AddressTypeID, AddressName, IsMainAddress) "
        "VALUES (20, 501, 1, 'Casa', -1)");
    const QString typedAway = QString::fromUtf8("El RFC de la figura de transporte debe de ser 'XEXX010101000'");
    struct Case {
        const char* what;
        std::function<void(frmFiguraTransporte*)> act;
        QString figure;  // ContactID|RFCFigura|NumLicencia|AddressDetailID|its address's street
    };
    const QString kept = "20|PEJJ800101AB1|LIC123456|501|Calle del Chofer";
    const Case cases[] = {
        {"left as it was", [](frmFiguraTransporte*) {}, kept},
        {"emptied, Aceptar at once", [](frmFiguraTransporte* d) { d->cboChofer->setEditText(""); }, "0||LIC123456|0|"},
        {"emptied and left",
         [](frmFiguraTransporte* d) {
             d->cboChofer->setEditText("");
             d->ChoferLostFocus();
             EXPECT_EQ(d->Domicilio->AddressDetailID(), 0);
         },
         "0||LIC123456|0|"},
        {"answered No",
         [](frmFiguraTransporte* d) {
             d->cboChofer->setEditText(QString::fromUtf8("Pedro Páramo"));
             corvane::Boxes::ScriptAnswer(corvane::vb::No);
             d->ChoferLostFocus();
             EXPECT_EQ(d->cboChofer->currentText(), "");
         },
         "0||LIC123456|0|"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        window = open();
        auto doc = window->ucGeneral->CartaPorte;
        doc->Autotransporte = true;
        auto f = doc->FigurasTransporte()->Add("IDNew");
        f->TipoFigura = "01";
        f->TipoFiguraID = 1;
        f->ContactID = 20;
        f->AddressDetailID = 501;
        f->NumLicencia = "LIC123456";
        transport::CompleteFigura(*f);
        window = saveAndReopen(window);
        auto* p = showPanel(window, static_cast<transport::ucFigurasTransporte*>(window->ucFigurasTransporte));
        p->jgdItems->SetRow(1);
        corvane::Boxes::Reset();
        QString told;
        actAndAccept<frmFiguraTransporte>(c.act, told);
        p->EditFigura();
        EXPECT_EQ(told, "");
        // What the window holds, which its save stores (a figure without a driver is saved as
        // a new one is).
        doc = window->ucGeneral->CartaPorte;
        auto& held = *doc->FigurasTransporte()->Item(1);
        EXPECT_EQ(QString("%1|%2|%3|%4|%5")
                      .arg(held.ContactID)
                      .arg(held.RFCFigura, held.NumLicencia)
                      .arg(held.AddressDetailID)
                      .arg(held.Domicilio()->Calle),
                  c.figure);
        const QString xml = doc->GetXML();
        QStringList checks;
        for (const auto& e : *doc->Errores()) checks << e->Descripcion;
        const bool driver = c.figure == kept;
        EXPECT_EQ(xml.contains("PEJJ800101AB1"), driver);
        EXPECT_EQ(xml.contains("Calle del Chofer"), driver);
        EXPECT_EQ(checks.contains(typedAway), !driver) << checks.join("\n").toStdString();
        delete window;
        window = nullptr;
    }
}

// A colonia, locality or municipality typed in a location's address that its SAT list lacks
// is kept as typed, as its name without a code, and the complement states that name, as the
// host's address box keeps and states it; the clerk is told so at once, and where the list
// holds keys for the address the checks before stamping name it. An emptied colonia is none
// ("0") and is not stated.
TEST_F(EmptiedBoxes, APlaceTypedThatItsListLacksIsStoredAndStatedAsItsName) {
    sql("INSERT INTO orgAddressDetail (AddressDetailID, Street, ExtNumber, ZipCode, City, CityCode, Municipality, "
        "MunicipalityCode, StateProvince, StateProvinceCode, CountryID, CountryCode) VALUES (501, 'Hidalgo', '5', "
        "'64000', 'Centro', '0901', 'Monterrey', '039', 'Nuevo León', 'NLE', 412, 'MEX')");
    sql("INSERT INTO orgAddress (BusinessEntityID, AddressDetailID, AddressTypeID, AddressName, IsMainAddress) "
        "VALUES (10, 501, 1, 'Sucursal', 0)");
    const char* shipped = "INSERT INTO engRefCountryAddress (CountryID, State, StateCode, Autonomia, AutonomiaCode, "
                          "Municipality, MunicipalityCode) VALUES (412, 'Nuevo León', 'NLE', 'Monterrey', '01', "
                          "'Monterrey', '039')";
    const char* postal = "INSERT INTO engRefCountryAddress (CountryID, Zipcode, State, StateCode, City, CityCode, "
                         "Autonomia, AutonomiaCode, Municipality, MunicipalityCode) VALUES (412, '64000', 'Nuevo León', "
                         "'NLE', 'Centro', '0901', 'Monterrey', '01', 'Monterrey', '039')";
    const QString asName = QString::fromUtf8("está escrito como nombre");
    struct Case {
        const char* what;
        const char* catalogue;  // the SAT's places the host holds
        bool colonia;           // typed as the colonia, else as the municipality
        const char* typed;
        QString row;       // the stored place: name|code
        QString attribute;  // what the complement states of it; empty: nothing
        bool toldName;     // the clerk is told at once that its name is written
        bool checked;      // the checks before stamping name it
    };
    const Case cases[] = {
        // As shipped: no colonias listed, so a colonia is typed.
        {"a colonia, no colonias listed", shipped, true, "Centro Sur", "Centro Sur|", "Colonia=\"Centro Sur\"", false,
         false},
        {"an emptied colonia", shipped, true, "", "|0", "", false, false},
        // The postal code's colonias listed: one it lacks is its name, which the checks name.
        {"a colonia its postal code lacks", postal, true, "Centro Sur", "Centro Sur|", "Colonia=\"Centro Sur\"", true,
         true},
        {"a municipality its state lacks", shipped, false, "Apodaca", "Apodaca|", "Municipio=\"Apodaca\"", true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        sql("DELETE FROM engRefCountryAddress");
        sql(c.catalogue);
        sql("UPDATE orgAddressDetail SET City='Centro', CityCode='0901', Municipality='Monterrey', "
            "MunicipalityCode='039' WHERE AddressDetailID=501");
        auto* p = storedLocation(4, 501);
        corvane::Boxes::Reset();
        QString told, tip;
        actAndAccept<frmUbicacion>(
            [&c, &tip](frmUbicacion* d) {
                transport::EditorCombo* box = c.colonia ? d->Domicilio->cboColonia : d->Domicilio->cboMunicipio;
                box->setFocus();
                box->setEditText(QString::fromUtf8(c.typed));
                leave(box);
                tip = box->toolTip();
            },
            told);
        p->EditUbicacion();
        EXPECT_EQ(told, "");
        const QStringList boxes = [] {
            QStringList out;
            for (const auto& b : corvane::Boxes::Shown()) out << b.text;
            return out;
        }();
        EXPECT_EQ(boxes.size() == 1 && boxes.first().contains(QString::fromUtf8("escribirá su nombre")), c.toldName)
            << boxes.join("\n").toStdString();
        // A colonia's mark says what is stated of it as stored.
        if (c.colonia && c.row.endsWith('|') && !c.row.startsWith('|'))
            EXPECT_EQ(tip, corvane::AddressCatalogue::NoColoniaCodeText(true));
        ASSERT_TRUE(engine.Save(window));
        const int32_t id = window->ID;
        const QString column = c.colonia ? "City" : "Municipality";
        EXPECT_EQ(dl().ExecuteScalar("SELECT ifnull(" + column + ", '') || '|' || ifnull(" + column +
                                         "Code, '') FROM orgAddressDetail WHERE AddressDetailID=501")
                      .text(),
                  c.row);
        const auto [xml, checks] = stated(id);
        const QString attribute = c.colonia ? "Colonia=\"" : "Municipio=\"";
        if (QString(c.attribute).isEmpty())
            EXPECT_FALSE(xml.contains(attribute)) << xml.toStdString();
        else
            EXPECT_TRUE(xml.contains(c.attribute)) << xml.toStdString();
        EXPECT_EQ(checks.filter(asName).size(), c.checked ? 1 : 0) << checks.join("\n").toStdString();
        delete window;
        window = nullptr;
    }
}
