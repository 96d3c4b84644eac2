// The first start of this version on a database whose waybills were made from registered CFDI
// files: each brought to its file (the module's part) and the files proved (the host's), as the
// start does before its window. Databases of 100, 1,000 and 10,000 such waybills, made by the
// import outside the timing, in three shapes: 0, every waybill states its file (compared only);
// 1, every one restated as the last release left them (its locations renamed in its rows and
// in its stored complement), so each is made again of its file; 2, a start after the first one
// completed (nothing due); and, for comparison, 3: the import making those waybills of their
// files. Its instructions per waybill are what scripts/bench-count.sh counts divided by the
// waybills.
#include <benchmark/benchmark.h>

#include "BenchSupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "CfdiTransportes.h"
#include "HostDatabase.h"
#include "HostEngine.h"
#include "IssuedCfdi.h"
#include "ModuleEngine.h"
#include "RowRules.h"

using namespace corvane;
using namespace transport;

namespace {

QString cfdiText(int n) {
    QString ubicaciones;
    for (int i = 0; i < 5; ++i) {
        const bool origen = i == 0;
        ubicaciones += QString(R"(<cartaporte20:Ubicacion TipoUbicacion="%1" IDUbicacion="%2" RFCRemitenteDestinatario="EKU9003173C9" NombreRemitenteDestinatario="Cliente %3 SA" FechaHoraSalidaLlegada="2022-03-0%4T08:30:00"%5><cartaporte20:Domicilio Calle="Calle %3" NumeroExterior="%4" Colonia="0001" Municipio="014" Estado="QUE" Pais="MEX" CodigoPostal="76000"/></cartaporte20:Ubicacion>)")
                           .arg(origen ? "Origen" : "Destino", QString(origen ? "OR%1" : "DE%1").arg(i + 1, 6, 10, QChar('0')))
                           .arg((n + i) % 40)
                           .arg(i + 1)
                           .arg(origen ? QString() : QString(R"( DistanciaRecorrida="%1.5")").arg(10 * i));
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
      <cartaporte20:Mercancias PesoBrutoTotal="462.5" UnidadPeso="KGM" NumTotalMercancias="10">%3
        <cartaporte20:Autotransporte PermSCT="TPAF01" NumPermisoSCT="SCT-1"><cartaporte20:IdentificacionVehicular ConfigVehicular="C2" PlacaVM="PLC%4" AnioModeloVM="2019"/><cartaporte20:Seguros AseguraRespCivil="Seguros SA" PolizaRespCivil="P-1"/></cartaporte20:Autotransporte>
      </cartaporte20:Mercancias>
      <cartaporte20:FiguraTransporte>
        <cartaporte20:TiposFigura TipoFigura="01" RFCFigura="VAAM130719H60" NumLicencia="LICENCIA%5" NombreFigura="Operador %5 Pérez López"><cartaporte20:Domicilio Calle="Insurgentes" Estado="CMX" Pais="MEX" CodigoPostal="06000"/></cartaporte20:TiposFigura>
      </cartaporte20:FiguraTransporte>
    </cartaporte20:CartaPorte>
  </cfdi:Complemento>
</cfdi:Comprobante>
)")
        .arg(n)
        .arg(ubicaciones, goods)
        .arg(n % 50, 3, 10, QChar('0'))
        .arg(n % 10);
}

// A database with `files` registered files, each made into its waybill by the import, then left
// due as an earlier version's database is.
struct Store {
    QTemporaryDir dir;
    std::unique_ptr<HostEngine> engine;
    QString failure;
    QList<int32_t> rows;

    Store(int files, int shape) {
        engine = std::make_unique<HostEngine>(dir.filePath("bench.sqlite"), 1, HostDatabase::LargeCatalogues::LeaveOut);
        SetEngine(engine.get());
        DataLayer& dl = *engine->dataLayer();
        QDir(dir.path()).mkpath("emitidos/Procesado");
        const Params company{Variant(dir.filePath("emitidos")), Variant(int32_t(engine->OwnedBusinessEntityID()))};
        if (dl.ExecuteNonQuery("UPDATE orgBusinessEntityCFD SET RutaXMLEmitidos=? WHERE BusinessEntityID=?", company) == 0)
            dl.ExecuteNonQuery("INSERT INTO orgBusinessEntityCFD (RutaXMLEmitidos, BusinessEntityID) VALUES (?, ?)", company);
        dl.ExecuteNonQuery("INSERT INTO docDocumentMainParameter (ModuleID, DocumentTypeID) VALUES (30, 44)");
        QList<int32_t> rows;
        {
            TransactionScope tx(dl);
            for (int n = 1; n <= files; ++n) {
                const QString name = QString("CFDI%1.xml").arg(n, 5, 10, QChar('0'));
                const QByteArray text = cfdiText(n).toUtf8();
                QFile f(dir.filePath("emitidos/Procesado/" + name));
                if (!f.open(QIODevice::WriteOnly) || f.write(text) != text.size()) throw std::runtime_error("cannot write");
                f.close();
                dl.ExecuteNonQuery("INSERT INTO docDocument (ModuleID, DocumentTypeID, DocRecipientID, DateDocument) "
                                   "VALUES (30, 44, 1, '2022-03-01 08:00:00')");
                const Variant doc = dl.ExecuteScalar("SELECT last_insert_rowid()");
                dl.ExecuteNonQuery("INSERT INTO docDocumentCFDiSAT (DocumentID, XMLFileName, ContentHash) VALUES (?, ?, ?)",
                                   {doc, Variant(name), Variant(QString::fromLatin1(IssuedCfdi::ContentKey(text)))});
                rows << dl.ExecuteScalar("SELECT last_insert_rowid()").toLong();
            }
            tx.Commit();
        }
        this->rows = rows;
        if (shape == 3) return;
        if (CrearTransportes(rows).Creados() != files) {
            failure = "not every file became a waybill";
            return;
        }
        // The first start of this version made them; an earlier version's database is due.
        IssuedCfdi::BringToFiles(dl);
        if (shape == 2) return;
        TransactionScope tx(dl);
        RowRules::WithoutRules(dl, [&] {
            if (shape == 1) {
                // As the last release restated them: its own identifiers of the locations, in the
                // rows and in the complement it wrote again of them.
                dl.ExecuteNonQuery("UPDATE docTransportUbicacion SET IDUbicacion='OR9' || SUBSTR(IDUbicacion, 4) WHERE "
                                   "IDUbicacion LIKE 'OR%'");
                dl.ExecuteNonQuery("UPDATE docTransportMercanciaCantidadTransporta SET IDOrigen='OR9' || SUBSTR(IDOrigen, 4)");
                dl.ExecuteNonQuery("UPDATE docTransport SET XMLComplemento=REPLACE(XMLComplemento, 'OR000001', 'OR900001')");
            }
            dl.ExecuteNonQuery("DELETE FROM engStampProofLevel");
            dl.ExecuteNonQuery("DELETE FROM engStampBrought");
        });
        tx.Commit();
    }
    ~Store() { SetEngine(nullptr); }
};

void BM_FirstStart(benchmark::State& state) {
    const int files = static_cast<int>(state.range(0));
    const int shape = static_cast<int>(state.range(1));
    for (auto _ : bench::Counted(state)) {
        bench::PauseTiming(state);
        auto store = std::make_unique<Store>(files, shape);
        if (!store->failure.isEmpty()) {
            state.SkipWithError(store->failure.toStdString().c_str());
            break;
        }
        ContadosTimbrados() = {};
        DataLayer& dl = *store->engine->dataLayer();
        bench::ResumeTiming(state);
        if (shape == 3) {
            const int made = CrearTransportes(store->rows).Creados();
            bench::PauseTiming(state);
            if (made != files) {
                state.SkipWithError("not every file became a waybill");
                break;
            }
            store.reset();
            bench::ResumeTiming(state);
            continue;
        }
        // What the host's start does, the module loaded already.
        if (IssuedCfdi::ProofDue(dl)) {
            StampedRun run;
            run.level = IssuedCfdi::kProofLevel;
            const QList<IssuedNote> notes = LlevarTimbradosASusArchivos(&run);
            IssuedCfdi::BringToFiles(dl, notes, run.read);
        }
        bench::PauseTiming(state);
        const int made = ContadosTimbrados().rehechos, compared = ContadosTimbrados().comparados;
        const bool expected = shape == 0 ? compared == files && made == 0
                                         : shape == 1 ? made == files : made == 0 && compared == 0;
        if (!expected || IssuedCfdi::ProofDue(dl) || dl.ExecuteScalar("SELECT COUNT(*) FROM engStampUnproven").toLong() != 0) {
            state.SkipWithError(QString("compared %1, made again %2, named %3")
                                    .arg(compared)
                                    .arg(made)
                                    .arg(dl.ExecuteScalar("SELECT COUNT(*) FROM engStampUnproven").toLong())
                                    .toStdString()
                                    .c_str());
            break;
        }
        store.reset();
        bench::ResumeTiming(state);
    }
    state.SetItemsProcessed(state.iterations() * files);
}
BENCHMARK(BM_FirstStart)
    ->ArgsProduct({{100, 1000, 10000}, {0, 1, 2, 3}})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

}  // namespace
