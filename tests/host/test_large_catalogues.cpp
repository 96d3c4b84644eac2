// What a database made by the host's own set-up holds before anyone opens a module: the
// places of Mexico, the Carta Porte product keys as a tree, the stamping module and the
// transfer module.
#include <gtest/gtest.h>

#include "DocumentLinks.h"
#include "HostDatabase.h"
#include "ModuleEngine.h"
#include "SatCatalogs.h"
#include "SatPlaces.h"
#include "SatProductKeys.h"
#include "TestDatabase.h"

using namespace corvane;

namespace {

class FreshDatabase : public ::testing::Test {
protected:
    FreshDatabase() : db(HostDatabase::LargeCatalogues::Load) {}
    int64_t Count(const QString& from, const Params& params = {}) {
        return db.dl().ExecuteScalar("SELECT COUNT(*) FROM " + from, params).toLong();
    }
    QString Text(const QString& sql, const Params& params = {}) { return db.dl().ExecuteScalar(sql, params).text(); }
    test::TestDatabase db;
};

}  // namespace

TEST_F(FreshDatabase, HoldsThePlacesAndTheKeysAndASecondLoadAddsNothing) {
    EXPECT_EQ(Count("(SELECT DISTINCT State FROM engRefCountryAddress WHERE CountryID=412)"), 32);
    // Mexico City's codes under its former state code ended in 2023: only the current ones.
    EXPECT_EQ(Count("engRefCountryAddress WHERE Municipality is not Null"), 2463);
    EXPECT_EQ(Count("engRefCountryAddress WHERE Autonomia is not Null"), 664);
    EXPECT_EQ(Count("engRefCountryAddress WHERE StateCode='DIF'"), 0);
    EXPECT_EQ(Count("engRefCountryAddress WHERE Zipcode is not Null OR City is not Null"), 0);
    // Every code of the SAT's list is offered, and only those.
    EXPECT_EQ(SatProductKeys::Codes().size(), 48757);
    EXPECT_EQ(Count("engRefClaveProdServ WHERE CartaPorte<>0 AND Nivel in(-1,4,5) AND DeletedOn is Null"), 48757);
    EXPECT_EQ(Count("engRefClaveProdServ WHERE ClaveCompleta is Null"), 0);  // nothing for the model to repair
    const int64_t places = Count("engRefCountryAddress"), keys = Count("engRefClaveProdServ");

    EXPECT_EQ(SatPlaces::Load(db.dl()), 0);
    EXPECT_EQ(SatProductKeys::Load(db.dl()), 0);
    EXPECT_EQ(Count("engRefCountryAddress"), places);
    EXPECT_EQ(Count("engRefClaveProdServ"), keys);

    // A key deleted by hand comes back under its class, once.
    db.dl().ExecuteNonQuery("DELETE FROM engRefClaveProdServ WHERE Clave=31161501 AND Nivel=5");
    EXPECT_EQ(SatProductKeys::Load(db.dl()), 1);
    EXPECT_EQ(Text("SELECT c.Clave FROM engRefClaveProdServ k JOIN engRefClaveProdServ c ON c.ID = k.ParentID "
                   "WHERE k.Clave=31161501"),
              "31161500");
}

TEST_F(FreshDatabase, APlaceCarriesItsStateAndItsSatCode) {
    struct Case {
        const char* state;
        const char* stateCode;
        const char* column;  // Municipality or Autonomia
        const char* name;
        const char* code;
    };
    const Case cases[] = {
        {"Jalisco", "JAL", "Municipality", "Guadalajara", "039"},
        {"Jalisco", "JAL", "Autonomia", "Guadalajara", "03"},
        {"Nuevo León", "NLE", "Municipality", "Monterrey", "039"},
        {"Nuevo León", "NLE", "Autonomia", "Monterrey", "07"},
        {"Ciudad de México", "CMX", "Municipality", "Coyoacán", "003"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString column = QString::fromLatin1(c.column);
        const QString codeColumn = column == "Municipality" ? "MunicipalityCode" : "AutonomiaCode";
        EXPECT_EQ(Text("SELECT " + codeColumn + " || '/' || StateCode FROM engRefCountryAddress WHERE CountryID=412 "
                       "AND State=? AND " + column + "=?",
                       {Variant(QString::fromUtf8(c.state)), Variant(QString::fromUtf8(c.name))}),
                  QString(c.code) + "/" + c.stateCode);
    }
}

TEST_F(FreshDatabase, EachKeyHangsFromItsClassFamilySegmentAndGroup) {
    struct Case {
        const char* code;
        int nivel;
        const char* path;  // the keys above it, "/"-joined, the group by its description
        bool cartaPorte;
        const char* claveCompleta;
    };
    const Case cases[] = {
        {"31161501", 5, "Productos/31000000/31160000/31161500", true, "0131161501"},
        {"31161500", 4, "Productos/31000000/31160000", true, "01311615"},
        {"31160000", 3, "Productos/31000000", false, "013116"},
        {"31000000", 2, "Productos", false, "0131"},
        // A class the SAT does not list holds its keys without being offered itself.
        {"50211500", 4, "Productos/50000000/50210000", false, "01502115"},
        {"50211503", 5, "Productos/50000000/50210000/50211500", true, "0150211503"},
        // The one key outside the tree.
        {"01010101", -1, "", true, "01010101"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        const Params key{Variant(QString(c.code).toInt()), Variant(int32_t(c.nivel))};
        ASSERT_EQ(Count("engRefClaveProdServ WHERE Clave=? AND Nivel=?", key), 1);
        EXPECT_EQ(Count("engRefClaveProdServ WHERE Clave=? AND Nivel=? AND CartaPorte<>0", key), c.cartaPorte ? 1 : 0);
        EXPECT_EQ(Text("SELECT ClaveCompleta FROM engRefClaveProdServ WHERE Clave=? AND Nivel=?", key), c.claveCompleta);
        QStringList path;
        int32_t parent = Text("SELECT IFNULL(ParentID, 0) FROM engRefClaveProdServ WHERE Clave=? AND Nivel=?", key).toInt();
        while (parent > 0) {
            const Params id{Variant(parent)};
            const bool group = Text("SELECT Nivel FROM engRefClaveProdServ WHERE ID=?", id) == "1";
            path.prepend(Text(group ? "SELECT Descripcion FROM engRefClaveProdServ WHERE ID=?"
                                    : "SELECT Clave FROM engRefClaveProdServ WHERE ID=?",
                              id));
            parent = Text("SELECT IFNULL(ParentID, 0) FROM engRefClaveProdServ WHERE ID=?", id).toInt();
        }
        EXPECT_EQ(path.join('/'), c.path);
    }
}

// The SAT's list of the keys gives the keys and classes it names their description,
// similar words and hazardous flag; the schema's later keys keep none.
TEST_F(FreshDatabase, KeysCarryTheTextsAndFlagsOfTheSatsListAndASecondLoadChangesNothing) {
    struct Case {
        const char* code;
        int nivel;
        const char* descripcion;  // "": none
        const char* similares;
        const char* peligroso;
    };
    const Case cases[] = {
        {"15101505", 5, "Combustible diesel", "", "1"},
        {"25191803", 5, "Tester de humo diesel", "Probador de humo diésel", "0"},
        {"26101504", 5, "Motores diesel", "", "0,1"},
        {"31161500", 4, "Tornillos", "", "0"},            // a class the SAT lists
        {"01010101", -1, "No existe en el catálogo", "Fondos y Valores", "0,1"},
        {"10102001", 5, "", "", ""},                      // a later key of the schema
        {"31160000", 3, "", "", ""},                      // families and segments have none
    };
    const QString row = "SELECT IFNULL(Descripcion, '') || '|' || IFNULL(PalabrasSimilares, '') || '|' || "
                        "IFNULL(MaterialPeligroso, '') FROM engRefClaveProdServ WHERE Clave=? AND Nivel=?";
    for (const Case& c : cases)
        EXPECT_EQ(Text(row, {Variant(QString(c.code).toInt()), Variant(int32_t(c.nivel))}),
                  QString::fromUtf8(c.descripcion) + "|" + QString::fromUtf8(c.similares) + "|" + c.peligroso)
            << c.code;
    // Every key of the list that the schema enumerates (all but one), and no other entry.
    EXPECT_EQ(Count("engRefClaveProdServ WHERE Descripcion is not Null AND Nivel <> 1"), 28701);
    EXPECT_EQ(Count("engRefClaveProdServ WHERE MaterialPeligroso = '1'"), 175);
    EXPECT_EQ(Count("engRefClaveProdServ WHERE MaterialPeligroso = '0,1'"), 535);
    EXPECT_EQ(Count("engRefClaveProdServ WHERE PalabrasSimilares is not Null"), 5553);

    EXPECT_EQ(SatProductKeys::LoadTexts(db.dl()), 0);
    // A catalogue made before the texts were shipped (one text changed by hand as well)
    // gets them, and the word index follows.
    db.dl().ExecuteNonQuery("UPDATE engRefClaveProdServ SET Descripcion=Null, PalabrasSimilares=Null, "
                            "MaterialPeligroso=Null WHERE Nivel <> 1");
    db.dl().ExecuteNonQuery("UPDATE engRefClaveProdServ SET Descripcion='Otra cosa' WHERE Clave=15101505");
    EXPECT_EQ(SatProductKeys::LoadTexts(db.dl()), 28701);
    EXPECT_EQ(Text(row, {Variant(15101505), Variant(5)}), "Combustible diesel||1");
    EXPECT_EQ(Text(row, {Variant(25191803), Variant(5)}), QString::fromUtf8("Tester de humo diesel|Probador de humo diésel|0"));
    EXPECT_EQ(Count("engRefClaveProdServPalabras WHERE engRefClaveProdServPalabras MATCH 'otra'"), 0);
    EXPECT_EQ(Count("engRefClaveProdServPalabras WHERE engRefClaveProdServPalabras MATCH 'combustible diesel'"), 3);
}

TEST_F(FreshDatabase, StampsAndCreatesTransfersWithoutAModuleOpenedFirst) {
    EXPECT_EQ(db.engine().GetDefaultvalue("CFDI_DLL").text(), "CFDI3");
    const int32_t documents = db.dl().ExecuteScalar("SELECT ModuleID FROM engModule WHERE DLL='Document'").toLong();
    ASSERT_GT(documents, 0);
    transport::SetEngine(&db.engine());
    EXPECT_EQ(transport::GetCopyToModuleID(0, "CrearTrasladoModuleID", "x", 44, 1), documents);
    // Opening the module writes no second row.
    ASSERT_NE(db.engine().LoadModule(documents), nullptr);
    EXPECT_EQ(Count("docDocumentMainParameter WHERE DocumentTypeID=44"), 1);
    transport::SetEngine(nullptr);
    // A test database made without the large catalogues has the same set-up rows.
    test::TestDatabase small;
    EXPECT_EQ(small.engine().GetDefaultvalue("CFDI_DLL").text(), "CFDI3");
    EXPECT_EQ(small.dl().ExecuteScalar("SELECT COUNT(*) FROM docDocumentMainParameter WHERE DocumentTypeID=44 "
                                       "AND DocRecipient=1").toLong(),
              1);
    EXPECT_EQ(small.dl().ExecuteScalar("SELECT COUNT(*) FROM engRefClaveProdServ").toLong(), 0);
}

// An international waybill's catalogues: every tariff item the SAT's catComExt.xsd lists,
// for the goods dialog to offer and check, and the states of the United States and Canada
// under their countries, for a foreign address's state to get its SAT code. A second load
// adds nothing.
TEST_F(FreshDatabase, HoldsTheTariffItemsAndTheForeignStates) {
    const QStringList items = SatCatalogs::XsdEnumeration("catComExt.xsd", "c_FraccionArancelaria");
    EXPECT_EQ(items.size(), 26045);
    EXPECT_EQ(Count("engRefCombo WHERE cboGroupName='CCE11_FraccionArancelaria'"), 26045);
    EXPECT_EQ(Text("SELECT ItemValue FROM engRefCombo WHERE cboGroupName='CCE11_FraccionArancelaria' AND Custom1=?",
                   {Variant(items.first())}),
              items.first());
    struct State { const char* country; const char* code; const char* name; int64_t states; };
    const State states[] = {{"USA", "TX", "Texas", 50}, {"CAN", "ON", "Ontario", 13}};
    for (const State& s : states) {
        SCOPED_TRACE(s.country);
        const Params country{Variant(QString::fromLatin1(s.country))};
        EXPECT_EQ(Count("engRefCountryAddress WHERE CountryID=(SELECT CountryID FROM engRefCountry WHERE ISO3=?)", country),
                  s.states);
        EXPECT_EQ(Text("SELECT State FROM engRefCountryAddress WHERE StateCode=? AND CountryID=(SELECT CountryID FROM "
                       "engRefCountry WHERE ISO3=?)",
                       {Variant(QString::fromLatin1(s.code)), Variant(QString::fromLatin1(s.country))}),
                  QString::fromUtf8(s.name));
    }
    EXPECT_EQ(SatCatalogs::LoadTariffItems(db.dl()), 0);
    EXPECT_EQ(SatPlaces::LoadForeignStates(db.dl()), 0);
}
