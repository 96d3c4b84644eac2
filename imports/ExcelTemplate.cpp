#include "ExcelTemplate.h"

#include <QStringList>

#include "ExcelWorkbook.h"
#include "Variant.h"

namespace transport::excel {

namespace {

// One line of the recognised names, in the order the reader tests them. groups: the
// group texts that match ("" an empty group, "*" any); fields: "*" any field name.
struct Recognised {
    const char* section;
    QStringList groups;
    const char* keyGroup;  // the group in the field's key
    QStringList fields;
};

const std::vector<Recognised>& table() {
    static const std::vector<Recognised> t = {
        {"Documento", {"General"}, "General", {"ID", "Modulo", "RFCReceptor", "RazonSocial", "Serie", "Folio", "Titulo"}},
        {"Documento", {"Factura"}, "Factura", {"Cantidad", "Servicio", "P. Unitario"}},
        {"Ubicaciones", {"Ubicacion Origen"}, "Ubicacion Origen",
         {"Fecha Salida", "Hora Salida", "Nombre Ubicacion", "Nombre Remitente", "RFC Remitente", "NavegacionTrafico"}},
        {"Ubicaciones", {"Domicilio Origen"}, "Domicilio Origen",
         {"Calle", "NumeroExterior", "NumeroInterior", "Colonia", "Localidad", "Referencia", "Municipio", "Pais", "Estado",
          "CP"}},
        {"Ubicaciones", {"Ubicacion Destino"}, "Ubicacion Destino",
         {"Fecha Llegada", "Hora Llegada", "Nombre Ubicacion", "Nombre Destinatario", "RFC Destinatario",
          "NavegacionTrafico"}},
        {"Ubicaciones", {"Domicilio Destino"}, "Domicilio Destino",
         {"Calle", "NumeroExterior", "NumeroInterior", "Colonia", "Localidad", "Referencia", "Municipio", "Pais", "Estado",
          "CP", "Distancia Recorrida"}},
        {"Mercancias", {"*"}, "*", {"UnidadPeso"}},
        {"Mercancias", {"Mercancia", ""}, "Mercancia",
         {"Cantidad", "ID Producto", "SKU/Clave", "Descripcion", "PesoUnitario", "PesoEnKg", "Unidad", "BienesTransp",
          "ClaveUnidad", "MaterialPeligroso", "CveMaterialPeligroso", "Embalaje", "DescripEmbalaje", "Dimensiones",
          "Moneda", "FraccionArancelaria", "UUIDComercioExt", "UnidadPesoMerc", "PesoBruto", "PesoNeto",
          "ValorMercancia", "NumPiezas"}},
        {"Mercancias", {"Pedimentos"}, "Pedimentos", {"*"}},
        {"Autotransporte", {"General", ""}, "General", {"Nombre", "PermSCT", "NumPermisoSCT"}},
        {"Autotransporte", {"IdentificacionVehicular"}, "IdentificacionVehicular",
         {"ConfigVehicular", "PlacaVM", "AnioModeloVM"}},
        {"Autotransporte", {"Seguros"}, "Seguros",
         {"AseguraRespCivil", "PolizaRespCivil", "AseguraMedAmbiente", "PolizaMedAmbiente", "AseguraCarga",
          "PolizaCarga", "PrimaSeguro"}},
        {"Autotransporte", {"Remolque 1"}, "Remolque 1", {"Nombre", "SubTipoRem", "Placa"}},
        {"Autotransporte", {"Remolque 2"}, "Remolque 2", {"Nombre", "SubTipoRem", "Placa"}},
        {"TransporteMaritimo", {"General", ""}, "General",
         {"Nombre", "PermSCT", "NumPermisoSCT", "NombreAseg", "NumPolizaSeguro", "TipoEmbarcacion", "Matricula",
          "NumeroOMI", "AnioEmbarcacion", "NacionalidadEmbarc", "NombreEmbarc", "UnidadesDeArqBruto", "TipoCarga",
          "NumCertITC", "Eslora", "Manga", "Calado", "LineaNaviera", "NombreAgenteNaviero", "NumAutorizacionNaviero",
          "NumViaje", "NumConocEmbarc"}},
        {"TransporteMaritimo", {"Contenedores"}, "Contenedores",
         {"Nombre", "MatriculaContenedor", "TipoContenedor", "NumPrecinto"}},
        {"FiguraTransporte", {"TiposFigura"}, "TiposFigura", {"TipoFigura", "NombreFigura", "NumLicencia", "RFCFigura"}},
        {"FiguraTransporte", {"PartesTransporte"}, "PartesTransporte", {"ParteTransporte"}},
        {"FiguraTransporte", {"Domicilio"}, "Domicilio",
         {"Nombre", "Calle", "NumeroExterior", "NumeroInterior", "Colonia", "Localidad", "Referencia", "Municipio", "Pais",
          "Estado", "CP"}},
    };
    return t;
}

}  // namespace

QString FieldKey(const QString& section, const QString& group, const QString& field) {
    return section + QLatin1Char('|') + group + QLatin1Char('|') + field;
}

QString Recognise(const QString& section, const QString& group, const QString& field) {
    for (const Recognised& r : table()) {
        if (section != QLatin1String(r.section)) continue;
        if (!r.groups.contains(QStringLiteral("*")) && !r.groups.contains(group)) continue;
        if (r.fields.contains(QStringLiteral("*"))) return FieldKey(section, r.keyGroup, QStringLiteral("*"));
        if (r.fields.contains(field)) return FieldKey(section, r.keyGroup, field);
    }
    return QString();
}

HeaderMap HeaderPass(const ExcelWorkbook& book) {
    HeaderMap map;
    QString section, group, field;
    for (int c = 1;; ++c) {
        const QString s = book.CellText(1, c), g = book.CellText(2, c), f = book.CellText(3, c);
        if (s.isEmpty() && g.isEmpty() && f.isEmpty()) break;
        if (c > kMaxColumns) {
            // The record table has no room past it: stop here rather than read a column short.
            map.tooWide = true;
            break;
        }
        map.lastColumn = c;
        if (!s.isEmpty()) {
            if (s != section) {
                group.clear();
                field.clear();
            }
            section = s;
        }
        if (!g.isEmpty()) {
            if (g != group) field.clear();
            group = g;
        }
        if (!f.isEmpty()) field = f;
        const QString key = Recognise(section, group, field);
        if (!key.isEmpty()) map.columns.insert(key, c);
        map.headers.insert(c, QStringLiteral("'%1' (%2 / %3)").arg(field, section, group));
    }
    return map;
}

bool Record::Read(const ExcelWorkbook& book, int row, int lastColumn) {
    row_ = row;
    bool rest = false;
    for (int c = 1; c <= kMaxColumns; ++c) {
        errors_[c].clear();
        cells_[c] = CellValue();
        if (c > lastColumn) continue;
        try {
            cells_[c] = book.Cell(row, c);
        } catch (const corvane::RuntimeError& e) {
            if (e.Number() != corvane::RuntimeError::TypeMismatch) throw;  // a damaged workbook
            errors_[c] = e.Description();
        }
        if (c > 1 && (!cells_[c].text.isEmpty() || !errors_[c].isEmpty())) rest = true;
    }
    return rest;
}

}  // namespace transport::excel
