/*
 * Shared helpers for complement tests: a validator of a Carta Porte complement alone against
 * CartaPorte20.xsd, a fixture that seeds catalogue rows, XPath readers, and a builder of complete
 * waybills for each transport mode. Waybill sets the mode flags first and then calls helpers that
 * fill locations, goods, figures and mode sections, several of which read those flags to decide
 * which fields to fill. The codes SetUp seeds (service types, vehicle configurations, product
 * keys) include the ones Waybill uses, such as TS02, T3S2, 10101501 and 10202368.
 */
#include "XmlFixture.h"

#include <libxml/parser.h>
#include <libxml/xmlschemas.h>

#include <mutex>

#include "BoxService.h"

namespace xmltest {

using corvane::Variant;
using namespace transport;

// Each diagnostic becomes a plain E of six fields, in list order, so tests can compare whole lists
// by value.
std::vector<E> Entries(clsCartaPorte& doc) {
    std::vector<E> out;
    for (const auto& e : *doc.Errores())
        out.push_back({e->TipoID, e->Descripcion, e->Seccion, e->Atributo, e->Elemento, e->Valor});
    return out;
}

namespace {

void collectError(void* userData, const xmlError* error) {
    auto* list = static_cast<QStringList*>(userData);
    list->append(QString::fromUtf8(error->message ? error->message : "").trimmed());
}

// The schema with its imported catalogues is parsed once for the whole test run.
xmlSchemaPtr satSchema() {
    static std::once_flag once;
    static xmlSchemaPtr schema = nullptr;
    std::call_once(once, [] {
        const QByteArray path = QByteArray(XML_SAT_DIR) + "/CartaPorte/CartaPorte20.xsd";
        xmlSchemaParserCtxtPtr ctxt = xmlSchemaNewParserCtxt(path.constData());
        schema = xmlSchemaParse(ctxt);
        xmlSchemaFreeParserCtxt(ctxt);
    });
    return schema;
}

}  // namespace

QStringList SchemaErrors(const QString& xml) {
    QStringList errors;
    xmlSchemaPtr schema = satSchema();
    if (!schema) return {"the SAT schema could not be read"};
    // The text is encoded as UTF-8 to match the encoding passed to xmlReadMemory.
    const QByteArray bytes = xml.toUtf8();
    xmlDocPtr doc = xmlReadMemory(bytes.constData(), int(bytes.size()), "complement.xml", "UTF-8", XML_PARSE_NONET);
    if (!doc) return {"the complement does not parse"};
    xmlSchemaValidCtxtPtr valid = xmlSchemaNewValidCtxt(schema);
    xmlSchemaSetValidStructuredErrors(valid, reinterpret_cast<xmlStructuredErrorFunc>(collectError), &errors);
    const int rc = xmlSchemaValidateDoc(valid, doc);
    if (rc != 0 && errors.isEmpty()) errors << QStringLiteral("validation failed (%1)").arg(rc);
    xmlSchemaFreeValidCtxt(valid);
    xmlFreeDoc(doc);
    return errors;
}

void XmlTest::SetUp() {
    transport::SetEngine(&db.engine());
    corvane::Boxes::Reset();
    // Each catalogue row has ItemData 1 and the code in both ItemValue and Custom1; only the group
    // and Custom2 differ between rows.
    auto code = [this](const char* group, const char* code, const char* custom2) {
        db.dl().ExecuteNonQuery("INSERT INTO engRefCombo (cboGroupName, ItemData, ItemValue, Custom1, Custom2) "
                                "VALUES (?, 1, ?, ?, ?)",
                                {Variant(group), Variant(code), Variant(code), Variant(custom2)});
    };
    code("CartaPorte_TipoDeServicio", "TS01", "0");
    code("CartaPorte_TipoDeServicio", "TS02", "1");
    code("CartaPorte20_ConfigAutotransporte", "C2", "0");
    code("CartaPorte20_ConfigAutotransporte", "T3S2", "1");
    code("CartaPorte20_ConfigAutotransporte", "OTROEVGP", "0,1");
    // Product keys are bound as 32-bit integers; MaterialPeligroso takes the same 0, 1 and 0,1
    // forms the comments below explain.
    auto key = [this](int clave, const char* flag) {
        db.dl().ExecuteNonQuery("INSERT INTO engRefClaveProdServ (Clave, Descripcion, MaterialPeligroso) VALUES (?, 'x', ?)",
                                {Variant(int32_t(clave)), Variant(flag)});
    };
    key(10101501, "0");
    key(10202368, "1");    // may be hazardous
    key(10302762, "0,1");  // may or may not be
}

corvane::XmlDocumentPtr XmlTest::Parse(const QString& xml) {
    auto dom = corvane::XmlDocument::create();
    // EXPECT rather than ASSERT, so a parse failure is reported with the parser's reason and the
    // caller still gets the document back.
    EXPECT_TRUE(dom->loadXML(xml)) << dom->parseError().reason.toStdString();
    return dom;
}

QString XmlTest::Attr(const corvane::XmlDocumentPtr& dom, const QString& path) {
    auto node = dom->selectSingleNode(path);
    return node ? node->text() : QStringLiteral("<none>");
}

// ---- Complete waybills

namespace {

// Days of May 2023 at a whole hour; addUbicacion passes 10 + id, so location 1 leaves on the 11th
// at 08:00 and location 2 arrives on the 12th.
QDateTime at(int day, int hour) { return corvane::CivilDateTime(QDate(2023, 5, day), QTime(hour, 0)); }

std::shared_ptr<clsUbicacion> addUbicacion(clsCartaPorte& d, bool origen, int id, const QString& nombre) {
    auto u = d.Ubicaciones()->Add("IDNew");
    u->TipoUbicacion = origen ? "Origen" : "Destino";
    u->UbicacionID = id;
    // Six digits after the prefix: origin 1 becomes OR000001, destination 2 becomes DE000002.
    u->IDUbicacion = (origen ? "OR" : "DE") + QString::number(id).rightJustified(6, '0');
    u->UbicacionNombre = nombre;
    u->RFCRemitenteDestinatario = "AAA010101AAA";
    u->NombreRemitenteDestinatario = "Remitente " + nombre;
    u->ResidenciaFiscal = "MEX";
    u->FechaHoraSalidaLlegada = at(10 + id, 8);
    // The origin travels no distance; every destination reports 100.5.
    u->DistanciaRecorrida = origen ? 0 : 100.5;
    // Station fields are filled only without road transport, so the combined road and rail waybill
    // gets none; the caller must set the mode flags before adding locations.
    if (!d.Autotransporte) {
        u->NumEstacion = "PM001";
        u->NombreEstacion = "Estacion " + nombre;
        u->TipoEstacion = "01";
    }
    if (d.TransporteMaritimo) u->NavegacionTrafico = "Altura";
    auto a = u->Domicilio();
    a->CountryID = 412;
    a->CountryCode = "MEX";
    a->Estado = "Jalisco";
    a->EstadoCode = "JAL";
    a->MunicipioCode = "039";
    a->LocalidadCode = "0";  // no code at this level: not written
    a->ColoniaCode = "0001";
    a->Calle = "Av. Juárez";
    a->NumeroExterior = "100";
    a->CodigoPostal = "44100";
    return u;
}

std::shared_ptr<clsMercancia> addMercancia(clsCartaPorte& d, const QString& descripcion, const QString& clave,
                                           int16_t via) {
    auto m = d.Mercancias()->Add("IDNew");
    m->Descripcion = descripcion;
    m->BienesTransp = clave;
    m->Cantidad = 2;
    m->ClaveUnidad = "H87";
    m->Unidad = "Pieza";
    m->Dimensiones = "30/40/50cm";
    m->PesoEnKg = 10.5;
    // Like the station fields, this reads a mode flag, so goods must be added after the flags are
    // set.
    if (d.TransporteAereo) {
        m->ValorMercancia = 1500.75;
        m->Moneda = "MXN";
    }
    auto det = m->DetalleMercancia();
    det->UnidadPesoMerc = "KGM";
    det->PesoBruto = 12;
    det->PesoNeto = 10.5;
    det->PesoTara = 1.5;
    det->NumPiezas = 3;
    auto g = m->GuiasIdentificacion()->Add("IDNew");
    g->NumeroGuiaIdentificacion = "GUIA-000001";
    g->DescripGuiaIdentificacion = "Guía de " + descripcion;
    g->PesoGuiaIdentificacion = 10.5;
    // One quantity line per goods, from location ID 1 to ID 2, carried by the way passed as via (4
    // for road with rail, otherwise 0).
    auto c = m->CantidadesTransporta()->Add("IDNew");
    c->Cantidad = 2;
    c->OrigenUbicacionID = 1;
    c->DestinoUbicacionID = 2;
    c->CvesTransporte = via;
    return m;
}

// A driver figure (type 01) whose address carries only country, state and postal code.
void addOperador(clsCartaPorte& d) {
    auto f = d.FigurasTransporte()->Add("IDNew");
    f->TipoFigura = "01";
    f->RFCFigura = "AAAA010101AAA";
    f->NumLicencia = "LIC1234567";
    f->NombreFigura = "Juan Pérez";
    f->ResidenciaFiscalFigura = "MEX";
    auto a = f->Domicilio();
    a->CountryID = 412;
    a->CountryCode = "MEX";
    a->EstadoCode = "JAL";
    a->CodigoPostal = "44100";
}

// An owner figure (type 02) resident in USA, with a foreign tax registration number and two
// transport parts, PT01 and PT05.
void addPropietario(clsCartaPorte& d) {
    auto f = d.FigurasTransporte()->Add("IDNew");
    f->TipoFigura = "02";
    f->RFCFigura = "XEXX010101000";
    f->NombreFigura = "Owner Inc.";
    f->NumRegIdTribFigura = "987654321";
    f->ResidenciaFiscalFigura = "USA";
    f->PartesTransporte()->Add("IDNew")->ParteTransporte = "PT01";
    f->PartesTransporte()->Add("IDNew")->ParteTransporte = "PT05";
}

void fillRoad(clsCartaPorte& d) {
    auto road = d.Mercancias()->Autotransporte();
    road->PermSCT = "TPAF01";
    // The ampersand here, like the quotes and angle brackets in the goods descriptions, must come
    // out escaped in the XML.
    road->NumPermisoSCT = "PERM & 123";
    auto v = road->IdentificacionVehicular();
    v->ConfigVehicular = "T3S2";
    v->PlacaVM = "ABC1234";
    v->AnioModeloVM = "2020";
    auto s = road->Seguros();
    s->AseguraRespCivil = "Seguros del Norte";
    s->PolizaRespCivil = "POL-123";
    s->AseguraMedAmbiente = "Ambiental SA";
    s->PolizaMedAmbiente = "AMB-456";
    s->PrimaSeguro = 350;
    auto r = road->Remolques()->Add("ID1");
    r->SubTipoRem = "CTR004";
    r->Placa = "REM123";
}

void fillRail(clsCartaPorte& d) {
    auto rail = d.Mercancias()->TransporteFerroviario();
    // TS02 is one of the two service types SetUp seeds.
    rail->TipoDeServicio = "TS02";
    rail->TipoDeTrafico = "TT01";
    rail->NombreAseg = "Aseguradora Férrea";
    rail->NumPolizaSeguro = "FER-001";
    auto dp = rail->DerechosDePaso()->Add("IDNew");
    dp->TipoDerechoDePaso = "CDP001";
    dp->KilometrajePagado = 12.5;
    auto carro = rail->Carros()->Add("IDNew");
    carro->TipoCarro = "TC01";
    carro->MatriculaCarro = "CARRO01";
    carro->GuiaCarro = "G-1";
    auto c1 = carro->CarroContenedores()->Add("IDNew");
    c1->TipoContenedor = "TC01";
    c1->PesoContenedorVacio = 2000;
    c1->PesoNetoMercancia = 1000;
    auto c2 = carro->CarroContenedores()->Add("IDNew");
    c2->TipoContenedor = "TC02";
    c2->PesoContenedorVacio = 2200;
    c2->PesoNetoMercancia = 2500;
}

}  // namespace

std::shared_ptr<clsCartaPorte> Waybill(Mode mode) {
    auto d = std::make_shared<clsCartaPorte>();
    d->TranspInternac = "No";
    // The flags are set before any helper runs, since addUbicacion and addMercancia read them;
    // RoadRail sets both road and rail.
    d->Autotransporte = mode == Mode::Road || mode == Mode::RoadRail;
    d->TransporteMaritimo = mode == Mode::Sea;
    d->TransporteAereo = mode == Mode::Air;
    d->TransporteFerroviario = mode == Mode::Rail || mode == Mode::RoadRail;
    const bool rail = d->TransporteFerroviario;
    const int16_t via = mode == Mode::RoadRail ? 4 : 0;  // combined ways name theirs

    addUbicacion(*d, true, 1, "Bodega Guadalajara");
    addUbicacion(*d, false, 2, "Cliente Monterrey");
    // Rail modes add four more destinations, IDs 3 to 6, for six locations in all.
    if (rail)
        for (int i = 3; i <= 6; ++i) addUbicacion(*d, false, i, "Destino " + QString::number(i));
    if (mode == Mode::Rail) d->Ubicaciones()->Item(3)->TipoEstacion = "02";  // an intermediate station: no address

    d->Mercancias()->UnidadPeso = "KGM";
    // Both goods use keys seeded in SetUp: 10101501 with flag 0 and 10202368 with flag 1; only the
    // second is marked hazardous and given its key and packaging.
    addMercancia(*d, "Perros & gatos <de peluche>", "10101501", via);
    auto peligrosa = addMercancia(*d, "Solvente \"industrial\"", "10202368", via);
    peligrosa->MaterialPeligroso = "Sí";
    peligrosa->CveMaterialPeligroso = "0004";
    peligrosa->Embalaje = "1A1";
    peligrosa->DescripEmbalaje = "Tambores de acero & tapa";

    // Road transport, RoadRail included, adds the vehicle, insurance and trailer data plus a
    // driver and an owner.
    if (d->Autotransporte) {
        fillRoad(*d);
        addOperador(*d);
        addPropietario(*d);
    }
    if (mode == Mode::Sea) {
        // An import by sea: foreign origin, customs documents and tariff items.
        d->TranspInternac = "Sí";
        d->EntradaSalidaMerc = "Entrada";
        d->PaisOrigenDestino = "USA";
        d->ViaEntradaSalida = "02";
        auto o = d->Ubicaciones()->Item(1);
        o->ResidenciaFiscal = "USA";
        o->RFCRemitenteDestinatario = "XEXX010101000";
        o->NumRegIdTrib = "123456789";
        auto a = o->Domicilio();
        // The origin's address has no country ID, only the code USA, with free-text colonia and
        // municipio instead of codes.
        a->CountryID = 0;
        a->CountryCode = "USA";
        a->Estado = "Texas";
        a->EstadoCode = "TX";
        a->Colonia = "Downtown";
        a->Municipio = "Harris";
        a->CodigoPostal = "77001";
        for (const auto& m : *d->Mercancias()) {
            m->FraccionArancelaria = "01011001";
            m->Pedimentos()->Add("IDNew")->Pedimento = "21  47  3807  8003832";
        }
        auto sea = d->Mercancias()->TransporteMaritimo();
        sea->TipoEmbarcacion = "B01";
        sea->Matricula = "MAT-12345";
        sea->NumeroOMI = "IMO1234567";
        sea->AnioEmbarcacion = 2015;
        sea->NombreEmbarc = "Estrella del Golfo";
        sea->NacionalidadEmbarc = "MEX";
        sea->UnidadesDeArqBruto = 1500.5;
        sea->TipoCarga = "CGS";
        sea->NumCertITC = "ITC-998";
        sea->Eslora = 120.25;
        sea->NombreAgenteNaviero = "Agencia Naviera del Golfo";
        sea->NumAutorizacionNaviero = "ANC001/2022";
        auto c = sea->Contenedores()->Add("IDNew");
        c->MatriculaContenedor = "MSCU1234567";
        c->TipoContenedor = "CM001";
        c->NumPrecinto = "SEAL-0001";
    }
    if (mode == Mode::Air) {
        auto air = d->Mercancias()->TransporteAereo();
        air->PermSCT = "TPTA01";
        air->NumPermisoSCT = "AER-2023-01";
        air->MatriculaAeronave = "XA-ABC";
        air->NumeroGuia = "123456789012";
        air->CodigoTransportista = "CA001";
        air->RFCEmbarcador = "AAA010101AAA";
        air->ResidenciaFiscalEmbarc = "MEX";
        air->NombreEmbarcador = "Embarcador SA";
        d->Mercancias()->CargoPorTasacion = 25;
    }
    // Rail data is filled for both Rail and RoadRail, after the road section.
    if (rail) fillRail(*d);
    return d;
}

}  // namespace xmltest
