#pragma once
// The workbook import: opening and closing the workbook, and the run that turns its
// record rows into waybills with their administrative documents (ImportarExcel, declared
// in Imports.h).
#include <QByteArray>
#include <QHash>
#include <QMap>
#include <QString>
#include <memory>

#include "ExcelTemplate.h"
#include "ExcelWorkbook.h"

namespace transport {

class clsCartaPorte;
class clsCartaPortes;
class clsDocument;
class RunProgress;

namespace excel {

// Titles of the import's boxes.
inline const QString kTitleRun = QStringLiteral("ImportarExcel");
inline const QString kTitleValidation = QStringLiteral("Validación");

// Asks the host for the workbook ("Importar archivo Excel") and opens it, once: a file that
// cannot be read, or that is refused as too large or damaged, fails the same way every
// time. False without a message when no file was chosen; false after a message naming
// the reason when it could not be opened.
bool AbrirArchivoExcel(std::unique_ptr<ExcelWorkbook>& book);
// Closes the workbook without saving and releases it.
void CerrarArchivoExcel(std::unique_ptr<ExcelWorkbook>& book);

// A customer a record names that a destination of the workbook makes: its document bills
// that company once the destination is bound.
struct ClienteDelLibro {
    QString rfc, razon;
};

// Reads every record row of an open workbook into waybills (nothing is looked up or
// written). Null when the import stopped: a validation message was shown, the user
// cancelled through `progress`, or an error (shown by the caller's handler, naming the
// sheet and row) was thrown, also for a workbook past `limits`. A waybill one of whose
// cells did not read is kept in the collection and named in `fallidos` (key -> reason);
// the others go on.
// `huellas`, when given, receives each waybill's record fingerprint by key (ExcelGenerados.h);
// `clientes` each waybill whose customer another record's destination makes (its binding
// follows that record's).
std::shared_ptr<clsCartaPortes> LeerCartaPortes(const ExcelWorkbook& book, QMap<QString, QString>* fallidos = nullptr,
                                                RunProgress* progress = nullptr, const ReadLimits& limits = {},
                                                QHash<QString, QByteArray>* huellas = nullptr,
                                                QHash<QString, ClienteDelLibro>* clientes = nullptr);
// Stores a waybill's administrative document as the import read it (a transfer's lines
// from its goods, an invoice's from the workbook) and relates the waybill to it: false when
// its save failed (its box said why). Generation and a save of the waybill window alike.
bool GuardarDocumento(clsDocument& d, clsCartaPorte& doc);

// What the user is told of a workbook that gave no waybill: its header without records,
// or no header of the template at all.
QString SinRegistros(const ExcelWorkbook& book);

}  // namespace excel
}  // namespace transport
