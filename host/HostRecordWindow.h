#pragma once
// A window on one record of the host: the inputs the window builds, the record read into
// them, and the buttons under them. Saving checks the inputs, then writes the record in
// one transaction and closes the window; a failure shows a box titled with the window's
// box title and keeps the window open with nothing written.
#include <QDialog>

#include "CorvaneLib.h"

class QBoxLayout;
class QDialogButtonBox;
class QPushButton;

namespace corvane {

class HostRecordWindow : public QDialog {
    Q_OBJECT
public:
    // The record shown: 0 for a new one until it is saved.
    int32_t RecordID() const { return id_; }
    // Checks, then writes in one transaction; false (after a box) when nothing was written.
    bool Save();

protected:
    HostRecordWindow(CorvaneLib& engine, int32_t id, const QString& boxTitle, QWidget* parent);

    struct Buttons {
        QPushButton* accept = nullptr;
        QPushButton* reject = nullptr;
    };
    // The buttons under the inputs: accept saves and closes once saved (none when its text
    // is empty), reject closes. Named cmdGuardar and cmdCancelar unless told otherwise.
    Buttons addButtons(QBoxLayout* layout, const QString& acceptText = QStringLiteral("&Guardar"),
                       const QString& rejectText = QStringLiteral("&Cancelar"));
    // Reads the record under the window's box: a failure shows it and leaves the inputs
    // as far as they were filled.
    void loadGuarded();

    // Fills the inputs from the stored record.
    virtual void read() {}
    // Checks the inputs before anything is written; false after telling the user why.
    virtual bool validate() { return true; }
    // Writes the record inside the save's transaction; the record's ID, which the window
    // keeps once the transaction is committed.
    virtual int32_t write(DataLayer& dl);
    // The save's transaction is committed: the window keeps the IDs of the rows its write
    // made (a rolled-back row's ID goes to the next insert, perhaps another user's).
    virtual void committed() {}

    CorvaneLib& engine_;
    DataLayer& dl_;
    int32_t id_;
    QString boxTitle_;
};

}  // namespace corvane
