/*
 * Tests the catalogue picker frmCatalogo over engRefCombo rows: how the code and name filters
 * narrow the list, how an extra condition is built, how confirming writes the choice into the
 * module context's catalogo fields, and how OpenCatalogo writes it back to a line edit. The
 * fixture replaces the shipped rows with three TipoPermiso rows and one of another group, so each
 * expected list can be traced by hand. Tests drive the form through its accessors and check that
 * no message box appeared where none is expected.
 */
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include "ShellFixture.h"
#include "frmCatalogo.h"

using namespace shelltest;
using corvane::Variant;
using transport::CatalogoWhere;
using transport::frmCatalogo;

class Catalogo : public ShellTest {
protected:
    Catalogo() {
        dl().ExecuteNonQuery("DELETE FROM engRefCombo");  // a list of its own instead of the shipped ones
        // Columns in order: group, code (Custom1), shown text (ItemValue), Custom2 and order.
        // Later tests rely on the quote in the third row and on which Custom2 values end in 01.
        const char* rows[][5] = {
            {"TipoPermiso", "TPAF01", "Autotransporte federal", "x01", "1"},
            {"TipoPermiso", "TPAF02", "Transporte privado", "x02", "2"},
            {"TipoPermiso", "TPXX00", "Paso de O'Higgins", "01", "3"},
            {"OtroGrupo", "ZZ", "Otro grupo", "01", "1"},
        };
        for (auto& r : rows)
            dl().ExecuteNonQuery(
                "INSERT INTO engRefCombo (cboGroupName, Custom1, ItemValue, Custom2, cboOrder) VALUES (?, ?, ?, ?, ?)",
                {Variant(r[0]), Variant(r[1]), Variant(r[2]), Variant(r[3]), Variant(int32_t(QString(r[4]).toInt()))});
    }
    // The picker reports into this context, and tests read its catalogo fields from here, even
    // after the form has gone.
    static transport::ModuleContext& ctx() { return transport::TransportContext(); }
    static QStringList codes(frmCatalogo& f) {
        QStringList out;
        // Column 0 holds each row's code, so the result is the codes in the order shown.
        for (int i = 0; i < f.lv()->topLevelItemCount(); ++i) out << f.lv()->topLevelItem(i)->text(0);
        return out;
    }
};

TEST_F(Catalogo, FiltersByCodeAndTextWithQuotesTakenAsText) {
    frmCatalogo f(ctx());
    f.cboGroupName = "TipoPermiso";
    f.show();
    EXPECT_TRUE(codes(f).isEmpty());  // nothing until a filter is typed
    // Until a row is confirmed, the context reads as cancelled.
    EXPECT_TRUE(ctx().catalogo.Cancelled);
    struct Case {
        const char* code;
        const char* text;
        QStringList expected;
    };
    // Each case replaces both filters. Text written as SQL is matched as plain text, so it finds
    // nothing, and the row count checked below shows the table still holds its four rows. The last
    // case clears both boxes after earlier typing and lists all three TipoPermiso rows, unlike the
    // empty list at show; the OtroGrupo row never appears.
    const Case cases[] = {
        {"", "privado", {"TPAF02"}},
        {"TPAF", "", {"TPAF01", "TPAF02"}},
        {"", "O'Hig", {"TPXX00"}},
        {"", "' OR '1'='1", {}},
        {"'); DROP TABLE engRefCombo; --", "", {}},
        {"", "", {"TPAF01", "TPAF02", "TPXX00"}},
    };
    for (const Case& c : cases) {
        f.txtCodigo()->setText(c.code);
        f.txtNombre()->setText(c.text);
        EXPECT_EQ(codes(f), c.expected) << c.code << "|" << c.text;
    }
    EXPECT_TRUE(corvane::Boxes::Shown().isEmpty());
    EXPECT_EQ(dl().ExecuteScalar("SELECT COUNT(*) FROM engRefCombo").toLong(), 4);
    EXPECT_EQ(f.lv()->columnWidth(0), 0);  // the code column is there but hidden
}

// A station is found by its name typed without accents or in other letter case, and a
// typed "%" or "_" is only itself; the list keeps its order.
TEST_F(Catalogo, ATypedTextFindsItsRowsAccentsAndCaseAsideAndWildcardsAsThemselves) {
    const char* rows[][2] = {
        {"EF01", "Lázaro Cárdenas"}, {"EF02", "Cárdenas Sur"}, {"EF03", "Peñón 50% norte"},
        {"EF04", "Peñón 500 norte"}, {"E_05", "Vía a_b"},      {"EF06", "Vía axb"},
    };
    int order = 0;
    // The rows go under group Estaciones with cboOrder 1 to 6 in listed order. The code E_05 and
    // the texts holding % and _ are there for the wildcard cases.
    for (auto& r : rows)
        dl().ExecuteNonQuery("INSERT INTO engRefCombo (cboGroupName, Custom1, ItemValue, cboOrder) VALUES (?, ?, ?, ?)",
                             {Variant("Estaciones"), Variant(r[0]), Variant(r[1]), Variant(int32_t(++order))});
    frmCatalogo f(ctx());
    f.cboGroupName = "Estaciones";
    f.show();
    struct Case {
        const char* code;
        const char* text;
        QStringList expected;
    };
    // penon finds both Peñón rows, but 50% finds only EF03 because % is taken literally and does
    // not also match 500. a_b leaves out Vía axb. The code ef finds every EF code in any letter
    // case but not E_05, while _ finds only E_05.
    const Case cases[] = {
        {"", "Lazaro", {"EF01"}},
        {"", "CARDENAS", {"EF01", "EF02"}},
        {"", "lázaro cárdenas", {"EF01"}},
        {"", "penon", {"EF03", "EF04"}},
        {"", "50%", {"EF03"}},
        {"", "a_b", {"E_05"}},
        {"ef", "", {"EF01", "EF02", "EF03", "EF04", "EF06"}},
        {"_", "", {"E_05"}},
    };
    for (const Case& c : cases) {
        f.txtCodigo()->setText(c.code);
        f.txtNombre()->setText(c.text);
        EXPECT_EQ(codes(f), c.expected) << c.code << "|" << c.text;
    }
    EXPECT_TRUE(corvane::Boxes::Shown().isEmpty());
}

TEST_F(Catalogo, AnExtraConditionIsBuiltFromACheckedColumnAndABoundValue) {
    frmCatalogo f(ctx());
    f.cboGroupName = "TipoPermiso";
    // Like takes a column name that is checked and a pattern passed as a bound value; Custom2
    // ending in 01 keeps TPAF01 and TPXX00. ShowDataOnLoad fills the list at show without a typed
    // filter.
    f.Where = CatalogoWhere::Like("Custom2", "%01");
    f.ShowDataOnLoad = true;
    f.show();
    EXPECT_EQ(codes(f), QStringList({"TPAF01", "TPXX00"}));
    // And joins two conditions, and FillLv refills the list from the current Where and group.
    f.Where = CatalogoWhere::Like("Custom2", "%01").And(CatalogoWhere::Equals("Custom1", "TPXX00"));
    f.FillLv();
    EXPECT_EQ(codes(f), QStringList({"TPXX00"}));
    // A column argument that is not a plain column name is refused with a RuntimeError.
    EXPECT_THROW(CatalogoWhere::Like("Custom2 like '%' OR 1=1 --", "x"), corvane::RuntimeError);
    // A group name with a quote is a value like any other.
    f.cboGroupName = "O'Higgins";
    f.FillLv();
    EXPECT_TRUE(codes(f).isEmpty());
    EXPECT_TRUE(corvane::Boxes::Shown().isEmpty());
}

TEST_F(Catalogo, ConfirmingNeedsASelectedRow) {
    // A previous code is set first, to show that a refused confirmation leaves it as it was.
    ctx().catalogo.Codigo = "anterior";
    frmCatalogo f(ctx());
    f.cboGroupName = "TipoPermiso";
    f.ShowDataOnLoad = true;
    f.show();
    f.cmdOK()->click();
    EXPECT_EQ(corvane::Boxes::Last().text, "Tiene que seleccionar un elemento en la lista");
    EXPECT_EQ(corvane::Boxes::Last().title, "Validación");
    EXPECT_TRUE(ctx().catalogo.Cancelled);
    EXPECT_EQ(ctx().catalogo.Codigo, "anterior");
    EXPECT_TRUE(f.isVisible());

    // Row 2 is TPXX00, by cboOrder.
    f.lv()->setCurrentItem(f.lv()->topLevelItem(2));
    f.cmdOK()->click();
    EXPECT_FALSE(ctx().catalogo.Cancelled);
    EXPECT_EQ(ctx().catalogo.Codigo, "TPXX00");
    EXPECT_EQ(ctx().catalogo.Nombre, "Paso de O'Higgins");
    EXPECT_FALSE(f.isVisible());
}

// A filter that leaves one row chooses it, so that Enter in the filter takes it; with more
// rows the user chooses.
TEST_F(Catalogo, EnterTakesTheOnlyRowTheFilterLeaves) {
    struct Case {
        const char* code;
        const char* text;
        const char* taken;  // empty: nothing taken, the picker asks for a row
    };
    // TPAF matches two rows, so nothing is taken. With the TPAF0 row added below, tpaf0 is the
    // start of three codes, yet it is taken because it equals TPAF0 whole, ignoring letter case.
    const Case cases[] = {
        {"", "privado", "TPAF02"},
        {"tpxx", "", "TPXX00"},
        {"TPAF", "", ""},
        {"", "ninguno", ""},
        // A key typed whole, in any letter case, though other keys hold it.
        {"tpaf0", "", "TPAF0"},
        {"TPAF01", "", "TPAF01"},
    };
    dl().ExecuteNonQuery("INSERT INTO engRefCombo (cboGroupName, Custom1, ItemValue, Custom2, cboOrder) VALUES "
                         "('TipoPermiso', 'TPAF0', 'Permiso base', 'x01', 4)");
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.code) + "|" + c.text);
        // Cleared for each case so that Last() is this case's box.
        corvane::Boxes::Reset();
        frmCatalogo f(ctx());
        f.cboGroupName = "TipoPermiso";
        f.show();
        // A case with a code types into the code box, otherwise into the name box, and Return goes
        // to that same box.
        QLineEdit* box = *c.code ? f.txtCodigo() : f.txtNombre();
        box->setText(*c.code ? c.code : c.text);
        QTest::keyClick(box, Qt::Key_Return);
        EXPECT_EQ(ctx().catalogo.Cancelled, !*c.taken);
        if (*c.taken) {
            EXPECT_EQ(ctx().catalogo.Codigo, c.taken);
            EXPECT_FALSE(f.isVisible());
        } else {
            EXPECT_EQ(corvane::Boxes::Last().text, "Tiene que seleccionar un elemento en la lista");
            EXPECT_TRUE(f.isVisible());
        }
    }
}

TEST_F(Catalogo, OpenCatalogoWritesTheChoiceUnlessCancelled) {
    QLineEdit box;
    box.setProperty("Tag", "viejo");
    box.setText("Texto viejo");
    // OpenCatalogo runs the picker modally, so a zero-delay timer drives the form from inside its
    // event loop.
    QTimer::singleShot(0, [] {
        frmCatalogo* f = frmCatalogo::Current(transport::TransportContext());
        ASSERT_TRUE(f);
        f->txtNombre()->setText("federal");
        f->lv()->setCurrentItem(f->lv()->topLevelItem(0));
        f->cmdOK()->click();
    });
    // The chosen code goes to the box's Tag property and the shown text to its text.
    transport::OpenCatalogo(&box, "TipoPermiso", false);
    EXPECT_EQ(box.property("Tag").toString(), "TPAF01");
    EXPECT_EQ(box.text(), "Autotransporte federal");
    EXPECT_FALSE(frmCatalogo::Current(transport::TransportContext()));  // unloaded

    // Cancelling leaves the box's Tag and the context's code as the previous choice set them.
    QTimer::singleShot(0, [] { frmCatalogo::Current(transport::TransportContext())->cmdCancel()->click(); });
    transport::OpenCatalogo(&box, "TipoPermiso", false);
    EXPECT_TRUE(ctx().catalogo.Cancelled);
    EXPECT_EQ(box.property("Tag").toString(), "TPAF01");
    EXPECT_EQ(ctx().catalogo.Codigo, "TPAF01");  // kept after the window went
}
