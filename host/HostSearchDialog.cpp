/*
 * Builds a picker: a filter box over a two-column list of matches and Aceptar/Cancelar buttons.
 * Each change of the filter text reruns the matches function and rebuilds the list, keeping each
 * record's id on its row and selecting the first row. Find calls the matches once itself and opens
 * the picker only when two or more records match.
 */
#include "HostSearchDialog.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "BoxService.h"

namespace corvane {

HostSearchDialog::HostSearchDialog(const char* name, const QString& title, const char* listName,
                                   const QString& pickMessage, const QString& text, Matches matches, QWidget* parent,
                                   const Labels& labels)
    : QDialog(parent), matches_(std::move(matches)) {
    setObjectName(name);
    setWindowTitle(title);
    auto* layout = new QVBoxLayout(this);
    filter = new QLineEdit(text, this);
    filter->setObjectName("txtFiltro");
    filter->setPlaceholderText(labels.hint);
    layout->addWidget(filter);
    list = new QTreeWidget(this);
    list->setObjectName(listName);
    list->setHeaderLabels({labels.first, labels.second});
    list->setRootIsDecorated(false);
    list->header()->resizeSection(0, labels.firstWidth);
    layout->addWidget(list);
    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton("&Aceptar", QDialogButtonBox::AcceptRole);
    buttons->addButton("&Cancelar", QDialogButtonBox::RejectRole);
    layout->addWidget(buttons);
    resize(520, 380);
    // Every keystroke asks the matches function again for the whole text, so the list always shows
    // exactly what it returns.
    connect(filter, &QLineEdit::textChanged, this, [this] { fill(); });
    connect(list, &QTreeWidget::itemDoubleClicked, this, [this] { accept(); });
    // Aceptar with no row selected shows pickMessage and leaves the dialog open.
    connect(buttons, &QDialogButtonBox::accepted, this, [this, pickMessage, title] {
        if (list->currentItem()) accept();
        else Boxes::MsgBox(pickMessage, vb::Information, title);
    });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    fill();
}

int32_t HostSearchDialog::Chosen() const {
    return list->currentItem() ? list->currentItem()->data(0, Qt::UserRole).toInt() : -1;
}

void HostSearchDialog::fill() {
    list->clear();
    for (const QStringList& m : matches_(filter->text())) {
        // Each match needs at least three entries; a match ("12", "Acme", …) shows Acme and makes
        // Chosen return 12.
        auto* item = new QTreeWidgetItem(list, {m[1], m[2]});
        item->setData(0, Qt::UserRole, m[0].toInt());
    }
    // The first row is selected so that Aceptar or Enter takes it without a click.
    if (list->topLevelItemCount() > 0) list->setCurrentItem(list->topLevelItem(0));
}

int32_t HostSearchDialog::Find(const char* name, const QString& title, const char* listName,
                               const QString& pickMessage, const QString& text, const Matches& matches,
                               QWidget* parent, const Labels& labels) {
    // The matches function runs here and again in the picker's constructor for the same text.
    const QList<QStringList> found = matches(text);
    if (found.isEmpty()) return 0;
    if (found.size() == 1) return found.first().first().toInt();
    HostSearchDialog picker(name, title, listName, pickMessage, text, matches, parent, labels);
    // Cancelling gives -1, which callers can tell apart from 0 for no match at all.
    return picker.exec() == QDialog::Accepted ? picker.Chosen() : -1;
}

}  // namespace corvane
