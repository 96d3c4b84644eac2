#pragma once
// Small builders of the host windows' inputs: an edit box named for the tests, alone or
// as a captioned row of a form; the texts their checks share.
#include <QFormLayout>
#include <QLineEdit>

namespace corvane {

inline QLineEdit* HostLineEdit(QWidget* parent, const char* name) {
    auto* e = new QLineEdit(parent);
    e->setObjectName(name);
    return e;
}

inline QLineEdit* HostFormEdit(QFormLayout* form, QWidget* parent, const char* name, const QString& caption) {
    QLineEdit* e = HostLineEdit(parent, name);
    form->addRow(caption, e);
    return e;
}

// A record with a person's or a company's address keeps its country: one emptied is refused.
inline QString CountryRequiredText() { return QString::fromUtf8("Elija el país: no puede quedar vacío."); }

}  // namespace corvane
