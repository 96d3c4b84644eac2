/*
 * Lets an administrator define, change and remove the extra fields of one module, kept as rows of
 * engModuleExtraField. The constructor fills the module combo and calls fillFields, which lists
 * the module's live rows (fillList) and clears the inputs (NewField). Choosing a row runs
 * showField, which copies that row into the inputs and records its id and RowVersion in fieldId_
 * and version_. SaveField and DeleteField each work in one transaction: they compare the stored
 * row with those two members in staleness, claim the row with the version read, write, and only
 * then commit. After a successful write the list is filled again from the database.
 */
#include "frmCamposExtras.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTableWidget>
#include <QVBoxLayout>
#include <iterator>
#include <limits>

#include "BoxService.h"
#include "HostInputs.h"
#include "InputRules.h"
#include "RowRules.h"
#include "clsModuleExtraFields.h"

namespace corvane {

namespace {

// Window title and caption of every box shown here; also passed to each GuardedRun.
const QString kTitle = QStringLiteral("Campos extras");
// Shown in lblTabla to users outside group 1, and by administrator() when it refuses.
const QString kOnlyAdministrators =
    QStringLiteral("Sólo un administrador puede definir, cambiar o eliminar campos extras.");

// One entry of kKinds: the combo caption plus the ControlTypeID and DataTypeID stored for that
// kind.
struct Kind {
    const char* caption;
    int16_t control, data;
};
// In the order of frmCamposExtras::Tipo.
const Kind kKinds[] = {
    {"Texto", 1, 1}, {"Número", 1, 2}, {"Lista de valores", 2, 1}, {"Fecha", 3, 1},
    {"Casilla (sí/no)", 4, 1},
};

// Table name passed to ClaimRow; it is the same table every query here reads and writes.
const QString kTable = QStringLiteral("engModuleExtraField");

qint64 storedVersion(Recordset& rs) { return static_cast<qint64>(rs.Value("RowVersion").toDouble()); }

// Maps a stored (ControlTypeID, DataTypeID) pair back to a Tipo index. DataTypeID is compared only
// when the control is 1, the control Texto and Numero share: (1,2) gives Numero and (1,1) Texto,
// while (2,5) gives Lista because its data type is ignored. A pair matching no entry, such as
// (9,1), falls back to Texto.
int kindOf(int16_t control, int16_t data) {
    for (int k = 0; k < int(std::size(kKinds)); ++k)
        if (kKinds[k].control == control && (control != 1 || kKinds[k].data == data)) return k;
    return frmCamposExtras::Texto;
}

}  // namespace

frmCamposExtras::frmCamposExtras(CorvaneLib& engine, int32_t moduleId, QWidget* parent)
    : QDialog(parent), engine_(engine), dl_(*engine.dataLayer()) {
    setObjectName("frmCamposExtras");
    setWindowTitle(kTitle);
    auto* layout = new QVBoxLayout(this);
    auto* top = new QFormLayout;
    cboModulo = new QComboBox(this);
    cboModulo->setObjectName("cboModulo");
    top->addRow(QString::fromUtf8("Módulo"), cboModulo);
    lblTabla = new QLabel(this);
    lblTabla->setWordWrap(true);
    top->addRow(QString(), lblTabla);
    layout->addLayout(top);

    lvCampos = new QTableWidget(0, 4, this);
    lvCampos->setObjectName("lvCampos");
    lvCampos->setHorizontalHeaderLabels({"Nombre", "Etiqueta", "Tipo", "Obligatorio"});
    lvCampos->horizontalHeader()->setStretchLastSection(true);
    lvCampos->setSelectionBehavior(QAbstractItemView::SelectRows);
    lvCampos->setSelectionMode(QAbstractItemView::SingleSelection);
    lvCampos->setEditTriggers(QAbstractItemView::NoEditTriggers);
    layout->addWidget(lvCampos, 1);

    auto* form = new QFormLayout;
    form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    auto edit = [&](const char* name, const QString& caption) { return HostFormEdit(form, this, name, caption); };
    txtNombre = edit("txtNombre", "Nombre (columna)");
    txtNombre->setPlaceholderText(QString::fromUtf8("letras sin acentos, números y _; p. ej. NumeroPedido"));
    txtEtiqueta = edit("txtEtiqueta", "Etiqueta");
    cboTipo = new QComboBox(this);
    cboTipo->setObjectName("cboTipo");
    for (const Kind& k : kKinds) cboTipo->addItem(QString::fromUtf8(k.caption));
    form->addRow("Tipo", cboTipo);
    txtValores = edit("txtValores", "Valores de la lista");
    txtValores->setPlaceholderText(QString::fromUtf8("separados por «;»: Norte;Sur, o con clave: 1=Norte;2=Sur"));
    txtTamano = edit("txtTamano", QString::fromUtf8("Largo máximo (caracteres)"));
    txtTamano->setPlaceholderText(QString::fromUtf8("hasta 100: una línea; más: un cuadro de varias líneas"));
    chkObligatorio = new QCheckBox("Obligatorio", this);
    chkObligatorio->setObjectName("chkObligatorio");
    form->addRow(QString(), chkObligatorio);
    txtDefault = edit("txtDefault", "Valor por defecto");
    layout->addLayout(form);

    auto* buttons = new QDialogButtonBox(this);
    cmdNuevo = buttons->addButton("&Nuevo campo", QDialogButtonBox::ActionRole);
    cmdNuevo->setObjectName("cmdNuevo");
    cmdGuardar = buttons->addButton("&Guardar campo", QDialogButtonBox::ActionRole);
    cmdGuardar->setObjectName("cmdGuardar");
    cmdEliminar = buttons->addButton("&Eliminar campo", QDialogButtonBox::ActionRole);
    cmdEliminar->setObjectName("cmdEliminar");
    buttons->addButton("&Cerrar", QDialogButtonBox::RejectRole)->setObjectName("cmdCerrar");
    layout->addWidget(buttons);
    connect(cmdNuevo, &QPushButton::clicked, this, [this] { NewField(); });
    connect(cmdGuardar, &QPushButton::clicked, this, [this] { SaveField(); });
    connect(cmdEliminar, &QPushButton::clicked, this, [this] { DeleteField(); });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // currentIndexChanged fires only on a real change, which is why NewField also calls
    // kindChanged itself.
    connect(cboTipo, &QComboBox::currentIndexChanged, this, [this] { kindChanged(); });
    // Only the new row is passed on; moving to no row gives -1, which showField ignores.
    connect(lvCampos, &QTableWidget::currentCellChanged, this, [this](int row) { showField(row); });

    // Deleted modules are left out, and each item's data holds its ModuleID for ModuleID() to read
    // back.
    GuardedRun(kTitle, [&] {
        RecordsetPtr rs =
            dl_.GetRecordset("SELECT ModuleID, ModuleName FROM engModule WHERE DeletedOn is Null ORDER BY ModuleID");
        for (; !rs->Eof(); rs->MoveNext()) cboModulo->addItem(rs->Fields(1).Value().text(), rs->Fields(0).Value().toLong());
        dl_.Dispose(rs);
    });
    // findData returns -1 for an id that is not listed (0 included), so qMax picks the first
    // module. The index-change connection is made only after this, so filling the combo and
    // choosing the start module do not run fillFields; it runs once, explicitly, below.
    cboModulo->setCurrentIndex(qMax(0, cboModulo->findData(moduleId)));
    connect(cboModulo, &QComboBox::currentIndexChanged, this, [this] { fillFields(); });
    fillFields();
    resize(640, 600);
}

// An empty combo yields an invalid variant, which converts to 0; fillList and SaveField treat 0 or
// less as no module.
int32_t frmCamposExtras::ModuleID() const { return cboModulo->currentData().toInt(); }

void frmCamposExtras::fillFields() {
    fillList();
    NewField();
}

void frmCamposExtras::fillList() {
    lvCampos->setRowCount(0);
    // A module without a TableExtraFields value, or no module at all, still lists its rows, but
    // Nuevo and Guardar stay disabled.
    const QString table = ModuleID() > 0 ? engine_.getModuleParameter(ModuleID(), "TableExtraFields").text().trimmed()
                                         : QString();
    lblTabla->setText(table.isEmpty() ? QString::fromUtf8("Este módulo no guarda campos extras: su parámetro "
                                                          "TableExtraFields está vacío.")
                                      : QString::fromUtf8("Los valores se guardan en la tabla %1, una columna por "
                                                          "campo.")
                                            .arg(table) +
                          (engine_.GroupID() == 1 ? QString() : " " + kOnlyAdministrators));
    // Eliminar is not part of this pair: NewField disables it and showField enables it for the
    // chosen row.
    for (QWidget* w : {static_cast<QWidget*>(cmdNuevo), static_cast<QWidget*>(cmdGuardar)})
        w->setEnabled(!table.isEmpty() && engine_.GroupID() == 1);
    GuardedRun(kTitle, [&] {
        RecordsetPtr rs = dl_.GetRecordset("SELECT * FROM engModuleExtraField WHERE ModuleID=? AND DeletedOn is Null "
                                           "ORDER BY FieldOrder, ModuleExtraFieldID",
                                           true, {Variant(ModuleID())});
        for (int row = 0; !rs->Eof(); rs->MoveNext(), ++row) {
            lvCampos->insertRow(row);
            // The Tipo cell shows the combo caption of the kind that kindOf derives.
            const int kind = kindOf(int16_t(engine_.getValue(rs->Value("ControlTypeID")).toLong()), int16_t(engine_.getValue(rs->Value("DataTypeID")).toLong()));
            const QString cells[] = {rs->Value("FieldName").text(), rs->Value("Label").text(), cboTipo->itemText(kind),
                                     engine_.getValue(rs->Value("FieldMandatory")).toDouble() != 0 ? QString::fromUtf8("Sí")
                                                                                                 : QStringLiteral("No")};
            for (int c = 0; c < 4; ++c) lvCampos->setItem(row, c, new QTableWidgetItem(cells[c]));
            // The row's ModuleExtraFieldID is kept on column 0 under Qt::UserRole; showField and
            // SaveField read it back to find their rows.
            lvCampos->item(row, 0)->setData(Qt::UserRole, rs->Value("ModuleExtraFieldID").toLong());
        }
        dl_.Dispose(rs);
    });
    // No row is current, so that choosing any of them reads it.
    lvCampos->setCurrentCell(-1, -1);
    lvCampos->clearSelection();
}

void frmCamposExtras::NewField() {
    // A zero id and version make SaveField skip the staleness check and add a new row.
    fieldId_ = 0;
    version_ = 0;
    // No row is current, so that choosing the one shown before reads it again.
    lvCampos->setCurrentCell(-1, -1);
    lvCampos->clearSelection();
    for (QLineEdit* e : {txtNombre, txtEtiqueta, txtValores, txtDefault}) e->clear();
    // A new text field starts at length 50, below the 100 that the placeholder names as the
    // one-line limit.
    txtTamano->setText("50");
    txtNombre->setReadOnly(false);
    cboTipo->setCurrentIndex(Texto);
    chkObligatorio->setChecked(false);
    cmdEliminar->setEnabled(false);
    // setCurrentIndex(Texto) emits nothing when Texto was already chosen, so the inputs' enabling
    // is set here explicitly.
    kindChanged();
}

void frmCamposExtras::showField(int row) {
    // Row -1 comes from the resets in fillList and NewField and yields no item, so the inputs stay
    // as they are.
    QTableWidgetItem* item = row >= 0 ? lvCampos->item(row, 0) : nullptr;
    if (!item) return;
    GuardedRun(kTitle, [&] {
        const int32_t id = item->data(Qt::UserRole).toInt();
        RecordsetPtr rs = dl_.GetRecordset(
            "SELECT * FROM engModuleExtraField WHERE ModuleExtraFieldID=? AND DeletedOn is Null", true, {Variant(id)});
        // A row deleted since the list was filled gives Eof, and the inputs, fieldId_ and version_
        // keep what they held.
        if (!rs->Eof()) {
            fieldId_ = id;
            // version_ is what SaveField and DeleteField later compare in staleness and pass to
            // ClaimRow.
            version_ = storedVersion(*rs);
            txtNombre->setText(rs->Value("FieldName").text());
            // The name is the stored values' column: it stays as it was made.
            txtNombre->setReadOnly(true);
            txtEtiqueta->setText(rs->Value("Label").text());
            cboTipo->setCurrentIndex(
                kindOf(int16_t(engine_.getValue(rs->Value("ControlTypeID")).toLong()), int16_t(engine_.getValue(rs->Value("DataTypeID")).toLong())));
            txtValores->setText(rs->Value("SimpleList").text());
            txtTamano->setText(rs->Value("DataSize").text());
            chkObligatorio->setChecked(engine_.getValue(rs->Value("FieldMandatory")).toDouble() != 0);
            txtDefault->setText(rs->Value("Defaultvalue").text());
            cmdEliminar->setEnabled(engine_.GroupID() == 1);
        }
        dl_.Dispose(rs);
    });
}

// The list values belong to a list, the default to a text or a number (the panel gives
// no default to the other kinds).
void frmCamposExtras::kindChanged() {
    const int kind = cboTipo->currentIndex();
    txtValores->setEnabled(kind == Lista);
    // The length sets a text box's lines (and its limit when the field is checked).
    txtTamano->setEnabled(kind == Texto);
    txtDefault->setEnabled(kind == Texto || kind == Numero);
}

// A field's definition changes the database's schema (its column): an administrator's
// work, as freeing a record in use is.
bool frmCamposExtras::administrator() {
    if (engine_.GroupID() == 1) return true;
    Boxes::MsgBox(kOnlyAdministrators, vb::Exclamation, kTitle);
    return false;
}

bool frmCamposExtras::check() {
    // Shows the message, moves focus to the input at fault and returns false, which check() then
    // returns.
    auto refuse = [](const QString& message, QWidget* focus) {
        Boxes::MsgBox(message, vb::Exclamation, kTitle);
        focus->setFocus();
        return false;
    };
    // The name becomes a column of the module's table: a plain name only.
    static const QRegularExpression plain("^[A-Za-z_][A-Za-z0-9_]{0,63}$");
    const QString name = txtNombre->text().trimmed();
    if (name.isEmpty()) return refuse("Escriba el nombre del campo.", txtNombre);
    // The first character must be a letter or _, and the whole name is at most 64 characters:
    // NumeroPedido passes, while 2Pedido and Número fail.
    if (!plain.match(name).hasMatch())
        return refuse(QString::fromUtf8("El nombre del campo solo puede llevar letras sin acentos, números y «_», y no "
                                        "puede empezar con un número."),
                      txtNombre);
    // Compared ignoring case, so idextra is refused too.
    if (name.compare("IDExtra", Qt::CaseInsensitive) == 0)
        return refuse(QString::fromUtf8("El nombre IDExtra es el de la columna clave; elija otro."), txtNombre);
    const int kind = cboTipo->currentIndex();
    if (kind == Lista && txtValores->text().trimmed().isEmpty())
        return refuse(QString::fromUtf8("Escriba los valores de la lista, separados por «;»."), txtValores);
    double number = 0;
    const QString size = txtTamano->text().trimmed();
    // Only a text field's length is checked, and an empty length is allowed. Values such as 12.5,
    // -1 or anything above INT32_MAX are refused, so SaveField's int32_t cast of the same text
    // cannot lose a fraction or overflow.
    if (kind == Texto && !size.isEmpty() &&
        (!ParseNumber(size, &number) || number < 0 || number > std::numeric_limits<int32_t>::max() ||
         number != static_cast<int32_t>(number)))
        return refuse(QString::fromUtf8("El largo máximo tiene que ser un número entero (0 o más)."), txtTamano);
    // The default is read as the panel reads the field: "1,000" is a number, "1e3" is none.
    if (kind == Numero && !txtDefault->text().trimmed().isEmpty() && !ReadTypedNumber(txtDefault->text(), &number))
        return refuse(QString::fromUtf8("El valor por defecto de un campo numérico tiene que ser un número."), txtDefault);
    // Kept as the number it reads as: one a stored number cannot keep would be kept rounded.
    if (kind == Numero)
        if (const QString fault = StoredExactlyFault(txtDefault->text(), QString::fromUtf8("Valor por defecto"));
            !fault.isEmpty())
            return refuse(fault, txtDefault);
    return true;
}

bool frmCamposExtras::SaveField() {
    // A user outside the administrator group is told so before anything else is checked; with no
    // module chosen it returns false without a box.
    if (!administrator() || ModuleID() <= 0 || !check()) return false;
    const int kind = cboTipo->currentIndex();
    const QString name = txtNombre->text().trimmed();
    // An empty caption takes the name: a field NumeroPedido saved with no caption is labelled
    // NumeroPedido.
    const QString label = txtEtiqueta->text().trimmed().isEmpty() ? name : txtEtiqueta->text().trimmed();
    auto textOrNull = [](const QLineEdit* e) {
        // A disabled input stores Null whatever it holds, so a list field keeps no length and a
        // date keeps no default.
        const QString t = e->isEnabled() ? e->text().trimmed() : QString();
        return t.isEmpty() ? Variant::Null() : Variant(t);
    };
    // Starts as the edited row's id and is replaced by the written row's id, which is used to
    // choose that row again after the refill.
    int32_t saved = fieldId_;
    bool taken = false;
    Stale stale = Stale::No;
    const bool ok = GuardedRun(kTitle, [&] {
        TransactionScope tx(dl_);
        // Under the write lock: another window may have defined the name since this one
        // was filled in.
        taken = dl_.ExecuteScalar("SELECT COUNT(*) FROM engModuleExtraField WHERE ModuleID=? AND DeletedOn is Null AND "
                                  "lower(FieldName)=lower(?) AND ModuleExtraFieldID<>?",
                                  {Variant(ModuleID()), Variant(name), Variant(fieldId_)})
                    .toLong() > 0;
        // Returns without reaching Commit; the box about the name is shown after GuardedRun,
        // outside the transaction.
        if (taken) return;
        // The definition this window read is written only as it read it: not over another
        // window's later save, and never back from its deletion.
        if (fieldId_ > 0) {
            stale = staleness();
            if (stale != Stale::No) return;
            // ClaimRow receives the version this window read, once staleness has found it
            // unchanged.
            ClaimRow(dl_, kTable, fieldId_, version_);
        }
        RecordsetPtr rs = dl_.GetRecordset("SELECT * FROM engModuleExtraField WHERE ModuleExtraFieldID=?", false,
                                           {Variant(fieldId_)});
        // On Eof a row is added: ModuleID, order and name are set only here, so an edit never
        // moves the field or renames its column.
        if (rs->Eof()) {
            rs->AddNew();
            rs->Fields("ModuleID") = Variant(ModuleID());
            // The next order after the highest among all the module's rows, deleted ones included:
            // orders 1, 2 and 5 give 6, and a module with no rows gets 0+1 = 1 through IFNULL.
            rs->Fields("FieldOrder") = Variant(int32_t(
                dl_.ExecuteScalar("SELECT IFNULL(MAX(FieldOrder),0)+1 FROM engModuleExtraField WHERE ModuleID=?",
                                  {Variant(ModuleID())})
                    .toLong()));
            rs->Fields("FieldName") = Variant(name);
        }
        rs->Fields("Label") = Variant(label);
        rs->Fields("ControlTypeID") = Variant(kKinds[kind].control);
        rs->Fields("DataTypeID") = Variant(kKinds[kind].data);
        rs->Fields("SimpleList") = textOrNull(txtValores);
        // Read the way check() accepted it: "100.0" and "1e2" are 100.
        const Variant size = textOrNull(txtTamano);
        double length = 0;
        // An empty or disabled length stores Null; otherwise this is the text check() accepted, so
        // 100.0 stores 100.
        rs->Fields("DataSize") = size.isNull() || !ParseNumber(size.text(), &length) ? Variant::Null()
                                                                                      : Variant(int32_t(length));
        rs->Fields("FieldMandatory") = Variant(chkObligatorio->isChecked());
        // A number's default is kept as the number it is ("+5." is 5).
        double number = 0;
        // Only a number's default is rewritten through ExactNumberText; otherwise, as for every
        // other kind, textOrNull stores the trimmed text or Null.
        rs->Fields("Defaultvalue") = kind == Numero && ReadTypedNumber(txtDefault->text(), &number)
                                         ? Variant(ExactNumberText(number))
                                         : textOrNull(txtDefault);
        rs->Update();
        // Read after Update so that a newly added row's id is known.
        saved = rs->Value("ModuleExtraFieldID").toLong();
        dl_.Dispose(rs);
        // The field's column is made with its definition: no later window of any user
        // changes the schema outside a transaction.
        const QString table = engine_.getModuleParameter(ModuleID(), "TableExtraFields").text().trimmed();
        // With no table name the definition is saved but no column is made.
        if (!table.isEmpty()) EnsureExtraFieldColumn(dl_, table, name, kKinds[kind].control);
        tx.Commit();
    });
    // The outcomes are checked in the order the lambda can set them: name taken, then stale row,
    // then ok false.
    if (taken) {
        Boxes::MsgBox(QString::fromUtf8("El módulo ya tiene un campo llamado «%1».").arg(name), vb::Exclamation, kTitle);
        txtNombre->setFocus();
        return false;
    }
    if (stale != Stale::No) return refuseStale(stale, "No se guardaron los cambios");
    if (!ok) return false;
    // fillFields clears the inputs; the loop then makes the saved row current, which runs
    // showField and reads its new RowVersion.
    fillFields();
    for (int r = 0; r < lvCampos->rowCount(); ++r)
        if (lvCampos->item(r, 0)->data(Qt::UserRole).toInt() == saved) lvCampos->setCurrentCell(r, 0);
    return true;
}

void frmCamposExtras::DeleteField() {
    // With no row chosen (fieldId_ 0) nothing happens and no box is shown.
    if (fieldId_ <= 0 || !administrator()) return;
    if (Boxes::MsgBox(QString::fromUtf8("¿Desea quitar el campo «%1» del módulo? Los valores ya guardados se conservan.")
                          .arg(txtNombre->text()),
                      vb::YesNo | vb::Question, kTitle) != vb::Yes)
        return;
    Stale stale = Stale::No;
    const bool ok = GuardedRun(kTitle, [&] {
        TransactionScope tx(dl_);
        stale = staleness();
        if (stale != Stale::No) return;
        ClaimRow(dl_, kTable, fieldId_, version_);
        // Deletion only stamps DeletedOn and DeletedBy. The list, showField and the name check
        // skip such rows, so the same name can be defined again.
        dl_.ExecuteNonQuery("UPDATE engModuleExtraField SET DeletedOn=?, DeletedBy=? WHERE ModuleExtraFieldID=?",
                            {Variant(DateToSql(corvane::CivilNow())), Variant(int32_t(engine_.UserID())),
                             Variant(fieldId_)});
        tx.Commit();
    });
    if (stale != Stale::No) {
        refuseStale(stale, "No se eliminó");
        return;
    }
    if (ok) fillFields();
}

// Run in the writer's transaction: whether the definition in the inputs was deleted or
// saved by another window or session since this one read it.
frmCamposExtras::Stale frmCamposExtras::staleness() {
    // A row that is missing or marked deleted counts as Deleted; otherwise its RowVersion compared
    // with version_ decides between No and Saved.
    RecordsetPtr rs = dl_.GetRecordset("SELECT DeletedOn, RowVersion FROM engModuleExtraField WHERE ModuleExtraFieldID=?",
                                       true, {Variant(fieldId_)});
    RecordsetHandBack handBack(dl_, rs);
    if (rs->Eof() || !rs->Value("DeletedOn").isNull()) return Stale::Deleted;
    return storedVersion(*rs) == version_ ? Stale::No : Stale::Saved;
}

// Says why the definition in the inputs was not written; the inputs stay as typed. The list
// shows the fields as stored now, none of them chosen: choosing the field again, as the
// box advises, reads what was saved.
bool frmCamposExtras::refuseStale(Stale stale, const char* outcome) {
    // The name is read for the message before the refill; fillList leaves the inputs as typed.
    const QString name = txtNombre->text().trimmed();
    fillList();
    Boxes::MsgBox(stale == Stale::Deleted
                      ? QString::fromUtf8("Otra ventana u otra sesión eliminó el campo «%1» después de que esta ventana "
                                          "lo leyó. %2.")
                            .arg(name, QString::fromUtf8(outcome))
                      : QString::fromUtf8("Otra ventana u otra sesión guardó el campo «%1» después de que esta ventana lo "
                                          "leyó. %2: vuelva a elegirlo en la lista para ver lo guardado.")
                            .arg(name, QString::fromUtf8(outcome)),
                  vb::Exclamation, kTitle);
    // Always false, so SaveField can return this result directly.
    return false;
}

}  // namespace corvane
