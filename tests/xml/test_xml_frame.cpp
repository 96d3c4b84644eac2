// The pass as a whole: root and header rules, the stored form, escaping, the parse round
// trip, failures, and the helpers every section writes and checks with.
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>

#include "BoxService.h"
#include "ComplementWriter.h"
#include "XmlFixture.h"

using namespace xmltest;
using corvane::Boxes;
using corvane::Variant;
using transport::clsCartaPorte;

namespace {

// Every expected diagnostic below is compared as exact text against the entries and the message
// box. A change of wording in the writer has to be repeated here, or these cases fail.
const char* kViaRule = "Debe de haber por lo menos una vía de transporte.";
const char* kRailOrigen =
    "En caso de transporte ferroviario, debe de haber al menos una ubicación de tipo 'Origen'. Vaya al apartado "
    "'Ubicaciones' para darlo de alta.";
const char* kRailDestino =
    "En caso de transporte ferroviario, debe de haber al menos 5 ubicaciones de tipo 'Destino'. Vaya al apartado "
    "'Ubicaciones' para darlo de alta.";
// Used both as the text of the failure box and as the description of the failure entry that closes
// the list.
const char* kFailure = "Error al generar el XML del complemento de Carta Porte 2.0";

// Returns the root element's attribute names in document order, so comparisons also check the
// order. When the text does not load, as with the empty output of a failed pass, it returns one
// marker entry instead of an empty list, so an expected list can never match by accident.
QStringList rootAttributes(const QString& xml) {
    corvane::XmlDocument dom;
    QStringList names;
    if (!dom.loadXML(xml)) return {"<no complement>"};
    for (const auto& a : dom.documentElement()->attributes()) names << a.name;
    return names;
}

}  // namespace

// Each case starts from a complete waybill of one mode, makes one change, and expects exactly the
// listed entries, in that order.
TEST_F(XmlTest, HeaderRulesCountTheWaysAndTheLocations) {
    struct Case {
        const char* name;
        Mode mode;
        std::function<void(clsCartaPorte&)> change;
        std::vector<E> expected;
    };
    const QString ubic = "Ubicaciones:Ubicacion";
    const Case cases[] = {
        {"no way of transport: no figure rule, no mode section", Mode::Air,
         [](clsCartaPorte& d) { d.TransporteAereo = false; },
         {Rule(kViaRule, "Encabezado", "Vía transporte")}},
        {"rail with four destinations", Mode::Rail, [](clsCartaPorte& d) { d.Ubicaciones()->Remove(6); },
         {Rule(kRailDestino, "Ubicaciones:Ubicacion", "Destino")}},
        {"rail without an origin", Mode::Rail,
         [](clsCartaPorte& d) {
             // Turning the only origin into a destination leaves no origin. It gets a distance
             // because a destination without distance adds an entry of its own, and that would
             // break the single expected entry.
             auto o = d.Ubicaciones()->Item(1);
             o->TipoUbicacion = "Destino";
             o->DistanciaRecorrida = 5;
         },
         {Rule(kRailOrigen, "Ubicaciones:Ubicacion", "Origen")}},
        {"road and rail count as rail", Mode::RoadRail, [](clsCartaPorte& d) { d.Ubicaciones()->Remove(6); },
         {Rule(kRailDestino, "Ubicaciones:Ubicacion", "Destino")}},
        {"road without locations", Mode::Road, [](clsCartaPorte& d) { d.Ubicaciones()->Clear(); },
         {Rule("Debe de haber por lo menos una ubicación de tipo 'Origen'", "Ubicaciones:Ubicacion", "Origen"),
          Rule("Debe de haber por lo menos una ubicación de tipo 'Destino'", "Ubicaciones:Ubicacion", "Destino")}},
    };
    // Rule entries do not stop the pass: the text must still be written even though the entries
    // are not empty.
    for (const Case& c : cases) {
        auto doc = Waybill(c.mode);
        c.change(*doc);
        const QString xml = doc->GetXML(true);
        EXPECT_EQ(Entries(*doc), c.expected) << c.name;
        EXPECT_FALSE(xml.isEmpty()) << c.name;
    }
    // Without a way of transport: no total distance and no mode section.
    auto doc = Waybill(Mode::Air);
    // With no way of transport, the root loses TotalDistRec and the mode and figure sections go,
    // but the goods section is still written and closed.
    doc->TransporteAereo = false;
    const QString xml = doc->GetXML(true);
    EXPECT_FALSE(rootAttributes(xml).contains("TotalDistRec"));
    EXPECT_FALSE(xml.contains("TransporteAereo"));
    EXPECT_FALSE(xml.contains("FiguraTransporte"));
    EXPECT_TRUE(xml.contains("</cartaporte20:Mercancias>"));
}

// Only the exact text "Sí" writes the three international attributes. "No" and lowercase "si"
// write TranspInternac alone, and an empty flag leaves TranspInternac out.
TEST_F(XmlTest, InternationalAttributesOnlyForExactlySi) {
    struct Case {
        QString flag;
        QStringList attributes;
    };
    // The declarations and Version always open the full form, in this order, ahead of the
    // attributes each case adds.
    const QStringList decl = {"xmlns:cfdi", "xmlns:xsi", "xsi:schemaLocation", "xmlns:cartaporte20", "Version"};
    const Case cases[] = {
        {"Sí", decl + QStringList{"TranspInternac", "TotalDistRec", "PaisOrigenDestino", "EntradaSalidaMerc",
                                  "ViaEntradaSalida"}},
        {"No", decl + QStringList{"TranspInternac", "TotalDistRec"}},
        {"si", decl + QStringList{"TranspInternac", "TotalDistRec"}},
        {"", decl + QStringList{"TotalDistRec"}},
    };
    for (const Case& c : cases) {
        auto doc = Waybill(Mode::Road);
        // The international fields are filled in every case, so any absence of them comes from the
        // flag alone.
        doc->TranspInternac = c.flag;
        doc->PaisOrigenDestino = "USA";
        doc->EntradaSalidaMerc = "Salida";
        doc->ViaEntradaSalida = "01";
        EXPECT_EQ(rootAttributes(doc->GetXML(true)), c.attributes) << c.flag.toStdString();
    }
}

TEST_F(XmlTest, StoredFormLeavesOutTheDeclarationsAndOmittedMeansStored) {
    auto doc = Waybill(Mode::Road);
    const QString full = doc->GetXML(true);
    // The full form opens directly with the root element, and its declarations appear in this
    // fixed order and spelling.
    EXPECT_TRUE(full.startsWith("<cartaporte20:CartaPorte xmlns:cfdi=\"http://www.sat.gob.mx/cfd/3\" "
                                "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
                                "xsi:schemaLocation=\"http://www.sat.gob.mx/cfd/3 "
                                "http://www.sat.gob.mx/sitio_internet/cfd/3/cfdv33.xsd "
                                "http://www.sat.gob.mx/CartaPorte20 "
                                "http://www.sat.gob.mx/sitio_internet/cfd/CartaPorte/CartaPorte20.xsd\" "
                                "xmlns:cartaporte20=\"http://www.sat.gob.mx/CartaPorte20\" Version=\"2.0\""));
    const QString stored = doc->GetXML(false);
    // Calling GetXML with no argument gives the stored form.
    EXPECT_EQ(doc->GetXML(), stored);
    EXPECT_TRUE(stored.startsWith("<cartaporte20:CartaPorte "));
    EXPECT_FALSE(stored.contains("<?xml"));
    // The stored root keeps only Version and the waybill's own attributes, in this order.
    EXPECT_EQ(rootAttributes(stored), QStringList({"Version", "TranspInternac", "TotalDistRec"}));
    EXPECT_FALSE(stored.contains("http://"));
    // Apart from the declarations (their blanks stay) the two forms are the same text.
    auto root = Parse(full)->documentElement();
    // The full form has to parse before its declarations can be read back from it.
    ASSERT_TRUE(root);
    QString expected = full;
    // Only the `name="value"` text of each declaration is removed, and the blank before it stays.
    // This matches the stored form, which keeps those blanks.
    for (const auto& a : root->attributes())
        if (a.name.startsWith("xmlns") || a.name.startsWith("xsi")) expected.remove(a.name + "=\"" + a.value + "\"");
    EXPECT_EQ(stored, expected);
}

TEST_F(XmlTest, EverySpecialCharacterIsEscapedOnceAndReadsBack) {
    // The value holds all five characters that need escaping, plus an apostrophe inside a word.
    const QString name = "Comercial \"El Sol\" <Norte> & Cía's";
    auto doc = Waybill(Mode::Road);
    auto o = doc->Ubicaciones()->Item(1);
    o->NombreRemitenteDestinatario = name;
    auto f = doc->FigurasTransporte()->Item(1);
    f->NombreFigura = "O'Brien & \"Hijos\"";
    const QString xml = doc->GetXML(true);
    ASSERT_FALSE(xml.isEmpty());
    // An empty box list shows that escaping did not trigger a failure.
    EXPECT_TRUE(Boxes::Shown().isEmpty());
    auto dom = Parse(xml);
    // The parser reads back the original text, so each character was escaped exactly once.
    EXPECT_EQ(Attr(dom, "//cartaporte20:Ubicacion[1]/@NombreRemitenteDestinatario"), name);
    EXPECT_EQ(Attr(dom, "//cartaporte20:TiposFigura[1]/@NombreFigura"), "O'Brien & \"Hijos\"");
    // After the pass, the model's field still holds the unescaped text.
    EXPECT_EQ(o->NombreRemitenteDestinatario, name);  // the model keeps its text
    EXPECT_EQ(SchemaErrors(xml), QStringList{});
}

TEST_F(XmlTest, TextThatCannotBeParsedIsReportedAndListed) {
    auto doc = Waybill(Mode::Road);
    // Switching to air transport gives a rule entry before the failure, which lets the test check
    // that earlier entries survive.
    doc->Autotransporte = false;  // one rule entry of its own, kept after the failure
    doc->TransporteAereo = true;
    // Character 0x01 is not allowed in XML 1.0, so the generated text fails to parse.
    doc->Ubicaciones()->Item(2)->NombreRemitenteDestinatario = QString("Cliente") + QChar(0x01);  // not allowed in XML
    // Reset so that only boxes shown by this pass are counted.
    Boxes::Reset();
    const QString xml = doc->GetXML(true);
    // When the text cannot be parsed, the pass returns an empty string instead of partial text.
    EXPECT_TRUE(xml.isEmpty());
    ASSERT_EQ(Boxes::Shown().size(), 1);
    EXPECT_EQ(Boxes::Last().text, kFailure);
    EXPECT_EQ(Boxes::Last().title, "Error de XML");
    EXPECT_EQ(Boxes::Last().style, corvane::vb::Information);
    const std::vector<E> entries = Entries(*doc);
    ASSERT_FALSE(entries.empty());
    const E& last = entries.back();
    // The failure entry is added last, with tipo 1, under "Encabezado", and its value holds the
    // parser's reason.
    EXPECT_EQ(last.tipo, 1);
    EXPECT_EQ(last.descripcion, kFailure);
    EXPECT_EQ(last.seccion, "Encabezado");
    EXPECT_FALSE(last.valor.isEmpty());  // the parser's reason
    EXPECT_GT(entries.size(), 1u);       // the pass's own entries stay

    // Corrected, the next pass writes the text and lists only its own entries.
    doc->Ubicaciones()->Item(2)->NombreRemitenteDestinatario = "Cliente";
    doc->Autotransporte = true;
    doc->TransporteAereo = false;
    EXPECT_FALSE(doc->GetXML(true).isEmpty());
    // The corrected pass lists nothing, so the entry list is rebuilt on each pass and does not
    // carry over the failure.
    EXPECT_EQ(Entries(*doc), std::vector<E>{});
}

TEST_F(XmlTest, RunTimeErrorEndsThePassWithItsBoxAndAnEntry) {
    auto doc = Waybill(Mode::Road);
    // With no locations, the two header rules for "Origen" and "Destino" come first.
    doc->Ubicaciones()->Clear();  // two header entries come first
    // Dropping the table makes the hazardous-material lookup fail during the pass.
    db.dl().ExecuteNonQuery("DROP TABLE engRefClaveProdServ");  // the hazardous-material lookup fails
    Boxes::Reset();
    // Starting with a non-empty value shows that GetXML really returned an empty string, rather
    // than leaving the variable untouched.
    QString xml = "not empty";
    // The run-time error is caught inside GetXML. It becomes a box and an entry instead of an
    // exception.
    EXPECT_NO_THROW(xml = doc->GetXML(false));
    EXPECT_TRUE(xml.isEmpty());
    ASSERT_EQ(Boxes::Shown().size(), 1);
    EXPECT_EQ(Boxes::Last().title, "GetXML");
    EXPECT_EQ(Boxes::Last().style, corvane::vb::Information);
    const std::vector<E> entries = Entries(*doc);
    // Two rule entries and then the failure. The failure entry's value is the same text the box
    // showed.
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0].atributo, "Origen");
    EXPECT_EQ(entries[1].atributo, "Destino");
    EXPECT_EQ(entries[2].descripcion, kFailure);
    EXPECT_EQ(entries[2].valor, Boxes::Last().text);
}

TEST_F(XmlTest, TwoPassesOverAnUnchangedDocumentAgree) {
    auto doc = Waybill(Mode::RoadRail);
    // These changes give two entries in the first pass. The second pass must give the same text
    // and the same entries, so nothing from the first pass accumulates.
    doc->Ubicaciones()->Item(2)->DistanciaRecorrida = 0;
    doc->Mercancias()->Item(1)->Dimensiones = "30x40x50cm";
    doc->FigurasTransporte()->Item(1)->Domicilio()->EstadoCode = "DIF";
    const QString first = doc->GetXML(true);
    const std::vector<E> firstEntries = Entries(*doc);
    EXPECT_EQ(firstEntries.size(), 2u);
    EXPECT_EQ(doc->GetXML(true), first);
    EXPECT_EQ(Entries(*doc), firstEntries);
}

TEST_F(XmlTest, MexicoCityStateCodeFollowsTheAnnexVersion) {
    struct Case {
        QString anexo;  // the host default; empty: not set
        QString code;
        int32_t country;
        QString expected;
    };
    // Worked cases: with annex "3.3" and country 412, "CMX" becomes "DIF". With "4.0" or no
    // default, "DIF" becomes "CMX". With country 0 the code stays as it is. "3.3 " with a trailing
    // blank does not count as "3.3", so "CMX" stays.
    const Case cases[] = {
        {"3.3", "CMX", 412, "DIF"}, {"3.3", "DIF", 412, "DIF"}, {"4.0", "DIF", 412, "CMX"},
        {"", "DIF", 412, "CMX"},    {"", "CMX", 412, "CMX"},    {"3.3", "CMX", 0, "CMX"},
        {"4.0", "DIF", 0, "DIF"},   {"3.3 ", "CMX", 412, "CMX"},
    };
    for (const Case& c : cases) {
        // An unset default is made by deleting its row, not by saving an empty value.
        if (c.anexo.isEmpty())
            db.dl().ExecuteNonQuery("DELETE FROM engDefaultValue WHERE DefaultKey='CFDIAnexo20'");
        else
            db.engine().saveDefaultvalue("CFDIAnexo20", Variant(c.anexo));
        auto doc = Waybill(Mode::Road);
        auto locAddress = doc->Ubicaciones()->Item(2)->Domicilio();
        auto figAddress = doc->FigurasTransporte()->Item(1)->Domicilio();
        for (const auto& a : {locAddress, figAddress}) {
            a->EstadoCode = c.code;
            a->CountryID = c.country;
            // Dirty is cleared first, so the later checks show that the rewrite itself never sets
            // it.
            a->Dirty = false;
        }
        auto dom = Parse(doc->GetXML(true));
        const std::string label = (c.anexo + "/" + c.code + "/" + QString::number(c.country)).toStdString();
        EXPECT_EQ(locAddress->EstadoCode, c.expected) << label;
        EXPECT_EQ(figAddress->EstadoCode, c.expected) << label;
        // Rewriting the code does not mark the address as changed.
        EXPECT_FALSE(locAddress->Dirty) << label;
        EXPECT_FALSE(figAddress->Dirty) << label;
        // The written attribute carries the rewritten code, for both the location's address and
        // the figure's address.
        EXPECT_EQ(Attr(dom, "//cartaporte20:Ubicacion[2]/cartaporte20:Domicilio/@Estado"), c.expected) << label;
        EXPECT_EQ(Attr(dom, "//cartaporte20:TiposFigura[1]/cartaporte20:Domicilio/@Estado"), c.expected) << label;
    }
}

TEST_F(XmlTest, WaysOfTransportListedForTheEditors) {
    // Four ways of transport, ordered by ID, each with a two-digit code.
    auto rs = db.dl().GetRecordset("SELECT ID, Codigo, Value FROM vwcboCCP_CveTransporte ORDER BY ID");
    QStringList rows;
    for (; !rs->Eof(); rs->MoveNext())
        rows << rs->Value("ID").text() + "|" + rs->Value("Codigo").text() + "|" + rs->Value("Value").text();
    EXPECT_EQ(rows, QStringList({"1|01|Autotransporte", "2|02|Transporte Marítimo", "3|03|Transporte Aéreo",
                                 "4|04|Transporte Ferroviario"}));
}

TEST(XmlHelpers, PatternsMatchTheWholeValue) {
    // Reset so that the final check of no boxes covers only the calls in this test.
    Boxes::Reset();
    struct Case {
        QString value;
        QString pattern;
        bool valid;
    };
    const Case cases[] = {
        {"abcdef", "[^|]{6,40}", true},
        {"abcde", "[^|]{6,40}", false},
        {"abc|defghi", "[^|]{6,40}", false},  // a bar anywhere fails, as the SAT schema says
        {QString(60, 'x'), "[^|]{1,50}", false},
        {QString(50, 'x'), "[^|]{1,50}", true},
        {"OR123456", "OR[0-9]{6}", true},
        {"OR1234567", "OR[0-9]{6}", false},
        {"IMO1234567\n", "IMO[0-9]{7}", false},
        {"21  47  3807  8003832", "[0-9]{2}  [0-9]{2}  [0-9]{4}  [0-9]{7}", true},
        {"21 47 3807 8003832", "[0-9]{2}  [0-9]{2}  [0-9]{4}  [0-9]{7}", false},
        {"ABC-12", "[^(?!.*\\s)-]{5,7}", false},
        {"ABC1234", "[^(?!.*\\s)-]{5,7}", true},
        {"1899", "(19[0-9]{2}|20[0-9]{2})", false},
        {"2023", "(19[0-9]{2}|20[0-9]{2})", true},
        {"xa-abc", "([A-Z]|[0-9]|-|){5,10}", false},
        {"XA-ABC", "([A-Z]|[0-9]|-|){5,10}", true},
    };
    for (const Case& c : cases) {
        // Each pattern must match the whole value. "OR1234567" fails even though its first eight
        // characters match, and a trailing newline also fails.
        EXPECT_EQ(transport::ValidPattern(c.value, c.pattern), c.valid) << c.value.toStdString() << " ~ " << c.pattern.toStdString();
        const QString message = transport::PatternMessage(c.value, c.pattern);
        // The message is empty exactly when the value is valid.
        EXPECT_EQ(message.isEmpty(), c.valid) << c.value.toStdString();
        if (!c.valid) {
            EXPECT_EQ(message, "Captura inválida. Se espera " + transport::PatternExpectation(c.pattern) + ".");
        }
    }
    // An empty value gives no message, even though it is shorter than the six characters the
    // pattern asks for.
    EXPECT_EQ(transport::PatternMessage("", "[^|]{6,40}"), "");
    EXPECT_TRUE(Boxes::Shown().isEmpty());
}

// A diagnostic says in words what the SAT expects; the pattern itself is never shown.
TEST(XmlHelpers, APatternIsToldInWords) {
    // Each pattern is paired with the Spanish words the message must use for it.
    const std::pair<const char*, const char*> cases[] = {
        {"[^|]{3,50}", "de 3 a 50 caracteres, sin «|»"},
        {"[^|]{1,1000}", "de 1 a 1000 caracteres, sin «|»"},
        {"[^(?!.*\\s)-]{5,7}", "de 5 a 7 caracteres, sin espacios ni guiones"},
        {"(19[0-9]{2}|20[0-9]{2})", "un año de cuatro cifras, de 1900 a 2099"},
        {"[0-9]{5}", "5 dígitos"},
        {"OR[0-9]{6}", "«OR» y 6 dígitos"},
        {"[0-9]{2}  [0-9]{2}  [0-9]{4}  [0-9]{7}",
         "2 dígitos, dos espacios, 2 dígitos, dos espacios, 4 dígitos, dos espacios y 7 dígitos"},
        {"([A-Z]|[0-9]|-|){5,10}", "de 5 a 10 caracteres, solo letras mayúsculas sin acentos, dígitos o guiones"},
        {"[0-9]{10,18}", "de 10 a 18 caracteres, solo dígitos"},
        {"[0-9]{1,18}(.[0-9]{1,6})?",
         "un número sin signo ni separador de miles, de hasta 18 cifras enteras y 6 decimales tras un punto"},
        {"(OR|DE)[0-9]{6}", "«OR» o «DE» y 6 dígitos"},
        {"((19|20)[0-9][0-9])-(0[1-9]|1[0-2])-(0[1-9]|[12][0-9]|3[01])", "una fecha AAAA-MM-DD que exista, de 1900 a 2099"},
    };
    for (const auto& [pattern, words] : cases) {
        // The value "|" fails every pattern listed, so each call produces a message to compare.
        const QString message = transport::PatternMessage("|", QString::fromUtf8(pattern));
        EXPECT_EQ(message, QString::fromUtf8("Captura inválida. Se espera ") + QString::fromUtf8(words) + ".") << pattern;
        // No bracket or brace may appear in the message, so no fragment of the pattern slips
        // through.
        EXPECT_FALSE(message.contains("[") || message.contains("{")) << message.toStdString();
    }
}

// Every pattern the SAT's schemas hold, as the schema check would meet it, reads in words
// of its own: none falls to the general phrase, none shows a piece of the pattern.
TEST(XmlHelpers, EveryPatternOfTheSchemasIsToldInWords) {
    // Captures the raw value of each xs:pattern element in the schema text.
    static const QRegularExpression patternValue(QStringLiteral(R"re(<xs:pattern value="([^"]*)")re"));
    // An empty pattern gives the general phrase. Any schema pattern described with it has no words
    // of its own.
    const QString general = transport::PatternExpectation(QString());
    int seen = 0;
    // Walks every .xsd file under the SAT directory, subdirectories included.
    for (QDirIterator it(QStringLiteral(XML_SAT_DIR), {QStringLiteral("*.xsd")}, QDir::Files, QDirIterator::Subdirectories);
         it.hasNext();) {
        const QString path = it.next();
        // The CFDI's own schema is read for how its attributes are read: no check meets its patterns.
        if (path.endsWith(QLatin1String("/3/cfdv33.xsd"))) continue;
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << f.fileName().toStdString();
        const QString text = QString::fromUtf8(f.readAll());
        for (auto m = patternValue.globalMatch(text); m.hasNext(); ++seen) {
            // The regex reads the file's raw text, so "&amp;" is turned back into "&". This gives
            // the pattern as the schema check would meet it.
            const QString pattern = m.next().captured(1).replace(QLatin1String("&amp;"), QLatin1String("&"));
            const QString words = transport::PatternExpectation(pattern);
            EXPECT_NE(words, general) << pattern.toStdString();
            // None of the characters `[`, `]`, `{`, `}`, `\` or `?` may appear in the words.
            EXPECT_FALSE(words.contains(QRegularExpression(QStringLiteral(R"([][{}\\?])"))))
                << pattern.toStdString() << " -> " << words.toStdString();
        }
    }
    // Requiring more than 40 patterns keeps an empty or wrong directory from passing with nothing
    // checked.
    EXPECT_GT(seen, 40);  // the schemas were read
}

TEST(XmlHelpers, AnInvalidPatternShowsItsBoxAndFails) {
    Boxes::Reset();
    // The unbalanced parenthesis makes the pattern invalid. ValidPattern returns false and shows
    // one box titled with its own name.
    EXPECT_FALSE(transport::ValidPattern("abc", "([a-z]"));
    ASSERT_EQ(Boxes::Shown().size(), 1);
    EXPECT_EQ(Boxes::Last().title, "ValidPattern");
    // A message is still produced for a pattern that cannot be compiled.
    EXPECT_FALSE(transport::PatternMessage("abc", "([a-z]").isEmpty());
}

TEST(XmlHelpers, AttributeTextFormatsAndEscapes) {
    struct Case {
        QString name, value, mask;
        int16_t required;
        QString expected;
    };
    // Worked cases: mask "00" pads 5 to "05". "0.00" fixes the decimals, giving 12.5 → "12.50".
    // The date mask puts a "T" between date and time. Text under a numeric mask is written as it
    // is. An empty value is left out unless required is 1. Tab, newline and carriage return become
    // numeric references. Every result starts with a blank.
    const Case cases[] = {
        {"CvesTransporte", "5", "00", 0, " CvesTransporte=\"05\""},
        {"DistanciaRecorrida", "12.5", "0.00", 0, " DistanciaRecorrida=\"12.50\""},
        {"DistanciaRecorrida", "0", "0.00", 0, " DistanciaRecorrida=\"0.00\""},
        {"PesoTara", "-2", "0.000", 0, " PesoTara=\"-2.000\""},
        {"Fecha", "2021-11-30 08:05:00", "YYYY-MM-DDTHH:NN:SS", 0, " Fecha=\"2021-11-30T08:05:00\""},
        {"Texto", "abc", "0.00", 0, " Texto=\"abc\""},
        {"Vacio", "", "", 0, ""},
        {"Vacio", "", "", 1, " Vacio=\"\""},
        {"D", "a&b\"c<d>e'f", "", 0, " D=\"a&amp;b&quot;c&lt;d&gt;e&apos;f\""},
        {"D", "&amp;", "", 0, " D=\"&amp;amp;\""},  // a value is text, never markup
        {"D", "dos\nlíneas\tcon\r", "", 0, " D=\"dos&#10;líneas&#9;con&#13;\""},  // read back as they are
    };
    for (const Case& c : cases)
        EXPECT_EQ(transport::XMLAttribute(c.name, c.value, c.mask, c.required), c.expected) << c.value.toStdString();
}

TEST(XmlHelpers, ReplaceXMLCharsEscapesInPlace) {
    QString s = "a&b\"c<d>e'f";
    // ReplaceXMLChars both escapes its argument in place and returns the escaped text.
    EXPECT_EQ(clsCartaPorte::ReplaceXMLChars(s), "a&amp;b&quot;c&lt;d&gt;e&apos;f");
    EXPECT_EQ(s, "a&amp;b&quot;c&lt;d&gt;e&apos;f");
}

TEST(XmlHelpers, AddErrorAppendsNumberedEntries) {
    clsCartaPorte doc;
    // With the list set to null, the first AddError creates one.
    doc.SetErrores(nullptr);  // no list yet: one is made
    doc.AddError(2, "d1", "s1", "a1", "e1", "v1");
    doc.AddError(1, "d2", "s2", "a2", "e2", "v2");
    auto errores = doc.Errores();
    ASSERT_EQ(errores->Count(), 2);
    // Keys are numbered "ID-1", "ID-2" by position, and every ID is -1.
    EXPECT_EQ(errores->Item(1)->Key, "ID-1");
    EXPECT_EQ(errores->Item(1)->ID, -1);
    EXPECT_EQ(errores->Item(2)->Key, "ID-2");
    // Entries keep the order they were added in, whatever their tipo.
    EXPECT_EQ(Entries(doc), (std::vector<E>{{2, "d1", "s1", "a1", "e1", "v1"}, {1, "d2", "s2", "a2", "e2", "v2"}}));
}

TEST(XmlHelpers, NumbersThroughMasksAsFormatGivesThem) {
    // The values include rounding edges such as 2.675, 99.995, 0.1 + 0.2 and -0.0004, and very
    // large or very small magnitudes.
    const double values[] = {0,      5,     12.5,  -2,      2.675, 0.0005, -0.0004, 1234567.891, 0.1 + 0.2,
                             1e-7,   99.995, 3.5,  1500.75, -12.345, 7e14,  1e20,   0.000001,  123456789012.5,
                             1234567890123.0, 99999999999.999};
    const char* masks[] = {"0", "00", "000000", "0.00", "0.000", "0.000000"};
    for (double v : values)
        for (const char* mask : masks) {
            QString fast;
            transport::AppendNumber(fast, v, mask);
            // Every value and mask pair must come out of AppendNumber exactly as Format writes it.
            EXPECT_EQ(fast, corvane::Format(Variant(v), mask)) << v << " " << mask;
        }
}

TEST_F(XmlTest, PassPatternsAgreeWithValidPattern) {
    struct Case {
        QString value;
        const char* pattern;
    };
    const QString emoji = QString::fromUtf8("\xF0\x9F\x9A\x9A");  // one character, two UTF-16 units
    // The cases include characters outside the basic plane, lone surrogates, non-ASCII text and
    // wrong case. The pass's matcher must give the same answer as ValidPattern for each one.
    const Case cases[] = {
        {"abc", "[^|]{3,5}"},          {"ab", "[^|]{3,5}"},        {"abcdef", "[^|]{3,5}"},
        {"a|c", "[^|]{3,5}"},          {"a\nb", "[^|]{3,5}"},      {emoji + emoji + emoji, "[^|]{3,5}"},
        {emoji + "ab", "[^|]{4,5}"},   {QString(QChar(0xD800)) + "ab", "[^|]{3,5}"},
        {"OR000001", "OR[0-9]{6}"},    {"OR000001", "OR[0-9]{6}"},  {"OR0000012", "OR[0-9]{6}"},
        {"OR00001", "OR[0-9]{6}"},     {"or000001", "OR[0-9]{6}"},  {QString::fromUtf8("OR00000\xD9\xA1"), "OR[0-9]{6}"},
        {QString(QChar(0xDC00)) + "R000001", "OR[0-9]{6}"},      {"OR000001" + emoji, "OR[0-9]{6}"},
        {"21  47  3807  8003832", "[0-9]{2}  [0-9]{2}  [0-9]{4}  [0-9]{7}"},
        {"21 47 3807 8003832", "[0-9]{2}  [0-9]{2}  [0-9]{4}  [0-9]{7}"},
        {"ABC-12", "[A-Z]{3}-[0-9]{2}"},  {"ABC-1", "[A-Z]{3}-[0-9]{2}"},  {"AbC-12", "[A-Z]{3}-[0-9]{2}"},
    };
    clsCartaPorte doc;
    transport::ComplementWriter w(doc);
    for (const Case& c : cases)
        EXPECT_EQ(w.Matches(c.value, c.pattern), transport::ValidPattern(c.value, QString::fromUtf8(c.pattern)))
            << c.value.toStdString() << " ~ " << c.pattern;
    // An empty value matches the pattern in the pass, as PatternMessage does not report empty
    // values either.
    EXPECT_TRUE(w.Matches("", "[^|]{3,5}"));
}
