// Master data a waybill names that was deleted since it was chosen: the waybill would be
// stamped with a company, contact, address, catalogue location or vehicle nobody keeps any
// more, or to a customer of its document nobody keeps, so each one is listed by name for
// the clerk to choose a live one.
#include <vector>

#include "ComplementWriter.h"
#include "ModuleEngine.h"
#include "clsDocument.h"

namespace transport {

namespace {

// One identifier the waybill holds and where the host keeps it.
struct Named {
    const char* table;
    const char* key;
    const char* nameColumn;  // the record's own name, shown in the entry
    const char* kind;        // what the clerk calls it, in Spanish
    int32_t id;
    QString seccion;
    QString elemento;
    const char* after = "se eliminó después de asignarse a este transporte; asigne un registro vigente";
};

constexpr int32_t kTransfer = 44;

void check(ComplementWriter& w, const Named& n) {
    if (n.id <= 0) return;
    const QString key = QLatin1String(n.key);
    // No row when the record is live (or not there at all: the other checks report that).
    const corvane::Variant found = Data().ExecuteScalar(
        QStringLiteral("SELECT IFNULL(%1, '') FROM %2 WHERE %3=? AND DeletedOn is not Null")
            .arg(QLatin1String(n.nameColumn), QLatin1String(n.table), key),
        {n.id});
    if (found.isNull() || found.isEmpty()) return;
    QString name = found.text().simplified();
    if (name.isEmpty()) name = QString::number(n.id);
    w.Rule(QStringLiteral("%1 '%2' %3").arg(QString::fromUtf8(n.kind), name, QString::fromUtf8(n.after)),
           n.seccion, key, n.elemento, QString::number(n.id));
}

// The customer the document's CFDI is made out to: the stored document's once there is
// one, else the one an import bound. A transfer is made out to the company itself.
Named customer(clsCartaPorte& doc) {
    const clsDocument& bound = *doc.Document();
    int32_t id = bound.DocumentTypeID == kTransfer ? 0 : bound.BusinessEntityID;
    if (doc.DocumentID > 0)
        id = Engine()
                 ->getValue(Data().ExecuteScalar(
                     "SELECT CASE WHEN DocumentTypeID=? THEN 0 ELSE BusinessEntityID END FROM docDocument WHERE DocumentID=?",
                     {kTransfer, doc.DocumentID}))
                 .toLong();
    return {"orgBusinessEntity", "BusinessEntityID", "OfficialName", "El cliente", id, QStringLiteral("Encabezado"),
            QString(), "del documento se eliminó en «Empresas»; elija un cliente vigente en el documento"};
}

}  // namespace

void RegistrosEliminados(ComplementWriter& w) {
    clsCartaPorte& doc = w.Doc;
    std::vector<Named> used{customer(doc)};
    const QString ubicacion = QStringLiteral("Ubicaciones:Ubicacion");
    for (const auto& u : *doc.Ubicaciones()) {
        used.push_back({"orgBusinessEntity", "BusinessEntityID", "OfficialName", "La empresa", u->BusinessEntityID,
                        ubicacion, u->IDUbicacion});
        used.push_back({"cEstrava", "UbicacionID", "UbicacionNombre", "La ubicación", u->UbicacionID, ubicacion,
                        u->IDUbicacion});
    }
    const auto mercancias = doc.Mercancias();
    if (const auto a = mercancias->Autotransporte(); a && doc.Autotransporte) {
        used.push_back({"orgVehicle", "VehicleID", "VehicleName", "El vehículo", a->VehicleID,
                        QStringLiteral("Mercancias:Autotransporte"), a->NombreVehiculo});
        for (const auto& r : *a->Remolques())
            used.push_back({"orgVehicle", "VehicleID", "VehicleName", "El remolque", r->VehicleID,
                            QStringLiteral("Autotransporte:Remolques"), r->Nombre});
    }
    if (const auto m = mercancias->TransporteMaritimo(); m && doc.TransporteMaritimo) {
        used.push_back({"orgVehicle", "VehicleID", "VehicleName", "La embarcación", m->VehicleID,
                        QStringLiteral("Mercancias:TransporteMaritimo"), m->NombreEmbarc});
        for (const auto& c : *m->Contenedores())
            used.push_back({"orgVehicle", "VehicleID", "VehicleName", "El contenedor", c->VehicleID,
                            QStringLiteral("TransporteMaritimo:Contenedor"), c->NombreContenedor});
    }
    const QString figura = QStringLiteral("FiguraTransporte");
    for (const auto& f : *doc.FigurasTransporte()) {
        used.push_back({"orgContact", "ContactID", "IFNULL(FirstName, '') || IFNULL(' ' || LastNameFather, '') || "
                        "IFNULL(' ' || LastNameMother, '')",
                        "El contacto", f->ContactID, figura, f->NombreFigura});
        used.push_back({"orgBusinessEntity", "BusinessEntityID", "OfficialName", "La empresa", f->BusinessEntityID, figura,
                        f->NombreFigura});
    }
    for (const Named& n : used) check(w, n);
}

}  // namespace transport
