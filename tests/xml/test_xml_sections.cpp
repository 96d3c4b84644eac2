// Each section's rules and patterns: a complete waybill with one kind of fault gives
// exactly the entries listed, in order, and the complement is still written.
#include "TimeZone.h"
#include "XmlFixture.h"

using namespace xmltest;
using namespace transport;

namespace {

// One scenario for run: a label printed with any failure, the mode that Waybill builds the
// starting document for, an edit that breaks that document, and the entries the written document
// must leave. The entries are compared as one whole vector, so count, order and every field count;
// an empty list means the edit must leave no entry at all.
struct Case {
    const char* name;
    Mode mode;
    // Called once on a fresh document. Edits go through the child objects that the document's
    // accessors hand back, so they change the document that is written next.
    std::function<void(clsCartaPorte&)> change;
    // The constructors used below take a message or pattern, a section path, an attribute, the
    // element that names the owner, and a value, in that order. Rule, Pat and Sch differ by the
    // kind of entry they build.
    std::vector<E> expected;
};

// Names of locations 1 and 2 of the fixture. Most location entries below report one of these as
// their element.
const QString L1 = "Bodega Guadalajara";
const QString L2 = "Cliente Monterrey";
const QString G1 = "Perros & gatos <de peluche>";
const QString G2 = "Solvente \"industrial\"";
// Name of the first transport figure, which figure entries report as their element.
const QString F1 = "Juan Pérez";

// Builds a fresh document per case, so no edit leaks into the next case. It applies the edit,
// writes the complement, then compares the entries. Entries is read after GetXML, so it includes
// whatever the writing recorded on the document.
void run(std::initializer_list<Case> cases) {
    for (const Case& c : cases) {
        auto doc = Waybill(c.mode);
        c.change(*doc);
        const QString xml = doc->GetXML(true);
        // EXPECT rather than ASSERT: an empty text still lets the entries be compared, and the
        // loop goes on to the remaining cases.
        EXPECT_FALSE(xml.isEmpty()) << c.name;
        // The case name labels the failure, since one test body runs many cases through this loop.
        EXPECT_EQ(Entries(*doc), c.expected) << c.name;
    }
}

// Shorthands for the i-th location and the i-th goods line, counted from 1 as every call here
// does. The shared child they return lets an edit change the document.
std::shared_ptr<clsUbicacion> loc(clsCartaPorte& d, int i) { return d.Ubicaciones()->Item(i); }
std::shared_ptr<clsMercancia> line(clsCartaPorte& d, int i) { return d.Mercancias()->Item(i); }

}  // namespace

// Each case empties or bends one field of a location or of its address, then lists the rule,
// pattern and schema entries that must follow.
TEST_F(XmlTest, LocationRules) {
    // Section paths of the entries: location fields report under u, the 'Falta llenar' address
    // rules under dom.
    const char* u = "Ubicaciones:Ubicacion";
    const char* dom = "Ubicaciones:Ubicacion:Domicilio";
    // Shared by the cases whose location ends up foreign. Its value is the RFC still set, so it is
    // empty once the RFC has been cleared.
    const char* rfcGenerico = "El RFC del Remitente/Destinatario debe de ser 'XEXX010101000'";
    const char* numReg =
        "Se tiene que capturar un número de registro NumRegIdTrib cuando la residencia fiscal de la ubicación es "
        "extranjera";
    // Reported with the code as its value when a state code is present but the state name is not
    // (see the foreign address case).
    const char* estado = "Falta llenar el 'Estado' del domicilio de la ubicación";
    // The first case leaves the fixture's RFC in place, so the generic-RFC rule quotes that RFC as
    // its value and is followed by the tax-number rule.
    run({
        {"empty residence is foreign", Mode::Air, [](clsCartaPorte& d) { loc(d, 1)->ResidenciaFiscal = ""; },
         {Rule(rfcGenerico, u, "RFCRemitenteDestinatario", L1, "AAA010101AAA"), Rule(numReg, u, "NumRegIdTrib", L1)}},
        {"lower-case mex is foreign", Mode::Air,
         [](clsCartaPorte& d) {
             // Lower case 'mex' does not count as national. The two foreign rules fire, and the
             // schema's c_Pais catalogue check then adds an Sch entry after them.
             loc(d, 1)->ResidenciaFiscal = "mex";
             // The RFC is cleared here, so, unlike the first case, the generic-RFC rule carries no
             // value.
             loc(d, 1)->RFCRemitenteDestinatario = "";
         },
         {Rule(rfcGenerico, u, "RFCRemitenteDestinatario", L1), Rule(numReg, u, "NumRegIdTrib", L1),
          // and no country of the SAT's is spelled so
          Sch("No existe en el catálogo c_Pais del SAT", u, "ResidenciaFiscal", L1, "mex")}},
        {"national without RFC", Mode::Air, [](clsCartaPorte& d) { loc(d, 1)->RFCRemitenteDestinatario = ""; },
         {Rule("Se tiene que registrar el RFC del Remitente/Destinatario", u, "RFCRemitenteDestinatario", L1)}},
        {"no station number", Mode::Air, [](clsCartaPorte& d) { loc(d, 2)->NumEstacion = ""; },
         {Rule("En caso de transporte diferente a 'Autotransporte', se tiene que registrar un valor para los atributos "
               "'NumEstacion' y 'NombreEstacion'",
               u, "NumEstacion", L2)}},
        {"national station without type: two wordings", Mode::Air, [](clsCartaPorte& d) { loc(d, 2)->TipoEstacion = ""; },
         {Rule("En caso de transporte diferente a 'Autotransporte', si el número de estación corresponde a una estación "
               "nacional, se tiene que registrar un valor para el atributo 'TipoEstacion'",
               u, "TipoEstacion", L2),
          Rule("En caso de transporte diferente a 'Autotransporte' y cuando el número de estación corresponde a una "
               "estación nacional, se tiene que registrar un valor en el 'Tipo Estación'",
               u, "TipoEstacion", L2)}},
        {"sea without traffic", Mode::Sea, [](clsCartaPorte& d) { loc(d, 2)->NavegacionTrafico = ""; },
         {Rule("En caso de transporte marítimo, se tiene que registrar un valor para el atributo 'NavegacionTrafico'", u,
               "NavegacionTrafico", L2)}},
        {"road destination without distance", Mode::Road, [](clsCartaPorte& d) { loc(d, 2)->DistanciaRecorrida = 0; },
         {Rule("En caso de 'Autotransporte' o 'Transporte Ferroviario', se tiene que registrar un valor en la 'Distancia "
               "recorrida' siempre y cuando el tipo de ubicación sea 'Destino'",
               u, "DistanciaRecorrida", L2, "0")}},
        // An empty departure or arrival names its location; no zero date is written for it.
        {"origin without a date", Mode::Road,
         [](clsCartaPorte& d) { loc(d, 1)->FechaHoraSalidaLlegada = corvane::Variant::zeroDate(); },
         {Rule("Se tiene que registrar la fecha y hora de salida de la ubicación", u, "FechaHoraSalidaLlegada", L1)}},
        {"destination whose date was never read", Mode::Rail,
         [](clsCartaPorte& d) { loc(d, 2)->FechaHoraSalidaLlegada = QDateTime(); },
         {Rule("Se tiene que registrar la fecha y hora de llegada a la ubicación", u, "FechaHoraSalidaLlegada", L2)}},
        {"road with stations neither writes nor checks them", Mode::Road,
         [](clsCartaPorte& d) { loc(d, 1)->TipoEstacion = ""; loc(d, 1)->NumEstacion = "PM001"; },
         {}},
        {"patterns", Mode::Air,
         [](clsCartaPorte& d) {
             // Five characters fall short of [^|]{6,40}, the tax number's pattern, so a Pat entry
             // names the pattern and quotes the value.
             loc(d, 1)->NumRegIdTrib = "12345";  // checked although a national location does not write it
             // Sixty characters exceed the 50 that the station name's pattern allows.
             loc(d, 1)->NombreEstacion = QString(60, 'e');
             // The bar breaks [^|]{1,30}. This Pat entry stays in section u with attribute
             // 'Domicilio.Estado', while the address rules use section dom.
             loc(d, 1)->Domicilio()->Estado = "Ciudad|Norte";
         },
         {Pat("[^|]{6,40}", u, "NumRegIdTrib", L1, "12345"), Pat("[^|]{1,50}", u, "NombreEstacion", L1, QString(60, 'e')),
          Pat("[^|]{1,30}", u, "Domicilio.Estado", L1, "Ciudad|Norte")}},
        {"incomplete Mexican address", Mode::Air,
         [](clsCartaPorte& d) {
             // The national address loses its country, state code and postal code. That gives the
             // three 'Falta llenar' rules, with no values, in the order País, Estado,
             // CodigoPostal.
             auto a = loc(d, 1)->Domicilio();
             a->CountryCode = "";
             a->EstadoCode = "";
             a->CodigoPostal = "";
         },
         {Rule("Falta llenar el 'País' del domicilio de la ubicación", dom, "Pais", L1), Rule(estado, dom, "Estado", L1),
          Rule("Falta llenar el 'CodigoPostal' del domicilio de la ubicación", dom, "CodigoPostal", L1)}},
        {"foreign address with a state code but no name", Mode::Air,
         [](clsCartaPorte& d) {
             // With the country id zeroed the case's name calls the address foreign. A state code
             // without a state name still gives the Estado rule, quoting the code 'NLE' as its
             // value.
             auto a = loc(d, 2)->Domicilio();
             a->CountryID = 0;
             a->Estado = "";
             a->EstadoCode = "NLE";
         },
         {Rule(estado, dom, "Estado", L2, "NLE")}},
        {"location without an address", Mode::Air, [](clsCartaPorte& d) { loc(d, 2)->SetDomicilio(nullptr); },
         {Rule("Falta llenar el 'País' del domicilio de la ubicación", dom, "Pais", L2), Rule(estado, dom, "Estado", L2),
          Rule("Falta llenar el 'CodigoPostal' del domicilio de la ubicación", dom, "CodigoPostal", L2)}},
        // A place abroad has no station of its own: the SAT's list has one for every place
        // abroad of each way, and the rule names it.
        {"foreign port without station", Mode::Sea,
         [](clsCartaPorte& d) {
             // Location 1 is made foreign on every point the location rules check: residence,
             // generic RFC, a tax number of 9 characters and a complete address. Only the station
             // rule is left, and its message adds the hint about the station for places abroad.
             auto u = loc(d, 1);
             u->ResidenciaFiscal = "USA";
             u->RFCRemitenteDestinatario = "XEXX010101000";
             u->NumRegIdTrib = "123456789";
             u->NumEstacion = "";
             u->TipoEstacion = "";
             u->TipoTransporteID = 2;
             auto a = u->Domicilio();
             a->CountryID = 840;
             a->CountryCode = "USA";
             a->Estado = "Texas";
             a->EstadoCode = "TX";
             a->Municipio = "Harris";
             // The chained assignment empties three codes at once. The expected list shows no
             // entry for them on this address.
             a->MunicipioCode = a->ColoniaCode = a->LocalidadCode = "";
             a->CodigoPostal = "77029";
         },
         {Rule("En caso de transporte diferente a 'Autotransporte', se tiene que registrar un valor para los atributos "
               "'NumEstacion' y 'NombreEstacion'. Para una ubicación en el extranjero elija la estación «PM120 - "
               "Extranjera»",
               u, "NumEstacion", L1)}},
        // The SAT refuses a complement that names one IDUbicacion twice: the locations are named.
        {"one IDUbicacion three times", Mode::Rail,
         [](clsCartaPorte& d) {
             // Locations 4 and 5 take location 2's IDUbicacion, so three locations share it. One
             // entry reports it, on location 2, naming all three locations and quoting the shared
             // id as its value, rather than one entry per repeat.
             for (int i : {4, 5}) loc(d, i)->IDUbicacion = loc(d, 2)->IDUbicacion;
         },
         {Rule("El IDUbicacion «DE000002» está en 3 ubicaciones («Cliente Monterrey», «Destino 4», «Destino 5»): cada "
               "ubicación de la carta porte debe tener el suyo. Quite las repetidas o elija otra ubicación del catálogo.",
               u, "IDUbicacion", L2, "DE000002")}},
        {"rail station 02 has no address to check", Mode::Rail,
         [](clsCartaPorte& d) { loc(d, 3)->SetDomicilio(std::make_shared<clsDomicilio>()); },
         {}},
    });
}

// The schema takes any text as a Mexican address's Municipio, Localidad and Colonia: the
// check holds each key against the SAT's list for its state (the colonia: its postal
// code) that the catalogue holds, and names a key the list lacks. Where the catalogue has
// no list there, there is nothing to hold it against.
TEST_F(XmlTest, AMexicanAddressesPlacesAreTheSatsListed) {
    // Section paths of the address entries of a location and of a figure.
    const char* dom = "Ubicaciones:Ubicacion:Domicilio";
    const char* fig = "FiguraTransporte:Domicilio";
    // Each row goes into engRefCountryAddress under the same CountryID. As the cases show, the
    // City columns hold colonias of a postal code, the Municipality columns municipios of a state,
    // and the Autonomia columns localities.
    for (const char* row : {"(412, NULL, 'Jalisco', 'JAL', NULL, NULL, 'Guadalajara', '039', NULL, NULL)",
                            "(412, NULL, 'Jalisco', 'JAL', NULL, NULL, NULL, NULL, 'Guadalajara', '01')",
                            "(412, '44100', 'Jalisco', 'JAL', 'Centro', '0001', 'Guadalajara', '039', NULL, NULL)",
                            "(412, NULL, 'Ciudad de México', 'CMX', NULL, NULL, 'Cuauhtémoc', '015', NULL, NULL)",
                            // A state whose places the catalogue lacks.
                            "(412, NULL, 'Nuevo León', 'NLE', NULL, NULL, NULL, NULL, NULL, NULL)",
                            // Two alcaldías whose localities share one name.
                            "(412, '06000', 'Ciudad de México', 'CMX', NULL, NULL, 'Cuauhtémoc', '015', 'Ciudad de México', '01')",
                            "(412, '06000', 'Ciudad de México', 'CMX', NULL, NULL, 'Tlalpan', '012', 'Ciudad de México', '02')"})
        db.dl().ExecuteNonQuery(QString("INSERT INTO engRefCountryAddress (CountryID, Zipcode, State, StateCode, City, "
                                        "CityCode, Municipality, MunicipalityCode, Autonomia, AutonomiaCode) VALUES ") +
                                row);
    // Builds the message for a key missing from a list. It returns std::string, so c_str() can be
    // handed to Rule; that temporary lives until the end of the run(...) statement.
    const auto unlisted = [](const char* atributo, const char* code, const char* owner, const char* lista,
                             const QString& where) {
        // Fills in attribute, key, owner phrase, list name and the scope of the list. For example:
        // 'El 'Municipio' «39» del domicilio de la ubicación no está en la lista de municipios del
        // SAT del estado JAL'.
        return QString("El '%1' «%2» del domicilio %3 no está en la lista de %4 del SAT %5")
            .arg(atributo, code, owner, lista, where)
            .toStdString();
    };
    // Rows of the SQL above feed these cases: municipio 039, locality 01 and, for postal code
    // 44100, colonia 0001, all in JAL.
    run({
        {"every key listed", Mode::Road,
         [](clsCartaPorte& d) {
             // Locality 01 is JAL's Autonomia row. The figure's municipio 039 and colonia 0001
             // match the 44100 row, so nothing is reported.
             loc(d, 1)->Domicilio()->LocalidadCode = "01";
             auto a = d.FigurasTransporte()->Item(1)->Domicilio();
             a->MunicipioCode = "039";
             a->ColoniaCode = "0001";
         },
         {}},
        // A workbook's "014" read as the number 14, stored without its zero.
        {"a municipality and a locality without their zeros", Mode::Road,
         [](clsCartaPorte& d) {
             // Keys compare as text: '39' is not '039' and '1' is not '01'. Each is named as
             // missing from JAL's lists, municipio first.
             loc(d, 1)->Domicilio()->MunicipioCode = "39";
             loc(d, 1)->Domicilio()->LocalidadCode = "1";
         },
         {Rule(unlisted("Municipio", "39", "de la ubicación", "municipios", "del estado JAL").c_str(), dom, "Municipio",
               L1, "39"),
          Rule(unlisted("Localidad", "1", "de la ubicación", "localidades", "del estado JAL").c_str(), dom, "Localidad",
               L1, "1")}},
        {"a colonia of another postal code", Mode::Road, [](clsCartaPorte& d) { loc(d, 1)->Domicilio()->ColoniaCode = "0002"; },
         {Rule(unlisted("Colonia", "0002", "de la ubicación", "colonias", "del código postal 44100").c_str(), dom,
               "Colonia", L1, "0002")}},
        {"a figure's municipality of another state", Mode::Road,
         [](clsCartaPorte& d) { d.FigurasTransporte()->Item(1)->Domicilio()->MunicipioCode = "015"; },
         {Rule(unlisted("Municipio", "015", "de la figura de transporte", "municipios", "del estado JAL").c_str(), fig,
               "Municipio", F1, "015")}},
        {"a state whose list the catalogue lacks", Mode::Road,
         [](clsCartaPorte& d) {
             // NLE's only row lists no places, so the unknown municipio 999 goes unreported. The
             // colonia is emptied, so no postal-code list is looked up either.
             auto a = loc(d, 1)->Domicilio();
             a->EstadoCode = "NLE";
             a->MunicipioCode = "999";
             a->ColoniaCode = "";
         },
         {}},
        // A name the list gives several codes is not left out of the complement unsaid: the
        // clerk chooses which; the alcaldía that tells which leaves nothing to ask.
        {"a locality's name of several codes", Mode::Road,
         [](clsCartaPorte& d) {
             // Only a locality name is given, under CMX with postal code 06000. Two rows give that
             // name, with codes 01 and 02, so the check cannot choose one and asks for it to be
             // chosen.
             auto a = loc(d, 1)->Domicilio();
             a->Estado = a->Localidad = QString::fromUtf8("Ciudad de México");
             a->EstadoCode = "CMX";
             a->Municipio = a->MunicipioCode = a->LocalidadCode = a->Colonia = a->ColoniaCode = "";
             a->CodigoPostal = "06000";
         },
         {Rule("El 'Localidad' «Ciudad de México» del domicilio de la ubicación corresponde a varias claves de la lista "
               "de localidades del SAT: elija en el domicilio cuál es",
               dom, "Localidad", L1, "Ciudad de México")}},
        {"a locality's name its alcaldía determines", Mode::Road,
         [](clsCartaPorte& d) {
             // The same name, but municipio 012 matches the one row whose locality code is 02, so
             // the name resolves and nothing is reported.
             auto a = loc(d, 1)->Domicilio();
             a->Estado = a->Localidad = QString::fromUtf8("Ciudad de México");
             a->EstadoCode = "CMX";
             a->Municipio = "Tlalpan";
             a->MunicipioCode = "012";
             a->LocalidadCode = a->Colonia = a->ColoniaCode = "";
             a->CodigoPostal = "06000";
         },
         {}},
        // A state is its key in the SAT's list of its country's states.
        {"a state's name as if it were its key", Mode::Road,
         [](clsCartaPorte& d) { loc(d, 1)->Domicilio()->EstadoCode = "JALISCO"; },
         {Rule("El 'Estado' «JALISCO» del domicilio de la ubicación no está en la lista de estados del SAT de MEX", dom,
               "Estado", L1, "JALISCO")}},
        // A place written as a name is its key where the list gives it one, and named where
        // the list at hand gives it none.
        {"a colonia's name its postal code's list keys", Mode::Road,
         [](clsCartaPorte& d) {
             // A colonia given as a name with no code: 'Centro' is the City of the 44100 row, so
             // the name resolves to key 0001 and no entry follows.
             auto a = loc(d, 1)->Domicilio();
             a->Colonia = "Centro";
             a->ColoniaCode = "";
         },
         {}},
        {"names the lists lack", Mode::Road,
         [](clsCartaPorte& d) {
             // Neither name is in its list, so each is reported as a name that needs a key.
             // Municipio comes before Colonia in the entries although Colonia is set first.
             auto a = loc(d, 1)->Domicilio();
             a->Colonia = QString::fromUtf8("Centro Histórico");
             a->Municipio = "Zapopan";
             a->ColoniaCode = a->MunicipioCode = "";
         },
         {Rule("El 'Municipio' «Zapopan» del domicilio de la ubicación está escrito como nombre: un domicilio de México "
               "lleva la clave de la lista de municipios del SAT del estado JAL; elíjalo en el domicilio",
               dom, "Municipio", L1, "Zapopan"),
          Rule("El 'Colonia' «Centro Histórico» del domicilio de la ubicación está escrito como nombre: un domicilio de "
               "México lleva la clave de la lista de colonias del SAT del código postal 44100; elíjalo en el domicilio",
               dom, "Colonia", L1, "Centro Histórico")}},
        {"a postal code whose colonias the catalogue lacks", Mode::Road,
         [](clsCartaPorte& d) { loc(d, 1)->Domicilio()->CodigoPostal = "64000"; }, {}},
        // A Mexican postal code is five digits of the SAT's list, not a number as a
        // spreadsheet showed it.
        {"a postal code shown with thousands", Mode::Road,
         [](clsCartaPorte& d) { loc(d, 1)->Domicilio()->CodigoPostal = "76,000"; },
         {Rule("El 'CodigoPostal' «76,000» del domicilio de la ubicación no está en la lista de códigos postales del SAT "
               "de MEX (cinco dígitos)",
               dom, "CodigoPostal", L1, "76,000")}},
        {"a figure's postal code shown with an exponent", Mode::Road,
         [](clsCartaPorte& d) { d.FigurasTransporte()->Item(1)->Domicilio()->CodigoPostal = "7.60E+04"; },
         {Rule("El 'CodigoPostal' «7.60E+04» del domicilio de la figura de transporte no está en la lista de códigos "
               "postales del SAT de MEX (cinco dígitos)",
               fig, "CodigoPostal", F1, "7.60E+04")}},
        {"a foreign postal code of letters", Mode::Road,
         [](clsCartaPorte& d) {
             // A figure address in another country: letters in its postal code give no entry, and
             // no Mexican list is consulted for it.
             auto a = d.FigurasTransporte()->Item(2)->Domicilio();
             a->CountryID = 124;
             a->CountryCode = "CAN";
             a->Calle = "Wellington St";
             a->Estado = "Ontario";
             a->EstadoCode = "";
             a->CodigoPostal = "K1A 0B1";
         },
         {}},
        // Written for the annex that names Mexico City "DIF", its list is the one of "CMX".
        {"Mexico City under its older key", Mode::Road,
         [this](clsCartaPorte& d) {
             // The lambda captures this to reach the fixture's database. With the annex setting at
             // 3.3, the CMX address is held against the list that the message calls DIF. This is
             // the last case, so no other case runs under that setting.
             db.engine().saveDefaultvalue("CFDIAnexo20", corvane::Variant("3.3"));
             auto a = loc(d, 1)->Domicilio();
             a->EstadoCode = "CMX";
             a->MunicipioCode = "999";
             a->ColoniaCode = "";
         },
         {Rule(unlisted("Municipio", "999", "de la ubicación", "municipios", "del estado DIF").c_str(), dom, "Municipio",
               L1, "999")}},
    });
}

// A departure or arrival is written as the wall clock it states, in the hour a zone's
// clocks skip too, whatever this computer's zone; an empty one is written as nothing.
TEST_F(XmlTest, ALocationsDateIsWrittenAsStated) {
    // Per case: the zone the test runs in, the departure set on location 1, and the exact
    // attribute text expected.
    const struct {
        const char* zone;
        QDateTime when;
        const char* written;  // "": no attribute
    } cases[] = {
        {"America/Tijuana", corvane::CivilDateTime(QDate(2022, 3, 13), QTime(2, 15)), "2022-03-13T02:15:00"},
        {"America/Mexico_City", corvane::CivilDateTime(QDate(2022, 4, 3), QTime(2, 30)), "2022-04-03T02:30:00"},
        {"America/Tijuana", corvane::CivilDateTime(QDate(2022, 11, 6), QTime(1, 30)), "2022-11-06T01:30:00"},
        {"America/Tijuana", corvane::Variant::zeroDate(), ""},
    };
    // Each iteration builds its own document, so a zone or date from one case cannot reach the
    // next.
    for (const auto& c : cases) {
        // Labels every failure in this iteration with the zone and the stated time, since the loop
        // has no case names.
        SCOPED_TRACE(c.zone + (" " + c.when.toString(Qt::ISODate).toStdString()));
        // Held for the whole iteration, so building, writing and reading the document all happen
        // while it exists.
        const testsupport::TimeZone zone(c.zone);
        auto doc = Waybill(Mode::Road);
        loc(*doc, 1)->FechaHoraSalidaLlegada = c.when;
        // Parses the written text so the attribute is read by its path instead of by searching the
        // string.
        const auto dom = Parse(doc->GetXML(true));
        const QString path = "cartaporte20:CartaPorte/cartaporte20:Ubicaciones/cartaporte20:Ubicacion[1]/@FechaHoraSalidaLlegada";
        EXPECT_EQ(Attr(dom, path), *c.written ? QString::fromLatin1(c.written) : QStringLiteral("<none>"));
        // A stated time gives no entry. The empty one gives exactly one: the missing-departure
        // rule that LocationRules also checks.
        EXPECT_EQ(Entries(*doc).size(), *c.written ? 0u : 1u);
    }
}

// Cases for the transport figures: the operator rule, RFC and residence rules, pattern faults and
// address completeness.
TEST_F(XmlTest, FigureRules) {
    const char* f = "FiguraTransporte";
    // Reported on section FigurasTransporte with value '0', whether the list is cleared, holds
    // only the owner, or holds a figure without a type. So the value counts operator figures, not
    // figures.
    const char* sinOperador =
        "En caso de Autotransporte, debe de haber al menos una figura de transporte de tipo '01 - Operador'";
    // Sea transport needs no figure, so clearing them there gives nothing, while road transport
    // gives the operator rule.
    run({
        {"road without figures", Mode::Road, [](clsCartaPorte& d) { d.FigurasTransporte()->Clear(); },
         {Rule(sinOperador, "FigurasTransporte", "", "", "0")}},
        {"road with only an owner", Mode::Road, [](clsCartaPorte& d) { d.FigurasTransporte()->Remove(1); },
         {Rule(sinOperador, "FigurasTransporte", "", "", "0")}},
        {"sea needs no figure", Mode::Sea, [](clsCartaPorte& d) { d.FigurasTransporte()->Clear(); }, {}},
        {"figure without type", Mode::Road, [](clsCartaPorte& d) { d.FigurasTransporte()->Item(1)->TipoFigura = ""; },
         {Rule(sinOperador, "FigurasTransporte", "", "", "0"),
          Rule("Se tiene que asignar el tipo de la figura de transporte", f, "TipoFigura", F1)}},
        {"empty residence is foreign", Mode::Road,
         [](clsCartaPorte& d) { d.FigurasTransporte()->Item(1)->ResidenciaFiscalFigura = ""; },
         {Rule("El RFC de la figura de transporte debe de ser 'XEXX010101000'", f, "RFCFigura", F1),
          Rule("Se tiene que capturar un número de registro NumRegIdTrib cuando la residencia fiscal de la figura de "
               "transporte es extranjera",
               f, "NumRegIdTribFigura", F1)}},
        {"national without RFC", Mode::Road, [](clsCartaPorte& d) { d.FigurasTransporte()->Item(1)->RFCFigura = ""; },
         {Rule("Se tiene que registrar el RFC de la figura de transporte", f, "RFCFigura", F1)}},
        {"patterns", Mode::Road,
         [](clsCartaPorte& d) {
             // 'LIC|1' has a bar and 5 characters against 6 to 16; 'ABC' has 3 against 6 to 40;
             // 'A|B' has a bar. The entries keep this order, and the address one reports section
             // FiguraTransporte:Domicilio.
             auto fig = d.FigurasTransporte()->Item(1);
             fig->NumLicencia = "LIC|1";
             fig->NumRegIdTribFigura = "ABC";
             fig->Domicilio()->Estado = "A|B";
         },
         {Pat("[^|]{6,16}", f, "NumLicencia", F1, "LIC|1"), Pat("[^|]{6,40}", f, "NumRegIdTribFigura", F1, "ABC"),
          Pat("[^|]{1,30}", "FiguraTransporte:Domicilio", "Estado", F1, "A|B")}},
        // An address begun is written or named, never left out: a figure without any address
        // (the owner here) writes none.
        {"figure address without postal code", Mode::Road,
         [](clsCartaPorte& d) { d.FigurasTransporte()->Item(1)->Domicilio()->CodigoPostal = ""; },
         {Rule("Falta llenar el 'CodigoPostal' del domicilio de la figura de transporte", "FiguraTransporte:Domicilio",
               "CodigoPostal", F1)}},
        {"foreign figure address without its country's code", Mode::Road,
         [](clsCartaPorte& d) {
             // The second figure gets a country id but no country code. Only the País rule
             // follows, with that figure's name as its element.
             auto a = d.FigurasTransporte()->Item(2)->Domicilio();
             a->CountryID = 840;
             a->Calle = "San Bernardo Ave";
             a->Estado = "Texas";
             a->CodigoPostal = "78040";
         },
         {Rule("Falta llenar el 'País' del domicilio de la figura de transporte", "FiguraTransporte:Domicilio", "Pais",
               "Owner Inc.")}},
        {"foreign figure address without state", Mode::Road,
         [](clsCartaPorte& d) {
             // Now the country code is set but there is no state, so the Estado rule alone is
             // reported.
             auto a = d.FigurasTransporte()->Item(2)->Domicilio();
             a->CountryID = 840;
             a->CountryCode = "USA";
             a->Calle = "San Bernardo Ave";
             a->CodigoPostal = "78040";
         },
         {Rule("Falta llenar el 'Estado' del domicilio de la figura de transporte", "FiguraTransporte:Domicilio",
               "Estado", "Owner Inc.")}},
        {"foreign figure address complete", Mode::Road,
         [](clsCartaPorte& d) {
             // Country, state name and state code, street and postal code are all given: the
             // address is complete and gives nothing.
             auto a = d.FigurasTransporte()->Item(2)->Domicilio();
             a->CountryID = 840;
             a->CountryCode = "USA";
             a->Calle = "San Bernardo Ave";
             a->Estado = "Texas";
             a->EstadoCode = "TX";
             a->CodigoPostal = "78040";
         },
         {}},
        {"name too long", Mode::Road,
         [](clsCartaPorte& d) { d.FigurasTransporte()->Item(2)->NombreFigura = QString(255, 'n'); },
         {Pat("[^|]{1,254}", f, "NombreFigura", "", QString(255, 'n'))}},
    });
}

// A foreign figure's address is written with its state's code and its country, valid for
// the SAT.
TEST_F(XmlTest, AForeignFiguresAddressIsWrittenWithItsCodes) {
    // The complete foreign address from FigureRules, plus a municipio, checked for what is written
    // instead of for entries.
    auto doc = Waybill(Mode::Road);
    auto a = doc->FigurasTransporte()->Item(2)->Domicilio();
    a->CountryID = 840;
    a->CountryCode = "USA";
    a->Calle = "San Bernardo Ave";
    a->Municipio = "Webb";
    a->Estado = "Texas";
    a->EstadoCode = "TX";
    a->CodigoPostal = "78040";
    const QString xml = doc->GetXML(true);
    // The address gives no entries, so the text below is what the writer produces when nothing is
    // wrong.
    EXPECT_EQ(Entries(*doc), std::vector<E>{});
    // Exact text: Estado carries the code TX, not the name, the attributes come in this order, and
    // TiposFigura closes right after, so this address is its last child.
    EXPECT_TRUE(xml.contains("<cartaporte20:Domicilio Calle=\"San Bernardo Ave\" Municipio=\"Webb\" Estado=\"TX\" "
                             "Pais=\"USA\" CodigoPostal=\"78040\"/></cartaporte20:TiposFigura>"))
        << xml.toStdString();
    // SchemaErrors checks the written text against the schema on its own. An empty list means this
    // address passes it as written.
    EXPECT_EQ(SchemaErrors(xml), QStringList{});
}

// Cases for the goods section, its lines, and their customs, guide, quantity and weight-detail
// children.
TEST_F(XmlTest, GoodsRules) {
    // Section paths of the goods entries. A guide's, quantity's or detail's rules carry its own
    // nested section.
    const char* m = "Mercancias";
    const char* guia = "Mercancias:GuiaIdentificacion";
    const char* cant = "Mercancias:CantidadTransporta";
    const char* det = "Mercancias:DetalleMercancia";
    // Reported once per line, on the line's description, as the international case below shows.
    const char* fraccion =
        "Se tiene que asignar una fracción arancelaria a la mercancía por ser un transporte internacional";
    run({
        {"no goods", Mode::Road, [](clsCartaPorte& d) { d.Mercancias()->Clear(); },
         {Rule("Debe de haber al menos una mercancia registrada en el documento", m, "", "", "0"),
          Rule("El 'Peso bruto Total' no puede ser '0.00'. Se tiene que definir el Peso en kg para cada mercancia "
               "(Transporte Marítimo: 'PesoBruto', y para otros transporte 'PesoEnKg')",
               m, "PesoBrutoTotal", "", "0")}},
        {"no weight unit", Mode::Road, [](clsCartaPorte& d) { d.Mercancias()->UnidadPeso = ""; },
         {Rule("Se tiene que especificar la unidad de peso", m, "UnidadPeso")}},
        {"product key of seven digits", Mode::Road, [](clsCartaPorte& d) { line(d, 1)->BienesTransp = "1010150"; },
         {Rule("La clave de producto y servicio tiene que ser de 8 dígitos", m, "BienesTransp", G1)}},
        {"no product key", Mode::Road, [](clsCartaPorte& d) { line(d, 1)->BienesTransp = ""; },
         {Rule("Se tiene que definir una clave de producto y servicio", m, "BienesTransp", G1)}},
        {"no description", Mode::Road, [](clsCartaPorte& d) { line(d, 1)->Descripcion = ""; },
         {Rule("Se tiene que definir una descripción en cada mercancia", m, "Descripcion")}},
        {"zero quantity and weight; a negative one is left to the schema", Mode::Road,
         [](clsCartaPorte& d) {
             line(d, 1)->Cantidad = 0;
             line(d, 1)->PesoEnKg = 0;
             line(d, 2)->Cantidad = -1;
         },
         {Rule("Se tiene que asignar una cantidad con un valor de mínimo 0.000001", m, "Cantidad", G1, "0"),
          Rule("Se tiene que asignar el peso de la mercancia en kg con un valor de mínimo 0.001", m, "PesoEnKg", G1, "0"),
          Sch("El valor es menor que el mínimo que admite el SAT (0.000001)", m, "Cantidad", G2, "-1.000000")}},
        {"air without value and currency", Mode::Air,
         [](clsCartaPorte& d) {
             line(d, 2)->ValorMercancia = 0;
             line(d, 2)->Moneda = "";
         },
         {Rule("Se tiene que asignar el valor de la mercancia de acuerdo al valor mercado, al valor pactado en la "
               "contraprestación o bien al valor estimado que determine el contribuyente.",
               m, "ValorMercancia", G2, "0"),
          Rule("Se tiene que asignar una moneda parael valor de la mercancia", m, "Moneda", G2)}},
        {"international without tariff items", Mode::Road, [](clsCartaPorte& d) { d.TranspInternac = "Sí"; },
         {Rule(fraccion, m, "FraccionArancelaria", G1), Rule(fraccion, m, "FraccionArancelaria", G2)}},
        {"line patterns", Mode::Road,
         [](clsCartaPorte& d) {
             // '12345' has 5 digits against 6 to 7; 25 characters exceed 20; 'x' stands where the
             // pattern wants '/'; 101 characters exceed 100; the UUID lacks its groups. The five
             // Pat entries keep this order.
             auto l = line(d, 1);
             l->ClaveSTCC = "12345";
             l->Unidad = QString(25, 'u');
             l->Dimensiones = "30x40x50cm";
             l->DescripEmbalaje = QString(101, 'e');
             l->UUIDComercioExt = "not-a-uuid";
         },
         {Pat("[0-9|]{6,7}", m, "ClaveSTCC", G1, "12345"), Pat("[^|]{1,20}", m, "Unidad", G1, QString(25, 'u')),
          Pat("([0-9]{1,3}[/]){2}([0-9]{1,3})(cm|plg)", m, "Dimensiones", G1, "30x40x50cm"),
          Pat("[^|]{1,100}", m, "DescripEmbalaje", G1, QString(101, 'e')),
          Pat("[a-f0-9A-F]{8}-[a-f0-9A-F]{4}-[a-f0-9A-F]{4}-[a-f0-9A-F]{4}-[a-f0-9A-F]{12}", m, "UUIDComercioExt", G1,
              "not-a-uuid")}},
        {"possibly hazardous line without flag, key and packing", Mode::Road,
         [](clsCartaPorte& d) {
             line(d, 2)->MaterialPeligroso = "";
             line(d, 2)->CveMaterialPeligroso = "";
             line(d, 2)->Embalaje = "";
         },
         {Rule("Se tiene que definir una clave de material peligroso", m, "CveMaterialPeligroso", G2),
          Rule("Se tiene que definir el embalaje de la mercancia", m, "Embalaje", G2)}},
        {"hazardous flag on a key the catalogue never marks", Mode::Road,
         [](clsCartaPorte& d) { line(d, 1)->MaterialPeligroso = "Sí"; }, {}},
        {"customs document with single blanks; an empty one is skipped", Mode::Sea,
         [](clsCartaPorte& d) {
             line(d, 1)->Pedimentos()->Item(1)->Pedimento = "21 47 3807 8003832";
             line(d, 2)->Pedimentos()->Add("IDNew");
         },
         {Pat("[0-9]{2}  [0-9]{2}  [0-9]{4}  [0-9]{7}", m, "Pedimento", G1, "21 47 3807 8003832")}},
        {"guide without description or weight; a guide without number is skipped", Mode::Road,
         [](clsCartaPorte& d) {
             auto g = line(d, 1)->GuiasIdentificacion()->Item(1);
             g->NumeroGuiaIdentificacion = "GUIA-01";
             g->DescripGuiaIdentificacion = "";
             g->PesoGuiaIdentificacion = 0;
             line(d, 2)->GuiasIdentificacion()->Add("IDNew");
         },
         {Rule("Cuando existe una guía, se tiene que asignar una descripción", guia, "DescripGuiaIdentificacion",
               G1 + "(GUIA-01)"),
          Rule("Cuando existe una guía, se tiene que asignar el peso de la mercancia con un valor mínimo de 0.001", guia,
               "PesoGuiaIdentificacion", G1 + "(GUIA-01)", "0"),
          Pat("[^|]{10,30}", m, "GuiaIdentificacion:NumeroGuiaIdentificacion", G1, "GUIA-01")}},
        {"quantity without origin and a short destination; a zero quantity is skipped", Mode::Road,
         [](clsCartaPorte& d) {
             auto c = line(d, 1)->CantidadesTransporta()->Item(1);
             c->OrigenUbicacionID = 0;
             c->DestinoUbicacionID = 0;
             c->SetIDDestino("DE12");
             line(d, 2)->CantidadesTransporta()->Add("IDNew");
         },
         {Rule("Se tiene que asignar una ubicación de tipo 'Origen' en cada traslado", cant, "IDOrigen", G1),
          Rule("El destino de la cantidad transportada no es una ubicación de la carta porte", cant, "IDDestino", G1,
               "DE12"),
          Pat("DE[0-9]{6}", cant, "IDDestino", G1, "DE12")}},
        {"quantities naming locations the waybill does not have", Mode::Road,
         [](clsCartaPorte& d) {
             auto c = line(d, 1)->CantidadesTransporta()->Item(1);
             c->OrigenUbicacionID = 0;  // the identifier an import brought
             c->SetIDOrigen("OR123456");
             line(d, 2)->CantidadesTransporta()->Item(1)->DestinoUbicacionID = 9;
         },
         {Rule("El origen de la cantidad transportada no es una ubicación de la carta porte", cant, "IDOrigen", G1,
               "OR123456"),
          Rule("El destino de la cantidad transportada no es una ubicación de la carta porte", cant, "IDDestino", G2,
               "DE000009")}},
        {"combined ways without a way per quantity", Mode::RoadRail,
         [](clsCartaPorte& d) {
             // When ways are combined, each quantity needs its own way: clearing it on both lines
             // gives one entry per line, G1 then G2.
             for (int i : {1, 2}) line(d, i)->CantidadesTransporta()->Item(1)->CvesTransporte = 0;
         },
         {Rule("Se tiene que asignar una vía de transporte cuando se combinan varias vías", cant, "CvesTransporte", G1),
          Rule("Se tiene que asignar una vía de transporte cuando se combinan varias vías", cant, "CvesTransporte", G2)}},
        {"weight detail without unit, net and tare", Mode::Sea,
         [](clsCartaPorte& d) {
             // An empty unit and zero net and tare weights give three rules, the weights quoting
             // '0'.
             auto dm = line(d, 1)->DetalleMercancia();
             dm->UnidadPesoMerc = "";
             dm->PesoNeto = 0;
             dm->PesoTara = 0;
         },
         {Rule("Se tiene que asignar una unidad de peso", det, "UnidadPesoMerc", G1),
          Rule("Se tiene que asignar un valor para el peso neto de mínimo 0.001", det, "PesoNeto", G1, "0"),
          Rule("Se tiene que asignar un valor para el peso tara de mínimo 0.001", det, "PesoTara", G1, "0")}},
        {"gross below net", Mode::Sea,
         [](clsCartaPorte& d) {
             // Gross 10, net 12, tare -2 give a single entry, reported on PesoTara with '-2'. The
             // net above the gross has no entry of its own.
             auto dm = line(d, 2)->DetalleMercancia();
             dm->PesoBruto = 10;
             dm->PesoNeto = 12;
             dm->PesoTara = -2;
         },
         {Rule("El peso bruto debe de sero más grande que el peso neto", det, "PesoTara", G2, "-2")}},
    });
}

// Cases for the road data: required fields, insurance, trailers against the vehicle configuration,
// and patterns.
TEST_F(XmlTest, RoadRules) {
    const char* a = "Autotransporte";
    run({
        {"all road data empty, nothing hazardous", Mode::Road,
         [](clsCartaPorte& d) {
             // A fresh road object empties every road field and gives seven rules in a fixed
             // order. With no vehicle configuration, no trailer rule appears among them.
             d.Mercancias()->SetAutotransporte(std::make_shared<clsAutotransporte>());
             line(d, 2)->BienesTransp = "10302762";  // a key that may be hazardous, said not to be
             line(d, 2)->MaterialPeligroso = "No";
         },
         {Rule("Se tiene que asignar un tipo de permiso proporcionado por la SCT o la autoridad análoga", a, "PermSCT"),
          Rule("Se tiene que asignar el número de permiso otorgado por la SCT o la autoridad análoga", a, "NumPermisoSCT"),
          Rule("Se tiene que asignar una configuración vehicular", a, "ConfigVehicular"),
          Rule("Se tiene que asignar el número de placa del vehículo", a, "PlacaVM"),
          Rule("Se tiene que asignar el año del vehículo", a, "AnioModeloVM"),
          Rule("Se tiene que asignar el nombre de la aseguradora para la responsabilidad civil del vehículo", a,
               "AseguraRespCivil"),
          Rule("Se tiene que asignar el número de la póliza del seguro de responsabilidad civil", a, "PolizaRespCivil")}},
        {"hazardous goods without environmental insurance", Mode::Road,
         [](clsCartaPorte& d) {
             auto s = d.Mercancias()->Autotransporte()->Seguros();
             s->AseguraMedAmbiente = "";
             s->PolizaMedAmbiente = "";
         },
         {Rule("Se tiene que asignar una aseguradora de medio ambiente cuando hay material peligroso.", a,
               "AseguraMedAmbiente"),
          Rule("Se tiene que asignar el número de póliza del seguro de medio ambiente cuando hay material es peligroso.", a,
               "PolizaMedAmbiente")}},
        {"environmental insurance is still pattern-checked", Mode::Road,
         [](clsCartaPorte& d) {
             line(d, 2)->BienesTransp = "10302762";
             line(d, 2)->MaterialPeligroso = "No";
             d.Mercancias()->Autotransporte()->Seguros()->AseguraMedAmbiente = "AB";
         },
         {Pat("[^|]{3,50}", a, "AseguraMedAmbiente", "", "AB")}},
        {"required trailer missing", Mode::Road, [](clsCartaPorte& d) { d.Mercancias()->Autotransporte()->Remolques()->Clear(); },
         {Rule("Se tiene que asignar por lo menos un remolque porque configuración vehicular seleccionada lo requiere.",
               "Autotransporte:Remolques", "")}},
        {"second trailer without sub-type and with a bad plate", Mode::Road,
         [](clsCartaPorte& d) { d.Mercancias()->Autotransporte()->Remolques()->Add("ID2")->Placa = "AB-12"; },
         {Rule("Se tiene que asignar un tipo de remolque para cada remolque asignado al vehículo", "Autotransporte:Remolque",
               "SubTipoRem", "AB-12"),
          Pat("[^(?!.*\\s)-]{5,7}", "Mercancias:Autotransporte:Remolques:Remolque2", "Placa", "", "AB-12")}},
        {"trailer without plate", Mode::Road,
         [](clsCartaPorte& d) { d.Mercancias()->Autotransporte()->Remolques()->Item("ID1")->Placa = ""; },
         {Rule("Se tiene que asignar el número de placa para cada remolque asignado al vehículo", "Autotransporte:Remolque",
               "Placa")}},
        {"trailers of a configuration without them are reported, neither written nor checked", Mode::Road,
         [](clsCartaPorte& d) {
             // C2 takes no trailer, so each trailer is reported with its number, its plate as
             // element and 'C2' as value. The first trailer's empty plate and the second's pattern
             // and sub-type faults are not reported, since neither trailer is written.
             auto road = d.Mercancias()->Autotransporte();
             road->IdentificacionVehicular()->ConfigVehicular = "C2";
             road->Remolques()->Item("ID1")->Placa = "";
             road->Remolques()->Add("ID2")->Placa = "AB-12";
         },
         {Rule("La configuración vehicular C2 no lleva remolque: el remolque 1 no se escribe en el complemento. "
               "Quítelo o elija una configuración vehicular que lleve remolque.",
               "Autotransporte:Remolque", "ConfigVehicular", "", "C2"),
          Rule("La configuración vehicular C2 no lleva remolque: el remolque 2 no se escribe en el complemento. "
               "Quítelo o elija una configuración vehicular que lleve remolque.",
               "Autotransporte:Remolque", "ConfigVehicular", "AB-12", "C2")}},
        {"a trailer of a configuration that allows one", Mode::Road,
         [](clsCartaPorte& d) { d.Mercancias()->Autotransporte()->IdentificacionVehicular()->ConfigVehicular = "VL"; },
         {}},
        {"patterns", Mode::Road,
         [](clsCartaPorte& d) {
             // 51 characters exceed 50; 'AB 1234' holds a blank; 1899 fits neither 19xx nor 20xx;
             // 'P1' has 2 characters against 3 to 30. The permit's entry carries the longer
             // section path.
             auto road = d.Mercancias()->Autotransporte();
             road->NumPermisoSCT = QString(51, 'p');
             road->IdentificacionVehicular()->PlacaVM = "AB 1234";
             road->IdentificacionVehicular()->AnioModeloVM = "1899";
             road->Seguros()->PolizaCarga = "P1";
         },
         {Pat("[^|]{1,50}", "Mercancias:Autotransporte", "NumPermisoSCT", "", QString(51, 'p')),
          Pat("[^(?!.*\\s)-]{5,7}", a, "PlacaVM", "", "AB 1234"), Pat("(19[0-9]{2}|20[0-9]{2})", a, "AnioModeloVM", "", "1899"),
          Pat("[^|]{3,30}", a, "PolizaCarga", "", "P1")}},
        {"road data of a document without road", Mode::Sea,
         [](clsCartaPorte& d) { d.Mercancias()->SetAutotransporte(std::make_shared<clsAutotransporte>()); }, {}},
    });
}

// Cases for the vessel and its containers.
TEST_F(XmlTest, SeaRules) {
    const char* t = "TransporteMaritimo";
    const char* c = "TransporteMaritimo:Contenedores";
    // An empty vessel gives eleven entries in field order, ending with the container count rule
    // that quotes '0'.
    run({
        {"empty vessel", Mode::Sea,
         [](clsCartaPorte& d) { d.Mercancias()->SetTransporteMaritimo(std::make_shared<clsTransporteMaritimo>()); },
         {Rule("Transporte Marítimo: Se tiene que asignar un tipo de embarcación", t, "TipoEmbarcacion"),
          Rule("Se tiene que asignar la matrícla de la embarcación", t, "Matricula"),
          Rule("Se tiene que asignar el número OMI de embarcación", t, "NumeroOMI"),
          Rule("Se tiene que asignar el nombre de la embarcación", t, "NombreEmbarc"),
          Rule("Se tiene que asignar la nacionalidad de la embarcación", t, "NacionalidadEmbarc"),
          Rule("Se tiene que asignar las unidades de arqueo bruto de la embarcación", t, "UnidadesDeArqBruto", "", "0"),
          Rule("Se tiene que asignar el tipo de carga de la embarcación", t, "TipoCarga"),
          Rule("Se tiene que asignar el número de certificado ITC de la embarcación", t, "NumCertITC"),
          Rule("Se tiene que asignar el nombre del agente de la naviera", t, "NombreAgenteNaviero"),
          Rule("Se tiene que asignar el número de la autorización como agente naviero consignatario emitida por la SCT.", t,
               "NumAutorizacionNaviero"),
          Rule("En caso de transporte marítimo, debe de haber por lo menos 1 contenedor", c, "", "", "0")}},
        {"vessel patterns", Mode::Sea,
         [](clsCartaPorte& d) {
             // 'AB' has 2 characters, under 3; 'MAT1' has 4, under 7; 'IMO123' has 3 digits where
             // 7 are wanted; 1899 fits neither century.
             auto s = d.Mercancias()->TransporteMaritimo();
             s->NombreAseg = "AB";
             s->Matricula = "MAT1";
             s->NumeroOMI = "IMO123";
             s->AnioEmbarcacion = 1899;
         },
         {Pat("[^|]{3,50}", t, "NombreAseg", "", "AB"), Pat("[^|]{7,30}", t, "Matricula", "", "MAT1"),
          Pat("IMO[0-9]{7}", t, "NumeroOMI", "", "IMO123"),
          Pat("(19[0-9]{2}|20[0-9]{2})", t, "AnioEmbarcacion", "", "1899")}},
        {"container faults", Mode::Sea,
         [](clsCartaPorte& d) {
             // Container 1 loses its type and gets a 3-character seal, under 5; both entries name
             // it by its registration. The second container added has a type but no registration,
             // so it gets the registration rule. The third has 'ABC', under 11; its Pat entry has
             // an empty element.
             auto cs = d.Mercancias()->TransporteMaritimo()->Contenedores();
             cs->Item(1)->TipoContenedor = "";
             cs->Item(1)->NumPrecinto = "123";
             cs->Add("IDNew")->TipoContenedor = "CM002";
             auto third = cs->Add("IDNew");
             third->MatriculaContenedor = "ABC";
             third->TipoContenedor = "CM001";
         },
         {Rule("Se tiene que asignar el Tipo de contenedor", c, "TipoContenedor", "MSCU1234567"),
          Pat("[^|]{5,20}", c, "NumPrecinto", "MSCU1234567", "123"),
          Rule("Se tiene que asignar la matrícula del contenedor", c, "MatriculaContenedor"),
          Pat("[^|]{11,15}", c, "MatriculaContenedor", "", "ABC")}},
    });
}

// Cases for the air data: the required fields, the shipper's residence and RFC, and patterns.
TEST_F(XmlTest, AirRules) {
    const char* t = "TransporteAereo";
    const char* p = "Mercancias:TransporteAereo";
    run({
        {"no permit, guide or carrier", Mode::Air,
         [](clsCartaPorte& d) {
             // The chained assignment empties four fields at once, giving four rules in field
             // order.
             auto air = d.Mercancias()->TransporteAereo();
             air->PermSCT = air->NumPermisoSCT = air->NumeroGuia = air->CodigoTransportista = "";
         },
         {Rule("Se tiene que asignar el tipo de permiso otorgado por la SCT o la autoridad análoga.", t, "PermSCT"),
          Rule("Se tiene que asignar el número de permiso otorgado por la SCT o la autoridad análoga.", t, "NumPermisoSCT"),
          Rule("Se tiene que asignar el número de guía aérea con el que se trasladan los bienes y/o mercancías.", t,
               "NumeroGuia"),
          Rule("Se tiene que asignar el valor del código que tiene asignado el transportista el cual debe contener alguna "
               "de las claves contenidas en el catálogo correspondiente.",
               t, "CodigoTransportista")}},
        {"shipper without residence is foreign", Mode::Air,
         [](clsCartaPorte& d) {
             // An empty residence counts as foreign: the generic RFC is required, with no value
             // since the RFC is cleared, and a tax number is required.
             auto air = d.Mercancias()->TransporteAereo();
             air->ResidenciaFiscalEmbarc = "";
             air->RFCEmbarcador = "";
         },
         {Rule("El RFC del embarcador debe de ser 'XEXX010101000'", t, "RFCEmbarcador"),
          Rule("Se tiene que capturar un número de registro NumRegIdTrib cuando la residencia fiscal del embarcador es "
               "extranjera",
               t, "NumRegIdTribEmbarc")}},
        {"foreign shipper's RFC is reported as the element", Mode::Air,
         [](clsCartaPorte& d) {
             // 'mex' counts as foreign. The rule quotes the fixture's RFC as its element, then
             // come the tax number's Pat (5 characters, under 6) and the catalogue's Sch entry.
             auto air = d.Mercancias()->TransporteAereo();
             air->ResidenciaFiscalEmbarc = "mex";
             air->NumRegIdTribEmbarc = "12345";
         },
         {Rule("El RFC del embarcador debe de ser 'XEXX010101000'", t, "RFCEmbarcador", "AAA010101AAA"),
          Pat("[^|]{6,40}", p, "NumRegIdTribEmbarc", "", "12345"),
          Sch("No existe en el catálogo c_Pais del SAT", t, "ResidenciaFiscalEmbarc", "", "mex")}},
        {"domestic shipper without RFC", Mode::Air,
         [](clsCartaPorte& d) { d.Mercancias()->TransporteAereo()->RFCEmbarcador = ""; },
         {Rule("Se tiene que registrar el RFC del embarcador", t, "RFCEmbarcador")}},
        {"foreign shipper complete", Mode::Air,
         [](clsCartaPorte& d) {
             // A foreign shipper with the generic RFC and a 9-character tax number meets every
             // rule checked above.
             auto air = d.Mercancias()->TransporteAereo();
             air->ResidenciaFiscalEmbarc = "USA";
             air->RFCEmbarcador = "XEXX010101000";
             air->NumRegIdTribEmbarc = "123456789";
         },
         {}},
        {"patterns", Mode::Air,
         [](clsCartaPorte& d) {
             // Lower-case letters fall outside [A-Z]; an 11-character guide falls short of 12.
             auto air = d.Mercancias()->TransporteAereo();
             air->MatriculaAeronave = "xa-abc";
             air->NumeroGuia = "12345678901";
         },
         {Pat("([A-Z]|[0-9]|-|){5,10}", p, "MatriculaAeronave", "", "xa-abc"),
          Pat("[^|]{12,15}", p, "NumeroGuia", "", "12345678901")}},
    });
}

// Cases for rail: service and traffic types, containers per service type, cars, rights of way and
// insurance.
TEST_F(XmlTest, RailRules) {
    const char* t = "TransporteFerroviario";
    const char* carros = "TransporteFerroviario:Carros";
    const char* cont = "TransporteFerroviario:Carro:Contenedor";
    // Registration of the fixture's car, which car and container entries report as their element.
    const QString car = "CARRO01";
    // Captured by value into each case's lambda, so every case reaches the rail data of the
    // document it is handed.
    auto rail = [](clsCartaPorte& d) { return d.Mercancias()->TransporteFerroviario(); };
    run({
        {"no service or traffic type", Mode::Rail,
         [rail](clsCartaPorte& d) {
             // An empty service and traffic give their two rules. The fixture's car carries
             // containers, so the container rule follows too, quoting the empty service.
             rail(d)->TipoDeServicio = "";
             rail(d)->TipoDeTrafico = "";
         },
         {Rule("Se tiene que asignar el tipo de servicio utilizado para el traslado.", t, "TipoDeServicio"),
          Rule("Se tiene que asignar el tipo de tráfico utilizado para el traslado.", t, "TipoDeTrafico"),
          Rule("No se tienen que asignar contenedores en el tipo de servicio ''.", cont, "Contenedor", car)}},
        {"containers on a service without them", Mode::Rail, [rail](clsCartaPorte& d) { rail(d)->TipoDeServicio = "TS01"; },
         {Rule("No se tienen que asignar contenedores en el tipo de servicio 'TS01'.", cont, "Contenedor", car)}},
        {"no containers on a service with them", Mode::Rail,
         [rail](clsCartaPorte& d) { rail(d)->Carros()->Item(1)->CarroContenedores()->Clear(); },
         {Rule("Se tiene que asignar contenedores en el tipo de servicio 'TS02'.", cont, "Contenedor", car)}},
        {"only container without net weight", Mode::Rail,
         [rail](clsCartaPorte& d) {
             // Removing container 2 leaves one whose net weight is zero. The car's net tonnage is
             // then reported as '0' as well, before the container's own rule.
             auto cs = rail(d)->Carros()->Item(1)->CarroContenedores();
             cs->Remove(2);
             cs->Item(1)->PesoNetoMercancia = 0;
         },
         {Rule("Se tiene que asignar la cantidad de las toneladas netas depositadas en el contenedor, carro de ferrocarril "
               "o vehículo en el que se trasladan los bienes y/o mercancías por vía férrea.",
               carros, "ToneladasNetasCarro", car, "0"),
          Rule("Se tiene que asignar el peso neto (en kg)de los bienes y/o mercancías que son trasladados en el "
               "contenedor.",
               cont, "PesoNetoMercancia", car, "0")}},
        {"container without type and empty weight", Mode::Rail,
         [rail](clsCartaPorte& d) {
             // Container 2 loses its type and empty weight, giving two rules on the container
             // section, named by the car.
             auto c2 = rail(d)->Carros()->Item(1)->CarroContenedores()->Item(2);
             c2->TipoContenedor = "";
             c2->PesoContenedorVacio = 0;
         },
         {Rule("Se tiene que asignar la clave con la que se identifica al tipo de contenedor o el vagón en el que se "
               "realiza el traslado de los bienes y/o mercancías.",
               cont, "TipoContenedor", car),
          Rule("Se tiene que asignar el peso (en kg) del contenedor vacío en el que se trasladan los bienes y/o "
               "mercancías.",
               cont, "PesoContenedorVacio", car, "0")}},
        {"car without registration", Mode::Rail, [rail](clsCartaPorte& d) { rail(d)->Carros()->Item(1)->MatriculaCarro = ""; },
         {Rule("Se tiene que asignar el número de contenedor, carro de ferrocarril o número económico del vehículo en el "
               "que se trasladan los bienes y/o mercancías por vía férrea.",
               carros, "MatriculaCarro")}},
        {"car without type and guide", Mode::Rail,
         [rail](clsCartaPorte& d) {
             // The car's type and guide rules name the car by its registration.
             rail(d)->Carros()->Item(1)->TipoCarro = "";
             rail(d)->Carros()->Item(1)->GuiaCarro = "";
         },
         {Rule("Se tiene que asignar el tipo de carro.", carros, "TipoCarro", car),
          Rule("Se tiene que asignar el número de guía asignado al contenedor, carro de ferrocarril o vehículo, en el que "
               "se trasladan los bienes y/o mercancías por vía férrea.",
               carros, "GuiaCarro", car)}},
        {"car patterns", Mode::Rail,
         [rail](clsCartaPorte& d) {
             // 'ABC' has 3 characters, under 6; its Pat has an empty element. The guide's Pat, 16
             // characters over 15, names the car by the new 'ABC'.
             rail(d)->Carros()->Item(1)->MatriculaCarro = "ABC";
             rail(d)->Carros()->Item(1)->GuiaCarro = QString(16, 'g');
         },
         {Pat("[^|]{6,15}", "TransporteFerroviario:Carro", "MatriculaCarro", "", "ABC"),
          Pat("[^|]{1,15}", "TransporteFerroviario:Carro", "GuiaCarro", "ABC", QString(16, 'g'))}},
        {"no cars", Mode::Rail, [rail](clsCartaPorte& d) { rail(d)->Carros()->Clear(); },
         {Rule("En transporte ferroviario, debe de haber al menos 1 carro", carros, "", "", "0")}},
        {"rights of way: only those with kilometrage are checked", Mode::Rail,
         [rail](clsCartaPorte& d) {
             rail(d)->DerechosDePaso()->Add("IDNew");  // 0 km, no type: skipped
             // Five kilometres paid brings this right of way under the check, and with no type it
             // gives the one entry.
             rail(d)->DerechosDePaso()->Add("IDNew")->KilometrajePagado = 5;
         },
         {Rule("Se tiene que asignar el tipo de derecho de paso.", "TransporteFerroviario:DerechosDePaso",
               "TipoDerechoDePaso")}},
        {"insurance patterns", Mode::Rail,
         [rail](clsCartaPorte& d) {
             // 'AB' and 'P' fall under the minimum of 3 in their patterns, both reported under
             // Mercancias:TransporteFerroviario.
             rail(d)->NombreAseg = "AB";
             rail(d)->NumPolizaSeguro = "P";
         },
         {Pat("[^|]{3,50}", "Mercancias:TransporteFerroviario", "NombreAseg", "", "AB"),
          Pat("[^|]{3,30}", "Mercancias:TransporteFerroviario", "NumPolizaSeguro", "", "P")}},
    });
}

// A company, catalogue location, vehicle or contact the waybill names that was deleted in
// the host since is named in the diagnostics, so the waybill is not stamped with it.
TEST_F(XmlTest, RecordsDeletedSinceAreNamed) {
    // Runs one INSERT and returns SQLite's last_insert_rowid, so the ids of the new rows can be
    // set on the document.
    auto exec = [&](const QString& sql) {
        db.dl().ExecuteNonQuery(sql);
        return db.dl().ExecuteScalar("SELECT last_insert_rowid()").toLong();
    };
    // A set DeletedOn marks each such row as deleted in the host.
    const int32_t empresa =
        exec("INSERT INTO orgBusinessEntity (OfficialName, DeletedOn) VALUES ('Cliente Borrado SA', '2023-01-01')");
    // Catalogue location 1 is deleted and 2 is live. The fixture's location 1 already refers to id
    // 1, so its entry appears without any edit, named by IDUbicacion 'OR000001'.
    exec("INSERT INTO cEstrava (UbicacionID, UbicacionNombre, DeletedOn) VALUES (1, 'Bodega Guadalajara', '2023-01-01')");
    exec("INSERT INTO cEstrava (UbicacionID, UbicacionNombre) VALUES (2, 'Cliente Monterrey')");  // live
    const int32_t vehiculo = exec("INSERT INTO orgVehicle (VehicleName, DeletedOn) VALUES ('Torton 1', '2023-01-01')");
    const int32_t contacto =
        exec("INSERT INTO orgContact (FirstName, LastNameFather, DeletedOn) VALUES ('Juan', 'Pérez', '2023-01-01')");
    // A live contact, for the second case.
    const int32_t vivo = exec("INSERT INTO orgContact (FirstName) VALUES ('Ana')");
    // Appended to each record's description. The toUtf8().constData() pointers below live until
    // the end of the run(...) statement.
    const QString why = " se eliminó después de asignarse a este transporte; asigne un registro vigente";
    run({
        {"records deleted since", Mode::Road,
         [&](clsCartaPorte& d) {
             // Location 2 points at the deleted company, the vehicle is the deleted one, and the
             // first figure's contact is the deleted one. The entries come as location, company,
             // vehicle, contact, each quoting the id as its value.
             loc(d, 2)->BusinessEntityID = empresa;
             d.Mercancias()->Autotransporte()->VehicleID = vehiculo;
             d.FigurasTransporte()->Item(1)->ContactID = contacto;
         },
         {Rule(("La ubicación 'Bodega Guadalajara'" + why).toUtf8().constData(), "Ubicaciones:Ubicacion", "UbicacionID", "OR000001", "1"),
          Rule(("La empresa 'Cliente Borrado SA'" + why).toUtf8().constData(), "Ubicaciones:Ubicacion", "BusinessEntityID", "DE000002",
               QString::number(empresa)),
          Rule(("El vehículo 'Torton 1'" + why).toUtf8().constData(), "Mercancias:Autotransporte", "VehicleID", "",
               QString::number(vehiculo)),
          Rule(("El contacto 'Juan Pérez'" + why).toUtf8().constData(), "FiguraTransporte", "ContactID", F1,
               QString::number(contacto))}},
        {"live records", Mode::Road,
         [&](clsCartaPorte& d) {
             // Location 1 points at live catalogue row 2 and the figure at the live contact.
             // Nothing else on the fresh fixture refers to a deleted row, so the list is empty.
             loc(d, 1)->UbicacionID = 2;
             d.FigurasTransporte()->Item(1)->ContactID = vivo;
         },
         {}},
    });
}
