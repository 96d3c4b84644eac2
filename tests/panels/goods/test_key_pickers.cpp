// The SAT product-key browser and the unit-key picker.
#include <QKeyEvent>
#include <QTest>

#include "ClaveProdServSearch.h"
#include "GoodsDialogFixture.h"
#include "frmClavesProductosSAT.h"
#include "frmClavesUnidadSAT.h"

using namespace goodstest;
using transport::frmClavesProductosSAT;
using transport::frmClavesUnidadSAT;

namespace {

QStringList listed(const QTreeWidget* lv, int column = 0) {
    QStringList out;
    for (int i = 0; i < lv->topLevelItemCount(); ++i) out << lv->topLevelItem(i)->text(column);
    return out;
}

// The tree as "text" lines indented by depth.
QStringList tree(const QTreeWidget* tv) {
    QStringList out;
    std::function<void(const QTreeWidgetItem*, int)> walk = [&](const QTreeWidgetItem* n, int depth) {
        out << QString(depth * 2, ' ') + n->text(0) + (n->isExpanded() ? "" : " (closed)");
        for (int i = 0; i < n->childCount(); ++i) walk(n->child(i), depth + 1);
    };
    for (int i = 0; i < tv->topLevelItemCount(); ++i) walk(tv->topLevelItem(i), 0);
    return out;
}

QTreeWidgetItem* row(const QTreeWidget* lv, const QString& clave) {
    for (int i = 0; i < lv->topLevelItemCount(); ++i)
        if (lv->topLevelItem(i)->text(0) == clave) return lv->topLevelItem(i);
    return nullptr;
}

}  // namespace

class KeyBrowser : public GoodsDialogTest {
protected:
    frmClavesProductosSAT* browse(const QString& start = QString()) {
        auto* b = new frmClavesProductosSAT;
        b->Clave = start;
        b->show();
        return b;
    }
    QStringList search(frmClavesProductosSAT* b, const QString& text, bool favourites = false) {
        b->chkFilterFavorites->setChecked(favourites);
        b->SearchClaves(text);
        return listed(b->lv);
    }
};

TEST_F(KeyBrowser, WordsAreSearchedTogetherBoundAndWithoutCaseOrAccents) {
    frmClavesProductosSAT* b = browse();
    EXPECT_EQ(b->windowTitle(), "Claves de Productos del SAT");
    EXPECT_EQ(listed(b->lv), QStringList{"00000001"});  // empty start: the keys outside the tree
    EXPECT_TRUE(b->lv->topLevelItem(0)->isSelected());
    EXPECT_EQ(b->tv->topLevelItemCount(), 0);
    struct Case {
        const char* text;
        QStringList claves;
    };
    const Case cases[] = {
        {"vivos perros", {"10101502"}},                 // both words, in either order
        {"PERROS camion", {"10101502"}},                // letter case and accents do not matter
        {"perros  vivos", {"10101502"}},                // two spaces: an empty word that everything holds
        {"gatos", {"10101501", "01010101"}},            // levels 4 and 5; the hierarchy above is not listed
        {"hurones", {"00000001"}},                      // not for Carta Porte: nothing, so the keys outside
        {"p", {"00000001"}},                            // one character: no search
        {"O'Brien", {"31181702"}},                      // a quote is a letter
        {"' OR '1'='1", {"00000001"}},
        {"50%", {"24112701"}},                          // "%" is itself, not "50" and anything
        {"500", {"50001000"}},
        {"n_x", {"31181702"}},                          // "_" is itself
        {"o_b", {"00000001"}},
        {"g5 1010101", {"01010101"}},                   // the complete key and the key are searched too
    };
    for (const Case& c : cases) EXPECT_EQ(search(b, QString::fromUtf8(c.text)), c.claves) << c.text;
    EXPECT_EQ(db.dl().ExecuteScalar("SELECT COUNT(*) FROM engRefClaveProdServ").toLong(), 13);
}

TEST_F(KeyBrowser, FavouritesKeepToTheCompanysKeysAndTheirChildren) {
    const int owner = db.engine().OwnedBusinessEntityID();
    sql("INSERT INTO orgClaveProdServFavorite (ClaveProdServID, IsFavorite, BusinessEntityID) VALUES (6, 1, ?), "
        "(8, 1, ?), (12, 0, ?), (10, 1, ?)",
        {Variant(owner), Variant(owner), Variant(owner), Variant(owner + 1)});
    frmClavesProductosSAT* b = browse();
    EXPECT_EQ(search(b, "vivos", true), QStringList({"10101502"}));
    EXPECT_EQ(search(b, "tarima", true), QStringList({"24112700", "24112701"}));  // the class and its key
    EXPECT_EQ(search(b, "aceite", true), QStringList({"00000001"}));  // not a favourite (0)
    EXPECT_EQ(search(b, "empaques", true), QStringList({"00000001"}));  // another company's
    b->chkFilterFavorites->setChecked(false);
    b->txtFind->setText("vivos");
    b->chkFilterFavorites->click();  // a click searches at once
    EXPECT_EQ(listed(b->lv), QStringList({"10101502"}));
}

TEST_F(KeyBrowser, AKeyThatMayNotBeChosenShowsRedWithoutItsMarkAndIsRefused) {
    frmClavesProductosSAT* b = browse("tarima");
    ASSERT_EQ(listed(b->lv), QStringList({"24112700", "24112701"}));
    QTreeWidgetItem* key = row(b->lv, "24112701");
    EXPECT_EQ(key->text(1), "Tarima de madera 50% pino ");
    EXPECT_EQ(key->foreground(0).color(), QColor(255, 0, 0));
    EXPECT_EQ(key->foreground(1).color(), QColor(255, 0, 0));
    b->lv->setCurrentItem(key);
    b->cmdOK->click();
    EXPECT_EQ(corvane::Boxes::Last().text, QString::fromUtf8("Esta clave no está habilitada para usarse en un XML"));
    EXPECT_EQ(corvane::Boxes::Last().title, QString::fromUtf8("Validación"));
    EXPECT_TRUE(b->Cancelled);
    EXPECT_FALSE(b->isHidden());

    // In the tree: the class and the key are refused as well.
    b->BuildTree(key);
    QTreeWidgetItem* clase = b->tv->topLevelItem(0)->child(0)->child(0)->child(0)->child(0);
    ASSERT_TRUE(clase);
    EXPECT_EQ(clase->text(0), "24112700 - Tarimas ");
    for (QTreeWidgetItem* node : {clase, clase->child(0)}) {
        corvane::Boxes::Reset();
        b->tv->setCurrentItem(node);
        b->ChooseTreeNode();
        EXPECT_EQ(corvane::Boxes::Shown().size(), 1) << node->text(0).toStdString();
        EXPECT_TRUE(b->Cancelled);
    }

    // No row selected.
    corvane::Boxes::Reset();
    b->lv->clearSelection();
    b->Confirm();
    EXPECT_EQ(corvane::Boxes::Last().text, "Tiene que escoger un elemento en la lista");
}

TEST_F(KeyBrowser, TheTreeShowsThePathOfAKeyAndChoosesKeysAndClasses) {
    frmClavesProductosSAT* b = browse("gatos");
    b->BuildTree(row(b->lv, "01010101"));  // a key of level 5
    EXPECT_EQ(tree(b->tv), QStringList({"Claves Productos SAT", "  Material vivo vegetal y animal",
                                        "    10100000 - Animales vivos", "      10101500 - Animales de granja",
                                        "        10101501 - Gatos y perros", "          1010101 - Gatos vivos de raza"}));
    b->BuildTree(row(b->lv, "10101501"));  // a class: its children usable in a Carta Porte
    EXPECT_EQ(tree(b->tv).mid(4),
              QStringList({"        10101501 - Gatos y perros", "          1010101 - Gatos vivos de raza",
                           "          10101502 - Perros vivos para CAMIÓN", "          31181701 - Empaques de espuma",
                           "          31181702 - Empaque de O'Brien_x", "          50001000 - Aceite de oliva 500ml"}));
    // A family does nothing; a class is chosen.
    QTreeWidgetItem* familia = b->tv->topLevelItem(0)->child(0)->child(0)->child(0);
    b->tv->setCurrentItem(familia);
    b->ChooseTreeNode();
    EXPECT_TRUE(b->Cancelled);
    b->tv->setCurrentItem(familia->child(0));
    b->ChooseTreeNode();
    EXPECT_FALSE(b->Cancelled);
    EXPECT_EQ(b->Clave, "10101501 - Gatos y perros");
    delete b;

    // A key outside the hierarchy: its node is the entry itself, so it can be chosen.
    b = browse();
    b->BuildTree(b->lv->topLevelItem(0));
    EXPECT_EQ(tree(b->tv), QStringList({"Claves Productos SAT", QString::fromUtf8("  00000001 - Clave fuera de catálogo")}));
    b->tv->setCurrentItem(b->tv->topLevelItem(0)->child(0));
    b->ChooseTreeNode();
    EXPECT_FALSE(b->Cancelled);
    EXPECT_EQ(b->Clave, QString::fromUtf8("00000001 - Clave fuera de catálogo"));
    delete b;

    // OK on a row: the key in eight digits and the description.
    b = browse("raza");
    EXPECT_EQ(listed(b->lv, 2), QStringList({QString::fromUtf8("Estímulo 8%")}));
    b->cmdOK->click();
    EXPECT_EQ(b->Clave, "01010101 - Gatos vivos de raza");
    EXPECT_FALSE(b->Cancelled);
}

TEST_F(KeyBrowser, TypingSearchesOnceOnTheSeventhTickAfterTheLastKey) {
    frmClavesProductosSAT* b = browse();
    b->Timer->stop();  // the test drives the ticks
    for (const char* key : {"p", "e", "r", "r", "o"}) {
        QTest::keyClicks(b->txtFind, key);
        b->Timer->stop();
        b->Tick();
        b->Tick();
    }
    EXPECT_EQ(b->txtFind->text(), "perro");
    EXPECT_EQ(b->TimerTicks, 2);
    for (int i = 0; i < 4; ++i) b->Tick();
    EXPECT_EQ(listed(b->lv), QStringList({"00000001"}));  // six ticks: not yet
    b->Tick();
    EXPECT_EQ(listed(b->lv), QStringList({"10101501", "10101502"}));
    EXPECT_EQ(b->TimerTicks, 0);
    EXPECT_FALSE(b->Timer->isActive());
}

// Enter in "Buscar" takes what the typed text finds, never the row the list showed before:
// a search still waiting for its tick runs first; a text that finds nothing takes nothing.
TEST_F(KeyBrowser, EnterInTheSearchBoxTakesTheFirstKeyTheTypedTextFinds) {
    struct Case {
        const char* start;  // the list before typing, its first row selected
        const char* typed;
        int ticks;          // of the search delay before Enter (7 runs the search)
        const char* taken;  // empty: nothing taken, the browser stays open and says why
    };
    const Case cases[] = {
        {"gatos", "perros vivos", 0, "10101502 - Perros vivos para CAMIÓN"},  // Enter before the results
        {"gatos", "aceite", 3, "50001000 - Aceite de oliva 500ml"},           // halfway through the delay
        {"gatos", "perros", 7, "10101501 - Gatos y perros"},                  // results shown: the first
        {"gatos", "hurones", 0, ""},    // nothing found: not the keys listed in its place
        {"aceite", "hurones", 7, ""},   // nor once they are shown
        {"", "", 0, ""},                // nothing typed: the keys outside the tree are no match either
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        corvane::Boxes::Reset();
        frmClavesProductosSAT* b = browse(QString::fromUtf8(c.start));
        b->Timer->stop();  // the test drives the ticks
        b->txtFind->clear();
        QTest::keyClicks(b->txtFind, c.typed);
        b->Timer->stop();
        for (int i = 0; i < c.ticks; ++i) b->Tick();
        QTest::keyClick(b->txtFind, Qt::Key_Return);
        if (*c.taken) {
            EXPECT_FALSE(b->Cancelled);
            EXPECT_EQ(b->Clave, QString::fromUtf8(c.taken));
            EXPECT_TRUE(b->isHidden());
            EXPECT_TRUE(corvane::Boxes::Shown().isEmpty());
        } else {
            EXPECT_TRUE(b->Cancelled);
            EXPECT_FALSE(b->isHidden());
            ASSERT_EQ(corvane::Boxes::Shown().size(), 1);
            EXPECT_EQ(corvane::Boxes::Last().text,
                      QString::fromUtf8("Ninguna clave de producto o servicio coincide con «%1» de «Buscar». "
                                        "Escriba otras palabras o la clave de 8 dígitos.")
                          .arg(c.typed));
        }
        delete b;
    }
}

// "&Aceptar" clicked before the typed text's results appear takes the first of them too.
TEST_F(KeyBrowser, AceptarRunsAPendingSearchFirst) {
    frmClavesProductosSAT* b = browse("gatos");
    b->Timer->stop();
    b->txtFind->clear();
    QTest::keyClicks(b->txtFind, "aceite");
    b->cmdOK->click();
    EXPECT_FALSE(b->Cancelled);
    EXPECT_EQ(b->Clave, "50001000 - Aceite de oliva 500ml");
}

// What the clerk last chose stands: a key clicked in the tree below is the key "&Aceptar"
// takes, not the row of the list above it; a double click on it takes it too; a row
// clicked in the list afterwards is the choice again.
TEST_F(KeyBrowser, AceptarTakesTheKeyLastChosenInTheTreeOrTheList) {
    const QString perros = QString::fromUtf8("10101502 - Perros vivos para CAMIÓN");
    struct Case {
        const char* name;
        bool doubleClick;     // on the tree's key, rather than a click and "&Aceptar"
        bool listAfterwards;  // a click on the list's row after the tree's key
        QString taken;
    };
    const Case cases[] = {
        {"click and Aceptar", false, false, perros},
        {"double click", true, false, perros},
        {"the list clicked again", false, true, "10101501 - Gatos y perros"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        frmClavesProductosSAT* b = browse("perros");
        b->Timer->stop();
        QTreeWidgetItem* clase = row(b->lv, "10101501");
        ASSERT_TRUE(clase);
        QTest::mouseClick(b->lv->viewport(), Qt::LeftButton, {}, b->lv->visualItemRect(clase).center());
        QTreeWidgetItem* key = b->tv->topLevelItem(0)->child(0)->child(0)->child(0)->child(0)->child(1);
        ASSERT_TRUE(key);
        ASSERT_EQ(key->text(0), "10101502 - Perros vivos para CAMIÓN");
        const QPoint at = b->tv->visualItemRect(key).center();
        if (c.doubleClick) {
            QTest::mouseClick(b->tv->viewport(), Qt::LeftButton, {}, at);
            QTest::mouseDClick(b->tv->viewport(), Qt::LeftButton, {}, at);
        } else {
            QTest::mouseClick(b->tv->viewport(), Qt::LeftButton, {}, at);
            if (c.listAfterwards) {
                // The list's row again: the tree is rebuilt for it.
                QTest::mouseClick(b->lv->viewport(), Qt::LeftButton, {}, b->lv->visualItemRect(clase).center());
            }
            b->cmdOK->click();
        }
        EXPECT_FALSE(b->Cancelled);
        EXPECT_TRUE(b->isHidden());
        EXPECT_EQ(b->Clave, c.taken);
        EXPECT_TRUE(corvane::Boxes::Shown().isEmpty());
        delete b;
    }
}

// The browser folds typed words and the keys' texts as every other search does: any
// accent and letter case aside, not only those of Spanish, in the word index and in the
// words searched as typed alike.
TEST_F(KeyBrowser, TheSearchFoldsAsEveryOtherSearch) {
    sql("UPDATE engRefClaveProdServ SET Descripcion=? WHERE ID=12", {Variant(QString::fromUtf8("Crème-brûlée ÀLA Øre"))});
    frmClavesProductosSAT* b = browse();
    struct Case {
        const char* text;
        QStringList claves;
    };
    const Case cases[] = {
        {"creme-brulee", {"50001000"}},  // a word with a hyphen is searched as typed
        {"CRÈME-BRÛLÉE", {"50001000"}},
        {"ala", {"50001000"}},           // through the word index
        {"crème-brulée-x", {"00000001"}},
    };
    for (const Case& c : cases) EXPECT_EQ(search(b, QString::fromUtf8(c.text)), c.claves) << c.text;
    EXPECT_EQ(transport::WordsMatch(QString::fromUtf8("ÀLA Camión")), QString::fromUtf8("\"ala\"* \"camion\"*"));
}

TEST_F(KeyBrowser, TheWordIndexFindsTheBeginningsOfWordsAndFollowsTheCatalogue) {
    frmClavesProductosSAT* b = browse();
    sql("UPDATE engRefClaveProdServ SET PalabrasSimilares='canes mascotas' WHERE ID=6");
    sql("UPDATE engRefClaveProdServ SET Descripcion='Vinagre de manzana' WHERE ID=12");
    sql("DELETE FROM engRefClaveProdServ WHERE ID=10");
    struct Case {
        const char* text;
        QStringList claves;
    };
    const Case cases[] = {
        {"perro", {"10101501", "10101502"}},  // the beginning of a word
        {"erros", {"00000001"}},              // the middle of one is not
        {"MASCOTA", {"10101502"}},            // similar words are searched
        {"vinagre", {"50001000"}},            // a changed description
        {"aceite", {"00000001"}},             // and not the one it had
        {"espuma", {"00000001"}},             // a deleted key
        {"101015", {"10101501", "10101502"}}, // a key by its first digits
        {"0%", {"24112701"}},                 // "%" is itself, not "0" and anything
        {"n_", {"31181702"}},                 // and so is "_"
        {"vivos n_", {"00000001"}},           // every word, as typed or as a beginning
    };
    for (const Case& c : cases) EXPECT_EQ(search(b, QString::fromUtf8(c.text)), c.claves) << c.text;
}

// The catalogue the host ships: every Carta Porte key, with the descriptions and similar
// words of the SAT's list (the schema's later keys without).
class ShippedKeys : public ::testing::Test {
protected:
    ShippedKeys() : db(corvane::HostDatabase::LargeCatalogues::Load) {
        corvane::test::EnsureApplication();
        corvane::Boxes::Reset();
        transport::SetEngine(&db.engine());
    }
    ~ShippedKeys() override { transport::SetEngine(nullptr); }
    corvane::test::TestDatabase db;
};

TEST_F(ShippedKeys, TheBrowserFindsKeysByTheirWordsWithoutCaseOrAccents) {
    frmClavesProductosSAT b;
    b.show();
    const QStringList diesel = {"15101505", "15101513", "25121501", "25121503", "25191803", "26101504",
                                "26101771", "26101773"};
    struct Case {
        const char* text;
        QStringList first;  // the first keys listed, in order
        int count;
    };
    const Case cases[] = {
        {"diesel", diesel, 12},
        {"DIÉSEL", diesel, 12},
        {"Diésel combustible", {"15101505", "15101513", "26101778"}, 3},
        {"humo diesel", {"25191803"}, 1},  // one word of the description, one of its similar words
        {"tornillos perno", {"31161501"}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        b.SearchClaves(QString::fromUtf8(c.text));
        const QStringList found = listed(b.lv);
        EXPECT_EQ(found.size(), c.count);
        EXPECT_EQ(found.mid(0, c.first.size()), c.first);
    }
    b.SearchClaves("diesel");
    EXPECT_EQ(b.lv->topLevelItem(0)->text(1), "Combustible diesel");
    b.cmdOK->click();
    EXPECT_FALSE(b.Cancelled);
    EXPECT_EQ(b.Clave, "15101505 - Combustible diesel");
}

TEST_F(ShippedKeys, TheBrowserFindsAKeyByItsCodeShowsItsPathAndReturnsIt) {
    frmClavesProductosSAT b;
    b.Clave = "10102001";
    b.show();
    // A later key of the schema, which the SAT's list does not describe, shows the key.
    ASSERT_EQ(listed(b.lv), QStringList{"10102001"});
    EXPECT_EQ(b.lv->topLevelItem(0)->text(1), "10102001");
    b.SearchClaves("311615");
    const QStringList found = listed(b.lv);
    EXPECT_EQ(found.size(), 34);
    EXPECT_EQ(found.mid(0, 2), QStringList({"31161500", "31161501"}));
    EXPECT_EQ(listed(b.lv, 1).mid(0, 2), QStringList({"Tornillos", "Tornillos de perno"}));

    b.SearchClaves("31161501");
    ASSERT_EQ(listed(b.lv), QStringList{"31161501"});
    b.BuildTree(b.lv->topLevelItem(0));
    // Segments and families have no description in the SAT's list: their key stands for it.
    EXPECT_EQ(tree(b.tv), QStringList({"Claves Productos SAT", "  Productos", "    31000000 - 31000000",
                                       "      31160000 - 31160000", "        31161500 - Tornillos",
                                       "          31161501 - Tornillos de perno"}));
    b.cmdOK->click();
    EXPECT_FALSE(b.Cancelled);
    EXPECT_EQ(b.Clave, "31161501 - Tornillos de perno");
    EXPECT_TRUE(corvane::Boxes::Shown().isEmpty());
}

TEST_F(ShippedKeys, AClassTheSatDoesNotListIsShownButNotChosen) {
    frmClavesProductosSAT b;
    b.Clave = "50211502";
    b.show();
    ASSERT_EQ(listed(b.lv), QStringList{"50211502"});
    b.BuildTree(b.lv->topLevelItem(0));
    QTreeWidgetItem* clase = b.tv->topLevelItem(0)->child(0)->child(0)->child(0)->child(0);
    ASSERT_TRUE(clase);
    EXPECT_EQ(clase->text(0), "50211500 - 50211500");  // a class the list does not describe either
    b.tv->setCurrentItem(clase);
    b.ChooseTreeNode();
    EXPECT_TRUE(b.Cancelled);
    EXPECT_EQ(corvane::Boxes::Last().text, QString::fromUtf8("Esta clave no está habilitada para usarse en un XML"));
    b.tv->setCurrentItem(clase->child(0));
    b.ChooseTreeNode();
    EXPECT_FALSE(b.Cancelled);
    EXPECT_EQ(b.Clave, "50211502 - Cigarrillos o cigarros");
}

class UnitPicker : public GoodsDialogTest {
protected:
    frmClavesUnidadSAT* pick() {
        auto* p = new frmClavesUnidadSAT;
        p->show();
        return p;
    }
    void TearDown() override { frmClavesUnidadSAT::Catalogue().Clear(); }
};

TEST_F(UnitPicker, FiltersKeyAndNameInMemoryIgnoringLetterCase) {
    frmClavesUnidadSAT::Catalogue().Clear();
    frmClavesUnidadSAT* p = pick();
    EXPECT_EQ(p->windowTitle(), QString::fromUtf8("Catálogo de unidades"));
    EXPECT_EQ(listed(p->lv), QStringList({"XBX", "KGM", "H87", "LTR"}));  // by name
    struct Case {
        const char* filter;
        QStringList claves;
    };
    const Case cases[] = {
        {"kilo", {"KGM"}},
        {"LITRO", {"LTR"}},
        {"87pie", {"H87"}},           // across the end of the key and the start of the name
        {"masa", {}},                 // the description is not searched
        {"pza", {}},                  // ... nor the symbol
        {" pieza", {}},               // a leading blank is kept
        {"", {"XBX", "KGM", "H87", "LTR"}},
    };
    for (const Case& c : cases) {
        p->txtFind->setText(QString::fromUtf8(c.filter));
        EXPECT_EQ(listed(p->lv), c.claves) << c.filter;
    }
    p->txtFind->setText("kgm");
    p->lv->clearSelection();
    p->cmdOK->click();  // nothing selected: nothing happens
    EXPECT_TRUE(p->Cancelled);
    EXPECT_TRUE(corvane::Boxes::Shown().isEmpty());
    p->lv->setCurrentItem(p->lv->topLevelItem(0));
    p->cmdOK->click();
    EXPECT_FALSE(p->Cancelled);
    EXPECT_EQ(p->Clave, "KGM - Kilogramo");
}

TEST_F(UnitPicker, TheCatalogueIsReadOnceForTheModule) {
    frmClavesUnidadSAT::Catalogue().Clear();
    delete pick();
    sql("DELETE FROM engRefClaveUnidad WHERE Clave='XBX'");
    sql("INSERT INTO engRefClaveUnidad (Clave, Nombre) VALUES ('MTR', 'Metro')");
    frmClavesUnidadSAT* p = pick();
    EXPECT_EQ(listed(p->lv), QStringList({"XBX", "KGM", "H87", "LTR"}));
    // A listed unit the catalogue no longer holds is refused.
    p->lv->topLevelItem(0)->setData(0, Qt::UserRole, "ID999");
    p->lv->setCurrentItem(p->lv->topLevelItem(0));
    p->cmdOK->click();
    EXPECT_EQ(corvane::Boxes::Last().text, "No se encuentra la clave en la lista");
    EXPECT_TRUE(p->Cancelled);
}

// A filter that leaves one unit has it chosen: "&Aceptar" and Enter take it at once.
TEST_F(UnitPicker, TheSingleMatchIsChosenAndAceptarOrEnterTakeIt) {
    frmClavesUnidadSAT::Catalogue().Clear();
    struct Case {
        const char* name;
        std::function<void(frmClavesUnidadSAT*)> accept;
    };
    const Case cases[] = {
        {"Aceptar", [](frmClavesUnidadSAT* p) { p->cmdOK->click(); }},
        {"Enter in Buscar", [](frmClavesUnidadSAT* p) { QTest::keyClick(p->txtFind, Qt::Key_Return); }},
        {"Enter in the list", [](frmClavesUnidadSAT* p) {
             p->lv->setFocus();
             QTest::keyClick(p->lv, Qt::Key_Return);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        frmClavesUnidadSAT* p = pick();
        p->txtFind->setFocus();
        QTest::keyClicks(p->txtFind, "kilo");
        ASSERT_EQ(listed(p->lv), QStringList{"KGM"});
        c.accept(p);
        EXPECT_FALSE(p->Cancelled);
        EXPECT_EQ(p->Clave, "KGM - Kilogramo");
        EXPECT_TRUE(p->isHidden());
        delete p;
    }
    // Several matches: none is taken for the clerk.
    frmClavesUnidadSAT* p = pick();
    QTest::keyClicks(p->txtFind, "l");
    ASSERT_GT(p->lv->topLevelItemCount(), 1);
    QTest::keyClick(p->txtFind, Qt::Key_Return);
    EXPECT_TRUE(p->Cancelled);
    EXPECT_FALSE(p->isHidden());
}
