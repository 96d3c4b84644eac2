/*
 * Lets the user choose the document module to copy a document into. The first show fills the list
 * with the undeleted Document modules whose main parameters match DocRecipientID and
 * DocumentTypeID. Users of group 1 see every such module; other users see only the ones their
 * group has in engSecurityModule. Nothing is chosen after loading, so Aceptar stores a ModuleID
 * only once the user has picked one, and it also records the default tick.
 */
#include "frmModules.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>

#include "BoxService.h"
#include "FirstShow.h"
#include "ModuleEngine.h"
#include "Twips.h"

namespace transport {

using corvane::Variant;

namespace {

// Geometry in twips, converted with Px.
void place(QWidget* w, int x, int y, int width, int height) { w->setGeometry(Px(x), Px(y), Px(width), Px(height)); }

}  // namespace

frmModules::frmModules(QWidget* parent) : QDialog(parent) {
    setObjectName("frmModules");
    setWindowTitle(QString::fromUtf8("Módulos"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setFont(QFont("Segoe UI", 8));
    lblTitulo = new QLabel(QString::fromUtf8("Escoja el módulo al cual quiere copiar el documento:"), this);
    lblTitulo->setObjectName("lblTitulo");
    place(lblTitulo, 240, 180, 5400, 255);
    auto* lblModule = new QLabel(QString::fromUtf8("Módulo"), this);
    lblModule->setObjectName("lblModule");
    place(lblModule, 240, 630, 900, 255);
    cboModule = new QComboBox(this);
    cboModule->setObjectName("cboModule");
    place(cboModule, 1200, 600, 4440, 315);
    chkUseAsDefaultValue = new QCheckBox("Asignar como predeterminado", this);
    chkUseAsDefaultValue->setObjectName("chkUseAsDefaultValue");
    place(chkUseAsDefaultValue, 1200, 1050, 4440, 300);
    cmdOK = new QPushButton("&Aceptar", this);
    cmdOK->setObjectName("cmdOK");
    place(cmdOK, 3060, 1560, 1215, 375);
    cmdCancel = new QPushButton("&Cancelar", this);
    cmdCancel->setObjectName("cmdCancel");
    place(cmdCancel, 4425, 1560, 1215, 375);
    setFixedSize(Px(5880), Px(2160));
    connect(cmdOK, &QPushButton::clicked, this, [this] { Aceptar(); });
    connect(cmdCancel, &QPushButton::clicked, this, [this] { hide(); });
}

void frmModules::showEvent(QShowEvent* e) {
    if (corvane::CentreOnFirstShow(this, loaded_)) load();
    QDialog::showEvent(e);
}

void frmModules::load() {
    // Reset before the query, so the dialog reads as cancelled until Aceptar.
    Cancelled = true;
    cboModule->clear();
    corvane::CorvaneLib& engine = *Engine();
    corvane::DataLayer& dl = Data();
    QString sql;
    // Bound in placeholder order, recipient then type; the group is appended third, for the second
    // statement only.
    corvane::Params params{Variant(DocRecipientID), Variant(DocumentTypeID)};
    // Group 1 skips the security join and so sees every matching module.
    if (engine.GroupID() == 1) {
        sql = "SELECT engModule.ModuleID, engModule.ModuleName"
              " FROM engModule INNER JOIN vwQELDocumentMainParameters ON engModule.ModuleID = "
              "vwQELDocumentMainParameters.ModuleID"
              " Where (((engModule.DLL) = 'Document') And ((engModule.DeletedOn) Is Null) And "
              "((vwQELDocumentMainParameters.DocRecipient) = ?) And ((vwQELDocumentMainParameters.DocumentTypeID) = ?))"
              " ORDER BY engModule.ModuleName COLLATE cv_es";
    } else {
        // GROUP BY folds the rows the joins repeat for one module into a single entry.
        sql = "SELECT engModule.ModuleID, engModule.ModuleName"
              " FROM (engModule INNER JOIN vwQELDocumentMainParameters ON engModule.ModuleID = "
              "vwQELDocumentMainParameters.ModuleID) INNER JOIN engSecurityModule ON engModule.ModuleID = "
              "engSecurityModule.ModuleID"
              " WHERE (((engModule.DLL)='Document') AND ((engModule.DeletedOn) Is Null) AND "
              "((vwQELDocumentMainParameters.DocRecipient)=?) AND ((vwQELDocumentMainParameters.DocumentTypeID)=?) AND "
              "((engSecurityModule.GroupID)=?))"
              " GROUP BY engModule.ModuleID, engModule.ModuleName"
              " ORDER BY engModule.ModuleName COLLATE cv_es";
        params.push_back(Variant(int32_t(engine.GroupID())));
    }
    corvane::RecordsetPtr rs = dl.GetRecordset(sql, true, params);
    for (; !rs->Eof(); rs->MoveNext())
        cboModule->addItem(rs->Value("ModuleName").text(), rs->Value("ModuleID").toLong());
    dl.Dispose(rs);
    // With no entry chosen, Aceptar refuses until the user picks one.
    cboModule->setCurrentIndex(-1);
}

void frmModules::Aceptar() {
    // A refusal keeps the dialog open and puts focus on the list.
    if (cboModule->currentIndex() < 0) {
        corvane::Boxes::MsgBox(QString::fromUtf8("Tiene que escoger un módulo en la lista"), corvane::vb::Information,
                               QString::fromUtf8("Validación"));
        cboModule->setFocus();
        return;
    }
    ModuleID = cboModule->currentData().toInt();
    UseAsDefaultValue = chkUseAsDefaultValue->isChecked();
    Cancelled = false;
    hide();
}

}  // namespace transport
