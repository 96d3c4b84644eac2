#include "clsCartaPorte.h"

#include <algorithm>
#include <cctype>

#include "BoxService.h"
#include "StampedAddresses.h"
#include "XmlDom.h"
#include "ExactDecimals.h"
#include "InputRules.h"
#include "ModuleEngine.h"
#include "RowRules.h"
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

namespace {

// An item's identifier and the values its row is written with, closed by a separator.
template <class T>
void appendStored(QString& out, const T& item) {
    out += QString::number(item.ID) + QLatin1Char(':');
    ColumnValues values;
    CollectRow(item, T::FieldList(), values);
    for (const auto& [column, value] : values) out += value.text() + QChar(0x1f);
    out += QChar(0x1e);
}

template <class C>
void appendList(QString& out, const std::shared_ptr<C>& list, bool removed) {
    for (const auto& item : *list) {
        if (removed) out += QString::number(item->ID) + QChar(0x1e);
        else appendStored(out, *item);
    }
    out += QChar(0x1d);
}

}  // namespace

QString clsCartaPorte::GoodsState() {
    QString out;
    const auto goods = Mercancias();
    for (const auto& line : *goods) {
        appendStored(out, *line);
        appendList(out, line->Pedimentos(), false);
        appendList(out, line->PedimentosDeleted(), true);
        appendList(out, line->GuiasIdentificacion(), false);
        appendList(out, line->GuiasIdentificacionDeleted(), true);
        appendList(out, line->CantidadesTransporta(), false);
        appendList(out, line->CantidadesTransportaDeleted(), true);
    }
    out += QChar(0x1c);
    for (const auto& line : *MercanciasDeleted()) out += QString::number(line->ID) + QChar(0x1e);
    return out;
}

QString clsCartaPorte::TotalDistRec() const {
    if (!Autotransporte && !TransporteFerroviario) return "0.00";
    std::vector<double> distances;
    int decimals = 2;  // those of the most precise distance, two at least: the SAT asks the sum of them
    if (ubicaciones_)
        for (const auto& u : *ubicaciones_)
            if (u->TipoUbicacion == QLatin1String("Destino")) {
                distances.push_back(u->DistanciaRecorrida);
                decimals = std::max(decimals, corvane::WrittenDecimals(u->DistanciaRecorrida));
            }
    // Summed in decimal: a double's sum of distances drifts in its last digits.
    return corvane::Format(Variant(corvane::DecimalSum(distances, decimals)),
                           QStringLiteral("0.") + QString(decimals, QLatin1Char('0')));
}

namespace {
QString countryCode(int32_t countryId) {
    return Data().Dlookup("ISO3", "engRefcountry", "CountryID=?", {Variant(countryId)}).text();
}
}  // namespace

void clsCartaPorte::loadHeader(int32_t id) {
    corvane::CorvaneLib& engine = *Engine();
    corvane::DataLayer& dl = Data();
    corvane::RecordsetPtr rs = dl.GetRecordset("SELECT * FROM docTransport WHERE TransportID=?", true, {Variant(id)});
    if (!rs->Eof()) {
        // The stored date, which a save writes back as it is; none stays none.
        QDateTime stored;
        Fecha = corvane::ParseDate(rs->Value("TransportDate").text(), &stored) ? stored : Variant::zeroDate();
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
        ComplementoTimbrado = rs->Value("XMLComplemento").text().toUtf8();
    }
    dl.Dispose(rs);
    // What a stamped waybill states is what it stamped; one not stamped writes its rows.
    if (!corvane::DocumentStamped(dl, DocumentID)) ComplementoTimbrado.clear();
    // A mode object set to nothing stops the load with the "object not set" error.
    auto goods = Mercancias();
    if (Autotransporte) Required(goods->Autotransporte()).LoadRow(id);
    if (TransporteMaritimo) Required(goods->TransporteMaritimo()).LoadRow(id);
    if (TransporteAereo) Required(goods->TransporteAereo()).LoadRow(id);
    if (TransporteFerroviario) Required(goods->TransporteFerroviario()).LoadRow(id);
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

namespace {

// What a stamped complement states of the values the header row keeps beside it (its total
// distance as written, its goods' totals); Null where it states none or is no complement.
struct StatedTotals {
    Variant distancia = Variant::Null(), bruto = Variant::Null(), neto = Variant::Null(), numero = Variant::Null();
};

// Where the start tag of the first element of that local name begins, whatever its prefix;
// -1 when there is none. (Only its start tag is read: a large complement is never parsed
// whole for it.)
qsizetype startOf(const QByteArray& t, QByteArrayView local) {
    const auto nameChar = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-' || c == '.'; };
    for (qsizetype i = t.indexOf(local); i >= 0; i = t.indexOf(local, i + 1)) {
        const qsizetype after = i + local.size();
        if (after >= t.size() || nameChar(t[after]) || t[after] == ':') continue;
        qsizetype j = i - 1;
        if (j >= 0 && t[j] == ':') {
            --j;
            while (j >= 0 && nameChar(t[j])) --j;
        }
        if (j >= 0 && t[j] == '<') return j;
    }
    return -1;
}

StatedTotals statedTotals(const QByteArray& complement) {
    StatedTotals t;
    if (complement.isEmpty()) return t;
    if (const auto root = corvane::XmlDocument::StartTagElement(complement, complement.indexOf('<')))
        t.distancia = root->getAttribute(QStringLiteral("TotalDistRec"));
    if (const auto goods = corvane::XmlDocument::StartTagElement(complement, startOf(complement, "Mercancias"))) {
        t.bruto = goods->getAttribute(QStringLiteral("PesoBrutoTotal"));
        t.neto = goods->getAttribute(QStringLiteral("PesoNetoTotal"));
        t.numero = goods->getAttribute(QStringLiteral("NumTotalMercancias"));
    }
    return t;
}

// The number a complement states, else the one worked out.
double statedOr(const Variant& stated, double worked) {
    double d = 0;
    return !stated.isNull() && corvane::ParseNumber(stated.text().trimmed(), &d) ? d : worked;
}

}  // namespace

void clsCartaPorte::writeHeader() {
    corvane::DataLayer& dl = Data();
    corvane::RecordsetPtr rs = dl.GetRecordset("SELECT * FROM docTransport WHERE TransportID=" + QString::number(TransportID), false);
    const QString now = corvane::DateToSql(corvane::CivilNow());
    if (rs->Eof()) {
        rs->AddNew();
        rs->Fields("CreatedOn") = Variant(now);
        rs->Fields("CreatedBy") = Variant(int32_t(Engine()->UserID()));
    }
    // A waybill without a date (one migrated so) keeps none: the time of a save is no date of it.
    rs->Fields("TransportDate") =
        !Fecha.isValid() || Fecha == Variant::zeroDate() ? Variant::Null() : Variant(corvane::DateToSql(Fecha));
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
    // A stamped waybill's totals are those it stamped (a file may state a total its lines do
    // not sum to); the others' are worked out from the lines.
    const StatedTotals stated = statedTotals(ComplementoTimbrado);
    rs->Fields("TotalDistRec") = Variant(stated.distancia.isNull() ? TotalDistRec() : stated.distancia.text().trimmed());
    rs->Fields("MercanciasUnidadPeso") = Variant(goods->UnidadPeso);
    rs->Fields("MercanciasCargoPorTasacion") = Variant(goods->CargoPorTasacion);
    // The totals in the unit stored beside them.
    rs->Fields("MercanciasPesoBrutoTotal") = Variant(statedOr(stated.bruto, goods->PesoBrutoTotal(TransporteMaritimo)));
    rs->Fields("MercanciasPesoNetoTotal") =
        Variant(statedOr(stated.neto, goods->PesoNetoTotal(TransporteMaritimo, TransporteFerroviario)));
    rs->Fields("MercanciasNumTotalMercancias") =
        Variant(int32_t(statedOr(stated.numero, goods->NumTotalMercancias())));
    rs->Fields("ViaTranspNacAutotransporte") = Variant(int32_t(Autotransporte ? 1 : 0));
    rs->Fields("ViaTranspNacMaritimo") = Variant(int32_t(TransporteMaritimo ? 1 : 0));
    rs->Fields("ViaTranspNacAereo") = Variant(int32_t(TransporteAereo ? 1 : 0));
    rs->Fields("ViaTranspNacFerroviario") = Variant(int32_t(TransporteFerroviario ? 1 : 0));
    rs->Fields("DocumentID") = Variant(DocumentID);
    // The complement kept from the pass that checked this very state, else written now (a
    // stamped waybill's is the one it stamped, whatever was kept).
    QByteArray complemento = std::move(kept_.text);
    kept_ = {};
    if (complemento.isEmpty() || !ComplementoTimbrado.isEmpty()) complemento = GetXMLUtf8(false);
    rs->Fields("XMLComplemento") = Variant::Utf8(std::move(complemento));
    rs->Update();
    TransportID = rs->Value("TransportID").toLong();
    dl.Dispose(rs);
}

void clsCartaPorte::KeepComplementForSave(QByteArray written) {
    // Held as long as the waybill waits for its save: no spare room of the writer's buffer.
    written.squeeze();
    kept_.text = std::move(written);
}

bool clsCartaPorte::AddressSuppressed(int32_t AddressDetailID) {
    if (AddressDetailID <= 0) return false;
    const Variant deleted =
        Data().ExecuteScalar("SELECT DeletedOn FROM orgAddressDetail WHERE AddressDetailID=?", {Variant(AddressDetailID)});
    return !deleted.isNull() && !deleted.isEmpty() && !deleted.text().isEmpty();
}

void clsCartaPorte::ResetData() {
    corvane::GuardedRun("ResetData", [&] {
        DocumentID = 0;
        ComplementoTimbrado.clear();  // the copy states what its rows say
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
        for (const auto& c : *Required(goods->TransporteMaritimo()).Contenedores()) c->ID = 0;
        const clsTransporteFerroviario& rail = Required(goods->TransporteFerroviario());
        for (const auto& car : *rail.Carros()) {
            car->ID = 0;
            for (const auto& c : *car->CarroContenedores()) c->ID = 0;
        }
        for (const auto& d : *rail.DerechosDePaso()) d->ID = 0;
        // A stamped waybill names its own copies of its addresses: the copy names the rows they
        // were made of, as they are now. One its owner suppressed since cannot be named by a new
        // waybill: the copy states what the clerk sees (the stamped copy's address) in a row of
        // its own, an edit of the waybill written with its save (and shown by its dialogs).
        corvane::DataLayer& dl = Data();
        int32_t next = 0;
        auto ownRow = [&](const clsDomicilio& shown, int32_t live) {
            auto d = std::make_shared<clsDomicilio>(shown);
            d->AddressDetailID = --next;
            d->RowVersion = 0;
            d->DeletedOn = Variant::zeroDate();
            d->DeletedBy = 0;
            // Named as its owner listed the suppressed one.
            if (d->Nombre.isEmpty())
                d->Nombre = dl.ExecuteScalar("SELECT AddressName FROM orgAddress WHERE AddressDetailID=? ORDER BY "
                                             "CASE WHEN DeletedOn IS NULL THEN 0 ELSE 1 END, AddressID",
                                             {Variant(live)})
                                .text();
            return d;
        };
        for (const auto& u : *Ubicaciones())
            if (const int32_t live = corvane::StampedAddresses::LiveAddressOf(dl, u->AddressDetailID);
                live != u->AddressDetailID) {
                if (AddressSuppressed(live)) {
                    auto d = ownRow(*u->Domicilio(), live);
                    u->SetDomicilio(d);
                    u->AddressDetailID = d->AddressDetailID;
                    AddressEdits.push_back({u->BusinessEntityID, 0, d});
                    continue;
                }
                u->AddressDetailID = live;
                u->SetDomicilio(nullptr);
                u->LoadChildren();
            }
        for (const auto& f : *figures)
            if (const int32_t live = corvane::StampedAddresses::LiveAddressOf(dl, f->AddressDetailID);
                live != f->AddressDetailID) {
                if (AddressSuppressed(live)) {
                    auto d = ownRow(*f->Domicilio(), live);
                    f->SetDomicilio(d);
                    if (f->BusinessEntityID > 0 || f->ContactID > 0) {
                        f->AddressDetailID = d->AddressDetailID;
                        AddressEdits.push_back({f->BusinessEntityID, f->ContactID, d});
                    } else {
                        // A figure without its host record makes one with this address.
                        f->AddressDetailID = 0;
                        d->AddressDetailID = 0;
                    }
                    continue;
                }
                f->AddressDetailID = live;
                f->SetDomicilio(nullptr);
                f->LoadDomicilio();
            }
    });
}

}  // namespace transport
