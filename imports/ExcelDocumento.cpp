#include "BoxService.h"
#include "ExactDecimals.h"
#include "ExcelImport.h"
#include "ExcelMappers.h"
#include "InputRules.h"
#include "LiveProducts.h"
#include "ModuleEngine.h"
#include "PartyNames.h"
#include "ReconcileParties.h"
#include "ShownText.h"
#include "Reconciliation.h"
#include "clsCartaPorte.h"
#include "clsDocument.h"

#include <QSet>
#include <map>
#include <optional>
#include <tuple>
#include <utility>

namespace transport::excel {

namespace {

// The product type of a service the company bills.
constexpr int32_t kServiceType = 4;

// A customer the record names and "Empresas" does not hold: the document would be made to
// another company (the destination's), so the record is refused naming the cell that
// names the customer. The customer is given in "Empresas" first, where its data is kept.
[[noreturn]] void noCustomer(const ExcelRun& run, const QString& rfc, const QString& razon) {
    const QString rfcKey = FieldKey("Documento", "General", "RFCReceptor");
    const QString razonKey = FieldKey("Documento", "General", "RazonSocial");
    const QString rfcText = run.Text("Documento", "General", "RFCReceptor");
    const QString fix = QStringLiteral("; el documento no se hace a otra empresa. Dé de alta al cliente en «Empresas», o "
                                       "corrija la celda");
    if (!rfc.isEmpty() && !reconcile::IsGenericRfc(rfc))
        run.Fail(rfcKey, rfcText,
                 QStringLiteral("no es el RFC de ninguna empresa de «Empresas»%1%2")
                     .arg(razon.isEmpty() ? QString()
                                          : QStringLiteral(", y la razón social '%1' no es la de una empresa sin RFC").arg(razon),
                          fix));
    if (!rfc.isEmpty() && razon.isEmpty())
        run.Fail(rfcKey, rfcText,
                 QStringLiteral("es un RFC genérico del SAT, que no nombra a ningún cliente por sí solo: escriba en "
                                "'RazonSocial' (Documento / General) el nombre del cliente como está en «Empresas»"));
    run.Fail(razonKey, razon,
             (rfc.isEmpty() ? QStringLiteral("no es la razón social de ninguna empresa de «Empresas»")
                            : QStringLiteral("no es la razón social de ninguna empresa de «Empresas» con el RFC genérico %1")
                                  .arg(rfc)) +
                 fix);
}

// The company a record's RFC and name bill; 0 when "Empresas" holds no such party (the
// record then stands only as a destination's). A record that names a company on file
// otherwise than "Empresas" has it is refused naming its cells: its RFC with another
// company's name, an RFC of several companies without the name that chooses, an RFC not on
// file with the name of a company kept without RFC.
int32_t customerOf(const ExcelRun& run, const QString& rfc, const QString& razon) {
    const QString rfcKey = FieldKey("Documento", "General", "RFCReceptor");
    const QString razonKey = FieldKey("Documento", "General", "RazonSocial");
    const QString rfcCell = ColumnName(run.map.Column(rfcKey)) + QStringLiteral(" 'RFCReceptor'");
    if (rfc.isEmpty() || reconcile::IsGenericRfc(rfc))
        return reconcile::FindBusinessEntity({rfc, razon, 0, QString()}, reconcile::ByName::Yes);
    // The live companies of the RFC, by ID: by the RFC's indexed key, the RFC itself deciding.
    QList<QPair<int32_t, QString>> companies;
    corvane::Parties::KeyCompanyRfcs(Data());
    const corvane::Variant key(corvane::RfcKey(rfc));
    corvane::RecordsetPtr rs = Data().GetRecordset(
        QStringLiteral("SELECT e.BusinessEntityID, e.OfficialName FROM orgBusinessEntity e JOIN orgBusinessEntityMainInfo m "
                       "ON m.BusinessEntityID = e.BusinessEntityID WHERE e.DeletedOn is Null AND m.OfficialNumberKey=? AND ") +
            corvane::RfcKeySql(QStringLiteral("IFNULL(m.OfficialNumber, '')")) +
            QStringLiteral("=? ORDER BY e.BusinessEntityID"),
        true, {key, key});
    for (; !rs->Eof(); rs->MoveNext())
        companies.append({rs->Value("BusinessEntityID").toLong(), rs->Value("OfficialName").text()});
    Data().Dispose(rs);
    QStringList names;
    for (const auto& [id, name] : companies) names << QLatin1Char('\'') + name + QLatin1Char('\'');
    if (companies.isEmpty()) {
        if (razon.isEmpty()) return 0;
        const int32_t byName = reconcile::FindBusinessEntity({QString(), razon, 0, QString()}, reconcile::ByName::Yes);
        if (byName == 0) return 0;
        run.Fail(rfcKey, run.Text("Documento", "General", "RFCReceptor"),
                 QStringLiteral("no es el RFC de ninguna empresa de «Empresas», y '%1' (columna %2) es una empresa "
                                "que «Empresas» tiene sin RFC; el documento no se hace a una empresa sin el RFC del "
                                "libro. Escriba el RFC de la empresa en «Empresas», o corrija la celda")
                     .arg(razon, ColumnName(run.map.Column(razonKey)) + QStringLiteral(" 'RazonSocial'")));
    }
    if (razon.isEmpty()) {
        if (companies.size() == 1) return companies.front().first;
        run.Fail(rfcKey, run.Text("Documento", "General", "RFCReceptor"),
                 QStringLiteral("es el RFC de %1 empresas de «Empresas» (%2); escriba en 'RazonSocial' (Documento / "
                                "General) el nombre de la que se factura")
                     .arg(companies.size())
                     .arg(names.join(QStringLiteral(", "))));
    }
    for (const auto& [id, name] : companies)
        if (corvane::NameKey(name) == corvane::NameKey(razon)) return id;
    run.Fail(razonKey, razon,
             QStringLiteral("no es la razón social de la empresa del RFC %1 (columna %2), que en «Empresas» es %3; el "
                            "documento no se hace a otra empresa. Corrija el RFC o la razón social")
                 .arg(corvane::RfcKey(rfc), rfcCell, names.join(QStringLiteral(" o "))));
}

}  // namespace

namespace {

// Whether a destination (its RFC and name) is the customer a record names: a taxpayer's own
// RFC and, where the record gives one, its name; a generic RFC, or none, with its name.
bool esElCliente(const ExcelRun::ClienteNuevo& c, const QString& rfcDestino, const QString& nombreDestino) {
    const QString rfc = corvane::RfcKey(c.rfc);
    const bool sameName = corvane::NameKey(c.razon) == corvane::NameKey(nombreDestino);
    if (!rfc.isEmpty() && rfc != corvane::RfcKey(rfcDestino)) return false;
    if (!rfc.isEmpty() && !reconcile::IsGenericRfc(rfc)) return c.razon.isEmpty() || sameName;
    return !c.razon.isEmpty() && sameName;
}

// Whether the binding makes the destination's party anew, with its RFC and name: one it
// finds on file is that company, under its own name. Asked once a run for each RFC and name.
bool destinoNuevo(ExcelRun& run, const QString& rfc, const QString& nombre) {
    auto known = run.destinosNuevos.constFind({rfc, nombre});
    if (known == run.destinosNuevos.cend())
        known = run.destinosNuevos.insert(
            {rfc, nombre}, reconcile::FindBusinessEntity({rfc, nombre, 0, QString()}, reconcile::ByName::No) == 0);
    return *known;
}

// The destinations a customer can be (esElCliente), as one class of them: a taxpayer's own
// RFC without a name takes every destination of that RFC; with a name, or a generic RFC,
// those of that RFC and name; no RFC, those of that name. A customer of none (no name, and
// no RFC or a generic one) is no destination's.
struct ClaseDestino {
    enum Kind { PorRfc, PorRfcYNombre, PorNombre } kind;
    QString rfc, nombre;  // RfcKey, NameKey
    bool operator<(const ClaseDestino& o) const {
        return std::tie(kind, rfc, nombre) < std::tie(o.kind, o.rfc, o.nombre);
    }
};

std::optional<ClaseDestino> claseDelCliente(const ExcelRun::ClienteNuevo& c) {
    const QString rfc = corvane::RfcKey(c.rfc);
    if (!rfc.isEmpty() && !reconcile::IsGenericRfc(rfc))
        return c.razon.isEmpty() ? ClaseDestino{ClaseDestino::PorRfc, rfc, QString()}
                                 : ClaseDestino{ClaseDestino::PorRfcYNombre, rfc, corvane::NameKey(c.razon)};
    if (c.razon.isEmpty()) return std::nullopt;
    return rfc.isEmpty() ? ClaseDestino{ClaseDestino::PorNombre, QString(), corvane::NameKey(c.razon)}
                         : ClaseDestino{ClaseDestino::PorRfcYNombre, rfc, corvane::NameKey(c.razon)};
}

}  // namespace

void CheckCustomer(ExcelRun& run) {
    std::shared_ptr<clsUbicacion> destino;
    for (const auto& u : *run.current->Ubicaciones())
        if (u->TipoUbicacion == QLatin1String("Destino")) {
            destino = u;
            break;
        }
    if (destino && !run.fallidos.contains(run.current->Key))
        run.destinos.append({run.current->Key, destino->RFCRemitenteDestinatario, destino->NombreRemitenteDestinatario});
    if (run.clienteNuevo.why.isEmpty()) return;
    const ExcelRun::ClienteNuevo c = std::exchange(run.clienteNuevo, {});
    // Its own destination makes it: the binding gives the document the destination's company.
    if (destino && esElCliente(c, destino->RFCRemitenteDestinatario, destino->NombreRemitenteDestinatario) &&
        destinoNuevo(run, destino->RFCRemitenteDestinatario, destino->NombreRemitenteDestinatario))
        return;
    // Another record's, before or after this one, may: decided once all are read.
    run.pendientes.insert(run.current->Key, c);
}

void ResolveCustomers(ExcelRun& run, QHash<QString, ClienteDelLibro>* clientes) {
    // A customer stands while another waybill not refused has a destination that makes it
    // (esElCliente, destinoNuevo); a waybill refused makes no destination, so a customer only
    // it made is refused in turn. The destinations are grouped by the class each customer
    // asks about, and each refusal counts down the groups of its waybill's destination: the
    // cost follows the records, never the customers times the destinations.
    struct Grupo {
        QSet<QString> documentos;  // the waybills whose destination makes the class's customer
        int vivos = 0;             // of them, those not refused
        QSet<QString> pendientes;  // the waybills whose customer is of the class
    };
    std::map<ClaseDestino, Grupo> grupos;
    QList<QString> sinClase;
    for (auto it = run.pendientes.cbegin(); it != run.pendientes.cend(); ++it) {
        if (run.fallidos.contains(it.key())) continue;
        if (const auto clase = claseDelCliente(*it)) grupos[*clase].pendientes.insert(it.key());
        else sinClase << it.key();
    }
    // Each waybill -> the groups its destination is counted in.
    QHash<QString, QList<Grupo*>> gruposDe;
    for (const ExcelRun::Destino& d : run.destinos) {
        if (run.fallidos.contains(d.key)) continue;
        const QString rfc = corvane::RfcKey(d.rfc), nombre = corvane::NameKey(d.nombre);
        for (const ClaseDestino& clase : {ClaseDestino{ClaseDestino::PorRfc, rfc, QString()},
                                          ClaseDestino{ClaseDestino::PorRfcYNombre, rfc, nombre},
                                          ClaseDestino{ClaseDestino::PorNombre, QString(), nombre}}) {
            const auto g = grupos.find(clase);
            if (g == grupos.end() || g->second.documentos.contains(d.key) || !destinoNuevo(run, d.rfc, d.nombre)) continue;
            g->second.documentos.insert(d.key);
            ++g->second.vivos;
            gruposDe[d.key] << &g->second;
        }
    }
    QList<QString> refusedNow;
    const auto refuse = [&](const QString& key) {
        if (run.fallidos.contains(key)) return;
        run.fallidos.insert(key, run.pendientes.value(key).why);
        refusedNow << key;
    };
    // A customer stands while a waybill other than its own makes it: with none left, every
    // customer of the class falls; with one, the customer of that waybill itself.
    const auto check = [&](Grupo& g) {
        if (g.vivos >= 2) return;
        if (g.vivos == 0) {
            for (const QString& key : std::as_const(g.pendientes)) refuse(key);
            return;
        }
        for (const QString& key : std::as_const(g.documentos))
            if (!run.fallidos.contains(key)) {
                if (g.pendientes.contains(key)) refuse(key);
                break;
            }
    };
    for (const QString& key : sinClase) refuse(key);
    for (auto& [clase, g] : grupos) check(g);
    while (!refusedNow.isEmpty()) {
        const QString key = refusedNow.takeLast();
        for (Grupo* g : gruposDe.value(key)) {
            --g->vivos;
            check(*g);
        }
    }
    for (auto it = run.pendientes.begin(); it != run.pendientes.end();)
        it = run.fallidos.contains(it.key()) ? run.pendientes.erase(it) : std::next(it);
    if (clientes)
        for (auto it = run.pendientes.cbegin(); it != run.pendientes.cend(); ++it)
            clientes->insert(it.key(), {it->rfc, it->razon});
}

void MapDocumento(ExcelRun& run) {
    // The section's keys, made once for the process: every record asks for them.
    static const QString kModulo = FieldKey("Documento", "General", "Modulo"),
                         kRfc = FieldKey("Documento", "General", "RFCReceptor"),
                         kRazon = FieldKey("Documento", "General", "RazonSocial"),
                         kSerie = FieldKey("Documento", "General", "Serie"),
                         kFolio = FieldKey("Documento", "General", "Folio"),
                         kTitulo = FieldKey("Documento", "General", "Titulo"),
                         kServicio = FieldKey("Documento", "Factura", "Servicio"),
                         kCantidad = FieldKey("Documento", "Factura", "Cantidad"),
                         kUnitario = FieldKey("Documento", "Factura", "P. Unitario");
    const FieldInfo& moduloField = run.Field(kModulo);
    const QString modulo = run.Text(moduloField);
    // A later row of the waybill leaves the module to the row that gave it; without one,
    // the row's document data would be lost.
    if (modulo.isEmpty() && !run.given.contains(kModulo)) {
        run.Unopened({QStringLiteral("Documento|")},
                     QStringLiteral("la fila no tiene 'Modulo' (Documento / General), ni lo dio una fila anterior del "
                                    "documento"),
                     {FieldKey("Documento", "General", "ID")});
        return;
    }
    auto document = run.current->Document();
    corvane::CorvaneLib* engine = Engine();
    // The document is the waybill's one: a later row of the waybill fills what is still
    // empty, never erases nor changes it.
    const FieldInfo& rfcField = run.Field(kRfc);
    const FieldInfo& razonField = run.Field(kRazon);
    const bool newModule = run.Fills(moduloField, Conv::Text);
    const bool newRfc = run.Fills(rfcField, Conv::Rfc);
    const bool newName = run.Fills(razonField, Conv::Text);
    // The workbook's texts are bound, never spliced into the criteria.
    if (newModule) {
        const QString name = corvane::NameKey(modulo);
        auto known = run.moduleIDs.constFind(name);
        if (known == run.moduleIDs.cend())
            known = run.moduleIDs.insert(name, engine->DlookupValue("ModuleID", "engModule",
                                                                    corvane::NameKeySql("ModuleName") + "=?",
                                                                    {corvane::Variant(name)})
                                                   .toLong());
        document->ModuleID = *known;
    }
    if (document->ModuleID == 0) {
        corvane::Boxes::MsgBox(QStringLiteral("No se encontró el módulo con el nombre ") + corvane::QuotedValue(modulo),
                               corvane::vb::Information, kTitleValidation);
        throw ImportAborted{};
    }
    // The customer, as every party a file names is found: by the RFC (read in the case its
    // SAT pattern writes), by the name where the RFC is generic, by the name alone where no
    // record has another RFC; never a deleted one. A taxpayer's own RFC and a name name the
    // company that has both: the name chooses among the companies of one RFC. Only a record
    // that names no customer leaves it to the reconciliation, which takes the destination's.
    if (newRfc || newName) {
        const QString rfc = run.Value(rfcField, Conv::Rfc);
        const QString razon = run.Text(razonField);
        auto known = run.customers.constFind({rfc, razon});
        if (known == run.customers.cend())
            known = run.customers.insert({rfc, razon}, customerOf(run, rfc, razon));
        document->BusinessEntityID = *known;
        // Not on file: the record stands only when a destination of the workbook is that
        // same party, which the binding makes and gives the document (CheckCustomer).
        if (document->BusinessEntityID == 0) {
            try {
                noCustomer(run, rfc, razon);
            } catch (const CellFailure& f) {
                run.clienteNuevo = {rfc, razon, f.message};
            }
        }
    }
    // The series and folio as the CFDI takes them, or the record is refused naming the cell.
    if (QString serie; run.Fills(run.Field(kSerie), Conv::Text, &serie)) document->FolioPrefix = serie;
    if (QString folio; run.Fills(run.Field(kFolio), Conv::Text, &folio)) document->Folio = folio;
    if (const FieldInfo& f = run.Field(kTitulo); run.Fills(f, Conv::Text)) document->Title = run.Text(f);
    // What the clerk numbered is stored so, not replaced by the host's next folio.
    document->FolioGiven = !document->FolioPrefix.isEmpty() || !document->Folio.isEmpty();
    const FieldInfo& servicioField = run.Field(kServicio);
    const QString servicio = run.Text(servicioField);
    if (servicio.isEmpty()) {
        run.Unopened({QStringLiteral("Documento|Factura|")}, QStringLiteral("la fila no tiene 'Servicio' (Documento / Factura)"));
        return;
    }
    // An invoice line makes the document an invoice: a module that makes none cannot hold it.
    if (QString why; reconcile::DocumentTypeOfModule(document->ModuleID, true, &why) == 0)
        run.Fail(servicioField, servicio, QStringLiteral("es una línea de factura, y ") + why);
    // The clerk's own service, found as a box finds a name: its taxes and SAT keys bill the
    // line. One the clerk does not have is no service to bill.
    const QString nombre = corvane::NameKey(servicio);
    auto known = run.services.constFind(nombre);
    if (known == run.services.cend()) {
        corvane::RecordsetPtr rs = Data().GetRecordset(
            QStringLiteral("SELECT ProductID FROM orgProduct WHERE ") +
                LiveProducts(QStringLiteral("(ProductTypeID=? OR ProductTypeID IS NULL) AND ") +
                             corvane::NameKeySql(QStringLiteral("ProductName")) + QStringLiteral("=?")) +
                QStringLiteral(" ORDER BY ProductID LIMIT 2"),
            true, {corvane::Variant(kServiceType), corvane::Variant(nombre)});
        QList<int32_t> found;
        for (; !rs->Eof(); rs->MoveNext()) found << rs->Value("ProductID").toLong();
        Data().Dispose(rs);
        // Two services of one name bill at whose taxes is a guess.
        known = run.services.insert(nombre, found.size() == 1 ? found.front() : -int32_t(found.size()));
    }
    if (*known == 0)
        run.Fail(servicioField, servicio,
                 QStringLiteral("no es un servicio de «Productos»; dé de alta el servicio con sus claves del SAT e "
                                "impuestos, o escriba su nombre como está allí"));
    if (*known < 0)
        run.Fail(servicioField, servicio,
                 QStringLiteral("es el nombre de varios servicios de «Productos»; no se sabe con cuál facturar. Deje uno "
                                "solo con ese nombre"));
    auto line = document->DocumentItems->Add(QStringLiteral("IDNew"));
    line->ProductID = *known;
    line->Quantity = run.Number(run.Field(kCantidad));
    line->Description = servicio;
    const FieldInfo& unitario = run.Field(kUnitario);
    line->UnitPrice = run.Number(unitario);
    // The amount is the exact product, or the line is refused: no other number is stored.
    const QString importe = QStringLiteral("Importe");
    if (!corvane::SatProductFault(line->Quantity, line->UnitPrice, importe, importe).isEmpty())
        run.Fail(unitario, run.Text(unitario),
                 QStringLiteral("por la cantidad %1 da un importe de %2, con más cifras de las que se pueden guardar "
                                "exactamente")
                     .arg(corvane::ExactNumberText(line->Quantity),
                          corvane::DecimalProductText(line->Quantity, line->UnitPrice, corvane::SatDecimals(importe))));
    line->Total = corvane::SatProduct(line->Quantity, line->UnitPrice, importe);
}

}  // namespace transport::excel
