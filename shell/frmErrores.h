#pragma once
// "Errores de generación de Carta porte": the list of a transport document's
// diagnostics. The module keeps one window; callers set CartaPorte and show it.
#include <QDialog>
#include <QIcon>
#include <functional>
#include <memory>

#include "clsErrores.h"

class QFrame;
class QPushButton;
class QTreeWidget;

namespace transport {

class frmErrores : public QDialog {
    Q_OBJECT
public:
    // The module's window, created (not yet filled) on first use.
    static frmErrores* Instance();
    static bool IsLoaded();
    static void Unload();

    // The document whose Errores the window lists (held by reference).
    template <class Doc>
    void SetCartaPorte(const std::shared_ptr<Doc>& doc) {
        cartaPorte_ = doc;
        errores_ = [doc]() -> std::shared_ptr<clsErrores> {
            if (!doc) return nullptr;
            if constexpr (requires { doc->Errores(); }) return doc->Errores();
            else return doc->Errores;
        };
    }
    std::shared_ptr<void> CartaPorte() const { return cartaPorte_; }

    // Refills the list, once the window's load has filled it; before that it does nothing.
    void ReloadList();

    QTreeWidget* List() const { return lv_; }
    // The list's icons: 1 a broken rule, 2 a value that does not match its pattern.
    QIcon Image(int index) const;

protected:
    void showEvent(QShowEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    explicit frmErrores(QWidget* parent = nullptr);
    void load();
    void fillLv();

    std::shared_ptr<void> cartaPorte_;
    std::function<std::shared_ptr<clsErrores>()> errores_;
    bool filled_ = false;
    QTreeWidget* lv_ = nullptr;
    QFrame* band_ = nullptr;
    QPushButton* cmdClose_ = nullptr;
    QIcon images_[2];
};

}  // namespace transport
