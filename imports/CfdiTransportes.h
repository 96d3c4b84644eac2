#pragma once
// Waybills from issued CFDI files: one waybill per selected issued CFDI (a
// docDocumentCFDiSAT row) whose file, in the folder its row keeps (XMLFolder; a row
// without one: the "Procesado" subfolder of the company's RutaXMLEmitidos), carries the
// Carta Porte 2.0 complement. Each is read, bound to the host's master data and saved,
// linked to the CFDI's administrative document; every selected row keeps the reason why
// it gave none.
#include <QList>
#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

#include "BoxService.h"
#include "IssuedFiles.h"
#include "ModuleMain.h"
#include "XmlDom.h"

namespace transport {

class clsCartaPorte;
class clsCartaPortes;
class RunProgress;
class TransportWindow;

// What became of one selected row.
struct CfdiResultado {
    int32_t DocumentID = 0;
    QString XMLFileName;
    QString Comments;       // why no waybill was saved; empty when one was
    int32_t TransportID = 0;  // the saved waybill, 0 when none
    int32_t DocSATID = 0;
    QStringList Omitidos;     // what of the file the saved waybill's rows hold otherwise, one sentence each
};

struct CfdiCorrida {
    std::vector<CfdiResultado> Resultados;  // one per selected row read, in the order read
    std::shared_ptr<clsCartaPortes> CartaPortes;  // every waybill begun, keyed ID1, ID2, ...
    int Seleccionados = 0;   // the rows selected
    bool Cancelado = false;  // the user stopped the run; the rows not read have no result
    // The run stopped at a file whose values could not be read (or whose document could not
    // be looked up): it is the last result, its Comments say why, and nothing of it was saved.
    bool Detenido = false;
    QStringList NoLeidos;  // after a stop, the files of the rows not read, in row order
    int Creados() const;  // the waybills saved
    QStringList Guardados() const;  // the files whose waybill was saved
};

// The selection text of the host's list as identifiers; false (ids untouched) when a
// piece is not a whole number. `bad` receives the first such piece.
bool LeerSeleccion(const QString& allIDs, QList<int32_t>* ids, QString* bad = nullptr);

// "<RutaXMLEmitidos>/Procesado/" of the owning company, with the platform's separator;
// a setting ending in "\" or "/" gives the same folder.
QString CarpetaXMLProcesados();

// The run without its closing box. Each file's waybill is bound and saved in its own
// transaction, which first looks again for a waybill of the document (another user's run
// may have saved one since): then nothing is written and the reason is "Transporte ya
// creado". A file whose stamp (its UUID) is that of a CFDI another waybill was made from is
// the same CFDI under another row, and is refused naming that file; the row of a file
// saved keeps its UUID. The boxes of a failed binding or save are shown after the transaction has ended.
// A failure of reading a file's values, of the data layer or of a document lookup stops
// the run at that file (Detenido); what was saved stays. Failures outside the files (the
// selection's rows) are exceptions. With a progress, each file is one step and Cancel
// stops the run before the next file.
CfdiCorrida CrearTransportes(const QList<int32_t>& docSatIds, RunProgress* progress = nullptr);

// The one reading of a proved CFDI file for the waybill it makes (the import's, and the start's
// that brings a waybill to its file): the content loaded into `xml` (made on first use, keeping
// the source text), its Comprobante and its Carta Porte found and checked as the SAT reads them.
// Why not, in the words the import reports; empty when it was read.
struct ArchivoLeido {
    corvane::XmlNodePtr comprobante, complemento;
};
QString LeerArchivoCfdi(QByteArray content, const QString& path, const QString& fileName, corvane::XmlDocumentPtr& xml,
                        ArchivoLeido* out);
// A new waybill of the document `documentId` filled from the file read: its header from the
// document, the complement's own text as what it states, and every value the complement gives
// (`omitidos`: what its rows hold otherwise). Why not; empty when it was filled. A caller that
// took the complement's own text of this document already (StampedComplementText lets the text
// the document kept go) gives it as `complementText`.
QString LlenarDesdeArchivo(clsCartaPorte& doc, int32_t documentId, int32_t docId, corvane::XmlDocument& xml,
                           const ArchivoLeido& archivo, const QString& fileName, QStringList* omitidos,
                           const QByteArray* complementText = nullptr);
// Binds a waybill so filled to the host's master data and saves it under its document's claim,
// inside the caller's transaction (the boxes of a failure held by `held`, declared before it).
// Why not; empty when it was saved.
QString GuardarConciliado(clsCartaPorte& doc, const corvane::HeldBoxes& held);

// At the start that brings the stamped CFDIs to their files (clsMain::BringStampedToFiles): the
// live waybill of each document whose CFDI is a file registered from the folder, proved by its
// hash, is made to state that file, as "Crear transporte desde XML" now makes a waybill of it
// (its rows, the complement's own text and the copies of its addresses), keeping its identifier.
// One whose stored complement and rows state its file already is found so by comparison and left
// as it is; one whose complement stated its file while its rows no longer did (another program
// changed them) is named with what changed, and made to state its file. The waybill of each of
// this database's own stamps is compared with the complement it stamped, as its rows state it
// now. What could not be brought, and what states otherwise than it was stamped, one note each.
// The waybills go in runs of a batch each, in one transaction with the rules off at most once;
// each waybill is recorded done at `run->level` (engStampBrought, with its note) in the
// transaction that did it, and a later start at that level goes on with the first not done: a
// start cut short anywhere leaves each as it was or as its file states. The progress shows once
// the work lasts a second ("Carta porte n de N"); its Cancel, or another process keeping the
// database, ends it after the batch in hand, `run->left` set. The notes are those of every
// waybill done at that level, by this start or an earlier one.
QList<corvane::IssuedNote> LlevarTimbradosASusArchivos(corvane::StampedRun* run = nullptr);

// For tests and benchmarks: the waybills the starts compared with their files and found stating
// them, those they made again of their files, and the waybills a batch takes at most.
struct TimbradosContados {
    int comparados = 0, rehechos = 0;
};
TimbradosContados& ContadosTimbrados();
int& LoteTimbrados();

// The command: the selection of the host's list (clsMain.AllIDs), the run, then one box
// titled "Generar transporte" (the only waybill is opened first); a run that stopped at a
// file says why in a box titled "ImportarXML", with the files saved and those not read.
void CrearTransporteDesdeXML(TransportWindow* window);

}  // namespace transport
