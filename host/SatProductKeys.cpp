#include "SatProductKeys.h"

#include <QFile>
#include <algorithm>
#include <QHash>
#include <QSet>

#include "DataLayer.h"
#include "SatCatalogs.h"
#include "SqliteStatement.h"


namespace corvane::SatProductKeys {

namespace {

[[noreturn]] void fail(const QString& what) {
    throw RuntimeError(kDatabaseErrorNumber, "Catálogos del SAT: " + what);
}

constexpr int kKeyOutsideTree = -1;

// The rows of the tree already stored, by level and key, with their ID.
using Stored = QHash<QPair<int, qint64>, QString>;

// What the SAT's list gives a key: its description, similar words and hazardous flag
// (null texts where it gives none).
struct KeyTexts {
    QString descripcion, similares, peligroso;
};
using Texts = QHash<QString, KeyTexts>;  // by the key's eight digits

Texts readTexts() {
    const SatCatalogs::CsvTable list("c_ClaveProdServCP.csv");
    const int id = list.Column("id"), texto = list.Column("texto"), similares = list.Column("similares"),
              flag = list.Column("material_peligroso");
    const auto orNull = [](const QString& text) {
        const QString t = text.trimmed();
        return t.isEmpty() ? QString() : t;
    };
    Texts texts;
    texts.reserve(list.rows.size());
    for (const QStringList& r : list.rows)
        texts.insert(r[id], {orNull(r[texto]), orNull(r[similares]), orNull(r[flag])});
    return texts;
}

class TreeWriter {
public:
    TreeWriter(const QSqlDatabase& db, Stored stored, const Texts& texts)
        : stored_(std::move(stored)),
          texts_(texts),
          insert_(db, "INSERT INTO engRefClaveProdServ ([1Grupo], Clave, Descripcion, Nivel, ParentID, ClaveCompleta, "
                      "CartaPorte, PalabrasSimilares, MaterialPeligroso) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)") {}

    // The ID of the entry of a level and key, added under the parent when it is missing,
    // with the texts the SAT's list gives the key (a group with its own description).
    QString Entry(int nivel, const QString& clave, const QString& parent, const QString& completa, bool cartaPorte,
                  const QString& grupo, const QString& descripcion = QString()) {
        const auto key = qMakePair(nivel, clave.toLongLong());
        const auto it = stored_.constFind(key);
        if (it != stored_.constEnd()) return it.value();
        const KeyTexts t = texts_.value(clave);
        insert_.Run({grupo, clave, descripcion.isNull() ? t.descripcion : descripcion, QString::number(nivel), parent,
                     completa, cartaPorte ? "1" : "0", t.similares, t.peligroso});
        const QString id = QString::number(insert_.LastInsertRowId());
        stored_.insert(key, id);
        ++added_;
        return id;
    }
    int Added() const { return added_; }

private:
    Stored stored_;
    const Texts& texts_;
    SqliteStatement insert_;
    int added_ = 0;
};

}  // namespace

QStringList Codes() {
    QStringList codes;
    // Only the eight-digit values are keys.
    for (const QString& code : SatCatalogs::XsdEnumeration("catCartaPorte.xsd", "c_ClaveProdServCP"))
        if (code.size() == 8 && std::all_of(code.begin(), code.end(), [](QChar c) { return c >= '0' && c <= '9'; }))
            codes << code;
    if (codes.isEmpty()) fail("catCartaPorte.xsd no enumera c_ClaveProdServCP");
    return codes;
}

int Load(DataLayer& dl) {
    TransactionScope tx(dl);
    const QSqlDatabase db = dl.database();
    const QStringList codes = Codes();
    const QSet<QString> listed(codes.begin(), codes.end());

    Stored stored;
    for (const QStringList& r : SqliteStatement(db, "SELECT Nivel, Clave, ID FROM engRefClaveProdServ "
                                                    "WHERE Nivel IS NOT NULL AND Clave IS NOT NULL")
                                    .Rows({}))
        stored.insert(qMakePair(r[0].toInt(), r[1].toLongLong()), r[2]);
    // The keys come with their texts: written with the rows, they are indexed once when the
    // word index is built, not row by row.
    const Texts texts = readTexts();
    TreeWriter tree(db, std::move(stored), texts);

    // The codes come sorted: each level's parent is looked up when its code changes.
    QString parentCode[5], parentId[5];
    for (const QString& code : codes) {
        if (code.startsWith(QLatin1String("01"))) {
            tree.Entry(kKeyOutsideTree, code, QString(), code, true, QString());
            continue;
        }
        const bool servicios = code.left(2).toInt() >= 70;
        const QString grupoCode = servicios ? "02" : "01";
        const QString grupoText = servicios ? "2 Servicios" : "1 Productos";
        if (parentCode[1] != grupoCode) {
            parentCode[1] = grupoCode;
            parentId[1] = tree.Entry(1, servicios ? "2" : "1", QString(), grupoCode, false, grupoText,
                                     servicios ? "Servicios" : "Productos");
            parentCode[2].clear();
        }
        // Segment, family and class: the code's first 2, 4 and 6 digits padded with zeros.
        // Each is offered itself when the SAT lists its own code (the classes, as a rule);
        // a code padded with zeros names that level alone.
        bool levelOnly = false;
        for (int nivel = 2; nivel <= 4 && !levelOnly; ++nivel) {
            const int digits = 2 * (nivel - 1);
            const QString padded = code.left(digits) + QString(8 - digits, QLatin1Char('0'));
            if (parentCode[nivel] != padded) {
                parentCode[nivel] = padded;
                parentId[nivel] = tree.Entry(nivel, padded, parentId[nivel - 1], grupoCode + code.left(digits),
                                             listed.contains(padded), grupoText);
                if (nivel < 4) parentCode[nivel + 1].clear();
            }
            levelOnly = code == padded;
        }
        if (!levelOnly) tree.Entry(5, code, parentId[4], grupoCode + code, true, grupoText);
    }
    tx.Commit();
    return tree.Added();
}

int LoadTexts(DataLayer& dl) {
    TransactionScope tx(dl);
    // Only an entry whose texts differ is written: the word index follows every write.
    SqliteStatement update(dl.database(),
                           "UPDATE engRefClaveProdServ SET Descripcion = ?1, PalabrasSimilares = ?2, MaterialPeligroso = ?3 "
                           "WHERE Clave = ?4 AND Nivel <> 1 AND (Descripcion IS NOT ?1 OR PalabrasSimilares IS NOT ?2 "
                           "OR MaterialPeligroso IS NOT ?3)");
    int changed = 0;
    const Texts texts = readTexts();
    for (auto it = texts.constBegin(); it != texts.constEnd(); ++it) {
        update.Run({it->descripcion, it->similares, it->peligroso, it.key()});
        changed += update.Changes();
    }
    tx.Commit();
    return changed;
}

}  // namespace corvane::SatProductKeys
