// The run over the selected issued CFDIs: finding each file, the checks and their reasons,
// the new waybill and its header, the readers, the reconciliation and the save, the report.
#include "CfdiTransportes.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QCursor>
#include <QGuiApplication>
#include <QRegularExpression>
#include <optional>
#include <utility>

#include "BoxService.h"
#include "CfdiReaders.h"
#include "DocumentLinks.h"
#include "IssuedFiles.h"
#include "RowRules.h"
#include "ModuleEngine.h"
#include "RunProgress.h"
#include "clsCartaPorte.h"
#include "clsDocument.h"

namespace transport {

using corvane::Boxes;
using corvane::RuntimeError;
using corvane::Variant;

namespace {

const QString kTitle = QStringLiteral("Generar transporte");
constexpr int32_t kMexico = 412;

// The wait cursor for the whole run, put back on every way out.
class WaitCursor {
public:
    WaitCursor() : on_(qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr) {
        if (on_) QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    }
    ~WaitCursor() {
        if (on_) QGuiApplication::restoreOverrideCursor();
    }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;

private:
    bool on_;
};

// A recordset handed back to the data layer however the scope is left.
class HeldRecordset {
public:
    explicit HeldRecordset(corvane::RecordsetPtr rs) : rs_(std::move(rs)) {}
    ~HeldRecordset() {
        if (rs_) Data().Dispose(rs_);
    }
    HeldRecordset(const HeldRecordset&) = delete;
    HeldRecordset& operator=(const HeldRecordset&) = delete;
    corvane::Recordset* operator->() const { return rs_.get(); }
    corvane::Recordset& operator*() const { return *rs_; }

private:
    corvane::RecordsetPtr rs_;
};

// The text of the last box held: the reason an operation that reports its own failure gave.
QString lastHeld(const corvane::HeldBoxes& held) {
    const auto boxes = held.Held();
    return boxes.isEmpty() ? QString() : boxes.last().text;
}

QString withDetail(const QString& reason, const QString& detail) {
    return detail.isEmpty() ? reason : reason + QStringLiteral(": ") + detail;
}

// A number of the document's row; an empty column reads as 0.
int32_t lookupLong(const QString& column, int32_t documentId) {
    return Engine()->getValue(Engine()->Dlookup(column, "docDocument", "DocumentID=?", {Variant(documentId)})).toLong();
}

// The waybill's header from its administrative document, in the order the fields are set.
void prepararEncabezado(clsCartaPorte& doc, int32_t documentId, int32_t docId) {
    doc.DocumentID = documentId;
    const Variant fecha = Engine()->Dlookup("DateDocument", "docDocument", "DocumentID=?", {Variant(documentId)});
    if (fecha.isNull())
        throw RuntimeError(RuntimeError::InvalidUseOfNull,
                           QStringLiteral("No se encontró la fecha del documento administrativo %1").arg(documentId));
    doc.Fecha = fecha.toDate();
    doc.Descripcion = QString();
    doc.PaisOrigenDestinoID = kMexico;
    doc.DocID = docId;
    clsDocument& d = *doc.Document();
    d.DocumentID = documentId;
    d.DocumentTypeID = lookupLong("DocumentTypeID", documentId);
    d.DocRecipientID = lookupLong("DocRecipientID", documentId);
    d.ModuleID = lookupLong("ModuleID", documentId);
}

// The live waybill of the administrative document; 0 when it has none. A row without a
// document has no waybill of its own: the waybills that name no document are not its.
int32_t transporteExistente(int32_t documentId) {
    if (documentId <= 0) return 0;
    return Engine()
        ->DlookupValue("TransportID", "docTransport", "DeletedOn is Null AND DocumentID=?", {Variant(documentId)})
        .toLong();
}

QString yaCreado(int32_t transportId) { return QStringLiteral("Transporte ya creado (ID%1)").arg(transportId); }

// The reason a file is the same CFDI as one a live waybill was made from (by the UUID of
// their stamps), or empty text.
QString mismoCfdi(const CfdiResultado& out, const QString& uuid) {
    if (uuid.isEmpty()) return QString();
    HeldRecordset rs(Data().GetRecordset(
        "SELECT s.XMLFileName, t.TransportID FROM docDocumentCFDiSAT s INNER JOIN docTransport t ON t.DocumentID = "
        "s.DocumentID AND t.DeletedOn is Null WHERE s.DeletedOn is Null AND UPPER(TRIM(s.UUID))=? AND s.DocSATID<>? "
        "ORDER BY t.TransportID",
        true, {Variant(uuid), Variant(out.DocSATID)}));
    if (rs->Eof()) return QString();
    return QStringLiteral("El archivo '%1' es el mismo CFDI (UUID %2) que el archivo '%3', del que ya se creó el "
                          "transporte ID%4; no se importó")
        .arg(out.XMLFileName, uuid, rs->Value("XMLFileName").text(), QString::number(rs->Value("TransportID").toLong()));
}

}  // namespace

QString GuardarConciliado(clsCartaPorte& doc, const corvane::HeldBoxes& held) {
    if (!doc.ReconstituirDatosFaltante())
        return withDetail(QStringLiteral("No se pudo completar el transporte con los datos del sistema"), lastHeld(held));
    const qsizetype before = held.Held().size();
    // The document has its CFDI, registered from its file: its one waybill is written under its
    // claim, as the rules ask of a stamped document.
    try {
        corvane::ClaimRow(Data(), QStringLiteral("docDocument"), doc.DocumentID);
    } catch (const corvane::RuleError& e) {
        return e.Description();
    }
    if (!doc.Save())
        return withDetail(QStringLiteral("No se pudo guardar el transporte"),
                          held.Held().size() > before ? lastHeld(held) : QString());
    return QString();
}

namespace {

// Binds the waybill and saves it, both or neither, in the file's own transaction: a
// failure of either leaves nothing of this file in the database. The boxes of a failure
// wait until the transaction has ended, so no write lock is held while one is read.
// Empty text on success, else the reason.
QString conciliarYGuardar(clsCartaPorte& doc, const CfdiResultado& out, const QString& uuid) {
    corvane::HeldBoxes held;
    corvane::TransactionScope tx(Data());
    // Looked up again under the write lock: another run over the same files may have saved
    // the document's waybill since this one first looked, and none can until this one ends.
    if (const int32_t existente = transporteExistente(doc.DocumentID); existente > 0) return yaCreado(existente);
    if (const QString mismo = mismoCfdi(out, uuid); !mismo.isEmpty()) return mismo;
    if (const QString why = GuardarConciliado(doc, held); !why.isEmpty()) return why;
    // The row remembers the stamp, so a copy of the file under another row is known.
    if (!uuid.isEmpty())
        Data().ExecuteNonQuery("UPDATE docDocumentCFDiSAT SET UUID=? WHERE DocSATID=? AND IFNULL(TRIM(UUID), '')=''",
                               {Variant(uuid), Variant(out.DocSATID)});
    tx.Commit();
    return QString();
}

void leerFilas(corvane::Recordset& rs, const QString& carpeta, corvane::XmlDocumentPtr& xml, CfdiCorrida& run,
               RunProgress* progress);

}  // namespace

QString LeerArchivoCfdi(QByteArray content, const QString& path, const QString& fileName, corvane::XmlDocumentPtr& xml,
                        ArchivoLeido* out) {
    if (!xml) {
        xml = corvane::XmlDocument::create();
        // The waybill keeps the complement's own text: what was stamped.
        xml->setKeepSource(true);
    }
    if (!xml->loadFileContent(content, path)) return cfdi::DescribeLoadFailure(fileName, xml->parseError());
    QString problem;
    out->comprobante = cfdi::FindComprobante(*xml, &problem);
    out->complemento = out->comprobante ? cfdi::FindComplement(*out->comprobante, &problem) : nullptr;
    if (!problem.isEmpty()) return problem;
    if (!out->complemento) {
        QString why = QStringLiteral("XML sin complemento de carta porte");
        // One in the wrong place is told where, so the clerk knows why it was not taken.
        if (const QString fuera = cfdi::CartaPorteFueraDeLugar(content); !fuera.isEmpty()) why += QStringLiteral(": ") + fuera;
        return why;
    }
    // The complement as the SAT reads it, before any of it is read. The tree holds the text
    // from here on: none of it is kept twice while the waybill is saved.
    return cfdi::RevisarComplemento(content, fileName, *out->comprobante, *out->complemento);
}

QString LlenarDesdeArchivo(clsCartaPorte& doc, int32_t documentId, int32_t docId, corvane::XmlDocument& xml,
                           const ArchivoLeido& archivo, const QString& fileName, QStringList* omitidos,
                           const QByteArray* complementText) {
    prepararEncabezado(doc, documentId, docId);
    // The waybill is the file's stamp: it states the complement's own text, which the
    // reconciliation takes for stamped (it keeps the identifiers the file gives).
    doc.ComplementoTimbrado = complementText ? *complementText : corvane::StampedComplementText(xml, *archivo.complemento);
    try {
        cfdi::LeerComplemento(*archivo.complemento, doc, omitidos);
    } catch (const RuntimeError& e) {
        // A value the waybill cannot hold as written (a fraction where a whole number goes):
        // this file is refused, and the run goes on.
        if (e.Number() != RuntimeError::TypeMismatch && e.Number() != RuntimeError::Overflow) throw;
        return QStringLiteral("El archivo '%1' no se importó: %2.").arg(fileName, e.Description());
    }
    return QString();
}

namespace {

}  // namespace

int CfdiCorrida::Creados() const { return int(Guardados().size()); }

QStringList CfdiCorrida::Guardados() const {
    QStringList files;
    for (const CfdiResultado& r : Resultados)
        if (r.TransportID > 0) files << r.XMLFileName;
    return files;
}

bool LeerSeleccion(const QString& allIDs, QList<int32_t>* ids, QString* bad) {
    static const QRegularExpression whole(QStringLiteral(R"(^[+-]?\d{1,10}$)"));
    QList<int32_t> out;
    for (const QString& piece : allIDs.split(QLatin1Char(','))) {
        const QString t = piece.trimmed();
        bool ok = whole.match(t).hasMatch();
        const qlonglong n = ok ? t.toLongLong(&ok) : 0;
        if (!ok || n < INT32_MIN || n > INT32_MAX) {
            if (bad) *bad = piece;
            return false;
        }
        out << static_cast<int32_t>(n);
    }
    *ids = out;
    return true;
}

namespace {
// A folder as a prefix of its files' paths: one separator at its end, whatever it was written with.
QString conSeparador(QString carpeta) {
    while (carpeta.endsWith(QLatin1Char('\\')) || carpeta.endsWith(QLatin1Char('/'))) carpeta.chop(1);
    return carpeta + QDir::separator();
}
}  // namespace

QString CarpetaXMLProcesados() {
    const QString carpeta = Engine()
                                ->dataLayer()
                                ->Dlookup("RutaXMLEmitidos", "orgBusinessEntityCFD", "BusinessEntityID=?",
                                          {Variant(int32_t(Engine()->OwnedBusinessEntityID()))})
                                .text();
    return conSeparador(conSeparador(carpeta) + QStringLiteral("Procesado"));
}

CfdiCorrida CrearTransportes(const QList<int32_t>& docSatIds, RunProgress* progress) {
    CfdiCorrida run;
    run.CartaPortes = std::make_shared<clsCartaPortes>();
    run.Seleccionados = int(docSatIds.size());
    if (docSatIds.isEmpty()) return run;
    const QString carpeta = CarpetaXMLProcesados();

    QStringList marks;
    corvane::Params params;
    for (int32_t id : docSatIds) {
        marks << QStringLiteral("?");
        params.push_back(Variant(id));
    }
    HeldRecordset rs(Data().GetRecordset(
        "SELECT * FROM docDocumentCFDiSAT WHERE DocSATID in(" + marks.join(',') + ")", true, params));
    corvane::XmlDocumentPtr xml;  // made on first use, loaded again for every file
    // No transaction spans the run: each file commits its own (conciliarYGuardar), so a
    // run that stops keeps what it saved and another process can write between files.
    leerFilas(*rs, carpeta, xml, run, progress);
    return run;
}

namespace {

// One selected row: its checks, then its file read, bound and saved. The outcome's
// DocumentID and XMLFileName are set.
void leerArchivo(CfdiResultado& out, const QString& carpeta, corvane::XmlDocumentPtr& xml, CfdiCorrida& run) {
    // The name of a file inside the folder: a name with a separator would leave it. Where the
    // backslash is no separator it is a character of the name like any other.
    const bool plainName = !out.XMLFileName.contains(QLatin1Char('/')) && !out.XMLFileName.contains(QDir::separator());
    const QString path = carpeta + out.XMLFileName;
    const int32_t existente = transporteExistente(out.DocumentID);

    if (!plainName || !QFileInfo(path).isFile()) {
        out.Comments = QStringLiteral("No se encuentra el archivo XML");
        return;
    }
    if (existente > 0) {
        out.Comments = yaCreado(existente);
        return;
    }
    // Its size asked before anything of it is read: a file larger than any CFDI is none.
    if (QFileInfo(path).size() > corvane::XmlMaxFileBytes) {
        out.Comments = cfdi::DescribeLoadFailure(out.XMLFileName,
                                                 {corvane::XmlFileTooLarge, {}, 0, 0, {}, QFileInfo(path).size()});
        return;
    }
    // Read once and proved its row's by the host's one check of a listed file: the waybill is
    // made of what was proved.
    corvane::ListedCfdiFile listed = corvane::ReadIssuedFile(*Engine(), out.DocSATID);
    if (listed.unproven) {
        out.Comments = QStringLiteral("No se puede comprobar que el archivo '%1' sea el CFDI de la lista de CFDI emitidos: "
                                      "%2; no se importó")
                           .arg(out.XMLFileName, listed.problem);
        return;
    }
    // A file not read whole says why, not that it is another file.
    if (listed.unread) {
        out.Comments = QStringLiteral("No se pudo leer el archivo '%1': %2; no se importó").arg(out.XMLFileName, listed.problem);
        return;
    }
    if (!listed.problem.isEmpty()) {
        out.Comments = QStringLiteral("El archivo '%1' no es el CFDI de la lista de CFDI emitidos: su contenido ya no es "
                                      "el que se timbró o se registró (se cambió o se reemplazó después); no se importó")
                           .arg(out.XMLFileName);
        return;
    }
    // The bytes proved are the only ones read: the bounds of what is read (checked before any
    // costly parse), the tree and the schema's check all take them, never the file again.
    ArchivoLeido archivo;
    if (const QString why = LeerArchivoCfdi(std::exchange(listed.content, QByteArray()), path, out.XMLFileName, xml, &archivo);
        !why.isEmpty()) {
        out.Comments = why;
        return;
    }

    // Checked after the file: a row listed without a document (a file that is no CFDI of
    // a type with a waybill) says first what is wrong with its file.
    if (out.DocumentID == 0) {
        out.Comments = QStringLiteral("Debe existir un documento administrativo relacionado");
        return;
    }

    const QString uuid = cfdi::LeerUUID(*archivo.comprobante);
    const int32_t n = run.CartaPortes->Count() + 1;
    auto doc = run.CartaPortes->Add("ID" + QString::number(n));
    if (const QString why = LlenarDesdeArchivo(*doc, out.DocumentID, n, *xml, archivo, out.XMLFileName, &out.Omitidos);
        !why.isEmpty()) {
        out.Comments = why;
        return;
    }
    // The file is read: its text and tree (as large as the file) are let go before the save,
    // which holds the waybill's own text several times over.
    archivo = {};
    xml.reset();
    out.Comments = conciliarYGuardar(*doc, out, uuid);
    if (out.Comments.isEmpty()) out.TransportID = doc->TransportID;
    else out.Omitidos.clear();
}

void leerFilas(corvane::Recordset& rs, const QString& carpeta, corvane::XmlDocumentPtr& xml, CfdiCorrida& run,
               RunProgress* progress) {
    for (int step = 1; !rs.Eof(); rs.MoveNext(), ++step) {
        const QString fileName = rs.Value("XMLFileName").text();
        if (progress) {
            progress->Step(step, RunProgress::Label(step, run.Seleccionados, fileName));
            if (progress->Cancelled()) {
                run.Cancelado = true;
                return;
            }
        }
        run.Resultados.push_back({});
        CfdiResultado& out = run.Resultados.back();
        out.XMLFileName = fileName;
        try {
            out.DocSATID = Engine()->getValue(rs.Value("DocSATID")).toLong();
            out.DocumentID = Engine()->getValue(rs.Value("DocumentID")).toLong();
            // The file is where its row says (the folder it was stamped into or registered
            // from); a row without a folder is in the company's folder as it is now.
            const QString suya = rs.Value("XMLFolder").text();
            leerArchivo(out, suya.trimmed().isEmpty() ? carpeta : conSeparador(suya), xml, run);
        } catch (const std::exception& e) {
            // The file's own transaction is gone with what it wrote; the rows after it wait
            // for another run.
            out.Comments = corvane::ErrorDescription(e);
            out.TransportID = 0;
            run.Detenido = true;
            for (rs.MoveNext(); !rs.Eof(); rs.MoveNext()) run.NoLeidos << rs.Value("XMLFileName").text();
            return;
        }
    }
}

// Up to ten names, then how many more.
QString nombres(const QStringList& files) {
    constexpr int kShown = 10;
    QStringList shown = files.mid(0, kShown);
    for (QString& f : shown) f = QStringLiteral("'%1'").arg(f);
    QString text = shown.join(QStringLiteral(", "));
    if (files.size() > kShown) text += QStringLiteral(" y %1 más").arg(files.size() - kShown);
    return text;
}

// "Archivos sin leer (2): 'a.xml', 'b.xml'." or "Archivos sin leer: ninguno."
QString lista(const QString& what, const QStringList& files) {
    return files.isEmpty() ? what + QStringLiteral(": ninguno.")
                           : QStringLiteral("%1 (%2): %3.").arg(what).arg(files.size()).arg(nombres(files));
}

// The box of a run that stopped at a file: the file and why, then what was saved and what
// was not read, so the user knows where to take up.
QString detencion(const CfdiCorrida& run) {
    const CfdiResultado& bad = run.Resultados.back();
    return QStringLiteral("La importación se detuvo en el archivo '%1' y no se guardó nada de él: %2\n\n%3\n%4")
        .arg(bad.XMLFileName, bad.Comments, lista(QStringLiteral("Archivos con transporte guardado"), run.Guardados()),
             lista(QStringLiteral("Archivos sin leer"), run.NoLeidos));
}

// A row's reason with its file named first, unless the reason names it already.
QString conArchivo(const CfdiResultado& r) {
    if (r.XMLFileName.isEmpty()) return QStringLiteral("CFDI sin nombre de archivo: ") + r.Comments;
    const QString named = QStringLiteral("'%1'").arg(r.XMLFileName);
    return r.Comments.contains(named) ? r.Comments : named + QStringLiteral(": ") + r.Comments;
}

// The files of a run that gave no waybill, each with its reason (up to ten, then how
// many more), so that a refused file is not lost among the saved ones; empty when none.
QString noImportados(const CfdiCorrida& run) {
    constexpr int kShown = 10;
    QStringList lines;
    int refused = 0;
    for (const CfdiResultado& r : run.Resultados) {
        if (r.TransportID > 0) continue;
        if (++refused <= kShown) lines << conArchivo(r);
    }
    if (refused == 0) return QString();
    if (refused > kShown) lines << QStringLiteral("y %1 más").arg(refused - kShown);
    return QStringLiteral("\n\nArchivos no importados (%1):\n").arg(refused) + lines.join(QLatin1Char('\n'));
}

// The waybills saved whose rows do not hold all of their file as it states it, each with
// what they hold otherwise (the stamped text the waybill states keeps it); empty when none.
QString conOmisiones(const CfdiCorrida& run) {
    QStringList lines;
    for (const CfdiResultado& r : run.Resultados)
        if (r.TransportID > 0)
            for (const QString& o : r.Omitidos)
                lines << QStringLiteral("'%1' (transporte ID%2): %3").arg(r.XMLFileName, QString::number(r.TransportID), o);
    if (lines.isEmpty()) return QString();
    return QStringLiteral("\n\nTransportes creados sin una parte de su archivo (%1):\n").arg(lines.size()) +
           lines.join(QLatin1Char('\n'));
}

}  // namespace

void CrearTransporteDesdeXML(TransportWindow*) {
    const QString allIDs = Module().allIDs;
    if (allIDs.isEmpty()) {
        Boxes::MsgBox("Tiene que seleccionar un documento", corvane::vb::Information, kTitle);
        return;
    }
    QList<int32_t> ids;
    QString bad;
    if (!LeerSeleccion(allIDs, &ids, &bad)) {
        Boxes::MsgBox(QStringLiteral("La selección no es válida: '%1' no es un número de documento").arg(bad.trimmed()),
                      corvane::vb::Information, kTitle);
        return;
    }
    std::optional<CfdiCorrida> run;
    RunProgress progress(kTitle, int(ids.size()));
    try {
        WaitCursor wait;
        run = CrearTransportes(ids, &progress);
    } catch (const std::exception& e) {
        // The cursor is back to normal before the box.
        progress.Close();
        corvane::ReportError("ImportarXML", e);
        return;
    }
    progress.Close();
    const int creados = run->Creados();
    if (run->Detenido) {
        Boxes::MsgBox(detencion(*run), corvane::vb::Information, QStringLiteral("ImportarXML"));
        return;
    }
    if (run->Cancelado) {
        const int leidos = int(run->Resultados.size());
        Boxes::MsgBox(QStringLiteral("Se canceló la importación después de %1 de %2 archivos; los transportes creados "
                                     "(%3) se conservan y los %4 archivos restantes no se importaron.")
                          .arg(leidos)
                          .arg(run->Seleccionados)
                          .arg(creados)
                          .arg(run->Seleccionados - leidos),
                      corvane::vb::Information, kTitle);
        return;
    }
    if (creados == 1) {
        for (const CfdiResultado& r : run->Resultados)
            if (r.TransportID > 0) OpenTransport(r.TransportID);
        Boxes::MsgBox("1 documento creado" + conOmisiones(*run) + noImportados(*run), corvane::vb::Information, kTitle);
    } else if (creados > 1) {
        Boxes::MsgBox(QString::number(creados) + " documentos creados" + conOmisiones(*run) + noImportados(*run),
                      corvane::vb::Information, kTitle);
    } else if (run->Resultados.size() == 1) {
        Boxes::MsgBox(conArchivo(run->Resultados.front()), corvane::vb::Information, kTitle);
    } else {
        Boxes::MsgBox("Ningun documento creado" + noImportados(*run), corvane::vb::Information, kTitle);
    }
}

}  // namespace transport
