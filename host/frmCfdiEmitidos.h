#pragma once
// The stand-in host's list of issued CFDIs: the folder of issued files, the listed
// CFDIs, registering the files of a folder the user chooses, and the Transport
// module's "Crear transporte desde XML" over the selected rows.
#include <QDialog>
#include <functional>
#include <memory>

#include "ModuleMain.h"

class QLabel;
class QTableWidget;

namespace corvane {

class HostEngine;

class frmCfdiEmitidos : public QDialog {
    Q_OBJECT
public:
    // moduleOf gives the entry object of a module by its identifier (the host window's).
    frmCfdiEmitidos(HostEngine& engine, std::function<std::shared_ptr<ModuleMain>(int)> moduleOf,
                    QWidget* parent = nullptr);

    void RefreshList();
    QTableWidget* List() const { return list_; }
    // The DocSATID of the selected rows, in list order.
    QList<int> SelectedIDs() const;
    // Registers the files of the folder (the button asks for one).
    void Register(const QString& folder);
    // Runs the Transport module's command over the selected rows.
    void CrearTransportes();
    // Shows the selected row's file ("Ver archivo", or a double click on the row), or the
    // folder that holds it ("Abrir carpeta"); a row not selected or a file that is gone
    // is said so.
    void VerArchivo();
    void AbrirCarpeta();

private:
    void chooseFolder();
    // The selected row's file, whole path; empty after telling the user why there is none,
    // or, when `checked`, why it is not the row's CFDI. Checked, `content` receives the bytes
    // that were read and proved: what is shown is what was checked.
    QString selectedFile(bool checked, QByteArray* content = nullptr);
    // The title of the row's file's window: "CFDI timbrado" only for the CFDI of a document.
    QString shownTitle(int32_t row) const;

    HostEngine& engine_;
    std::function<std::shared_ptr<ModuleMain>(int)> moduleOf_;
    QLabel* folder_ = nullptr;
    QTableWidget* list_ = nullptr;
};

}  // namespace corvane
