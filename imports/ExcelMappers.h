#pragma once
// What one record row of the workbook sets in the waybill it feeds: the administrative
// document, origin and destination, goods line and customs documents, road transport
// with its trailers, sea transport, a container and a transport figure. Each mapper is
// a table of (group, field, conversion, member), applied in the table's order.
#include <QString>
#include <memory>

#include "ExcelTemplate.h"

namespace transport {
class clsCartaPorte;
class clsCartaPortes;
class clsUbicacion;
}  // namespace transport

namespace transport::excel {

// A validation message ended the import: the box was shown, nothing is kept.
struct ImportAborted {};

// State of one import run that the mappers read and write.
struct ExcelRun {
    HeaderMap map;
    Record record;
    std::shared_ptr<clsCartaPortes> cartaPortes;
    std::shared_ptr<clsCartaPorte> current;  // the waybill the record feeds
    int32_t currentID = 0;

    QString Text(const QString& section, const QString& group, const QString& field) const {
        return record.Text(map, FieldKey(section, group, field));
    }
};

// How a cell's text becomes a member's value.
enum class Conv {
    Text,        // unchanged
    Number,      // the engine's getValue, as a double ("" gives 0; a non-number fails)
    Whole,       // the engine's getValue, as a 32-bit integer (half to even; out of range fails)
    Code,        // text that, when not empty, must read as a number (else the import stops)
    PostalCode,  // a number padded to five digits ("1234" -> "01234"); other texts unchanged
    ProductKey,  // a number padded to eight digits; other texts unchanged
    FigureType,  // a number padded to two digits ("1" -> "01"); other texts unchanged
};

double NumberOf(const QString& text);
int32_t WholeOf(const QString& text);
// The texts of a comma list, trimmed ("A, B,,C" gives A, B, "" and C; a last comma adds nothing).
QStringList CommaList(const QString& text);

// Groups the record into a waybill: a positive ID different from the current one opens
// the waybill "ID" & ID; the first record without a positive ID opens "IDNew"; any other
// record feeds the current waybill. A positive ID that comes back after another is the
// collection's duplicate-key error.
void ChooseWaybill(ExcelRun& run);
// The section "Documento" (only when "Modulo" is filled). An unknown module shows its
// message and throws ImportAborted. Module, RFC and name are bound, never spliced.
void MapDocumento(ExcelRun& run);
// Origin (destino false) or destination; nothing without its date. Returns the new location.
std::shared_ptr<clsUbicacion> MapUbicacion(ExcelRun& run, bool destino);
void MapMercancia(ExcelRun& run);
void MapAutotransporte(ExcelRun& run);
void MapTransporteMaritimo(ExcelRun& run);
void MapContenedor(ExcelRun& run);
void MapFigura(ExcelRun& run);
// Every section of the record, in order.
void MapRecord(ExcelRun& run);

}  // namespace transport::excel
