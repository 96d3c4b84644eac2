#pragma once
// The transport-figure dialog "Figura de transporte (Empresas)": one figure of the open
// waybill with its type, its driver and licence (the operator) or its company (every
// other type), its parts of transport and its address. The caller sets the public
// members, shows it modally, reads Cancelled and deletes it.
//
// The dialog works on a copy of the figure's parts: OK commits the figure's fields,
// its parts (stored parts dropped here wait in PartesTransporteDeleted for the save)
// and its address; the address edits are written by the waybill's save, never by OK (the
// caller hands Domicilio's Edits to the waybill). Cancel leaves the figure exactly as it
// was. Drivers are searched and edited in the host's contact module (a driver nobody
// matches can be created there), companies in its business-entity module
// (frmFiguraTransporteSearch.cpp).
#include <QDialog>
#include <QPointer>
#include <memory>

#include "KeyedGrid.h"
#include "clsFiguraTransporte.h"
#include "QuietDestruction.h"

class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace corvane {
class UnboundGrid;
class Variant;
}

namespace transport {

class DocumentWindow;
class EditorCombo;
class ucDomicilio;

class frmFiguraTransporte : public QDialog, private corvane::QuietDestruction {
    Q_OBJECT
public:
    explicit frmFiguraTransporte(QWidget* parent = nullptr);
    ~frmFiguraTransporte() override;
    static frmFiguraTransporte* Current();

    QPointer<DocumentWindow> Frm;  // guarded: the window may close first
    std::shared_ptr<clsFiguraTransporte> FiguraTransporte;
    bool NuevoRegistro = false;
    bool Autotransporte = false;
    bool TransporteMaritimo = false;
    bool TransporteAereo = false;
    bool TransporteFerroviario = false;
    bool Cancelled = true;
    // OK kept the figure's party as stored (its record, name, tax data and residence): the
    // dialog was accepted with the party's box as it opened. The caller reads nothing again.
    bool PartyAsStored = false;

    // The parts as edited here, committed to the figure by OK.
    std::shared_ptr<clsPartesTransporte> Partes() const { return partes_; }

    QLabel* imgAutotransporte = nullptr;
    QLabel* imgMaritimo = nullptr;
    QLabel* imgAereo = nullptr;
    QLabel* imgFerroviario = nullptr;
    QComboBox* cboTipoFigura = nullptr;
    QFrame* picChofer = nullptr;
    EditorCombo* cboChofer = nullptr;
    QToolButton* cmdEditContact = nullptr;
    QToolButton* cmdFindContact = nullptr;
    QLineEdit* txtNumLicencia = nullptr;
    QFrame* picEmpresa = nullptr;
    EditorCombo* cboFigura = nullptr;
    QToolButton* cmdEditTipoFigura = nullptr;
    QToolButton* cmdFindBusinessEntity = nullptr;
    corvane::UnboundGrid* jgdItems = nullptr;
    ucDomicilio* Domicilio = nullptr;  // the embedded address editor "ucDomicilio"
    QPushButton* cmdOK = nullptr;
    QPushButton* cmdCancel = nullptr;

    void OK();
    void FiguraLostFocus();
    void ChoferLostFocus();
    void FindBusinessEntity();
    void FindContact();
    void EditSelectedBusinessEntity();
    void EditSelectedContact();

protected:
    void showEvent(QShowEvent* e) override;

private:
    void buildControls();
    void buildGrid();
    void Form_Load();
    void LoadTipoFigura(const QString& Codigo);
    void LoadParteTransporte();
    void SetDomicilioBusinessEntity();
    void ShowTransportIcons();
    void TipoFiguraChanged();
    void FiguraSelected();
    void ChoferSelected();
    void EditBusinessEntity(int32_t BusinessEntityID);
    void EditContact(int32_t ContactID);
    // An emptied company or driver box (or one answered "No" to its search) is no one: the
    // box shows none and the address editor lets the former one's addresses go.
    void DropChosen(EditorCombo* combo);
    // A contact found or created here becomes an employee of the owning company (only
    // employees are listed as drivers) and the selected driver.
    void MakeEmployee(int32_t ContactID);
    void TakeDriver(int32_t ContactID);
    // Opens the host's contact window on a new contact named `name` and takes the saved one.
    void NewContact(const QString& name);
    // Drops the parts held here; the stored ones are remembered for OK.
    void dropParts();
    // The grid of parts: the transport part a row picked.
    void partPicked(int column, const corvane::Variant& value);
    // Whether the company or driver box shows what it showed when the dialog opened on a
    // figure bound to no record: its own name (typed in the grid, or imported), or nothing
    // for one of no name; no entry of the list chosen. Such a figure accepted so keeps its
    // name and what goes with it.
    bool showsAsOpened(const QComboBox* box) const;
    // The same, for a figure that has a name of its own.
    bool showsOwnName(const QComboBox* box) const { return !ownName_.isEmpty() && showsAsOpened(box); }
    // Whether the box shows what it showed when the dialog opened on a figure bound to a
    // record, of the type it had, nobody picked, searched or edited since: such a figure
    // accepted so keeps what it stored, whatever its record is now (a contact of no name that
    // an earlier version made shows an empty box, which is no driver emptied by the clerk).
    bool showsAsStored(const QComboBox* box) const;

    bool loaded_ = false;
    bool shown_ = false;
    bool entityLookup_ = false;
    bool driverLookup_ = false;
    bool busy_ = false;  // a search or a host window of the dialog is up
    int32_t businessEntityId_ = 0;
    int32_t contactId_ = 0;
    int32_t countryId_ = 0;
    int32_t addressDetailId_ = 0;
    bool openedUnbound_ = false;  // the figure was bound to no record when the dialog opened
    QString ownName_;             // its name then
    // A figure bound to a record when the dialog opened: its type, and what the driver's and
    // the company's boxes showed (selected entry and text); whether its party was read again.
    bool openedBound_ = false;
    int openedType_ = -1;
    std::pair<int32_t, QString> openedChofer_, openedFigura_;
    bool partyRead_ = false;
    std::shared_ptr<clsPartesTransporte> partes_;
    // Stored parts dropped here, as (key, ID).
    std::vector<std::pair<QString, int32_t>> dropped_;
    KeyedGridBinding<clsPartesTransporte> parts_{partes_};
};

}  // namespace transport
