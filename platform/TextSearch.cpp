#include "TextSearch.h"

#include <algorithm>

#include <QComboBox>
#include <QCompleter>
#include <QIdentityProxyModel>
#include <QLineEdit>
#include <QSignalBlocker>

#include "BoxService.h"

namespace corvane::TextSearch {

namespace {

constexpr int kFoldedRole = Qt::UserRole + 70;

// The entries as the search compares them: each one's text folded, under a role of its own.
class FoldedEntries : public QIdentityProxyModel {
public:
    using QIdentityProxyModel::QIdentityProxyModel;
    QVariant data(const QModelIndex& index, int role) const override {
        if (role == kFoldedRole) return Fold(QIdentityProxyModel::data(index, Qt::DisplayRole).toString());
        return QIdentityProxyModel::data(index, role);
    }
};

// Compares the typed text folded, and writes back the entry's own text.
class FoldedCompleter : public QCompleter {
public:
    using QCompleter::QCompleter;
    QStringList splitPath(const QString& path) const override { return {Fold(path)}; }
    QString pathFromIndex(const QModelIndex& index) const override { return index.data(Qt::DisplayRole).toString(); }
};

}  // namespace

QString Fold(const QString& text) {
    bool ascii = true;
    for (const QChar c : text)
        if (c.unicode() >= 0x80) {
            ascii = false;
            break;
        }
    if (ascii) return text.toLower();
    // Decomposed, a letter's accent is a mark of its own, which is left out.
    const QString decomposed = text.normalized(QString::NormalizationForm_D);
    QString out;
    out.reserve(decomposed.size());
    for (const QChar c : decomposed)
        if (c.category() != QChar::Mark_NonSpacing) out += c;
    return out.toLower();
}

QString ContainsPattern(const QString& text) {
    QString t = text;
    t.replace('\\', QLatin1String("\\\\")).replace('%', QLatin1String("\\%")).replace('_', QLatin1String("\\_"));
    return "%" + t + "%";
}

QString ContainsSql(const QString& expression) { return "cv_fold(" + expression + ") LIKE ? ESCAPE '\\'"; }

Variant ContainsValue(const QString& typed) { return Variant(ContainsPattern(Fold(typed))); }

void FindAccentsAside(QComboBox* combo) {
    if (!combo || !combo->isEditable()) return;
    auto* entries = new FoldedEntries(combo);
    entries->setSourceModel(combo->model());
    auto* finder = new FoldedCompleter(entries, combo);
    finder->setCompletionRole(kFoldedRole);
    finder->setFilterMode(Qt::MatchContains);
    finder->setCaseSensitivity(Qt::CaseSensitive);  // both sides are folded already
    finder->setCompletionMode(QCompleter::PopupCompletion);
    combo->setCompleter(finder);
}

int SoleEntryHolding(const QComboBox* combo, const QString& typed) {
    const QString folded = Fold(typed.trimmed());
    if (!combo || folded.isEmpty()) return -1;
    int found = -1;
    for (int i = 0; i < combo->count(); ++i) {
        if (!Fold(combo->itemText(i)).contains(folded)) continue;
        if (found >= 0) return -1;
        found = i;
    }
    return found;
}

namespace {
// A SAT catalogue's entry reads "C2 - Camión unitario…": its key before the dash, its
// name after it. Empty for an entry of no such form.
QString entryPart(const QString& text, bool key) {
    const qsizetype dash = text.indexOf(QLatin1String(" - "));
    if (dash <= 0) return QString();
    return (key ? text.left(dash) : text.mid(dash + 3)).trimmed();
}

// The only entry whose part (key or name) reads as the folded text; -1 when none or several.
int solePart(const QComboBox* combo, const QString& folded, bool key) {
    int found = -1;
    for (int i = 0; i < combo->count(); ++i) {
        const QString part = entryPart(combo->itemText(i), key);
        if (part.isEmpty() || Fold(part) != folded) continue;
        if (found >= 0) return -1;
        found = i;
    }
    return found;
}
}  // namespace

int EntryNamed(const QComboBox* combo, const QString& typed) {
    const QString folded = Fold(typed.trimmed());
    if (!combo || folded.isEmpty()) return -1;
    for (int i = 0; i < combo->count(); ++i)
        if (Fold(combo->itemText(i).trimmed()) == folded) return i;
    // A key typed whole is that entry, though other keys hold it ("C2" and "C2R2").
    int only = solePart(combo, folded, true);
    if (only < 0) only = solePart(combo, folded, false);
    return only >= 0 ? only : SoleEntryHolding(combo, typed);
}

bool TakeTypedEntry(QComboBox* combo) {
    if (!combo) return false;
    const QString typed = combo->currentText().trimmed();
    if (typed.isEmpty()) {
        // The list's empty entry, when it has one: an emptied box is no entry.
        int empty = -1;
        for (int i = 0; i < combo->count() && empty < 0; ++i)
            if (combo->itemText(i).trimmed().isEmpty()) empty = i;
        combo->setCurrentIndex(empty);
        return true;
    }
    const int only = EntryNamed(combo, typed);
    if (only < 0) return false;
    combo->setCurrentIndex(only);
    // The entry's own text, also when it was already the current one.
    combo->setEditText(combo->itemText(only));
    return true;
}

QString NotInListText(const QComboBox* combo, const QString& typed, const QString& caption) {
    const QString folded = Fold(typed.trimmed());
    QStringList holding;
    for (int i = 0; combo && !folded.isEmpty() && i < combo->count(); ++i)
        if (Fold(combo->itemText(i)).contains(folded)) holding << QString::fromUtf8("«%1»").arg(combo->itemText(i));
    if (holding.size() < 2)
        return QString::fromUtf8("«%1» no está en la lista de «%2».").arg(typed.trimmed(), caption);
    // Several entries hold it: the clerk is told which, so that typing more picks one.
    constexpr int kNamed = 6;
    const int more = holding.size() - kNamed;
    if (more > 0) holding = holding.mid(0, kNamed);
    return QString::fromUtf8("«%1» está en %2 entradas de la lista de «%3»: %4%5. Escriba más del nombre o elija una de la "
                             "lista.")
        .arg(typed.trimmed())
        .arg(holding.size() + std::max(more, 0))
        .arg(caption, holding.join(", "),
             more > 0 ? QString::fromUtf8(" y %1 más").arg(more) : QString());
}

ListReading ReadListBox(const QComboBox* combo, TypedText kind, const QString& caption) {
    ListReading out;
    const QString typed = combo ? combo->currentText().trimmed() : QString();
    if (typed.isEmpty()) return out;
    // The selected entry while the box still shows it; else the first whose text it is.
    int entry = combo->currentIndex();
    if (entry >= 0 && combo->itemText(entry).trimmed() != typed) entry = -1;
    for (int i = 0; entry < 0 && i < combo->count(); ++i)
        if (combo->itemText(i).trimmed() == typed) entry = i;
    if (entry < 0 && kind == TypedText::Key) entry = EntryNamed(combo, typed);
    if (entry < 0 && kind == TypedText::Record) {
        const QString folded = Fold(typed);
        for (int i = 0; entry < 0 && i < combo->count(); ++i)
            if (Fold(combo->itemText(i).trimmed()) == folded) entry = i;
    }
    if (entry >= 0) {
        out.entry = entry;
        out.text = combo->itemText(entry);
        return out;
    }
    out.text = typed;
    if (kind != TypedText::Free) out.fault = NotInListText(combo, typed, caption);
    return out;
}

void ShowReading(QComboBox* combo, const ListReading& reading) {
    if (!combo || reading.entry < 0) return;
    const QSignalBlocker quiet(combo);
    combo->setCurrentIndex(reading.entry);
    if (combo->isEditable()) combo->setEditText(combo->itemText(reading.entry));
}

void TypeToFindEntry(QComboBox* combo, const QString& caption) {
    if (!combo) return;
    combo->setEditable(true);
    combo->setInsertPolicy(QComboBox::NoInsert);
    FindAccentsAside(combo);
    QObject::connect(combo->lineEdit(), &QLineEdit::editingFinished, combo, [combo, caption] {
        if (TakeTypedEntry(combo)) return;
        const QString typed = combo->currentText();
        Boxes::MsgBox(NotInListText(combo, typed, caption), vb::Exclamation, caption);
    });
}

}  // namespace corvane::TextSearch
