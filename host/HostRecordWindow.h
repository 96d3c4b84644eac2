#pragma once
// A window on one record of the host: the inputs the window builds, the record read into
// them, and the buttons under them. Saving checks the inputs, then writes the record in
// one transaction and closes the window; a failure shows a box titled with the window's
// box title and keeps the window open with nothing written.
//
// The record is marked in use by this session while the window is open, as a waybill's
// is: a record held elsewhere, or deleted, opens only for reading (inputs and Guardar
// off), and a save is refused when the record was deleted, saved or released elsewhere
// since the window read it.
#include <QDialog>

#include "CorvaneLib.h"
#include "HostedWindow.h"

class QBoxLayout;
class QDialogButtonBox;
class QPushButton;

namespace corvane {

class HostRecordWindow : public QDialog, public HostedWindow {
    Q_OBJECT
public:
    ~HostRecordWindow() override;
    // The record shown: 0 for a new one until it is saved.
    int32_t RecordID() const { return ID; }
    // Checks, then writes in one transaction; false (after a box) when nothing was written.
    bool Save();

    // HostedWindow: a record window has no panels of its own.
    QWidget* widget() override { return this; }
    QList<HostedPanel*> Panels() override { return {}; }
    void ClearForNew() override {}

protected:
    // table and key: the record's row, marked in use while the window is open; none for a
    // window that only shows what other modules wrote.
    HostRecordWindow(CorvaneLib& engine, int32_t id, const QString& boxTitle, const QString& table,
                     const QString& key, QWidget* parent);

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

    // Takes what the inputs show as the record as stored: called once the window has read
    // its record into every input (at the end of its constructor). A save of a stored
    // record whose inputs still show just that writes nothing, and its version stays.
    void keepAsRead();
    // What every input of the window holds, in a fixed order: two readings differ once the
    // clerk typed or chose anything in between.
    virtual QStringList shownValues() const;

    // A window that may only read its record shows it with its inputs off.
    void showEvent(QShowEvent* e) override;
    // Closing, however it happens, frees the record's mark.
    void done(int result) override;

    CorvaneLib& engine_;
    DataLayer& dl_;
    QString boxTitle_;

private:
    void releaseMark();
    bool unchangedSinceRead() const;

    QStringList asRead_;
    bool asReadKept_ = false;
};

}  // namespace corvane
