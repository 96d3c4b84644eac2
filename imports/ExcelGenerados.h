#pragma once
// The workbook records already made into documents (docExcelRecord), so that a record is
// generated once whichever session presses "Generar Documentos", and when. A record is
// known by its fingerprint: a hash of the texts of its rows, field by field, so the same
// workbook imported again (by any session, or saved again unchanged) is known, and a
// record whose texts changed is another record.
#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <map>
#include <memory>

#include "Sha256.h"

namespace transport::excel {

// Builds the fingerprints of a workbook's records while its rows are read.
class HuellasRegistros {
public:
    // Adds a row to the record `key`: its filled cells, each put by AppendCell in order.
    void AddRow(const QString& key, const QByteArray& cells);
    // Puts a filled cell (its field's name in UTF-8, and its text) at the end of a row's cells.
    static void AppendCell(QByteArray& cells, QByteArrayView field, const QString& text);
    // Record key -> fingerprint (hex), for every record a row was added to.
    QHash<QString, QByteArray> Result() const;

private:
    std::map<QString, std::unique_ptr<corvane::Sha256>> hashes_;
};

// The last generation of a record.
struct RegistroGenerado {
    int round = 0;             // 0: never generated
    int32_t documentID = 0;    // the document it made
    bool vigente = false;      // that document still stands (neither deleted nor gone)
    QString documento;         // how the clerk finds it: "documento 12 (T7)"
};

// The last generation of each fingerprint; those never generated are absent.
QHash<QByteArray, RegistroGenerado> RegistrosGenerados(const QList<QByteArray>& huellas);
// The generation `round` of a fingerprint, when some session stored it (round 0: none).
// Read inside the record's write transaction, no other session can store it meanwhile.
RegistroGenerado RegistroDeRonda(const QByteArray& huella, int round);
// Stores that this round of the record made the document; inside the same transaction
// as the document. A round already stored fails (the table's key), so a record is
// never stored twice for one round.
void AnotarRegistro(const QByteArray& huella, int round, int32_t documentID, const QString& libro,
                    const QString& registro);

}  // namespace transport::excel
