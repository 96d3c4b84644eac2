// Every box, grid column and cell column of every window that feeds a CFDI attribute is
// found by the field it is bound by, and read by that attribute's SAT type as the SAT's
// schemas state it: its decimals and range for a number, its length for a text, capitals for
// a catalogue's code, and never a text cut as it is pasted.
#include <QHeaderView>
#include <QRegularExpression>
#include <QSet>
#include <cmath>
#include <QTableWidget>

#include "DocumentEditor.h"
#include "HostRecordForm.h"
#include "HostRecordWindow.h"
#include "InputRules.h"
#include "ModesFixture.h"
#include "ModuleMain.h"
#include "ObjectRegistry.h"
#include "SatFields.h"
#include "SatSchema.h"
#include "frmDatosEmpresa.h"
#include "frmFiguraTransporte.h"
#include "frmMercancia.h"
#include "frmTrasladoAutotransporte.h"
#include "frmUbicacion.h"
#include "Panel.h"
#include "clsMercancia.h"

using namespace modestest;

namespace {

// The fields boxes are bound by that feed no attribute of a CFDI: the database's own
// columns and the host's records.
const QStringList kNoAttribute = {"TransportDescription", "UbicacionNombre"};

// The attribute's type as the SAT's schema states it, read past the table of the boxes.
transport::SatTypeRule typeOf(const corvane::SatField& f) {
    QList<QStringView> path;
    const QString text = QString::fromLatin1(f.path);
    for (QStringView p : QStringView(text).split(QLatin1Char('/'))) path << p;
    return transport::SatSchema::Instance()
        .Attributes(f.document == corvane::SatDocument::Cfdi ? transport::SatSchema::Document::Cfdi
                                                              : transport::SatSchema::Document::Complement,
                    path)
        .Rule(QString::fromLatin1(f.attribute));
}

double bound(const QString& text) { return text.toDouble(); }

// A number the type takes with all its decimals, one with a decimal more, and one out of
// its range on each side it has (empty when it has none).
struct NumberProbes {
    QString taken, tooManyDecimals, below, above;
};

NumberProbes probesOf(const transport::SatTypeRule& t) {
    NumberProbes p;
    const double least = t.bounds.min.isEmpty() ? 1 : std::max(1.0, std::ceil(bound(t.bounds.min)));
    const QString whole = QString::number(qint64(least));
    const int d = t.fractionDigits;
    if (d > 0) p.taken = whole + "." + QString(d - 1, '0') + "1";
    else if (d == 0) p.taken = whole;
    else p.taken = whole + ".123456789";  // no limit of decimals
    if (d >= 0) p.tooManyDecimals = whole + "." + QString(d, '0') + "1";
    if (!t.bounds.min.isEmpty()) p.below = bound(t.bounds.min) > 0 ? "0" : "-1";
    if (!t.bounds.max.isEmpty()) p.above = QString::number(qint64(bound(t.bounds.max)) + 1);
    return p;
}

// The most characters a text type takes: its maxLength, or its pattern's one class repeated.
int mostOf(const transport::SatTypeRule& t) {
    if (t.bounds.maxLength > 0) return t.bounds.maxLength;
    static const QRegularExpression repeated(R"(^\[[^\]]*\]\{(\d+),(\d+)\}$)");
    const QRegularExpressionMatch m = repeated.match(t.bounds.pattern);
    return m.hasMatch() ? m.captured(2).toInt() : 0;
}

class SatFields : public ModesTest {
protected:
    // A window of a sibling module of the host, as its "Nuevo" opens it.
    QWidget* openNew(const char* progId, const char* name) {
        auto module = corvane::ObjectRegistry::CreateAs<corvane::ModuleMain>(progId);
        modules_ << module;
        module->SetCorvaneLib(&engine);
        module->OpenForm(0, Variant(), false);
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == name && w->isVisible()) return w;
        return nullptr;
    }
    QList<std::shared_ptr<corvane::ModuleMain>> modules_;
};

}  // namespace

TEST_F(SatFields, EveryBoxIsReadByTheSatTypeOfTheAttributeItFeeds) {
    const int32_t id = storeWaybill();
    transport::frmMain* waybill = open(id);
    for (QWidget* panel : {static_cast<QWidget*>(road(waybill)), static_cast<QWidget*>(sea(waybill)),
                           static_cast<QWidget*>(air(waybill)), static_cast<QWidget*>(rail(waybill))})
        ASSERT_TRUE(panel);
    // The goods dialog on a line of its own, as the goods grid opens it.
    auto* goodsDialog = new transport::frmMercancia;
    goodsDialog->Mercancia = std::make_shared<transport::clsMercancia>();
    goodsDialog->show();
    const QList<QPair<QString, QWidget*>> windows = {
        {"Carta porte", waybill},
        {"Mercancía", goodsDialog},
        {"Ubicación", new transport::frmUbicacion},
        {"Figura", new transport::frmFiguraTransporte},
        {"Traslado", new transport::frmTrasladoAutotransporte},
        {"Vehículos", openNew("Vehicle.clsMain", "frmVehiculo")},
        {"Documentos", new corvane::frmDocumento(engine, 0)},
        {"Empresa", new corvane::frmDatosEmpresa(engine)},
    };
    // How a window reads its boxes as it takes them, and what it says then (empty: taken):
    // a panel of the waybill as Guardar has it take its typed values, the goods dialog on
    // "Aceptar".
    const auto said = [](const std::function<void()>& take) {
        corvane::Boxes::Reset();
        take();
        const QList<corvane::ShownBox> shown = corvane::Boxes::Shown();
        return shown.isEmpty() ? QString() : shown.last().text;
    };
    const QHash<QString, std::function<QString(QLineEdit*)>> takes = {
        {"Carta porte",
         [&](QLineEdit* box) {
             transport::Panel* panel = nullptr;
             for (QWidget* w = box; w && !panel; w = w->parentWidget()) panel = qobject_cast<transport::Panel*>(w);
             return panel ? said([panel] { panel->TakeTypedValues(); }) : QString("no panel");
         }},
        {"Mercancía", [&](QLineEdit*) { return said([goodsDialog] { goodsDialog->Accept(); }); }},
    };
    QStringList walked, unbound;
    int taken = 0;
    int numbers = 0, texts = 0, columns = 0;
    for (const auto& [window, root] : windows) {
        ASSERT_TRUE(root) << window.toStdString();
        // Boxes.
        for (QLineEdit* box : root->findChildren<QLineEdit*>()) {
            const QString field = box->property("DataField").toString();
            if (field.isEmpty()) continue;
            const QString where = window + " " + box->objectName() + " (" + field + ")";
            SCOPED_TRACE(where.toStdString());
            const corvane::SatField* f = corvane::FindSatField(field);
            if (!f) {
                if (!kNoAttribute.contains(field)) unbound << where;
                continue;
            }
            walked << where;
            const transport::SatTypeRule type = typeOf(*f);
            ASSERT_TRUE(type.declared) << f->path << "@" << f->attribute;
            // Nothing pasted is cut or dropped by a rule of the box's own: the SAT type's rule
            // refuses it, naming the box (a year box takes four digits as typed).
            if (!corvane::IsYearBox(box)) {
                EXPECT_EQ(box->maxLength(), 32767);
                if (!box->isReadOnly()) {
                    const int most = type.bounds.numeric ? 0 : mostOf(type);
                    const QString pasted = type.bounds.numeric ? QString(" 1,234.5 ")
                                           : most > 0          ? "  " + QString(most + 1, QLatin1Char('a')) + "  "
                                                               : QString("  abc  123 ");
                    const QString before = box->text();
                    box->clear();
                    box->insert(pasted);  // as a paste puts it
                    EXPECT_EQ(box->text(), pasted);
                    box->setText(before);
                }
            }
            const QString caption = box->accessibleName().isEmpty() ? box->objectName() : box->accessibleName();
            if (type.bounds.numeric) {
                if (corvane::IsYearBox(box)) continue;
                ++numbers;
                const NumberProbes p = probesOf(type);
                // The box is left as it was for the window's own reading below.
                struct Restore {
                    QLineEdit* box;
                    QString text;
                    ~Restore() { box->setText(text); }
                } restore{box, box->text()};
                const auto fault = [&](const QString& typed) {
                    box->setText(typed);
                    return corvane::BoxNumberFault(box, caption, field, type.fractionDigits == 0);
                };
                EXPECT_EQ(fault(p.taken), QString()) << p.taken.toStdString();
                for (const QString& refused : {p.tooManyDecimals, p.below, p.above}) {
                    if (refused.isEmpty()) continue;
                    const QString why = fault(refused);
                    EXPECT_TRUE(why.contains(QString::fromUtf8("«%1»").arg(refused)) &&
                                why.contains(QString::fromUtf8("«%1»").arg(caption)))
                        << refused.toStdString() << ": " << why.toStdString();
                }
            } else {
                ++texts;
                const int most = mostOf(type);
                if (most > 0) {
                    const QString longer(most + 1, QLatin1Char('A'));
                    const QString why = corvane::SatTextFault(longer, caption, field);
                    EXPECT_TRUE(why.contains(longer) && why.contains(caption)) << why.toStdString();
                    // Blanks the type collapses are no part of the value, and do not count.
                    if (type.whitespace == transport::SatWhitespace::Collapse)
                        EXPECT_EQ(corvane::SatText("  " + QString(most, 'A') + " ", field), QString(most, 'A'));
                }
                if (type.bounds.enumeration) EXPECT_EQ(corvane::SatText(" h87 ", field), "H87");
                // The window itself reads the box by that rule: a text longer than the type
                // takes is refused as the window takes its boxes, quoted whole.
                const auto take = takes.value(window);
                if (take && most > 0 && !box->isReadOnly() && !box->isHidden()) {
                    ++taken;
                    const QString before = box->text();
                    const QString longer(most + 1, QLatin1Char('A'));
                    box->setText(longer);
                    const QString why = take(box);
                    EXPECT_TRUE(why.contains(QString::fromUtf8("«%1»").arg(longer)) &&
                                (box->accessibleName().isEmpty() || why.contains(box->accessibleName())))
                        << why.toStdString();
                    box->setText(before);
                }
            }
        }
        // Grid columns, by their keys.
        for (corvane::UnboundGrid* grid : root->findChildren<corvane::UnboundGrid*>()) {
            for (int c = 1; c <= grid->ColumnCount(); ++c) {
                const QString key = grid->Column(c).Key;
                const corvane::SatField* f = corvane::FindSatField(key);
                if (!f || !grid->Column(c).Visible) continue;
                ++columns;
                SCOPED_TRACE((window + " " + grid->objectName() + " " + key).toStdString());
                const transport::SatTypeRule type = typeOf(*f);
                ASSERT_TRUE(type.declared);
                if (type.bounds.numeric) EXPECT_EQ(corvane::SatDecimals(key), type.fractionDigits);
                if (type.bounds.enumeration) EXPECT_EQ(corvane::SatText(" h87 ", key), "H87");
            }
        }
        // Cell columns that name their field.
        for (QTableWidget* table : root->findChildren<QTableWidget*>()) {
            for (int c = 0; c < table->columnCount(); ++c) {
                const QTableWidgetItem* header = table->horizontalHeaderItem(c);
                const QString field = header ? header->data(Qt::UserRole).toString() : QString();
                const corvane::SatField* f = corvane::FindSatField(field);
                if (!f) continue;
                ++columns;
                const transport::SatTypeRule type = typeOf(*f);
                ASSERT_TRUE(type.declared);
                if (!type.bounds.numeric) {
                    const QString longer(mostOf(type) + 1, QLatin1Char('A'));
                    EXPECT_FALSE(corvane::SatTextFault(longer, header->text(), field).isEmpty()) << field.toStdString();
                    continue;
                }
                const NumberProbes p = probesOf(type);
                EXPECT_EQ(corvane::SatNumberFault(p.taken, header->text(), field), QString());
                EXPECT_FALSE(corvane::SatNumberFault(p.tooManyDecimals, header->text(), field).isEmpty());
            }
        }
    }
    EXPECT_EQ(unbound, QStringList()) << "boxes bound to a field the table of SAT fields does not name";
    // The walk reached the boxes of every kind (a window that lost its bindings would pass unseen).
    EXPECT_GE(numbers, 15) << walked.join("\n").toStdString();
    EXPECT_GE(texts, 15) << walked.join("\n").toStdString();
    EXPECT_GE(columns, 5);
    EXPECT_GE(taken, 25) << "text boxes read by their window";
    for (const char* expected : {"txtPrimaSeguro", "txtValorMercancia", "txtCargoPorTasacion", "txtDistanciaRecorrida",
                                 "txtNumLicencia", "AutotransportePrimaSeguro"})
        EXPECT_TRUE(walked.filter(expected).size() >= 1) << expected;
}

// The table names attributes the SAT's schemas declare, each once.
TEST(SatFieldTable, NamesDeclaredAttributesOnce) {
    corvane::test::EnsureApplication();
    QSet<QString> seen;
    for (const corvane::SatField& f : corvane::SatFields()) {
        SCOPED_TRACE(f.field);
        EXPECT_TRUE(typeOf(f).declared) << f.path << "@" << f.attribute;
        EXPECT_FALSE(seen.contains(QString(f.field).toLower()));
        seen << QString(f.field).toLower();
        EXPECT_EQ(corvane::FindSatField(f.field), &f);
    }
}
