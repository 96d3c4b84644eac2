/*
 * Provides the business-entity module: a window that edits one entity and a text search that
 * returns an entity ID. The window edits the orgBusinessEntity row through HostRecordForm and adds
 * an RFC field whose value lives in orgBusinessEntityMainInfo. That RFC is loaded when an existing
 * entity opens, checked against the SAT shape in check, and written in afterSave by an update, or
 * by an insert when no summary row exists yet. The search matches name or RFC and hands the rows
 * to a picker dialog.
 */
#include "BusinessEntityModule.h"

#include <QFormLayout>
#include <QLineEdit>

#include "BoxService.h"
#include "HostRecordForm.h"
#include "HostSearchDialog.h"
#include "ObjectRegistry.h"
#include "SatPatterns.h"
#include "TextSearch.h"

namespace corvane {

namespace {

// Built during static initialization; its factory makes a new module each time it is called.
const Registrar registrar("BusinessEntity.clsMain", [] { return std::make_shared<BusinessEntityModule>(); });

const QString kTitle = QStringLiteral("Empresas");

// The live entities whose name or RFC contains the text (accents and letter case aside),
// by name: (id, name, RFC).
QList<QStringList> matches(DataLayer& dl, const QString& text) {
    QList<QStringList> out;
    // The same pattern is passed twice, once for the name condition and once for the RFC
    // condition.
    const Variant pattern = TextSearch::ContainsValue(text.trimmed());
    // The LEFT JOIN keeps entities that have no summary row. Deleted entities are left out, and
    // the rows are sorted by name.
    RecordsetPtr rs = dl.GetRecordset(
        "SELECT e.BusinessEntityID, e.OfficialName, m.OfficialNumber FROM orgBusinessEntity e "
        "LEFT JOIN orgBusinessEntityMainInfo m ON m.BusinessEntityID = e.BusinessEntityID "
        "WHERE e.DeletedOn is Null AND (" +
            TextSearch::ContainsSql("e.OfficialName") + " OR " + TextSearch::ContainsSql("m.OfficialNumber") +
            ") ORDER BY e.OfficialName COLLATE cv_es",
        true, {pattern, pattern});
    while (!rs->Eof()) {
        // Each match becomes id, name and RFC as text, in that order.
        out << QStringList{rs->Fields(0).Value().text(), rs->Fields(1).Value().text(), rs->Fields(2).Value().text()};
        rs->MoveNext();
    }
    dl.Dispose(rs);
    return out;
}

// The entity window: its row, and its RFC in the entity's summary row.
class frmEmpresa : public HostRecordForm {
public:
    frmEmpresa(CorvaneLib* engine, int32_t id)
        : HostRecordForm(engine, kTitle, "orgBusinessEntity", "BusinessEntityID", id,
                         {{"OfficialName", "Nombre"},
                          {"NumRegIdTrib", QString::fromUtf8("Núm. reg. id. tributario")},
                          {"CountryID", QString::fromUtf8("País"), FormField::Country}}) {
        setObjectName("frmEmpresa");
        rfc = new QLineEdit(this);
        rfc->setObjectName("OfficialNumber");
        rfc->setProperty("DataField", "Rfc");
        form_->insertRow(1, "RFC", rfc);
        // An existing entity shows its stored RFC. A new one (ID 0 or below) gets a default
        // CountryID instead.
        if (id > 0)
            rfc->setText(engine->dataLayer()
                             ->Dlookup("OfficialNumber", "orgBusinessEntityMainInfo", "BusinessEntityID=?", {Variant(id)})
                             .text());
        else
            SetValue("CountryID", Variant(int32_t(412)));
        RequiredColumn = "OfficialName";
        RequiredMessage = "Escriba el nombre de la empresa.";
        resize(480, sizeHint().height());
        keepAsRead();
    }
    QLineEdit* rfc = nullptr;

private:
    // An RFC is optional here (a foreign company may have none), but one that is typed
    // must have the SAT's shape.
    bool check() override {
        // An empty RFC skips the pattern check, so problem stays empty and check returns true.
        const QString problem = rfc->text().trimmed().isEmpty() ? QString() : SatPatterns::RfcProblem(rfc->text());
        if (problem.isEmpty()) return true;
        Boxes::MsgBox(problem, vb::Exclamation, kTitle);
        // Focus goes back to the RFC field so it can be corrected, and returning false reports the
        // failed check.
        rfc->setFocus();
        return false;
    }
    void afterSave(int32_t saved) override {
        // The RFC is normalized before it is stored. An empty result is stored as NULL, not as an
        // empty string.
        const QString text = SatPatterns::NormalizeRfc(rfc->text());
        const Variant number = text.isEmpty() ? Variant::Null() : Variant(text);
        // Tries the update first. If it touches no row, a summary row is inserted for the saved
        // ID. For example, a new entity saved as 57 has no summary row yet, so the update affects
        // 0 rows and the insert creates row 57.
        if (dl_.ExecuteNonQuery("UPDATE orgBusinessEntityMainInfo SET OfficialNumber=? WHERE BusinessEntityID=?",
                                {number, Variant(saved)}) == 0)
            dl_.ExecuteNonQuery("INSERT INTO orgBusinessEntityMainInfo (BusinessEntityID, OfficialNumber) VALUES (?, ?)",
                                {Variant(saved), number});
    }
};

}  // namespace

BusinessEntityModule::BusinessEntityModule()
    : HostSiblingModule("orgBusinessEntity", "BusinessEntityID", "vwBusinessEntityList") {}

void BusinessEntityModule::OpenForm(int ID, const Variant&, bool Modal, intptr_t) {
    // The same window serves new and existing entities; it chooses by the id > 0 test in its
    // constructor.
    openRecord(new frmEmpresa(engine(), ID), Modal, true);
}

int32_t BusinessEntityModule::FindBusinessEntity(const QString& text) {
    DataLayer& dl = *engine()->dataLayer();
    // The dialog calls the lambda with its search text, which runs matches against this engine's
    // data layer; Find's result is returned unchanged.
    return HostSearchDialog::Find("frmBuscarEmpresa", "Buscar empresa", "lvEmpresas",
                                  "Seleccione una empresa de la lista.", text,
                                  [&dl](const QString& t) { return matches(dl, t); }, frmNucleus);
}

}  // namespace corvane
