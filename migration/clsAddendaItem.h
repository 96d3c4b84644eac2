#pragma once
// One field definition of a host addenda model (an engAddendaDefinicionItem row). The
// item reaches the database only through the host engine placed in Corvane.
#include <QString>

#include "CorvaneLib.h"
#include "EntityFields.h"
#include "Variant.h"

namespace transport {

class clsAddendaItem : public corvane::Object {
public:
    corvane::CorvaneLib* Corvane = nullptr;  // the host engine; set by the caller or by a load
    QString Key;                             // the key under which a collection files the item
    int32_t AddendaDefinicionItemID = 0;     // 0 or less: not stored
    int32_t AddendaDefinicionID = 0;
    int16_t ModuleTypeID = 0;
    QString NombreCampo;
    QString Referencia;
    int16_t TipoControlID = 0;
    int16_t TipoDatoID = 0;
    QString FormatoCampo;
    bool CampoObligatorio = false;
    int16_t LongitudMin = 0;
    int16_t LongitudMax = 0;
    QString ListaSencilla;
    QString ClaveLista;
    int16_t Orden = 0;
    QString Descripcion;
    QString CampoExistente;  // a definition with anything here is never loaded

    // One of the sixteen stored fields by number (1 to 16) or exact name; anything else
    // reads Empty and writes nothing. Texts read empty as Null; numbers are written through
    // the engine's getValue (a value that is no number is an error for the caller).
    corvane::Variant Value(const corvane::Variant& ColIndex) const;
    void SetValue(const corvane::Variant& ColIndex, const corvane::Variant& value);

    // Storage of this one definition; failures reach the caller.
    void Load();
    void Save();    // updates the row, or adds one and takes its key
    void Delete();  // removes the row for good

    static QString Table() { return QStringLiteral("engAddendaDefinicionItem"); }
    static QString KeyColumn() { return QStringLiteral("AddendaDefinicionItemID"); }
    // The sixteen stored fields, in Value order; their names are the table's columns.
    static const Fields<clsAddendaItem>& FieldList();
    // A row's column as Value names it: the column name without blanks.
    static QString FieldNameOf(const QString& column);
    // Copies every column of the current row that names a field into the item.
    void ReadRow(corvane::Recordset& rs);

private:
    corvane::CorvaneLib& engine() const;
};

}  // namespace transport
