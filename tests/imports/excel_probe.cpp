// Opens a workbook and reads it as the import does, in a process of its own, then prints
// the process's peak memory ("peak_kb=N") and why the workbook was refused, if it was
// ("error=..."): the workbook tests measure a hostile file's cost without risking theirs.
// The peak is the process's own (VmHWM): getrusage's would keep the high-water mark of
// the test process it was forked from.
#include <QCoreApplication>
#include <QFile>
#include <cstdio>

#include "ExcelImport.h"
#include "ProcessPolicy.h"

int main(int argc, char** argv) {
    corvane::PrepareProcess();  // the peak measured is the program's, under its allocation policy
    QCoreApplication app(argc, argv);
    if (argc != 2) return 2;
    QString error;
    try {
        auto book = transport::excel::OpenWorkbook(QString::fromLocal8Bit(argv[1]));
        transport::excel::LeerCartaPortes(*book);
    } catch (const std::exception& e) {
        error = QString::fromUtf8(e.what());
    }
    long peak = -1;
    QFile status(QStringLiteral("/proc/self/status"));
    if (status.open(QIODevice::ReadOnly))
        for (const QByteArray& line : status.readAll().split('\n'))
            if (line.startsWith("VmHWM:")) peak = line.mid(6).trimmed().split(' ').value(0).toLong();
    std::printf("peak_kb=%ld\nerror=%s\n", peak, error.toUtf8().constData());
    return 0;
}
