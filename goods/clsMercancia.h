#pragma once
// One goods line of a waybill (a docTransportMercancia row) with its weight detail and
// its customs documents, identification guides and quantities carried.
#include <memory>

#include "StoredCollection.h"
#include "clsCantidadTransporta.h"
#include "clsDetalleMercancia.h"
#include "clsGuiaIdentificacion.h"
#include "clsPedimento.h"

namespace transport {

// What the SAT's list of product keys says of a key's goods (its hazardous-material flag):
// never hazardous ("0"), possibly ("0,1": the line says which), always ("1": the line must
// say "Sí"), or nothing, for a key the list does not cover (the line's word counts).
enum class PeligroClave { Nunca, Puede, Siempre, SinDato };
PeligroClave PeligroDeBandera(const QString& bandera);

class clsMercancia : public StoredEntity<clsMercancia> {
public:
    clsMercancia();

    QString BienesTransp;  // SAT product key ("Clave Producto" in the goods grid)
    QString Descripcion;
    double Cantidad = 0;
    QString ClaveUnidad;   // SAT unit key
    QString Unidad;
    QString Dimensiones;   // length/height/width and unit, as the complement carries them
    QString DimensionUnidad;
    double DimensionLongitud = 0;
    double DimensionAltura = 0;
    double DimensionAnchura = 0;
    QString MaterialPeligroso;  // "Sí", "No" or empty
    QString CveMaterialPeligroso;
    QString Embalaje;
    QString DescripEmbalaje;
    double PesoEnKg = 0;
    double ValorMercancia = 0;
    QString Moneda;
    QString FraccionArancelaria;
    QString UUIDComercioExt;
    QString ProductKey;    // the host product's code (column "Productkey")
    QString ClaveSTCC;
    int32_t ProductID = 0; // host product (orgProduct); 0 for none
    // Whether the weight was stated since the line was read or last saved: a new line's
    // (a window's, a file's), or one the clerk typed into a stored line. Only such a weight
    // can give the product a new unit weight; a weight worked out from a new quantity, or
    // the one read back, says nothing new of the product. Not stored.
    bool PesoDado = true;
    // The same for the hazard mark with its key and packaging: stated since the line was read
    // or last saved (a new line's, or changed in the goods dialog). Only then may the product
    // take them: a line read back may carry a mark the product has since been given another.
    // Not stored.
    bool MarcaDada = true;

    // The detail is not made again once set to nothing; the lists are, empty, on first read.
    std::shared_ptr<clsDetalleMercancia> DetalleMercancia() const { return detalle_; }
    void SetDetalleMercancia(std::shared_ptr<clsDetalleMercancia> d) { detalle_ = std::move(d); }
    std::shared_ptr<clsPedimentos> Pedimentos() const { return ensure(pedimentos_); }
    std::shared_ptr<clsPedimentos> PedimentosDeleted() const { return ensure(pedimentosDeleted_); }
    std::shared_ptr<clsGuiasIdentificacion> GuiasIdentificacion() const { return ensure(guias_); }
    std::shared_ptr<clsGuiasIdentificacion> GuiasIdentificacionDeleted() const { return ensure(guiasDeleted_); }
    std::shared_ptr<clsCantidadesTransporta> CantidadesTransporta() const { return ensure(cantidades_); }
    std::shared_ptr<clsCantidadesTransporta> CantidadesTransportaDeleted() const { return ensure(cantidadesDeleted_); }
    void SetPedimentos(std::shared_ptr<clsPedimentos> c) { pedimentos_ = std::move(c); }
    void SetPedimentosDeleted(std::shared_ptr<clsPedimentos> c) { pedimentosDeleted_ = std::move(c); }
    void SetGuiasIdentificacion(std::shared_ptr<clsGuiasIdentificacion> c) { guias_ = std::move(c); }
    void SetGuiasIdentificacionDeleted(std::shared_ptr<clsGuiasIdentificacion> c) { guiasDeleted_ = std::move(c); }
    void SetCantidadesTransporta(std::shared_ptr<clsCantidadesTransporta> c) { cantidades_ = std::move(c); }
    void SetCantidadesTransportaDeleted(std::shared_ptr<clsCantidadesTransporta> c) { cantidadesDeleted_ = std::move(c); }

    // Whether the SAT catalogue marks BienesTransp as hazardous ("1" or "0,1").
    bool DefinirMaterialPeligroso() const;

    // The detail, or the "object not set" error when it was set to nothing.
    clsDetalleMercancia& Detalle() const;

    // Stored-entity description (table, columns, titles) and its hooks.
    static QString Table() { return QStringLiteral("docTransportMercancia"); }
    static QString KeyColumn() { return QStringLiteral("TransportMercanciaID"); }
    static QString ParentColumn() { return QStringLiteral("TransportID"); }
    static QString LoadTitle() { return QStringLiteral("Mercancias.Load"); }
    static QString SaveTitle() { return QStringLiteral("Mercancia.Save"); }
    static const Fields<clsMercancia>& FieldList();
    static std::vector<std::pair<QString, QString>> ChildTables();
    // The weight and mark read back are no new ones.
    void ReadExtra(corvane::Recordset&) { PesoDado = MarcaDada = false; }
    void BeforeSave();    // ties the line to a host product
    static void LoadChildrenOf(std::vector<std::shared_ptr<clsMercancia>>& lines);  // their lists, together
    bool SaveChildren();

    // Copies the value fields (not the identifiers, not the lists) from another line.
    void CopyValuesFrom(const clsMercancia& other);

private:
    template <class C>
    static std::shared_ptr<C> ensure(std::shared_ptr<C>& c) {
        if (!c) c = std::make_shared<C>();
        return c;
    }
    std::shared_ptr<clsDetalleMercancia> detalle_;
    // Made again, empty, when read after being set to nothing.
    mutable std::shared_ptr<clsPedimentos> pedimentos_, pedimentosDeleted_;
    mutable std::shared_ptr<clsGuiasIdentificacion> guias_, guiasDeleted_;
    mutable std::shared_ptr<clsCantidadesTransporta> cantidades_, cantidadesDeleted_;
};

// The one reading of a goods line's column from what the clerk typed, whichever window
// holds the box or cell (the goods grid finds it by the line's type, the goods dialog calls
// it for each box): a number by its SAT field's rule, a text as the SAT's type of the
// attribute it feeds reads it (the product key is the concept's NoIdentificacion, the
// measures' unit ends Dimensiones). A text the type refuses fails with error 13 naming
// `caption`; a value that is no text is taken as it is.
corvane::Variant TypedCell(const clsMercancia& line, const QString& key, const QString& caption,
                           const corvane::Variant& typed);

}  // namespace transport
