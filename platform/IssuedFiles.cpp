#include "IssuedFiles.h"

#include <QRegularExpression>

namespace corvane {

std::function<ListedCfdiFile(CorvaneLib&, int32_t)>& IssuedFileReader() {
    static std::function<ListedCfdiFile(CorvaneLib&, int32_t)> reader;
    return reader;
}

ListedCfdiFile ReadIssuedFile(CorvaneLib& engine, int32_t docSatId) {
    if (IssuedFileReader()) return IssuedFileReader()(engine, docSatId);
    ListedCfdiFile out;
    out.problem = QStringLiteral("el programa no lleva una lista de CFDI emitidos que lo compruebe");
    return out;
}

QString StampFileName(int32_t documentId, int n) {
    return n <= 1 ? QStringLiteral("CFDI_%1.xml").arg(documentId) : QStringLiteral("CFDI_%1_%2.xml").arg(documentId).arg(n);
}

bool IsOwnStampName(const QString& fileName, int32_t documentId) {
    static const QRegularExpression name(QStringLiteral("^CFDI_(\\d+)(?:_([2-9]|[1-9]\\d+))?\\.xml$"));
    const QRegularExpressionMatch m = name.match(fileName);
    return documentId > 0 && m.hasMatch() && m.captured(1) == QString::number(documentId);
}

}  // namespace corvane
