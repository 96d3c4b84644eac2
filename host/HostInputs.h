#pragma once
// Small builders of the host windows' inputs: an edit box named for the tests, alone or
// as a captioned row of a form.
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

}  // namespace corvane
