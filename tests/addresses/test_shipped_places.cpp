// The address editor over the places the host ships: the states, municipalities and
// localities of Mexico with their SAT codes, without postal codes or colonias.
#include <QApplication>
#include <QFocusEvent>
#include <gtest/gtest.h>

#include "AddressFixture.h"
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
    EXPECT_EQ(a->ColoniaCode, "0");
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
            // The state stays the one the address had.
            EXPECT_EQ(uc->cboEstado->currentText(), "Sonora");
            EXPECT_EQ(a->Estado, "Sonora");
            EXPECT_EQ(a->EstadoCode, "SON");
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
