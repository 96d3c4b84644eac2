#pragma once
// "Errores de generación de Carta porte": the list of a transport document's
// diagnostics. The module keeps one window; callers set CartaPorte and show it.
#include <QDialog>
#include <QIcon>
#include <QList>
#include <functional>
#include <memory>
#include <optional>

#include "ModuleContext.h"

class QFrame;
class QPushButton;
class QTreeWidget;

namespace transport {

// One diagnostic as the list shows it. TipoID: 1 a broken rule, 2 a value off its
// pattern, 3 a check against the SAT's schema.
struct DiagnosticRow {
    QString Seccion;
    QString Elemento;
    QString Atributo;
    QString Valor;
    QString Descripcion;
    int TipoID = 0;
};

class frmErrores : public QDialog {
    Q_OBJECT
public:
    // The module's window, created (not yet filled) on first use; it counts among the
    // loaded windows of the plug-in that first asks for it.
    static frmErrores* Instance(ModuleContext& context);
    // The same on Transport's own context, for the code of the Transport library
    // (defined there).
    static frmErrores* Instance();
    static bool IsLoaded();
    static void Unload();

    // The document whose Errores the window lists (held by reference).
    template <class Doc>
    void SetCartaPorte(const std::shared_ptr<Doc>& doc) {
        cartaPorte_ = doc;
        rows_ = [doc]() -> std::optional<QList<DiagnosticRow>> {
            if (!doc) return std::nullopt;
            const auto errores = [&] {
                if constexpr (requires { doc->Errores(); }) return doc->Errores();
                else return doc->Errores;
            }();
            if (!errores) return std::nullopt;
            QList<DiagnosticRow> rows;
            for (const auto& e : *errores)
                rows.append({e->Seccion, e->Elemento, e->Atributo, e->Valor, e->Descripcion, int(e->TipoID)});
            return rows;
        };
    }
    std::shared_ptr<void> CartaPorte() const { return cartaPorte_; }

    // Refills the list, once the window's load has filled it; before that it does nothing.
    void ReloadList();

    QTreeWidget* List() const { return lv_; }
    // What a double-click on a row does: the caller brings forward the panel or dialog that
    // holds the row's value. Nothing when unset.
    std::function<void(const DiagnosticRow&)> OpenRow;
    // The list's icons: 1 a broken rule, 2 a value that does not match its pattern.
    QIcon Image(int index) const;

protected:
    void showEvent(QShowEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    explicit frmErrores(ModuleContext& context, QWidget* parent = nullptr);
    void load();
    // `yield`: let the window system draw the wait cursor first. Never from the show: a
    // timer or queued close run there would hide the half-shown window, and a modal run of
    // it would then wait on a window nobody can see.
    void fillLv(bool yield = true);

    std::shared_ptr<void> cartaPorte_;
    // The document's diagnostics; none when there is no document or no list.
    std::function<std::optional<QList<DiagnosticRow>>()> rows_;
    ModuleContext& context_;
    bool filled_ = false;
    QTreeWidget* lv_ = nullptr;
    QFrame* band_ = nullptr;
    QPushButton* cmdClose_ = nullptr;
    QIcon images_[2];
};

}  // namespace transport
