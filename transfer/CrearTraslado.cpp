// The transfer command: checks and reading, the transfer dialog, then the transfer
// document with its lines and, when asked, its waybill, written in one transaction, and
// finally the stamping or the opening of what was made.
#include "CrearTraslado.h"

#include <QRegularExpression>

#include "BoxService.h"
#include "DocumentLinks.h"
#include "HeldBoxesTaken.h"
#include "ModuleEngine.h"
#include "ReconcileRows.h"
#include "RowRules.h"
#include "clsDocument.h"
#include "clsDocumentItem.h"
#include "frmTrasladoAutotransporte.h"

namespace transport {

using corvane::Variant;
using reconcile::LookupId;
using reconcile::LookupText;
using reconcile::Rows;

namespace {

const QString kTitle = QStringLiteral("CrearTraslado");
const QString kValidacion = QStringLiteral("Validación");
constexpr int32_t kTransferType = 44;
const QString kTransferExists = QStringLiteral("Ya existe un documento de traslado relacionado con este documento");

void Tell(const QString& text, const QString& title) { corvane::Boxes::MsgBox(text, corvane::vb::Information, title); }

// The selection as identifiers; false when it is anything but numbers separated by commas.
bool ParseSelection(const QString& text, QList<int32_t>& ids) {
    static const QRegularExpression number("^\\s*[0-9]{1,9}\\s*$");
    for (const QString& piece : text.split(',')) {
        if (!number.match(piece).hasMatch()) return false;
        const int32_t id = piece.trimmed().toInt();
        if (id <= 0) return false;
        ids << id;
    }
    return true;
}

int32_t SourceValue(const char* column, int32_t source) {
    return LookupId(column, "docDocument", "DocumentID=?", {Variant(source)});
}

// A depot's address, refused with the depot's name when it has none.
bool DepotAddress(int32_t depot, TrasladoLado& side) {
    side.AddressDetailID = LookupId("AddressDetailID", "orgDepot", "DepotID=?", {Variant(depot)});
    side.DepotName = LookupText("DepotName", "orgDepot", "DepotID=?", {Variant(depot)});
    if (side.AddressDetailID != 0) return true;
    Tell("El almacén o sucursal '" + side.DepotName + "' no tiene dirección asociada", kValidacion);
    return false;
}

// The entity's delivery address, else its fiscal one, else the main one of its address
// links: an address given to the entity elsewhere (a waybill's location, the catalogue
// of locations) is linked to it without reaching its summary row.
int32_t EntityAddress(int32_t entity) {
    const int32_t delivery = LookupId("AddressDeliveryDetailID", "orgBusinessEntityMainInfo", "BusinessEntityID=?",
                                      {Variant(entity)});
    if (delivery != 0) return delivery;
    const int32_t fiscal =
        LookupId("AddressFiscalDetailID", "orgBusinessEntityMainInfo", "BusinessEntityID=?", {Variant(entity)});
    if (fiscal != 0 || entity <= 0) return fiscal;
    return Engine()
        ->getValue(Data().ExecuteScalar(
            "SELECT a.AddressDetailID FROM orgAddress a INNER JOIN orgAddressDetail d ON d.AddressDetailID = "
            "a.AddressDetailID WHERE a.BusinessEntityID=? AND a.DeletedOn is Null AND d.DeletedOn is Null "
            "ORDER BY CASE WHEN IFNULL(a.IsMainAddress,0)<>0 THEN 0 ELSE 1 END, a.AddressID",
            {Variant(entity)}))
        .toLong();
}

// A side without an address cannot be a waybill location: the message names the
// company to complete, or says that the document's type names no company for the side.
bool SideHasAddress(const TrasladoLado& side, const QString& which, int32_t source) {
    if (side.AddressDetailID > 0) return true;
    if (side.BusinessEntityID <= 0) {
        const int32_t type = SourceValue("DocumentTypeID", source);
        if (type >= 3 && type <= 6) {
            Tell("El documento seleccionado no tiene cliente ni proveedor, que es la empresa de " + which +
                     " del traslado. Asígnele uno y vuelva a crear el traslado.",
                 kValidacion);
            return false;
        }
        QString name = LookupText("Value", "engRefDocumentType", "ID=?", {Variant(type)});
        if (name.isEmpty()) name = QString::number(type);
        Tell("El documento seleccionado no indica la empresa de " + which + " del traslado: su tipo ('" + name +
                 "') no es una venta ni una compra. Cree el traslado desde una factura de venta o de compra.",
             kValidacion);
        return false;
    }
    QString name =
        LookupText("OfficialName", "orgBusinessEntity", "BusinessEntityID=?", {Variant(side.BusinessEntityID)});
    if (name.isEmpty()) name = QString::number(side.BusinessEntityID);
    Tell("La empresa '" + name + "' (" + which + " del traslado) no tiene dirección asociada. Agregue a esa " +
             "empresa un domicilio de entrega o un domicilio fiscal y vuelva a crear el traslado.",
         kValidacion);
    return false;
}

struct SourceLine {
    int32_t DocumentItemID = 0;
    Variant ProductID;
    Variant ProductKey;
    Variant Description;
    Variant Quantity;
    QString Unit;  // as typed on the document's line ("Pieza", "Tambor")
};

QList<SourceLine> SourceLines(int32_t source) {
    QList<SourceLine> lines;
    Rows rs("SELECT * FROM docDocumentItem WHERE DocumentID=? ORDER BY LineNumber", {Variant(source)});
    for (; !rs->Eof(); rs->MoveNext())
        lines << SourceLine{rs->Value("DocumentItemID").toLong(), rs->Value("ProductID"), rs->Value("ProductKey"),
                            rs->Value("Description"), rs->Value("Quantity"), rs->Value("Unit").text()};
    return lines;
}

// The product a source line names; 0 for a line without one, which is bound by its code or
// description.
int32_t ProductOfLine(const SourceLine& s) {
    return s.ProductID.isNull() || s.ProductID.text().trimmed().isEmpty() ? 0 : Variant(s.ProductID.text()).toLong();
}

// A transfer never names a product deleted in "Productos": lines whose product was deleted
// are told, each with its position, its description and the product, and nothing is made.
bool LinesOfLiveProducts(const QList<SourceLine>& lines) {
    QStringList deleted;
    int n = 0;
    for (const SourceLine& s : lines) {
        ++n;
        const QString product = DeletedProductNamed(ProductOfLine(s));
        if (!product.isEmpty())
            deleted << QStringLiteral("Línea %1 («%2»): el producto %3")
                           .arg(n)
                           .arg(s.Description.text().simplified(), product);
    }
    if (deleted.isEmpty()) return true;
    Tell(QStringLiteral("No se creó el traslado: un traslado no lleva productos eliminados, y estas líneas del documento "
                        "seleccionado son de productos que se eliminaron en «Productos»:\n") +
             deleted.join(QLatin1Char('\n')) +
             QStringLiteral("\n\nAbra el documento en «Documentos», elija para esas líneas productos vigentes y vuelva a "
                            "crear el traslado."),
         kValidacion);
    return false;
}

// What the run makes, once the dialog was accepted and the transfer module is known.
struct Made {
    int32_t DocumentID = 0;
    QString Folio;  // its series and folio, when the module gives one
    std::shared_ptr<clsCartaPorte> CartaPorte;
};

class TransferRun {
public:
    void Go(const QString& allIDs);

private:
    // Whether the source already has a live transfer.
    bool TransferExists() const;
    // Why no transfer is made while another session holds the source open (its window may
    // still change the lines a transfer keeps for good); empty when none does.
    QString SourceHeld() const;
    bool Write(const frmTrasladoAutotransporte& dlg, int32_t module, Made& made);
    void Finish(const frmTrasladoAutotransporte& dlg, Made& made);
    // Has the transfer stamped; a stamp that fails is told with what was made.
    void Stamp(const Made& made);

    int32_t source_ = 0;
    TrasladoLados lados_;
    clsCartaPortes cartaPortes_;
};

bool TransferRun::TransferExists() const {
    return LookupId("DocumentID", "docDocument", "DeletedOn is Null AND SourceDocumentID=? AND DocumentTypeID=?",
                    {Variant(source_), Variant(kTransferType)}) >= 1;
}

QString TransferRun::SourceHeld() const {
    return corvane::InUseRefusal(Data(), QStringLiteral("docDocument"), source_);
}

void TransferRun::Go(const QString& allIDs) {
    if (allIDs.trimmed().isEmpty()) return;
    QList<int32_t> ids;
    if (!ParseSelection(allIDs, ids)) {
        Tell("La selección no es válida: se esperaba el número de un documento", kValidacion);
        return;
    }
    if (ids.size() > 1) {
        Tell("Solo puede seleccionar un documento a la vez", kValidacion);
        return;
    }
    source_ = ids.first();
    if (TransferExists()) return Tell(kTransferExists, kValidacion);
    if (const QString held = SourceHeld(); !held.isEmpty()) return Tell(held, kValidacion);
    bool exists = false;
    {
        Rows rs("SELECT * FROM docDocument WHERE DocumentID = ?", {Variant(source_)});
        exists = !rs->Eof();
    }
    if (!LadosDelTraslado(source_, exists, lados_)) return;
    // Before the dialog: the clerk fills it in only for a transfer that can be made.
    if (!LinesOfLiveProducts(SourceLines(source_))) return;

    // The distance is this trip's, typed by the clerk: nothing of another waybill.
    frmTrasladoAutotransporte dlg;
    dlg.VehicleID = SourceValue("VehicleID", source_);
    dlg.ContactID = SourceValue("SalesRepContactID", source_);
    dlg.ShowModal();
    if (dlg.Cancelled) return;

    {
        Rows rs("SELECT * FROM docDocument WHERE DocumentID = ?", {Variant(source_)});
        if (rs->Eof()) return;
    }
    if (dlg.EmitirCCP && (!SideHasAddress(lados_.Origen, "origen", source_) || !SideHasAddress(lados_.Destino, "destino", source_)))
        return;
    int32_t module = GetCopyToModuleID(0, "CrearTrasladoModuleID", QString::fromUtf8("ID Módulo (Traslado)"),
                                       kTransferType, 0);
    if (module == 0)
        module = GetCopyToModuleID(0, "CrearTrasladoModuleID", QString::fromUtf8("ID Módulo (Traslado)"),
                                   kTransferType, 1);
    if (module == 0) {
        Tell(QString::fromUtf8("No se encontró un módulo de traslado en el sistema"), "Error");
        return;
    }
    Made made;
    if (!Write(dlg, module, made)) return;
    Finish(dlg, made);
}

// The transfer document, its lines (each bound to a product first) and its waybill, all
// or nothing.
bool TransferRun::Write(const frmTrasladoAutotransporte& dlg, int32_t module, Made& made) {
    corvane::CorvaneLib* engine = Engine();
    const QList<SourceLine> lines = SourceLines(source_);
    corvane::TransactionScope tx(Data());
    // Another user may have made the transfer while this dialog was open: under the write
    // lock, the check holds until this transfer is written. The box waits for the lock's end.
    if (TransferExists()) {
        tx.Rollback();
        Tell(kTransferExists, kValidacion);
        return false;
    }
    // Opened by another session while the dialog was open: asked again under the lock.
    if (const QString held = SourceHeld(); !held.isEmpty()) {
        tx.Rollback();
        Tell(held, kValidacion);
        return false;
    }
    // A product deleted while the dialog was open, told the same way.
    if (!LinesOfLiveProducts(lines)) {
        tx.Rollback();
        return false;
    }

    clsDocuments documents;
    auto doc = documents.Add("ID" + QString::number(source_));
    doc->DocRecipientID = 1;
    doc->DocumentTypeID = kTransferType;
    doc->ModuleID = module;
    doc->BusinessEntityID = engine->getValue(engine->getModuleParameter(module, "DocRecipient")).toDouble() == 1
                                ? engine->OwnedBusinessEntityID()
                                : lados_.Contraparte;
    doc->DateDocument = corvane::CivilNow();
    doc->Title.clear();
    doc->ReceptorUsoCFDI = "P01";
    doc->DepotID = lados_.DepotID;
    doc->SourceDocumentID = source_;

    int n = 0;
    for (const SourceLine& s : lines) {
        ++n;
        auto item = doc->DocumentItems->Add("ID" + QString::number(s.DocumentItemID));
        // A line without a product is bound like any other: by code or description.
        item->ProductID = ProductOfLine(s);
        item->ProductKey = s.ProductKey.text();
        item->Description = s.Description.text();
        if (!item->SetProduct() || item->ProductID <= 0) {
            Tell("No se pudo asignar el producto de la línea " + QString::number(n) +
                     "; no se guardó el traslado.",
                 kTitle);
            return false;
        }
        // The line keeps the unit its document gave it; the product's only when it had none.
        if (!s.Unit.trimmed().isEmpty()) item->Unit = s.Unit;
        item->Quantity = engine->getValue(s.Quantity).toDouble();
        item->UnitPrice = 0;
        item->Total = 0;
        item->ApplyGlobalDiscount = true;
    }
    if (!doc->Save() || doc->DocumentID <= 0) {
        Tell("No se pudo guardar el documento de traslado; no se guardó nada.", kTitle);
        return false;
    }
    made.DocumentID = doc->DocumentID;
    made.Folio = (doc->FolioPrefix + QLatin1Char(' ') + doc->Folio).trimmed();
    if (dlg.EmitirCCP) {
        TrasladoCartaPorteDatos in;
        in.DocumentID = made.DocumentID;
        in.Document = doc.get();
        in.Origen = lados_.Origen;
        in.Destino = lados_.Destino;
        in.FechaHoraSalida = dlg.FechaHoraSalida;
        in.FechaHoraLlegada = dlg.FechaHoraLlegada;
        in.ContactID = dlg.ContactID;
        in.VehicleID = dlg.VehicleID;
        in.RemolqueVehicleID1 = dlg.RemolqueVehicleID1;
        in.RemolqueVehicleID2 = dlg.RemolqueVehicleID2;
        in.DistanciaRecorrida = dlg.DistanciaRecorrida;
        made.CartaPorte = CrearCartaPorteTraslado(cartaPortes_, in);
        if (!made.CartaPorte->Save() || made.CartaPorte->TransportID <= 0) {
            Tell("No se pudo guardar la carta porte del traslado; no se guardó nada.", kTitle);
            return false;
        }
    }
    tx.Commit();
    return true;
}

void TransferRun::Finish(const frmTrasladoAutotransporte& dlg, Made& made) {
    if (made.CartaPorte) {
        clsCartaPorte& cp = *made.CartaPorte;
        cp.GetXML(true);
        if (cp.Errores()->Count() > 0) {
            if (dlg.TimbrarDeInmediato)
                Tell("El complemento de carta porte trae errores y no puede ser timbrado", kValidacion);
            OpenTransport(cp.TransportID);
        } else if (dlg.TimbrarDeInmediato) {
            Stamp(made);
        } else {
            OpenTransport(cp.TransportID);
        }
        return;
    }
    if (dlg.TimbrarDeInmediato) Stamp(made);
    else OpenDocument(made.DocumentID, 0);
}

void TransferRun::Stamp(const Made& made) {
    const int32_t transport = made.CartaPorte ? made.CartaPorte->TransportID : 0;
    QString transfer = QStringLiteral("el traslado con ID %1").arg(made.DocumentID);
    if (!made.Folio.isEmpty()) transfer += QStringLiteral(" (folio %1)").arg(made.Folio);
    bool stamped = false;
    QList<corvane::ShownBox> said;
    {
        // What the stamp says of its failure is told below, with what was made: alone it
        // speaks of a document the clerk was never told of.
        corvane::HeldBoxes held;
        {
            const corvane::SavedBefore saved(
                transport > 0
                    ? QStringLiteral("El traslado %1 y su carta porte %2 quedaron guardados, pero no se timbró nada")
                          .arg(made.DocumentID)
                          .arg(transport)
                    : QStringLiteral("El traslado %1 quedó guardado, pero no se timbró nada").arg(made.DocumentID));
            stamped = TimbrarDocumentos(QString::number(made.DocumentID));
        }
        if (!stamped) said = corvane::TakeHeld(held);
    }
    if (stamped) return;
    QStringList why;
    for (const corvane::ShownBox& b : said) why << b.text.trimmed();
    if (why.isEmpty())
        why << (Engine()->GetDefaultvalue("CFDI_DLL").text() != QLatin1String("CFDI3")
                    ? QStringLiteral("el sistema no tiene configurado el timbrado de CFDI (el valor predeterminado "
                                     "«CFDI_DLL» no es «CFDI3»).")
                    : QStringLiteral("el timbrado no dijo por qué."));
    const QString what = transport > 0 ? QStringLiteral("Se crearon %1 del documento %2 y su carta porte %3")
                                             .arg(transfer)
                                             .arg(source_)
                                             .arg(transport)
                                       : QStringLiteral("Se creó %1 del documento %2, sin complemento carta porte")
                                             .arg(transfer)
                                             .arg(source_);
    QString text =
        what + QStringLiteral(", pero no se timbró:\n") + why.join(QLatin1Char('\n')) + QStringLiteral("\n\n");
    if (transport > 0)
        text += QStringLiteral("Ambos quedaron guardados sin timbrar: el traslado está en «Documentos» y su carta porte en "
                               "«Transporte», donde «Timbrar CFDI» la timbra una vez corregido lo que dice el motivo. "
                               "Mientras exista el traslado, «Crear traslado» no crea otro de este documento.");
    else
        text += QStringLiteral("El traslado quedó guardado sin timbrar y está en «Documentos»; mientras exista, «Crear "
                               "traslado» no crea otro de este documento. Si debe timbrarse con su complemento carta "
                               "porte, elimínelo en «Documentos» y vuelva a crear el traslado con «Emitir complemento de "
                               "carta porte» marcado.");
    Tell(text, kTitle);
}

}  // namespace

bool LadosDelTraslado(int32_t SourceID, bool sourceExists, TrasladoLados& lados) {
    lados = TrasladoLados{};
    const int32_t own = Engine()->OwnedBusinessEntityID();
    if (sourceExists) {
        const int32_t type = SourceValue("DocumentTypeID", SourceID);
        const bool customer = SourceValue("DocRecipientID", SourceID) == 1;
        const int32_t entity = SourceValue("BusinessEntityID", SourceID);
        lados.DepotID = SourceValue("DepotID", SourceID);
        auto sides = [&](int32_t from, int32_t to, int32_t counterpart) {
            lados.Origen.BusinessEntityID = from;
            lados.Destino.BusinessEntityID = to;
            lados.Contraparte = counterpart;
        };
        switch (type) {
        case 3:
        case 5:  // sales: to the customer, or back from the supplier
            if (customer) {
                sides(own, entity, entity);
                lados.Destino.AddressDetailID = SourceValue("DeliverToAddressID", SourceID);
            } else {
                sides(entity, own, entity);
            }
            break;
        case 4:
        case 6:  // purchases: from the counterpart to the own company, or the reverse
            if (customer) sides(entity, own, entity);
            else sides(own, entity, entity);
            break;
        case 16:
        case 17:
            sides(own, own, own);
            break;
        case 18:  // between two depots of the own company
            sides(own, own, own);
            lados.DepotID = SourceValue("DepotIDFrom", SourceID);
            if (!DepotAddress(lados.DepotID, lados.Origen)) return false;
            if (!DepotAddress(SourceValue("DepotIDTo", SourceID), lados.Destino)) return false;
            break;
        default:
            break;
        }
    }
    if (lados.Origen.AddressDetailID == 0) lados.Origen.AddressDetailID = EntityAddress(lados.Origen.BusinessEntityID);
    if (lados.Destino.AddressDetailID == 0)
        lados.Destino.AddressDetailID = EntityAddress(lados.Destino.BusinessEntityID);
    return true;
}

void CrearTraslado(QString& allIDs) {
    corvane::GuardedRun(kTitle, [&] {
        TransferRun run;
        run.Go(allIDs);
    });
}

}  // namespace transport
