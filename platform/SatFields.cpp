/*
 * Binds each program field to the CFDI or complement attribute it feeds, and answers the SAT rule
 * of that attribute, or checks a whole CFDI, through a reader and a checker that the Transport
 * library hands over by calling SetSatRuleSource and SetCfdiChecker when it loads. Both sit in one
 * process-wide State behind a mutex. The first request for either loads that library, and only one
 * attempt is ever made, since `tried` stays set even when nothing was handed over. Rules are
 * cached twice: by a text key of document, path and attribute, and by the field's row. Installing
 * a new reader empties both caches.
 */
#include "SatFields.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QLibrary>
#include <QMutex>
#include <dlfcn.h>
#include <stdexcept>
#include <utility>

#include "ObjectRegistry.h"

namespace corvane {

namespace {

// Short names for the two documents, so each row of the table fits one line.
constexpr auto C = SatDocument::Complement;
constexpr auto F = SatDocument::Cfdi;
// Prefixes joined to the path literals by adjacent-literal concatenation: MERC "/DetalleMercancia"
// becomes "CartaPorte/Mercancias/Mercancia/DetalleMercancia". They are undefined right after the
// table.
#define CP "CartaPorte/"
#define MERC CP "Mercancias/Mercancia"

// A field named by several panels for attributes of one name and one type is named once;
// an attribute whose type differs by element (the permit: 50 characters by road and air,
// 30 by sea) has a field of its own for each.
const std::vector<SatField> kFields = {
    // The invoice's concepts and totals.
    {"ConceptoCantidad", F, "Comprobante/Conceptos/Concepto", "Cantidad"},
    {"ValorUnitario", F, "Comprobante/Conceptos/Concepto", "ValorUnitario"},
    {"Importe", F, "Comprobante/Conceptos/Concepto", "Importe"},
    {"NoIdentificacion", F, "Comprobante/Conceptos/Concepto", "NoIdentificacion"},
    {"ConceptoDescripcion", F, "Comprobante/Conceptos/Concepto", "Descripcion"},
    {"ConceptoUnidad", F, "Comprobante/Conceptos/Concepto", "Unidad"},
    {"ClaveProdServ", F, "Comprobante/Conceptos/Concepto", "ClaveProdServ"},
    {"SubTotal", F, "Comprobante", "SubTotal"},
    {"Total", F, "Comprobante", "Total"},
    {"LugarExpedicion", F, "Comprobante", "LugarExpedicion"},
    {"Rfc", F, "Comprobante/Emisor", "Rfc"},
    // The complement's totals.
    {"TotalDistRec", C, "CartaPorte", "TotalDistRec"},
    {"PesoBrutoTotal", C, CP "Mercancias", "PesoBrutoTotal"},
    {"PesoNetoTotal", C, CP "Mercancias", "PesoNetoTotal"},
    {"EmisorNombre", F, "Comprobante/Emisor", "Nombre"},
    // Locations.
    {"DistanciaRecorrida", C, CP "Ubicaciones/Ubicacion", "DistanciaRecorrida"},
    {"RFCRemitenteDestinatario", C, CP "Ubicaciones/Ubicacion", "RFCRemitenteDestinatario"},
    {"NombreEstacion", C, CP "Ubicaciones/Ubicacion", "NombreEstacion"},
    {"CodigoPostal", C, CP "Ubicaciones/Ubicacion/Domicilio", "CodigoPostal"},
    // Goods.
    {"CargoPorTasacion", C, CP "Mercancias", "CargoPorTasacion"},
    {"BienesTransp", C, MERC, "BienesTransp"},
    {"Descripcion", C, MERC, "Descripcion"},
    {"ClaveSTCC", C, MERC, "ClaveSTCC"},
    {"Cantidad", C, MERC, "Cantidad"},
    {"ClaveUnidad", C, MERC, "ClaveUnidad"},
    {"Unidad", C, MERC, "Unidad"},
    {"Dimensiones", C, MERC, "Dimensiones"},
    {"CveMaterialPeligroso", C, MERC, "CveMaterialPeligroso"},
    {"Embalaje", C, MERC, "Embalaje"},
    {"DescripEmbalaje", C, MERC, "DescripEmbalaje"},
    {"PesoEnKg", C, MERC, "PesoEnKg"},
    {"ValorMercancia", C, MERC, "ValorMercancia"},
    {"Moneda", C, MERC, "Moneda"},
    {"UUIDComercioExt", C, MERC, "UUIDComercioExt"},
    {"PesoBruto", C, MERC "/DetalleMercancia", "PesoBruto"},
    {"PesoNeto", C, MERC "/DetalleMercancia", "PesoNeto"},
    {"PesoTara", C, MERC "/DetalleMercancia", "PesoTara"},
    {"NumPiezas", C, MERC "/DetalleMercancia", "NumPiezas"},
    {"PesoGuiaIdentificacion", C, MERC "/GuiasIdentificacion", "PesoGuiaIdentificacion"},
    {"NumeroGuiaIdentificacion", C, MERC "/GuiasIdentificacion", "NumeroGuiaIdentificacion"},
    {"DescripGuiaIdentificacion", C, MERC "/GuiasIdentificacion", "DescripGuiaIdentificacion"},
    {"Pedimento", C, MERC "/Pedimentos", "Pedimento"},
    // Road.
    {"PlacaVM", C, CP "Mercancias/Autotransporte/IdentificacionVehicular", "PlacaVM"},
    {"AnioModeloVM", C, CP "Mercancias/Autotransporte/IdentificacionVehicular", "AnioModeloVM"},
    {"NumPermisoSCT", C, CP "Mercancias/Autotransporte", "NumPermisoSCT"},
    {"AseguraRespCivil", C, CP "Mercancias/Autotransporte/Seguros", "AseguraRespCivil"},
    {"PolizaRespCivil", C, CP "Mercancias/Autotransporte/Seguros", "PolizaRespCivil"},
    {"AseguraMedAmbiente", C, CP "Mercancias/Autotransporte/Seguros", "AseguraMedAmbiente"},
    {"PolizaMedAmbiente", C, CP "Mercancias/Autotransporte/Seguros", "PolizaMedAmbiente"},
    {"AseguraCarga", C, CP "Mercancias/Autotransporte/Seguros", "AseguraCarga"},
    {"PolizaCarga", C, CP "Mercancias/Autotransporte/Seguros", "PolizaCarga"},
    {"PrimaSeguro", C, CP "Mercancias/Autotransporte/Seguros", "PrimaSeguro"},
    {"PermSCT", C, CP "Mercancias/Autotransporte", "PermSCT"},
    {"ConfigVehicular", C, CP "Mercancias/Autotransporte/IdentificacionVehicular", "ConfigVehicular"},
    {"RemolquePlaca", C, CP "Mercancias/Autotransporte/Remolques/Remolque", "Placa"},
    {"RemolquePlaca1", C, CP "Mercancias/Autotransporte/Remolques/Remolque", "Placa"},
    {"RemolquePlaca2", C, CP "Mercancias/Autotransporte/Remolques/Remolque", "Placa"},
    {"SubTipoRem1", C, CP "Mercancias/Autotransporte/Remolques/Remolque", "SubTipoRem"},
    {"SubTipoRem2", C, CP "Mercancias/Autotransporte/Remolques/Remolque", "SubTipoRem"},
    // Sea.
    {"MaritimoNumPermisoSCT", C, CP "Mercancias/TransporteMaritimo", "NumPermisoSCT"},
    {"NombreAseg", C, CP "Mercancias/TransporteMaritimo", "NombreAseg"},
    {"TipoCarga", C, CP "Mercancias/TransporteMaritimo", "TipoCarga"},
    {"TipoEmbarcacion", C, CP "Mercancias/TransporteMaritimo", "TipoEmbarcacion"},
    {"NumPolizaSeguro", C, CP "Mercancias/TransporteMaritimo", "NumPolizaSeguro"},
    {"Matricula", C, CP "Mercancias/TransporteMaritimo", "Matricula"},
    {"NumeroOMI", C, CP "Mercancias/TransporteMaritimo", "NumeroOMI"},
    {"AnioEmbarcacion", C, CP "Mercancias/TransporteMaritimo", "AnioEmbarcacion"},
    {"NombreEmbarc", C, CP "Mercancias/TransporteMaritimo", "NombreEmbarc"},
    {"UnidadesDeArqBruto", C, CP "Mercancias/TransporteMaritimo", "UnidadesDeArqBruto"},
    {"NumCertITC", C, CP "Mercancias/TransporteMaritimo", "NumCertITC"},
    {"Eslora", C, CP "Mercancias/TransporteMaritimo", "Eslora"},
    {"Manga", C, CP "Mercancias/TransporteMaritimo", "Manga"},
    {"Calado", C, CP "Mercancias/TransporteMaritimo", "Calado"},
    {"LineaNaviera", C, CP "Mercancias/TransporteMaritimo", "LineaNaviera"},
    {"NombreAgenteNaviero", C, CP "Mercancias/TransporteMaritimo", "NombreAgenteNaviero"},
    {"NumViaje", C, CP "Mercancias/TransporteMaritimo", "NumViaje"},
    {"NumConocEmbarc", C, CP "Mercancias/TransporteMaritimo", "NumConocEmbarc"},
    {"MatriculaContenedor", C, CP "Mercancias/TransporteMaritimo/Contenedor", "MatriculaContenedor"},
    {"NumPrecinto", C, CP "Mercancias/TransporteMaritimo/Contenedor", "NumPrecinto"},
    // Air.
    {"AereoNumPermisoSCT", C, CP "Mercancias/TransporteAereo", "NumPermisoSCT"},
    {"MatriculaAeronave", C, CP "Mercancias/TransporteAereo", "MatriculaAeronave"},
    {"CodigoTransportista", C, CP "Mercancias/TransporteAereo", "CodigoTransportista"},
    {"NumeroGuia", C, CP "Mercancias/TransporteAereo", "NumeroGuia"},
    {"LugarContrato", C, CP "Mercancias/TransporteAereo", "LugarContrato"},
    {"NombreEmbarcador", C, CP "Mercancias/TransporteAereo", "NombreEmbarcador"},
    // Rail.
    {"TipoDeServicio", C, CP "Mercancias/TransporteFerroviario", "TipoDeServicio"},
    {"TipoDeTrafico", C, CP "Mercancias/TransporteFerroviario", "TipoDeTrafico"},
    {"KilometrajePagado", C, CP "Mercancias/TransporteFerroviario/DerechosDePaso", "KilometrajePagado"},
    {"MatriculaCarro", C, CP "Mercancias/TransporteFerroviario/Carro", "MatriculaCarro"},
    {"GuiaCarro", C, CP "Mercancias/TransporteFerroviario/Carro", "GuiaCarro"},
    {"ToneladasNetasCarro", C, CP "Mercancias/TransporteFerroviario/Carro", "ToneladasNetasCarro"},
    {"PesoContenedorVacio", C, CP "Mercancias/TransporteFerroviario/Carro/Contenedor", "PesoContenedorVacio"},
    {"PesoNetoMercancia", C, CP "Mercancias/TransporteFerroviario/Carro/Contenedor", "PesoNetoMercancia"},
    // Figures.
    {"RFCFigura", C, CP "FiguraTransporte/TiposFigura", "RFCFigura"},
    {"NumLicencia", C, CP "FiguraTransporte/TiposFigura", "NumLicencia"},
    {"NombreFigura", C, CP "FiguraTransporte/TiposFigura", "NombreFigura"},
    {"NumRegIdTribFigura", C, CP "FiguraTransporte/TiposFigura", "NumRegIdTribFigura"},
};

#undef MERC
#undef CP

// The state shared by the setters, the rule lookups and the loader. The mutex guards every member.
struct State {
    QMutex mutex;
    SatRuleSource source;
    CfdiChecker checker;
    bool tried = false;  // the schemas' library was looked for
    // Keyed by SatRuleOf's text key, unknown rules included once a reader has answered them.
    // byField holds pointers into kFields, which is const and never resized, so they stay valid
    // for the process's life.
    QHash<QString, SatFieldRule> rules;
    // The same by the field's row: a value of a run of thousands asks for its field's rule.
    QHash<const SatField*, SatFieldRule> byField;
};

// A function-local static is built on its first call, so it exists whenever a registrar of the
// loaded library calls a setter, whatever the order of static initialisation.
State& state() {
    static State s;
    return s;
}

// The folder of this library: the schemas' library is built and installed beside it.
QString ownFolder() {
    // dladdr on this function's own address finds the shared object that holds this code. On
    // failure, or when it reports no file name, an empty folder is given back.
    Dl_info info{};
    if (!dladdr(reinterpret_cast<void*>(&ownFolder), &info) || !info.dli_fname) return QString();
    return QFileInfo(QString::fromLocal8Bit(info.dli_fname)).absolutePath();
}

// What the schemas' library hands over (`what` of the state), loading it the first time
// either is asked for.
template <class T>
T handedOver(T State::*what) {
    // The check and the setting of `tried` happen under one lock, so a second caller arriving
    // during a load sees `tried` and returns what is there, possibly nothing, instead of loading
    // again.
    State& s = state();
    {
        QMutexLocker lock(&s.mutex);
        // Once a value is there, or one attempt was made, the load is skipped.
        if (s.*what || s.tried) return s.*what;
        // The lock is released before loading because the registrars call the setters, which take
        // this same mutex. QMutex is not recursive, so holding it here would deadlock.
        s.tried = true;
    }
    // Loading runs the library's registrars, which call SetSatRuleSource and SetCfdiChecker.
    if (!ObjectRegistry::LoadLibrary(QStringLiteral("Transport"))) {
        // Kept loaded for the life of the process (a QLibrary going away does not unload).
        static QLibrary lib(QDir(ownFolder()).filePath(QStringLiteral("Transport")));
        // The hint makes the library's symbols visible to libraries loaded after it. The result of
        // load() is not looked at: whatever the registrars installed is read below.
        lib.setLoadHints(QLibrary::ExportExternalSymbolsHint);
        lib.load();
    }
    // Read again under the lock. This is null when neither loading route handed anything over.
    QMutexLocker lock(&s.mutex);
    return s.*what;
}

SatRuleSource source() { return handedOver(&State::source); }

}  // namespace

const std::vector<SatField>& SatFields() { return kFields; }

const SatField* FindSatField(const QString& field) {
    static const QHash<QString, const SatField*> byName = [] {
        QHash<QString, const SatField*> out;
        for (const SatField& f : kFields) out.insert(QString::fromLatin1(f.field).toLower(), &f);
        return out;
    }();
    return byName.value(field.toLower(), nullptr);
}

// The caches are cleared with the swap, under the same lock, because every cached rule was read
// through the reader being replaced.
SatRuleSource SetSatRuleSource(SatRuleSource s) {
    State& st = state();
    QMutexLocker lock(&st.mutex);
    SatRuleSource before = std::exchange(st.source, std::move(s));
    st.rules.clear();
    st.byField.clear();
    return before;
}

SatFieldRule SatRuleOf(SatDocument document, const QString& path, const QString& attribute) {
    // The leading digit is the enum's value: Cfdi 0, Complement 1. The '@' separates path from
    // attribute, so Complement, "CartaPorte/Mercancias", "PesoBrutoTotal" gives
    // "1CartaPorte/Mercancias@PesoBrutoTotal".
    const QString key = QString::number(int(document)) + path + QLatin1Char('@') + attribute;
    State& s = state();
    {
        // The lock covers only the lookup. The reader runs unlocked, so two threads may read the
        // same rule, and the later insert replaces the earlier.
        QMutexLocker lock(&s.mutex);
        const auto found = s.rules.constFind(key);
        if (found != s.rules.constEnd()) return *found;
    }
    const SatRuleSource read = source();
    // Without a reader, even after the load attempt, the unknown rule is not cached, so a call
    // made after a reader is installed reads the schema.
    if (!read) return {};
    const SatFieldRule rule = read(document, path, attribute);
    QMutexLocker lock(&s.mutex);
    s.rules.insert(key, rule);
    return rule;
}

// Unlike the reader, the checker has no cached results, so nothing is cleared.
CfdiChecker SetCfdiChecker(CfdiChecker c) {
    State& st = state();
    QMutexLocker lock(&st.mutex);
    return std::exchange(st.checker, std::move(c));
}

std::vector<CfdiFault> CheckCfdi(const QByteArray& cfdi, int currencyDecimals) {
    const CfdiChecker check = handedOver(&State::checker);
    // Throwing, rather than returning an empty list, keeps "no checker" apart from "no faults": an
    // empty result always means a checker accepted the CFDI.
    if (!check) throw std::runtime_error("No se encontró el esquema del SAT con el que se revisa el CFDI");
    return check(cfdi, currencyDecimals);
}

// A field name goes through FindSatField, so case does not matter. The row's pointer keys the
// second cache, which saves building the text key on each call.
SatFieldRule SatRuleOf(const QString& field) {
    const SatField* f = FindSatField(field);
    if (!f) return {};
    State& s = state();
    {
        QMutexLocker lock(&s.mutex);
        const auto found = s.byField.constFind(f);
        if (found != s.byField.constEnd()) return *found;
    }
    // An answer missing from byField goes through the path lookup, which loads the library if
    // needed and fills the text-keyed cache too.
    const SatFieldRule rule = SatRuleOf(f->document, QString::fromLatin1(f->path), QString::fromLatin1(f->attribute));
    // A rule asked before the schemas' reader was handed over is asked again.
    if (rule.known) {
        QMutexLocker lock(&s.mutex);
        s.byField.insert(f, rule);
    }
    return rule;
}

}  // namespace corvane
