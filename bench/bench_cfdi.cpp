// Waybills from issued CFDI files: generated CFDI 3.3 files, each with a Carta Porte 2.0
// complement of 5 locations, 10 goods lines and 2 figures, imported into a fresh database
// (reading, reconciliation with the host's master data and save, one transaction per
// file). Files and database are made outside the timing; the time is the whole run over
// the selection.
#include <benchmark/benchmark.h>

#include "BenchSupport.h"

#include <algorithm>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "CfdiConceptos.h"
#include "CfdiTransportes.h"
#include "XmlDom.h"
#include "clsCartaPorte.h"
#include "HostEngine.h"
#include "IssuedCfdi.h"
#include "ModuleEngine.h"

using namespace corvane;
using namespace transport;

namespace {

QString cfdiText(int n) {
    // A few customers, places and operators that repeat across files, as real ones do.
    auto rfc = [](int k) { return QString("AAA%1010101A%2").arg(k % 100, 2, 10, QChar('0')).arg(k % 10); };
    QString ubicaciones;
    for (int i = 0; i < 5; ++i) {
        const int who = (n + i) % 40;
        const bool origen = i == 0;
        ubicaciones += QString(R"(<cartaporte20:Ubicacion TipoUbicacion="%1" IDUbicacion="%6" RFCRemitenteDestinatario="%2" NombreRemitenteDestinatario="Cliente %3 SA" FechaHoraSalidaLlegada="2022-03-0%4T08:30:00"%5><cartaporte20:Domicilio Calle="Calle %3" NumeroExterior="%4" Colonia="0001" Municipio="014" Estado="QUE" Pais="MEX" CodigoPostal="76000"/></cartaporte20:Ubicacion>)")
                           .arg(origen ? "Origen" : "Destino", rfc(who))
                           .arg(who)
                           .arg(i + 1)
                           .arg(origen ? QString() : QString(R"( DistanciaRecorrida="%1.5")").arg(10 * i))
                           .arg(QString(origen ? "OR%1" : "DE%1").arg(i + 1, 6, 10, QChar('0')));
    }
    QString goods;
    for (int g = 0; g < 10; ++g)
        goods += QString(R"(<cartaporte20:Mercancia BienesTransp="24112700" Descripcion="Producto %1" Cantidad="%2.5" ClaveUnidad="H87" PesoEnKg="%3.250"><cartaporte20:CantidadTransporta Cantidad="1" IDOrigen="OR000001" IDDestino="DE000002"/></cartaporte20:Mercancia>)")
                     .arg(g)
                     .arg(g + 1)
                     .arg(10 * g + 1);
    return QString(R"(<?xml version="1.0" encoding="UTF-8"?>
<cfdi:Comprobante xmlns:cfdi="http://www.sat.gob.mx/cfd/3" xmlns:cartaporte20="http://www.sat.gob.mx/CartaPorte20" Version="3.3" Fecha="2022-03-01T08:00:00" TipoDeComprobante="T" Folio="%1">
  <cfdi:Conceptos><cfdi:Concepto ClaveProdServ="78101800" Cantidad="1" ClaveUnidad="E48" Descripcion="Flete"/></cfdi:Conceptos>
  <cfdi:Complemento>
    <cartaporte20:CartaPorte Version="2.0" TranspInternac="No" TotalDistRec="102">
      <cartaporte20:Ubicaciones>%2</cartaporte20:Ubicaciones>
      <cartaporte20:Mercancias PesoBrutoTotal="460.5" UnidadPeso="KGM" NumTotalMercancias="10">%3
        <cartaporte20:Autotransporte PermSCT="TPAF01" NumPermisoSCT="SCT-1"><cartaporte20:IdentificacionVehicular ConfigVehicular="C2" PlacaVM="PLC%4" AnioModeloVM="2019"/><cartaporte20:Seguros AseguraRespCivil="Seguros SA" PolizaRespCivil="P-1"/></cartaporte20:Autotransporte>
      </cartaporte20:Mercancias>
      <cartaporte20:FiguraTransporte>
        <cartaporte20:TiposFigura TipoFigura="01" RFCFigura="%5" NumLicencia="LICENCIA%6" NombreFigura="Operador %6 Pérez López"><cartaporte20:Domicilio Calle="Insurgentes" Estado="CMX" Pais="MEX" CodigoPostal="06000"/></cartaporte20:TiposFigura>
        <cartaporte20:TiposFigura TipoFigura="02" RFCFigura="%7" NombreFigura="Propietario %8 SA"><cartaporte20:PartesTransporte ParteTransporte="PT01"/><cartaporte20:Domicilio Calle="Reforma" Estado="CMX" Pais="MEX" CodigoPostal="06600"/></cartaporte20:TiposFigura>
      </cartaporte20:FiguraTransporte>
    </cartaporte20:CartaPorte>
  </cfdi:Complemento>
</cfdi:Comprobante>
)")
        .arg(n)
        .arg(ubicaciones, goods)
        .arg(n % 50, 3, 10, QChar('0'))
        .arg(QString("VAAM%1").arg(n % 10, 2, 10, QChar('0')) + "0719H60")
        .arg(n % 10)
        .arg(rfc(50 + n % 5))
        .arg(n % 5);
}

struct Store {
    QTemporaryDir dir;
    std::unique_ptr<HostEngine> engine;
    QList<int32_t> rows;

    // `files` files of cfdiText, or the one text given.
    explicit Store(int files, const QByteArray& only = {}) {
        engine = std::make_unique<HostEngine>(dir.filePath("bench.sqlite"));
        SetEngine(engine.get());
        DataLayer& dl = *engine->dataLayer();
        QDir(dir.path()).mkpath("emitidos/Procesado");
        // The schema seeds the own company's CFDI settings; the folder goes into that row.
        const Params company{Variant(dir.filePath("emitidos")), Variant(int32_t(engine->OwnedBusinessEntityID()))};
        if (dl.ExecuteNonQuery("UPDATE orgBusinessEntityCFD SET RutaXMLEmitidos=? WHERE BusinessEntityID=?", company) == 0)
            dl.ExecuteNonQuery("INSERT INTO orgBusinessEntityCFD (RutaXMLEmitidos, BusinessEntityID) VALUES (?, ?)", company);
        dl.ExecuteNonQuery("INSERT INTO docDocumentMainParameter (ModuleID, DocumentTypeID) VALUES (30, 44)");
        TransactionScope tx(dl);
        for (int n = 1; n <= files; ++n) {
            const QString name = QString("CFDI%1.xml").arg(n, 5, 10, QChar('0'));
            QFile f(dir.filePath("emitidos/Procesado/" + name));
            if (!f.open(QIODevice::WriteOnly)) throw std::runtime_error("cannot write the CFDI files");
            const QByteArray text = only.isEmpty() ? cfdiText(n).toUtf8() : only;
            f.write(text);
            f.close();
            dl.ExecuteNonQuery("INSERT INTO docDocument (ModuleID, DocumentTypeID, DocRecipientID, DateDocument) "
                               "VALUES (30, 44, 1, '2022-03-01 08:00:00')");
            const Variant doc = dl.ExecuteScalar("SELECT last_insert_rowid()");
            // Listed as this version lists a file: with the hash of its content.
            dl.ExecuteNonQuery("INSERT INTO docDocumentCFDiSAT (DocumentID, XMLFileName, ContentHash) VALUES (?, ?, ?)",
                               {doc, Variant(name), Variant(QString::fromLatin1(IssuedCfdi::ContentKey(text)))});
            rows << dl.ExecuteScalar("SELECT last_insert_rowid()").toLong();
        }
        tx.Commit();
    }
    ~Store() { SetEngine(nullptr); }
};

void BM_CrearTransportesDesdeCfdi(benchmark::State& state) {
    const int files = static_cast<int>(state.range(0));
    for (auto _ : bench::Counted(state)) {
        bench::PauseTiming(state);
        auto store = std::make_unique<Store>(files);
        bench::ResumeTiming(state);
        const CfdiCorrida run = CrearTransportes(store->rows);
        bench::PauseTiming(state);
        if (run.Creados() != files) {
            const auto refused = std::find_if(run.Resultados.begin(), run.Resultados.end(),
                                              [](const CfdiResultado& r) { return r.TransportID <= 0; });
            state.SkipWithError(("not every file became a waybill: " +
                                 (refused == run.Resultados.end() ? QString() : refused->Comments))
                                    .toStdString()
                                    .c_str());
            break;
        }
        store.reset();
        bench::ResumeTiming(state);
    }
    state.SetItemsProcessed(state.iterations() * files);
}
BENCHMARK(BM_CrearTransportesDesdeCfdi)->Arg(100)->Arg(1000)->Arg(10000)->Iterations(1)->Unit(benchmark::kMillisecond);

// Files near the size limit that no CFDI is like: each is to be read or refused within
// seconds (and, as the child-process test measures, a few hundred megabytes).
QByteArray largeFile(int kind) {
    const QByteArray base = cfdiText(1).toUtf8();
    if (kind == 0) {  // one element with 400,000 attributes, 13 MB
        QByteArray attributes;
        for (int i = 0; i < 400'000; ++i) attributes += " a" + QByteArray::number(i) + "=\"xxxxxxxxxxxxxxxxxxx\"";
        return QByteArray(base).replace("Version=\"3.3\"", "Version=\"3.3\"" + attributes);
    }
    if (kind == 3) {  // 300,000 goods lines in 35 MB, thirty times what a waybill takes: refused
        QByteArray goods;
        for (int g = 0; g < 300'000; ++g)
            goods += "<cartaporte20:Mercancia BienesTransp=\"24112700\" Descripcion=\"Varilla\" Cantidad=\"1\" "
                     "ClaveUnidad=\"H87\" PesoEnKg=\"1\"/>";
        const qsizetype from = base.indexOf("<cartaporte20:Mercancia ");
        const qsizetype to = base.indexOf("<cartaporte20:Autotransporte");
        return QByteArray(base).replace(from, to - from, goods);
    }
    // 10,000 goods lines whose descriptions are 6,000 characters (60 MB, refused) or the
    // longest the SAT takes, with four guides as long (50 MB, read).
    const int length = kind == 1 ? 6000 : 990;
    const int guides = kind == 1 ? 0 : 4;
    const QByteArray text(length, 'd');
    QByteArray goods;
    goods.reserve(10'000 * (guides + 1) * (length + 200));
    for (int g = 0; g < 10'000; ++g) {
        goods += "<cartaporte20:Mercancia BienesTransp=\"24112700\" Descripcion=\"" + text +
                 "\" Cantidad=\"1\" ClaveUnidad=\"H87\" PesoEnKg=\"1\">";
        for (int k = 0; k < guides; ++k)
            goods += "<cartaporte20:GuiasIdentificacion NumeroGuiaIdentificacion=\"GUIA00000" + QByteArray::number(k) +
                     "\" DescripGuiaIdentificacion=\"" + text + "\" PesoGuiaIdentificacion=\"1\"/>";
        goods += "</cartaporte20:Mercancia>";
    }
    const qsizetype from = base.indexOf("<cartaporte20:Mercancia ");
    const qsizetype to = base.indexOf("<cartaporte20:Autotransporte");
    return QByteArray(base).replace(from, to - from, goods).replace("NumTotalMercancias=\"10\"",
                                                                       "NumTotalMercancias=\"10000\"");
}

void BM_CfdiArchivoGrande(benchmark::State& state) {
    const QByteArray text = largeFile(int(state.range(0)));
    const bool read = state.range(0) == 2;
    for (auto _ : bench::Counted(state)) {
        bench::PauseTiming(state);
        auto store = std::make_unique<Store>(1, text);
        bench::ResumeTiming(state);
        const CfdiCorrida run = CrearTransportes(store->rows);
        bench::PauseTiming(state);
        if (run.Creados() != (read ? 1 : 0)) {
            state.SkipWithError(run.Resultados.empty() ? "no result" : run.Resultados[0].Comments.toStdString().c_str());
            break;
        }
        store.reset();
        bench::ResumeTiming(state);
    }
    state.SetBytesProcessed(state.iterations() * text.size());
}
// 0: 400,000 attributes on one element; 1: 60 MB of over-long descriptions; 2: 50 MB read;
// 3: 300,000 goods lines.
BENCHMARK(BM_CfdiArchivoGrande)->DenseRange(0, 3)->Iterations(1)->Unit(benchmark::kMillisecond);

// Files no CFDI is like, at every door that reads one: each is refused (or shown as its bare
// text) within a second, its bounds checked before the costly parse. Files: 0, 300,000
// attributes on the locations' section (3.5 MB); 1, 200,000 namespace declarations on the
// root. Doors: 0, "Crear transporte desde XML"; 1, "Importar XML"; 2, "Registrar carpeta…";
// 3, the viewer of "Ver archivo".
QByteArray hostileFile(int kind) {
    const QByteArray base = cfdiText(1).toUtf8();
    QByteArray added;
    if (kind == 0) {
        for (int i = 0; i < 300'000; ++i) added += " a" + QByteArray::number(i) + "=\"x\"";
        return QByteArray(base).replace("<cartaporte20:Ubicaciones>", "<cartaporte20:Ubicaciones" + added + ">");
    }
    for (int i = 0; i < 200'000; ++i) added += " xmlns:p" + QByteArray::number(i) + "=\"u\"";
    return QByteArray(base).replace("<cfdi:Comprobante ", "<cfdi:Comprobante" + added + " ");
}

void BM_PuertasArchivoHostil(benchmark::State& state) {
    const QByteArray text = hostileFile(int(state.range(1)));
    const int door = int(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        auto store = std::make_unique<Store>(1, text);
        const QString path = store->dir.filePath("emitidos/Procesado/CFDI00001.xml");
        // The folder's file no row lists yet, for "Registrar carpeta…".
        if (door == 2) QFile::copy(path, store->dir.filePath("emitidos/Procesado/nuevo.xml"));
        state.ResumeTiming();
        bool taken = false;
        switch (door) {
            case 0: taken = CrearTransportes(store->rows).Creados() > 0; break;
            case 1: {
                clsCartaPorte doc;
                taken = ImportarConceptos(doc, path);
                break;
            }
            case 2: {
                IssuedCfdi::RegisterFolder(*store->engine, store->dir.filePath("emitidos"));
                taken = store->engine->dataLayer()
                            ->ExecuteScalar("SELECT COUNT(*) FROM docDocumentCFDiSAT WHERE XMLFileName='nuevo.xml' AND "
                                            "DocumentID IS NOT NULL")
                            .toLong() > 0;
                break;
            }
            default: {
                QString shown;
                XmlParseError error;
                taken = XmlDocument::FileText(text, path, &shown, &error);
                break;
            }
        }
        state.PauseTiming();
        if (taken) {
            state.SkipWithError("a hostile file was taken");
            break;
        }
        store.reset();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(state.iterations() * text.size());
}
BENCHMARK(BM_PuertasArchivoHostil)->ArgsProduct({{0, 1, 2, 3}, {0, 1}})->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
