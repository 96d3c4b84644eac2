/*
 * Lists the issued CFDI rows of vwQELDocumentCFDiSATList and acts on the selected ones.
 * RefreshList rebuilds the table from the view on opening and after each action that can change
 * it. SelectedIDs reads the ids of the selected rows from their first column, and every action
 * starts from them. Registering a folder hands it to IssuedCfdi::RegisterFolder and reports its
 * counts, and creating transports passes the ids to the transport module obtained through
 * moduleOf_. Viewing a file or its folder goes through selectedFile, which demands exactly one
 * row, and then through CfdiStamping::Presenter.
 */
#include "frmCfdiEmitidos.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMap>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "BoxService.h"
#include "FileDialogs.h"
#include "CfdiStamping.h"
#include "HostEngine.h"
#include "IssuedCfdi.h"
#include "ShownText.h"

namespace corvane {

namespace {
// Window title and caption of every box shown here.
const QString kTitle = QStringLiteral("CFDI emitidos");

// The list's columns as the user reads them.
QString caption(const QString& column) {
    // Columns missing from the map keep their own name as caption, so any other column the view
    // returns still gets a header.
    static const QMap<QString, QString> captions = {
        {"DocSATID", "ID"},
        {"XMLFileName", "Archivo XML"},
        {"XMLFolder", "Carpeta"},
        {"TransportID", "Transporte"},
        {"DocumentID", "Documento"},
        {"Fecha", "Fecha"},
        {"Serie", "Serie"},
        {"Folio", "Folio"},
        {"TipoDeComprobante", "Tipo"},
        {"RFCReceptor", "RFC receptor"},
        {"NombreReceptor", "Receptor"},
        {"Total", "Total"},
        {"UUID", "UUID"},
        {"Observaciones", "Observaciones"},
    };
    return captions.value(column, column);
}
}

// moduleOf_ turns a ModuleID into that module's main object or null; CrearTransportes treats null
// as not installed.
frmCfdiEmitidos::frmCfdiEmitidos(HostEngine& engine, std::function<std::shared_ptr<ModuleMain>(int)> moduleOf,
                                 QWidget* parent)
    : QDialog(parent), engine_(engine), moduleOf_(std::move(moduleOf)) {
    setWindowTitle(kTitle);
    auto* layout = new QVBoxLayout(this);
    folder_ = new QLabel(this);
    folder_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(folder_);
    list_ = new QTableWidget(this);
    list_->setSelectionBehavior(QAbstractItemView::SelectRows);
    list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list_->horizontalHeader()->setStretchLastSection(true);
    list_->verticalHeader()->setVisible(false);
    // Rows are sized to the font height plus a small margin, not to the style's default.
    list_->verticalHeader()->setDefaultSectionSize(list_->fontMetrics().height() + 6);
    layout->addWidget(list_, 1);

    auto* buttons = new QHBoxLayout;
    auto* registrar = new QPushButton("Registrar carpeta...", this);
    auto* crear = new QPushButton("Crear transporte desde XML", this);
    auto* ver = new QPushButton("Ver archivo", this);
    ver->setObjectName("cmdVerArchivo");
    auto* carpeta = new QPushButton("Abrir carpeta", this);
    carpeta->setObjectName("cmdAbrirCarpeta");
    auto* actualizar = new QPushButton("Actualizar", this);
    auto* cerrar = new QPushButton("Cerrar", this);
    buttons->addWidget(registrar);
    buttons->addWidget(crear);
    buttons->addWidget(ver);
    buttons->addWidget(carpeta);
    buttons->addStretch(1);
    buttons->addWidget(actualizar);
    buttons->addWidget(cerrar);
    layout->addLayout(buttons);
    connect(registrar, &QPushButton::clicked, this, [this] { chooseFolder(); });
    connect(crear, &QPushButton::clicked, this, [this] { CrearTransportes(); });
    connect(actualizar, &QPushButton::clicked, this, [this] { RefreshList(); });
    connect(cerrar, &QPushButton::clicked, this, &QDialog::close);
    connect(ver, &QPushButton::clicked, this, [this] { VerArchivo(); });
    connect(carpeta, &QPushButton::clicked, this, [this] { AbrirCarpeta(); });
    // A row opens as a file in a list opens: its own window.
    connect(list_, &QTableWidget::cellDoubleClicked, this, [this](int row) {
        // Only the double-clicked row is selected first, so VerArchivo's one-row rule applies to
        // the row that was clicked.
        list_->selectRow(row);
        VerArchivo();
    });
    resize(1000, 500);
    RefreshList();
}

void frmCfdiEmitidos::RefreshList() {
    GuardedRun(kTitle, [&] {
        const QString folder = IssuedCfdi::Folder(engine_);
        // The folder note is read again on each refresh, along with the rows.
        ShowStoredText(folder_, folder.isEmpty()
                             ? QStringLiteral("Carpeta de XML emitidos: (sin configurar)")
                             : QStringLiteral("Carpeta de XML emitidos: %1  (se registran los archivos de su subcarpeta "
                                              "\"Procesado\"; cada CFDI se lee de la carpeta de su fila)")
                                   .arg(folder));
        // clear() drops the items and headers and setRowCount(0) the rows; the columns are then
        // set from the recordset, so the table takes whatever columns the view returns.
        list_->clear();
        list_->setRowCount(0);
        DataLayer& dl = *engine_.dataLayer();
        RecordsetPtr rs = dl.GetRecordset("SELECT * FROM vwQELDocumentCFDiSATList ORDER BY DocSATID");
        list_->setColumnCount(rs->FieldCount());
        QStringList headers;
        for (const QString& name : rs->FieldNames()) headers << caption(name);
        list_->setHorizontalHeaderLabels(headers);
        // Each cell holds the field's text, with no formatting by type.
        for (int row = 0; !rs->Eof(); rs->MoveNext(), ++row) {
            list_->insertRow(row);
            for (int c = 0; c < rs->FieldCount(); ++c)
                list_->setItem(row, c, new QTableWidgetItem(rs->Fields(c).Value().text()));
        }
        dl.Dispose(rs);
        list_->resizeColumnsToContents();
    });
}

QList<int> frmCfdiEmitidos::SelectedIDs() const {
    QList<int> ids;
    // The id is column 0's text, and a text that is not a number converts to 0. Sorting makes the
    // order independent of how rows were selected: selecting 7 and then 3 gives 3, 7.
    const auto rows = list_->selectionModel()->selectedRows();
    for (const QModelIndex& idx : rows)
        if (QTableWidgetItem* item = list_->item(idx.row(), 0)) ids << item->text().toInt();
    std::sort(ids.begin(), ids.end());
    return ids;
}

void frmCfdiEmitidos::chooseFolder() {
    // The dialog opens at the configured folder; a cancelled choice returns empty and registers
    // nothing.
    const QString chosen = FileDialogs::Folder(this, "Carpeta de XML emitidos", IssuedCfdi::Folder(engine_));
    if (!chosen.isEmpty()) Register(chosen);
}

void frmCfdiEmitidos::Register(const QString& folder) {
    GuardedRun(kTitle, [&] {
        const IssuedCfdi::Registration r = IssuedCfdi::RegisterFolder(engine_, folder);
        // Each optional part starts with a period that closes the sentence before it, and the
        // final period closes the last one. With nothing optional the text reads, for example, "3
        // archivos registrados de …\Procesado (1 ya estaban en la lista)."
        QString text = QStringLiteral("%1 archivos registrados de %2 (%3 ya estaban en la lista)")
                           .arg(r.added)
                           .arg(QDir::toNativeSeparators(r.folder + "/Procesado"))
                           .arg(r.known);
        if (r.own > 0)
            text += QString::fromUtf8(".\n\n%1 archivos no se registraron: son timbres de documentos de esta base de "
                                      "datos que no llegaron a guardarse como timbrados")
                        .arg(r.own);
        if (r.copies > 0)
            text += QString::fromUtf8(".\n\n%1 archivos no se registraron: son el mismo CFDI que otro archivo de la lista "
                                      "(el mismo UUID o, sin timbre, el mismo contenido), con otro nombre o en otra carpeta")
                        .arg(r.copies);
        if (r.noted > 0)
            text += QString::fromUtf8(".\n\n%1 de los archivos registrados tienen una observación (columna "
                                      "«Observaciones»): su documento no dice todo lo que dice el CFDI, o no tienen documento")
                        .arg(r.noted);
        // The names are quoted one by one: a.xml and b.xml become «a.xml», «b.xml».
        if (!r.changed.isEmpty())
            text += QString::fromUtf8(".\n\nDe los que ya estaban en la lista, %1 no son el CFDI que la lista tiene: su "
                                      "contenido ya no es el que se timbró o se registró (se cambió o se reemplazó "
                                      "después), y no se toman por ese CFDI")
                        .arg("«" + r.changed.join("», «") + "»");
        if (!r.unproven.isEmpty())
            text += QString::fromUtf8(".\n\nDe los que ya estaban en la lista, no se puede comprobar que %1 sean el CFDI "
                                      "que la lista tiene: los listó una versión anterior, que no guardaba la huella de su "
                                      "contenido, y al actualizarse la base de datos no se pudo comprobar; no se toman por "
                                      "ese CFDI")
                        .arg("«" + r.unproven.join("», «") + "»");
        if (!r.database.isEmpty())
            text += QString::fromUtf8(".\n\nNo se leyeron %1: son la base de datos que el programa tiene abierta (o uno "
                                      "de sus archivos) con otro nombre")
                        .arg("«" + r.database.join("», «") + "»");
        text += QLatin1Char('.');
        // The pending note comes from IssuedCfdi and is added only when it is not empty.
        const QString left = IssuedCfdi::LeftPendingNote(QDir(r.folder + "/Procesado"), r.leftPending);
        if (!left.isEmpty()) text += "\n\n" + left;
        Boxes::MsgBox(text, vb::Information, kTitle);
    });
    // The list is refreshed whatever the registration's outcome.
    RefreshList();
}

void frmCfdiEmitidos::CrearTransportes() {
    GuardedRun(kTitle, [&] {
        // The transport module is the live engModule row whose DLL is Transport; no such row gives
        // 0, and then moduleOf_ is not called.
        const int moduleId =
            engine_.DlookupValue("ModuleID", "engModule", "DeletedOn is Null AND DLL='Transport'").toLong();
        auto module = moduleId > 0 ? moduleOf_(moduleId) : nullptr;
        if (!module) {
            Boxes::MsgBox("El módulo de transporte no está instalado", vb::Information, kTitle);
            return;
        }
        QStringList ids;
        // The selected ids are joined with commas, such as 3,7; with no selection an empty string
        // is set before ExecuteFunction runs.
        for (int id : SelectedIDs()) ids << QString::number(id);
        module->SetAllIDs(ids.join(','));
        module->ExecuteFunction("CrearTransporteDesdeXML");
        // Called only when a handler is set.
        if (engine_.RecordsChanged) engine_.RecordsChanged();
    });
    RefreshList();
}

QString frmCfdiEmitidos::selectedFile(bool checked, QByteArray* content) {
    QString path;
    GuardedRun(kTitle, [&] {
        const QList<int> ids = SelectedIDs();
        // Zero rows and several rows are both refused; the empty path that results tells callers
        // there is nothing to show.
        if (ids.size() != 1) {
            Boxes::MsgBox("Seleccione un CFDI de la lista.", vb::Information, kTitle);
            return;
        }
        // Where the row says its file is, whatever folder the company names now.
        const QString file = IssuedCfdi::FileOfRow(engine_, ids.first());
        // When the row yields no path, the box names the stored XMLFileName instead; when the path
        // exists but is not a file, it names that path.
        if (file.isEmpty() || !QFileInfo(file).isFile()) {
            const QString named =
                file.isEmpty()
                    ? engine_.dataLayer()
                          ->Dlookup("XMLFileName", "docDocumentCFDiSAT", "DocSATID=?", {Variant(int32_t(ids.first()))})
                          .text()
                    : QDir::toNativeSeparators(file);
            Boxes::MsgBox(QString::fromUtf8("No se encontró el archivo «%1» del CFDI seleccionado.").arg(named),
                          vb::Exclamation, kTitle);
            return;
        }
        // Shown as the row's CFDI only when it is: read and compared with what was listed.
        if (checked) {
            // ReadListed's flags pick the box: unread means the file could not be read, and any
            // other problem means its content is not the listed CFDI or, with unproven, could not
            // be checked against it.
            IssuedCfdi::ListedFile listed = IssuedCfdi::ReadListed(engine_, ids.first());
            if (listed.unread) {
                Boxes::MsgBox(QString::fromUtf8("No se muestra el archivo «%1»: %2.")
                                  .arg(QDir::toNativeSeparators(file), listed.problem),
                              vb::Exclamation, kTitle);
                return;
            }
            if (!listed.problem.isEmpty()) {
                Boxes::MsgBox((listed.unproven ? QString::fromUtf8("No se puede comprobar que el archivo «%1» sea el CFDI de "
                                                                   "la fila seleccionada: %2. No se muestra como ese CFDI.")
                                               : QString::fromUtf8("El archivo «%1» no es el CFDI de la fila seleccionada: "
                                                                   "%2. No se muestra como ese CFDI."))
                                  .arg(QDir::toNativeSeparators(file), listed.problem),
                              vb::Exclamation, kTitle);
                return;
            }
            // The content is handed over only when the caller asks for it; AbrirCarpeta asks for
            // none.
            if (content) *content = std::move(listed.content);
        }
        // path stays empty after every refusal above.
        path = file;
    });
    return path;
}

QString frmCfdiEmitidos::shownTitle(int32_t row) const {
    // The CFDI of a document (stamped here, or registered and made its document) is that
    // document's stamped CFDI, as its print says; a row without a document lists a file
    // registered from the folder, which no document was stamped as.
    const bool stamp =
        engine_.dataLayer()
            ->ExecuteScalar("SELECT COUNT(*) FROM docDocumentCFDiSAT WHERE DocSATID=? AND DocumentID IS NOT NULL",
                            {Variant(row)})
            .toLong() > 0;
    return stamp ? QStringLiteral("CFDI timbrado") : QStringLiteral("Archivo registrado");
}

void frmCfdiEmitidos::VerArchivo() {
    QByteArray content;
    const QString file = selectedFile(true, &content);
    // SelectedIDs().first() is the single row that selectedFile accepted, because a non-empty file
    // means exactly one row was selected. The second argument is false here for a file and true in
    // AbrirCarpeta for a folder.
    if (!file.isEmpty()) CfdiStamping::Presenter()(file, false, content, shownTitle(SelectedIDs().first()));
}

void frmCfdiEmitidos::AbrirCarpeta() {
    const QString file = selectedFile(false);
    // The folder is the file's absolute directory, shown with no content or title;
    // selectedFile(false) skips the content check.
    if (!file.isEmpty()) CfdiStamping::Presenter()(QFileInfo(file).absolutePath(), true, {}, QString());
}

}  // namespace corvane
