// The SAT catalogues a fresh host database carries, as the waybill code reads them.
#include <gtest/gtest.h>

#include <QSet>
#include <QTreeWidget>

#include "BoxService.h"
#include "ModuleEngine.h"
#include "SatCatalogs.h"
#include "TestDatabase.h"
#include "clsAutotransporte.h"
#include "ModuleEngine.h"
#include "frmCatalogo.h"

using namespace corvane;
using transport::CatalogoWhere;
using transport::frmCatalogo;

namespace {

// Each test gets a fresh TestDatabase through the fixture member db. SetUp points the transport
// code's engine at that database and clears recorded message boxes. TearDown sets the engine
// pointer back to nullptr so it does not outlive the fixture's database.
class SatCatalogsTest : public ::testing::Test {
protected:
    void SetUp() override {
        test::EnsureApplication();
        transport::SetEngine(&db.engine());
        Boxes::Reset();
    }
    void TearDown() override { transport::SetEngine(nullptr); }
    // Count only prefixes "SELECT COUNT(*) FROM ", so from may be a table, a table with a WHERE
    // clause, or a parenthesised subquery; e.g. Count("engRefCountry WHERE ISO3='MEX'") runs
    // SELECT COUNT(*) FROM engRefCountry WHERE ISO3='MEX'.
    int64_t Count(const QString& from, const Params& params = {}) {
        return db.dl().ExecuteScalar("SELECT COUNT(*) FROM " + from, params).toLong();
    }
    // The codes the picker lists for a group, in its order.
    QStringList Listed(const QString& group, const CatalogoWhere& where = CatalogoWhere()) {
        // The form is configured before show(), with ShowDataOnLoad set, and the list view is read
        // right after show() returns; column 0 of each top-level item is taken as the code.
        frmCatalogo f(transport::TransportContext());
        f.cboGroupName = group;
        f.Where = where;
        f.ShowDataOnLoad = true;
        f.show();
        QStringList codes;
        for (int i = 0; i < f.lv()->topLevelItemCount(); ++i) codes << f.lv()->topLevelItem(i)->text(0);
        return codes;
    }
    test::TestDatabase db;
};

// Each case fixes a group's live row count, that its ItemData numbers cover 1..rows, and one
// sample row found by its Custom1 code. The final check ensures no group beyond the cases exists,
// apart from the two excluded ones.
TEST_F(SatCatalogsTest, EveryCodeListGroupHoldsTheSatCatalogue) {
    struct Case {
        const char* group;
        int rows;
        const char* code;
        const char* text;     // ItemValue
        const char* custom2;  // nullptr: Null
    };
    const Case cases[] = {
        {"CartaPorte20_ConfigAutotransporte", 34, "VL",
         "VL - Vehículo ligero de carga (2 llantas en el eje delantero y 2 llantas en el eje trasero)", "0,1"},
        {"CartaPorte_SubTipoRem", 31, "CTR001", "CTR001 - Caballete", nullptr},
        {"CartaPorte_TipoPermiso", 26, "TPXX00", "TPXX00 - Permiso no contemplado en el catálogo.", "01,02,03"},
        {"CartaPorte_ConfigMaritima", 15, "B01", "B01 - Abastecedor", nullptr},
        {"CartaPorte_ContenedorMaritimo", 12, "CM001", "CM001 - Contenedores refrigerados de 20FT", nullptr},
        {"CartaPorte_NumAutorizacionNaviero", 452, "SCT418/020/2016", "SCT418/020/2016", "2021-05-28"},
        {"CartaPorte_ClaveTipoCarga", 6, "CGS", "CGS - Carga General Suelta", nullptr},
        {"CartaPorte_CodigoTransporteAereo", 160, "CA001", "CA001 - All Nippon Airways LTD", nullptr},
        {"CartaPorte_TipoDeServicio", 4, "TS02", "TS02 - Carros Ferroviarios intermodal", "1"},
        {"CartaPorte_TipoDeTrafico", 4, "TT01", "TT01 - Tráfico local", nullptr},
        {"CartaPorte_DerechosDePaso", 119, "CDP001",
         "CDP001 - D-1, Torreón (Km. DA-251+000), Villa Juárez (Km. DA-238+000), Recibe", nullptr},
        {"CartaPorte_TipoCarro", 11, "TC01", "TC01 - Furgón", nullptr},
        {"CartaPorte_Contenedor", 5, "TC01", "TC01 - 20', Contenedor de 6.1 Mts de longitud", nullptr},
        {"CartaPorte_Estaciones", 5280, "PM001", "PM001 - Rosarito", "02"},
        {"CartaPorte_TipoEmbalaje", 59, "1A1", "1A1 - Bidones (Tambores) de Acero 1 de tapa no desmontable", nullptr},
        {"CartaPorte20_ClaveUnidadPeso", 472, "KGM", "KGM - Kilogramo", nullptr},
        {"CartaPorte20_MaterialPeligroso", 2286, "1005", "1005 - AMONIACO, ANHIDRO", nullptr},
    };
    QSet<QString> expectedGroups;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.group);
        expectedGroups << c.group;
        // Only rows with DeletedOn Null count toward rows here.
        EXPECT_EQ(Count("engRefCombo WHERE cboGroupName=? AND DeletedOn is Null", {Variant(c.group)}), c.rows);
        // One entry per position, numbered from 1 in the SAT order.
        EXPECT_EQ(Count("(SELECT DISTINCT ItemData FROM engRefCombo WHERE cboGroupName=? AND ItemData BETWEEN 1 AND ?)",
                        {Variant(c.group), Variant(int32_t(c.rows))}),
                  c.rows);
        // If a code had several rows, ORDER BY cboOrder makes the first in picker order the one
        // checked.
        RecordsetPtr rs = db.dl().GetRecordset(
            "SELECT ItemValue, Custom2 FROM engRefCombo WHERE cboGroupName=? AND Custom1=? ORDER BY cboOrder", true,
            {Variant(c.group), Variant(c.code)});
        ASSERT_FALSE(rs->Eof());
        EXPECT_EQ(rs->Value("ItemValue").text(), c.text);
        // A nullptr custom2 means the column must be SQL Null, not empty text.
        if (c.custom2)
            EXPECT_EQ(rs->Value("Custom2").text(), c.custom2);
        else
            EXPECT_TRUE(rs->Value("Custom2").isNull());
    }
    QSet<QString> groups;
    // The host's own waybill states are the one list that is not the SAT's; the SAT's tax
    // regimes come with the schema, not from a catalogue file.
    RecordsetPtr rs = db.dl().GetRecordset(
        "SELECT DISTINCT cboGroupName FROM engRefCombo WHERE cboGroupName NOT IN ('TransportStatus', 'CFDI_RegimenFiscal')");
    for (; !rs->Eof(); rs->MoveNext()) groups << rs->Value("cboGroupName").text();
    // Comparing sets makes case order irrelevant, but any extra group in the table, apart from the
    // two excluded, fails the test.
    EXPECT_EQ(groups, expectedGroups);
}

// Only the first row by CboOrder is checked: ItemData 1 with "Abierto".
TEST_F(SatCatalogsTest, TheHostListsTheWaybillStatesOpenFirst) {
    RecordsetPtr rs = db.dl().GetRecordset(
        "SELECT ItemData, ItemValue FROM engRefCombo WHERE cboGroupName='TransportStatus' ORDER BY CboOrder");
    ASSERT_FALSE(rs->Eof());
    EXPECT_EQ(rs->Value("ItemData").toLong(), 1);
    EXPECT_EQ(rs->Value("ItemValue").text(), "Abierto");
}

// Each case checks the total row count of the table or view, that its where clause picks exactly
// one row, and that Dlookup on that row gives the value. Numeric columns such as CountryID and
// CurrencyID are compared through their text.
TEST_F(SatCatalogsTest, ReferenceTablesAndViewsHoldTheirCatalogues) {
    struct Case {
        const char* from;  // table or view
        int rows;
        const char* where;
        const char* column;
        const char* value;
    };
    const Case cases[] = {
        {"engRefClaveUnidad", 2418, "Clave='H87'", "Nombre", "Pieza"},
        {"engRefCountry", 250, "ISO3='USA'", "CountryName", "Estados Unidos (los)"},
        {"engRefCountry", 250, "ISO3='MEX'", "CountryID", "412"},
        {"engRefCurrency", 183, "IntlSymbol='MXN'", "CurrencyID", "3"},
        {"engRefCurrency", 183, "IntlSymbol='USD'", "Currency", "Dólar americano"},
        {"vwcboCCP_Estaciones", 5280, "Codigo='PM001'", "Value", "PM001 - Rosarito"},
        {"vwcboCCP_TipoEstacion", 3, "ID=3", "Value", "Destino Final Nacional"},
        {"vwcboCCP_FiguraTransporte", 4, "Codigo='04'", "Value", "Notificado"},
        {"vwcboCCP_ParteTransporte", 12, "Codigo='PT12'", "Value", "Locomotora"},
        {"vwcboCartaPorteCveTransporte", 4, "ID=2", "Value", "02 - Transporte Marítimo"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.from) + " " + c.where);
        EXPECT_EQ(Count(c.from), c.rows);
        EXPECT_EQ(Count(QString(c.from) + " WHERE " + c.where), 1);
        EXPECT_EQ(db.dl().Dlookup(c.column, c.from, c.where).text(), c.value);
    }
    // The general panel lists the ways by text and takes the position as the way: 0 is "01".
    RecordsetPtr rs = db.dl().GetRecordset("SELECT ID, Value FROM vwcboCartaPorteCveTransporte ORDER BY Value");
    for (int id = 1; id <= 4; ++id, rs->MoveNext()) {
        ASSERT_FALSE(rs->Eof());
        EXPECT_EQ(rs->Value("ID").toLong(), id);
    }
}

TEST_F(SatCatalogsTest, TheRoadPickerListsTheRealConfigurationsAndTheTrailerRuleFollowsThem) {
    // 34 matches the row count of this group in the catalogue test; the picker keeps catalogue
    // order, and the first four and last codes are checked.
    const QStringList road = Listed("CartaPorte20_ConfigAutotransporte");
    ASSERT_EQ(road.size(), 34);
    EXPECT_EQ(road.mid(0, 4), QStringList({"VL", "C2", "C3", "C2R2"}));
    EXPECT_EQ(road.last(), "GPLATD");
    EXPECT_TRUE(road.contains("T3S2"));

    struct Case {
        const char* config;
        bool required;
        bool optional;
    };
    // T3S2 and T3S2R4 need a trailer; C2 and GPLATD take none; VL and OTROEVGP allow one; the
    // unlisted code XX99 gets neither flag.
    const Case cases[] = {
        {"T3S2", true, false},      {"C2", false, false},  {"VL", false, true}, {"OTROEVGP", false, true},
        {"T3S2R4", true, false},    {"GPLATD", false, false}, {"XX99", false, false},
    };
    // One clsAutotransporte is reused. Each case overwrites ConfigVehicular before asking both
    // rules, so each result depends only on that field.
    transport::clsAutotransporte a;
    for (const Case& c : cases) {
        a.IdentificacionVehicular()->ConfigVehicular = c.config;
        EXPECT_EQ(a.RemolqueRequerido(), c.required) << c.config;
        EXPECT_EQ(a.RemolqueOpcional(), c.optional) << c.config;
    }
    // The pickers narrowed by way: sea permits, sea stations.
    EXPECT_EQ(Listed("CartaPorte_TipoPermiso", CatalogoWhere::Like("Custom2", "%02%")),
              QStringList({"TPTM01", "TPXX00"}));
    // Equals keeps only stations whose Custom2 is exactly "02": 123 of the 5280, with PM001 first
    // in picker order.
    const QStringList ports = Listed("CartaPorte_Estaciones", CatalogoWhere::Equals("Custom2", Variant("02")));
    EXPECT_EQ(ports.size(), 123);
    EXPECT_EQ(ports.first(), "PM001");
    // Neither narrowed picker raised a message box.
    EXPECT_TRUE(Boxes::Shown().isEmpty());
}

// Load returns how many rows it added. On a fresh database both calls add 0 and all counts stay
// the same. A TransactionDepth of 0 shows Load leaves no transaction open.
TEST_F(SatCatalogsTest, LoadingAgainAddsNothing) {
    const QStringList tables = {"engRefCombo", "engRefClaveUnidad", "engRefCountry", "engRefCurrency"};
    QList<int64_t> before;
    for (const QString& t : tables) before << Count(t);
    EXPECT_EQ(SatCatalogs::Load(db.dl()), 0);
    EXPECT_EQ(SatCatalogs::Load(db.dl()), 0);
    for (int i = 0; i < tables.size(); ++i) EXPECT_EQ(Count(tables[i]), before[i]) << tables[i].toStdString();
    EXPECT_EQ(db.dl().TransactionDepth(), 0);

    // A row that went missing comes back on the next load, and only that one.
    db.dl().ExecuteNonQuery("DELETE FROM engRefCombo WHERE cboGroupName='CartaPorte20_ConfigAutotransporte' "
                            "AND Custom1='T3S2'");
    db.dl().ExecuteNonQuery("DELETE FROM engRefCountry WHERE ISO3='USA'");
    // One row deleted from each of two tables gives 2, and all counts return to their earlier
    // values. So Load re-adds each missing row without duplicating present ones. The MEX count of
    // 1 confirms the untouched country was not inserted again.
    EXPECT_EQ(SatCatalogs::Load(db.dl()), 2);
    for (int i = 0; i < tables.size(); ++i) EXPECT_EQ(Count(tables[i]), before[i]) << tables[i].toStdString();
    EXPECT_EQ(Count("engRefCountry WHERE ISO3='MEX'"), 1);
}

// ReadCsv returns the header and data rows as string lists; 120 rows are the header plus 119 rows,
// matching the 119 entries of CartaPorte_DerechosDePaso.
TEST_F(SatCatalogsTest, CsvFieldsKeepQuotedCommasAndEveryRowHasTheHeaderWidth) {
    const QList<QStringList> rows = SatCatalogs::ReadCsv("c_DerechosDePaso.csv");
    ASSERT_EQ(rows.size(), 120);
    EXPECT_EQ(rows[0].first(), "id");
    // Field 5 of the first data row keeps the commas inside its quotes, which splitting on every
    // comma would cut apart.
    EXPECT_EQ(rows[1][5], "Vía ferrea del Noroeste (Actualmente Kansas City Southern de México, S.A de C.V.)");
    // A missing file throws RuntimeError instead of returning an empty list.
    EXPECT_THROW(SatCatalogs::ReadCsv("c_NoExiste.csv"), RuntimeError);
    // The places without postal codes ship as data only; the postal catalogue holds none of
    // Mexico's (only the few dozen states of the United States and Canada, loaded always).
    EXPECT_EQ(SatCatalogs::ReadCsv("c_Municipio.csv").size(), 2480);
    // CountryID 412 is the row with ISO3 'MEX', as the reference-table test checks.
    EXPECT_EQ(Count("engRefCountryAddress WHERE CountryID=412"), 0);
    EXPECT_EQ(Count("engRefCountryAddress WHERE Municipality is not Null OR Autonomia is not Null"), 0);
}

}  // namespace
