// A stamp commits only a CFDI that is on the disk whole: on a full disk, or whatever step of
// the file's writing fails, the stamp is refused naming the folder and the cause, nothing is
// committed and no file is left; the same stamp goes through once the cause is gone. Its
// final name, however it is given, holds the whole file or nothing.
#include <sys/mount.h>
#include <sys/statvfs.h>
#include <fcntl.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "DocumentLinks.h"
#include "IssuedCfdi.h"
#include "StampingFixture.h"

using namespace stamptest;
using corvane::IssuedCfdi::WriteStep;

namespace {

// A small file system of its own on a folder (root may mount one): filled up to its last
// byte, and emptied again.
class SmallDisk {
public:
    explicit SmallDisk(const QString& path) : path_(QFile::encodeName(path)) {
        mounted_ = ::geteuid() == 0 && ::mount("tmpfs", path_.constData(), "tmpfs", 0, "size=64k") == 0;
    }
    ~SmallDisk() {
        if (mounted_) ::umount2(path_.constData(), MNT_DETACH);
    }
    bool mounted() const { return mounted_; }
    void fill() {
        const QByteArray filler = path_ + "/relleno";
        const int fd = ::open(filler.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ASSERT_GE(fd, 0);
        const QByteArray block(512, 'x');
        while (::write(fd, block.constData(), block.size()) > 0) {
        }
        ::close(fd);
        struct statvfs s {};
        ASSERT_EQ(::statvfs(path_.constData(), &s), 0);
        ASSERT_EQ(s.f_bavail, 0u);
    }
    void empty() { ::unlink((path_ + "/relleno").constData()); }

private:
    QByteArray path_;
    bool mounted_ = false;
};

class WholeStampFile : public InvoiceStamping {
protected:
    ~WholeStampFile() override {
        corvane::IssuedCfdi::WriteFault() = {};
        corvane::IssuedCfdi::FileFault() = {};
    }

    QDir processed() const { return QDir(issued.filePath("Procesado")); }
    // An invoice with its complete waybill.
    int32_t stampable(const QString& folio) {
        const int32_t doc = invoice(folio);
        auto waybill = completeWaybill();
        waybill->DocumentID = doc;
        EXPECT_TRUE(waybill->Save());
        return doc;
    }
    bool stamp(int32_t doc) {
        corvane::Boxes::Reset();
        return transport::TimbrarDocumentos(QString::number(doc));
    }
    // Refused, and nothing of the stamp stays: the document not stamped, no row, no file, no key.
    void expectNothingStored(int32_t doc, const QString& cause) {
        ASSERT_FALSE(corvane::Boxes::Shown().isEmpty());
        const QString said = corvane::Boxes::Last().text;
        EXPECT_TRUE(said.contains(QString::fromUtf8("no se pudo guardar completo en la carpeta «%1» (")
                                      .arg(QDir::toNativeSeparators(processed().absolutePath()))))
            << said.toStdString();
        EXPECT_TRUE(said.contains(cause + ")")) << said.toStdString();
        EXPECT_EQ(cfdStatus(doc), 1);
        EXPECT_EQ(scalar("SELECT COUNT(*) FROM docDocumentCFDiSAT WHERE DocumentID=?", {Variant(doc)}).toLong(), 0);
        EXPECT_EQ(processed().entryList(QDir::Files | QDir::Hidden), QStringList());
        EXPECT_EQ(scalar("SELECT COUNT(*) FROM engStampFile").toLong(), 0);
    }
    // Stamped, its file whole: what its row's hash says, under its name.
    void expectStamped(int32_t doc) {
        EXPECT_EQ(cfdStatus(doc), 3);
        const QString name = QString("CFDI_%1.xml").arg(doc);
        EXPECT_EQ(processed().entryList(QDir::Files | QDir::Hidden), QStringList{name});
        QFile f(processed().filePath(name));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QByteArray content = f.readAll();
        EXPECT_TRUE(content.contains("</cfdi:Comprobante>"));
        EXPECT_EQ(scalar("SELECT ContentHash FROM docDocumentCFDiSAT WHERE DocumentID=? AND DeletedOn is Null",
                         {Variant(doc)})
                      .text(),
                  QString::fromLatin1(corvane::IssuedCfdi::ContentKey(content)));
    }
};

}  // namespace

// The folder of issued CFDIs on a disk with no room left: refused in Spanish, naming the
// folder and the full disk; once there is room the same document stamps whole.
TEST_F(WholeStampFile, AStampOnAFullDiskIsRefusedAndStampsOnceThereIsRoom) {
    SmallDisk disk(issued.path());
    if (!disk.mounted()) GTEST_SKIP() << "no small file system of its own here; the steps' table covers each failure";
    ASSERT_TRUE(processed().mkpath("."));
    const int32_t doc = stampable("801");
    disk.fill();
    EXPECT_FALSE(stamp(doc));
    expectNothingStored(doc, QStringLiteral("al escribirlo: no queda espacio en el disco"));
    disk.empty();
    ASSERT_TRUE(stamp(doc)) << corvane::Boxes::Last().text.toStdString();
    expectStamped(doc);
}

// The system's failure at each step of the file's writing, and a read-back that differs.
TEST_F(WholeStampFile, AFailureAtAnyStepOfTheFilesWritingRefusesTheStamp) {
    const struct {
        WriteStep step;
        int error;
        const char* cause;
    } cases[] = {
        {WriteStep::Open, EACCES, "al crearlo: no hay permiso para escribir en la carpeta"},
        {WriteStep::Write, ENOSPC, "al escribirlo: no queda espacio en el disco"},
        {WriteStep::Sync, EIO, "al asegurarlo en el disco: el disco dio un error de lectura o escritura"},
        {WriteStep::Close, EDQUOT, "al cerrarlo: se acabó el espacio en disco que se le permite al usuario"},
        {WriteStep::SyncFolder, EROFS, "al asegurar la carpeta en el disco: la carpeta está en un disco de solo lectura"},
        {WriteStep::ReadBack, EIO, "al leerlo de vuelta: el disco dio un error de lectura o escritura"},
        {WriteStep::Compare, 1, "al compararlo con lo que se escribió: lo que se leyó del disco no es lo que se escribió"},
    };
    const int32_t doc = stampable("802");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.cause);
        corvane::IssuedCfdi::WriteFault() = [c](WriteStep step) { return step == c.step ? c.error : 0; };
        EXPECT_FALSE(stamp(doc));
        expectNothingStored(doc, QString::fromUtf8(c.cause));
    }
    corvane::IssuedCfdi::WriteFault() = {};
    ASSERT_TRUE(stamp(doc)) << corvane::Boxes::Last().text.toStdString();
    expectStamped(doc);
}

// A folder where neither a rename that never replaces a file nor a hard link can be made (a
// network share, a FUSE file system): the whole pending file takes its final name by a plain
// rename, once the name is seen free; nothing is ever written under the final name. A rename
// that fails leaves the file under its pending name, whole, for the next settling, and never
// an empty CFDI.
TEST_F(WholeStampFile, WithoutExclusiveRenameNorLinkTheWholeFileTakesItsNameByARename) {
    using corvane::IssuedCfdi::FileCall;
    QStringList calls;
    bool published = false;  // the stamp committed: what comes now gives the file its name
    const auto record = [&](int renameFault) {
        corvane::IssuedCfdi::WriteFault() = [&calls, &published](WriteStep step) {
            if (!published) return 0;
            const char* names[] = {"Open", "Write", "Sync", "Close", "SyncFolder", "ReadBack", "Compare"};
            calls << names[int(step)];
            return 0;
        };
        corvane::IssuedCfdi::FileFault() = [&calls, &published, renameFault](FileCall call, const QString& path) {
            if (call == FileCall::Read || call == FileCall::MakeFolder) return 0;
            published = true;
            const char* names[] = {"Read", "MakeFolder", "Rename", "Link", "RemovePending", "PlainRename"};
            calls << names[int(call)];
            if (call == FileCall::PlainRename) EXPECT_FALSE(QFileInfo::exists(path));
            return call == FileCall::Rename ? EINVAL : call == FileCall::Link ? EPERM
                                                     : call == FileCall::PlainRename ? renameFault : 0;
        };
    };
    const auto stop = [] {
        corvane::IssuedCfdi::WriteFault() = {};
        corvane::IssuedCfdi::FileFault() = {};
    };

    const int32_t doc = stampable("803");
    record(0);
    ASSERT_TRUE(stamp(doc)) << corvane::Boxes::Last().text.toStdString();
    stop();
    EXPECT_EQ(calls, QStringList({"Rename", "Link", "PlainRename"}));
    expectStamped(doc);

    // The rename failing: the file stays whole under its pending name, and the next start
    // gives it its name.
    const int32_t second = stampable("804");
    calls.clear();
    published = false;
    record(EIO);
    ASSERT_TRUE(stamp(second)) << corvane::Boxes::Last().text.toStdString();
    stop();
    EXPECT_EQ(calls, QStringList({"Rename", "Link", "PlainRename"}));
    const QString name = QString("CFDI_%1.xml").arg(second);
    const QStringList pending = processed().entryList({name + ".*.pendiente"}, QDir::Files | QDir::Hidden);
    ASSERT_EQ(pending.size(), 1);
    EXPECT_FALSE(processed().exists(name));
    EXPECT_TRUE(corvane::Boxes::Last().text.contains(pending.first())) << corvane::Boxes::Last().text.toStdString();
    { corvane::HostEngine next(dl().path(), 1, corvane::HostDatabase::LargeCatalogues::LeaveOut); }
    EXPECT_EQ(processed().entryList({QString("CFDI_%1*").arg(second)}, QDir::Files | QDir::Hidden), QStringList{name});
    QFile f(processed().filePath(name));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(scalar("SELECT ContentHash FROM docDocumentCFDiSAT WHERE DocumentID=? AND DeletedOn is Null",
                     {Variant(second)})
                  .text(),
              QString::fromLatin1(corvane::IssuedCfdi::ContentKey(f.readAll())));
}

// The stamp's "Procesado" folder cannot be made: refused as a failure of the file is, naming
// the folder that could not be made and why, and that nothing of the stamp was stored.
TEST_F(WholeStampFile, AFolderThatCannotBeMadeIsToldWithItsCause) {
    using corvane::IssuedCfdi::FileCall;
    const int32_t doc = stampable("805");
    QTemporaryDir other;
    const QString file = other.filePath("archivo");
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    const struct {
        const char* what;
        QString folder;    // the company's folder of issued CFDIs
        int fault;         // the system's failure at making the folder, stood in for
        QString failed;    // the folder named
        const char* cause;
    } cases[] = {
        {"a read-only disk", other.filePath("solo-lectura"), EROFS, other.filePath("solo-lectura/Procesado"),
         "la carpeta está en un disco de solo lectura"},
        {"a file where the folder would be", file, 0, file, "ya hay un archivo con ese nombre"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        corvane::IssuedCfdi::SetFolder(engine, c.folder);
        corvane::IssuedCfdi::FileFault() = [&c](FileCall call, const QString&) {
            return call == FileCall::MakeFolder ? c.fault : 0;
        };
        EXPECT_FALSE(stamp(doc));
        corvane::IssuedCfdi::FileFault() = {};
        EXPECT_EQ(corvane::Boxes::Last().text,
                  QString::fromUtf8("No se timbró: no se pudo crear la carpeta «%1» (%2). No se guardó nada del timbrado; "
                                    "resuélvalo y vuelva a timbrar.")
                      .arg(QDir::toNativeSeparators(c.failed), QString::fromUtf8(c.cause)));
        EXPECT_EQ(cfdStatus(doc), 1);
        EXPECT_EQ(scalar("SELECT COUNT(*) FROM engStampFile").toLong(), 0);
    }
}
