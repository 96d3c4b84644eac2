#pragma once
// The pieces of the host's printed pages: tables of names and values, grids, and the
// sections a reader sees of a Carta Porte complement or of a whole stamped CFDI.
#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

namespace corvane::PrintPage {

using Pairs = QList<QPair<QString, QString>>;

QString Escaped(const QString& text);
// "PesoBrutoTotal" reads "Peso Bruto Total"; runs of capitals ("RFC") stay together.
QString Readable(const QString& name);
QString PairsTable(const Pairs& pairs);
QString GridTable(const QStringList& columns, const QList<QStringList>& rows);

// The complement (a CartaPorte element, as stored or as a CFDI holds it, whatever its
// prefix) read into sections in the order they first appear; a location's or a figure's
// address is one more column of its row.
QString ComplementHtml(const QString& xml);

// The page of a stamped CFDI as its file's content (read and checked already) says it:
// issuer, receiver, concepts, totals and the complement's sections; `path` is the file's,
// shown on the page. Empty, with `problem` saying why, when the content cannot be read as a
// CFDI.
QString StampedCfdiHtml(const QString& path, const QByteArray& content, QString* problem);

}  // namespace corvane::PrintPage
