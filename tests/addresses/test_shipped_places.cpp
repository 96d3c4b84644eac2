// The address editor over the places the host ships: the states, municipalities and
// localities of Mexico with their SAT codes, without postal codes or colonias.
#include <QApplication>
#include <QFocusEvent>
#include <gtest/gtest.h>

#include "AddressFixture.h"
#include "AddressPlaces.h"
#include "ucDomicilio.h"

using namespace corvane;
using namespace transport;
using addresses_test::Choose;
using addresses_test::Entries;

namespace {

class ShippedPlaces : public ::testing::Test {
protected:
    ShippedPlaces() : db(HostDatabase::LargeCatalogues::Load) {}
    void SetUp() override {
        test::EnsureApplication();
        Boxes::Reset();
        SetEngine(&db.engine());
        db.dl().ExecuteNonQuery("INSERT INTO orgBusinessEntity (BusinessEntityID, OfficialName, CountryID) VALUES (5, 'Fletes', 412)");
        db.dl().ExecuteNonQuery("INSERT INTO orgAddressDetail (AddressDetailID, Street, CountryID) VALUES (7, 'Reforma', 412)");
        db.dl().ExecuteNonQuery("INSERT INTO orgAddress (BusinessEntityID, AddressDetailID, AddressTypeID, AddressName, "
                                "IsMainAddress) VALUES (5, 7, 1, 'Fiscal', -1)");
        uc = std::make_unique<ucDomicilio>();
        uc->SetBusinessEntityID(5);
        uc->Load();
        a = uc->Domicilios->Item("ID7");
    }
    void TearDown() override { SetEngine(nullptr); }

    // Typing into a combo and leaving it, as a user does.
    static void Type(EditorCombo* c, const QString& text) {
        c->setEditText(text);
        QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
        QApplication::sendEvent(c, &out);
    }

    test::TestDatabase db;
    std::unique_ptr<ucDomicilio> uc;
    std::shared_ptr<clsDomicilio> a;
};

}  // namespace

TEST_F(ShippedPlaces, TheStatesOfMexicoAreListedAndAStateBringsItsPlaces) {
    const QStringList states = Entries(uc->cboEstado);
    EXPECT_EQ(states.size(), 32);
    EXPECT_TRUE(states.contains(QString::fromUtf8("Nuevo León")));
    EXPECT_TRUE(states.contains(QString::fromUtf8("Ciudad de México")));
    struct Case {
        const char* state;
        const char* stateCode;
        const char* municipio;
        const char* municipioCode;
        const char* localidad;
        const char* localidadCode;
    };
    const Case cases[] = {
        {"Jalisco", "JAL", "Zapopan", "120", "Guadalajara", "03"},
        {"Nuevo León", "NLE", "Monterrey", "039", "Monterrey", "07"},
        {"Ciudad de México", "CMX", "Coyoacán", "003", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.state);
        Choose(uc->cboEstado, QString::fromUtf8(c.state));
        EXPECT_EQ(a->Estado, QString::fromUtf8(c.state));
        EXPECT_EQ(a->EstadoCode, c.stateCode);
        EXPECT_EQ(uc->cboEstado->toolTip(), QString("Código de estado: ") + c.stateCode);
        EXPECT_TRUE(Entries(uc->cboMunicipio).contains(QString::fromUtf8(c.municipio)));
        EXPECT_FALSE(Entries(uc->cboMunicipio).contains(""));  // no empty entry
        Choose(uc->cboMunicipio, QString::fromUtf8(c.municipio));
        EXPECT_EQ(a->Municipio, QString::fromUtf8(c.municipio));
        EXPECT_EQ(a->MunicipioCode, c.municipioCode);
        EXPECT_FALSE(uc->imgMunicipio[0]->isHidden());
        if (*c.localidad) {
            Choose(uc->cboLocalidad, QString::fromUtf8(c.localidad));
            EXPECT_EQ(a->Localidad, QString::fromUtf8(c.localidad));
            EXPECT_EQ(a->LocalidadCode, c.localidadCode);
            EXPECT_EQ(a->Municipio, QString::fromUtf8(c.municipio));  // a locality leaves the municipality
        }
    }
    // Another state drops the places of the one before from the address.
    Choose(uc->cboEstado, "Jalisco");
    EXPECT_EQ(uc->cboMunicipio->currentText(), "");
    EXPECT_EQ(a->Municipio, "");
    EXPECT_EQ(a->MunicipioCode, "0");
    // Without postal codes in the catalogue, the postal code and the colonia are typed and
    // take nothing away.
    uc->txtCodigoPostal->setText("44100");
    uc->cboColonia->setEditText("Americana");
    EXPECT_EQ(a->CodigoPostal, "44100");
    EXPECT_EQ(a->Colonia, "Americana");
    EXPECT_EQ(a->ColoniaCode, "");  // its name, which the complement states
    EXPECT_EQ(uc->cboEstado->currentText(), "Jalisco");
    EXPECT_EQ(a->EstadoCode, "JAL");
    EXPECT_TRUE(Entries(uc->cboMunicipio).contains("Zapopan"));
}

TEST_F(ShippedPlaces, ATypedStateTakesTheListedOneItNames) {
    struct Case {
        const char* typed;
        const char* state;  // the listed state taken; empty: refused
        const char* code;
    };
    const Case cases[] = {
        {"Nuevo León", "Nuevo León", "NLE"},
        {"nuevo leon", "Nuevo León", "NLE"},
        {"JAL", "Jalisco", "JAL"},
        {" jal ", "Jalisco", "JAL"},
        {"CIUDAD DE MEXICO", "Ciudad de México", "CMX"},
        {"Narnia", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        Boxes::Reset();
        Choose(uc->cboEstado, "Sonora");
        Type(uc->cboEstado, QString::fromUtf8(c.typed));
        if (*c.state) {
            EXPECT_EQ(uc->cboEstado->currentText(), QString::fromUtf8(c.state));
            EXPECT_EQ(a->Estado, QString::fromUtf8(c.state));
            EXPECT_EQ(a->EstadoCode, c.code);
            EXPECT_TRUE(Boxes::Shown().isEmpty());
        } else {
            ASSERT_EQ(Boxes::Shown().size(), 1);
            EXPECT_EQ(Boxes::Last().text,
                      QString::fromUtf8("El estado «%1» no está en la lista de estados de México. Elíjalo de la lista o "
                                        "escriba su nombre o su clave del SAT (por ejemplo, JAL).")
                          .arg(c.typed));
            EXPECT_EQ(Boxes::Last().title, "Domicilio");
            // The address keeps the state it had; the text stays in its box, refused again by
            // the next save until the clerk changes it.
            EXPECT_EQ(uc->cboEstado->currentText(), QString::fromUtf8(c.typed));
            EXPECT_EQ(a->Estado, "Sonora");
            EXPECT_EQ(a->EstadoCode, "SON");
            Boxes::Reset();
            EXPECT_FALSE(uc->TakeShownPlaces());
            ASSERT_EQ(Boxes::Shown().size(), 1);
            EXPECT_TRUE(Boxes::Last().text.contains(QString::fromUtf8("«%1» no está en la lista").arg(c.typed)));
            EXPECT_EQ(a->Estado, "Sonora");
        }
    }
}

// The lists read as a Spanish reader looks for a name: an accented first letter files
// with its letter, not after "Z".
TEST_F(ShippedPlaces, ThePlacesAreListedInSpanishReadingOrder) {
    const QStringList states = Entries(uc->cboEstado);
    EXPECT_EQ(states.mid(5, 5), QStringList({"Chihuahua", QString::fromUtf8("Ciudad de México"), "Coahuila", "Colima",
                                             "Durango"}));
    EXPECT_EQ(states.mid(14, 3), QStringList({"Jalisco", QString::fromUtf8("Michoacán"), "Morelos"}));
    Choose(uc->cboEstado, QString::fromUtf8("Michoacán"));
    EXPECT_EQ(Entries(uc->cboMunicipio).mid(0, 5),
              QStringList({"Acuitzio", "Aguililla", QString::fromUtf8("Álvaro Obregón"), "Angamacutiro", "Angangueo"}));
    EXPECT_NE(Entries(uc->cboMunicipio).last(), QString::fromUtf8("Álvaro Obregón"));
}

// Mexico City's sixteen localities are all named "Ciudad de México": the name and its state
// fit any of them, and the catalogue ties none to its alcaldía. The editor then gives the
// locality no code (and the save stores none) rather than the first one's; the host's list
// offers the name without a code; where the catalogue's postal rows tie a locality to its
// municipality, the municipality decides.
TEST_F(ShippedPlaces, MexicoCitysLocalityGetsACodeOnlyWhereItsPlacesDetermineIt) {
    namespace catalogue = corvane::AddressCatalogue;
    const char* const cdmx = "Ciudad de México";
    struct Case {
        const char* state;
        const char* municipio;
        const char* municipioCode;
        const char* localidad;
        const char* localidadCode;
    };
    const Case cases[] = {
        {"Ciudad de México", "Cuauhtémoc", "015", "Ciudad de México", ""},
        {"Ciudad de México", "Tlalpan", "012", "Ciudad de México", ""},
        {"Nuevo León", "Monterrey", "039", "Monterrey", "07"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.municipio);
        Choose(uc->cboEstado, QString::fromUtf8(c.state));
        Choose(uc->cboMunicipio, QString::fromUtf8(c.municipio));
        Choose(uc->cboLocalidad, QString::fromUtf8(c.localidad));
        EXPECT_EQ(a->MunicipioCode, c.municipioCode);
        EXPECT_EQ(a->Localidad, QString::fromUtf8(c.localidad));
        EXPECT_EQ(a->LocalidadCode, c.localidadCode);
        EXPECT_EQ(uc->imgLocalidad[0]->isHidden(), !*c.localidadCode);  // the mark of a code
        ASSERT_TRUE(uc->Save());
        EXPECT_EQ(db.dl().ExecuteScalar("SELECT IFNULL(ProvinceCode, '') || '|' || MunicipalityCode FROM orgAddressDetail "
                                        "WHERE AddressDetailID=7")
                      .text(),
                  QString(c.localidadCode) + "|" + c.municipioCode);
    }

    // The host's list of the state's localities: the shared name without a code.
    const auto listed = catalogue::CodedList(db.dl(), "Autonomia", "AutonomiaCode", "CountryID=412 AND State=?",
                                             {Variant(QString::fromUtf8(cdmx))});
    ASSERT_EQ(listed.size(), 1);
    EXPECT_EQ(listed.first(), std::make_pair(QString::fromUtf8(cdmx), QString()));

    // Postal rows that tie each locality to its alcaldía: the municipality decides.
    db.dl().ExecuteNonQuery(
        "INSERT INTO engRefCountryAddress (CountryID, Zipcode, State, StateCode, City, CityCode, Municipality, "
        "MunicipalityCode, Autonomia, AutonomiaCode) VALUES "
        "(412, '06000', 'Ciudad de México', 'CMX', 'Centro', '0001', 'Cuauhtémoc', '015', 'Ciudad de México', '05'), "
        "(412, '14000', 'Ciudad de México', 'CMX', 'Tlalpan Centro', '0002', 'Tlalpan', '012', 'Ciudad de México', '11')");
    for (const auto& [municipio, zip, code] : {std::tuple{"Cuauhtémoc", "06000", "05"}, {"Tlalpan", "14000", "11"}}) {
        const AddressPlaces names{QString::fromUtf8(cdmx), "CMX", QString::fromUtf8(municipio), QString(),
                                  QString::fromUtf8(cdmx), QString(), QString(), QString(), zip};
        EXPECT_EQ(catalogue::Code(db.dl(), catalogue::Place::Localidad, names, true), code) << municipio;
    }
    const AddressPlaces unknownAlcaldia{QString::fromUtf8(cdmx), "CMX", QString(), QString(), QString::fromUtf8(cdmx),
                                        QString(), QString(), QString(), QString()};
    EXPECT_EQ(catalogue::Code(db.dl(), catalogue::Place::Localidad, unknownAlcaldia, true), "");
}
