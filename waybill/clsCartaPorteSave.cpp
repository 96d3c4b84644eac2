// Saving a transport document: the header row, then the whole tree, in one transaction;
// a save that fails leaves both the database and the document in memory as they were.
#include <algorithm>

#include "AddressVersions.h"
#include "RowRules.h"
#include "BoxService.h"
#include "ModuleEngine.h"
#include "clsCartaPorte.h"

namespace transport {

using corvane::Variant;

namespace {

// Copies of the objects of a document tree, put back in place when a save fails. A save
// writes into the tree (identifiers, host links, a new figure's address name and country,
// the header's country code, the diagnostics); the database is rolled back, so every
// such value would describe rows that do not exist, and a retry would store something
// else than a first save. Restoring whole objects covers every field a save may write,
// also those added later. The objects are restored in place: editors hold them too.
class TreeSnapshot {
public:
    template <class T>
    void keep(const std::shared_ptr<T>& object) {
        if (!object) return;
        restores_.push_back({object, std::make_shared<T>(*object), [](void* to, const void* from) {
                                 *static_cast<T*>(to) = *static_cast<const T*>(from);
                             }});
    }
    // A collection (its order and keys) and every item in it.
    template <class C, class Each>
    void keepList(const std::shared_ptr<C>& list, Each each) {
        if (!list) return;
        keep(list);
        for (const auto& item : *list) {
            keep(item);
            each(*item);
        }
    }
    template <class C>
    void keepList(const std::shared_ptr<C>& list) {
        keepList(list, [](const auto&) {});
    }
    void restore() {
        for (auto it = restores_.rbegin(); it != restores_.rend(); ++it) it->put(it->object.get(), it->copy.get());
    }

private:
    // A plain function per type rather than a closure: a large document keeps tens of
    // thousands of objects, and a closure holding two pointers costs an allocation each.
    struct Kept {
        std::shared_ptr<void> object;
        std::shared_ptr<const void> copy;
        void (*put)(void*, const void*);
    };
    std::vector<Kept> restores_;
};

void keepGoods(TreeSnapshot& s, const std::shared_ptr<clsMercancias>& goods) {
    s.keepList(goods, [&s](const clsMercancia& m) {
        s.keep(m.DetalleMercancia());
        s.keepList(m.Pedimentos());
        s.keepList(m.PedimentosDeleted());
        s.keepList(m.GuiasIdentificacion());
        s.keepList(m.GuiasIdentificacionDeleted());
        s.keepList(m.CantidadesTransporta());
        s.keepList(m.CantidadesTransportaDeleted());
    });
}

void keepModes(TreeSnapshot& s, const clsMercancias& goods) {
    if (const auto road = goods.Autotransporte()) {
        s.keep(road);
        s.keepList(road->Remolques());
        s.keep(road->Seguros());
        s.keep(road->IdentificacionVehicular());
    }
    if (const auto sea = goods.TransporteMaritimo()) {
        s.keep(sea);
        s.keepList(sea->Contenedores());
        s.keepList(sea->ContenedoresDeleted());
    }
    s.keep(goods.TransporteAereo());
    if (const auto rail = goods.TransporteFerroviario()) {
        s.keep(rail);
        auto car = [&s](const clsCarro& c) {
            s.keepList(c.CarroContenedores());
            s.keepList(c.CarroContenedoresDeleted());
        };
        s.keepList(rail->Carros(), car);
        s.keepList(rail->CarrosDeleted(), car);
        s.keepList(rail->DerechosDePaso());
        s.keepList(rail->DerechosDePasoDeleted());
    }
}

void keepFigures(TreeSnapshot& s, const std::shared_ptr<clsFigurasTransporte>& figures) {
    s.keepList(figures, [&s](clsFiguraTransporte& f) {
        s.keep(f.Domicilio());
        s.keepList(f.PartesTransporte());
        s.keepList(f.PartesTransporteDeleted());
    });
}

}  // namespace

void clsCartaPorte::RefuseStamped(int32_t TransportID) {
    if (TransportID <= 0) return;
    // The stored relation, read under the save's write lock: a document stamped by another
    // session since this waybill was loaded counts too. The stamped file carries the stored
    // complement; nothing written here may tell otherwise.
    const int32_t stamped = Engine()
                                ->getValue(Data().ExecuteScalar(
                                    "SELECT t.DocumentID FROM docTransport t WHERE t.TransportID=? AND " +
                                        corvane::DocumentStampedSql(Data(), "t.DocumentID"),
                                    {Variant(TransportID)}))
                                .toLong();
    if (stamped > 0)
        throw corvane::RuntimeError(
            corvane::RuntimeError::InvalidProcedureCall,
            QString::fromUtf8("La carta porte %1 ya se timbró con el documento con ID %2: lo que dice ya no se puede "
                              "cambiar. No se guardaron los cambios.")
                .arg(TransportID)
                .arg(stamped));
}

namespace {

// Refuses a related document that another waybill of the database holds already.
void refuseDocumentTaken(int32_t DocumentID, int32_t TransportID) {
    if (DocumentID <= 0) return;
    // Read under the save's write lock: two sessions that both picked the same free
    // document cannot both relate it, and its CFDI carries one complement.
    const int32_t other = Engine()
                              ->getValue(Data().ExecuteScalar(
                                  "SELECT MIN(TransportID) FROM docTransport WHERE DocumentID=? AND TransportID<>? AND "
                                  "DeletedOn is Null",
                                  {Variant(DocumentID), Variant(TransportID)}))
                              .toLong();
    if (other > 0)
        throw corvane::RuntimeError(
            corvane::RuntimeError::InvalidProcedureCall,
            QString::fromUtf8("El documento con ID %1 ya está relacionado con la carta porte %2: un documento lleva una "
                              "sola carta porte. No se guardaron los cambios; quite la asignación del documento o elija "
                              "otro.")
                .arg(DocumentID)
                .arg(other));
}

}  // namespace

std::function<void()> clsCartaPorte::KeepForRestore() {
    auto tree = std::make_shared<TreeSnapshot>();
    auto header = std::make_shared<const clsCartaPorte>(*this);
    auto locations = [&tree](clsUbicacion& u) {
        if (u.HasDomicilio()) tree->keep(u.Domicilio());
    };
    for (const AddressEdit& e : AddressEdits) tree->keep(e.address);
    tree->keepList(Ubicaciones(), locations);
    tree->keepList(UbicacionesDeleted(), locations);
    keepGoods(*tree, Mercancias());
    keepGoods(*tree, MercanciasDeleted());
    keepModes(*tree, *Mercancias());
    keepFigures(*tree, FigurasTransporte());
    keepFigures(*tree, FigurasTransporteDeleted());
    return [this, tree, header] {
        tree->restore();
        *this = *header;
    };
}

bool clsCartaPorte::Save() {
    const std::function<void()> restore = KeepForRestore();
    bool ok = false;
    corvane::GuardedRun("CartaPorte.Save", [&] { ok = saveTree(); });
    if (!ok) restore();
    else AddressEdits.clear();  // stored now
    return ok;
}

void clsCartaPorte::RenameUbicacion(clsUbicacion& u, const QString& id) {
    const QString before = u.IDUbicacion;
    u.IDUbicacion = id;
    const bool origen = u.TipoUbicacion == QLatin1String("Origen");
    if (before.isEmpty() || before == id || (!origen && u.TipoUbicacion != QLatin1String("Destino"))) return;
    for (const auto& m : *Mercancias())
        for (const auto& c : *m->CantidadesTransporta()) {
            if (origen && c->OrigenUbicacionID == 0 && c->IDOrigen() == before) {
                c->OrigenUbicacionID = u.UbicacionID;
                c->SetIDOrigen(id);
            } else if (!origen && c->DestinoUbicacionID == 0 && c->IDDestino() == before) {
                c->DestinoUbicacionID = u.UbicacionID;
                c->SetIDDestino(id);
            }
        }
}

void clsCartaPorte::RenameUbicacionesBoundBy(clsMercancia& line) {
    const auto follow = [this](const char* tipo, int32_t bound, const QString& id) {
        if (bound <= 0) return;
        std::shared_ptr<clsUbicacion> there;
        for (const auto& u : *Ubicaciones()) {
            if (u->TipoUbicacion != QLatin1String(tipo)) continue;
            if (u->IDUbicacion == id) return;  // the quantity names a location the waybill has
            if (!there && u->UbicacionID == bound) there = u;
        }
        if (there) RenameUbicacion(*there, id);
    };
    for (const auto& c : *line.CantidadesTransporta()) {
        follow("Origen", c->OrigenUbicacionID, c->IDOrigen());
        follow("Destino", c->DestinoUbicacionID, c->IDDestino());
    }
}

std::vector<std::shared_ptr<clsDomicilio>> clsCartaPorte::AddressEditsOf(int32_t owner, int32_t contact) const {
    std::vector<std::shared_ptr<clsDomicilio>> out;
    for (const AddressEdit& e : AddressEdits)
        if (e.owner == owner && e.contact == contact) out.push_back(e.address);
    return out;
}

void clsCartaPorte::TakeAddressEdits(int32_t owner, int32_t contact,
                                     const std::vector<std::shared_ptr<clsDomicilio>>& edits) {
    std::erase_if(AddressEdits, [owner, contact](const AddressEdit& e) { return e.owner == owner && e.contact == contact; });
    for (const auto& a : edits) AddressEdits.push_back({owner, contact, a});
    // A location or figure at one of those addresses, in this waybill, says the same as the dialog's.
    for (const auto& a : edits) {
        if (a->AddressDetailID == 0) continue;
        if (contact == 0)
            for (const auto& u : *Ubicaciones())
                if (u->BusinessEntityID == owner && u->AddressDetailID == a->AddressDetailID) u->SetDomicilio(a);
        for (const auto& f : *FigurasTransporte())
            if (f->BusinessEntityID == owner && f->ContactID == contact && f->AddressDetailID == a->AddressDetailID)
                f->SetDomicilio(a);
    }
}

bool clsCartaPorte::saveTree() {
    corvane::TransactionScope tx(Data());
    // Under the write lock, before the complement is written: a stamped waybill or a taken
    // document refuses the save, and the locations' addresses are read as stored now.
    if (!corvane::GuardedRun("CartaPorte.Save", [&] {
            RefuseStamped(TransportID);
            refuseDocumentTaken(DocumentID, TransportID);
            // An address edited here is written as edited: its version check refuses it when
            // another window or session wrote it since it was read.
            const auto edited = [this](clsUbicacion& u) {
                return u.HasDomicilio() && std::any_of(AddressEdits.begin(), AddressEdits.end(), [&u](const AddressEdit& e) {
                           return e.address == u.Domicilio();
                       });
            };
            // An address read again makes the kept complement one of another state.
            for (const auto& u : *Ubicaciones())
                if (!edited(*u) && u->FollowStoredAddress()) DropKeptComplement();
            writeHeader();
            for (const AddressEdit& e : AddressEdits) {
                // The address of a catalogue location another session has open is its to write.
                corvane::RefuseAddressOfHeldLocation(Data(), e.address->AddressDetailID);
                e.address->Write(e.owner, e.contact);
            }
            // A location at a new address written here names it by its stored identifier (a
            // figure takes it as it saves its links).
            for (const auto& u : *Ubicaciones())
                if (u->AddressDetailID < 0 && u->HasDomicilio() && u->Domicilio()->AddressDetailID > 0)
                    u->AddressDetailID = u->Domicilio()->AddressDetailID;
        }))
        return false;
    auto removed = [](const auto& companion) {
        return corvane::GuardedRun("CartaPorte.Save", [&] { companion->DeleteRemoved(); });
    };
    auto goods = Mercancias();
    if (!Ubicaciones()->Save(TransportID) || !removed(UbicacionesDeleted()) || !goods->Save(TransportID) ||
        !removed(MercanciasDeleted()) || !FigurasTransporte()->Save(TransportID) || !removed(FigurasTransporteDeleted()))
        return false;
    // All four modes, whatever the flags; one set to nothing is the "object not set" error.
    bool modes = false;
    if (!corvane::GuardedRun("CartaPorte.Save", [&] {
            modes = Required(goods->Autotransporte()).Save(TransportID) &&
                    Required(goods->TransporteMaritimo()).Save(TransportID) &&
                    Required(goods->TransporteAereo()).Save(TransportID) &&
                    Required(goods->TransporteFerroviario()).Save(TransportID);
        }))
        return false;
    if (!modes) return false;
    return corvane::GuardedRun("CartaPorte.Save", [&] { tx.Commit(); });
}

}  // namespace transport
