// The waybills of the stamped CFDIs brought to what their files state, at the start that asks
// it: a registered file's waybill made again of it, as the import now makes one, in its place; an
// own stamp's rows compared with the complement it stamped. In batches, each waybill recorded done
// with what was found of it, so a start cut short goes on where it was.
#include <QDir>
#include <QHash>
#include <algorithm>

#include "CfdiTransportes.h"
#include "BoxService.h"
#include "CartaPorteText.h"
#include "CfdiReaders.h"
#include "HeldBoxesTaken.h"
#include "ModuleEngine.h"
#include "RowRules.h"
#include "RunProgress.h"
#include "StampedAddresses.h"
#include "clsCartaPorte.h"

namespace transport {

using corvane::Variant;

namespace {

struct Timbrado {
    int32_t transport = 0, document = 0, row = 0;
    QString fileName, path;
    QByteArray hash;  // the row's hash of its file
};

// The live waybills of documents whose CFDI (the newest live row of the list) keeps the hash of
// its file.
QList<Timbrado> timbrados() {
    QList<Timbrado> out;
    corvane::DataLayer& dl = Data();
    corvane::RecordsetPtr rs = dl.GetRecordset(
        "SELECT t.TransportID, t.DocumentID, s.DocSATID, s.XMLFileName, IFNULL(s.XMLFolder, '') AS XMLFolder, s.ContentHash FROM "
        "docTransport t JOIN docDocumentCFDiSAT s ON s.DocSATID = (SELECT MAX(x.DocSATID) FROM docDocumentCFDiSAT x "
        "WHERE x.DocumentID = t.DocumentID AND x.DeletedOn IS NULL) WHERE t.DeletedOn IS NULL AND "
        "IFNULL(TRIM(s.ContentHash), '') <> '' ORDER BY t.TransportID",
        true);
    for (; !rs->Eof(); rs->MoveNext()) {
        Timbrado t{int32_t(rs->Value("TransportID").toLong()), int32_t(rs->Value("DocumentID").toLong()),
                   int32_t(rs->Value("DocSATID").toLong()), rs->Value("XMLFileName").text(), QString(),
                   rs->Value("ContentHash").text().trimmed().toLatin1()};
        const QString folder = rs->Value("XMLFolder").text();
        t.path = folder.trimmed().isEmpty() ? t.fileName : QDir::toNativeSeparators(QDir(folder).filePath(t.fileName));
        out << t;
    }
    dl.Dispose(rs);
    return out;
}

QString why(const Timbrado& t, const QString& what) {
    return QStringLiteral("la carta porte %1 no pudo quedar con lo que dice el archivo de su CFDI: %2; queda como estaba")
        .arg(t.transport)
        .arg(what);
}

// The tables whose rows are the waybill's own parts (each names it by TransportID); their parts'
// parts go with them.
QStringList partTables(corvane::DataLayer& dl) {
    QStringList out;
    corvane::RecordsetPtr rs = dl.GetRecordset(
        "SELECT m.name FROM sqlite_master m WHERE m.type='table' AND EXISTS (SELECT 1 FROM pragma_foreign_key_list(m.name) "
        "f WHERE f.\"table\"='docTransport' AND f.\"from\"='TransportID') ORDER BY m.name",
        true);
    for (; !rs->Eof(); rs->MoveNext()) out << rs->Value("name").text();
    dl.Dispose(rs);
    return out;
}

// Puts the waybill `made` in the place of `waybill`: its parts (in `parts`, partTables) and the
// copies of its addresses become those of `waybill`, whose own go, and so does its header but for
// who made it, when and its identifier; `made` itself goes. Inside the caller's transaction, with
// the rules off. Each statement the same text for every waybill (its identifiers bound).
void putInPlace(corvane::DataLayer& dl, const QStringList& parts, int32_t waybill, int32_t made) {
    const QString copies = corvane::StampedAddresses::kWaybillColumn;
    for (const QString& table : parts) {
        dl.ExecuteNonQuery("DELETE FROM [" + table + "] WHERE TransportID=?", {Variant(waybill)});
        dl.ExecuteNonQuery("UPDATE [" + table + "] SET TransportID=? WHERE TransportID=?", {Variant(waybill), Variant(made)});
    }
    dl.ExecuteNonQuery("DELETE FROM orgAddressDetail WHERE " + copies + "=?", {Variant(waybill)});
    dl.ExecuteNonQuery("UPDATE orgAddressDetail SET " + copies + "=? WHERE " + copies + "=?", {Variant(waybill), Variant(made)});
    static const QStringList kept = {"TransportID", "CreatedOn", "CreatedBy", "DeletedOn", "DeletedBy", "RowVersion",
                                     "UserID",      "UserSessionID"};
    QStringList sets;
    for (const QString& c : dl.TableColumns(QStringLiteral("docTransport")))
        if (!kept.contains(c, Qt::CaseInsensitive)) sets << QStringLiteral("[%1]=m.[%1]").arg(c);
    // The made one's row read once for all its columns.
    dl.ExecuteNonQuery("UPDATE docTransport SET " + sets.join(", ") +
                           ", DeletedOn=NULL, DeletedBy=NULL, RowVersion=IFNULL(docTransport.RowVersion, 0)+1 FROM "
                           "(SELECT * FROM docTransport WHERE TransportID=?1) m WHERE docTransport.TransportID=?2",
                       {Variant(made), Variant(waybill)});
    dl.ExecuteNonQuery("DELETE FROM docTransport WHERE TransportID=?", {Variant(made)});
}

// A complement's text as a node, whether it declares its namespace (a file's) or not (what the
// rows write, which its CFDI declares).
corvane::XmlNodePtr cartaPorteOf(const QByteArray& text, corvane::XmlDocumentPtr& keep) {
    QString t = QString::fromUtf8(text);
    if (!t.contains(QLatin1String("xmlns:cartaporte20=")))
        t = QStringLiteral("<c xmlns:cartaporte20=\"%1\">").arg(corvane::kCartaPorte20Namespace) + t + QStringLiteral("</c>");
    keep = corvane::XmlDocument::create();
    if (!keep->loadXML(t) || !keep->documentElement()) return nullptr;
    const corvane::XmlNodePtr root = keep->documentElement();
    if (root->isElement(corvane::kCartaPorte20Namespace, QLatin1StringView("CartaPorte"))) return root;
    for (const corvane::XmlNodePtr& c : corvane::ChildElements(root))
        if (c->isElement(corvane::kCartaPorte20Namespace, QLatin1StringView("CartaPorte"))) return c;
    return nullptr;
}

// An attribute that states something (no namespace declaration, no schema location).
bool stated(QByteArrayView name) {
    return !(name == "xmlns" || name.startsWith("xmlns:") || name.endsWith("schemaLocation"));
}

// A plain decimal as the rows and most files write one ([+-]digits[.digits], nothing around
// it, at most 15 digits on each side): its digits without the zeros that change nothing;
// false for any other text. Two with the same digits so are the same number, and digits "0"
// are zero, without reading either as a double (which costs more than the rest of a
// comparison): a start compares each value of every waybill.
bool plainDecimal(QStringView s, QString* digits) {
    const qsizetype n = s.size();
    qsizetype i = 0;
    const bool negative = n > 0 && s[0] == u'-';
    if (n > 0 && (s[0] == u'-' || s[0] == u'+')) ++i;
    const auto run = [&] {
        const qsizetype from = i;
        while (i < n && s[i] >= u'0' && s[i] <= u'9') ++i;
        return from;
    };
    const qsizetype whole = run(), wholeEnd = i;
    qsizetype fraction = i, fractionEnd = i;
    if (i < n && s[i] == u'.') {
        ++i;
        fraction = run();
        fractionEnd = i;
    }
    if (i != n || wholeEnd == whole || wholeEnd - whole > 15 || fractionEnd - fraction > 15) return false;
    qsizetype a = whole;
    while (a < wholeEnd - 1 && s[a] == u'0') ++a;
    qsizetype b = fractionEnd;
    while (b > fraction && s[b - 1] == u'0') --b;
    digits->clear();
    const bool zero = wholeEnd - a == 1 && s[a] == u'0' && b == fraction;
    if (negative && !zero) digits->append(u'-');
    digits->append(s.sliced(a, wholeEnd - a));
    if (b > fraction) digits->append(u'.').append(s.sliced(fraction, b - fraction));
    return true;
}

bool isZero(const QString& value) {
    QString digits;
    if (plainDecimal(value, &digits)) return digits == QLatin1String("0");
    double m = 0;
    return corvane::ParseNumber(value, &m) && m == 0;
}

// Whether two elements state the same, element by element and attribute by attribute, each value as
// the SAT reads it (StatedDifference). With `rowsAgainstFile`, `first` is what the rows write and a
// number is the same number however it is written (the rows write 150.50 where a file may write
// 150.5), and a number the rows always write (as 0) where the file states none is what a waybill
// made of that file holds too, and so is a file's weight detail of a goods line the rows write by
// sea only. Anything else either states that the other does not is left to the waybill made of the
// file to tell. Read without a copy of what is the same, as most is: a start
// compares every waybill.
bool sameStated(const corvane::XmlNodePtr& first, const corvane::XmlNodePtr& second, bool rowsAgainstFile,
                bool bySea = false) {
    // By the name as written: a prefix written otherwise (the same namespace or not) is left to the
    // waybill made of the file, and no namespace is looked up for each element. Names and values
    // as the parsed texts hold them: a text is made only of a value written otherwise.
    if (first->rawName() != second->rawName()) return false;
    const auto a = first->rawAttributes(), b = second->rawAttributes();
    qsizetype statedB = 0;
    for (const auto& y : b) statedB += stated(y.first) ? 1 : 0;
    qsizetype matched = 0;
    for (const auto& [name, raw] : a) {
        if (!stated(name)) continue;
        const auto y = std::find_if(b.cbegin(), b.cend(), [&](const auto& c) { return c.first == name; });
        double m = 0, n = 0;
        if (y == b.cend()) {
            if (rowsAgainstFile && isZero(QString::fromUtf8(raw))) continue;
            return false;
        }
        ++matched;
        if (raw == y->second) continue;
        const QString xValue = QString::fromUtf8(raw), yValue = QString::fromUtf8(y->second);
        if (rowsAgainstFile) {
            QString u, v;
            if (plainDecimal(xValue, &u) && plainDecimal(yValue, &v) && u == v) continue;
        }
        const QString u = corvane::SatCollapsed(xValue), v = corvane::SatCollapsed(yValue);
        if (u == v) continue;
        if (!rowsAgainstFile || !corvane::ParseNumber(u, &m) || !corvane::ParseNumber(v, &n) || m != n) return false;
    }
    if (matched != statedB) return false;
    const QList<corvane::XmlNodePtr> fc = corvane::ChildElements(first);
    QList<corvane::XmlNodePtr> sc = corvane::ChildElements(second);
    // The rows write a goods line's weight detail by sea only: a file's other than by sea is in
    // rows that do not write it (a waybill made of the file writes none either).
    const auto detail = [](const corvane::XmlNodePtr& n) { return n->baseName() == QLatin1String("DetalleMercancia"); };
    if (rowsAgainstFile && !bySea) sc.removeIf(detail);
    if (fc.size() != sc.size()) return false;
    for (qsizetype i = 0; i < fc.size(); ++i)
        if (!sameStated(fc[i], sc[i], rowsAgainstFile, bySea)) return false;
    return true;
}

// A failure that is no waybill's (the database kept by another process, a full or failing disk):
// it ends the work, which stays due; a box held for it says so as its text.
void throwIfNotTheWaybills(const QString& text) {
    for (const QString& busy : {corvane::kBusyMessage, corvane::kBusyReadMessage})
        if (text.contains(busy)) throw corvane::BusyError(corvane::kDatabaseErrorNumber, busy);
    for (const QString& disk : {corvane::kDiskFullMessage, corvane::kDiskErrorMessage})
        if (text.contains(disk)) throw corvane::StorageError(corvane::kDatabaseErrorNumber, disk);
}

// A waybill of a registered file, read and compared with its file; what is to be made again of it
// waits for the batch's second pass, with the rules off.
struct Leido {
    Timbrado t;
    corvane::ListedCfdiFile listed;
    QByteArray storedText, storedRows;
    bool storedStatesFile = false;  // its stored complement states the file
    // The file as the comparison parsed it, its CFDI and complement found, and the complement's
    // own text (which that parse no longer keeps): the waybill made of it reads it from there,
    // not parsed again. Empty when the comparison could not find them.
    corvane::XmlDocumentPtr xml;
    ArchivoLeido archivo;
    QByteArray fileText;
};

// Reads the waybill and its file and compares them: empty `reason` and false when it states its
// file (left as it is); true when it is to be made again of its file (which reads the file as the
// import does: here it is only compared). What the file states of the waybill's addresses goes
// to `stated` (by its row), for the host's part, which then does not read the file again.
bool compareWithFile(Leido& w, QString* reason, QHash<int32_t, corvane::StatedFile>& stated) {
    const Timbrado& t = w.t;
    w.listed = corvane::ReadIssuedFile(*Engine(), t.row);
    if (w.listed.unproven || !w.listed.problem.isEmpty()) {
        *reason = why(t, w.listed.problem);
        return false;
    }
    corvane::DataLayer& dl = Data();
    w.storedText =
        dl.ExecuteScalar("SELECT XMLComplemento FROM docTransport WHERE TransportID=?", {Variant(t.transport)}).text().toUtf8();
    corvane::XmlDocumentPtr xml = corvane::XmlDocument::create(), storedXml, rowsXml;
    xml->setKeepSource(true);
    if (!xml->loadFileContent(w.listed.content, w.listed.path)) return true;
    QString problem;
    const corvane::XmlNodePtr comprobante = cfdi::FindComprobante(*xml, &problem);
    const corvane::XmlNodePtr file = comprobante ? cfdi::FindComplement(*comprobante, &problem) : nullptr;
    if (!file || !problem.isEmpty()) return true;
    // The file's own text of it, as the import stores it, is the stored one as a rule.
    const QByteArray fileText = corvane::StampedComplementText(*xml, *file);
    w.xml = xml;
    w.archivo = {comprobante, file};
    w.fileText = fileText;
    {
        // Its content was proved the row's file by the row's hash (ReadIssuedFile).
        corvane::StatedFile read;
        read.path = w.listed.path;
        read.hash = t.hash;
        if (!t.hash.isEmpty() && corvane::ReadStatedFile(*xml, &read, file.get(), &fileText)) {
            read.complementStored = !read.complement.isEmpty() && read.complement == w.storedText;
            if (read.complementStored) read.complement.clear();
            stated.insert(t.row, std::move(read));
        }
    }
    if (w.storedText == fileText) {
        w.storedStatesFile = true;
    } else {
        const corvane::XmlNodePtr storedNode = cartaPorteOf(w.storedText, storedXml);
        w.storedStatesFile = storedNode && sameStated(file, storedNode, false);
    }
    // One whose complement states otherwise is made again of its file, whatever its rows say.
    if (!w.storedStatesFile) return true;
    clsCartaPorte stored;
    stored.Load(t.transport);
    w.storedRows = stored.RowsText();
    const corvane::XmlNodePtr rowsNode = cartaPorteOf(w.storedRows, rowsXml);
    if (!rowsNode) return true;
    bool bySea = false;
    for (const corvane::XmlNodePtr& goods : corvane::ChildElements(rowsNode))
        if (goods->baseName() == QLatin1String("Mercancias"))
            for (const corvane::XmlNodePtr& mode : corvane::ChildElements(goods))
                bySea = bySea || mode->baseName() == QLatin1String("TransporteMaritimo");
    return !sameStated(rowsNode, file, true, bySea);
}

// A waybill whose CFDI is a registered file and that does not state it as stored, set out of the
// way (marked deleted, with the rules off, by the caller: a document carries one waybill): made
// again of its file, as the import makes one, under a savepoint of its own, the rules on (they
// give it the copies of its addresses). `made` is the waybill made, kept only when the stored one
// states otherwise than it does, to be put in its place (putInPlace, the rules off). Why not, when
// it could not; what changed, when its complement stated its file and its rows no longer did.
QString makeOfFile(const Leido& w, int32_t* made, QStringList* omitidos) {
    const Timbrado& t = w.t;
    corvane::DataLayer& dl = Data();
    corvane::HeldBoxes held;
    QString reason, changed;
    *made = 0;
    {
        corvane::TransactionScope tx(dl);
        corvane::XmlDocumentPtr xml = w.xml;
        ArchivoLeido archivo = w.archivo;
        clsCartaPorte doc;
        // Parsed by the comparison, it is checked as the import checks what it parsed.
        reason = xml ? cfdi::RevisarComplemento(w.listed.content, t.fileName, *archivo.comprobante, *archivo.complemento)
                     : LeerArchivoCfdi(w.listed.content, w.listed.path, t.fileName, xml, &archivo);
        if (reason.isEmpty())
            reason = LlenarDesdeArchivo(doc, t.document, 1, *xml, archivo, t.fileName, omitidos,
                                        w.xml ? &w.fileText : nullptr);
        const QByteArray fileText = doc.ComplementoTimbrado;
        archivo = {};
        xml.reset();
        if (reason.isEmpty()) reason = GuardarConciliado(doc, held);
        if (reason.isEmpty()) {
            // One that states its file already stays as it is (the savepoint is let go). One
            // whose complement does not is put in place, whatever its rows said.
            QByteArray madeRows;
            if (w.storedStatesFile) {
                clsCartaPorte again;
                again.Load(doc.TransportID);
                madeRows = again.RowsText();
            }
            const bool same = w.storedStatesFile && corvane::ComplementDifference(fileText, w.storedText).isEmpty() &&
                              corvane::ComplementDifference(madeRows, w.storedRows).isEmpty();
            if (!same) {
                // Its complement stated the file, its rows did not: another program changed them.
                // What they said, against what the file states.
                if (w.storedStatesFile) changed = corvane::ComplementDifference(w.storedRows, madeRows);
                tx.Commit();
                *made = doc.TransportID;
            }
        }
    }
    // The boxes of a failure are this note's, not the clerk's to read at the start.
    const QList<corvane::ShownBox> boxes = corvane::TakeHeld(held);
    for (const corvane::ShownBox& b : boxes) throwIfNotTheWaybills(b.text);
    if (reason.isEmpty()) {
        if (changed.isEmpty()) return QString();
        return QStringLiteral("la carta porte %1 ya no decía lo que dice el archivo de su CFDI, sus filas se cambiaron "
                              "después: %2; se hizo de nuevo de su archivo")
            .arg(t.transport)
            .arg(changed);
    }
    throwIfNotTheWaybills(reason);
    if (!boxes.isEmpty() && !reason.contains(boxes.last().text)) reason += QStringLiteral(" (") + boxes.last().text + ')';
    return why(t, reason);
}

// An own stamp's waybill: what its rows state now (by this version's writer) compared with the
// complement it stamped: each element and attribute stamped must be stated the same; what a later
// writer states besides (a place's name it writes where an earlier one wrote nothing) is no
// change of the rows. Why not; empty when they state it.
QString rowsAsStamped(const Timbrado& t) {
    clsCartaPorte stored;
    stored.Load(t.transport);
    const QByteArray stamped = stored.ComplementoTimbrado;
    if (stamped.isEmpty()) return QString();
    const QString d = corvane::ComplementDifference(stored.RowsText(), stamped, true);
    if (d.isEmpty()) return QString();
    return QStringLiteral("la carta porte %1 ya no dice lo que se timbró, sus filas se cambiaron después: %2")
        .arg(t.transport)
        .arg(d);
}

const QString kBrought = QStringLiteral("engStampBrought");

// The waybills recorded done at the level, with their notes (an empty reason: none).
// Those of the waybills from `first` to `last` (all when `last` is 0).
QHash<int32_t, corvane::IssuedNote> broughtAt(corvane::DataLayer& dl, int level, int32_t first = 0, int32_t last = 0) {
    QHash<int32_t, corvane::IssuedNote> out;
    if (!dl.TableExists(kBrought)) return out;
    // A range by the key itself, which SQLite then reads as a range.
    const QString range = last == 0 ? QString() : QStringLiteral(" AND TransportID BETWEEN ? AND ?");
    corvane::Params params{Variant(int32_t(level))};
    if (last != 0) params.insert(params.end(), {Variant(first), Variant(last)});
    corvane::RecordsetPtr rs = dl.GetRecordset("SELECT TransportID, IFNULL(IssuedRow, 0) AS IssuedRow, IFNULL(FilePath, '') AS "
                                               "FilePath, IFNULL(Reason, '') AS Reason FROM " +
                                                   kBrought + " WHERE Level=?" + range,
                                               true, params);
    for (; !rs->Eof(); rs->MoveNext())
        out.insert(int32_t(rs->Value("TransportID").toLong()),
                   {int32_t(rs->Value("IssuedRow").toLong()), rs->Value("FilePath").text(), rs->Value("Reason").text()});
    dl.Dispose(rs);
    return out;
}

// What one waybill's comparison or bringing found, the failures that are no waybill's let through.
template <typename F>
QString found(const Timbrado& t, F&& work) {
    try {
        return work();
    } catch (const corvane::BusyError&) {
        throw;
    } catch (const corvane::StorageError&) {
        throw;
    } catch (const std::exception& e) {
        return why(t, corvane::ErrorDescription(e));
    }
}

}  // namespace

TimbradosContados& ContadosTimbrados() {
    static TimbradosContados counted;
    return counted;
}

int& LoteTimbrados() {
    static int batch = 200;
    return batch;
}

QList<corvane::IssuedNote> LlevarTimbradosASusArchivos(corvane::StampedRun* run) {
    corvane::StampedRun alone;
    if (!run) run = &alone;
    corvane::DataLayer& dl = Data();
    const bool recorded = dl.TableExists(kBrought);
    // Those an earlier start at this level did are done; their notes are this start's too.
    QHash<int32_t, corvane::IssuedNote> done = broughtAt(dl, run->level), notes = done;
    QList<Timbrado> todo;
    for (const Timbrado& t : timbrados())
        if (!done.contains(t.transport)) todo << t;
    RunProgress progress(QStringLiteral("Actualización de la base de datos"), int(todo.size()));
    int next = 0, busy = 0;
    bool cancelled = false;
    while (next < todo.size() && !cancelled) {
        int from = next;
        try {
            corvane::TransactionScope tx(dl);
            // Read again under the write lock: another process starting on the same file may have
            // done some of this batch since (only its own are read: a start of many batches would
            // read all done so far at each).
            const qsizetype batchEnd = qMin(todo.size(), next + qMax(1, LoteTimbrados())) - 1;
            done = broughtAt(dl, run->level, todo[next].transport, todo[batchEnd].transport);
            notes.insert(done);
            // Done in this batch's transaction, with what was found.
            const auto record = [&](const Timbrado& t, const QString& reason) {
                notes.insert(t.transport, {t.row, t.path, reason});
                if (!recorded) return;
                dl.ExecuteNonQuery("INSERT OR REPLACE INTO " + kBrought +
                                       " (TransportID, Level, IssuedRow, FilePath, Reason) VALUES (?, ?, ?, ?, ?)",
                                   {Variant(t.transport), Variant(int32_t(run->level)), Variant(t.row), Variant(t.path),
                                    reason.isEmpty() ? Variant::Null() : Variant(reason)});
            };
            // First pass, the rules on: each compared with its file (an own stamp with what it
            // stamped); those that state it are done.
            QList<Leido> toMake;
            for (; next < todo.size() && next - from < qMax(1, LoteTimbrados()); ++next) {
                const Timbrado& t = todo[next];
                progress.Step(next + 1, QStringLiteral("Se compara cada carta porte timbrada con el archivo de su CFDI.\n"
                                                       "Carta porte %1 de %2: %3")
                                            .arg(next + 1)
                                            .arg(todo.size())
                                            .arg(t.fileName));
                if (progress.Cancelled()) {
                    cancelled = true;
                    break;
                }
                if (done.contains(t.transport)) continue;
                if (corvane::IsOwnStampName(t.fileName, t.document)) {
                    record(t, found(t, [&] { return rowsAsStamped(t); }));
                    continue;
                }
                Leido w{t, {}, {}, {}, false};
                QString reason;
                const bool make = [&] {
                    bool out = false;
                    reason = found(t, [&] {
                        QString r;
                        out = compareWithFile(w, &r, run->read);
                        return r;
                    });
                    return out && reason.isEmpty();
                }();
                if (make) {
                    toMake << std::move(w);
                    continue;
                }
                if (reason.isEmpty()) ++ContadosTimbrados().comparados;
                record(t, reason);
            }
            // Second pass: the rest made again of their files. The rules go off twice for them
            // all: to set the stored waybills out of the way, and to put those made in their place
            // (or give back those that state their file after all, or could not be made).
            if (!toMake.isEmpty()) {
                const Variant deleted(corvane::DateToSql(corvane::CivilNow()));
                corvane::RowRules::WithoutRules(dl, [&] {
                    for (const Leido& w : toMake)
                        dl.ExecuteNonQuery("UPDATE docTransport SET DeletedOn=? WHERE TransportID=?",
                                           {deleted, Variant(w.t.transport)});
                }, corvane::RowRules::RulesOff::Switched);
                QList<int32_t> made;
                for (const Leido& w : toMake) {
                    QStringList omitidos;
                    int32_t id = 0;
                    record(w.t, found(w.t, [&] { return makeOfFile(w, &id, &omitidos); }));
                    made << id;
                }
                corvane::RowRules::WithoutRules(dl, [&] {
                    const QStringList parts = partTables(dl);
                    for (qsizetype i = 0; i < toMake.size(); ++i) {
                        if (made[i] > 0) {
                            putInPlace(dl, parts, toMake[i].t.transport, made[i]);
                            ++ContadosTimbrados().rehechos;
                        } else {
                            dl.ExecuteNonQuery("UPDATE docTransport SET DeletedOn=NULL WHERE TransportID=?",
                                               {Variant(toMake[i].t.transport)});
                        }
                    }
                }, corvane::RowRules::RulesOff::Switched);
            }
            tx.Commit();
            busy = 0;
        } catch (const corvane::BusyError& e) {
            // Another process keeps the database (another start on the same file): waited for a
            // while (each try waits as any write does), then left for the next start. Never the
            // waybill's fault.
            next = from;
            if (++busy >= 3) {
                qWarning("Transport: las cartas porte timbradas quedan para el siguiente inicio: %s",
                         qPrintable(e.Description()));
                run->left = true;
                break;
            }
        }
    }
    progress.Close();
    if (cancelled) {
        run->left = true;
        corvane::Boxes::MsgBox(QStringLiteral("Se canceló la comparación de las cartas porte timbradas con sus archivos "
                                              "después de %1 de %2. Las ya comparadas se conservan; las demás se comparan "
                                              "en el siguiente inicio del programa.")
                                   .arg(next)
                                   .arg(todo.size()),
                               corvane::vb::Information, QStringLiteral("Actualización de la base de datos"));
    }
    QList<corvane::IssuedNote> out;
    QList<int32_t> ids = notes.keys();
    std::sort(ids.begin(), ids.end());
    for (int32_t id : ids)
        if (!notes.value(id).reason.isEmpty()) out.push_back(notes.value(id));
    return out;
}

}  // namespace transport
