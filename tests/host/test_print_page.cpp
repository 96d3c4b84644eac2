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
