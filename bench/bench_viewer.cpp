// "Ver archivo" of the list of issued CFDIs over files no CFDI is like, each listed without a
// document as "Registrar carpeta…" lists it: the time is the whole door, from the button to
// the window painted. Each is to be refused in that window within a second, its bounds
// checked before anything parses it; a sound file is shown as its own text.
#include <benchmark/benchmark.h>

#include "BenchSupport.h"

#include <QDir>
#include <QFile>
#include <QPlainTextEdit>
#include <QTableWidget>
#include <QTemporaryDir>

#include "CfdiStamping.h"
#include "HostEngine.h"
#include "IssuedCfdi.h"
#include "frmCfdiEmitidos.h"

using namespace corvane;

namespace {

const QByteArray kSound =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<cfdi:Comprobante xmlns:cfdi=\"http://www.sat.gob.mx/cfd/3\" "
    "xmlns:cartaporte20=\"http://www.sat.gob.mx/CartaPorte20\" Version=\"3.3\" TipoDeComprobante=\"T\">\n"
    "<cfdi:Complemento><cartaporte20:CartaPorte Version=\"2.0\"><cartaporte20:Ubicaciones>"
    "<cartaporte20:Ubicacion TipoUbicacion=\"Origen\"><cartaporte20:Domicilio Calle=\"Reforma\" "
    "Referencia=\"R\" Estado=\"CMX\" Pais=\"MEX\" CodigoPostal=\"06600\"/></cartaporte20:Ubicacion>"
    "</cartaporte20:Ubicaciones></cartaporte20:CartaPorte></cfdi:Complemento>\n"
    "</cfdi:Comprobante>\n";

// 0: a Referencia of 60 million characters; 1: a comment of 60 MB; 2: 300,000 attributes on
// one element; 3: 200,000 namespace declarations on the root; 4: the sound file, shown.
QByteArray file(int kind) {
    QByteArray text = kSound;
    switch (kind) {
        case 0: return text.replace("Referencia=\"R\"", "Referencia=\"" + QByteArray(60'000'000, 'R') + "\"");
        case 1: return text.replace("</cfdi:Comprobante>", "<!--" + QByteArray(60'000'000, 'c') + "--></cfdi:Comprobante>");
        case 2: {
            QByteArray added;
            for (int i = 0; i < 300'000; ++i) added += " a" + QByteArray::number(i) + "=\"x\"";
            return text.replace("<cartaporte20:Ubicaciones>", "<cartaporte20:Ubicaciones" + added + ">");
        }
        case 3: {
            QByteArray added;
            for (int i = 0; i < 200'000; ++i) added += " xmlns:p" + QByteArray::number(i) + "=\"u\"";
            return text.replace("<cfdi:Comprobante ", "<cfdi:Comprobante" + added + " ");
        }
        default: return text;
    }
}

void BM_VerArchivoHostil(benchmark::State& state) {
    const int kind = int(state.range(0));
    const QByteArray text = file(kind);
    QTemporaryDir dir;
    HostEngine engine(dir.filePath("bench.sqlite"));
    QDir(dir.path()).mkpath("emitidos/Procesado");
    IssuedCfdi::SetFolder(engine, dir.filePath("emitidos"));
    {
        QFile f(dir.filePath("emitidos/Procesado/archivo.xml"));
        f.open(QIODevice::WriteOnly);
        f.write(text);
    }
    // Listed with the hash of its content and no document, as a refused file is.
    engine.dataLayer()->ExecuteNonQuery(
        "INSERT INTO docDocumentCFDiSAT (XMLFileName, XMLFolder, ContentHash) VALUES ('archivo.xml', ?, ?)",
        {Variant(IssuedCfdi::StoredFolder(QDir(dir.filePath("emitidos/Procesado")))),
         Variant(QString::fromLatin1(IssuedCfdi::ContentKey(text)))});
    for (auto _ : bench::Counted(state)) {
        bench::PauseTiming(state);
        auto list = std::make_unique<frmCfdiEmitidos>(engine, [](int) { return nullptr; });
        list->List()->selectRow(0);
        bench::ResumeTiming(state);
        list->VerArchivo();
        QWidget* shown = nullptr;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == "frmVisorArchivo") shown = w;
        if (shown) shown->grab();  // painted
        bench::PauseTiming(state);
        const QString seen = shown ? shown->findChild<QPlainTextEdit*>("txtContenido")->toPlainText() : QString();
        const bool refused = seen.startsWith(QString::fromUtf8("No se muestra el archivo: "));
        if (!shown || refused != (kind != 4) || !shown->windowTitle().startsWith("Archivo registrado")) {
            state.SkipWithError(shown ? (shown->windowTitle() + ": " + seen.left(200)).toStdString().c_str() : "no window");
            delete shown;
            break;
        }
        delete shown;
        list.reset();
        bench::ResumeTiming(state);
    }
    state.SetBytesProcessed(state.iterations() * text.size());
}
BENCHMARK(BM_VerArchivoHostil)->DenseRange(0, 4)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return bench::RunWithApplication(argc, argv, {}); }
