#pragma once
// The section, group and field names the workbook import recognises, in the order the
// reader tests them. Plain data without Qt, so that the tool that writes the import
// template (ExcelTemplateWriter.cpp) builds its header from this very list and the
// template cannot drift from what the reader takes.
#include <string>
#include <vector>

namespace transport::excel {

struct RecognisedGroup {
    const char* section;
    std::vector<const char*> groups;  // the group texts that match: "" an empty group, "*" any
    const char* keyGroup;             // the group in the field's key
    std::vector<const char*> fields;  // "*": any field name
    // The name the template writes where the reader takes any name (a "*" group or field).
    const char* shown = nullptr;
};

inline const std::vector<RecognisedGroup>& RecognisedGroups() {
    static const std::vector<RecognisedGroup> t = {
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
        {"Mercancias", {"*"}, "*", {"UnidadPeso"}, "Mercancia"},
        {"Mercancias", {"Mercancia", ""}, "Mercancia",
         {"Cantidad", "ID Producto", "SKU/Clave", "Descripcion", "PesoUnitario", "PesoEnKg", "Unidad", "BienesTransp",
          "ClaveUnidad", "MaterialPeligroso", "CveMaterialPeligroso", "Embalaje", "DescripEmbalaje", "Dimensiones",
          "Moneda", "FraccionArancelaria", "UUIDComercioExt", "UnidadPesoMerc", "PesoBruto", "PesoNeto",
          "ValorMercancia", "NumPiezas"}},
        {"Mercancias", {"Pedimentos"}, "Pedimentos", {"*"}, "Pedimentos"},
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

// One column of the import template: rows 1, 2 and 3.
struct TemplateColumn {
    std::string section, group, field;
};

// The template's columns: one per recognised field, in the reader's order, so "ID" of
// "Documento / General" is column A. A group or field the reader takes under any name is
// written with the name the table shows for it.
inline std::vector<TemplateColumn> TemplateColumns() {
    std::vector<TemplateColumn> out;
    for (const RecognisedGroup& g : RecognisedGroups()) {
        const std::string group = std::string(g.keyGroup) == "*" ? g.shown : g.keyGroup;
        for (const char* f : g.fields) out.push_back({g.section, group, std::string(f) == "*" ? g.shown : f});
    }
    return out;
}

}  // namespace transport::excel
