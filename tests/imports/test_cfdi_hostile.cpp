// Files that are read as the user's CFDI says or refused with a reason: prefixes other
// than the usual ones, envelopes of other namespaces or versions, times the local clock
// skips, and files far larger or deeper than a CFDI, whose memory is measured in a
// process of its own.
#include <QProcess>
#include <QRegularExpression>
#include <functional>

#include "AllocatedPeak.h"
#include "StampedAddresses.h"
#include "CfdiFixture.h"
#include "CfdiReaders.h"
#include "Imports.h"
#include "IssuedCfdi.h"
#include "IssuedFiles.h"
#include "TimeZone.h"

using namespace transport;
using cfditest::Cfdi;
using corvane::Variant;
using testsupport::TimeZone;

namespace {

Cfdi with(const std::function<void(Cfdi&)>& change) {
    Cfdi c;
    change(c);
    return c;
}

// A goods section of n goods lines, each with `pedimentos` customs documents, a
// description of `descripcion` characters more than its number and `guias` guides
// described as long.
QString goodsLines(int n, int pedimentos = 0, int descripcion = 0, int guias = 0) {
    const QString text = QString(descripcion, QLatin1Char('d'));
    QString lines;
    lines.reserve(qsizetype(n) * (120 + pedimentos * 50 + (guias + 1) * (descripcion + 100)));
    for (int i = 0; i < n; ++i) {
        lines += QStringLiteral("<cartaporte20:Mercancia BienesTransp=\"10101500\" Descripcion=\"Caja %1%2\" "
                                "Cantidad=\"1\" ClaveUnidad=\"H87\" PesoEnKg=\"1\">")
                     .arg(i)
                     .arg(text);
        for (int p = 0; p < pedimentos; ++p)
            lines += QStringLiteral("<cartaporte20:Pedimentos Pedimento=\"21  47  3807  800383%1\"/>").arg(p % 10);
        for (int g = 0; g < guias; ++g)
            lines += QStringLiteral("<cartaporte20:GuiasIdentificacion NumeroGuiaIdentificacion=\"GUIA00000%1\" "
                                    "DescripGuiaIdentificacion=\"%2\" PesoGuiaIdentificacion=\"1\"/>")
                         .arg(g)
                         .arg(text);
        lines += QStringLiteral("</cartaporte20:Mercancia>");
    }
    return QStringLiteral("<cartaporte20:Mercancias PesoBrutoTotal=\"%1\" UnidadPeso=\"KGM\" NumTotalMercancias=\"%1\">")
               .arg(n) +
           lines + "</cartaporte20:Mercancias>";
}

const QString kTooLarge = "no se puede importar: ";

// A file with a second Carta Porte element where a reader of it does not take the
// complement from, and the reason it is refused with.
struct Elsewhere {
    QByteArray text;
    QString reason;
};

// The file of `real`, with `anchor` (its first occurrence) replaced by `replacement`, whose
// %1 stands for `decoy` (by default a sound complement of its own); `element` and
// `within` name the decoy and the elements around it.
Elsewhere elsewhere(const Cfdi& real, const QString& anchor, const QString& replacement, const QString& within,
                    const QString& decoy = {}, const QString& element = "cartaporte20:CartaPorte") {
    const Cfdi sound;
    const QString inserted =
        replacement.arg(decoy.isEmpty() ? "<cartaporte20:CartaPorte " + sound.root + ">" + sound.ubicaciones +
                                              sound.mercancias + sound.figuras + "</cartaporte20:CartaPorte>"
                                        : decoy);
    QString text = real.text();
    const qsizetype at = text.indexOf(anchor);
    text.replace(at, anchor.size(), inserted);
    const qsizetype start = at + inserted.indexOf("<" + element);
    const int line = int(text.left(start).count('\n')) + 1;
    return {text.toUtf8(), QString("no se importó: tiene el elemento de Carta Porte '%1' dentro de '%2' (línea %3), "
                                   "fuera del complemento Carta Porte 2.0 que se importa; un CFDI lleva un solo "
                                   "complemento Carta Porte, dentro de cfdi:Complemento.")
                               .arg(element, within)
                               .arg(line)};
}

class CfdiHostile : public cfditest::CfdiTest {
protected:
    QString stored(const QString& sql, int32_t transportId) {
        return scalar(sql + " WHERE TransportID=?", {Variant(transportId)}).text();
    }
};

}  // namespace

TEST_F(CfdiHostile, FilesAreReadByNamespaceAsWrittenOrRefusedWithWhatWasFound) {
    const QString departure = "SELECT MAX(FechaHoraSalidaLlegada) FROM docTransportUbicacion";  // the origin's
    const QString goodsName = "SELECT MIN(Descripcion) FROM docTransportMercancia";
    // A sound complement where the reader does not look, ahead of the one it reads, which
    // the SAT would refuse; or after a sound one.
    const Elsewhere inAddenda = elsewhere(
        with([](Cfdi& c) {
            c.ubicaciones.replace("CodigoPostal=\"76000\"/>", "CodigoPostal=\"76000\"/><cartaporte20:Domicilio "
                                                             "Calle=\"Otra\" Estado=\"QUE\" Pais=\"MEX\" "
                                                             "CodigoPostal=\"76010\"/>");
        }),
        "\n  <cfdi:Complemento>", "\n  <cfdi:Addenda>%1</cfdi:Addenda>\n  <cfdi:Complemento>",
        "cfdi:Comprobante/cfdi:Addenda");
    const Elsewhere inWrapper = elsewhere(
        with([](Cfdi& c) {
            c.mercancias.replace("NumPiezas=\"3\"/>", "NumPiezas=\"3\"/><cartaporte20:DetalleMercancia "
                                                     "UnidadPesoMerc=\"KGM\" PesoBruto=\"9\" PesoNeto=\"8\" "
                                                     "PesoTara=\"1\" NumPiezas=\"7\"/>");
        }),
        "<cartaporte20:CartaPorte ", "<otro:Envoltura xmlns:otro=\"urn:otro\">%1</otro:Envoltura><cartaporte20:CartaPorte ",
        "cfdi:Comprobante/cfdi:Complemento/otro:Envoltura");
    const Elsewhere inConcept = elsewhere(
        with([](Cfdi& c) { c.mercancias.replace("Cantidad=\"2.5\" ClaveUnidad", "Cantidad=\"1e3\" ClaveUnidad"); }),
        "Descripcion=\"Vacas\"/>",
        "Descripcion=\"Vacas\"><cfdi:ComplementoConcepto>%1</cfdi:ComplementoConcepto></cfdi:Concepto>",
        "cfdi:Comprobante/cfdi:Conceptos/cfdi:Concepto/cfdi:ComplementoConcepto");
    const Elsewhere afterSound =
        elsewhere(Cfdi(), "\n</cfdi:Comprobante>", "\n  <cfdi:Addenda>%1</cfdi:Addenda>\n</cfdi:Comprobante>",
                  "cfdi:Comprobante/cfdi:Addenda");
    const Elsewhere otherVersion = elsewhere(
        Cfdi(), "\n</cfdi:Comprobante>", "\n  <cfdi:Addenda>%1</cfdi:Addenda>\n</cfdi:Comprobante>",
        "cfdi:Comprobante/cfdi:Addenda",
        "<cp30:CartaPorte xmlns:cp30=\"http://www.sat.gob.mx/CartaPorte30\" Version=\"3.0\"/>", "cp30:CartaPorte");
    // The only complement in a wrapper: no complement where it is read, and told where it is.
    const QByteArray wrappedOnly =
        Cfdi().text().toUtf8()
            .replace("<cfdi:Complemento>", "<cfdi:Complemento><otro:Envoltura xmlns:otro=\"urn:otro\">")
            .replace("</cfdi:Complemento>", "</otro:Envoltura></cfdi:Complemento>");
    const QString wrappedReason =
        QString("XML sin complemento de carta porte: el archivo tiene el elemento de Carta Porte "
                "'cartaporte20:CartaPorte' dentro de 'cfdi:Comprobante/cfdi:Complemento/otro:Envoltura' (línea %1), y "
                "un CFDI lleva el complemento Carta Porte dentro de cfdi:Complemento")
            .arg(wrappedOnly.left(wrappedOnly.indexOf("<cartaporte20:CartaPorte")).count('\n') + 1);
    const QString xsi = " xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" xmlns:xs=\"http://www.w3.org/2001/XMLSchema\"";
    const QString schema = "no se importó: su complemento Carta Porte no cumple el esquema del SAT ";
    struct Row {
        const char* what;
        Cfdi file;
        QByteArray raw;             // written instead of the file when not empty
        QString reason;             // the start of the reason; empty: a waybill is saved
        const char* zone = nullptr; // the machine's time zone while it is read
        int ubicaciones = 2, mercancias = 1, figuras = 1;
        QString sql, value;         // a stored value of the waybill
    };
    const Cfdi figuraEnUsa = with([](Cfdi& c) {
        c.figuras.replace(R"(Colonia="Centro" Municipio="Cuauhtémoc" Estado="CMX" Pais="MEX" CodigoPostal="06000")",
                          R"(Estado="TX" Pais="USA" CodigoPostal="75001")");
    });
    const Row rows[] = {
        {"the complement under the prefix cp", with([](Cfdi& c) { c.cartaPortePrefix = "cp"; }), {}, {}, nullptr, 2, 1, 1,
         goodsName, "Vacas"},
        {"the CFDI namespace under another prefix", with([](Cfdi& c) { c.cfdiPrefix = "c"; }), {}, {}},
        {"the CFDI namespace as the default one", with([](Cfdi& c) { c.cfdiPrefix = ""; })},
        {"a CFDI 4.0 envelope with the Carta Porte 2.0 complement",
         with([](Cfdi& c) {
             c.cfdiNs = "http://www.sat.gob.mx/cfd/4";
             c.version = "4.0";
         })},
        {"elements and attributes of another namespace outside the complement are passed over", {},
         Cfdi().text().toUtf8().replace(
             "</cfdi:Complemento>",
             "<otro:Complemento xmlns:otro=\"urn:otro\" otro:Version=\"9\"><otro:Mercancia Descripcion=\"Ajena\"/>"
             "</otro:Complemento></cfdi:Complemento>"),
         "", nullptr, 2, 1, 1, goodsName, "Vacas"},
        {"an element of another namespace inside the complement, which the SAT refuses",
         with([](Cfdi& c) {
             c.mercancias.replace("<cartaporte20:Autotransporte",
                                  "<otro:Mercancia Descripcion=\"Ajena\"/><cartaporte20:Autotransporte");
             c.root += " xmlns:otro=\"urn:otro\"";
         }),
         {}, "no se importó: su complemento Carta Porte no cumple el esquema del SAT en el elemento 'otro:Mercancia' "},
        {"an attribute of another namespace inside the complement, which the SAT refuses",
         with([](Cfdi& c) {
             c.mercancias.replace("Descripcion=\"Vacas\"", "Descripcion=\"Vacas\" otro:Descripcion=\"Falsa\"");
             c.root += " xmlns:otro=\"urn:otro\"";
         }),
         {}, "no se importó: su complemento Carta Porte no cumple el esquema del SAT en el elemento 'cartaporte20:Mercancia' "
             "de la mercancía 1, atributo 'Descripcion' (del espacio de nombres 'urn:otro'): El SAT no admite el atributo "
             "'Descripcion' (del espacio de nombres 'urn:otro') en este elemento."},
        {"a Comprobante of an unknown namespace and version",
         with([](Cfdi& c) {
             c.cfdiNs = "urn:x";
             c.version = "9.9";
         }),
         {}, "El XML no es un CFDI 3.3 ni 4.0: su elemento raíz es 'Comprobante' del espacio de nombres 'urn:x' y "
             "Version '9.9'"},
        {"the 3.3 namespace with the version 4.0", with([](Cfdi& c) { c.version = "4.0"; }), {},
         "El XML no es un CFDI 3.3 ni 4.0: su elemento raíz es 'Comprobante' del espacio de nombres "
         "'http://www.sat.gob.mx/cfd/3' y Version '4.0'"},
        {"another root", {}, "<Factura xmlns=\"urn:y\"/>",
         "El XML no es un CFDI 3.3 ni 4.0: su elemento raíz es 'Factura' del espacio de nombres 'urn:y' y sin atributo "
         "Version"},
        {"a time the clocks skip in Mexico City (2022)",
         with([](Cfdi& c) { c.ubicaciones.replace("2022-03-01T08:30:00", "2022-04-03T02:30:00"); }), {}, {},
         "America/Mexico_City", 2, 1, 1, departure, "2022-04-03 02:30:00"},
        {"a March time the clocks skip in Tijuana",
         with([](Cfdi& c) { c.ubicaciones.replace("2022-03-01T08:30:00", "2023-03-12T02:30:00"); }), {}, {},
         "America/Tijuana", 2, 1, 1, departure, "2023-03-12 02:30:00"},
        {"elements nested 10,000 deep", {}, QByteArray("<a>").repeated(10000) + QByteArray("</a>").repeated(10000),
         kTooLarge + "sus elementos están anidados a más de 100 niveles"},
        {"an attribute of 12 MB", {},
         "<cfdi:Comprobante xmlns:cfdi=\"http://www.sat.gob.mx/cfd/3\" Version=\"3.3\" Sello=\"" +
             QByteArray(12 << 20, 'A') + "\"/>",
         kTooLarge + "el atributo 'Sello' del elemento 'cfdi:Comprobante' (línea 1) mide 12,582,912 caracteres y un CFDI "
                     "admite a lo más 10,000,000"},
        {"an attribute of 100 MB", {},
         "<cfdi:Comprobante xmlns:cfdi=\"http://www.sat.gob.mx/cfd/3\" Version=\"3.3\" Sello=\"" +
             QByteArray(100 << 20, 'A') + "\"/>",
         kTooLarge + "el archivo mide 100.1 MB y un CFDI mide a lo más 64 MB"},
        {"more goods lines than a waybill takes", with([](Cfdi& c) { c.mercancias = goodsLines(cfdi::kMaxMercancias + 1); }),
         {}, "El complemento Carta Porte del XML tiene 10,001 mercancías y un transporte admite a lo más 10,000"},
        {"more elements than a waybill takes", with([](Cfdi& c) { c.mercancias = goodsLines(9000, 11); }), {},
         "El complemento Carta Porte del XML tiene más de 100,000 elementos"},
        // What the SAT would refuse is refused whole, never read in part.
        {"two complements in one Complemento",
         with([](Cfdi& c) { c.figuras += "</cartaporte20:CartaPorte><cartaporte20:CartaPorte " + c.root + ">" + Cfdi().ubicaciones; }),
         {}, "El XML tiene 2 complementos Carta Porte 2.0 y un CFDI lleva uno solo"},
        {"two complements in two Complemento elements",
         with([](Cfdi& c) {
             c.figuras += "</cartaporte20:CartaPorte></cfdi:Complemento><cfdi:Complemento><cartaporte20:CartaPorte " +
                          c.root + ">" + Cfdi().ubicaciones;
         }),
         {}, "El XML tiene 2 complementos Carta Porte 2.0 y un CFDI lleva uno solo"},
        {"a second Ubicaciones section", with([](Cfdi& c) { c.ubicaciones += Cfdi().ubicaciones; }), {},
         "no se importó: su complemento Carta Porte no cumple el esquema del SAT en el elemento 'cartaporte20:CartaPorte': "
         "El SAT admite como máximo 1 elementos 'Ubicaciones' (el archivo tiene 2)."},
        {"a second Mercancias section", with([](Cfdi& c) { c.mercancias += Cfdi().mercancias; }), {},
         "no se importó: su complemento Carta Porte no cumple el esquema del SAT en el elemento 'cartaporte20:CartaPorte': "
         "El SAT admite como máximo 1 elementos 'Mercancias' (el archivo tiene 2)."},
        {"a second DetalleMercancia",
         with([](Cfdi& c) {
             c.mercancias.replace("NumPiezas=\"3\"/>", "NumPiezas=\"3\"/><cartaporte20:DetalleMercancia "
                                                        "UnidadPesoMerc=\"KGM\" PesoBruto=\"9\" PesoNeto=\"8\" "
                                                        "PesoTara=\"1\" NumPiezas=\"7\"/>");
         }),
         {}, "no se importó: su complemento Carta Porte no cumple el esquema del SAT en el elemento 'cartaporte20:Mercancia' de la "
             "mercancía 1: El SAT admite como máximo 1 elementos 'DetalleMercancia' (el archivo tiene 2)."},
        {"the weight under a name of the wrong case",
         with([](Cfdi& c) { c.mercancias.replace("PesoEnKg=", "pesoEnKg="); }), {},
         "no se importó: su complemento Carta Porte no cumple el esquema del SAT en el elemento 'cartaporte20:Mercancia' de la "
         "mercancía 1, atributo 'pesoEnKg', valor '500.000': El SAT no admite el atributo 'pesoEnKg' en este elemento."},
        {"the weight under the complement's prefix",
         with([](Cfdi& c) { c.mercancias.replace("PesoEnKg=", "cartaporte20:PesoEnKg="); }), {},
         "no se importó: su complemento Carta Porte no cumple el esquema del SAT en el elemento 'cartaporte20:Mercancia' de la "
         "mercancía 1, atributo 'PesoEnKg' (del espacio de nombres 'http://www.sat.gob.mx/CartaPorte20'): El SAT no "
         "admite el atributo 'PesoEnKg' (del espacio de nombres 'http://www.sat.gob.mx/CartaPorte20') en este elemento."},
        {"a fraction of pieces", with([](Cfdi& c) { c.mercancias.replace("NumPiezas=\"3\"", "NumPiezas=\"2.5\""); }),
         {},
         "no se importó: su complemento Carta Porte no cumple el esquema del SAT en el elemento 'cartaporte20:DetalleMercancia' de "
         "la mercancía 1, atributo 'NumPiezas', valor '2.5': El valor no es del tipo de dato que pide el SAT."},
        {"a fraction of transport keys, outside the SAT's catalogue",
         with([](Cfdi& c) { c.mercancias.replace("CvesTransporte=\"01\"", "CvesTransporte=\"1.7\""); }), {},
         "no se importó: El atributo 'CvesTransporte' no contiene un número entero: '1.7'."},
        {"a time without its date",
         with([](Cfdi& c) { c.ubicaciones.replace("2022-03-01T08:30:00", "10:00:00"); }), {},
         "no se importó: su complemento Carta Porte no cumple el esquema del SAT en el elemento 'cartaporte20:Ubicacion' de la "
         "ubicación 1, atributo 'FechaHoraSalidaLlegada', valor '10:00:00': El valor no es del tipo de dato que pide el SAT (t_FechaH)."},
        {"a date written day first",
         with([](Cfdi& c) { c.ubicaciones.replace("2022-03-01T08:30:00", "01/02/2023 10:00:00"); }), {},
         "no se importó: su complemento Carta Porte no cumple el esquema del SAT en el elemento 'cartaporte20:Ubicacion' de la "
         "ubicación 1, atributo 'FechaHoraSalidaLlegada', valor '01/02/2023 10:00:00': El valor no es del tipo de dato que pide el SAT (t_FechaH)."},
        {"a date without its time",
         with([](Cfdi& c) { c.ubicaciones.replace("2022-03-01T08:30:00", "2023-01-01"); }), {},
         "no se importó: su complemento Carta Porte no cumple el esquema del SAT en el elemento 'cartaporte20:Ubicacion' de la "
         "ubicación 1, atributo 'FechaHoraSalidaLlegada', valor '2023-01-01': El valor no es del tipo de dato que pide el SAT (t_FechaH)."},
        // The SAT's type of the identifier collapses white space: the quantity names the origin.
        {"an origin written with blanks around it",
         with([](Cfdi& c) { c.mercancias.replace("IDOrigen=\"OR000001\"", "IDOrigen=\" OR000001 \""); }), {}, {},
         nullptr, 2, 1, 1,
         "SELECT (SELECT MIN(q.IDOrigen) FROM docTransportMercanciaCantidadTransporta q JOIN docTransportMercancia m "
         "ON m.TransportMercanciaID = q.TransportMercanciaID WHERE m.TransportID = u.TransportID) IN (SELECT IDUbicacion "
         "FROM docTransportUbicacion o WHERE o.TransportID = u.TransportID AND o.TipoUbicacion = 'Origen') FROM "
         "docTransportUbicacion u",
         "1"},
        {"a destination no location has",
         with([](Cfdi& c) { c.mercancias.replace("IDDestino=\"DE000002\"", "IDDestino=\"DE000009\""); }), {},
         "no se importó: el elemento 'CantidadTransporta' de la mercancía 1 tiene IDDestino 'DE000009', que no es el "
         "IDUbicacion de ninguna ubicación del archivo."},
        {"a description of 6,000 characters",
         with([](Cfdi& c) { c.mercancias.replace("Descripcion=\"Vacas\"", "Descripcion=\"" + QString(6000, 'v') + "\""); }),
         {},
         "no se importó: su complemento Carta Porte no cumple el esquema del SAT en el elemento 'cartaporte20:Mercancia' de la "
         "mercancía 1, atributo 'Descripcion', valor '" + QString(60, 'v') + "…' (6,000 caracteres): El valor tiene 6000 caracteres; el SAT admite como máximo 1000."},
        // What the SAT's pattern asks for is said in words, never as the pattern.
        {"a description with a bar",
         with([](Cfdi& c) { c.mercancias.replace("Descripcion=\"Vacas\"", "Descripcion=\"Vacas|toros\""); }), {},
         "no se importó: su complemento Carta Porte no cumple el esquema del SAT en el elemento 'cartaporte20:Mercancia' de la "
         "mercancía 1, atributo 'Descripcion', valor 'Vacas|toros': El valor no tiene la forma que pide el SAT: se espera "
         "de 1 a 1000 caracteres, sin «|»."},
        {"a receiver's RFC with no such day",
         with([](Cfdi& c) { c.ubicaciones.replace("CACX7605101P8", "CACX7605991P8"); }), {},
         "no se importó: su complemento Carta Porte no cumple el esquema del SAT en el elemento 'cartaporte20:Ubicacion' de la "
         "ubicación 2, atributo 'RFCRemitenteDestinatario', valor 'CACX7605991P8': El valor no tiene la forma que pide el "
         "SAT: se espera un RFC de 12 caracteres (persona moral) o 13 (persona física): 3 o 4 letras, una fecha AAMMDD que "
         "exista y 3 de homoclave."},
        // Locations of one company at other places keep their own addresses, as the file has them.
        {"a customer's three stores",
         with([](Cfdi& c) {
             const QString store = R"(
        <cartaporte20:Ubicacion TipoUbicacion="Destino" IDUbicacion="%1" RFCRemitenteDestinatario="CACX7605101P8" FechaHoraSalidaLlegada="2022-03-02T18:00:00" DistanciaRecorrida="50">
          <cartaporte20:Domicilio Calle="%2" Estado="%3" Pais="MEX" CodigoPostal="%4"/>
        </cartaporte20:Ubicacion>)";
             c.ubicaciones.replace(QRegularExpression("<cartaporte20:Ubicacion TipoUbicacion=\"Destino\".*</cartaporte20:Ubicacion>",
                                                      QRegularExpression::DotMatchesEverythingOption),
                                   store.arg("DE000002", "Centro", "JAL", "44100") +
                                       store.arg("DE000003", "Norte", "NLE", "64000") +
                                       store.arg("DE000004", "Sur", "YUC", "97000"));
             c.root.replace(R"(TotalDistRec="150.5")", R"(TotalDistRec="150")");  // the three distances' sum
         }),
         {}, {}, nullptr, 4, 1, 1,
         "SELECT GROUP_CONCAT(d.Street || ' ' || d.ZipCode, ';') || ', ' || COUNT(DISTINCT u.IDUbicacion) FROM "
         "docTransportUbicacion u INNER JOIN orgAddressDetail d ON d.AddressDetailID = u.AddressDetailID",
         "Av. Juárez 76000;Centro 44100;Norte 64000;Sur 97000, 4"},
        {"a transfer between two warehouses of the issuer",
         with([](Cfdi& c) {
             c.ubicaciones.replace("RFCRemitenteDestinatario=\"CACX7605101P8\"", "RFCRemitenteDestinatario=\"EKU9003173C9\"");
             c.ubicaciones.replace("NumeroExterior=\"10\"", "NumeroExterior=\"10\" NumeroInterior=\"5\"");
         }),
         {}, {}, nullptr, 2, 1, 1,
         "SELECT GROUP_CONCAT(u.TipoUbicacion || ' ' || d.Street || ' ' || IFNULL(d.IntNumber, '-'), ';') FROM "
         "docTransportUbicacion u INNER JOIN orgAddressDetail d ON d.AddressDetailID = u.AddressDetailID",
         "Origen Av. Juárez 5;Destino Hidalgo -"},
        // A figure's address abroad stays abroad, in the stored rows and in the complement.
        {"a figure's address in the USA",
         figuraEnUsa,
         {}, {}, nullptr, 2, 1, 1,
         "SELECT d.CountryCode || ' ' || d.CountryID || ' ' || d.ZipCode FROM orgAddressDetail d INNER JOIN "
         "docTransportFigura f ON f.AddressDetailID = d.AddressDetailID",
         "USA 200 75001"},
        {"a figure's address in the USA, as the stored complement says",
         figuraEnUsa,
         {}, {}, nullptr, 2, 1, 1, "SELECT instr(XMLComplemento, 'Estado=\"TX\" Pais=\"USA\" CodigoPostal=\"75001\"') > 0 FROM docTransport",
         "1"},
        {"a quantity with more digits than the waybill keeps",
         with([](Cfdi& c) {
             c.mercancias.replace("Descripcion=\"Vacas\" Cantidad=\"2.5\"",
                                  "Descripcion=\"Vacas\" Cantidad=\"123456789012345678.123456\"");
         }),
         {},
         "no se importó: El atributo 'Cantidad' tiene más cifras de las que se pueden guardar exactamente: "
         "'123456789012345678.123456'."},
        {"an air-only file keeps its mode for the clerk to complete",
         with([](Cfdi& c) {
             c.mercancias.replace(QRegularExpression("<cartaporte20:Autotransporte.*</cartaporte20:Autotransporte>",
                                                     QRegularExpression::DotMatchesEverythingOption),
                                  R"(<cartaporte20:TransporteAereo PermSCT="TPTA01" NumPermisoSCT="AER-1" NumeroGuia="123456789012" CodigoTransportista="CA001"/>)");
             c.root.remove(R"( TotalDistRec="150.5")");  // a distance goes by road or rail only
         }),
         {}, {}, nullptr, 2, 1, 1,
         "SELECT IFNULL(ViaTranspNacAereo, 0) <> 0 AND IFNULL(ViaTranspNacAutotransporte, 0) = 0 FROM docTransport", "1"},
        // The complement checked is the one read; a Carta Porte element anywhere else is refused.
        {"a sound complement in an Addenda ahead of one with two addresses on a location", {}, inAddenda.text,
         inAddenda.reason},
        {"a sound complement in a wrapper inside the Complemento ahead of one with two details", {}, inWrapper.text,
         inWrapper.reason},
        {"a sound complement in a concept's complement ahead of one with a quantity 1e3", {}, inConcept.text,
         inConcept.reason},
        {"a complement in an Addenda after a sound one", {}, afterSound.text, afterSound.reason},
        {"a Carta Porte 3.0 element in an Addenda", {}, otherVersion.text, otherVersion.reason},
        {"the only complement in a wrapper inside the Complemento", {}, wrappedOnly, wrappedReason},
        // What the validator says in English is said in Spanish.
        {"a goods line declared nil",
         with([&](Cfdi& c) {
             c.root += xsi;
             c.mercancias.replace("PesoEnKg=\"500.000\"", "PesoEnKg=\"500.000\" xsi:nil=\"true\"");
         }),
         {}, schema + "en el elemento 'cartaporte20:Mercancia' de la mercancía 1: El SAT no admite que este elemento "
                      "venga anulado con xsi:nil."},
        {"a section given another type",
         with([&](Cfdi& c) {
             c.root += xsi;
             c.mercancias.replace("NumTotalMercancias=\"1\"", "NumTotalMercancias=\"1\" xsi:type=\"xs:string\"");
         }),
         {}, schema + "en el elemento 'cartaporte20:Mercancias', atributo 'type' (del espacio de nombres "
                      "'http://www.w3.org/2001/XMLSchema-instance'): El SAT no admite que xsi:type "
                      "cambie el tipo de este elemento."},
        {"a section given a type the schema lacks",
         with([&](Cfdi& c) {
             c.root += xsi;
             c.mercancias.replace("NumTotalMercancias=\"1\"", "NumTotalMercancias=\"1\" xsi:type=\"xs:nada\"");
         }),
         {}, schema + "en el elemento 'cartaporte20:Mercancias', atributo 'type' (del espacio de nombres "
                      "'http://www.w3.org/2001/XMLSchema-instance'): El tipo que nombra xsi:type no "
                      "existe en el esquema del SAT."},
        {"text among the goods lines",
         with([](Cfdi& c) { c.mercancias.replace("NumTotalMercancias=\"1\">", "NumTotalMercancias=\"1\">Vacas"); }),
         {}, schema + "en el elemento 'cartaporte20:Mercancias': El SAT no admite texto dentro de este elemento, solo "
                      "otros elementos."},
        // A value outside a SAT catalogue is the diagnostics' to report once the waybill is saved.
        {"a product key outside the SAT's catalogue",
         with([](Cfdi& c) { c.mercancias.replace("BienesTransp=\"10101500\"", "BienesTransp=\"99999999\""); }), {}, {},
         nullptr, 2, 1, 1, "SELECT MIN(BienesTransp) FROM docTransportMercancia", "99999999"},
    };
    int n = 0;
    for (const Row& k : rows) {
        SCOPED_TRACE(k.what);
        const QString name = QString("h%1.xml").arg(++n);
        writeFile(name, k.raw.isEmpty() ? k.file.text().toUtf8() : k.raw);
        const TimeZone zone(k.zone);
        const CfdiCorrida r = CrearTransportes({issued(document(), name)});
        ASSERT_EQ(r.Resultados.size(), 1u);
        const CfdiResultado& out = r.Resultados[0];
        if (!k.reason.isEmpty()) {
            EXPECT_TRUE(out.Comments.startsWith(k.reason) || out.Comments.contains("' " + k.reason))
                << out.Comments.left(400).toStdString();
            EXPECT_EQ(out.TransportID, 0);
            continue;
        }
        EXPECT_GT(out.TransportID, 0) << out.Comments.left(400).toStdString();
        if (out.TransportID <= 0) continue;
        EXPECT_EQ(count("docTransportUbicacion", "TransportID=?", {Variant(out.TransportID)}), k.ubicaciones);
        EXPECT_EQ(count("docTransportMercancia", "TransportID=?", {Variant(out.TransportID)}), k.mercancias);
        EXPECT_EQ(count("docTransportFigura", "TransportID=?", {Variant(out.TransportID)}), k.figuras);
        if (!k.sql.isEmpty()) { EXPECT_EQ(stored(k.sql, out.TransportID), k.value); }
        if (k.zone) {  // and read back as written
            clsCartaPorte loaded;
            loaded.Load(out.TransportID);
            EXPECT_EQ(loaded.Ubicaciones()->Item(1)->FechaHoraSalidaLlegada.toString("yyyy-MM-dd HH:mm:ss"), k.value);
            EXPECT_TRUE(loaded.GetXML(false).contains("FechaHoraSalidaLlegada=\"" + QString(k.value).replace(' ', 'T')));
        }
    }
}

// An operator stamped through the windows and imported back: the figure's address is the
// contact's own where the file says exactly what it says, else an address of the contact that
// does (a new one named as the host names its addresses, with the place's names, not its
// codes); the contact's stored address is never written.
TEST_F(CfdiHostile, AnOperatorsAddressIsTheContactsAtItsPlaceElseANewOne) {
    exec("INSERT INTO engRefCountryAddress (CountryID, Zipcode, State, StateCode, City, CityCode, Municipality, "
         "MunicipalityCode) VALUES (412, '64000', 'Nuevo León', 'NLE', 'Centro', '0001', 'Monterrey', '039')");
    exec("INSERT INTO orgContact (FirstName, LastNameFather, LastNameMother, CountryCityzenshipID) VALUES ('Juan', "
         "'Pérez', 'López', 412)");
    const int32_t contact = lastId();
    exec("INSERT INTO orgContactMainInfo (ContactID, OfficialNumber) VALUES (?, 'PELJ800101HA1')", {Variant(contact)});
    // As the contact window stores it: names and codes, no colonia, no reference, no entity.
    exec("INSERT INTO orgAddressDetail (Street, ExtNumber, Municipality, MunicipalityCode, StateProvince, "
         "StateProvinceCode, CountryID, CountryCode, ZipCode) VALUES ('Hidalgo', '25', 'Monterrey', '039', "
         "'Nuevo León', 'NLE', 412, 'MEX', '64000')");
    const int32_t home = lastId();
    exec("INSERT INTO orgAddress (ContactID, AddressDetailID, AddressTypeID, AddressName, IsMainAddress) VALUES (?, ?, "
         "1, 'Dirección Principal', -1)",
         {Variant(contact), Variant(home)});
    const QString figure =
        R"(<cartaporte20:TiposFigura TipoFigura="01" RFCFigura="PELJ800101HA1" NumLicencia="LIC0012345" NombreFigura="Juan Pérez López">
          <cartaporte20:Domicilio Calle="Hidalgo" NumeroExterior="%1" %2Municipio="039" Estado="NLE" Pais="MEX" CodigoPostal="64000"/>
        </cartaporte20:TiposFigura>)";
    const struct Row {
        const char* what;
        const char* exterior;
        const char* referencia;  // the file's Referencia attribute, or none
        bool home;               // bound to the contact's stored address
        const char* name;        // the address's name: a new one is named apart from the others
    } rows[] = {
        {"at the contact's place", "25", "", true, "Dirección Principal"},
        {"at another place", "30", "", false, "Dirección Principal (2)"},
        // The stored address lacks the reference: the waybill names an address of the contact
        // that has it, and the stored one stays as it is.
        {"at the contact's place with a reference the stored address lacks", "25", "Referencia=\"Junto al mercado\" ",
         false, "Dirección Principal (3)"},
    };
    int n = 0;
    for (const Row& k : rows) {
        SCOPED_TRACE(k.what);
        const QString name = QString("op%1.xml").arg(++n);
        const Cfdi file = with([&](Cfdi& c) {
            c.figuras.replace(QRegularExpression("<cartaporte20:TiposFigura .*</cartaporte20:TiposFigura>",
                                                 QRegularExpression::DotMatchesEverythingOption),
                              figure.arg(k.exterior, k.referencia));
        });
        writeFile(name, file.text().toUtf8());
        const CfdiCorrida r = CrearTransportes({issued(document(), name)});
        ASSERT_EQ(r.Resultados.size(), 1u);
        const int32_t id = r.Resultados[0].TransportID;
        ASSERT_GT(id, 0) << r.Resultados[0].Comments.toStdString();
        EXPECT_EQ(stored("SELECT ContactID FROM docTransportFigura", id), QString::number(contact));
        // The waybill is of a registered CFDI: it names its own copy of the row it was bound to.
        const int32_t copy = stored("SELECT AddressDetailID FROM docTransportFigura", id).toInt();
        EXPECT_EQ(scalar("SELECT StampedTransportID FROM orgAddressDetail WHERE AddressDetailID=?", {Variant(copy)}).toLong(), id);
        const int32_t address = corvane::StampedAddresses::LiveAddressOf(*engine.dataLayer(), copy);
        EXPECT_EQ(address == home, k.home) << address;
        EXPECT_EQ(scalar("SELECT d.Street || ' ' || d.ExtNumber || '/' || d.Municipality || '/' || d.MunicipalityCode || "
                         "'/' || d.StateProvince || '/' || d.StateProvinceCode || '/' || a.AddressName || '/' || "
                         "a.ContactID || '/' || IFNULL(a.BusinessEntityID, 'Null') FROM orgAddressDetail d INNER JOIN "
                         "orgAddress a ON a.AddressDetailID = d.AddressDetailID WHERE d.AddressDetailID=?",
                         {Variant(address)})
                      .text(),
                  QString("Hidalgo %1/Monterrey/039/Nuevo León/NLE/%3/%2/Null")
                      .arg(k.exterior)
                      .arg(contact)
                      .arg(QString::fromUtf8(k.name)));
        // The waybill as the window loads it shows the names.
        clsCartaPorte loaded;
        loaded.Load(id);
        const auto d = loaded.FigurasTransporte()->Item(1)->Domicilio();
        EXPECT_EQ(d->Nombre + "/" + d->Municipio + "/" + d->Estado, QString::fromUtf8(k.name) + "/Monterrey/Nuevo León");
    }
    // The stored address did not take the reference it lacked; the last waybill's copy says it.
    EXPECT_EQ(scalar("SELECT IFNULL(Comments, 'Null') || '/' || ExtNumber FROM orgAddressDetail WHERE AddressDetailID=?",
                     {Variant(home)})
                  .text(),
              "Null/25");
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM orgAddressDetail WHERE StampedFromAddressDetailID=?", {Variant(home)}).toLong(), 1);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM orgAddressDetail WHERE StampedTransportID IS NOT NULL AND "
                     "Comments='Junto al mercado'")
                  .toLong(),
              1);
    EXPECT_EQ(count("orgAddress", "ContactID=?", {Variant(contact)}), 3);
}

namespace {
const char* kProbeFile = "CORVANE_CFDI_PROBE_FILE";
}  // namespace

// A file imported by the command's run in a process of its own, as the child below does:
// its outcome and the process's peak memory, which a file up to the size limit may not
// take past 300 MB, read or refused, unless its row says why; every block allocated counts,
// touched or not. Their time is measured by the benchmark BM_CfdiArchivoGrande.
TEST_F(CfdiHostile, ALargeFileIsImportedOrRefusedWithinLittleMemory) {
    if (!qEnvironmentVariableIsEmpty(kProbeFile)) GTEST_SKIP() << "a child of this test";
    auto withGoods = [](const QString& mercancias) {
        Cfdi c;
        c.mercancias = mercancias;
        c.root.remove(R"( TotalDistRec="150.5")");  // the goods alone: no road transport to go by
        return c.text().toUtf8();
    };
    // An element whose attributes libxml2 compares each with all those before it.
    QByteArray attributes;
    for (int i = 0; i < 400'000; ++i) attributes += QByteArray(" a") + QByteArray::number(i) + "=\"xxxxxxxxxxxxxxxxxxx\"";
    struct Row {
        const char* what;
        QByteArray text;
        QString outcome;
        long long peakMb = 300;
    } rows[] = {
        {"300,000 goods lines in 35 MB", withGoods(goodsLines(300'000)),
         "El complemento Carta Porte del XML tiene 300,000 mercancías y un transporte admite a lo más 10,000"},
        {"the most goods lines a waybill takes", withGoods(goodsLines(cfdi::kMaxMercancias, 2)), "guardado"},
        // The largest waybill a valid file makes: the waybill itself holds about 150 MB of
        // texts and lists while it is saved, its complement 56 MB and the store's row as many.
        {"10,000 goods lines with four guides, all described at the longest the SAT takes, in 50 MB",
         withGoods(goodsLines(cfdi::kMaxMercancias, 0, 990, 4)), "guardado", 350},
        {"10,000 goods lines with descriptions of 6,000 characters in 60 MB",
         withGoods(goodsLines(cfdi::kMaxMercancias, 0, 6000)),
         "El archivo 'grande.xml' no se importó: su complemento Carta Porte no cumple el esquema del SAT en el elemento "
         "'cartaporte20:Mercancia' de la mercancía 1, atributo 'Descripcion'"},
        // Well-formed and within the size bound: read, or refused in Spanish. The waybill keeps
        // its file's own text of the complement, these blanks included, and stores it; the
        // tag is read as the bytes it is, never made a text of twice its size.
        {"40 million blanks inside a start tag",
         Cfdi().text().toUtf8().replace("<cartaporte20:CartaPorte ",
                                        "<cartaporte20:CartaPorte " + QByteArray(40'000'000, ' ')),
         "guardado"},
        {"a comment of 62 million characters",
         Cfdi().text().toUtf8().replace("<cfdi:Complemento>",
                                        "<cfdi:Complemento><!--" + QByteArray(62'000'000, 'c') + "-->"),
         "El archivo 'grande.xml' no se puede importar: el comentario de la línea 7 mide 62,000,000 caracteres y un CFDI "
         "admite a lo más 10,000,000"},
        {"one element with 400,000 attributes in 13 MB",
         "<cfdi:Comprobante xmlns:cfdi=\"http://www.sat.gob.mx/cfd/3\" Version=\"3.3\"" + attributes + "/>",
         "El archivo 'grande.xml' no se puede importar: el elemento 'cfdi:Comprobante' (línea 1) tiene 400,001 "
         "atributos"},
    };
    for (const Row& k : rows) {
        SCOPED_TRACE(k.what);
        ASSERT_LT(k.text.size(), corvane::XmlMaxFileBytes);
        const QString path = dir.filePath("grande.xml");
        {
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(k.text);
        }
        QProcess child;
        QProcessEnvironment env = corvane::test::AllocationTouchingEnvironment();
        env.insert(kProbeFile, path);
        child.setProcessEnvironment(env);
        child.start(QCoreApplication::applicationFilePath(),
                    {"--gtest_filter=CfdiHostile.DISABLED_ChildImportsTheFile", "--gtest_also_run_disabled_tests"});
        ASSERT_TRUE(child.waitForFinished(300000));
        const QString out = QString::fromUtf8(child.readAllStandardOutput());
        const auto peak = QRegularExpression("peak_kb=(\\d+)").match(out);
        ASSERT_TRUE(peak.hasMatch()) << out.toStdString();
#ifndef __SANITIZE_ADDRESS__  // the sanitizer's own shadow memory and quarantine inflate the peak
        EXPECT_LT(peak.captured(1).toLongLong(), k.peakMb * 1024) << out.toStdString();
#endif
        EXPECT_TRUE(out.contains("resultado=" + k.outcome)) << out.left(2000).toStdString();
    }
}

// Disabled in the suite's own list: it runs only as the child of the test above.
TEST_F(CfdiHostile, DISABLED_ChildImportsTheFile) {
    const QString path = qEnvironmentVariable(kProbeFile);
    if (path.isEmpty()) GTEST_SKIP() << "runs only as a child of ALargeFileIsImportedOrRefusedWithinLittleMemory";
    ASSERT_TRUE(QFile::copy(path, processed("grande.xml")));
    const CfdiCorrida r = CrearTransportes({issued(document(), "grande.xml")});
    // The peak of this program's own memory: the resource usage would count the parent's,
    // which it keeps across the start of a new program.
    QFile status("/proc/self/status");
    ASSERT_TRUE(status.open(QIODevice::ReadOnly));
    const auto peak = QRegularExpression("VmHWM:\\s*(\\d+) kB").match(QString::fromLatin1(status.readAll()));
    ASSERT_TRUE(peak.hasMatch());
    const QString outcome = r.Creados() == 1 ? QStringLiteral("guardado") : r.Resultados.at(0).Comments;
    std::printf("peak_kb=%s\nresultado=%s\n", peak.captured(1).toUtf8().constData(), outcome.toUtf8().constData());
}

// Every door that reads a CFDI file keeps one set of bounds, checked before the costly parse
// (an element of more attributes than any CFDI has, namespace declarations among them, takes
// the parsers minutes), and says why in the same Spanish words, never the parser's English:
// "Crear transporte desde XML", "Importar XML" and "Registrar carpeta…".
TEST_F(CfdiHostile, EveryDoorRefusesAHostileFileInTheSameSpanishWords) {
    QByteArray attributes, declarations;
    for (int i = 0; i < 1500; ++i) {
        attributes += " a" + QByteArray::number(i) + "=\"x\"";
        declarations += " xmlns:p" + QByteArray::number(i) + "=\"urn:p" + QByteArray::number(i) + "\"";
    }
    const QByteArray sound = Cfdi().text().toUtf8();
    const QByteArray manyAttributes =
        QByteArray(sound).replace("<cartaporte20:Ubicaciones>", "<cartaporte20:Ubicaciones" + attributes + ">");
    const int ubicacionesLine = int(sound.left(sound.indexOf("<cartaporte20:Ubicaciones>")).count('\n')) + 1;
    const struct {
        const char* name;
        QByteArray bytes;
        QString words;    // what every door says of it
        QString english;  // what the parser says, which no door's note quotes
    } files[] = {
        {"atributos.xml", manyAttributes,
         QString::fromUtf8("el elemento 'cartaporte20:Ubicaciones' (línea %1) tiene 1,500 atributos y un CFDI admite a "
                           "lo más 1,000")
             .arg(ubicacionesLine),
         "attributes"},
        {"espacios.xml", QByteArray(sound).replace("<cfdi:Comprobante ", "<cfdi:Comprobante" + declarations + " "),
         QString::fromUtf8("el elemento 'cfdi:Comprobante' (línea 2) tiene 1,502 declaraciones de espacio de nombres "
                           "(xmlns) y un CFDI admite a lo más 1,000"),
         "attributes"},
        {"vacio.xml", " \n", QString::fromUtf8("el archivo está vacío"), "Document is empty"},
        {"valor.xml",
         "<cfdi:Comprobante xmlns:cfdi=\"http://www.sat.gob.mx/cfd/3\" Version=\"3.3\" Sello=\"" +
             QByteArray(10'000'001, 'A') + "\"/>",
         QString::fromUtf8("el atributo 'Sello' del elemento 'cfdi:Comprobante' (línea 1) mide 10,000,001 caracteres y "
                           "un CFDI admite a lo más 10,000,000"),
         "AttValue"},
        {"utf8.xml", QByteArray(sound).replace("Origen del Bajío SA\"/>", "Origen del Baj\xFFo SA\"/>"),
         QString::fromUtf8("el archivo no está en UTF-8: el byte 0xFF en la línea 3"), "proper UTF-8"},
    };
    for (const auto& f : files) writeFile(f.name, f.bytes);
    for (const auto& f : files) {
        SCOPED_TRACE(f.name);
        // "Crear transporte desde XML", of the file listed as this version lists one.
        const int32_t row = issued(document(), f.name);
        const CfdiCorrida run = CrearTransportes({row});
        ASSERT_EQ(run.Resultados.size(), 1u);
        EXPECT_EQ(run.Resultados[0].TransportID, 0);
        EXPECT_TRUE(run.Resultados[0].Comments.contains(f.words)) << run.Resultados[0].Comments.left(300).toStdString();
        EXPECT_FALSE(run.Resultados[0].Comments.contains("Detalle")) << run.Resultados[0].Comments.left(300).toStdString();
        // "Importar XML" into a waybill: refused before any window is looked at.
        corvane::Boxes::Reset();
        engine.chosenFile = processed(f.name);
        ImportarXML(nullptr);
        ASSERT_EQ(corvane::Boxes::Shown().size(), 1);
        EXPECT_EQ(corvane::Boxes::Last().title, "Error");
        EXPECT_TRUE(corvane::Boxes::Last().text.contains(f.words)) << corvane::Boxes::Last().text.left(300).toStdString();
    }
    // "Registrar carpeta…": each file listed without a document, its note in those words.
    exec("DELETE FROM docDocumentCFDiSAT");
    const corvane::IssuedCfdi::Registration r = corvane::IssuedCfdi::RegisterFolder(engine, dir.filePath("emitidos"));
    EXPECT_EQ(r.added, int(std::size(files)));
    for (const auto& f : files) {
        SCOPED_TRACE(f.name);
        const QString note =
            scalar("SELECT Observaciones FROM docDocumentCFDiSAT WHERE XMLFileName=? AND DocumentID IS NULL", {Variant(f.name)})
                .text();
        EXPECT_TRUE(note.contains(f.words)) << note.left(300).toStdString();
        EXPECT_FALSE(note.contains(f.english)) << note.left(300).toStdString();
    }
}

// The import works from the bytes it proved its row's: a file changed after that check (the
// listed file's reader has returned) is neither what the waybill is made of nor what the
// schema's check reads; both take the proved bytes.
TEST_F(CfdiHostile, TheImportChecksAndReadsTheBytesItProved) {
    const QByteArray sound = Cfdi().text().toUtf8();
    const QByteArray badLicence = QByteArray(sound).replace("NumLicencia=\"a234567890\"", "NumLicencia=\"abc\"");
    const struct {
        const char* what;
        QByteArray proved, swapped;
        QString refused;  // the reason; empty: a waybill of the proved file
    } cases[] = {
        {"proved sound, changed to a licence the SAT refuses", sound, badLicence, {}},
        {"proved with a licence the SAT refuses, changed to a sound one", badLicence, sound,
         "atributo 'NumLicencia', valor 'abc'"},
    };
    auto& reader = corvane::IssuedFileReader();
    const auto real = reader;
    int n = 0;
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        const QString name = QString("cambiado%1.xml").arg(++n);
        writeFile(name, k.proved);
        const int32_t row = issued(document(), name);
        reader = [&](corvane::CorvaneLib& e, int32_t id) {
            corvane::ListedCfdiFile read = real(e, id);
            writeFile(name, k.swapped);
            return read;
        };
        const CfdiCorrida run = CrearTransportes({row});
        reader = real;
        ASSERT_EQ(run.Resultados.size(), 1u);
        const CfdiResultado& out = run.Resultados[0];
        if (!k.refused.isEmpty()) {
            EXPECT_EQ(out.TransportID, 0);
            EXPECT_TRUE(out.Comments.contains(k.refused)) << out.Comments.toStdString();
            continue;
        }
        ASSERT_GT(out.TransportID, 0) << out.Comments.toStdString();
        EXPECT_EQ(stored("SELECT NumLicencia FROM docTransportFigura", out.TransportID), "a234567890");
    }
}
