// The postal-code cascade of the address editor over the small catalogue of AddressFixture.h.
#include <QApplication>
#include <QFocusEvent>
#include <gtest/gtest.h>

#include "AddressFixture.h"
#include "AddressPlaces.h"
#include "PanelHelpers.h"
#include "ucDomicilio.h"

using namespace corvane;
using namespace transport;
using addresses_test::AddressDb;
using addresses_test::Choose;
using addresses_test::Entries;

namespace {

class Cascade : public AddressDb {
protected:
    void SetUp() override {
        test::EnsureApplication();
        AddressDb::SetUp();
    }
    // A Mexican entity (5) or a foreign one (6), with one empty address selected.
    std::shared_ptr<clsDomicilio> Open(int entity = 5) {
        StoreAddress(7, entity, 0, "Fiscal", "Reforma", QString(), entity == 5 ? 412 : 840);
        uc = std::make_unique<ucDomicilio>();
        uc->SetBusinessEntityID(entity);
        uc->Load();
        auto a = uc->Domicilios->Item("ID7");
        a->Dirty = false;
        return a;
    }
    static void Leave(QWidget* w) {
        QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
        QApplication::sendEvent(w, &out);
    }
    static bool Shown(QLabel* img) { return !img->isHidden(); }

    std::unique_ptr<ucDomicilio> uc;
};

}  // namespace

TEST_F(Cascade, TypedPostalCodeFillsThePlaces) {
    struct Case {
        const char* zip;
        QStringList colonias, localidades, municipios;
        QString colonia, localidad, municipio, estado;  // texts after the cascade
        QString coloniaCode, localidadCode, municipioCode, estadoCode;  // in the address
    };
    const Case cases[] = {
        {"01000", {"San Ángel"}, {"Ciudad de México"}, {"Álvaro Obregón"},
         "San Ángel", "Ciudad de México", "Álvaro Obregón", "Ciudad de México", "0001", "01", "010", "CMX"},
        {"64000", {"Centro", "O'Higgins", "Obispado"}, {"Monterrey"}, {"Monterrey"},
         "", "Monterrey", "Monterrey", "Nuevo León", "", "01", "039", "NLE"},
        {"66000", {"Hacienda", "Rancho Viejo"}, {"", "García"}, {"García"},
         "", "", "García", "Nuevo León", "", "", "018", "NLE"},
        {"99999", {}, {}, {}, "", "", "", "", "", "", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.zip);
        corvane::test::FixtureSql(db.dl(), "DELETE FROM orgAddress");
        corvane::test::FixtureSql(db.dl(), "DELETE FROM orgAddressDetail");
        auto a = Open();
        uc->txtCodigoPostal->setText(c.zip);
        EXPECT_EQ(a->CodigoPostal, c.zip);
        EXPECT_EQ(Entries(uc->cboColonia), c.colonias);
        EXPECT_EQ(Entries(uc->cboLocalidad), c.localidades);
        EXPECT_EQ(Entries(uc->cboMunicipio), c.municipios);
        EXPECT_EQ(uc->cboColonia->currentText(), c.colonia);
        EXPECT_EQ(uc->cboLocalidad->currentText(), c.localidad);
        EXPECT_EQ(uc->cboMunicipio->currentText(), c.municipio);
        EXPECT_EQ(uc->cboEstado->currentText(), c.estado);
        // A single entry is picked and written; several leave the place as it was.
        EXPECT_EQ(a->Colonia, c.colonia);
        EXPECT_EQ(a->Localidad, c.localidad);
        EXPECT_EQ(a->Municipio, c.municipio);
        EXPECT_EQ(a->Estado, c.estado);
        EXPECT_EQ(a->ColoniaCode, c.coloniaCode);
        EXPECT_EQ(a->LocalidadCode, c.localidadCode);
        EXPECT_EQ(a->MunicipioCode, c.municipioCode);
        EXPECT_EQ(a->EstadoCode, c.estadoCode);
        EXPECT_TRUE(a->Dirty);
        EXPECT_TRUE(uc->EventsEnabled());
        // Marks: check with the code, nothing for an empty place.
        EXPECT_EQ(Shown(uc->imgColonia[0]), !c.coloniaCode.isEmpty());
        EXPECT_EQ(Shown(uc->imgEstado[0]), !c.estadoCode.isEmpty());
        EXPECT_FALSE(Shown(uc->imgEstado[1]));
        EXPECT_EQ(uc->cboEstado->toolTip(), c.estadoCode.isEmpty() ? "" : "Código de estado: " + c.estadoCode);
    }
}

TEST_F(Cascade, MarksTellWhetherACodeWasFound) {
    auto a = Open();
    uc->txtCodigoPostal->setText("01000");
    EXPECT_EQ(uc->cboColonia->toolTip(), "Código de Colonia: 0001");
    EXPECT_EQ(uc->cboMunicipio->toolTip(), "Código de Municipio: 010");
    EXPECT_TRUE(Shown(uc->imgLocalidad[0]));
    EXPECT_FALSE(Shown(uc->imgLocalidad[1]));

    // A locality whose only row holds the code "0": the warning and the text without code.
    uc->txtCodigoPostal->setText("66000");
    Choose(uc->cboColonia, "Rancho Viejo");
    uc->cboLocalidad->AddItem("Sin código");
    db.dl().ExecuteNonQuery("UPDATE engRefCountryAddress SET Autonomia='Sin código' WHERE City='Rancho Viejo'");
    Choose(uc->cboLocalidad, "Sin código");
    EXPECT_EQ(a->LocalidadCode, "");
    EXPECT_FALSE(Shown(uc->imgLocalidad[0]));
    EXPECT_TRUE(Shown(uc->imgLocalidad[1]));
    EXPECT_EQ(uc->cboLocalidad->toolTip(), "Código de Localidad: (Sin código)");

    // Emptying a Mexican colonia clears it, with the code "0" and no mark.
    uc->cboColonia->setEditText("");
    EXPECT_EQ(a->Colonia, "");
    EXPECT_EQ(a->ColoniaCode, "0");
    EXPECT_FALSE(Shown(uc->imgColonia[0]));
    EXPECT_FALSE(Shown(uc->imgColonia[1]));
    EXPECT_EQ(uc->cboColonia->toolTip(), "");
}

TEST_F(Cascade, ChosenColoniaCompletesThePostalCode) {
    auto a = Open();
    uc->txtCodigoPostal->setText("01000");
    a->Dirty = false;

    // A state: the postal-code box empties, the address keeps its postal code.
    Choose(uc->cboEstado, "Nuevo León");
    EXPECT_EQ(uc->txtCodigoPostal->text(), "");
    EXPECT_EQ(a->CodigoPostal, "01000");
    EXPECT_EQ(a->Estado, "Nuevo León");
    EXPECT_EQ(a->EstadoCode, "NLE");
    EXPECT_EQ(Entries(uc->cboColonia),
              (QStringList{"Centro", "Hacienda", "Los Pinos", "Mitras", "O'Higgins", "Obispado", "Rancho Viejo"}));

    struct Step { const char* colonia; QString zip; QString municipio; };
    const Step steps[] = {
        {"Centro", "64000", "Monterrey"},  // empty box: from state and colonia
        {"Mitras", "64010", "Monterrey"},  // not covered by 64000: replaced
        {"Hacienda", "", "García"},        // nothing in Monterrey: emptied; its one municipality
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.colonia);
        a->Dirty = false;
        Choose(uc->cboColonia, s.colonia);
        EXPECT_EQ(uc->txtCodigoPostal->text(), s.zip);
        EXPECT_EQ(a->CodigoPostal, s.zip);
        EXPECT_EQ(a->Colonia, s.colonia);
        EXPECT_TRUE(a->Dirty);
        EXPECT_EQ(uc->cboMunicipio->currentText(), s.municipio);
        EXPECT_TRUE(uc->EventsEnabled());
    }
}

TEST_F(Cascade, TypedNamesForAMexicanOwner) {
    auto a = Open();
    uc->txtCodigoPostal->setText("64000");

    uc->cboColonia->setEditText("o'higgins");  // a quote, and other letter case
    Leave(uc->cboColonia);
    EXPECT_EQ(a->Colonia, "O'Higgins");
    EXPECT_EQ(a->ColoniaCode, "0102");
    EXPECT_EQ(a->CodigoPostal, "64000");
    EXPECT_EQ(uc->cboColonia->currentText(), "O'Higgins");
    EXPECT_TRUE(Shown(uc->imgColonia[0]));
    EXPECT_TRUE(Boxes::Shown().isEmpty());

    uc->cboEstado->setEditText("Jalisco");  // typing a state changes nothing
    EXPECT_EQ(a->Estado, "Nuevo León");

    // Typed, matching no entry of its list: kept as typed, as its name without a SAT code, its
    // mark a warning, and the clerk told that the complement states that name.
    const struct {
        EditorCombo* combo;
        QString clsDomicilio::*name;
        QString clsDomicilio::*code;
        const char* noCode;
        std::array<QLabel*, 2> marks;
    } unlisted[] = {
        {uc->cboColonia, &clsDomicilio::Colonia, &clsDomicilio::ColoniaCode, "", uc->imgColonia},
        {uc->cboLocalidad, &clsDomicilio::Localidad, &clsDomicilio::LocalidadCode, "", uc->imgLocalidad},
        {uc->cboMunicipio, &clsDomicilio::Municipio, &clsDomicilio::MunicipioCode, "", uc->imgMunicipio},
    };
    for (const auto& u : unlisted) {
        SCOPED_TRACE(u.combo->objectName().toStdString());
        Boxes::Reset();
        u.combo->setEditText("Apodaca");
        Leave(u.combo);
        EXPECT_EQ(u.combo->currentText(), "Apodaca");
        EXPECT_EQ(a.get()->*u.name, "Apodaca");
        EXPECT_EQ(a.get()->*u.code, u.noCode);
        EXPECT_FALSE(Shown(u.marks[0]));
        EXPECT_TRUE(Shown(u.marks[1]));
        ASSERT_EQ(Boxes::Shown().size(), 1);
        EXPECT_TRUE(Boxes::Last().text.startsWith(QString::fromUtf8("«Apodaca» no está en la lista de ")))
            << Boxes::Last().text.toStdString();
        EXPECT_TRUE(Boxes::Last().text.contains(QString::fromUtf8("la Carta Porte escribirá su nombre")));
        Leave(u.combo);  // told once
        EXPECT_EQ(Boxes::Shown().size(), 1);
    }
    Boxes::Reset();
}

TEST_F(Cascade, NullLocalityAndLocalityCodes) {
    auto a = Open();
    uc->txtCodigoPostal->setText("66000");
    Choose(uc->cboLocalidad, "");  // the rows without locality
    EXPECT_EQ(a->Localidad, "");
    EXPECT_EQ(Entries(uc->cboColonia), QStringList{"Rancho Viejo"});
    EXPECT_EQ(a->Colonia, "Rancho Viejo");
    EXPECT_EQ(a->ColoniaCode, "0200");
    EXPECT_EQ(a->LocalidadCode, "");

    // Two localities of one colonia, postal code and municipality: each its own code.
    uc->txtCodigoPostal->setText("67000");
    EXPECT_EQ(Entries(uc->cboLocalidad), (QStringList{"Juárez", "San Roque"}));
    struct Case { const char* locality; QString code; };
    for (const Case& c : {Case{"San Roque", "05"}, Case{"Juárez", "01"}}) {
        Choose(uc->cboLocalidad, c.locality);
        EXPECT_EQ(a->Localidad, c.locality);
        EXPECT_EQ(a->LocalidadCode, c.code);
        EXPECT_EQ(uc->cboLocalidad->toolTip(), "Código de Localidad: " + c.code);
        EXPECT_EQ(uc->cboColonia->currentText(), "Los Pinos");  // kept: still in the new list
    }
}

TEST_F(Cascade, LocalityAloneIsLookedUpByItsName) {
    auto a = Open();
    uc->cboLocalidad->AddItem("San Roque");
    Choose(uc->cboLocalidad, "San Roque");
    EXPECT_EQ(a->Localidad, "San Roque");
    EXPECT_EQ(a->LocalidadCode, "05");
    EXPECT_TRUE(Boxes::Shown().isEmpty());
    EXPECT_TRUE(uc->EventsEnabled());
}

TEST_F(Cascade, ForeignOwnerTypesFreeText) {
    auto a = Open(6);
    EXPECT_EQ(uc->cboEstado->count(), 0);  // no catalogue for country 840
    uc->txtCodigoPostal->setText("01000");
    EXPECT_EQ(a->CodigoPostal, "01000");
    EXPECT_EQ(uc->cboColonia->count(), 0);

    struct Case { EditorCombo* combo; QString clsDomicilio::*name; QString clsDomicilio::*code; QString text; QString expectedCode; };
    const Case cases[] = {
        {uc->cboColonia, &clsDomicilio::Colonia, &clsDomicilio::ColoniaCode, "Beverly Hills", "0"},
        {uc->cboLocalidad, &clsDomicilio::Localidad, &clsDomicilio::LocalidadCode, "Los Angeles", "0"},
        {uc->cboMunicipio, &clsDomicilio::Municipio, &clsDomicilio::MunicipioCode, "O'Hare", "0"},
        // A Mexican state's name is no state of this (American) address: no Mexican code.
        {uc->cboEstado, &clsDomicilio::Estado, &clsDomicilio::EstadoCode, "Nuevo León", ""},
        {uc->cboEstado, &clsDomicilio::Estado, &clsDomicilio::EstadoCode, "California", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        a->Dirty = false;
        c.combo->setEditText(c.text);
        EXPECT_EQ((*a).*c.name, c.text);
        EXPECT_EQ((*a).*c.code, c.expectedCode);
        EXPECT_TRUE(a->Dirty);
    }
    EXPECT_FALSE(Shown(uc->imgColonia[0]));
    EXPECT_FALSE(Shown(uc->imgColonia[1]));
}

TEST_F(Cascade, WithoutCatalogueMexicanPlacesAreTyped) {
    db.dl().ExecuteNonQuery("DELETE FROM engRefCountryAddress");
    auto a = Open();
    uc->txtCodigoPostal->setText("01000");
    uc->cboColonia->setEditText("San Ángel");
    uc->cboMunicipio->setEditText("Álvaro Obregón");
    uc->cboEstado->setEditText("Ciudad de México");
    EXPECT_EQ(a->CodigoPostal, "01000");
    EXPECT_EQ(a->Colonia, "San Ángel");
    EXPECT_EQ(a->ColoniaCode, "");
    EXPECT_EQ(a->Municipio, "Álvaro Obregón");
    EXPECT_EQ(a->Estado, "Ciudad de México");
    EXPECT_EQ(a->EstadoCode, "");
}

// As shipped, the catalogue holds Mexico's states and municipalities but no postal codes
// or colonias: a colonia typed is kept as its name without an SAT key, and its box and mark
// say that the complement writes that name.
TEST_F(Cascade, ATypedColoniaWithoutCodeSaysItsNameIsWritten) {
    db.dl().ExecuteNonQuery("UPDATE engRefCountryAddress SET Zipcode=NULL, City=NULL, CityCode=NULL");
    auto a = Open();
    uc->cboColonia->setEditText("Colonia Inventada");
    EXPECT_EQ(a->Colonia, "Colonia Inventada");
    EXPECT_EQ(a->ColoniaCode, "");
    EXPECT_TRUE(Shown(uc->imgColonia[1]));
    const QString note = QString::fromUtf8("Código de Colonia: (Sin código). La Carta Porte escribe la colonia con su "
                                           "clave del catálogo de colonias del SAT; sin ella escribirá este texto como su "
                                           "nombre.");
    EXPECT_EQ(uc->cboColonia->toolTip(), note);
    EXPECT_EQ(uc->imgColonia[1]->toolTip(), note);
}

// A colonia its postal code's list names without a key is kept without one, and the
// complement states its name: its box and mark say so.
TEST_F(Cascade, AListedColoniaWithoutKeySaysItsNameIsWritten) {
    db.dl().ExecuteNonQuery("INSERT INTO engRefCountryAddress (CountryID, Zipcode, State, StateCode, City, CityCode, "
                            "Autonomia, AutonomiaCode, Municipality, MunicipalityCode) VALUES (412, '64020', "
                            "'Nuevo León', 'NLE', 'Sin Clave', '0', 'Monterrey', '01', 'Monterrey', '039')");
    auto a = Open();
    uc->txtCodigoPostal->setText("64020");
    EXPECT_EQ(a->Colonia, "Sin Clave");
    EXPECT_EQ(a->ColoniaCode, "");
    EXPECT_TRUE(Shown(uc->imgColonia[1]));
    const QString note = QString::fromUtf8("Código de Colonia: (Sin código). La Carta Porte escribe la colonia con su "
                                           "clave del catálogo de colonias del SAT; sin ella escribirá este texto como su "
                                           "nombre.");
    EXPECT_EQ(uc->cboColonia->toolTip(), note);
    EXPECT_EQ(uc->imgColonia[1]->toolTip(), note);
}

// Without the catalogue's colonias, a colonia typed in the form of an SAT colonia code (four
// digits) is that code: the complement writes it, as it does the same value from a
// workbook, and its mark shows the code. Any other text is kept as its name, and written so.
TEST_F(Cascade, AColoniaTypedAsItsSatCodeIsWrittenAsThatCode) {
    db.dl().ExecuteNonQuery("UPDATE engRefCountryAddress SET Zipcode=NULL, City=NULL, CityCode=NULL");
    const QString noCode = AddressCatalogue::NoColoniaCodeText(true);
    struct Case {
        const char* typed;
        const char* code;  // kept for the complement; empty: none, the name is written
        QString tip;
    };
    const Case cases[] = {
        {"0425", "0425", "Código de Colonia: 0425"},
        {"Colonia Inventada", "", noCode},
        {"425", "", noCode},      // not four digits
        {"04251", "", noCode},
        {"0425 Centro", "", noCode},
        {"9999", "9999", "Código de Colonia: 9999"},
    };
    auto a = Open();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        uc->cboColonia->setEditText(c.typed);
        EXPECT_EQ(a->Colonia, c.typed);
        EXPECT_EQ(a->ColoniaCode, c.code);
        const bool coded = !QString(c.code).isEmpty();
        EXPECT_EQ(Shown(uc->imgColonia[0]), coded);
        EXPECT_EQ(Shown(uc->imgColonia[1]), !coded);
        EXPECT_EQ(uc->cboColonia->toolTip(), c.tip);
    }
}

TEST_F(Cascade, FailingCatalogueLeavesTheEditorUsable) {
    auto a = Open();
    db.dl().ExecuteNonQuery("DROP TABLE engRefCountryAddress");
    uc->txtCodigoPostal->setText("01000");
    EXPECT_EQ(a->CodigoPostal, "01000");
    EXPECT_TRUE(uc->EventsEnabled());
    EXPECT_TRUE(Boxes::Shown().isEmpty());
    uc->txtCalle->setText("Sigue");
    EXPECT_EQ(a->Calle, "Sigue");
}

// The postal code and the state are painted as required until they hold a valid value:
// for a Mexican owner a postal code of the catalogue and a state whose SAT code was
// found; abroad, anything written.
TEST_F(Cascade, RequiredBoxesLoseTheirColourOnceValid) {
    struct Case {
        int entity;
        const char* zip;
        const char* state;  // typed after the postal code; nullptr: as the cascade leaves it
        bool zipRequired, stateRequired;
    };
    const Case cases[] = {
        {5, "", nullptr, true, true},
        {5, "64000", nullptr, false, false},  // the cascade finds Nuevo León and its code
        {5, "640", nullptr, true, true},
        {5, "99999", nullptr, true, true},    // five digits, not in the catalogue
        {5, "64000", "Nuevo Leon X", false, true},
        {6, "90210", "California", false, false},
        {6, "", "", true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.entity) + " " + c.zip + " " + (c.state ? c.state : "-"));
        corvane::test::FixtureSql(db.dl(), "DELETE FROM orgAddress");
        corvane::test::FixtureSql(db.dl(), "DELETE FROM orgAddressDetail");
        Open(c.entity);
        uc->txtCodigoPostal->setText(c.zip);
        if (c.state) uc->cboEstado->setEditText(c.state);
        EXPECT_EQ(BackColor(uc->txtCodigoPostal) == MandatoryColor, c.zipRequired);
        EXPECT_EQ(BackColor(uc->cboEstado) == MandatoryColor, c.stateRequired);
        EXPECT_EQ(BackColor(uc->picEstado), BackColor(uc->cboEstado));
    }
}
