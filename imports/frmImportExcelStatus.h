#pragma once
// "Importación de Excel": the waybills of a several-documents workbook import, one row
// each with its error count, from which their administrative documents and the waybills
// are saved and, on request, the error-free ones stamped. Modeless; the module keeps one.
#include <QByteArray>
#include <QDialog>
#include <QHash>
#include <QIcon>
#include <QMap>
#include <memory>
#include <optional>

#include "DataLayer.h"

class QFrame;
class QLabel;
class QPushButton;
class QTreeWidget;

namespace transport {

class clsCartaPortes;

class frmImportExcelStatus : public QDialog {
    Q_OBJECT
public:
    // The module's window, created on first use.
    static frmImportExcelStatus* Instance();
    static bool IsLoaded();
    static void Unload();

    // The waybills to list, and by key those whose binding to the host's data failed, with
    // the reason: they are listed with it and never generated. A window already loaded
    // rebuilds its list for them. `revisado`: the database as the import's checks left it;
    // the complements they kept (clsCartaPorte::KeepComplementForSave) are stored by the
    // generation's saves only while nothing but those saves has written to it since, and let
    // go at once without it.
    void SetCartaPortes(std::shared_ptr<clsCartaPortes> docs, QHash<QString, QString> sinConciliar = {},
                        std::optional<corvane::DataLayer::DataStamp> revisado = std::nullopt);
    std::shared_ptr<clsCartaPortes> CartaPortes() const { return cartaPortes_; }
    // The listed waybills that were not imported (key -> reason). Their rows say so and
    // give the reason; they are never generated nor stamped. Set before SetCartaPortes.
    void SetFallidos(const QMap<QString, QString>& fallidos) { fallidos_ = fallidos; }
    const QMap<QString, QString>& Fallidos() const { return fallidos_; }

    // The workbook the waybills were read from (its file name), the sheet read, shown
    // beside the buttons, and, by waybill key, the fingerprint of its record
    // (ExcelGenerados.h): what tells a record generated before.
    void SetLibro(const QString& nombre, const QString& hoja, QHash<QString, QByteArray> huellas);
    // "Hoja 'Plantilla' de carga.xlsx": what the window says it lists.
    QLabel* Origen() const { return lblOrigen_; }

    // Refills the list once the window's load has run; before that it does nothing.
    void ReloadList();

    // Saves each listed waybill's document and then the waybill, each pair in one
    // transaction; a pair that fails, or whose waybill was not imported or could not be
    // bound, is not counted and is named, with its reason, in the closing box. With stamp,
    // the saved waybills without errors have their documents stamped (nothing is called
    // when there is none). Cancel on its progress stops it after the pair in hand. The
    // window unloads afterwards.
    // A record is generated once whichever session presses when: one that some session
    // generated already is only generated again when the clerk says so, asked first with
    // the documents it made; one that another session stores meanwhile is skipped. Both
    // are named in the closing box. False when the clerk cancelled at that question:
    // nothing was done, and the window stays.
    bool GenerarDocumentos(bool stamp);

    QTreeWidget* List() const { return lv_; }
    QPushButton* cmdMostrarErrores = nullptr;
    QPushButton* cmdGenerarDocumentos = nullptr;
    QPushButton* cmdGenerarDocumentosYTimbrar = nullptr;
    QPushButton* cmdClose = nullptr;
    // 1: no errors (green check); 2: errors (amber warning); 3: not imported (red cross).
    QIcon Image(int index) const { return index >= 1 && index <= 3 ? images_[index - 1] : QIcon(); }

protected:
    void showEvent(QShowEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    explicit frmImportExcelStatus(QWidget* parent = nullptr);
    void load();
    void fillLv();
    void mostrarErrores();
    int preguntarGenerados(const QStringList& ya, int nuevos) const;
    // Lets the kept complements go unless the database is as `revisado_` says.
    void soloLoRevisado();

    std::shared_ptr<clsCartaPortes> cartaPortes_;
    QMap<QString, QString> fallidos_;
    QHash<QString, QString> sinConciliar_;
    QString libro_;
    QHash<QString, QByteArray> huellas_;
    std::optional<corvane::DataLayer::DataStamp> revisado_;
    bool loaded_ = false;
    QTreeWidget* lv_ = nullptr;
    QLabel* lblOrigen_ = nullptr;
    QFrame* shape1_ = nullptr;
    QIcon images_[3];
};

}  // namespace transport
