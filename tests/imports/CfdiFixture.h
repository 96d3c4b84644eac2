/*
 * Supplies the test harness for importing issued CFDI files as transport documents. Cfdi assembles
 * a complete XML text from editable sections, and the SeaCfdi, RailCfdi and AirCfdi factories swap
 * in other sections. ScriptedEngine replaces the engine's file dialog and shell opener, so a test
 * sets the dialog's answer and reads back what was asked and opened. CfdiTest hands that engine to
 * the transport module and seeds the database and an issued folder. Its helpers write files under
 * Procesado, add document and issued rows that point at them, and then run the import over chosen
 * row ids, as the host does.
 */
#pragma once
// A fresh database with an engine whose file dialog the test answers, a folder of issued
// CFDI files, and small CFDI texts built from named sections that a test may drop.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QApplication>

#include "BoxService.h"
#include "CfdiTransportes.h"
#include "HostEngine.h"
#include "IssuedCfdi.h"
#include "ModuleEngine.h"
#include "TestDatabase.h"
#include "clsCartaPorte.h"
#include "clsMain.h"

namespace cfditest {

// The file's own text of its complement element (the text a waybill made of the file states).
inline QString complementText(const QString& file) {
    // The opening tag is matched with its trailing space, and the prefix is fixed at cartaporte20,
    // so a text built with another cartaPortePrefix returns empty. Worked numbers: with start 10
    // and the close tag at 50 (26 characters), mid takes 50+26-10 = 66 characters, ending just
    // past the close tag.
    const QString close = QStringLiteral("</cartaporte20:CartaPorte>");
    const qsizetype start = file.indexOf(QStringLiteral("<cartaporte20:CartaPorte "));
    const qsizetype end = file.indexOf(close);
    return start < 0 || end < 0 ? QString() : file.mid(start, end + close.size() - start);
}

using corvane::Variant;

class ScriptedEngine : public corvane::HostEngine {
public:
    using HostEngine::HostEngine;
    // Empty unless the test sets it, and CmdlgShowOpen then returns an empty path.
    QString chosenFile;  // the answer of the file dialog
    // One entry per dialog shown, in the form "title|dir|filter", so a test can check both the
    // count and the arguments.
    QStringList dialogs;
    QStringList opened;  // the files handed to the desktop's opener
    // Only the file argument is kept, and nothing is launched.
    void RunShellExecute(const QString&, const QString& file, const QString&, const QString&, int) override {
        opened << file;
    }
    QString CmdlgShowOpen(const QString& title, const QString& dir, const QString& filter) override {
        dialogs << title + "|" + dir + "|" + filter;
        return chosenFile;
    }
};

// The sections of a CFDI with a Carta Porte complement; an empty section is left out.
struct Cfdi {
    // The text goes inside the CartaPorte opening tag as written. TotalDistRec 150.5 equals the
    // destination's DistanciaRecorrida, and PaisOrigenDestino USA matches the country row that
    // SetUp inserts.
    QString root = R"(Version="2.0" TranspInternac="Sí" EntradaSalidaMerc="Salida" PaisOrigenDestino="USA" ViaEntradaSalida="01" TotalDistRec="150.5")";
    QString ubicaciones = R"(
      <cartaporte20:Ubicaciones>
        <cartaporte20:Ubicacion TipoUbicacion="Origen" IDUbicacion="OR000001" RFCRemitenteDestinatario="EKU9003173C9" NombreRemitenteDestinatario="Origen del Bajío SA" FechaHoraSalidaLlegada="2022-03-01T08:30:00">
          <cartaporte20:Domicilio Calle="Av. Juárez" NumeroExterior="10" Colonia="0001" Localidad="01" Municipio="014" Estado="QUE" Pais="MEX" CodigoPostal="76000"/>
        </cartaporte20:Ubicacion>
        <cartaporte20:Ubicacion TipoUbicacion="Destino" IDUbicacion="DE000002" RFCRemitenteDestinatario="CACX7605101P8" NombreRemitenteDestinatario="Destino del Norte SA" FechaHoraSalidaLlegada="2022-03-02T18:00:00" DistanciaRecorrida="150.5">
          <cartaporte20:Domicilio Calle="Hidalgo" NumeroExterior="2" Colonia="0001" Municipio="014" Estado="QUE" Pais="MEX" CodigoPostal="76000"/>
        </cartaporte20:Ubicacion>
      </cartaporte20:Ubicaciones>)";
    // PesoBrutoTotal 510 equals the detail's PesoBruto, which is PesoNeto 500 plus PesoTara 10.
    QString mercancias = R"(
      <cartaporte20:Mercancias PesoBrutoTotal="510.000" UnidadPeso="KGM" NumTotalMercancias="1">
        <cartaporte20:Mercancia BienesTransp="10101500" Descripcion="Vacas" Cantidad="2.5" ClaveUnidad="H87" Unidad="Pieza" MaterialPeligroso="No" PesoEnKg="500.000" FraccionArancelaria="0102290100">
          <cartaporte20:Pedimentos Pedimento="21  47  3807  8003832"/>
          <cartaporte20:GuiasIdentificacion NumeroGuiaIdentificacion="G000000001" DescripGuiaIdentificacion="Guía de embarque" PesoGuiaIdentificacion="1.500"/>
          <cartaporte20:CantidadTransporta Cantidad="2.5" IDOrigen="OR000001" IDDestino="DE000002" CvesTransporte="01"/>
          <cartaporte20:DetalleMercancia UnidadPesoMerc="KGM" PesoBruto="510.000" PesoNeto="500.000" PesoTara="10.000" NumPiezas="3"/>
        </cartaporte20:Mercancia>
        <cartaporte20:Autotransporte PermSCT="TPAF01" NumPermisoSCT="0X2XTXZ0X5X0X3X2X1X0">
          <cartaporte20:IdentificacionVehicular ConfigVehicular="T3S1" PlacaVM="ABC1234" AnioModeloVM="2015"/>
          <cartaporte20:Seguros AseguraRespCivil="Seguros del Centro" PolizaRespCivil="RC-100" PrimaSeguro="100.50"/>
          <cartaporte20:Remolques>
            <cartaporte20:Remolque SubTipoRem="CTR004" Placa="REM1111"/>
            <cartaporte20:Remolque SubTipoRem="CTR005" Placa="REM2222"/>
          </cartaporte20:Remolques>
        </cartaporte20:Autotransporte>
      </cartaporte20:Mercancias>)";
    QString figuras = R"(
      <cartaporte20:FiguraTransporte>
        <cartaporte20:TiposFigura TipoFigura="01" RFCFigura="VAAM130719H60" NumLicencia="a234567890" NombreFigura="Juan Pérez López">
          <cartaporte20:Domicilio Calle="Insurgentes" Colonia="Centro" Municipio="Cuauhtémoc" Estado="CMX" Pais="MEX" CodigoPostal="06000"/>
        </cartaporte20:TiposFigura>
      </cartaporte20:FiguraTransporte>)";
    // When false, text() writes no Complemento element at all, so root and every section are
    // ignored.
    bool complemento = true;
    // The envelope: its namespace and version, and the prefixes the file writes (an empty
    // CFDI prefix makes its namespace the default one).
    QString cfdiNs = "http://www.sat.gob.mx/cfd/3";
    QString version = "3.3";
    QString cfdiPrefix = "cfdi";
    QString cartaPortePrefix = "cartaporte20";

    // The complement is built first, then %1 and %2 in the envelope are filled, and only then are
    // the prefixes rewritten, across the complement as well.
    QString text() const {
        QString complement;
        if (complemento)
            complement = "\n  <cfdi:Complemento>\n    <cartaporte20:CartaPorte " + root + ">" + ubicaciones + mercancias +
                         figuras + "\n    </cartaporte20:CartaPorte>\n  </cfdi:Complemento>";
        QString t = R"(<?xml version="1.0" encoding="UTF-8"?>
<cfdi:Comprobante xmlns:cfdi="%1" xmlns:cartaporte20="http://www.sat.gob.mx/CartaPorte20" Version="%2" Fecha="2022-03-01T08:00:00" TipoDeComprobante="T" Serie="T" Folio="101">
  <cfdi:Receptor Rfc="EKU9003173C9" Nombre="Origen del Bajío SA"/>
  <cfdi:Conceptos>
    <cfdi:Concepto ClaveProdServ="10101500" Cantidad="2.5" ClaveUnidad="H87" Descripcion="Vacas"/>
  </cfdi:Conceptos>)" +
                    complement + "\n</cfdi:Comprobante>\n";
        // cfdiNs fills %1, the cfdi namespace URI, and version fills %2, the Version attribute.
        // The CartaPorte namespace URI stays fixed.
        t = t.arg(cfdiNs, version);
        // Each prefix is renamed in opening tags, closing tags and its xmlns declaration. "<cfdi:"
        // does not match "</cfdi:", so both replacements are needed. For example, prefix "c" turns
        // <cfdi:Receptor into <c:Receptor and xmlns:cfdi= into xmlns:c=.
        for (const auto& [from, to] : {std::pair{QString("cfdi"), cfdiPrefix}, {QString("cartaporte20"), cartaPortePrefix}}) {
            if (from == to) continue;
            // An empty target prefix drops the colon as well, turning <cfdi:Concepto into
            // <Concepto and the declaration into xmlns=, the default namespace.
            const QString qualified = to.isEmpty() ? QString() : to + ":";
            t.replace("<" + from + ":", "<" + qualified).replace("</" + from + ":", "</" + qualified);
            t.replace("xmlns:" + from + "=", to.isEmpty() ? QString("xmlns=") : "xmlns:" + to + "=");
        }
        return t;
    }
};

// The sea sections of a complement (the road goods replaced).
inline Cfdi SeaCfdi() {
    // Only root, ubicaciones and mercancias are replaced, so the envelope and the road figure
    // section stay at their defaults.
    Cfdi c;
    // Without TranspInternac="Sí" this root has no PaisOrigenDestino, ViaEntradaSalida or
    // TotalDistRec.
    c.root = R"(Version="2.0" TranspInternac="No")";
    c.ubicaciones = R"(
      <cartaporte20:Ubicaciones>
        <cartaporte20:Ubicacion TipoUbicacion="Origen" IDUbicacion="OR000001" RFCRemitenteDestinatario="EKU9003173C9" NombreRemitenteDestinatario="Naviera del Golfo SA" NumEstacion="PM001" NombreEstacion="Veracruz" NavegacionTrafico="Cabotaje" FechaHoraSalidaLlegada="2022-04-01T06:00:00">
          <cartaporte20:Domicilio Calle="Muelle 3" Colonia="0001" Municipio="014" Estado="QUE" Pais="MEX" CodigoPostal="76000"/>
        </cartaporte20:Ubicacion>
        <cartaporte20:Ubicacion TipoUbicacion="Destino" IDUbicacion="DE000002" RFCRemitenteDestinatario="CACX7605101P8" NombreRemitenteDestinatario="Puerto Norte SA" NumEstacion="PM002" NombreEstacion="Tampico" NavegacionTrafico="Cabotaje" FechaHoraSalidaLlegada="2022-04-03T12:00:00">
          <cartaporte20:Domicilio Calle="Muelle 9" Colonia="0001" Municipio="014" Estado="QUE" Pais="MEX" CodigoPostal="76000"/>
        </cartaporte20:Ubicacion>
      </cartaporte20:Ubicaciones>)";
    c.mercancias = R"(
      <cartaporte20:Mercancias PesoBrutoTotal="1000.000" UnidadPeso="KGM" NumTotalMercancias="1">
        <cartaporte20:Mercancia BienesTransp="10101500" Descripcion="Granos" Cantidad="10" ClaveUnidad="H87" PesoEnKg="1000.000">
          <cartaporte20:DetalleMercancia UnidadPesoMerc="KGM" PesoBruto="1010.000" PesoNeto="1000.000" PesoTara="10.000" NumPiezas="4"/>
        </cartaporte20:Mercancia>
        <cartaporte20:TransporteMaritimo PermSCT="TPTM01" NumPermisoSCT="SCT-99" TipoEmbarcacion="B01" Matricula="MAT1234" NumeroOMI="IMO1234567" AnioEmbarcacion="2015" NombreEmbarc="Estrella" NacionalidadEmbarc="MEX" UnidadesDeArqBruto="1200.500" TipoCarga="CGS" NumCertITC="ITC-1" Eslora="120.25" Manga="20.50" Calado="8.75" LineaNaviera="Naviera del Golfo" NombreAgenteNaviero="Agencia Marítima" NumAutorizacionNaviero="SCT418/020/2016" NumViaje="V-77" NumConocEmbarc="BL-555">
          <cartaporte20:Contenedor MatriculaContenedor="ABCU1234567" TipoContenedor="CM001" NumPrecinto="PR-001"/>
          <cartaporte20:Contenedor MatriculaContenedor="ABCU7654321" TipoContenedor="CM002" NumPrecinto="PR-002"/>
        </cartaporte20:TransporteMaritimo>
      </cartaporte20:Mercancias>)";
    return c;
}

// Carried by rail (intermodal): stations (an intermediate one without address), the rail
// section with its right of way, car and container.
inline Cfdi RailCfdi() {
    Cfdi c;
    c.root = R"(Version="2.0" TranspInternac="No" TotalDistRec="300.5")";
    // The middle station DE000202 is self-closing and has no Domicilio. Its DistanciaRecorrida of
    // 150.5 plus 150 for the last station gives the root's TotalDistRec of 300.5.
    c.ubicaciones = R"(
      <cartaporte20:Ubicaciones>
        <cartaporte20:Ubicacion TipoUbicacion="Origen" IDUbicacion="OR000101" RFCRemitenteDestinatario="EKU9003173C9" NombreRemitenteDestinatario="Origen del Bajío SA" NumEstacion="EF0001" NombreEstacion="Querétaro" TipoEstacion="01" FechaHoraSalidaLlegada="2022-05-01T07:00:00">
          <cartaporte20:Domicilio Calle="Vía 1" Colonia="0001" Municipio="014" Estado="QUE" Pais="MEX" CodigoPostal="76000"/>
        </cartaporte20:Ubicacion>
        <cartaporte20:Ubicacion TipoUbicacion="Destino" IDUbicacion="DE000202" RFCRemitenteDestinatario="CACX7605101P8" NombreRemitenteDestinatario="Destino del Norte SA" NumEstacion="EF0002" NombreEstacion="San Luis" TipoEstacion="02" FechaHoraSalidaLlegada="2022-05-01T15:00:00" DistanciaRecorrida="150.5"/>
        <cartaporte20:Ubicacion TipoUbicacion="Destino" IDUbicacion="DE000303" RFCRemitenteDestinatario="CACX7605101P8" NombreRemitenteDestinatario="Destino del Norte SA" NumEstacion="EF0003" NombreEstacion="Saltillo" TipoEstacion="03" FechaHoraSalidaLlegada="2022-05-02T09:00:00" DistanciaRecorrida="150">
          <cartaporte20:Domicilio Calle="Vía 3" Colonia="0001" Municipio="014" Estado="QUE" Pais="MEX" CodigoPostal="76000"/>
        </cartaporte20:Ubicacion>
      </cartaporte20:Ubicaciones>)";
    // The goods travel from the origin to the last station, DE000303, with CvesTransporte 04, and
    // the container sits inside the rail car.
    c.mercancias = R"(
      <cartaporte20:Mercancias PesoBrutoTotal="2510.000" UnidadPeso="KGM" PesoNetoTotal="2.5" NumTotalMercancias="1">
        <cartaporte20:Mercancia BienesTransp="10101500" Descripcion="Vacas" Cantidad="150.5" ClaveUnidad="H87" PesoEnKg="2500">
          <cartaporte20:CantidadTransporta Cantidad="150.5" IDOrigen="OR000101" IDDestino="DE000303" CvesTransporte="04"/>
        </cartaporte20:Mercancia>
        <cartaporte20:TransporteFerroviario TipoDeServicio="TS02" TipoDeTrafico="TT01" NombreAseg="Seguros del Riel" NumPolizaSeguro="POL-77">
          <cartaporte20:DerechosDePaso TipoDerechoDePaso="CDP001" KilometrajePagado="120.5"/>
          <cartaporte20:Carro TipoCarro="TC01" MatriculaCarro="CAR001" GuiaCarro="GUIA0001" ToneladasNetasCarro="2.5">
            <cartaporte20:Contenedor TipoContenedor="TC01" PesoContenedorVacio="1000.5" PesoNetoMercancia="2500"/>
          </cartaporte20:Carro>
        </cartaporte20:TransporteFerroviario>
      </cartaporte20:Mercancias>)";
    return c;
}

// Carried by air: airports, a charge for appraisal and the air section with its shipper.
inline Cfdi AirCfdi() {
    Cfdi c;
    c.root = R"(Version="2.0" TranspInternac="No")";
    c.ubicaciones = R"(
      <cartaporte20:Ubicaciones>
        <cartaporte20:Ubicacion TipoUbicacion="Origen" IDUbicacion="OR000101" RFCRemitenteDestinatario="EKU9003173C9" NombreRemitenteDestinatario="Origen del Bajío SA" NumEstacion="EA0001" NombreEstacion="Aeropuerto de Querétaro" TipoEstacion="02" FechaHoraSalidaLlegada="2022-06-01T07:00:00">
          <cartaporte20:Domicilio Calle="Carretera 200" Colonia="0001" Municipio="014" Estado="QUE" Pais="MEX" CodigoPostal="76000"/>
        </cartaporte20:Ubicacion>
        <cartaporte20:Ubicacion TipoUbicacion="Destino" IDUbicacion="DE000202" RFCRemitenteDestinatario="CACX7605101P8" NombreRemitenteDestinatario="Destino del Norte SA" NumEstacion="EA0002" NombreEstacion="Aeropuerto de Monterrey" TipoEstacion="02" FechaHoraSalidaLlegada="2022-06-01T09:30:00">
          <cartaporte20:Domicilio Calle="Aeropuerto" Colonia="0001" Municipio="014" Estado="QUE" Pais="MEX" CodigoPostal="76000"/>
        </cartaporte20:Ubicacion>
      </cartaporte20:Ubicaciones>)";
    // CargoPorTasacion sits on Mercancias, and this CantidadTransporta has no CvesTransporte.
    c.mercancias = R"(
      <cartaporte20:Mercancias PesoBrutoTotal="150.5" UnidadPeso="KGM" NumTotalMercancias="1" CargoPorTasacion="250.5">
        <cartaporte20:Mercancia BienesTransp="10101500" Descripcion="Vacas" Cantidad="2" ClaveUnidad="H87" PesoEnKg="150.5" ValorMercancia="10000.5" Moneda="MXN">
          <cartaporte20:CantidadTransporta Cantidad="2" IDOrigen="OR000101" IDDestino="DE000202"/>
        </cartaporte20:Mercancia>
        <cartaporte20:TransporteAereo PermSCT="TPTA01" NumPermisoSCT="AER-1" MatriculaAeronave="XA-ABC" NombreAseg="Seguros Aéreos" NumPolizaSeguro="PA-1" NumeroGuia="123456789012" LugarContrato="Querétaro" CodigoTransportista="CA001" RFCEmbarcador="EKU9003173C9" NombreEmbarcador="Origen del Bajío SA"/>
      </cartaporte20:Mercancias>)";
    return c;
}

class CfdiTest : public ::testing::Test {
protected:
    // This relies on dir being declared before engine, so the temporary folder exists when the
    // database path is taken from it.
    CfdiTest() : engine(dir.filePath("cfdi.sqlite"), 1, corvane::HostDatabase::LargeCatalogues::LeaveOut) {}

    void SetUp() override {
        // The application must exist before any widget or box is used. The box record is cleared
        // so boxes() shows only this test's messages.
        corvane::test::EnsureApplication();
        corvane::Boxes::Reset();
        // The transport module reaches the engine through this pointer. allIDs is cleared so ids
        // from an earlier test are not run again.
        transport::SetEngine(&engine);
        transport::Module().allIDs.clear();
        // This keeps only country 412 and adds 200 with ISO3 USA, the country the default root
        // names.
        exec("DELETE FROM engRefCountry WHERE CountryID <> 412");
        exec("INSERT INTO engRefCountry (CountryID, CountryName, ISO3, ISO2) VALUES (200, 'Estados Unidos', 'USA', 'US')");
        // A transfer module of the fixture's own instead of the host's.
        exec("DELETE FROM docDocumentMainParameter");
        // This is the single main parameter row; document() inserts with the same ModuleID 30 and
        // DocumentTypeID 44.
        exec("INSERT INTO docDocumentMainParameter (ModuleID, DocumentTypeID) VALUES (30, 44)");
        // mkpath creates both levels. The configured folder is emitidos, while writeFile and
        // processed() use its Procesado subfolder.
        QDir(dir.path()).mkpath("emitidos/Procesado");
        setFolder(dir.filePath("emitidos"));
    }
    void TearDown() override {
        // Every top-level window is closed while the module still has its engine, and only then is
        // the pointer cleared.
        for (QWidget* w : QApplication::topLevelWidgets()) w->close();
        transport::SetEngine(nullptr);
    }

    // The set-up's own rows, written as a fixture is (every versioned record claimed).
    int exec(const QString& sql, const corvane::Params& p = {}) { return corvane::test::FixtureSql(*engine.dataLayer(), sql, p); }
    Variant scalar(const QString& sql, const corvane::Params& p = {}) {
        return engine.dataLayer()->ExecuteScalar(sql, p);
    }
    int count(const QString& table, const QString& where = "1=1", const corvane::Params& p = {}) {
        // The table and the where text are pasted into the SQL as written, and only p is bound.
        return scalar("SELECT COUNT(*) FROM " + table + " WHERE " + where, p).toLong();
    }
    // This is SQLite's per-connection rowid, so it must be read right after an INSERT made through
    // the same data layer.
    int32_t lastId() { return scalar("SELECT last_insert_rowid()").toLong(); }

    void setFolder(const QString& folder) {
        // Deleting first leaves exactly one folder row, belonging to the owned business entity.
        exec("DELETE FROM orgBusinessEntityCFD");
        exec("INSERT INTO orgBusinessEntityCFD (BusinessEntityID, RutaXMLEmitidos) VALUES (?, ?)",
             {Variant(int32_t(engine.OwnedBusinessEntityID())), Variant(folder)});
    }
    QString processed(const QString& name) const { return dir.filePath("emitidos/Procesado/" + name); }
    void writeFile(const QString& name, const QByteArray& bytes) {
        QFile f(processed(name));
        // WriteOnly truncates an existing file. On failure, ASSERT_TRUE returns from this void
        // helper without writing.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    // The text is written as UTF-8, the encoding its XML declaration states.
    void writeFile(const QString& name, const Cfdi& c) { writeFile(name, c.text().toUtf8()); }

    // An administrative document; its identifier.
    int32_t document(const QString& date = "2022-03-01 08:00:00") {
        // The default date equals the envelope's Fecha of 2022-03-01T08:00:00. DocRecipientID is
        // always 1.
        exec("INSERT INTO docDocument (ModuleID, DocumentTypeID, DocRecipientID, DateDocument) VALUES (30, 44, 1, ?)",
             {Variant(date)});
        return lastId();
    }
    // An issued-CFDI row, with the hash of its file as it is now when there is one (as this
    // version lists a file); its DocSATID.
    int32_t issued(int32_t documentId, const QString& file) {
        QFile f(processed(file));
        // The hash is taken only when the Procesado file exists and opens; otherwise ContentHash
        // is stored as NULL.
        const Variant hash = QFileInfo(f).isFile() && f.open(QIODevice::ReadOnly)
                                 ? Variant(QString::fromLatin1(corvane::IssuedCfdi::ContentKey(f.readAll())))
                                 : Variant::Null();
        exec("INSERT INTO docDocumentCFDiSAT (DocumentID, XMLFileName, ContentHash) VALUES (?, ?, ?)",
             {documentId == 0 ? Variant::Null() : Variant(documentId), Variant(file), hash});
        return lastId();
    }
    // A document, its issued CFDI and the file; the DocSATID.
    int32_t issuedFile(const QString& file, const Cfdi& c) {
        // The file is written before issued() so that its hash is taken from these bytes.
        writeFile(file, c);
        return issued(document(), file);
    }

    // Runs the command over the rows, as the host does.
    void run(const QList<int32_t>& ids) {
        QStringList t;
        for (int32_t id : ids) t << QString::number(id);
        // The ids are joined with commas, so {3, 7} becomes "3,7" and an empty list becomes an
        // empty string.
        transport::Module().allIDs = t.join(',');
        // nullptr is passed as the command's argument.
        transport::CrearTransporteDesdeXML(nullptr);
    }
    static QStringList boxes() {
        QStringList out;
        // Each box shown since SetUp's reset, in order, as "title: text".
        for (const auto& b : corvane::Boxes::Shown()) out << b.title + ": " + b.text;
        return out;
    }

    QTemporaryDir dir;
    ScriptedEngine engine;
};

}  // namespace cfditest
