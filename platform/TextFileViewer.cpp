#include "TextFileViewer.h"
#include "BoundedFile.h"
#include "XmlDom.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProcess>
#include <QStandardPaths>
#include <QDesktopServices>
#include <QUrl>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QVBoxLayout>

namespace corvane {

namespace {

// What the window shows of a file's bytes: its own text, read as every reader of a CFDI reads
// it and within the same bounds (XmlDocument::FileText), or why it is not shown. Nothing is
// parsed or rewritten: the declaration, the comments and the line breaks are the file's.
QString shownText(const QString& path, const QByteArray& bytes) {
    QString text;
    XmlParseError error;
    if (XmlDocument::FileText(bytes, path, &text, &error)) return text;
    return QString::fromUtf8("No se muestra el archivo: %1.").arg(XmlFailureWords(error));
}

}  // namespace

namespace {

// The window, with `shown` as its text.
QWidget* showText(const QString& path, const QString& shown, QWidget* over, const QString& title,
                  const std::function<void(const QString& folder)>& openFolder) {
    auto* window = new QWidget(over ? over->window() : QApplication::activeWindow(), Qt::Window);
    window->setObjectName("frmVisorArchivo");
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->setWindowTitle(title + " - " + QFileInfo(path).fileName());
    auto* layout = new QVBoxLayout(window);
    auto* where = new QLabel(QString::fromUtf8("Archivo: ") + QDir::toNativeSeparators(path), window);
    where->setObjectName("lblArchivo");
    where->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(where);
    auto* text = new QPlainTextEdit(window);
    text->setObjectName("txtContenido");
    text->setReadOnly(true);
    text->setLineWrapMode(QPlainTextEdit::NoWrap);
    text->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    text->setPlainText(shown);
    layout->addWidget(text, 1);
    auto* row = new QHBoxLayout;
    row->addStretch();
    if (openFolder) {
        auto* folder = new QPushButton("&Abrir carpeta", window);
        folder->setObjectName("cmdCarpeta");
        const QString dir = QFileInfo(path).absolutePath();
        QObject::connect(folder, &QPushButton::clicked, window, [openFolder, dir] { openFolder(dir); });
        row->addWidget(folder);
    }
    auto* close = new QPushButton("&Cerrar", window);
    close->setObjectName("cmdCerrar");
    QObject::connect(close, &QPushButton::clicked, window, &QWidget::close);
    row->addWidget(close);
    layout->addLayout(row);
    // Esc closes it, as it closes the program's dialogs.
    auto* esc = new QShortcut(QKeySequence(Qt::Key_Escape), window);
    esc->setContext(Qt::WindowShortcut);
    QObject::connect(esc, &QShortcut::activated, window, &QWidget::close);
    // Most of the screen it opens on, never more than it (its frame and title bar
    // included), centred there.
    QScreen* screen = over ? over->screen() : window->screen();
    if (screen) {
        const QRect area = screen->availableGeometry();
        const QSize frame(16, 48);
        const QSize size = QSize(900, 650).boundedTo(area.size() * 0.9).boundedTo(area.size() - frame);
        window->setMinimumSize(QSize(320, 200).boundedTo(size));
        window->resize(size);
        window->move(area.center() - QRect(QPoint(), size + frame).center());
    } else {
        window->resize(900, 650);
    }
    window->show();
    window->raise();
    window->activateWindow();
    return window;
}

}  // namespace

QWidget* ShowFileContent(const QString& path, const QByteArray& content, QWidget* over, const QString& title,
                         const std::function<void(const QString& folder)>& openFolder) {
    return showText(path, shownText(path, content), over, title, openFolder);
}

QWidget* ShowTextFile(const QString& path, QWidget* over, const QString& title,
                      const std::function<void(const QString& folder)>& openFolder) {
    // Its size asked first, and never more read than the largest XML the program reads
    // (should it grow meanwhile): a larger file would cost its size in memory and time.
    const FileRead file = ReadBoundedFile(path);
    const QString shown = file.database   ? file.problem
                          : file.tooLarge ? QString::fromUtf8("No se muestra el archivo: %1.").arg(file.problem)
                          : !file.problem.isEmpty() ? QString::fromUtf8("No se pudo leer el archivo: ") + file.problem
                                                    : shownText(path, file.content);
    return showText(path, shown, over, title, openFolder);
}

bool OpenWithDesktop(const QString& path, const std::function<void()>& lateFailure, const QString& opener,
                     int waitMs) {
#if defined(Q_OS_UNIX) && !defined(Q_OS_MACOS)
    // The desktop's opener says whether a program took the file (it fails when none is
    // associated); Qt's own call only says whether the opener started.
    const QString program = opener.isEmpty() ? QStandardPaths::findExecutable("xdg-open") : opener;
    if (program.isEmpty()) return false;
    auto* process = new QProcess(QCoreApplication::instance());
    process->start(program, {path});
    if (!process->waitForStarted(waitMs)) {
        process->deleteLater();
        return false;
    }
    if (process->waitForFinished(waitMs)) {
        process->deleteLater();
        return process->exitStatus() == QProcess::NormalExit && process->exitCode() == 0;
    }
    // Still at work: a program may have the file open already, or the opener may yet fail.
    QObject::connect(process, &QProcess::finished, process, [process, lateFailure](int code, QProcess::ExitStatus status) {
        process->deleteLater();
        if ((status != QProcess::NormalExit || code != 0) && lateFailure) lateFailure();
    });
    return true;
#else
    Q_UNUSED(lateFailure);
    Q_UNUSED(opener);
    Q_UNUSED(waitMs);
    return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
#endif
}

}  // namespace corvane
