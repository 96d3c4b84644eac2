#pragma once
// Rail cars of a waybill (docTransportTransporteFerroviarioCarro) and the containers on
// each car (docTransportTransporteFerroviarioCarroContenedor).
#include <memory>

#include "StoredCollection.h"

namespace transport {

class clsCarroContenedor : public StoredEntity<clsCarroContenedor> {
public:
    QString TipoContenedor;        // SAT key (list "CartaPorte_Contenedor")
    int32_t TipoContenedorID = 0;  // the list entry's ItemData; found again on load
    double PesoContenedorVacio = 0;  // kilograms
    double PesoNetoMercancia = 0;    // kilograms

    static QString Table() { return QStringLiteral("docTransportTransporteFerroviarioCarroContenedor"); }
    static QString KeyColumn() { return QStringLiteral("TransportTransporteFerroviarioCarroContenedorID"); }
    static QString ParentColumn() { return QStringLiteral("TransportTransporteFerroviarioCarroID"); }
    static QString LoadTitle() { return QStringLiteral("CarroContenedores.Load"); }
    static QString SaveTitle() { return QStringLiteral("CarroContenedor.Save"); }
    static const Fields<clsCarroContenedor>& FieldList();
    void ReadExtra(corvane::Recordset& rs);
};

using clsCarroContenedores = StoredCollection<clsCarroContenedor>;

class clsCarro : public StoredEntity<clsCarro> {
public:
    clsCarro();

    QString TipoCarro;        // SAT key (list "CartaPorte_TipoCarro")
    QString MatriculaCarro;
    QString GuiaCarro;
    int32_t TipoCarroID = 0;  // the list entry's ItemData; found again on load

    // Net load in tonnes: the containers' net kilograms / 1000 when the car has any,
    // otherwise the value typed for the car (0 when none). The typed value is kept apart
    // from the derived one, so a car whose containers are all removed never reports the
    // tonnes its containers had.
    double ToneladasNetasCarro() const;
    void SetToneladasNetasCarro(double t) { toneladasTecleadas_ = t; }
    // The same net load in kilograms: the containers' own kilograms when the car has any
    // (no round trip through tonnes), otherwise the typed tonnes * 1000.
    double KilogramosNetosCarro() const;

    std::shared_ptr<clsCarroContenedores> CarroContenedores() const {
        if (!contenedores_) contenedores_ = std::make_shared<clsCarroContenedores>();
        return contenedores_;
    }
    std::shared_ptr<clsCarroContenedores> CarroContenedoresDeleted() const {
        if (!contenedoresDeleted_) contenedoresDeleted_ = std::make_shared<clsCarroContenedores>();
        return contenedoresDeleted_;
    }
    void SetCarroContenedores(std::shared_ptr<clsCarroContenedores> c) { contenedores_ = std::move(c); }
    void SetCarroContenedoresDeleted(std::shared_ptr<clsCarroContenedores> c) { contenedoresDeleted_ = std::move(c); }

    static QString Table() { return QStringLiteral("docTransportTransporteFerroviarioCarro"); }
    static QString KeyColumn() { return QStringLiteral("TransportTransporteFerroviarioCarroID"); }
    static QString ParentColumn() { return QStringLiteral("TransportID"); }
    static QString LoadTitle() { return QStringLiteral("Carros.Load"); }
    static QString SaveTitle() { return QStringLiteral("Carro.Save"); }
    static const Fields<clsCarro>& FieldList();
    static std::vector<std::pair<QString, QString>> ChildTables() {
        return {{clsCarroContenedor::Table(), clsCarroContenedor::ParentColumn()}};
    }
    void ReadExtra(corvane::Recordset& rs);
    // The stored tonnes were typed only when the car has no containers; otherwise they
    // were derived from them and are no value of the car's own.
    void LoadChildren();
    bool SaveChildren();

private:
    double toneladasTecleadas_ = 0;
    mutable std::shared_ptr<clsCarroContenedores> contenedores_;
    mutable std::shared_ptr<clsCarroContenedores> contenedoresDeleted_;
};

using clsCarros = StoredCollection<clsCarro>;

}  // namespace transport
