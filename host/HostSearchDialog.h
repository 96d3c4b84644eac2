#pragma once
// "Buscar empresa", "Buscar contacto", the SAT key pickers of "Producto": the records whose
// name or RFC (a key and its text) holds a text, in a list narrowed as the user types, the
// first one selected.
#include <QDialog>
#include <QList>
#include <QStringList>
#include <functional>

class QLineEdit;
class QTreeWidget;

namespace corvane {

// The list's two columns, the width of the first, and the hint of the filter box.
struct HostSearchLabels {
    QString first = QStringLiteral("Nombre"), second = QStringLiteral("RFC"), hint = QStringLiteral("Nombre o RFC");
    int firstWidth = 320;
};

class HostSearchDialog : public QDialog {
    Q_OBJECT
public:
    // The records that match a text, each as (id, name, RFC).
    using Matches = std::function<QList<QStringList>(const QString& text)>;
    using Labels = HostSearchLabels;

    HostSearchDialog(const char* name, const QString& title, const char* listName, const QString& pickMessage,
                     const QString& text, Matches matches, QWidget* parent = nullptr, const Labels& labels = {});
    // The selected record; -1 for none.
    int32_t Chosen() const;

    // 0 when no record matches the text, the one record when only one does, otherwise the
    // one the user picks in the list (-1 when the user picks none).
    static int32_t Find(const char* name, const QString& title, const char* listName, const QString& pickMessage,
                        const QString& text, const Matches& matches, QWidget* parent = nullptr,
                        const Labels& labels = {});

    QLineEdit* filter = nullptr;
    QTreeWidget* list = nullptr;

private:
    void fill();
    Matches matches_;
};

}  // namespace corvane
