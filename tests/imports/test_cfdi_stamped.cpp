// A waybill made from an issued CFDI file is that file's stamp: its stored complement is the
// file's own text of it, "Visualizar XML" states that text, and its rows hold every value the
// file gives.
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTableView>
#include <QTest>
#include <QTimer>

#include "CfdiFixture.h"
#include "CfdiReaders.h"
#include "Dispatcher.h"
#include "DocumentLinks.h"
#include "SameStatement.h"
#include "UnboundGrid.h"
#include "XmlDom.h"
#include "frmMain.h"
#include "frmMercancia.h"
#include "frmUbicacion.h"
#include "CfdiTransportes.h"
#include "RowRules.h"
#include "ucGeneral.h"
#include "ucUbicaciones.h"

using namespace transport;
using cfditest::Cfdi;
using cfditest::CfdiTest;
using cfditest::complementText;
using corvane::Boxes;
using corvane::Variant;
using corvane::XmlNode;
using corvane::XmlNodePtr;

namespace {

// The complement of a CFDI, or the document's root when it is the complement itself.
XmlNodePtr complementOf(const corvane::XmlDocument& dom) {
    const XmlNodePtr root = dom.documentElement();
    if (!root || root->baseName() == QLatin1String("CartaPorte")) return root;
    QString problem;
    const XmlNodePtr comprobante = cfdi::FindComprobante(dom, &problem);
    return comprobante ? cfdi::FindComplement(*comprobante, &problem) : nullptr;
}

QStringList differences(const QString& file, const QString& other) {
    auto x = corvane::XmlDocument::create(), y = corvane::XmlDocument::create();
    if (!x->loadXML(file) || !y->loadXML(other)) return {"not XML: " + other.left(200)};
    const XmlNodePtr a = complementOf(*x), b = complementOf(*y);
    if (!a || !b) return {"no complement"};
    QStringList out;
    testsupport::SameStatement(*a, *b, "CartaPorte", out);
    return out;
}

bool sameNumber(const QString& a, const QString& b) {
    double x = 0, y = 0;
    return corvane::ParseNumber(a, &x) && corvane::ParseNumber(b, &y) && x == y;
}

// Every value of the file in what the rows write (numbers by value): the rows hold it. The
// writer states a goods line's weight detail by sea only, and the goods' totals are the
// header row's (both checked on their own).
void heldByRows(const XmlNode& file, const XmlNode& rows, const QString& path, QStringList& out) {
    static const QStringList totals{"PesoBrutoTotal", "PesoNetoTotal", "NumTotalMercancias"};
    for (const auto& x : file.attributes()) {
        if (testsupport::IsDeclaration(x.name) || (file.baseName() == "Mercancias" && totals.contains(x.name))) continue;
        const Variant written = rows.getAttribute(x.name);
        if (written.isNull()) out << path + "@" + x.name + " not held (file: " + x.value + ")";
        else if (written.text() != x.value && !sameNumber(written.text(), x.value))
            out << path + "@" + x.name + ": " + x.value + " -> " + written.text();
    }
    QMap<QString, int> seen;
    for (const auto& child : cfdi::ElementChildren(file)) {
        const QString name = child->baseName();
        if (name == "DetalleMercancia") continue;
        const int index = seen[name]++;
        XmlNodePtr match;
        int n = 0;
        for (const auto& candidate : cfdi::ElementChildren(rows))
            if (candidate->baseName() == name && n++ == index) match = candidate;
        const QString childPath = path + "/" + name + "[" + QString::number(index + 1) + "]";
        if (!match) out << childPath + " not held";
        else heldByRows(*child, *match, childPath, out);
    }
}

class CfdiStamped : public CfdiTest {
protected:
    void SetUp() override {
        CfdiTest::SetUp();
        QStandardPaths::setTestModeEnabled(true);
        // The goods' key may be hazardous: the rows' writer then states MaterialPeligroso.
        exec("INSERT INTO engRefClaveProdServ (Clave, Descripcion, MaterialPeligroso) VALUES (10101500, 'Bovinos', '0,1')");
    }

    // A road file whose locations, and its quantity's, go by identifiers of its own
    // (OR000101, DE000202), not those of any catalogue location.
    static Cfdi ownIdentifiers() {
        Cfdi c;
        c.ubicaciones.replace("OR000001", "OR000101").replace("DE000002", "DE000202");
        c.mercancias.replace("OR000001", "OR000101").replace("DE000002", "DE000202");
        return c;
    }
    // The waybill the command makes from the file; with `unlisted`, its CFDI is then no longer
    // listed, which leaves the waybill editable. 0 when none was made.
    int32_t madeFrom(const QString& file, const Cfdi& c, bool unlisted) {
        const int32_t row = issuedFile(file, c);
        if (CrearTransportes({row}).Creados() != 1) return 0;
        if (unlisted) exec("UPDATE docDocumentCFDiSAT SET DeletedOn='2022-03-05 10:00:00' WHERE DocSATID=?", {Variant(row)});
        return scalar("SELECT MAX(TransportID) FROM docTransport").toLong();
    }

    // The waybill's window that the command opened.
    frmMain* windowOf(int32_t id) {
        for (const auto& w : engine.OpenWindows())
            if (w.id == id && w.window) return qobject_cast<frmMain*>(w.window.data());
        return nullptr;
    }
};

// A hand-made file (identifiers of its own, weight detail, a stated total other than the
// goods' sum, MaterialPeligroso="No", no PrimaSeguro, 150.5), a rail file and an air file:
// each made into a waybill through the command states its file everywhere.
TEST_F(CfdiStamped, AWaybillMadeFromAFileStatesThatFile) {
    Cfdi road = ownIdentifiers();
    road.mercancias.replace(R"( PrimaSeguro="100.50")", "");
    road.mercancias.replace(R"(Cantidad="2.5")", R"(Cantidad="150.5")");
    ASSERT_TRUE(road.mercancias.contains(R"(PesoBrutoTotal="510.000")"));  // the goods weigh 500
    ASSERT_TRUE(road.mercancias.contains(R"(MaterialPeligroso="No")"));
    ASSERT_TRUE(road.mercancias.contains("<cartaporte20:DetalleMercancia "));
    const struct {
        const char* what;
        Cfdi file;
    } cases[] = {{"road", road}, {"rail", cfditest::RailCfdi()}, {"air", cfditest::AirCfdi()}};
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QString name = QStringLiteral("estampado%1.xml").arg(++n);
        const int32_t row = issuedFile(name, c.file);
        Boxes::Reset();
        run({row});
        // Nothing is left to complete.
        ASSERT_EQ(boxes(), QStringList({"Generar transporte: 1 documento creado"}));
        const int32_t id = scalar("SELECT TransportID FROM docTransport t JOIN docDocumentCFDiSAT s ON s.DocumentID = "
                                  "t.DocumentID WHERE s.DocSATID=?",
                                  {Variant(row)})
                               .toLong();
        ASSERT_GT(id, 0);
        const QString file = c.file.text();

        // The stored complement is the file's own text of it.
        const QString stored = scalar("SELECT XMLComplemento FROM docTransport WHERE TransportID=?", {Variant(id)}).text();
        EXPECT_EQ(stored, complementText(file));
        EXPECT_EQ(differences(file, stored), QStringList());

        // "Visualizar XML" of the waybill's window states it, and asks nothing: the waybill has
        // no diagnostics ("0 Errores").
        frmMain* window = windowOf(id);
        ASSERT_TRUE(window);
        EXPECT_TRUE(window->DocTimbrado);
        EXPECT_EQ(window->NumErrores, 0);
        Boxes::Reset();
        engine.opened.clear();
        ExecuteCommand(window, "VisualizarXML");
        EXPECT_TRUE(Boxes::Shown().isEmpty()) << boxes().join('\n').toStdString();
        ASSERT_EQ(engine.opened, QStringList({ucGeneral::PreviewPath()}));
        QFile preview(ucGeneral::PreviewPath());
        ASSERT_TRUE(preview.open(QIODevice::ReadOnly));
        const QString shown = QString::fromUtf8(preview.readAll());
        EXPECT_TRUE(shown.contains(R"(xmlns:cartaporte20="http://www.sat.gob.mx/CartaPorte20")"));
        EXPECT_EQ(differences(file, shown), QStringList());
        window->close();

        // The rows hold every value of it: what they write again is the file, number by number.
        clsCartaPorte rows;
        rows.Load(id);
        EXPECT_EQ(QString::fromUtf8(rows.ComplementoTimbrado), stored);
        rows.ComplementoTimbrado.clear();
        const QString written = rows.GetXML(true);
        auto source = corvane::XmlDocument::create(), output = corvane::XmlDocument::create();
        ASSERT_TRUE(source->loadXML(file));
        ASSERT_TRUE(output->loadXML(written));
        QStringList notHeld;
        heldByRows(*complementOf(*source), *output->documentElement(), "CartaPorte", notHeld);
        EXPECT_EQ(notHeld, QStringList());
        // The header row keeps the totals the file states, as it states them.
        const XmlNodePtr complement = complementOf(*source);
        const XmlNodePtr goods = complement->selectSingleNode("cartaporte20:Mercancias");
        const auto header = [&](const char* column) {
            return scalar(QStringLiteral("SELECT %1 FROM docTransport WHERE TransportID=?").arg(column), {Variant(id)});
        };
        const Variant distance = complement->getAttribute("TotalDistRec");
        if (!distance.isNull()) EXPECT_EQ(header("TotalDistRec").text(), distance.text());
        EXPECT_EQ(header("MercanciasPesoBrutoTotal").toDouble(), goods->getAttribute("PesoBrutoTotal").toDouble());
        if (const Variant neto = goods->getAttribute("PesoNetoTotal"); !neto.isNull())
            EXPECT_EQ(header("MercanciasPesoNetoTotal").toDouble(), neto.toDouble());
        EXPECT_EQ(header("MercanciasNumTotalMercancias").toLong(), goods->getAttribute("NumTotalMercancias").toLong());
        // And each line's weight detail, as the file gives it.
        int line = 0;
        for (const auto& m : cfdi::ElementChildren(*goods, cfdi::kCartaPorte20Ns, QLatin1StringView("Mercancia"))) {
            ++line;
            for (const auto& d : cfdi::ElementChildren(*m, cfdi::kCartaPorte20Ns, QLatin1StringView("DetalleMercancia"))) {
                const clsDetalleMercancia& held = rows.Mercancias()->Item(line)->Detalle();
                EXPECT_EQ(held.UnidadPesoMerc, d->getAttribute("UnidadPesoMerc").text());
                EXPECT_EQ(held.PesoBruto, d->getAttribute("PesoBruto").toDouble());
                EXPECT_EQ(held.PesoNeto, d->getAttribute("PesoNeto").toDouble());
                EXPECT_EQ(held.PesoTara, d->getAttribute("PesoTara").toDouble());
                EXPECT_EQ(held.NumPiezas, d->getAttribute("NumPiezas").toLong());
            }
        }
    }
}

// The identifiers a file gives its locations are the waybill's, whatever catalogue locations
// the waybill is bound to; a waybill to be stamped takes the catalogue's.
TEST_F(CfdiStamped, TheFilesIdentifiersAreKeptAndTheCatalogueNamesTheOthers) {
    Cfdi c = ownIdentifiers();
    ASSERT_EQ(CrearTransportes({issuedFile("ids.xml", c)}).Creados(), 1);
    EXPECT_EQ(count("docTransportUbicacion", "IDUbicacion IN ('OR000101', 'DE000202') AND UbicacionID > 0"), 2);
    EXPECT_EQ(count("docTransportMercanciaCantidadTransporta", "IDOrigen='OR000101' AND IDDestino='DE000202'"), 1);

    // Its copy is the clerk's: bound again, it names the catalogue's locations.
    clsCartaPorte copy;
    copy.Load(scalar("SELECT MAX(TransportID) FROM docTransport").toLong());
    copy.ResetData();
    EXPECT_TRUE(copy.ComplementoTimbrado.isEmpty());
    for (const auto& u : *copy.Ubicaciones()) {
        u->UbicacionID = 0;
        u->IDUbicacion.clear();
    }
    ASSERT_TRUE(copy.ReconstituirDatosFaltante());
    for (const auto& u : *copy.Ubicaciones())
        EXPECT_EQ(u->IDUbicacion, u->TipoUbicacion.left(2).toUpper() + QString::number(u->UbicacionID).rightJustified(6, '0'));
}

// What no row holds as the file states it is told at the import: a rail car whose stated net
// tonnes are not its containers' sum. The stamped text keeps the file's number.
TEST_F(CfdiStamped, WhatTheRowsCannotHoldIsToldAtTheImport) {
    Cfdi rail = cfditest::RailCfdi();
    rail.mercancias.replace(R"(ToneladasNetasCarro="2.5")", R"(ToneladasNetasCarro="3")");
    const int32_t row = issuedFile("tren.xml", rail);
    Boxes::Reset();
    run({row});
    const int32_t id = scalar("SELECT MAX(TransportID) FROM docTransport").toLong();
    ASSERT_GT(id, 0);
    EXPECT_EQ(Boxes::Last().text,
              QString("1 documento creado\n\nTransportes creados sin una parte de su archivo (1):\n'tren.xml' (transporte "
                      "ID%1): el carro 'CAR001' declara ToneladasNetasCarro='3' y sus contenedores suman 2.500 toneladas "
                      "netas; el transporte guarda la suma de sus contenedores (el CFDI timbrado conserva lo que declara)")
                  .arg(id));
    EXPECT_TRUE(scalar("SELECT XMLComplemento FROM docTransport WHERE TransportID=?", {Variant(id)})
                    .text()
                    .contains(R"(ToneladasNetasCarro="3")"));
}

// A file's quantity names its locations by the file's identifiers and by no catalogue
// location. The goods dialog shows those cells blank, never another location's name; its
// "Aceptar", with the row as it opened or with only its quantity typed (then Tab, which
// opens the origin's list), keeps the identifiers: the save stores them and the complement
// the rows write states them, naming the waybill's own locations.
TEST_F(CfdiStamped, TheGoodsDialogKeepsTheLocationsAFilesQuantityNames) {
    Cfdi road = ownIdentifiers();
    ASSERT_TRUE(road.mercancias.contains(R"(<cartaporte20:CantidadTransporta Cantidad="2.5" IDOrigen="OR000101")"));
    enum class Made { Stamped, Unlisted, Copied };
    const struct {
        const char* what;
        Made made;          // as imported; its CFDI no longer listed (so editable); "Copiar a nuevo" of it
        const char* typed;  // typed into the row's Cantidad cell, or nothing
        double cantidad;    // the row's quantity after the save
    } cases[] = {
        {"stamped, Aceptar as it opened", Made::Stamped, nullptr, 2.5},
        {"no longer listed, Aceptar as it opened", Made::Unlisted, nullptr, 2.5},
        {"no longer listed, the quantity typed", Made::Unlisted, "2", 2},
        {"a copy, the quantity typed", Made::Copied, "2", 2},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const int32_t imported = madeFrom(QStringLiteral("cantidad%1.xml").arg(++n), road, c.made == Made::Unlisted);
        ASSERT_GT(imported, 0);
        ASSERT_EQ(count("docTransportMercanciaCantidadTransporta q JOIN docTransportMercancia m ON "
                        "m.TransportMercanciaID = q.TransportMercanciaID",
                        "m.TransportID=? AND IFNULL(q.OrigenUbicacionID, 0)=0 AND IFNULL(q.DestinoUbicacionID, 0)=0",
                        {Variant(imported)}),
                  1);
        OpenTransport(imported);
        frmMain* w = windowOf(imported);
        ASSERT_TRUE(w);
        if (c.made == Made::Copied) ExecuteCommand(w, "CopyToNewItem");
        ASSERT_EQ(w->DocBloqueado(), c.made == Made::Stamped);
        ExecuteCommand(w, "OpenGeneral");
        QCoreApplication::processEvents();

        QString shown;
        QStringList listed;
        bool accepted = false;
        QString listOpened;  // what the origin's list shows when Tab opens it
        QTimer::singleShot(0, [&] {
            frmMercancia* d = frmMercancia::Current();
            if (!d) return;
            corvane::UnboundGrid* q = d->jgdCantidadTransportada;
            const int origen = q->ColumnIndex("OrigenUbicacionID"), destino = q->ColumnIndex("DestinoUbicacionID");
            shown = q->CellText(1, origen) + "|" + q->CellText(1, destino);
            for (const char* key : {"OrigenUbicacionID", "DestinoUbicacionID"})
                for (const auto& [value, text] : q->Column(key).ValueList) listed << value.text() + "=" + text;
            if (c.typed) {
                QTableView* v = q->View();
                const QModelIndex cell = v->model()->index(1, q->ColumnIndex("Cantidad") - 1);  // 0: the new-record line
                v->setCurrentIndex(cell);
                v->edit(cell);
                if (auto* editor = qobject_cast<QLineEdit*>(v->indexWidget(cell))) {
                    editor->setText(QString::fromUtf8(c.typed));
                    QTest::keyClick(editor, Qt::Key_Tab);
                    QCoreApplication::processEvents();
                    if (auto* list = qobject_cast<QComboBox*>(v->indexWidget(v->model()->index(1, origen - 1))))
                        listOpened = "[" + list->currentText() + "]";
                }
            }
            d->cmdOK->click();
            accepted = !d->isVisible();
            if (!accepted) d->cmdCancel->click();
        });
        w->ucGeneral->jgdItems->DoubleClick(1);
        EXPECT_TRUE(accepted) << boxes().join("\n").toStdString();
        // Blank, while the lists hold the waybill's catalogue locations: none of them is shown.
        EXPECT_EQ(shown, "|");
        EXPECT_EQ(listed.size(), 2);
        for (const QString& entry : listed) EXPECT_FALSE(entry.startsWith("0=")) << entry.toStdString();
        if (c.typed) EXPECT_EQ(listOpened, "[]");  // opened, on no entry

        Boxes::Reset();
        if (c.made != Made::Stamped) ASSERT_TRUE(engine.Save(w)) << boxes().join("\n").toStdString();
        const int32_t id = w->ID;
        ASSERT_GT(id, 0);
        EXPECT_EQ(c.made == Made::Copied, id != imported);
        w->close();

        const corvane::Params under{Variant(id)};
        const QString quantities = "docTransportMercanciaCantidadTransporta q JOIN docTransportMercancia m ON "
                                   "m.TransportMercanciaID = q.TransportMercanciaID";
        EXPECT_EQ(count(quantities, "m.TransportID=?", under), 1);
        EXPECT_EQ(count(quantities, "m.TransportID=? AND q.IDOrigen='OR000101' AND q.IDDestino='DE000202' AND q.Cantidad=?",
                        {Variant(id), Variant(c.cantidad)}),
                  1);

        clsCartaPorte doc;
        doc.Load(id);
        EXPECT_EQ(doc.ComplementoTimbrado.isEmpty(), c.made != Made::Stamped);
        auto xml = corvane::XmlDocument::create();
        ASSERT_TRUE(xml->loadXML(QString::fromUtf8(doc.GetXMLUtf8(true))));
        QStringList stated;
        for (const auto& goods : cfdi::ElementChildren(*xml->documentElement(), cfdi::kCartaPorte20Ns, QLatin1StringView("Mercancias")))
            for (const auto& m : cfdi::ElementChildren(*goods, cfdi::kCartaPorte20Ns, QLatin1StringView("Mercancia")))
                for (const auto& q : cfdi::ElementChildren(*m, cfdi::kCartaPorte20Ns, QLatin1StringView("CantidadTransporta")))
                    stated << q->getAttribute("Cantidad").text() + " " + q->getAttribute("IDOrigen").text() + " " +
                                  q->getAttribute("IDDestino").text();
        ASSERT_EQ(stated.size(), 1);
        EXPECT_TRUE(stated.first().endsWith(" OR000101 DE000202")) << stated.first().toStdString();
        EXPECT_EQ(stated.first().section(' ', 0, 0).toDouble(), c.cantidad);
        // The rows' complement names locations the waybill has.
        for (const auto& e : *doc.Errores())
            EXPECT_FALSE(e->Seccion.contains("CantidadTransporta")) << (e->Atributo + ": " + e->Descripcion).toStdString();
    }
}

// A location of a waybill made from a file is named by the file's identifier, and so are its
// quantities. The location's dialog answered "Aceptar" as it opened keeps that identifier; a
// location the clerk binds to another catalogue location takes that location's identifier,
// and the quantities that named it by the file's follow it. Either way the quantities name
// locations the waybill has.
TEST_F(CfdiStamped, ALocationsEditKeepsTheQuantitiesNamingIt) {
    Cfdi road = ownIdentifiers();
    enum class Made { Unlisted, Copied };
    enum class Edit { DialogAsOpened, AnotherCatalogueLocation, QuantitysOrigin };
    const struct {
        const char* what;
        Made made;
        Edit edit;
    } cases[] = {
        {"no longer listed, the dialog's Aceptar", Made::Unlisted, Edit::DialogAsOpened},
        {"a copy, the dialog's Aceptar", Made::Copied, Edit::DialogAsOpened},
        {"no longer listed, another catalogue location", Made::Unlisted, Edit::AnotherCatalogueLocation},
        {"a copy, another catalogue location", Made::Copied, Edit::AnotherCatalogueLocation},
        {"no longer listed, the origin picked in the goods dialog", Made::Unlisted, Edit::QuantitysOrigin},
        {"a copy, the origin picked in the goods dialog", Made::Copied, Edit::QuantitysOrigin},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const int32_t imported = madeFrom(QStringLiteral("ubicacion%1.xml").arg(++n), road, c.made == Made::Unlisted);
        ASSERT_GT(imported, 0);
        // Another catalogue location at the origin's place, for the clerk to pick.
        exec("INSERT INTO cEstrava (UbicacionNombre, BusinessEntityID, TipoTransporteID, AddressDetailID) "
             "SELECT 'Otra planta', e.BusinessEntityID, e.TipoTransporteID, e.AddressDetailID FROM cEstrava e "
             "JOIN docTransportUbicacion u ON u.UbicacionID = e.UbicacionID "
             "WHERE u.TransportID=? AND u.IDUbicacion='OR000101'",
             {Variant(imported)});
        const int32_t otra = scalar("SELECT MAX(UbicacionID) FROM cEstrava").toLong();
        OpenTransport(imported);
        frmMain* w = windowOf(imported);
        ASSERT_TRUE(w);
        if (c.made == Made::Copied) ExecuteCommand(w, "CopyToNewItem");
        ASSERT_FALSE(w->DocBloqueado());
        engine.ShowPanel(w, "ucUbicaciones");
        QCoreApplication::processEvents();
        auto* panel = static_cast<ucUbicaciones*>(w->ucUbicaciones);
        const auto& locations = *w->ucGeneral->CartaPorte->Ubicaciones();
        int origin = 0;
        for (int i = 1; i <= locations.Count(); ++i)
            if (locations.Item(i)->TipoUbicacion == "Origen") origin = i;
        ASSERT_GT(origin, 0);
        const int32_t bound = locations.Item(origin)->UbicacionID;
        ASSERT_GT(bound, 0);
        if (c.edit == Edit::QuantitysOrigin) {
            ExecuteCommand(w, "OpenGeneral");
            QCoreApplication::processEvents();
            bool accepted = false;
            QTimer::singleShot(0, [&] {
                if (frmMercancia* d = frmMercancia::Current()) {
                    d->jgdCantidadTransportada->EditCell(1, "OrigenUbicacionID", Variant(bound));
                    d->cmdOK->click();
                    accepted = !d->isVisible();
                    if (!accepted) d->cmdCancel->click();
                }
            });
            w->ucGeneral->jgdItems->DoubleClick(1);
            ASSERT_TRUE(accepted) << boxes().join("\n").toStdString();
        } else if (c.edit == Edit::DialogAsOpened) {
            bool accepted = false;
            QTimer::singleShot(0, [&] {
                if (frmUbicacion* d = frmUbicacion::Current()) {
                    d->cmdOK->click();
                    accepted = !d->isVisible();
                }
            });
            panel->jgdItems->SetRow(origin);
            panel->jgdItems->DoubleClick(origin);
            ASSERT_TRUE(accepted) << boxes().join("\n").toStdString();
        } else {
            panel->jgdItems->EditCell(origin, "UbicacionID", Variant(otra));
        }
        Boxes::Reset();
        ASSERT_TRUE(engine.Save(w)) << boxes().join("\n").toStdString();
        const int32_t id = w->ID;
        w->close();

        const QString named = c.edit == Edit::DialogAsOpened ? QStringLiteral("OR000101")
                              : "OR" + QString::number(c.edit == Edit::QuantitysOrigin ? bound : otra).rightJustified(6, '0');
        EXPECT_EQ(count("docTransportUbicacion", "TransportID=? AND IDUbicacion=?", {Variant(id), Variant(named)}), 1);
        EXPECT_EQ(count("docTransportMercanciaCantidadTransporta q JOIN docTransportMercancia m ON "
                        "m.TransportMercanciaID = q.TransportMercanciaID",
                        "m.TransportID=? AND q.IDOrigen=? AND q.IDDestino='DE000202'", {Variant(id), Variant(named)}),
                  1);
        clsCartaPorte doc;
        doc.Load(id);
        ASSERT_FALSE(doc.GetXMLUtf8(true).isEmpty());
        for (const auto& e : *doc.Errores())
            EXPECT_FALSE(e->Seccion.contains("CantidadTransporta")) << (e->Atributo + ": " + e->Descripcion).toStdString();
    }
}

// What a waybill says, for a test to compare a start's end with another's: its identifier, its
// rows' identifiers and values, its header's totals and its complement.
QString waybillState(corvane::DataLayer& dl, int32_t id) {
    QStringList out;
    const auto rows = [&](const QString& sql) {
        corvane::RecordsetPtr rs = dl.GetRecordset(sql, true, {Variant(id)});
        for (; !rs->Eof(); rs->MoveNext()) {
            QStringList values;
            for (int i = 0; i < rs->FieldCount(); ++i) values << rs->Fields(i).Value().text();
            out << values.join('|');
        }
        dl.Dispose(rs);
    };
    rows("SELECT TransportID, MercanciasPesoBrutoTotal, MercanciasNumTotalMercancias, XMLComplemento FROM docTransport "
         "WHERE TransportID=?");
    rows("SELECT * FROM docTransportUbicacion WHERE TransportID=? ORDER BY 1");
    rows("SELECT * FROM docTransportMercancia WHERE TransportID=? ORDER BY 1");
    rows("SELECT q.* FROM docTransportMercanciaCantidadTransporta q JOIN docTransportMercancia m ON "
         "m.TransportMercanciaID = q.TransportMercanciaID WHERE m.TransportID=? ORDER BY 1");
    rows("SELECT * FROM docTransportFigura WHERE TransportID=? ORDER BY 1");
    rows("SELECT * FROM orgAddressDetail WHERE StampedTransportID=? ORDER BY 1");
    return out.join('\n');
}

// The waybill the last release made of a registered file: its locations renamed by their
// catalogue locations (OR000001 and DE000002, its quantities with them), its weight detail and
// hazard mark left out, its goods' total worked out from its lines (500 where the file states
// 510), and its complement written again of those rows. That release's schema steps are all
// there, and it keeps no level of proof. The first start here makes it again of its file, in its
// place and under its identifier: its rows, its stored complement and "Visualizar XML" state the
// file, and nothing is named. A start cut short after the waybill was made again ends the same at
// the next start, and a start on a waybill that states its file leaves it as it is.
TEST_F(CfdiStamped, TheLastReleasesWaybillOfARegisteredFileIsMadeAgainOfItsFile) {
    Cfdi road = ownIdentifiers();
    road.mercancias.replace(R"( PrimaSeguro="100.50")", "");
    const QString file = road.text();
    ASSERT_TRUE(road.mercancias.contains(R"(PesoBrutoTotal="510.000")"));
    ASSERT_TRUE(road.mercancias.contains(R"(MaterialPeligroso="No")"));
    ASSERT_TRUE(road.mercancias.contains("<cartaporte20:DetalleMercancia "));
    corvane::DataLayer& dl = *engine.dataLayer();
    const struct {
        const char* what;
        bool cutShort;  // the start stopped after the waybill was made again, before the host's proof
    } cases[] = {{"one start", false}, {"a start cut short, then the next", true}};
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const int32_t id = madeFrom(QStringLiteral("anterior%1.xml").arg(++n), road, false);
        ASSERT_GT(id, 0);
        {
            corvane::TransactionScope tx(dl);
            corvane::RowRules::WithoutRules(dl, [&] {
                const auto run = [&](const char* sql) { dl.ExecuteNonQuery(sql, {Variant(id)}); };
                run("UPDATE docTransportUbicacion SET IDUbicacion=CASE IDUbicacion WHEN 'OR000101' THEN 'OR000001' "
                    "WHEN 'DE000202' THEN 'DE000002' ELSE IDUbicacion END WHERE TransportID=?");
                run("UPDATE docTransportMercanciaCantidadTransporta SET IDOrigen='OR000001', IDDestino='DE000002' WHERE "
                    "TransportMercanciaID IN (SELECT TransportMercanciaID FROM docTransportMercancia WHERE TransportID=?)");
                run("UPDATE docTransportMercancia SET MaterialPeligroso=NULL, UnidadPesoMerc=NULL, PesoBruto=NULL, "
                    "PesoNeto=NULL, PesoTara=NULL, NumPiezas=NULL WHERE TransportID=?");
                run("UPDATE docTransport SET MercanciasPesoBrutoTotal=500 WHERE TransportID=?");
                clsCartaPorte restated;
                restated.Load(id);
                restated.ComplementoTimbrado.clear();
                dl.ExecuteNonQuery("UPDATE docTransport SET XMLComplemento=? WHERE TransportID=?",
                                   {Variant::Utf8(restated.GetXMLUtf8(false)), Variant(id)});
                dl.ExecuteNonQuery("DELETE FROM engStampProofLevel");
            });
            tx.Commit();
        }
        const QString stored = [&] {
            return scalar("SELECT XMLComplemento FROM docTransport WHERE TransportID=?", {Variant(id)}).text();
        }();
        ASSERT_FALSE(differences(file, stored).isEmpty());

        if (c.cutShort) {
            EXPECT_TRUE(LlevarTimbradosASusArchivos().isEmpty());
            EXPECT_TRUE(corvane::IssuedCfdi::ProofDue(dl));
        }
        engine.BringStampsToFiles();
        EXPECT_FALSE(corvane::IssuedCfdi::ProofDue(dl));
        EXPECT_EQ(count("engStampUnproven"), 0) << scalar("SELECT group_concat(Reason, ' | ') FROM engStampUnproven").text().toStdString();

        // Under its identifier, the one waybill of its document, as the import makes it now.
        EXPECT_EQ(count("docTransport", "DocumentID=(SELECT DocumentID FROM docTransport WHERE TransportID=?)", {Variant(id)}),
                  1);
        EXPECT_EQ(count("docTransportUbicacion", "TransportID=? AND IDUbicacion IN ('OR000101', 'DE000202')", {Variant(id)}),
                  2);
        EXPECT_EQ(count("docTransportMercanciaCantidadTransporta", "IDOrigen='OR000101' AND IDDestino='DE000202' AND "
                        "TransportMercanciaID IN (SELECT TransportMercanciaID FROM docTransportMercancia WHERE TransportID=?)",
                        {Variant(id)}),
                  1);
        EXPECT_EQ(count("docTransportMercancia", "TransportID=? AND MaterialPeligroso='No' AND PesoBruto IS NOT NULL",
                        {Variant(id)}),
                  1);
        EXPECT_EQ(scalar("SELECT MercanciasPesoBrutoTotal FROM docTransport WHERE TransportID=?", {Variant(id)}).toDouble(),
                  510.0);
        EXPECT_EQ(scalar("SELECT XMLComplemento FROM docTransport WHERE TransportID=?", {Variant(id)}).text(),
                  complementText(file));
        clsCartaPorte shown;
        shown.Load(id);
        EXPECT_EQ(differences(file, shown.GetXML(true)), QStringList());
        // Its rows hold the file's values as a waybill made of it now does.
        shown.ComplementoTimbrado.clear();
        auto source = corvane::XmlDocument::create(), output = corvane::XmlDocument::create();
        ASSERT_TRUE(source->loadXML(file));
        ASSERT_TRUE(output->loadXML(shown.GetXML(true)));
        QStringList notHeld;
        heldByRows(*complementOf(*source), *output->documentElement(), "CartaPorte", notHeld);
        EXPECT_EQ(notHeld, QStringList());

        // A waybill that states its file is left as it is by a start that proves it again.
        const QString brought = waybillState(dl, id);
        exec("DELETE FROM engStampProofLevel");
        engine.BringStampsToFiles();
        EXPECT_EQ(waybillState(dl, id), brought);
        EXPECT_EQ(count("engStampUnproven"), 0);
    }
}

}  // namespace
