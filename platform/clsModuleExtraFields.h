#pragma once
// The host's list of a module's extra fields (rows of engModuleExtraField), created by
// the identifier "Corvanelib.clsModuleExtraFields". The extra-fields panel reads each
// definition and writes back the controls it made for it and whether it is shown.
#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <memory>

#include "Variant.h"

namespace corvane {

class CorvaneLib;

class PLATFORM_EXPORT ExtraFieldDefinition {
public:
    QString FieldName;
    QString Label;
    int16_t ControlTypeID = 0;  // 1 edit box, 2 combo box, 3 date picker, 4 check box
    int16_t DataTypeID = 0;
    Variant DataSize;           // as stored: Null when the administrator left it empty
    int32_t minLength = 0;
    bool FieldMandatory = false;
    bool BloqueadoSiDocTimbrado = false;
    QString Defaultvalue;
    QString FieldFormat;
    QString Description;
    QString Section;
    QString KeyList;
    QString SimpleList;
    QString SQL;
    QString ShowFieldCondition;
    QString ValueFieldCondition;
    int32_t AddendaDefinicionID = 0;

    // Written by the panel.
    QPointer<QWidget> ctlObjlabel;
    QPointer<QWidget> ctlObjItem;
    int16_t ScreenItemNumber = 0;
    bool Visible = false;
};

using ExtraFieldDefinitionPtr = std::shared_ptr<ExtraFieldDefinition>;

class PLATFORM_EXPORT clsModuleExtraFields : public Object {
public:
    CorvaneLib* Corvane = nullptr;

    // Fills the list with the module's live definitions, in their screen order.
    void Load(int32_t moduleId);
    int Count() const { return static_cast<int>(items_.size()); }
    // By position, 1 to Count; nothing outside.
    ExtraFieldDefinition* Item(int position) const;
    // By FieldName, letter case ignored; nothing when no definition has that name.
    ExtraFieldDefinition* Item(const QString& fieldName) const;
    void Add(ExtraFieldDefinitionPtr definition) { items_.push_back(std::move(definition)); }

    auto begin() const { return items_.begin(); }
    auto end() const { return items_.end(); }

private:
    QList<ExtraFieldDefinitionPtr> items_;
};

class DataLayer;

// The column that keeps a field's values in a module's extra-field table, made together
// with the table (key column IDExtra) when either is missing: a check box's is BIT, every
// other kind's TEXT. Meant to run inside the transaction that saves the definition, so
// that a definition never stands without its column. A table name that is no plain
// identifier, or a field name that cannot be bracketed, never reaches SQL.
PLATFORM_EXPORT void EnsureExtraFieldColumn(DataLayer& dl, const QString& table, const QString& field,
                                            int16_t controlTypeId);

}  // namespace corvane
