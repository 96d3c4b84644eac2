#include "clsCartaPorte.h"

#include "BoxService.h"
#include "ModuleEngine.h"
#include "clsDocument.h"

namespace transport {

using corvane::Variant;

clsCartaPorte::clsCartaPorte()
    : figuras_(std::make_shared<clsFigurasTransporte>()),
      figurasDeleted_(std::make_shared<clsFigurasTransporte>()),
      mercancias_(std::make_shared<clsMercancias>()),
      mercanciasDeleted_(std::make_shared<clsMercancias>()),
      ubicaciones_(std::make_shared<clsUbicaciones>()),
      ubicacionesDeleted_(std::make_shared<clsUbicaciones>()) {}

clsCartaPorte::~clsCartaPorte() = default;

std::shared_ptr<clsErrores> clsCartaPorte::Errores() { return ensure(errores_); }
std::shared_ptr<clsDocument> clsCartaPorte::Document() { return ensure(document_); }
void clsCartaPorte::SetDocument(std::shared_ptr<clsDocument> d) { document_ = std::move(d); }

QString clsCartaPorte::TotalDistRec() const {
    if (!Autotransporte && !TransporteFerroviario) return "0.00";
    double sum = 0;
    if (ubicaciones_)
        for (const auto& u : *ubicaciones_)
            if (u->TipoUbicacion == QLatin1String("Destino")) sum += u->DistanciaRecorrida;
    return corvane::Format(Variant(sum), "0.00");
}

namespace {
QString countryCode(int32_t countryId) {
    return Data().Dlookup("ISO3", "engRefcountry", "CountryID=" + QString::number(countryId)).text();
}
}  // namespace

void clsCartaPorte::loadHeader(int32_t id) {
    corvane::CorvaneLib& engine = *Engine();
    corvane::DataLayer& dl = Data();
    corvane::RecordsetPtr rs = dl.GetRecordset("SELECT * FROM docTransport WHERE TransportID=" + QString::number(id));
    if (!rs->Eof()) {
        const Variant intl = rs->Value("TranspInternac");
        TranspInternac = !intl.isNull() && engine.getValue(intl).toDouble() == 0 ? "No" : "Sí";
        EntradaSalidaMerc = rs->Value("EntradaSalidaMerc").text();
        PaisOrigenDestinoID = engine.getValue(rs->Value("PaisOrigenDestinoID")).toLong();
        PaisOrigenDestino = rs->Value("PaisOrigenDestino").text();
        if (PaisOrigenDestino.isEmpty() && PaisOrigenDestinoID > 0) PaisOrigenDestino = countryCode(PaisOrigenDestinoID);
        ViaEntradaSalida = corvane::Format(Variant(rs->Value("ViaEntradaSalida").text()), "00");
        Mercancias()->UnidadPeso = rs->Value("MercanciasUnidadPeso").text();
        Mercancias()->CargoPorTasacion = engine.getValue(rs->Value("MercanciasCargoPorTasacion")).toDouble();
        auto flag = [&](const char* column) { return engine.getValue(rs->Value(column)).toDouble() != 0; };
        Autotransporte = flag("ViaTranspNacAutotransporte");
        TransporteMaritimo = flag("ViaTranspNacMaritimo");
        TransporteAereo = flag("ViaTranspNacAereo");
        TransporteFerroviario = flag("ViaTranspNacFerroviario");
        DocumentID = engine.getValue(rs->Value("DocumentID")).toLong();
    }
    dl.Dispose(rs);
    auto goods = Mercancias();
    if (Autotransporte) goods->Autotransporte()->LoadRow(id);
    if (TransporteMaritimo) goods->TransporteMaritimo()->LoadRow(id);
    if (TransporteAereo) goods->TransporteAereo()->LoadRow(id);
    if (TransporteFerroviario) goods->TransporteFerroviario()->LoadRow(id);
}

void clsCartaPorte::Load(int32_t id) {
    corvane::GuardedRun("CartaPorte.Load", [&] {
        loadHeader(id);
        // Each list shows and handles its own failures; the next one still loads.
        Ubicaciones()->Load(id);
        Mercancias()->Load(id);
        FigurasTransporte()->Load(id);
    });
}

void clsCartaPorte::writeHeader() {
    corvane::DataLayer& dl = Data();
    corvane::RecordsetPtr rs = dl.GetRecordset("SELECT * FROM docTransport WHERE TransportID=" + QString::number(TransportID), false);
    const QString now = corvane::DateToSql(QDateTime::currentDateTime());
    if (rs->Eof()) {
        rs->AddNew();
        rs->Fields("CreatedOn") = Variant(now);
        rs->Fields("CreatedBy") = Variant(int32_t(Engine()->UserID()));
    }
    rs->Fields("TransportDate") = Fecha == Variant::zeroDate() ? Variant(now) : Variant(corvane::DateToSql(Fecha));
    rs->Fields("TransportDescription") = Descripcion.isEmpty() ? Variant::Null() : Variant(Descripcion);
    const bool international = TranspInternac != QLatin1String("No");
    rs->Fields("TranspInternac") = Variant(int32_t(international ? 1 : 0));
    if (international) {
        rs->Fields("EntradaSalidaMerc") = Variant(EntradaSalidaMerc);
        rs->Fields("PaisOrigenDestinoID") = Variant(PaisOrigenDestinoID);
        if (PaisOrigenDestino.isEmpty() && PaisOrigenDestinoID > 0) PaisOrigenDestino = countryCode(PaisOrigenDestinoID);
        rs->Fields("PaisOrigenDestino") = Variant(PaisOrigenDestino);
        if (!ViaEntradaSalida.isEmpty()) rs->Fields("ViaEntradaSalida") = Variant(corvane::Format(Variant(ViaEntradaSalida), "00"));
    } else {
        rs->Fields("EntradaSalidaMerc") = Variant::Null();
        rs->Fields("PaisOrigenDestino") = Variant::Null();
        rs->Fields("ViaEntradaSalida") = Variant::Null();
        rs->Fields("PaisOrigenDestinoID") = Variant(PaisOrigenDestinoID);
    }
    auto goods = Mercancias();
    rs->Fields("TotalDistRec") = Variant(TotalDistRec());
    rs->Fields("MercanciasUnidadPeso") = Variant(goods->UnidadPeso);
    rs->Fields("MercanciasCargoPorTasacion") = Variant(goods->CargoPorTasacion);
    rs->Fields("MercanciasPesoBrutoTotal") = Variant(goods->PesoBrutoTotal(TransporteMaritimo));
    rs->Fields("MercanciasPesoNetoTotal") = Variant(goods->PesoNetoTotal(TransporteMaritimo, TransporteFerroviario));
    rs->Fields("MercanciasNumTotalMercancias") = Variant(goods->NumTotalMercancias());
    rs->Fields("ViaTranspNacAutotransporte") = Variant(int32_t(Autotransporte ? 1 : 0));
    rs->Fields("ViaTranspNacMaritimo") = Variant(int32_t(TransporteMaritimo ? 1 : 0));
    rs->Fields("ViaTranspNacAereo") = Variant(int32_t(TransporteAereo ? 1 : 0));
    rs->Fields("ViaTranspNacFerroviario") = Variant(int32_t(TransporteFerroviario ? 1 : 0));
    rs->Fields("DocumentID") = Variant(DocumentID);
    rs->Fields("XMLComplemento") = Variant(GetXML(false));
    rs->Update();
    TransportID = rs->Value("TransportID").toLong();
    dl.Dispose(rs);
}

namespace {

// The identifiers and host links a save writes into the tree. A save that rolls back must
// put them back: the database may hand the same numbers to other rows afterwards, and a
// later save would then overwrite those rows or link to someone else's records.
class SavedIds {
public:
    void add(int32_t& field) { fields_.push_back({&field, field}); }
    template <class C>
    void addIds(const C& list) {
        for (const auto& item : list) add(item->ID);
    }
    void restore() {
        for (auto& [field, value] : fields_) *field = value;
    }

private:
    std::vector<std::pair<int32_t*, int32_t>> fields_;
};

}  // namespace

bool clsCartaPorte::Save() {
    const int32_t before = TransportID;
    SavedIds ids;
    for (const auto& u : *Ubicaciones()) {
        ids.add(u->ID);
        ids.add(u->AddressDetailID);
        ids.add(u->BusinessEntityID);
    }
    for (const auto& m : *Mercancias()) {
        ids.add(m->ID);
        ids.add(m->ProductID);
        ids.addIds(*m->Pedimentos());
        ids.addIds(*m->GuiasIdentificacion());
        ids.addIds(*m->CantidadesTransporta());
    }
    for (const auto& f : *FigurasTransporte()) {
        ids.add(f->ID);
        ids.add(f->ContactID);
        ids.add(f->BusinessEntityID);
        ids.add(f->AddressDetailID);
        ids.add(f->Domicilio()->AddressDetailID);
        ids.addIds(*f->PartesTransporte());
    }
    ids.addIds(*Mercancias()->TransporteMaritimo()->Contenedores());
    for (const auto& car : *Mercancias()->TransporteFerroviario()->Carros()) {
        ids.add(car->ID);
        ids.addIds(*car->CarroContenedores());
    }
    ids.addIds(*Mercancias()->TransporteFerroviario()->DerechosDePaso());
    auto run = [this, before](corvane::DataLayer& dl) -> bool {
        corvane::TransactionScope tx(dl);
        if (!corvane::GuardedRun("CartaPorte.Save", [&] { writeHeader(); })) return false;
        auto removed = [](const auto& companion) {
            return corvane::GuardedRun("CartaPorte.Save", [&] { companion->DeleteRemoved(); });
        };
        auto goods = Mercancias();
        const bool children = Ubicaciones()->Save(TransportID) && removed(UbicacionesDeleted()) &&
                              goods->Save(TransportID) && removed(MercanciasDeleted()) &&
                              FigurasTransporte()->Save(TransportID) && removed(FigurasTransporteDeleted()) &&
                              goods->Autotransporte()->Save(TransportID) &&
                              goods->TransporteMaritimo()->Save(TransportID) &&
                              goods->TransporteAereo()->Save(TransportID) &&
                              goods->TransporteFerroviario()->Save(TransportID);
        if (!children) return false;
        return corvane::GuardedRun("CartaPorte.Save", [&] { tx.Commit(); });
    };
    bool ok = false;
    corvane::GuardedRun("CartaPorte.Save", [&] { ok = run(Data()); });
    // Nothing of this save was kept: the document is as it was before it.
    if (!ok) {
        TransportID = before;
        ids.restore();
    }
    return ok;
}

void clsCartaPorte::ResetData() {
    corvane::GuardedRun("ResetData", [&] {
        DocumentID = 0;
        Ubicaciones()->CloneToNewItems();
        auto goods = Mercancias();
        goods->CloneToNewItems();
        for (const auto& m : *goods) {
            for (const auto& p : *m->Pedimentos()) p->ID = 0;
            for (const auto& c : *m->CantidadesTransporta()) c->ID = 0;
            for (const auto& g : *m->GuiasIdentificacion()) g->ID = 0;
        }
        auto figures = FigurasTransporte();
        figures->CloneToNewItems();
        for (const auto& f : *figures)
            for (const auto& p : *f->PartesTransporte()) p->ID = 0;
        for (const auto& c : *goods->TransporteMaritimo()->Contenedores()) c->ID = 0;
        auto rail = goods->TransporteFerroviario();
        for (const auto& car : *rail->Carros()) {
            car->ID = 0;
            for (const auto& c : *car->CarroContenedores()) c->ID = 0;
        }
        for (const auto& d : *rail->DerechosDePaso()) d->ID = 0;
    });
}

}  // namespace transport
