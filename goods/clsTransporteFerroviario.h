#pragma once
// Rail transport of a waybill: its docTransportTransporteFerroviario row, its rights of
// way (docTransportTransporteFerroviarioDerechoDePaso) and its cars.
#include <memory>

#include "ModeRow.h"
#include "StoredCollection.h"
#include "clsCarro.h"

namespace transport {

class clsDerechoDePaso : public StoredEntity<clsDerechoDePaso> {
public:
    QString TipoDerechoDePaso;        // SAT key (list "CartaPorte_DerechosDePaso")
    double KilometrajePagado = 0;
    int32_t TipoDerechoDePasoID = 0;  // the list entry's ItemData; found again on load

    static QString Table() { return QStringLiteral("docTransportTransporteFerroviarioDerechoDePaso"); }
    static QString KeyColumn() { return QStringLiteral("TransportTransporteFerroviarioDerechoDePasoID"); }
    static QString ParentColumn() { return QStringLiteral("TransportID"); }
    static QString LoadTitle() { return QStringLiteral("DerechoDePasos.Load"); }
    static QString SaveTitle() { return QStringLiteral("DerechoDePaso.Save"); }
    static const Fields<clsDerechoDePaso>& FieldList();
    void ReadExtra(corvane::Recordset& rs);
};

using clsDerechosDePaso = StoredCollection<clsDerechoDePaso>;

class clsTransporteFerroviario : public corvane::Object {
public:
    clsTransporteFerroviario();

    QString TipoDeServicio;  // SAT key (list "CartaPorte_TipoDeServicio")
    QString TipoDeTrafico;   // SAT key (list "CartaPorte_TipoDeTrafico")
    QString NombreAseg;
    QString NumPolizaSeguro;

    std::shared_ptr<clsCarros> Carros() const { return ensure(carros_); }
    std::shared_ptr<clsCarros> CarrosDeleted() const { return ensure(carrosDeleted_); }
    std::shared_ptr<clsDerechosDePaso> DerechosDePaso() const { return ensure(derechos_); }
    std::shared_ptr<clsDerechosDePaso> DerechosDePasoDeleted() const { return ensure(derechosDeleted_); }
    void SetCarros(std::shared_ptr<clsCarros> c) { carros_ = std::move(c); }
    void SetCarrosDeleted(std::shared_ptr<clsCarros> c) { carrosDeleted_ = std::move(c); }
    void SetDerechosDePaso(std::shared_ptr<clsDerechosDePaso> d) { derechos_ = std::move(d); }
    void SetDerechosDePasoDeleted(std::shared_ptr<clsDerechosDePaso> d) { derechosDeleted_ = std::move(d); }

    // The rail row, the cars (with their containers), the removed cars (and their
    // containers), the rights of way and the removed ones; stops at the first failure
    // (after its box) and returns false.
    bool Save(int32_t& TransportID) const;

    static QString Table() { return QStringLiteral("docTransportTransporteFerroviario"); }
    static const Fields<clsTransporteFerroviario>& FieldList();
    UnreadColumns Unread;  // stored values of the row that did not convert on load
    void LoadFrom(corvane::Recordset& rs) { ReadModeFields(*this, rs); }
    bool LoadRow(int32_t TransportID) { return LoadModeRow(*this, TransportID); }

private:
    template <class C>
    static std::shared_ptr<C> ensure(std::shared_ptr<C>& c) {
        if (!c) c = std::make_shared<C>();
        return c;
    }
    mutable std::shared_ptr<clsDerechosDePaso> derechos_, derechosDeleted_;
    mutable std::shared_ptr<clsCarros> carros_, carrosDeleted_;
};

}  // namespace transport
