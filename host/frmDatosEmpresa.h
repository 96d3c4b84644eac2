#pragma once
// "Empresa": the data of the company that owns the records and issues the CFDIs (name,
// RFC, tax regime, postal code of the place of issue), opened from the host's main
// window. "Guardar" checks them against the SAT's shapes and stores them together.
#include <QDialog>
#include <QStringList>

class QComboBox;
class QLineEdit;

namespace corvane {

class CorvaneLib;

class frmDatosEmpresa : public QDialog {
    Q_OBJECT
public:
    explicit frmDatosEmpresa(CorvaneLib& engine, QWidget* parent = nullptr);

    // Checks and stores the data; false (after saying why) when it is not stored.
    bool Save();

    QLineEdit* txtNombre = nullptr;
    QLineEdit* txtRFC = nullptr;
    QComboBox* cboRegimenFiscal = nullptr;
    QLineEdit* txtCodigoPostal = nullptr;

private:
    CorvaneLib& engine_;
    qint64 loadedVersion_ = 0;  // of the company, as the window read or last saved it
    QStringList shown_;         // the inputs as read or last saved: unchanged, a save writes nothing
    QStringList shownValues() const;
};

}  // namespace corvane
