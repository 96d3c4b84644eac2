/*
 * Reads, checks and writes the issuing company's name, RFC, tax regime and postal code of issue,
 * which live across three tables keyed by BusinessEntityID. Load takes each value by its own
 * lookup, plus the business entity's row version. Save must get that same version back: it claims
 * the row first, then updates each table and commits once at the end. Check returns at most one
 * problem per field, in field order, telling a blank value apart from one of the wrong shape.
 */
#include "CompanyData.h"

#include "DataLayer.h"
#include "InputRules.h"
#include "RowRules.h"
#include "SatPatterns.h"

namespace corvane::CompanyData {

namespace {

// True only when a live entry of the host's regime list carries this SAT code in Custom1; a
// deleted entry does not count.
bool knownRegimen(DataLayer& dl, const QString& code) {
    return dl.ExecuteScalar("SELECT COUNT(*) FROM engRefCombo WHERE cboGroupName=? AND Custom1=? AND DeletedOn is Null",
                            {Variant(kRegimenGroup), Variant(code)})
               .toLong() > 0;
}

// A blank or all-space text is stored as NULL, anything else trimmed: "  601 " is stored as "601".
Variant textOrNull(const QString& s) { return s.trimmed().isEmpty() ? Variant::Null() : Variant(s.trimmed()); }

}  // namespace

Company Load(DataLayer& dl, int32_t businessEntityId) {
    Company c;
    c.BusinessEntityID = businessEntityId;
    const Params id{Variant(businessEntityId)};
    c.Nombre = dl.Dlookup("OfficialName", "orgBusinessEntity", "BusinessEntityID=?", id).text();
    c.Rfc = dl.Dlookup("OfficialNumber", "orgBusinessEntityMainInfo", "BusinessEntityID=?", id).text();
    c.RegimenFiscal = dl.Dlookup("RegimenFiscal", "orgBusinessEntityCFD", "BusinessEntityID=?", id).text();
    c.CodigoPostal = dl.Dlookup("LugarExpedicion", "orgBusinessEntityCFD", "BusinessEntityID=?", id).text();
    // The version read here is the one Save later claims against.
    c.RowVersion = StoredVersion(dl, "orgBusinessEntity", businessEntityId);
    return c;
}

qint64 Save(DataLayer& dl, const Company& c) {
    TransactionScope tx(dl);
    // The issuer's data is one record with the company: what another window or session
    // saved since this one read it is not written over.
    const qint64 version = ClaimRow(dl, "orgBusinessEntity", c.BusinessEntityID, c.RowVersion);
    const Variant id(c.BusinessEntityID);
    dl.ExecuteNonQuery("UPDATE orgBusinessEntity SET OfficialName=? WHERE BusinessEntityID=?", {textOrNull(c.Nombre), id});
    // The RFC is stored in the SAT's form, and a blank one as NULL.
    const Variant rfc = textOrNull(SatPatterns::NormalizeRfc(c.Rfc));
    // Update first; 0 rows touched means the company has no such row yet, so one is inserted with
    // the same value.
    if (dl.ExecuteNonQuery("UPDATE orgBusinessEntityMainInfo SET OfficialNumber=? WHERE BusinessEntityID=?", {rfc, id}) == 0)
        dl.ExecuteNonQuery("INSERT INTO orgBusinessEntityMainInfo (BusinessEntityID, OfficialNumber) VALUES (?, ?)", {id, rfc});
    const Variant regimen = textOrNull(c.RegimenFiscal), cp = textOrNull(c.CodigoPostal);
    // A new CFD row names the company itself as its CFDI business entity.
    if (dl.ExecuteNonQuery("UPDATE orgBusinessEntityCFD SET RegimenFiscal=?, LugarExpedicion=? WHERE BusinessEntityID=?",
                           {regimen, cp, id}) == 0)
        dl.ExecuteNonQuery("INSERT INTO orgBusinessEntityCFD (BusinessEntityID, CFDIBusinessEntityID, RegimenFiscal, "
                           "LugarExpedicion) VALUES (?, ?, ?, ?)",
                           {id, id, regimen, cp});
    tx.Commit();
    return version;
}

QList<Problem> Check(DataLayer& dl, const Company& c) {
    QList<Problem> out;
    if (IsBlankText(c.Nombre))
        out.append({Problem::Nombre, QString::fromUtf8("el nombre (razón social)"),
                    QString::fromUtf8("Escriba la razón social de la empresa.")});
    else if (const QString p = SatTextFault(c.Nombre, QString::fromUtf8("Razón social"), "EmisorNombre"); !p.isEmpty())
        out.append({Problem::Nombre, QString::fromUtf8("una razón social que el SAT tome"), p});
    // A blank RFC asks for one; a typed one the SAT's pattern refuses is quoted back in its
    // normalized form.
    if (c.Rfc.trimmed().isEmpty())
        out.append({Problem::Rfc, "el RFC", "Escriba el RFC de la empresa."});
    else if (const QString p = SatPatterns::RfcProblem(c.Rfc); !p.isEmpty())
        out.append({Problem::Rfc, QString::fromUtf8("un RFC válido (el capturado es «%1»)").arg(SatPatterns::NormalizeRfc(c.Rfc)),
                    p});
    // A blank regime and one missing from the list give the same problem, as the window offers
    // only listed ones.
    if (c.RegimenFiscal.trimmed().isEmpty() || !knownRegimen(dl, c.RegimenFiscal.trimmed()))
        out.append({Problem::RegimenFiscal, QString::fromUtf8("el régimen fiscal"),
                    QString::fromUtf8("Seleccione el régimen fiscal de la empresa.")});
    // The postal code is quoted trimmed, as typed, not normalized.
    if (c.CodigoPostal.trimmed().isEmpty())
        out.append({Problem::CodigoPostal, QString::fromUtf8("el código postal del lugar de expedición"),
                    QString::fromUtf8("Escriba el código postal del lugar de expedición.")});
    else if (const QString p = SatPatterns::CodigoPostalProblem(c.CodigoPostal); !p.isEmpty())
        out.append({Problem::CodigoPostal,
                    QString::fromUtf8("un código postal de expedición válido (el capturado es «%1»)").arg(c.CodigoPostal.trimmed()),
                    p});
    return out;
}

}  // namespace corvane::CompanyData
