#pragma once
// A simple window on one row of a host table, for the small sibling modules: one
// caption and one input per column, the row read on opening and written (added when
// new) by "Guardar". Column names come from the module's own field list; every value
// is bound.
#include <QList>
#include <QMap>

#include "HostRecordWindow.h"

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
        Year,     // a year of four digits, 1900 to 2099
    };
    QString column;
    QString caption;
    Kind kind = Text;
    QString group;   // the code list of a Code field
    int kinds = ~0;  // the record kinds that show the field (see HostRecordForm::ShowKind)
    // A Code field of a list whose entries name their ways of transport ("01,02,03" in
    // Custom2) lists only the entries of this way ("01" road ... "04" rail); empty: all.
    QString way = {};
    // The SAT attribute whose rule a Number or Whole field follows (its decimals, above zero).
    QString sat = {};
};

class HostRecordForm : public HostRecordWindow {
    Q_OBJECT
public:
    HostRecordForm(CorvaneLib* engine, const QString& title, const QString& table, const QString& key, int32_t id,
                   const QList<FormField>& fields, QWidget* parent = nullptr);

    QWidget* Editor(const QString& column) const { return editors_.value(column.toLower()); }
    // The input's value as the column takes it (empty text and no choice as Null).
    Variant Value(const QString& column) const;
    void SetValue(const QString& column, const Variant& value);
    // Shows (and writes) the fields of one kind of record only.
    void ShowKind(int kind);

    // The column that must not be empty, and the message when it is; Save then writes
    // nothing and says so in a box titled with the window's title.
    QString RequiredColumn;
    QString RequiredMessage;

protected:
    // Further checks before writing; false (after telling the user) keeps the row unwritten.
    virtual bool check() { return true; }
    // Values written beside the fields (the kind's columns, for instance).
    virtual void beforeUpdate(Recordset&) {}
    // After the row was written (its ID known), inside the same transaction.
    virtual void afterSave(int32_t) {}

    QFormLayout* form_ = nullptr;

private:
    const FormField* fieldOf(const QString& column) const;
    void read() override;
    bool validate() override;
    int32_t write(DataLayer& dl) override;

    QList<FormField> fields_;
    QMap<QString, QWidget*> editors_;
    int kind_ = ~0;
};

}  // namespace corvane
