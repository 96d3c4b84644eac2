// The simple patterns of the SAT schema ("[^|]{1,100}", "OR[0-9]{6}") are checked as the
// elements come instead of by libxml2: the diagnostics must be the very ones libxml2 gives
// with the schema as published, in the same order, and the elements the writer hands over
// must give what a parse of the written text gives.
#include <QFile>
#include <QRegularExpression>
#include <QXmlStreamReader>

#include "ComplementWriter.h"
#include "SatSchema.h"
#include "SimplePattern.h"
#include "XmlFixture.h"

using namespace xmltest;
using transport::clsCartaPorte;
using transport::SatSchema;
using transport::SchemaViolation;

namespace {

const SatSchema& published() {
    static const std::unique_ptr<SatSchema> schema = SatSchema::Compile(SatSchema::Patterns::InSchema);
    return *schema;
}

QStringList rows(const std::vector<SchemaViolation>& violations) {
    QStringList out;
    for (const SchemaViolation& v : violations)
        out << QStringList{v.seccion, v.atributo, v.elemento, v.valor, v.descripcion, v.expected.join(',')}.join(" | ");
    return out;
}

QStringList check(const SatSchema& schema, clsCartaPorte& doc, const QString& xml) {
    const transport::SchemaCheckResult r = schema.Check(xml.toUtf8(), transport::SchemaNamer(doc));
    return r.wellFormed ? rows(r.violations) : QStringList{"not well-formed: " + r.parseError};
}

}  // namespace

// Every pattern of the published files that needs no regular-expression engine is out of
// the compiled schema, and no other.
TEST(SatSchemaPatterns, TakenOutAreTheSimplePatternsOfThePublishedFiles) {
    int simple = 0;
    for (const char* file : {"/CartaPorte/CartaPorte20.xsd", "/tipoDatos/tdCFDI/tdCFDI.xsd"}) {
        QFile f(QByteArray(XML_SAT_DIR) + file);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << file;
        QXmlStreamReader r(&f);
        while (!r.atEnd())
            if (r.readNext() == QXmlStreamReader::StartElement && r.name() == QLatin1String("pattern") &&
                transport::SimplePattern::Parse(r.attributes().value("value").toString()))
                ++simple;
    }
    const auto taken = SatSchema::Instance().StreamedPatterns();
    EXPECT_EQ(taken.size(), simple);
    for (const QPair<QString, QString>& p :
         {QPair<QString, QString>{"Mercancia@Descripcion", "[^|]{1,1000}"}, {"t_Descrip100", "[^|]{1,100}"},
          {"CantidadTransporta@IDOrigen", "OR[0-9]{6}"},
          {"Pedimentos@Pedimento", "[0-9]{2}  [0-9]{2}  [0-9]{4}  [0-9]{7}"}})
        EXPECT_TRUE(taken.contains(p)) << p.first.toStdString();
    EXPECT_TRUE(SatSchema::Compile(SatSchema::Patterns::InSchema)->StreamedPatterns().isEmpty());
}

// The written waybill, broken in the ways the patterns and their neighbours check: the
// schema with its patterns taken out reports what libxml2 reports with them, and the
// check fed element by element reports what the parse of the text reports.
TEST_F(XmlTest, PatternsCheckedAsTheElementsComeReportWhatLibxml2Reports) {
    const QString emoji = QString::fromUtf8("\xF0\x9F\x9A\x9A");
    struct Case {
        const char* name;
        Mode mode;
        std::function<void(clsCartaPorte&)> change;
    };
    auto address = [](clsCartaPorte& d) { return d.Ubicaciones()->Item(1)->Domicilio(); };
    const Case cases[] = {
        {"a bar", Mode::Road, [&](clsCartaPorte& d) { address(d)->Calle = "Av. | Juárez"; }},
        {"too long", Mode::Road, [&](clsCartaPorte& d) { address(d)->Calle = QString(101, 'c'); }},
        {"too long with a bar", Mode::Road, [&](clsCartaPorte& d) { address(d)->Calle = QString(100, 'c') + "|"; }},
        {"blanks only", Mode::Road, [&](clsCartaPorte& d) { address(d)->Calle = "   "; }},
        {"blanks that collapse", Mode::Road, [&](clsCartaPorte& d) { address(d)->Calle = "  Av.\tJuárez \n 100  "; }},
        {"collapsed within bounds", Mode::Road,
         [&](clsCartaPorte& d) { address(d)->Calle = "  " + QString(50, 'c') + "    " + QString(49, 'c') + "\t"; }},
        {"collapsed beyond bounds with a bar", Mode::Road,
         [&](clsCartaPorte& d) { address(d)->Calle = " | " + QString(99, 'c') + "  \t"; }},
        // libxml2 quotes the value as its white space rule leaves it, and the length is read
        // from its message.
        {"a value that quotes a length", Mode::Road,
         [&](clsCartaPorte& d) { address(d)->Calle = "has  a length of '7' " + QString(90, 'c'); }},
        {"characters beyond the basic plane", Mode::Road, [&](clsCartaPorte& d) { address(d)->Calle = emoji.repeated(100); }},
        {"one too many of them", Mode::Road, [&](clsCartaPorte& d) { address(d)->Calle = emoji.repeated(101); }},
        // The validator reads the text "&#38;" as one ampersand.
        {"an ampersand reference as text", Mode::Road, [&](clsCartaPorte& d) { address(d)->Calle = "&#38;" + QString(96, 'c'); }},
        {"an ampersand reference and a bar", Mode::Road,
         [&](clsCartaPorte& d) { d.Ubicaciones()->Item(1)->NombreRemitenteDestinatario = "A&#38;B|C"; }},
        {"several attributes of one element", Mode::Road,
         [&](clsCartaPorte& d) {
             auto a = address(d);
             a->Calle = "Av.|Juárez";
             a->NumeroExterior = QString(56, '9');
             a->ColoniaCode = "99999";
             a->Referencia = "|";
         }},
        {"sequences", Mode::RoadRail,
         [&](clsCartaPorte& d) {
             auto q = d.Mercancias()->Item(1)->CantidadesTransporta()->Item(1);
             q->OrigenUbicacionID = 0;
             q->SetIDOrigen("OR12345");
             q->DestinoUbicacionID = 0;
             q->SetIDDestino("DE00000X");
         }},
        {"a customs document of single blanks", Mode::Sea,
         [&](clsCartaPorte& d) {
             d.TranspInternac = "Sí";
             d.Mercancias()->Item(1)->FraccionArancelaria = "01011001";
             d.Mercancias()->Item(1)->Pedimentos()->Add("IDNew")->Pedimento = "21 47 3807 8003832";
         }},
        {"a guide of the wrong length, and descriptions", Mode::Sea,
         [&](clsCartaPorte& d) {
             auto g = d.Mercancias()->Item(1)->GuiasIdentificacion()->Add("IDNew");
             g->NumeroGuiaIdentificacion = "G|1";
             g->DescripGuiaIdentificacion = QString(1001, 'd');
             g->PesoGuiaIdentificacion = 1;
             d.Mercancias()->Item(2)->Descripcion = "  ";
         }},
    };
    for (const Case& c : cases) {
        auto doc = Waybill(c.mode);
        c.change(*doc);
        const QString xml = doc->GetXML(true);
        ASSERT_FALSE(xml.isEmpty()) << c.name;
        EXPECT_EQ(check(SatSchema::Instance(), *doc, xml), check(published(), *doc, xml)) << c.name;

        // The pass itself: its schema entries are those of the published schema's reading.
        const std::vector<E> fromPass = Entries(*doc);
        auto own = std::make_shared<transport::clsErrores>();
        doc->SetErrores(own);
        for (const E& e : fromPass)
            if (e.tipo != transport::kTipoEsquema) doc->AddError(e.tipo, e.descripcion, e.seccion, e.atributo, e.elemento, e.valor);
        QString parseError;
        ASSERT_TRUE(transport::CheckAgainstSchema(
            *doc, published().Check(xml.toUtf8(), transport::SchemaNamer(*doc)), &parseError));
        EXPECT_EQ(Entries(*doc), fromPass) << c.name;
    }
}

// An element the schema has no place for: libxml2 looks neither at it nor at the rest of
// its parent's content, and so neither do the streamed patterns.
TEST_F(XmlTest, PatternsOfElementsLibxml2SkipsAreNotReported) {
    auto doc = Waybill(Mode::Road);
    const QString xml = doc->GetXML(true);
    ASSERT_FALSE(xml.isEmpty());
    const QString badAddress = R"(<cartaporte20:Domicilio Calle="A|B" Pais="MEX" CodigoPostal="44100"/>)";
    const QString badGuide =
        R"(<cartaporte20:GuiasIdentificacion NumeroGuiaIdentificacion="G|1" DescripGuiaIdentificacion=" | " PesoGuiaIdentificacion="1.000"/>)";
    QString twoAddresses = xml;
    twoAddresses.replace(QRegularExpression("(<cartaporte20:Domicilio [^>]*/>)"), "\\1" + badAddress);
    QString outOfOrder = xml;
    outOfOrder.replace(QRegularExpression("(<cartaporte20:Mercancia [^>]*>)"), "\\1" + badAddress + badGuide);
    QString unknownFirst = xml;
    unknownFirst.replace("<cartaporte20:Ubicaciones>", "<cartaporte20:Ubicaciones><cartaporte20:Otra Dato=\"|\"/>");
    unknownFirst.replace(QString::fromUtf8("Calle=\"Av. Juárez\""), "Calle=\"A|v\"");
    for (const QString& text : {twoAddresses, outOfOrder, unknownFirst}) {
        ASSERT_NE(text, xml);
        const QStringList expected = check(published(), *doc, text);
        EXPECT_FALSE(expected.isEmpty());
        EXPECT_FALSE(expected.join('\n').contains("patrón")) << expected.join('\n').toStdString();
        EXPECT_EQ(check(SatSchema::Instance(), *doc, text), expected);
    }
}
