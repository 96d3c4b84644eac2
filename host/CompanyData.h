#pragma once
// The data of the issuing company that a CFDI needs: its name and RFC (kept with the
// business entity, orgBusinessEntity and orgBusinessEntityMainInfo), its tax regime and
// the postal code of the place of issue (kept with its CFDI settings,
// orgBusinessEntityCFD). The "Empresa" window edits them; the stamping checks them.
#include <QString>
#include <QStringList>

namespace corvane {

class DataLayer;

namespace CompanyData {

// The host's list of tax regimes (engRefCombo group; the SAT code in Custom1).
inline const char* const kRegimenGroup = "CFDI_RegimenFiscal";

struct Company {
    int32_t BusinessEntityID = 0;
    QString Nombre;
    QString Rfc;
    QString RegimenFiscal;  // the SAT code ("601")
    QString CodigoPostal;   // of the place of issue
    qint64 RowVersion = 0;  // of the business entity, as read
};

Company Load(DataLayer& dl, int32_t businessEntityId);
// Writes the four values in one transaction; the RFC as the SAT writes it. Refuses (with a
// RuntimeError that says why) when another window or session saved the company since it
// was read at company.RowVersion; returns the company's new version.
qint64 Save(DataLayer& dl, const Company& company);

// One value that is missing or not of the SAT's shape.
struct Problem {
    enum Field { Nombre, Rfc, RegimenFiscal, CodigoPostal } field;
    QString phrase;   // names it in a list: "el RFC", "el régimen fiscal", ...
    QString message;  // says it to the user of the window that edits it
};
// What keeps the company's data from going into a CFDI, in the order of the fields;
// empty when nothing does.
QList<Problem> Check(DataLayer& dl, const Company& company);

}  // namespace CompanyData
}  // namespace corvane
