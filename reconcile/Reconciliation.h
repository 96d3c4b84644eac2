#pragma once
// Binding a waybill that an import filled from outside data to the host's master data:
// business entities, addresses and catalogue locations of its locations, its vehicles,
// trailers, vessel and containers, and the contacts and business entities of its
// transport figures are found or created, and their identifiers written into the waybill.
//
// The imports, the transfer and the migration call it before they save a waybill, and
// skip the save when it answers false.
#include <QString>
#include <cstdint>
#include <exception>

namespace transport {

class clsCartaPorte;
class clsMercancia;
class clsUbicacion;
class clsAutotransporte;
class clsTransporteMaritimo;
class clsFiguraTransporte;

namespace reconcile {

// Title of the one box that reports a failed reconciliation.
inline const QString kFailureTitle = QStringLiteral("ReconstruirDatosFaltante");

// Runs the eight steps in order inside one transaction. On any failure the transaction is
// rolled back, the waybill is put back as it was before the call, the failure is reported
// (ReportFailure, unless the failing procedure already showed its own box) and the result
// is false. No box on success.
bool ReconstituirDatosFaltante(clsCartaPorte& doc);

// The failure box: the error's description, information icon, OK, kFailureTitle.
void ReportFailure(const std::exception& e);

// The kinds of document the imports make: a transfer, and a customer invoice.
inline constexpr int32_t kTransferType = 44;
inline constexpr int32_t kInvoiceType = 5;

// The type a new document of the module takes: an invoice when it carries invoice lines, a
// transfer when not, of those the module lists; a module of one kind of document other
// than the opposite one makes that kind. 0 when the module cannot make it, and `why` then
// says so ("el módulo 'Traslados' no hace facturas": no first capital, no final stop).
int32_t DocumentTypeOfModule(int32_t moduleId, bool invoiceLines, QString* why = nullptr);

// The steps, in the order the driver runs them.
void ReconcileDocument(clsCartaPorte& doc);                      // 1: document type
void ReconcileUbicacion(clsCartaPorte& doc, clsUbicacion& u);     // 2: one location
void ReconcileMercancia(clsMercancia& m);                         // 3: dimensions and tare
void ReconcileVehiculo(clsAutotransporte& a);                     // 4: road vehicle
void ReconcileRemolques(clsAutotransporte& a);                    // 5: trailers
void ReconcileEmbarcacion(clsTransporteMaritimo& m);              // 6: vessel
void ReconcileContenedores(clsTransporteMaritimo& m);             // 7: containers
void ReconcileFigura(clsFiguraTransporte& f);                     // 8: one transport figure

}  // namespace reconcile
}  // namespace transport
