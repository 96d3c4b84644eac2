// The sections of a printed complement: a figure's address, which follows its parts,
// stays in the figure's row whatever number of sections came before, including when the
// parts' own section is the one that makes the list of sections grow.
#include <gtest/gtest.h>

#include <QStringList>

#include "PrintPage.h"

using namespace corvane;

namespace {

// Elements each of which opens a section of its own, in the order they are written.
const char* const kSections[] = {
    R"(<cp:Ubicacion TipoUbicacion="Origen"/>)",
    R"(<cp:Mercancias PesoBrutoTotal="1.000"/>)",
    R"(<cp:Mercancia BienesTransp="10101501"/>)",
    R"(<cp:Pedimentos Pedimento="21 47 3807 8003832"/>)",
    R"(<cp:CantidadTransporta Cantidad="1"/>)",
    R"(<cp:Autotransporte PermSCT="TPAF01"/>)",
    R"(<cp:IdentificacionVehicular PlacaVM="ABC1234"/>)",
    R"(<cp:Seguros AseguraRespCivil="Seguros SA"/>)",
    R"(<cp:Remolque Placa="REM1111"/>)",
    R"(<cp:TransporteMaritimo Matricula="MAT1"/>)",
    R"(<cp:Contenedor MatriculaContenedor="ABCU1234567"/>)",
    R"(<cp:TransporteAereo NumPermisoSCT="AER1"/>)",
    R"(<cp:TransporteFerroviario TipoDeServicio="TS01"/>)",
    R"(<cp:DerechosDePaso TipoDerechoDePaso="CDP001"/>)",
    R"(<cp:Carro TipoCarro="TC01"/>)",
};

}  // namespace

TEST(PrintPage, AFiguresAddressAfterItsPartsStaysInTheFiguresRow) {
    for (int before = 0; before <= int(std::size(kSections)); ++before) {
        SCOPED_TRACE(before);
        QString xml = R"(<cp:CartaPorte xmlns:cp="http://www.sat.gob.mx/CartaPorte20">)";
        for (int i = 0; i < before; ++i) xml += kSections[i];
        xml += R"(<cp:FiguraTransporte><cp:TiposFigura TipoFigura="02" NombreFigura="Dueño Uno">)"
               R"(<cp:PartesTransporte ParteTransporte="PT01"/>)"
               R"(<cp:Domicilio Calle="Calle del Dueño" CodigoPostal="06000"/>)"
               R"(</cp:TiposFigura></cp:FiguraTransporte></cp:CartaPorte>)";
        const QString page = PrintPage::ComplementHtml(xml);
        const qsizetype figures = page.indexOf(QString::fromUtf8("<h3>Figuras del transporte</h3>"));
        const qsizetype parts = page.indexOf(QString::fromUtf8("<h3>Partes del transporte</h3>"));
        ASSERT_GE(figures, 0) << page.toStdString();
        ASSERT_GT(parts, figures) << page.toStdString();
        // The figure's own table, between its heading and the parts' heading.
        const QString figureTable = page.mid(figures, parts - figures);
        EXPECT_TRUE(figureTable.contains(QString::fromUtf8("<td>Calle del Dueño, 06000</td>"))) << page.toStdString();
        EXPECT_TRUE(figureTable.contains(QString::fromUtf8("<td>Dueño Uno</td>"))) << page.toStdString();
        EXPECT_TRUE(page.mid(parts).contains("<td>PT01</td>")) << page.toStdString();
    }
}

// Every element of the complement is on the page, under its owner: a goods line's guides,
// quantities, customs documents and detail name their line; a figure's parts name their
// figure, so that two owners' parts are told apart; a rail car's containers name their car.
TEST(PrintPage, EachElementIsPrintedUnderItsOwner) {
    const QString xml = QString::fromUtf8(
        R"(<cp:CartaPorte xmlns:cp="http://www.sat.gob.mx/CartaPorte20" Version="2.0" TranspInternac="No">)"
        R"(<cp:Mercancias PesoBrutoTotal="2.000">)"
        R"(<cp:Mercancia BienesTransp="10101501" Descripcion="Gatos">)"
        R"(<cp:Pedimentos Pedimento="21  47  3807  8003832"/>)"
        R"(<cp:GuiasIdentificacion NumeroGuiaIdentificacion="GUIA-1" DescripGuiaIdentificacion="Caja" PesoGuiaIdentificacion="1"/>)"
        R"(<cp:CantidadTransporta Cantidad="1" IDOrigen="OR000001" IDDestino="DE000002"/>)"
        R"(<cp:DetalleMercancia UnidadPesoMerc="KGM" PesoBruto="1" PesoNeto="1" PesoTara="0"/>)"
        R"(</cp:Mercancia>)"
        R"(<cp:Mercancia BienesTransp="10101502" Descripcion="Perros">)"
        R"(<cp:GuiasIdentificacion NumeroGuiaIdentificacion="GUIA-2" DescripGuiaIdentificacion="Jaula" PesoGuiaIdentificacion="1"/>)"
        R"(</cp:Mercancia>)"
        R"(<cp:TransporteFerroviario TipoDeServicio="TS01"><cp:Carro TipoCarro="TC01" MatriculaCarro="CAR1" GuiaCarro="G1" ToneladasNetasCarro="1">)"
        R"(<cp:Contenedor TipoContenedor="TC01" PesoContenedorVacio="1" PesoNetoMercancia="1"/></cp:Carro></cp:TransporteFerroviario>)"
        R"(</cp:Mercancias>)"
        R"(<cp:FiguraTransporte>)"
        R"(<cp:TiposFigura TipoFigura="02" NombreFigura="Arrendadora"><cp:PartesTransporte ParteTransporte="PT03"/>)"
        R"(<cp:PartesTransporte ParteTransporte="PT05"/></cp:TiposFigura>)"
        R"(<cp:TiposFigura TipoFigura="03" NombreFigura="Harvest"><cp:PartesTransporte ParteTransporte="PT05"/></cp:TiposFigura>)"
        R"(</cp:FiguraTransporte></cp:CartaPorte>)");
    const QString page = PrintPage::ComplementHtml(xml);
    struct Case {
        const char* heading;
        QStringList cells;  // cells of one row of that section's table, in order
    };
    const Case cases[] = {
        {"Guías de identificación", {"Mercancía 1: 10101501 Gatos", "GUIA-1"}},
        {"Guías de identificación", {"Mercancía 2: 10101502 Perros", "GUIA-2"}},
        {"Pedimentos", {"Mercancía 1: 10101501 Gatos", "21  47  3807  8003832"}},
        {"Cantidades transportadas", {"Mercancía 1: 10101501 Gatos", "1"}},
        {"Detalle de las mercancías", {"Mercancía 1: 10101501 Gatos", "KGM"}},
        {"Partes del transporte", {"Figura 1: 02 Arrendadora", "PT03"}},
        {"Partes del transporte", {"Figura 1: 02 Arrendadora", "PT05"}},
        {"Partes del transporte", {"Figura 2: 03 Harvest", "PT05"}},
        {"Contenedores", {"Carro 1: TC01 CAR1", "TC01"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.heading);
        const qsizetype at = page.indexOf(QString::fromUtf8("<h3>%1</h3>").arg(QString::fromUtf8(c.heading)));
        ASSERT_GE(at, 0) << page.toStdString();
        const qsizetype end = page.indexOf("</table>", at);
        const QString table = page.mid(at, end - at);
        EXPECT_TRUE(table.contains("<th>Pertenece a</th>")) << table.toStdString();
        QString row;
        for (const QString& cell : c.cells) row += "<td>" + cell.toHtmlEscaped() + "</td>";
        EXPECT_TRUE(table.contains(row)) << row.toStdString() << "\n" << table.toStdString();
    }
}
