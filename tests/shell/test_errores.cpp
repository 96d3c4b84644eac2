#include <QCoreApplication>
#include <QTimer>
#include <QTreeWidget>

#include "ShellFixture.h"
#include "clsErrores.h"
#include "frmErrores.h"

using namespace shelltest;
using transport::clsErrores;

namespace {
struct Doc {
    std::shared_ptr<clsErrores> Errores = std::make_shared<clsErrores>();
};
}  // namespace

TEST(Diagnostics, IDNewNumbersFromCountPlusOneSkippingTakenKeys) {
    clsErrores list;
    QString key = "IDNew";
    for (int n = 1; n <= 3; ++n) {
        key = "IDNew";
        auto e = list.Add(key);
        EXPECT_EQ(e->ID, -n);
        EXPECT_EQ(e->Key, "ID-" + QString::number(n));
    }
    EXPECT_EQ(key, "ID-3");
    // Stored without collection keys: reached by position only.
    EXPECT_FALSE(list.Item("ID-1"));
    EXPECT_EQ(list.Item(1)->Key, "ID-1");

    clsErrores keyed;
    keyed.Add("a", "ID-2");
    keyed.Add("b", "ID-3");
    key = "IDNew";
    auto e = keyed.Add(key);
    EXPECT_EQ(e->Key, "ID-4");
    EXPECT_EQ(e->ID, -4);

    auto plain = keyed.Add("idnew");  // only the exact request numbers
    EXPECT_EQ(plain->Key, "idnew");
    EXPECT_EQ(plain->ID, 0);
    EXPECT_FALSE(keyed.Item("nada"));
    EXPECT_FALSE(keyed.Item(0));
    EXPECT_THROW(keyed.Remove("nada"), corvane::RuntimeError);
    keyed.Remove("ID-2");
    EXPECT_EQ(keyed.Count(), 3);
}

class DiagnosticsList : public ShellTest {};

TEST_F(DiagnosticsList, ListsEveryEntryWithTheImageOfItsKind) {
    auto doc = std::make_shared<Doc>();
    struct Row {
        int16_t tipo;
        const char* seccion;
        const char* descripcion;
    };
    for (const Row& r : {Row{1, "Encabezado", "Debe de haber por lo menos una vía de transporte."},
                         Row{2, "Ubicaciones:Ubicacion", "RFC no válido"}, Row{7, "Mercancias", "Otro"},
                         Row{3, "Esquema", "El elemento no es válido según el esquema del SAT"}}) {
        auto e = doc->Errores->Add("IDNew");
        e->TipoID = r.tipo;
        e->Seccion = r.seccion;
        e->Descripcion = r.descripcion;
        e->Atributo = "Atr";
        e->Elemento = "Elem";
        e->Valor = "Val";
    }
    transport::frmErrores* f = transport::frmErrores::Instance();
    f->SetCartaPorte(doc);
    f->ReloadList();  // before its load: nothing
    EXPECT_EQ(f->List()->topLevelItemCount(), 0);
    f->show();
    QTreeWidget* lv = f->List();
    ASSERT_EQ(lv->columnCount(), 5);
    QStringList headers;
    for (int c = 0; c < 5; ++c) headers << lv->headerItem()->text(c);
    EXPECT_EQ(headers, QStringList({"Sección", "Elemento", "Atributo", "Valor", "Descripción"}));
    ASSERT_EQ(lv->topLevelItemCount(), 4);
    EXPECT_EQ(lv->topLevelItem(0)->text(0), "Encabezado");
    EXPECT_EQ(lv->topLevelItem(0)->text(4), "Debe de haber por lo menos una vía de transporte.");
    EXPECT_EQ(lv->topLevelItem(1)->text(1), "Elem");
    for (int i = 0; i < 4; ++i) {
        const int tipo = lv->topLevelItem(i)->data(0, Qt::UserRole).toInt();
        const QIcon expected = f->Image(tipo);
        EXPECT_EQ(lv->topLevelItem(i)->icon(0).cacheKey(), expected.cacheKey()) << i;
    }
    EXPECT_FALSE(f->Image(1).isNull());
    EXPECT_FALSE(f->Image(2).isNull());
    EXPECT_NE(f->Image(1).cacheKey(), f->Image(2).cacheKey());
    EXPECT_TRUE(lv->topLevelItem(2)->icon(0).isNull());  // a kind without an image
    // A check against the SAT's schema is an error, and shows as one.
    EXPECT_EQ(lv->topLevelItem(3)->icon(0).cacheKey(), f->Image(1).cacheKey());

    // A new list on the document shows on ReloadList.
    doc->Errores = std::make_shared<clsErrores>();
    EXPECT_EQ(lv->topLevelItemCount(), 4);
    f->ReloadList();
    EXPECT_EQ(lv->topLevelItemCount(), 0);
    transport::frmErrores::Unload();
    EXPECT_FALSE(transport::frmErrores::IsLoaded());
}

// A description longer than its column is read whole: the row's tip holds it.
TEST_F(DiagnosticsList, ALongDescriptionIsReadWhole) {
    auto doc = std::make_shared<Doc>();
    const QString text = QString::fromUtf8("La suma del peso bruto de las mercancías no coincide con el peso bruto total "
                                           "declarado en el encabezado del complemento; revise el peso de cada línea "
                                           "de mercancías y el total capturado antes de timbrar el documento.");
    for (const QString& d : {QStringLiteral("Corta"), text}) {
        auto e = doc->Errores->Add("IDNew");
        e->TipoID = 1;
        e->Seccion = "Mercancias";
        e->Descripcion = d;
    }
    transport::frmErrores* f = transport::frmErrores::Instance();
    f->SetCartaPorte(doc);
    f->show();
    QTreeWidget* lv = f->List();
    ASSERT_EQ(lv->topLevelItemCount(), 2);
    QTreeWidgetItem* row = lv->topLevelItem(1);
    EXPECT_EQ(row->toolTip(4), text);
    EXPECT_LT(lv->columnWidth(4), lv->fontMetrics().horizontalAdvance(text));
    transport::frmErrores::Unload();
}

TEST_F(DiagnosticsList, WithoutADocumentTheFillingReportsItsError) {
    transport::frmErrores* f = transport::frmErrores::Instance();
    f->show();
    EXPECT_EQ(corvane::Boxes::Last().title, "Error - FillLv");
    EXPECT_EQ(f->List()->columnCount(), 5);
    transport::frmErrores::Unload();
}

// Nothing that runs while the list is shown (a timer, a queued close) may hide the window
// half-shown: a modal run of it would then wait on a window nobody can see.
TEST_F(DiagnosticsList, AModalRunClosedAsSoonAsItShowsEnds) {
    auto doc = std::make_shared<Doc>();
    doc->Errores->Add("IDNew")->Descripcion = "Una";
    transport::frmErrores* f = transport::frmErrores::Instance();
    f->SetCartaPorte(doc);
    bool closedVisible = false, stuck = false;
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [&] {
        if (transport::frmErrores::IsLoaded() && transport::frmErrores::Instance()->isVisible()) {
            closedVisible = true;
            transport::frmErrores::Instance()->close();
        }
    });
    closer.start(0);
    // Ends a run that the close could not reach, so that the test fails instead of waiting.
    QTimer::singleShot(3000, [&] {
        stuck = true;
        closer.stop();
        QCoreApplication::exit(0);  // every running loop, the hidden window's too
    });
    f->exec();
    closer.stop();
    EXPECT_TRUE(closedVisible);
    EXPECT_FALSE(stuck);
    transport::frmErrores::Unload();
}
