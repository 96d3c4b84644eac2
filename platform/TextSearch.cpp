#include "TextSearch.h"

#include <algorithm>

#include <QComboBox>
#include <QCompleter>
#include <QIdentityProxyModel>
#include <QLineEdit>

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

bool TakeTypedEntry(QComboBox* combo) {
    if (!combo) return false;
    const QString typed = Fold(combo->currentText().trimmed());
    int only = -1;
    for (int i = 0; i < combo->count() && only < 0; ++i)
        if (Fold(combo->itemText(i).trimmed()) == typed) only = i;
    if (only < 0 && typed.isEmpty()) {
        combo->setCurrentIndex(-1);
        return true;
    }
    if (only < 0) only = SoleEntryHolding(combo, typed);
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
