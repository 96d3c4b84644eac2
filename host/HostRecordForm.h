#pragma once
// A simple window on one row of a host table, for the small sibling modules: one
// caption and one input per column, the row read on opening and written (added when
// new) by "Guardar". Column names come from the module's own field list; every value
// is bound.
#include <QDialog>
#include <QList>
#include <QMap>
#include <functional>

#include "CorvaneLib.h"

class QFormLayout;
class QLabel;

namespace corvane {

struct FormField {
    enum Kind {
        Text,
        Number,   // a double
        Whole,    // an integer
        Code,     // a code of one engRefCombo group (its Custom1)
        Entity,   // a business entity (its BusinessEntityID)
        Country,  // a country (its CountryID)
    };
    QString column;
    QString caption;
    Kind kind = Text;
    QString group;   // the code list of a Code field
    int kinds = ~0;  // the record kinds that show the field (see HostRecordForm::ShowKind)
};

class HostRecordForm : public QDialog {
    Q_OBJECT
public:
    HostRecordForm(CorvaneLib* engine, const QString& title, const QString& table, const QString& key, int32_t id,
                   const QList<FormField>& fields, QWidget* parent = nullptr);

    int32_t RecordID() const { return id_; }
    QWidget* Editor(const QString& column) const { return editors_.value(column.toLower()); }
    // The input's value as the column takes it (empty text and no choice as Null).
    Variant Value(const QString& column) const;
    void SetValue(const QString& column, const Variant& value);
    // Shows (and writes) the fields of one kind of record only.
    void ShowKind(int kind);
    // Writes the row; false (after a box titled with the window's title) when it failed
    // or the name column is empty.
    bool Save();

    // The column that must not be empty, and the message when it is.
    QString RequiredColumn;
    QString RequiredMessage;
    // Further checks before writing; false (after telling the user) keeps the row unwritten.
    std::function<bool()> Validate;
    // Values written beside the fields (the kind's columns, for instance).
    std::function<void(Recordset&)> BeforeUpdate;
    // After the row was written (its ID known), inside the same transaction.
    std::function<void(int32_t id)> AfterSave;

protected:
    QFormLayout* form_ = nullptr;

private:
    void load();

    CorvaneLib* engine_;
    QString table_, key_;
    int32_t id_;
    QList<FormField> fields_;
    QMap<QString, QWidget*> editors_;
    int kind_ = ~0;
};

}  // namespace corvane
