#pragma once
// One postal address in the form the Carta Porte complement needs: street and numbers,
// colonia, locality, municipality and state with their SAT codes, country and postal
// code, and the name under which its owner lists it. Kept in the host rows
// orgAddressDetail (the address) and orgAddress (the owner's link to it).
#include <QDateTime>
#include <QString>

#include "Variant.h"

namespace transport {

class ModuleContext;

// The two plug-ins share this code. The location catalogue (Estrava) keeps the
// temporary key of a new address in Key; the waybill module (Transport) does not. Both
// write the country's three-letter code on every save. The switch travels with the
// objects, never through library-wide state, because both plug-ins load this one
// library into the same process: Estrava's editor is built as
// ucDomicilio(AddressBuild::Estrava), which hands the value to its clsDomicilios and
// from there to every address the set creates.
enum class AddressBuild { Transport, Estrava };

class clsDomicilio : public corvane::Object {
public:
    bool Dirty = false;
    QString Key;  // Estrava: "ID" & the temporary identifier given by clsDomicilios.Add("IDNew")
    int32_t AddressDetailID = 0;  // 0: no row; negative: new and not stored yet
    // The stored row's version as this object read it (or last wrote it): a save over a
    // row another window or session wrote since is refused (see AddressVersions.h).
    qint64 RowVersion = 0;
    QString Calle;
    QString NumeroExterior;
    QString NumeroInterior;
    QString Colonia;
    QString ColoniaCode;
    QString Localidad;
    QString LocalidadCode;
    QString Referencia;
    QString Municipio;
    QString MunicipioCode;
    QString Estado;
    QString EstadoCode;
    int32_t CountryID = 0;
    QString CountryCode;
    QString Pais;
    QString CodigoPostal;  // text: "01000" keeps its leading zero
    QDateTime DeletedOn = corvane::Variant::zeroDate();
    int32_t DeletedBy = 0;
    QString Nombre;

    AddressBuild Build = AddressBuild::Transport;

    // Grid access to twelve fields by column number or exact name; texts read empty as
    // Null, the two numbers go through the engine's getValue when written (a value that
    // does not convert is an error for the caller). Writing does not mark Dirty.
    corvane::Variant Value(const corvane::Variant& colIndex) const;
    void SetValue(const corvane::Variant& colIndex, const corvane::Variant& value);

    // Writes the detail row (updated when AddressDetailID > 0, else inserted) and the
    // owner's orgAddress row, then holds the stored identifier. Both rows are written
    // or neither: a failure shows its box under "Domicilio.Save", leaves the object's
    // identifier and version as they were and returns false. A stored row is written
    // only at the version this object read (a stamped waybill's copy never: the rules refuse it).
    bool Save(ModuleContext& context, int32_t BusinessEntityID, int32_t ContactID);
    // The same writing without its box, for a caller whose own save the address is part of
    // (a waybill's location): a failure reaches the caller, whose transaction undoes the rows,
    // and leaves the object's identifier and version as they were.
    void Write(ModuleContext& context, int32_t BusinessEntityID, int32_t ContactID);
    // Whether a save would write anything: the stored rows differ from the address (see Save).
    bool DiffersFromStored(ModuleContext& context, int32_t BusinessEntityID, int32_t ContactID);

    // Looks for a stored, undeleted address of the owner (0 or less: any owner) whose
    // filled fields all equal this one's; on a match holds its identifier and version and
    // returns true. No match or a failure leaves AddressDetailID as it was, without a message.
    bool SearchAddressDetailID(ModuleContext& context, int32_t BusinessEntityID, int32_t ContactID);

    // The same on Transport's own context, for the code of the Transport library.
    bool Save(int32_t BusinessEntityID, int32_t ContactID);
    void Write(int32_t BusinessEntityID, int32_t ContactID);
    bool SearchAddressDetailID(int32_t BusinessEntityID, int32_t ContactID);

    bool IsDeleted() const { return DeletedOn != corvane::Variant::zeroDate(); }
};

}  // namespace transport
