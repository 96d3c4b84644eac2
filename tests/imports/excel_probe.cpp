// Opens a workbook and reads it as the import does, in a process of its own, then prints
// the process's peak memory ("peak_kb=N") and why the workbook was refused, if it was
// ("error=..."): the workbook tests measure a hostile file's cost without risking theirs.
#include <sys/resource.h>

#include <QCoreApplication>
#include <cstdio>

#include "ExcelImport.h"

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc != 2) return 2;
    QString error;
    try {
        auto book = transport::excel::OpenWorkbook(QString::fromLocal8Bit(argv[1]));
        transport::excel::LeerCartaPortes(*book);
    } catch (const std::exception& e) {
        error = QString::fromUtf8(e.what());
    }
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("peak_kb=%ld\nerror=%s\n", usage.ru_maxrss, error.toUtf8().constData());
    return 0;
}
