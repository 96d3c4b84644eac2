#include "HostWindow.h"

#include <QAction>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QListWidget>
#include <QPushButton>
#include <QKeyEvent>
#include <QScreen>
#include <QSplitter>
#include <QTableWidget>
#include <QTimer>
#include <QToolBar>

#include "BoxService.h"
#include "HostEngine.h"
#include "IssuedCfdi.h"
#include "ObjectRegistry.h"
#include "frmCamposExtras.h"
#include "frmCfdiEmitidos.h"
#include "frmDatosEmpresa.h"

namespace corvane {

HostWindow::HostWindow(HostEngine& engine, QWidget* parent) : QMainWindow(parent), engine_(engine) {
    setWindowTitle("Corvane");
    // The engine's dialogs open over this window when no document window is up.
    engine_.SetMainWindow(this);
    auto* bar = addToolBar("Registros");
    bar->addAction("Nuevo", this, [this] { newRecord(); })->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_N));
    bar->addAction("Abrir", this, [this] { openRecord(); })->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_O));
    bar->addAction("Eliminar", this, [this] { deleteRecords(); })->setObjectName("deleteRecords");
    bar->addAction("Actualizar", this, [this] { RefreshList(); })->setShortcut(QKeySequence(Qt::Key_F5));
    // A record left in use by a session that cannot close it (a computer that hung): an
    // administrator frees it without waiting for the session's lease to run out.
    QAction* release = bar->addAction("Liberar registro", this, [this] { releaseRecords(); });
    release->setObjectName("releaseRecord");
    release->setEnabled(engine_.GroupID() == 1);
    release->setToolTip(engine_.GroupID() == 1 ? "Libera los registros seleccionados que otra sesión tiene en uso"
                                               : "Sólo un administrador puede liberar un registro en uso");
    bar->addAction("CFDI emitidos", this, [this] {
        auto* w = findChild<frmCfdiEmitidos*>();
        // Kept from its last showing, it lists again what was stamped or registered since.
        if (!w) w = new frmCfdiEmitidos(engine_, [this](int id) { return Module(id); }, this);
        else w->RefreshList();
        w->show();
        w->raise();
    });
    bar->addAction("Empresa", this, [this] {
        frmDatosEmpresa window(engine_, this);
        window.exec();
    });
    // The extra fields of the module selected in the list.
    bar->addAction("Campos extras", this, [this] {
        frmCamposExtras window(engine_, SelectedModuleID(), this);
        window.exec();
    });

    // The module's functions on a row of their own: the record commands keep the whole
    // width, so none of them hides behind the bar's overflow button on a small window.
    addToolBarBreak();
    functions_ = addToolBar("Funciones");
    functions_->setObjectName("functions");

    auto* split = new QSplitter(this);
    modules_ = new QListWidget(split);
    records_ = new QTableWidget(split);
    records_->setSelectionBehavior(QAbstractItemView::SelectRows);
    records_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    records_->horizontalHeader()->setStretchLastSection(true);
    split->setStretchFactor(1, 3);
    setCentralWidget(split);
    // On a small screen the window fits with its title bar (about 40 px) instead of running off the bottom.
    QSize size(900, 600);
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        size = size.boundedTo(screen->availableGeometry().size() - QSize(0, 40));
    resize(size);

    connect(modules_, &QListWidget::currentRowChanged, this, [this] {
        RefreshList();
        loadFunctions();
    });
    connect(records_, &QTableWidget::cellDoubleClicked, this, [this] { openRecord(); });
    // Return on a selected row opens it, as a double-click does (eventFilter).
    records_->installEventFilter(this);
    // The module learns which of its records are selected.
    connect(records_, &QTableWidget::itemSelectionChanged, this, [this] {
        if (auto m = mains_.value(SelectedModuleID())) m->SetAllIDs(selectionText());
    });
    // Lists go stale when a module's window saved something.
    auto* poll = new QTimer(this);
    connect(poll, &QTimer::timeout, this, [this] {
        const int id = SelectedModuleID();
        if (auto m = mains_.value(id)) {
            if (m->MustRefreshList() != 0) { m->SetMustRefreshList(0); RefreshList(); }
        }
    });
    poll->start(1000);
    // A window that saved, deleted or closed changes what the list shows.
    engine_.RecordsChanged = [this] { QTimer::singleShot(0, this, [this] { RefreshList(); }); };
    loadModules();
    // What the upgrade found of the issued CFDIs and their files, told once to an administrator
    // (marked told once the box is closed), as the migration tells what it passed over.
    GuardedRun("CFDI emitidos", [&] { IssuedCfdi::UnprovenToTell(engine_); });
}

HostWindow::~HostWindow() { engine_.RecordsChanged = nullptr; }

bool HostWindow::eventFilter(QObject* watched, QEvent* e) {
    if (watched == records_ && e->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(e);
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && key->modifiers() == Qt::NoModifier &&
            !SelectedRecordIDs().isEmpty()) {
            openRecord();
            return true;
        }
    }
    return QMainWindow::eventFilter(watched, e);
}

void HostWindow::closeEvent(QCloseEvent* e) {
    for (const HostEngine::OpenWindow& w : engine_.OpenWindows()) {
        if (!w.window) continue;
        QPointer<QWidget> window = w.window;
        if (!window->close() && window && window->isVisible()) {
            window->raise();
            window->activateWindow();
            e->ignore();
            return;
        }
    }
    e->accept();
    emit Closed();
}

void HostWindow::loadModules() {
    RecordsetPtr rs = engine_.dataLayer()->GetRecordset(
        "SELECT ModuleID, ModuleName FROM engModule WHERE DeletedOn is Null ORDER BY ModuleID");
    while (!rs->Eof()) {
        auto* item = new QListWidgetItem(rs->Value("ModuleName").text(), modules_);
        item->setData(Qt::UserRole, rs->Value("ModuleID").toLong());
        rs->MoveNext();
    }
    engine_.dataLayer()->Dispose(rs);
    // On every start, each installed module, once it holds the engine, carries over what an
    // older installation kept for it (a module whose migration is done finds nothing left),
    // before any list shows its records. The migration reports its own failures; a module
    // that cannot be loaded is reported when the clerk selects it, not here once more.
    QList<std::shared_ptr<ModuleMain>> loaded;
    for (int row = 0; row < modules_->count(); ++row) {
        const int moduleId = modules_->item(row)->data(Qt::UserRole).toInt();
        try {
            if (auto m = Module(moduleId)) loaded << m;
        } catch (const std::exception& e) {
            qWarning("Corvane: el módulo %d no se cargó al iniciar: %s", moduleId, e.what());
        }
    }
    // The stamped CFDIs an earlier version kept are brought to their files first: what the
    // migration or a list then reads of them is what their files state.
    engine_.BringStampsToFiles();
    for (const auto& m : loaded) {
        try {
            m->MigracionDatosv2();
        } catch (const std::exception& e) {
            qWarning("Corvane: el módulo %d no migró sus datos al iniciar: %s", m->ModuleID, e.what());
        }
    }
    if (modules_->count() > 0) modules_->setCurrentRow(0);
}

int HostWindow::SelectedModuleID() const {
    QListWidgetItem* item = modules_->currentItem();
    return item ? item->data(Qt::UserRole).toInt() : 0;
}

std::shared_ptr<ModuleMain> HostWindow::Module(int moduleId) {
    if (auto m = mains_.value(moduleId)) return m;
    auto m = engine_.LoadModule(moduleId, this);
    if (m) mains_.insert(moduleId, m);
    return m;
}

void HostWindow::RefreshList() {
    records_->clear();
    records_->setRowCount(0);
    const int moduleId = SelectedModuleID();
    if (moduleId <= 0) return;
    GuardedRun("Corvane", [&] {
        engine_.SetActiveModuleID(moduleId);
        auto m = Module(moduleId);
        if (!m) return;
        const QString view = m->QuerySummary();
        // The view name comes from the module; only a known table or view is queried.
        if (!engine_.dataLayer()->TableExists(view)) return;
        RecordsetPtr rs = engine_.dataLayer()->GetRecordset("SELECT * FROM [" + view + "]");
        records_->setColumnCount(rs->FieldCount());
        QStringList headers = rs->FieldNames();
        // The record's key column (TransportID, UbicacionID ...) reads as the clerk knows it.
        for (QString& h : headers)
            if (h.compare(m->PrimaryKey(), Qt::CaseInsensitive) == 0) h = "ID";
        records_->setHorizontalHeaderLabels(headers);
        int row = 0;
        while (!rs->Eof()) {
            records_->insertRow(row);
            for (int c = 0; c < rs->FieldCount(); ++c)
                records_->setItem(row, c, new QTableWidgetItem(rs->Fields(c).Value().text()));
            rs->MoveNext();
            ++row;
        }
        records_->resizeColumnsToContents();  // a description reads on one line, not wrapped in a narrow column
        engine_.dataLayer()->Dispose(rs);
    });
}

QList<int> HostWindow::SelectedRecordIDs() const {
    QList<int> ids;
    for (const QModelIndex& idx : records_->selectionModel()->selectedRows())
        if (QTableWidgetItem* item = records_->item(idx.row(), 0)) ids << item->text().toInt();
    return ids;
}

QString HostWindow::selectionText() const {
    QStringList text;
    for (int id : SelectedRecordIDs()) text << QString::number(id);
    return text.join(',');
}

void HostWindow::loadFunctions() {
    functions_->clear();
    const int moduleId = SelectedModuleID();
    if (moduleId <= 0 || !engine_.dataLayer()->TableExists("engModuleFunction")) return;
    RecordsetPtr rs = engine_.dataLayer()->GetRecordset(
        "SELECT FunctionCaption, FunctionDLL, FunctionName FROM engModuleFunction WHERE ModuleID=? "
        "ORDER BY ModuleFunctionID",
        true, {Variant(int32_t(moduleId))});
    for (; !rs->Eof(); rs->MoveNext()) {
        const QString dll = rs->Value("FunctionDLL").text(), name = rs->Value("FunctionName").text();
        functions_->addAction(rs->Value("FunctionCaption").text(), this, [this, dll, name] { runFunction(dll, name); });
    }
    engine_.dataLayer()->Dispose(rs);
}

void HostWindow::runFunction(const QString& dll, const QString& functionName) {
    GuardedRun("Corvane", [&] {
        const Variant moduleId = engine_.dataLayer()->ExecuteScalar(
            "SELECT ModuleID FROM engModule WHERE DeletedOn is Null AND DLL=? ORDER BY ModuleID", {Variant(dll)});
        if (moduleId.isNull() || moduleId.isEmpty()) return;
        auto m = Module(moduleId.toLong());
        if (!m) return;
        m->SetAllIDs(selectionText());
        m->ExecuteFunction(functionName);
    });
    RefreshList();
}

void HostWindow::newRecord() {
    GuardedRun("Corvane", [&] {
        if (auto m = Module(SelectedModuleID())) m->OpenForm(0);
    });
}

void HostWindow::openRecord() {
    const QList<int> ids = SelectedRecordIDs();
    if (ids.isEmpty()) return;
    GuardedRun("Corvane", [&] {
        if (auto m = Module(SelectedModuleID())) m->OpenForm(ids.first());
    });
}

void HostWindow::onSelection(const std::function<void(ModuleMain&, const QList<int>&)>& command) {
    const QList<int> ids = SelectedRecordIDs();
    if (ids.isEmpty()) return;
    GuardedRun("Corvane", [&] {
        if (auto m = Module(SelectedModuleID())) command(*m, ids);
    });
    RefreshList();
}

void HostWindow::releaseRecords() {
    onSelection([this](ModuleMain& m, const QList<int>& ids) {
        for (int id : ids) {
            int session = 0;
            const QString holder = engine_.RecordHolder(m.TableName(), m.PrimaryKey(), id, &session);
            if (holder.isEmpty()) {
                Boxes::MsgBox("El registro " + QString::number(id) + " no está en uso.", vb::Information,
                              "Liberar registro");
                continue;
            }
            if (Boxes::MsgBox("El registro " + QString::number(id) + " está " + holder +
                                  ". Si lo libera, esa ventana ya no podrá guardarlo. ¿Desea liberarlo?",
                              vb::YesNo | vb::Question, "Liberar registro") == vb::Yes)
                engine_.ReleaseRecord(m.TableName(), m.PrimaryKey(), id, session);
        }
    });
}

void HostWindow::deleteRecords() {
    onSelection([this](ModuleMain& m, const QList<int>& ids) {
        QStringList text;
        for (int id : ids) text << QString::number(id);
        m.SetAllIDs(text.join(','));
        if (!m.AllowDeleteRecords().toBool()) return;
        // A record no answer would let go (held by another session, stamped, the issuing
        // company, deleted since the list was read) is refused before the question; the
        // others are asked about.
        QList<int> asked;
        for (int id : ids) {
            const QString refusal =
                engine_.DeleteRefusal(m.TableName(), m.PrimaryKey(), id, nullptr, "El registro " + QString::number(id));
            if (refusal.isEmpty()) asked << id;
            else Boxes::MsgBox(refusal, vb::Exclamation, "Eliminar");
        }
        if (asked.isEmpty()) return;
        if (Boxes::MsgBox("¿Desea eliminar los registros seleccionados?", vb::YesNo | vb::Question, "Eliminar") != vb::Yes)
            return;
        for (int id : asked) {
            // Checked again under the write lock: the record may have changed since the question.
            const QString refusal =
                engine_.DeleteRecord(m.TableName(), m.PrimaryKey(), id, nullptr, "El registro " + QString::number(id));
            if (!refusal.isEmpty()) Boxes::MsgBox(refusal, vb::Exclamation, "Eliminar");
        }
    });
}

}  // namespace corvane
