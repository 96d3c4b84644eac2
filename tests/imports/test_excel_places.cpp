// The place cells of a workbook's addresses (state, municipality, locality, colonia) as the
// SAT's lists name them: a key in any letter case or a place's name gives its key; a text
// the list at hand has neither as key nor as name is refused naming the cell, but for a
// figure's municipality, locality or colonia, which is kept whole as the name it is.
#include <functional>

#include "ExcelFixture.h"

namespace exceltest {
namespace {

const QString O = "Ubicaciones|Ubicacion Origen|", OD = "Ubicaciones|Domicilio Origen|";
const QString FT = "FiguraTransporte|TiposFigura|TipoFigura", FD = "FiguraTransporte|Domicilio|";

Row with(Row base, const Row& more) {
    for (auto it = more.begin(); it != more.end(); ++it) base.insert(it.key(), it.value());
    return base;
}

TEST_F(ExcelTest, PlaceNamesBecomeTheirKeysOrAreRefusedNamingTheCell) {
    // Jalisco with one municipality and locality, and the colonias of one postal code.
    dl().ExecuteNonQuery("INSERT INTO engRefCountryAddress (CountryID, Zipcode, State, StateCode, City, CityCode, "
                         "Municipality, MunicipalityCode, Autonomia, AutonomiaCode) VALUES "
                         "(412, NULL, 'Jalisco', 'JAL', NULL, NULL, 'Guadalajara', '039', NULL, NULL), "
                         "(412, NULL, 'Jalisco', 'JAL', NULL, NULL, NULL, NULL, 'Guadalajara', '01'), "
                         "(412, '44100', 'Jalisco', 'JAL', 'Centro', '0001', 'Guadalajara', '039', NULL, NULL), "
                         "(412, NULL, 'Ciudad de México', 'CMX', NULL, NULL, NULL, NULL, NULL, NULL)");
    using Read = std::function<QString(clsCartaPorte&)>;
    const auto origin = [](QString clsDomicilio::*field) -> Read {
        return [field](clsCartaPorte& d) { return d.Ubicaciones()->Item(1)->Domicilio().get()->*field; };
    };
    const auto figure = [](QString clsDomicilio::*field) -> Read {
        return [field](clsCartaPorte& d) { return d.FigurasTransporte()->Item(1)->Domicilio().get()->*field; };
    };
    const Read figureColonia = [](clsCartaPorte& d) {
        const auto a = d.FigurasTransporte()->Item(1)->Domicilio();
        return a->Colonia + "|" + a->ColoniaCode;
    };
    const Row jal{{OD + "Estado", "Jalisco"}, {OD + "CP", "44100"}};
    const Row otherCp{{OD + "Estado", "JAL"}, {OD + "CP", "45000"}};  // a postal code whose colonias the catalogue lacks
    const QString origen = "'%1' (Ubicaciones / Domicilio Origen): el texto '%2' ";
    const struct Case {
        const char* what;
        Row cells;
        Read read;
        QString expected;  // the value read; for a refusal (no reader), its words from the cell on
    } cases[] = {
        {"a state's name", {{OD + "Estado", "Jalisco"}}, origin(&clsDomicilio::EstadoCode), "JAL"},
        {"a state's name in capitals", {{OD + "Estado", "JALISCO"}}, origin(&clsDomicilio::EstadoCode), "JAL"},
        {"a state's key in small letters", {{OD + "Estado", "jal"}}, origin(&clsDomicilio::EstadoCode), "JAL"},
        {"Mexico City by its name", {{OD + "Estado", "Ciudad de México"}}, origin(&clsDomicilio::EstadoCode), "CMX"},
        {"a state the list lacks", {{OD + "Estado", "Xalisco"}}, nullptr,
         origen.arg("Estado", "Xalisco") + "no es la clave ni el nombre de un estado de la lista de estados del SAT de MEX."},
        {"a municipality's name", with(jal, {{OD + "Municipio", "guadalajara"}}), origin(&clsDomicilio::MunicipioCode),
         "039"},
        {"a municipality's key without its zero", with(jal, {{OD + "Municipio", "39"}}),
         origin(&clsDomicilio::MunicipioCode), "039"},
        {"a municipality the state's list lacks", with(jal, {{OD + "Municipio", "Zapopan"}}), nullptr,
         origen.arg("Municipio", "Zapopan") + "no es una clave ni un nombre de la lista de municipios del SAT del estado JAL."},
        {"a key the state's list lacks", with(jal, {{OD + "Municipio", "120"}}), nullptr,
         origen.arg("Municipio", "120") + "no es una clave ni un nombre de la lista de municipios del SAT del estado JAL."},
        {"a locality's name", with(jal, {{OD + "Localidad", "Guadalajara"}}), origin(&clsDomicilio::LocalidadCode), "01"},
        {"a colonia's name", with(jal, {{OD + "Colonia", "Centro"}}), origin(&clsDomicilio::ColoniaCode), "0001"},
        {"a colonia's key without its zeros", with(jal, {{OD + "Colonia", "1"}}), origin(&clsDomicilio::ColoniaCode),
         "0001"},
        {"a colonia its postal code's list lacks", with(jal, {{OD + "Colonia", "Centro Historico"}}), nullptr,
         origen.arg("Colonia", "Centro Historico") +
             "no es una clave ni un nombre de la lista de colonias del SAT del código postal 44100."},
        {"a colonia's key where the catalogue has no colonias", with(otherCp, {{OD + "Colonia", "0425"}}),
         origin(&clsDomicilio::ColoniaCode), "0425"},
        {"a colonia's name where the catalogue has no colonias", with(otherCp, {{OD + "Colonia", "Centro Historico"}}),
         nullptr,
         origen.arg("Colonia", "Centro Historico") +
             "tiene que ser un código en lugar de una descripción: el catálogo no tiene la lista de colonias del SAT del "
             "código postal 45000 con que hallar su clave."},
        // A figure's address is held to the same lists, but a place they give no key for is the
        // name it is, kept whole; its state is still its key or refused.
        {"a figure's municipality's name", {{FT, "01"}, {FD + "Estado", "jalisco"}, {FD + "Municipio", "Guadalajara"}},
         figure(&clsDomicilio::MunicipioCode), "039"},
        {"a figure's colonia's name in its postal code's list",
         {{FT, "01"}, {FD + "Estado", "JAL"}, {FD + "CP", "44100"}, {FD + "Colonia", "centro"}}, figureColonia, "|0001"},
        {"a figure's colonia written as a name", {{FT, "01"}, {FD + "Estado", "CMX"}, {FD + "CP", "06000"},
                                                  {FD + "Colonia", "Centro Historico"}},
         figureColonia, "Centro Historico|"},
        {"a figure's colonia its postal code's list lacks",
         {{FT, "01"}, {FD + "Estado", "JAL"}, {FD + "CP", "44100"}, {FD + "Colonia", "Centro Historico"}}, figureColonia,
         "Centro Historico|"},
        {"a figure's municipality the state's list lacks", {{FT, "01"}, {FD + "Estado", "JAL"}, {FD + "Municipio", "Zapopan"}},
         [](clsCartaPorte& d) {
             const auto a = d.FigurasTransporte()->Item(1)->Domicilio();
             return a->Municipio + "|" + a->MunicipioCode;
         },
         "Zapopan|"},
        {"a figure's state the list lacks", {{FT, "01"}, {FD + "Estado", "Xalisco"}, {FD + "Colonia", "Centro Historico"}},
         nullptr,
         "'Estado' (FiguraTransporte / Domicilio): el texto 'Xalisco' no es la clave ni el nombre de un estado de la lista "
         "de estados del SAT de MEX."},
        // Abroad a state is its key where the SAT lists the country's, and the other places are names.
        {"a foreign state's name", {{FT, "01"}, {FD + "Pais", "USA"}, {FD + "Estado", "Texas"}},
         figure(&clsDomicilio::EstadoCode), "TX"},
        {"a foreign colonia", {{FT, "01"}, {FD + "Pais", "USA"}, {FD + "Estado", "TX"}, {FD + "Colonia", "Centro Historico"}},
         figureColonia, "Centro Historico|"},
        // Digits are a key only in Mexico, where a key its list lacks is still a key; abroad
        // they are a name, and no key's zeros are added to it.
        {"a figure's colonia's key its postal code's list lacks",
         {{FT, "01"}, {FD + "Estado", "JAL"}, {FD + "CP", "44100"}, {FD + "Colonia", "9999"}}, figureColonia, "|9999"},
        {"a foreign colonia of digits", {{FT, "01"}, {FD + "Pais", "USA"}, {FD + "Estado", "TX"}, {FD + "Colonia", "12"}},
         figureColonia, "12|"},
        {"a foreign location's municipality of digits",
         {{OD + "Pais", "USA"}, {OD + "Estado", "TX"}, {OD + "Municipio", "14"}}, origin(&clsDomicilio::Municipio), "14"},
    };
    QStringList header{"Documento|General|ID", O + "Fecha Salida"};
    for (const Case& c : cases)
        for (auto it = c.cells.begin(); it != c.cells.end(); ++it)
            if (!header.contains(it.key())) header << it.key();
    QList<Row> rows;
    for (size_t i = 0; i < std::size(cases); ++i)
        rows << with(cases[i].cells, {{"ID", QString::number(i + 1)}, {O + "Fecha Salida", "05/03/2024"}});
    QMap<QString, QString> fallidos;
    auto docs = read(header, rows, &fallidos);
    ASSERT_TRUE(docs);
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.what);
        auto doc = docs->Item(QString("ID%1").arg(i + 1));
        ASSERT_TRUE(doc);
        if (!c.read) {
            EXPECT_TRUE(fallidos.value(doc->Key).startsWith(QString("Hoja 'Plantilla', fila %1, columna ").arg(i + 4)));
            EXPECT_TRUE(fallidos.value(doc->Key).endsWith(c.expected)) << fallidos.value(doc->Key).toStdString();
        } else {
            EXPECT_FALSE(fallidos.contains(doc->Key)) << fallidos.value(doc->Key).toStdString();
            if (!fallidos.contains(doc->Key)) EXPECT_EQ(c.read(*doc), c.expected);
        }
    }
}

}  // namespace
}  // namespace exceltest
