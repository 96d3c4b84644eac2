// The SAT keys of fixed width the workbook's fields give, and the zeros a key of digits
// lost when a spreadsheet read it as a number.
#include <algorithm>
#include <utility>

#include "AddressPlaces.h"
#include "ExcelMappers.h"
#include "SatSchema.h"

namespace transport::excel {

// The widths of the SAT keys the template's fields give, each derived from the SAT's type
// of the attribute it feeds, so that a key a spreadsheet turned into a number ("014" into
// 14) gets back the zeros it lost. The address places the complement types as free text
// take the widths of their SAT catalogues: the postal code's type (c_CodigoPostal, as the
// CFDI types its place of issue) and the colonia's, locality's and municipality's keys.
// A field of no key of digits has none.
struct KeyType {
    QList<int> widths;      // of its codes of digits, shortest first
    SatAttributes element;  // where its catalogue is, if it has one
    QString attribute;
};

namespace {

const QHash<QString, KeyType>& keyWidths() {
    static const QHash<QString, KeyType> widths = [] {
        using D = SatSchema::Document;
        using corvane::AddressCatalogue::Place;
        const SatSchema& sat = SatSchema::Instance();
        const auto of = [&sat](D document, const QStringList& path, const char* attribute) {
            const QList<QStringView> names(path.cbegin(), path.cend());
            const SatAttributes element = sat.Attributes(document, names);
            const QString name = QString::fromLatin1(attribute);
            return KeyType{element.DigitWidths(name), element, name};
        };
        const QStringList mercancias{"CartaPorte", "Mercancias"}, mercancia = mercancias + QStringList{"Mercancia"},
                          road = mercancias + QStringList{"Autotransporte"},
                          sea = mercancias + QStringList{"TransporteMaritimo"},
                          domicilio{"CartaPorte", "Ubicaciones", "Ubicacion", "Domicilio"},
                          figura{"CartaPorte", "FiguraTransporte", "TiposFigura"};
        QHash<QString, KeyType> out;
        // A field, and the element of the attribute of its name it feeds.
        const struct {
            const char* section;
            const char* group;
            const char* field;
            QStringList path;
        } keys[] = {
            {"Mercancias", "*", "UnidadPeso", mercancias},
            {"Mercancias", "Mercancia", "BienesTransp", mercancia},
            {"Mercancias", "Mercancia", "ClaveUnidad", mercancia},
            {"Mercancias", "Mercancia", "CveMaterialPeligroso", mercancia},
            {"Mercancias", "Mercancia", "Embalaje", mercancia},
            {"Mercancias", "Mercancia", "Moneda", mercancia},
            {"Mercancias", "Mercancia", "FraccionArancelaria", mercancia},
            {"Mercancias", "Mercancia", "UnidadPesoMerc", mercancia + QStringList{"DetalleMercancia"}},
            {"Autotransporte", "General", "PermSCT", road},
            {"Autotransporte", "IdentificacionVehicular", "ConfigVehicular", road + QStringList{"IdentificacionVehicular"}},
            {"Autotransporte", "Remolque 1", "SubTipoRem", road + QStringList{"Remolques", "Remolque"}},
            {"Autotransporte", "Remolque 2", "SubTipoRem", road + QStringList{"Remolques", "Remolque"}},
            {"TransporteMaritimo", "General", "PermSCT", sea},
            {"TransporteMaritimo", "General", "TipoEmbarcacion", sea},
            {"TransporteMaritimo", "General", "NacionalidadEmbarc", sea},
            {"TransporteMaritimo", "General", "TipoCarga", sea},
            {"TransporteMaritimo", "Contenedores", "TipoContenedor", sea + QStringList{"Contenedor"}},
            {"FiguraTransporte", "TiposFigura", "TipoFigura", figura},
            {"Ubicaciones", "Domicilio Origen", "Pais", domicilio},
            {"Ubicaciones", "Domicilio Destino", "Pais", domicilio},
            {"FiguraTransporte", "Domicilio", "Pais", figura + QStringList{"Domicilio"}},
        };
        for (const auto& k : keys)
            if (const KeyType t = of(D::Complement, k.path, k.field); !t.widths.isEmpty())
                out.insert(FieldKey(k.section, k.group, k.field), t);
        const KeyType postalCode = of(D::Cfdi, {"Comprobante"}, "LugarExpedicion");
        for (const auto& [section, group] : {std::pair{"Ubicaciones", "Domicilio Origen"},
                                             std::pair{"Ubicaciones", "Domicilio Destino"},
                                             std::pair{"FiguraTransporte", "Domicilio"}}) {
            out.insert(FieldKey(section, group, "CP"), postalCode);
            for (const auto& [field, place] : {std::pair{"Colonia", Place::Colonia}, std::pair{"Localidad", Place::Localidad},
                                               std::pair{"Municipio", Place::Municipio}})
                out.insert(FieldKey(section, group, field), KeyType{{corvane::AddressCatalogue::CodeWidth(place)}, {}, {}});
        }
        return out;
    }();
    return widths;
}

bool allDigits(const QString& text) {
    return !text.isEmpty() && std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c >= '0' && c <= '9'; });
}

}  // namespace

QList<int> KeyWidths(const QString& key) { return keyWidths().value(key).widths; }

const KeyType* KeyTypeOf(const QString& key) {
    const auto type = keyWidths().constFind(key);
    return type == keyWidths().constEnd() ? nullptr : &*type;
}

QString WithZeros(const QString& key, const QString& text) { return WithZeros(KeyTypeOf(key), text); }

QString WithZeros(const KeyType* type, const QString& text) {
    if (!type || !allDigits(text)) return text;
    // Of the widths that hold it, the one where it is a code of the catalogue (a number 4
    // of hazardous materials is "0004", though the list has a "119"); else the narrowest.
    QString narrowest;
    for (int width : type->widths) {
        if (width < text.size()) continue;
        const QString padded = QString(width - text.size(), QLatin1Char('0')) + text;
        if (type->element.Declared() && type->element.InCatalogue(type->attribute, padded)) return padded;
        if (narrowest.isEmpty()) narrowest = padded;
    }
    return narrowest.isEmpty() ? text : narrowest;
}

}  // namespace transport::excel
