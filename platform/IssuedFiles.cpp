#include "IssuedFiles.h"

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

}  // namespace corvane
