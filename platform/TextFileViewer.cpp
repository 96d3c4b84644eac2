#include "TextFileViewer.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

namespace corvane {

QWidget* ShowTextFile(const QString& path, QWidget* over) {
    auto* window = new QWidget(over ? over->window() : QApplication::activeWindow(), Qt::Window);
    window->setObjectName("frmVisorArchivo");
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->setWindowTitle(QString::fromUtf8("Vista previa - ") + QFileInfo(path).fileName());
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
    QFile file(path);
    if (file.open(QIODevice::ReadOnly))
        text->setPlainText(QString::fromUtf8(file.readAll()));
    else
        text->setPlainText(QString::fromUtf8("No se pudo leer el archivo: ") + file.errorString());
    layout->addWidget(text, 1);
    auto* row = new QHBoxLayout;
    row->addStretch();
    auto* close = new QPushButton("&Cerrar", window);
    close->setObjectName("cmdCerrar");
    QObject::connect(close, &QPushButton::clicked, window, &QWidget::close);
    row->addWidget(close);
    layout->addLayout(row);
    // Most of the screen, never more than it.
    QSize size(900, 650);
    if (QScreen* s = window->screen()) size = size.boundedTo(s->availableGeometry().size() * 0.9);
    window->resize(size);
    window->show();
    window->raise();
    window->activateWindow();
    return window;
}

}  // namespace corvane
