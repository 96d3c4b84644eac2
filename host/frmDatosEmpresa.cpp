/*
 * A dialog that shows and stores the data of the company that owns the records, through
 * CompanyData. The constructor fills the tax-regime list from engRefCombo and loads the company.
 * It keeps the row version read and a snapshot of the shown values, then makes every input
 * read-only if another session holds the record. Save does nothing when the snapshot is unchanged.
 * Otherwise it checks the values, checks the holder again and saves with the version read, then
 * adopts the new version and snapshot. This lets the next save compare against what was last
 * stored.
 */
#include "frmDatosEmpresa.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "BoxService.h"
#include "CompanyData.h"
#include "CorvaneLib.h"
#include "HostEngine.h"
#include "HostInputs.h"

namespace corvane {

namespace {
const QString kTitle = QStringLiteral("Empresa");
}

frmDatosEmpresa::frmDatosEmpresa(CorvaneLib& engine, QWidget* parent) : QDialog(parent), engine_(engine) {
    setObjectName("frmDatosEmpresa");
    setWindowTitle(kTitle);
    auto* layout = new QVBoxLayout(this);
    auto* intro = new QLabel(QString::fromUtf8("Datos de la empresa que emite los CFDI, como los tiene registrados el SAT."),
                             this);
    intro->setWordWrap(true);
    layout->addWidget(intro);
    auto* form = new QFormLayout;
    form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    auto edit = [&](const char* name, const QString& caption) { return HostFormEdit(form, this, name, caption); };
    txtNombre = edit("txtNombre", QString::fromUtf8("Razón social"));
    txtRFC = edit("txtRFC", "RFC");
    // The CFDI attributes the boxes feed (SatFields.h); a pasted text is never cut.
    txtNombre->setProperty("DataField", "EmisorNombre");
    txtRFC->setProperty("DataField", "Rfc");
    cboRegimenFiscal = new QComboBox(this);
    cboRegimenFiscal->setObjectName("cboRegimenFiscal");
    cboRegimenFiscal->setMinimumContentsLength(40);
    cboRegimenFiscal->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    form->addRow(QString::fromUtf8("Régimen fiscal"), cboRegimenFiscal);
    txtCodigoPostal = edit("txtCodigoPostal", QString::fromUtf8("Código postal de expedición"));
    txtCodigoPostal->setProperty("DataField", "LugarExpedicion");
    layout->addLayout(form);
    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton("&Guardar", QDialogButtonBox::AcceptRole)->setObjectName("cmdGuardar");
    buttons->addButton("&Cancelar", QDialogButtonBox::RejectRole)->setObjectName("cmdCancelar");
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, [this] {
        if (Save()) accept();
    });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    GuardedRun(kTitle, [&] {
        DataLayer& dl = *engine_.dataLayer();
        // A first blank item with empty data, so a company with no regime shows nothing selected.
        cboRegimenFiscal->addItem(QString(), QString());
        RecordsetPtr rs = dl.GetRecordset("SELECT Custom1, ItemValue FROM engRefCombo WHERE cboGroupName=? AND "
                                          "DeletedOn is Null ORDER BY cboOrder",
                                          true, {Variant(CompanyData::kRegimenGroup)});
        // The shown text is ItemValue; the item data is Custom1, the code that is stored and
        // compared.
        for (; !rs->Eof(); rs->MoveNext()) cboRegimenFiscal->addItem(rs->Fields(1).Value().text(), rs->Fields(0).Value().text());
        dl.Dispose(rs);
        const CompanyData::Company c = CompanyData::Load(dl, engine_.OwnedBusinessEntityID());
        loadedVersion_ = c.RowVersion;
        txtNombre->setText(c.Nombre);
        txtRFC->setText(c.Rfc);
        // An unknown or empty regime gives -1 from findData, which qMax turns into the blank first
        // item.
        cboRegimenFiscal->setCurrentIndex(qMax(0, cboRegimenFiscal->findData(c.RegimenFiscal)));
        txtCodigoPostal->setText(c.CodigoPostal);
        // Set only when the whole load succeeds; if it fails, shown_ stays empty and Save never
        // takes the unchanged shortcut.
        shown_ = shownValues();
    });
    // The company open in another session's "Empresas" is only read here, as any record
    // held elsewhere is; the save checks again.
    if (auto* host = dynamic_cast<HostEngine*>(&engine_)) {
        QString holder;
        GuardedRun(kTitle, [&] {
            holder = host->RecordHolder("orgBusinessEntity", "BusinessEntityID", engine_.OwnedBusinessEntityID());
        });
        if (!holder.isEmpty()) {
            Boxes::MsgBox("La empresa está " + holder + ". Se abrirá sólo para consulta.", vb::Information, kTitle);
            engine_.LockAllFields({txtNombre, txtRFC, txtCodigoPostal, cboRegimenFiscal});
            // The inputs are locked and Guardar is disabled, but Save still checks the holder
            // itself.
            findChild<QPushButton*>("cmdGuardar")->setEnabled(false);
        }
    }
    resize(qMax(560, sizeHint().width()), sizeHint().height());
}

QStringList frmDatosEmpresa::shownValues() const {
    return {txtNombre->text(), txtRFC->text(), cboRegimenFiscal->currentData().toString(), txtCodigoPostal->text()};
}

bool frmDatosEmpresa::Save() {
    // Nothing changed since it was read: the company's row and its version stay.
    if (!shown_.isEmpty() && shownValues() == shown_) return true;
    CompanyData::Company c;
    c.BusinessEntityID = engine_.OwnedBusinessEntityID();
    c.Nombre = txtNombre->text().trimmed();
    c.Rfc = txtRFC->text();
    c.RegimenFiscal = cboRegimenFiscal->currentData().toString();
    c.CodigoPostal = txtCodigoPostal->text().trimmed();
    // Carries the version as read, not a fresh one, into the check and the save.
    c.RowVersion = loadedVersion_;
    DataLayer& dl = *engine_.dataLayer();
    const QList<CompanyData::Problem> problems = CompanyData::Check(dl, c);
    if (!problems.isEmpty()) {
        const CompanyData::Problem& first = problems.first();
        Boxes::MsgBox(first.message, vb::Exclamation, kTitle);
        QWidget* fields[] = {txtNombre, txtRFC, cboRegimenFiscal, txtCodigoPostal};
        // first.field indexes this array: 0 name, 1 RFC, 2 regime, 3 postal code, so the order of
        // the array must match CompanyData's numbering.
        fields[first.field]->setFocus();
        return false;
    }
    // The company open in another session's window is not written from under it.
    if (auto* host = dynamic_cast<HostEngine*>(&engine_)) {
        if (const QString holder = host->RecordHolder("orgBusinessEntity", "BusinessEntityID", c.BusinessEntityID);
            !holder.isEmpty()) {
            Boxes::MsgBox("La empresa está " + holder + ". No se guardaron los cambios.", vb::Exclamation, kTitle);
            return false;
        }
    }
    // On failure, loadedVersion_ and shown_ stay as they were, so a later retry is compared
    // against the last stored state.
    if (!GuardedRun(kTitle, [&] { loadedVersion_ = CompanyData::Save(dl, c); })) return false;
    // Shows the RFC trimmed and upper-cased, and only then refreshes shown_, so saving again right
    // away counts as unchanged.
    txtRFC->setText(c.Rfc.trimmed().toUpper());
    shown_ = shownValues();
    return true;
}

}  // namespace corvane
