/*
 * Fingerprints workbook records with SHA-256 and records in docExcelRecord which round of each
 * fingerprint made which document. HuellasRegistros keeps one running hash per record key.
 * AppendCell builds a row's bytes, AddRow feeds them to that key's hash, and Result returns each
 * key's digest as hex. RegistrosGenerados and RegistroDeRonda read the stored rounds through one
 * shared query, and AnotarRegistro inserts a new round.
 */
#include "ExcelGenerados.h"

#include "CorvaneLib.h"
#include "DataLayer.h"
#include "Recordset.h"
#include "ModuleEngine.h"

namespace transport::excel {

using corvane::Variant;

void HuellasRegistros::AppendCell(QByteArray& cells, QByteArrayView field, const QString& text) {
    // Separators that no cell text holds keep "ab"+"c" apart from "a"+"bc".
    cells.append(field);
    cells.append('\x1f');
    cells.append(text.toUtf8());
    cells.append('\x1e');
}

void HuellasRegistros::AddRow(const QString& key, const QByteArray& cells) {
    // operator[] inserts an empty pointer for a key not seen yet, so the hash is created on that
    // key's first row.
    auto& h = hashes_[key];
    if (!h) h = std::make_unique<corvane::Sha256>();
    h->addData(cells);
    // Ending each row with its own separator makes one row holding cells A and B hash differently
    // from two rows holding A and then B.
    h->addData(QByteArrayView("\x1d", 1));
}

QHash<QString, QByteArray> HuellasRegistros::Result() const {
    QHash<QString, QByteArray> out;
    for (const auto& [key, h] : hashes_) out.insert(key, h->result().toHex());
    return out;
}

namespace {

RegistroGenerado leer(const corvane::RecordsetPtr& rs) {
    RegistroGenerado r;
    r.round = rs->Value("Round").toLong();
    r.documentID = rs->Value("DocumentID").toLong();
    // A document still stands only when the LEFT JOIN found it (DocID not null) and it has no
    // DeletedOn.
    r.vigente = !rs->Value("DocID").isNull() && rs->Value("DeletedOn").isNull();
    const QString folio = rs->Value("FolioPrefix").text() + rs->Value("Folio").text();
    r.documento = QStringLiteral("documento %1").arg(r.documentID);
    // For example, DocumentID 12 with prefix "T" and folio "7" gives "documento 12 (T7)"; with no
    // folio it is just "documento 12".
    if (!folio.isEmpty()) r.documento += QStringLiteral(" (%1)").arg(folio);
    return r;
}

// The trailing space lets each caller append its own clause directly.
const QString kSelect = QStringLiteral(
    "SELECT r.Round, r.DocumentID, d.DocumentID AS DocID, d.DeletedOn, d.FolioPrefix, d.Folio FROM docExcelRecord r "
    "LEFT JOIN docDocument d ON d.DocumentID = r.DocumentID WHERE r.RecordHash = ? ");

}  // namespace

QHash<QByteArray, RegistroGenerado> RegistrosGenerados(const QList<QByteArray>& huellas) {
    QHash<QByteArray, RegistroGenerado> out;
    corvane::DataLayer& dl = Data();
    for (const QByteArray& h : huellas) {
        // One query per fingerprint: sorting rounds descending with LIMIT 1 keeps only the latest
        // generation.
        corvane::RecordsetPtr rs = dl.ReadRecordset(kSelect + QStringLiteral("ORDER BY r.Round DESC LIMIT 1"),
                                                    {Variant(QString::fromLatin1(h))});
        corvane::RecordsetHandBack back(dl, rs);
        if (!rs->Eof()) out.insert(h, leer(rs));
    }
    return out;
}

RegistroGenerado RegistroDeRonda(const QByteArray& huella, int round) {
    corvane::DataLayer& dl = Data();
    corvane::RecordsetPtr rs =
        dl.ReadRecordset(kSelect + QStringLiteral("AND r.Round = ?"), {Variant(QString::fromLatin1(huella)), Variant(int32_t(round))});
    corvane::RecordsetHandBack back(dl, rs);
    // An empty result gives the default RegistroGenerado, whose round 0 means none.
    return rs->Eof() ? RegistroGenerado() : leer(rs);
}

void AnotarRegistro(const QByteArray& huella, int round, int32_t documentID, const QString& libro,
                    const QString& registro) {
    Data().ExecuteNonQuery("INSERT INTO docExcelRecord (RecordHash, Round, DocumentID, BookName, RecordName, CreatedOn, "
                           "UserID) VALUES (?, ?, ?, ?, ?, GetDate(), ?)",
                           {Variant(QString::fromLatin1(huella)), Variant(int32_t(round)), Variant(documentID),
                            Variant(libro), Variant(registro), Variant(int32_t(Engine()->UserID()))});
}

}  // namespace transport::excel
