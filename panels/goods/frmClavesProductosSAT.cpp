/*
 * Drives the SAT product-key picker. Typing in the search box restarts a 100 ms timer that
 * searches on its seventh tick and fills the upper list. A click on a row draws that key's
 * hierarchy in the lower tree, and Aceptar, Enter or a double click puts the choice in Clave and
 * clears Cancelled. Items carry the entry ID under kId and the not-selectable marker under kTag,
 * which Confirm and ChooseTreeNode check before accepting. The flags edited_, found_ and
 * treeChosen_ record an outstanding search, a search that found rows, and whether the tree holds
 * the last choice; AcceptTyped reads all three.
 */
#include "frmClavesProductosSAT.h"

#include <QApplication>
#include <QCheckBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QTimer>
#include <QTreeWidget>

#include "BoxService.h"
#include "ClaveProdServSearch.h"
#include "ModuleEngine.h"
#include "Twips.h"

namespace transport {

using corvane::Variant;

namespace {

// Each constructor sets this, and only that same dialog's destructor clears it, so destroying an
// older dialog leaves a newer one current.
frmClavesProductosSAT* g_current = nullptr;

constexpr int kId = Qt::UserRole;        // the entry's ID (0 for the root)
constexpr int kTag = Qt::UserRole + 1;   // "[No seleccionable]" on an entry that may not be chosen
const QColor kRed(255, 0, 0);            // colour 255
const QString kTabla = QStringLiteral("engRefClaveProdServ");

Variant lookupValue(const char* column, int32_t id) {
    return Engine()->DlookupValue(column, kTabla, "ID=?", {Variant(id)});
}
QString lookupText(const char* column, int32_t id) {
    const Variant v = Engine()->Dlookup(column, kTabla, "ID=?", {Variant(id)});
    // Null and empty results both become an empty string, which DescripcionOrClave turns into the
    // key.
    return v.isNull() || v.isEmpty() ? QString() : v.text();
}
int32_t parentOf(int32_t id) { return lookupValue("ParentID", id).toLong(); }

// "key - description" of an entry, the key in eight digits when asked.
QString keyText(int32_t id, bool padded) {
    // Padded gives eight digits through FormatClave; unpadded shows the Clave text as the lookup
    // returns it.
    const QString clave = padded ? FormatClave(lookupValue("Clave", id)) : lookupText("Clave", id);
    return clave + " - " + DescripcionOrClave(lookupText("Descripcion", id), clave);
}

// Images of the tree by number: 1 the root, 2 to 5 the levels 1 to 4, 6 the keys; made
// once, since a long list asks for one per row.
QIcon image(const QStyle* style, int n) {
    // These are function statics built on the first call, so later calls return the same icons
    // whatever style they pass.
    static const QIcon root(":/ribbon/Goods.png");
    static const QIcon level = style->standardIcon(QStyle::SP_DirIcon);
    static const QIcon key = style->standardIcon(QStyle::SP_FileIcon);
    return n == 1 ? root : n == 6 ? key : level;
}

}  // namespace

frmClavesProductosSAT::frmClavesProductosSAT(QWidget* parent)
    : SatPickerDialog("frmClavesProductosSAT", "Claves de Productos del SAT",
                      {QSize(8970, 7995), 6765, QRect(120, 510, 8715, 3585), 7440, 825, 6480, 7560}, parent) {
    g_current = this;
    // The filter handles Enter in the search box and restarts the search delay on each key press.
    txtFind->installEventFilter(this);
    chkFilterFavorites = new QCheckBox("Favoritos", this);
    chkFilterFavorites->setObjectName("chkFilterFavorites");
    chkFilterFavorites->setGeometry(Px(7740), Px(180), Px(1095), Px(255));
    lv->setUniformRowHeights(true);
    tv = new QTreeWidget(this);
    tv->setObjectName("tv");
    tv->setHeaderHidden(true);
    tv->setGeometry(Px(120), Px(4140), Px(8715), Px(3225));
    Timer = new QTimer(this);
    // Tick searches on the seventh timeout, so typing must pause about 700 ms.
    Timer->setInterval(100);
    // The keyboard goes down the window as the user reads it.
    setTabOrder(txtFind, chkFilterFavorites);
    setTabOrder(chkFilterFavorites, lv);
    setTabOrder(lv, tv);
    setTabOrder(tv, cmdOK);

    connect(Timer, &QTimer::timeout, this, [this] { Tick(); });
    // Marks text the timer has not yet searched; SearchClaves clears it, and AcceptTyped searches
    // first while it is set.
    connect(txtFind, &QLineEdit::textEdited, this, [this] { edited_ = true; });
    connect(chkFilterFavorites, &QCheckBox::clicked, this, [this] { SearchClaves(txtFind->text()); });
    connect(lv, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* row) { BuildTree(row); });
    connect(lv, &QTreeWidget::itemDoubleClicked, this, [this] { Confirm(); });
    connect(tv, &QTreeWidget::itemDoubleClicked, this, [this] { ChooseTreeNode(); });
    // The clerk's last choice, above or below, is what "&Aceptar" takes.
    connect(tv, &QTreeWidget::itemClicked, this, [this] { treeChosen_ = true; });
    // A change counts as a choice only while the tree has focus, so clearing or rebuilding the
    // tree does not count.
    connect(tv, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem* node) { treeChosen_ = node && tv->hasFocus(); });
    connect(lv, &QTreeWidget::currentItemChanged, this, [this] { treeChosen_ = false; });
    connect(cmdOK, &QPushButton::clicked, this, [this] { AcceptTyped(false); });
}

frmClavesProductosSAT::~frmClavesProductosSAT() {
    if (g_current == this) g_current = nullptr;
}

frmClavesProductosSAT* frmClavesProductosSAT::Current() { return g_current; }

void frmClavesProductosSAT::load() {
    // Starts cancelled, so closing the window without a choice reports none.
    Cancelled = true;
    lv->setColumnCount(3);
    lv->setHeaderLabels({"Clave", QString::fromUtf8("Descripción"), QString::fromUtf8("Aplica Estímulo")});
    // The key column holds the eight digits beside the level's image, whatever the font.
    lv->setColumnWidth(0, std::max(Px(1200), lv->fontMetrics().horizontalAdvance("00000000") + lv->style()->pixelMetric(QStyle::PM_SmallIconSize) + 24));
    lv->setColumnWidth(2, Px(2000));
    // The description takes the rest, so that the list needs no sideways scrolling.
    lv->setColumnWidth(1, std::max(Px(1200), lv->width() - lv->columnWidth(0) - Px(2000) - 24));
    txtFind->setText(Clave);
    SearchClaves(txtFind->text());
    // The line's own key is the row shown chosen.
    bool isKey = false;
    // The key is the text before the first '-', so "10101501 - Tubos" gives 10101501. Comparing
    // numbers also matches "00001234" with "1234". Text with no number leaves the first row
    // current, as SearchClaves set it.
    const qlonglong key = Clave.section('-', 0, 0).trimmed().toLongLong(&isKey);
    for (int i = 0; isKey && i < lv->topLevelItemCount(); ++i)
        if (lv->topLevelItem(i)->text(0).toLongLong() == key) {
            lv->setCurrentItem(lv->topLevelItem(i));
            lv->scrollToItem(lv->topLevelItem(i));
            break;
        }
}

bool frmClavesProductosSAT::eventFilter(QObject* watched, QEvent* e) {
    if (watched == txtFind) {
        // Other events give 0, so only key presses can match Return or Enter.
        const int key = e->type() == QEvent::KeyPress ? static_cast<QKeyEvent*>(e)->key() : 0;
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            AcceptTyped(true);
            return true;  // not the dialog's default button, which would take the selected row
        }
        if (e->type() == QEvent::KeyPress) {
            // Every key press starts the delay again; the search runs once typing pauses.
            TimerTicks = 0;
            Timer->start();
        } else if (e->type() == QEvent::FocusIn) {
            // Deferred to a later turn of the event loop, so the selection runs after the focus
            // change has been handled.
            QTimer::singleShot(0, txtFind, [this] { txtFind->selectAll(); });
        }
    }
    return QDialog::eventFilter(watched, e);
}

void frmClavesProductosSAT::Tick() {
    ++TimerTicks;
    if (TimerTicks < 7) return;
    Timer->stop();
    TimerTicks = 0;
    SearchClaves(txtFind->text());
}

void frmClavesProductosSAT::SearchClaves(const QString& text) {
    edited_ = false;
    found_ = false;
    lv->clear();
    tv->clear();
    // Repaints at once so the emptied views show before a slow query blocks the event loop.
    lv->viewport()->repaint();
    tv->viewport()->repaint();
    const auto add = [this](const QList<ClaveProdServRow>& rows) {
        addRows(rows, [this](const ClaveProdServRow& r) {
            auto* item = new QTreeWidgetItem({r.Clave, DescripcionOrClave(r.Descripcion, r.Clave), r.Estimulo});
            item->setData(0, kId, r.ID);
            if (r.Nivel == 4 || r.Nivel == 5) item->setIcon(0, image(style(), r.Nivel + 1));
            if (r.NoSeleccionable) {
                item->setData(0, kTag, kNoSeleccionable);
                item->setForeground(0, kRed);
                item->setForeground(1, kRed);
            }
            return item;
        });
    };
    // A failed search ends quietly with what it listed.
    try {
        // Texts shorter than two characters after trimming skip the query and go straight to the
        // level -1 list.
        if (text.trimmed().size() >= 2) {
            QApplication::setOverrideCursor(Qt::WaitCursor);
            // The inner catch restores the wait cursor before rethrowing, so a failing query does
            // not leave it set.
            try {
                const ClaveProdServQuery q = BuildClaveProdServQuery(
                    text, chkFilterFavorites->isChecked(), Engine()->OwnedBusinessEntityID(), Data().DBEngine());
                add(ReadClaveProdServRows(Data(), q));
            } catch (...) {
                QApplication::restoreOverrideCursor();
                throw;
            }
            QApplication::restoreOverrideCursor();
            // found_ counts only the real search; the level -1 fallback below leaves it false,
            // which AcceptTyped reports as no match.
            found_ = lv->topLevelItemCount() > 0;
        }
        // asStored leaves the fallback's descriptions and markers as stored and its stimulus
        // column empty.
        if (lv->topLevelItemCount() == 0) add(ReadClaveProdServRows(Data(), {NivelMenosUnoSql(), {}}, true));
        if (lv->topLevelItemCount() > 0) lv->setCurrentItem(lv->topLevelItem(0));
    } catch (const std::exception&) {
        // On error, go on: the search only lists keys; the list keeps what it found.
    }
}

QTreeWidgetItem* frmClavesProductosSAT::addNode(QTreeWidgetItem* parent, int32_t id, const QString& text, int n,
                                                 bool refused) {
    auto* node = parent ? new QTreeWidgetItem(parent, {text}) : new QTreeWidgetItem(tv, {text});
    node->setData(0, kId, id);
    node->setIcon(0, image(style(), n));
    if (refused) {
        node->setData(0, kTag, kNoSeleccionable);
        node->setForeground(0, kRed);
    }
    node->setExpanded(true);
    return node;
}

void frmClavesProductosSAT::BuildTree(QTreeWidgetItem* row) {
    if (!row) return;
    // The row's entry ID, stored under kId when the row was added.
    const int32_t n = row->data(0, kId).toInt();
    tv->clear();
    corvane::GuardedRun("Error", [&] {
        const int32_t level = lookupValue("Nivel", n).toLong();
        if (level == -1) {
            QTreeWidgetItem* root = addNode(nullptr, 0, "Claves Productos SAT", 1, false);
            // Keyed by the entry itself, so that a double click chooses this key.
            addNode(root, n, keyText(n, true), 6, HasNoSeleccionable(lookupText("Descripcion", n)));
            root->setExpanded(true);
            return;
        }
        if (level != 4 && level != 5) return;
        // For a level 5 key the class is its parent. Three more ParentID steps give the family,
        // segment and group, which are drawn top down under the root.
        const int32_t clase = level == 4 ? n : parentOf(n);
        const int32_t familia = parentOf(clase);
        const int32_t segmento = parentOf(familia);
        const int32_t grupo = parentOf(segmento);
        QTreeWidgetItem* node = addNode(nullptr, 0, "Claves Productos SAT", 1, false);
        node = addNode(node, grupo, lookupText("Descripcion", grupo), 2, false);
        node = addNode(node, segmento, keyText(segmento, true), 3, false);
        node = addNode(node, familia, keyText(familia, false), 4, false);
        const QString claseDescripcion = lookupText("Descripcion", clase);
        const QString claseClave = lookupText("Clave", clase);
        // The exact "[No seleccionable]" text is removed from the shown label, but the flag taken
        // from the full description still colours the node and blocks choosing it.
        node = addNode(node, clase,
                       claseClave + " - " + DescripcionOrClave(QString(claseDescripcion).remove(kNoSeleccionable), claseClave),
                       5, HasNoSeleccionable(claseDescripcion));
        // A level 5 entry shows only itself under its class; a level 4 class lists all its Carta
        // Porte children.
        if (level == 5) {
            addNode(node, n, keyText(n, false), 6, HasNoSeleccionable(lookupText("Descripcion", n)));
            return;
        }
        corvane::DataLayer& dl = Data();
        corvane::RecordsetPtr rs = dl.GetRecordset(
            "SELECT * FROM engRefClaveProdServ WHERE CartaPorte<>0 AND ParentID=?", true, {Variant(clase)});
        while (!rs->Eof()) {
            const int32_t id = rs->Value("ID").toLong();
            addNode(node, id, keyText(id, false), 6, HasNoSeleccionable(lookupText("Descripcion", id)));
            rs->MoveNext();
        }
        dl.Dispose(rs);
    });
}

void frmClavesProductosSAT::Confirm() {
    // An empty list ends without a message.
    if (lv->topLevelItemCount() == 0) return;
    QTreeWidgetItem* row = lv->currentItem();
    // A current item can exist while unselected, so both are required before accepting.
    if (!row || !row->isSelected()) {
        corvane::Boxes::MsgBox("Tiene que escoger un elemento en la lista", corvane::vb::Information,
                               QString::fromUtf8("Validación"));
        return;
    }
    if (row->data(0, kTag).toString() == kNoSeleccionable) {
        corvane::Boxes::MsgBox(QString::fromUtf8("Esta clave no está habilitada para usarse en un XML"),
                               corvane::vb::Information, QString::fromUtf8("Validación"));
        return;
    }
    // Column 0 is the eight-digit key and column 1 the description, or the key again when there is
    // none.
    Clave = row->text(0) + " - " + row->text(1);
    Cancelled = false;
    hide();
}

bool frmClavesProductosSAT::searchPending() const { return Timer->isActive() || edited_; }

void frmClavesProductosSAT::AcceptTyped(bool fromFind) {
    const bool pending = searchPending();
    // Aceptar with nothing pending takes the tree node when the tree holds the last choice; Enter
    // always goes to the list.
    if (!pending && !fromFind && treeChosen_ && tv->currentItem()) {
        ChooseTreeNode();
        return;
    }
    if (pending) {
        Timer->stop();
        TimerTicks = 0;
        SearchClaves(txtFind->text());
    }
    // Example: typing "zz" and pressing Enter before 700 ms runs the search now; with no rows,
    // found_ stays false and the message keeps the dialog open.
    if ((pending || fromFind) && !found_) {
        corvane::Boxes::MsgBox(QString::fromUtf8("Ninguna clave de producto o servicio coincide con «%1» de «Buscar». "
                                                 "Escriba otras palabras o la clave de 8 dígitos.")
                                   .arg(txtFind->text().trimmed()),
                               corvane::vb::Information, QString::fromUtf8("Validación"));
        txtFind->setFocus();
        return;
    }
    Confirm();
}

void frmClavesProductosSAT::ChooseTreeNode() {
    QTreeWidgetItem* node = tv->currentItem();
    // The root has no parent and carries ID 0, so it is never chosen.
    if (tv->topLevelItemCount() == 0 || !node || !node->parent()) return;
    if (node->data(0, kTag).toString() == kNoSeleccionable) {
        corvane::Boxes::MsgBox(QString::fromUtf8("Esta clave no está habilitada para usarse en un XML"),
                               corvane::vb::Information, QString::fromUtf8("Validación"));
        return;
    }
    corvane::GuardedRun("Error", [&] {
        const int32_t m = node->data(0, kId).toInt();
        const int32_t level = lookupValue("Nivel", m).toLong();
        // Levels 1 to 3 are group, segment and family rather than keys, so choosing them does
        // nothing.
        if (level != -1 && level < 4) return;
        // A class that holds keys for a Carta Porte without being one itself.
        if (lookupValue("CartaPorte", m).toLong() == 0) {
            corvane::Boxes::MsgBox(QString::fromUtf8("Esta clave no está habilitada para usarse en un XML"),
                                   corvane::vb::Information, QString::fromUtf8("Validación"));
            return;
        }
        // Padded, so the result has the same eight-digit "clave - texto" form as Confirm's.
        Clave = keyText(m, true);
        Cancelled = false;
        hide();
    });
}

}  // namespace transport
