#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <functional>

#include "TestDatabase.h"

#include "BoxService.h"
#include "CorvaneLib.h"
#include "ObjectRegistry.h"

using namespace corvane;

TEST(Boxes, ScriptedAnswersAreTakenInOrderAndRecorded) {
    Boxes::Reset();
    Boxes::ScriptAnswer(vb::No);
    EXPECT_EQ(Boxes::MsgBox("¿Guardar?", vb::YesNo | vb::Question, "Transporte"), vb::No);
    // Without a script a box takes its default button and never waits.
    EXPECT_EQ(Boxes::MsgBox("¿Seguro?", vb::YesNoCancel), vb::Yes);
    EXPECT_EQ(Boxes::MsgBox("¿Seguro?", vb::YesNoCancel | vb::DefaultButton2), vb::No);
    EXPECT_EQ(Boxes::MsgBox("Listo"), vb::OK);
    Boxes::ScriptInput("ABC");
    EXPECT_EQ(Boxes::InputBox("Nombre", "Ubicación", "x"), "ABC");
    EXPECT_EQ(Boxes::InputBox("Nombre", "Ubicación", "x"), "x");

    const auto shown = Boxes::Shown();
    ASSERT_EQ(shown.size(), 6);
    EXPECT_EQ(shown[0].text, "¿Guardar?");
    EXPECT_EQ(shown[0].title, "Transporte");
    EXPECT_EQ(shown[0].style, vb::YesNo | vb::Question);
    EXPECT_TRUE(shown[4].input);
}

TEST(Boxes, GuardedReportsTheFailureUnderItsTitle) {
    Boxes::Reset();
    const int r = Guarded("CartaPorte.Save", -7, []() -> int { throw RuntimeError(13, "Type mismatch"); });
    EXPECT_EQ(r, -7);
    ASSERT_EQ(Boxes::Shown().size(), 1);
    EXPECT_EQ(Boxes::Last().title, "CartaPorte.Save");
    EXPECT_EQ(Boxes::Last().text, "Type mismatch");
    EXPECT_EQ(Boxes::Last().style, vb::Information);
}

// Work committed before a step that failed is named where the step's box says nothing was
// saved, while the caller's scope lives (and a held box, shown later within it, once); outside
// any scope, and in a box that claims nothing of the kind, the text stays as written.
TEST(Boxes, WhatWasSavedBeforeAFailedStepIsNamedInItsBox) {
    const QString busy = "Otro proceso no terminó a tiempo. No se guardó nada; intente de nuevo.";
    const QString rule = "El documento ya está timbrado. No se guardaron los cambios.";
    const QString lower = "No se pudo guardar el traslado; no se guardó nada.";
    const QString other = "El cliente no tiene RFC; captúrelo en «Empresas».";
    const QString kept = "La carta porte 5 quedó guardada, pero no se timbró nada";
    struct Case {
        const char* what;
        std::function<void()> show;
        QStringList said;
    };
    const Case cases[] = {
        {"outside any scope", [&] { Boxes::MsgBox(busy, vb::Information); }, {busy}},
        {"each claim in a scope",
         [&] {
             SavedBefore saved(kept);
             for (const QString& t : {busy, rule, lower, other}) Boxes::MsgBox(t, vb::Exclamation);
         },
         {"Otro proceso no terminó a tiempo. La carta porte 5 quedó guardada, pero no se timbró nada; intente de nuevo.",
          "El documento ya está timbrado. La carta porte 5 quedó guardada, pero no se timbró nada.",
          "No se pudo guardar el traslado; la carta porte 5 quedó guardada, pero no se timbró nada.", other}},
        {"a box with buttons",
         [&] {
             SavedBefore saved(kept);
             Boxes::MsgBoxButtons(busy, {"Aceptar"});
         },
         {"Otro proceso no terminó a tiempo. La carta porte 5 quedó guardada, pero no se timbró nada; intente de nuevo."}},
        {"a box held in the scope, shown after the step",
         [&] {
             SavedBefore saved(kept);
             HeldBoxes held;
             Boxes::MsgBox(rule, vb::Information);
         },
         {"El documento ya está timbrado. La carta porte 5 quedó guardada, pero no se timbró nada."}},
        {"the innermost scope, then the outer one again",
         [&] {
             SavedBefore outer(kept);
             {
                 SavedBefore inner("El traslado 7 quedó guardado, pero no se timbró nada");
                 Boxes::MsgBox(rule);
             }
             Boxes::MsgBox(rule);
         },
         {"El documento ya está timbrado. El traslado 7 quedó guardado, pero no se timbró nada.",
          "El documento ya está timbrado. La carta porte 5 quedó guardada, pero no se timbró nada."}},
        {"after the scope", [&] { { SavedBefore saved(kept); } Boxes::MsgBox(busy); }, {busy}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Boxes::Reset();
        c.show();
        QStringList said;
        for (const ShownBox& b : Boxes::Shown()) said << b.text;
        EXPECT_EQ(said, c.said);
    }
}

namespace {
QStringList numbered(const QString& what, int n) {
    QStringList out;
    for (int i = 1; i <= n; ++i) out << QStringLiteral("%1 %2").arg(what).arg(i);
    return out;
}
}  // namespace

// A box lists at most 20 lines of each of its lists, then how many more, whichever way it
// is shown (a message, a box with buttons of its own, one held and shown later): a rerun
// of 733 records would put its "Aceptar" far below the screen. Short lists, text that is
// not a list and a list cut already are shown as given.
TEST(Boxes, EveryListOfABoxStopsAtTwentyLinesAndSaysHowManyMore) {
    const QStringList made = numbered("Documento ID", 733);
    const QStringList failed = numbered("Fila", 25);
    const QString first20 = made.mid(0, 20).join('\n');
    const QString cut = "Ya generados, no se crearon de nuevo:\n" + first20 + "\n… y 713 más.";
    const QString question = "Del libro 'a.xlsx' ya se generaron 733 de estos registros, con los documentos:\n" +
                             made.join('\n') + "\n\nGenerarlos de nuevo crea otro documento.";
    struct Case {
        const char* what;
        std::function<void()> show;
        QString said;
    };
    const Case cases[] = {
        {"two lists of a result", [&] {
             Boxes::MsgBox("2 documentos creados\n\nYa generados, no se crearon de nuevo:\n" + made.join('\n') +
                           "\n\nNo se crearon:\n" + failed.join('\n'), vb::Information);
         },
         "2 documentos creados\n\n" + cut + "\n\nNo se crearon:\n" + failed.mid(0, 20).join('\n') + "\n… y 5 más."},
        {"a question with buttons", [&] { Boxes::MsgBoxButtons(question, {"Generarlos de nuevo", "Cancelar"}); },
         "Del libro 'a.xlsx' ya se generaron 733 de estos registros, con los documentos:\n" + first20 +
             "\n… y 713 más.\n\nGenerarlos de nuevo crea otro documento."},
        {"held, then shown", [&] {
             HeldBoxes held;
             Boxes::MsgBox("Ya generados, no se crearon de nuevo:\n" + made.join('\n'));
         },
         cut},
        {"a list without a heading", [&] { Boxes::MsgBox(failed.join('\n')); },
         failed.mid(0, 20).join('\n') + "\n… y 5 más."},
        {"cut already", [&] { Boxes::MsgBox(cut); }, cut},
        {"21 lines: one more line says no less",
         [&] { Boxes::MsgBox("No se crearon:\n" + failed.mid(0, 21).join('\n')); },
         "No se crearon:\n" + failed.mid(0, 21).join('\n')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Boxes::Reset();
        c.show();
        ASSERT_EQ(Boxes::Shown().size(), 1);
        EXPECT_EQ(Boxes::Last().text, c.said);
    }
    EXPECT_EQ(ListedInLine(numbered("Bodega", 3)), "Bodega 1, Bodega 2, Bodega 3");
    EXPECT_EQ(ListedInLine(numbered("falta", 12), "; "),
              numbered("falta", 10).join("; ") + " y 2 más");
}

// Inside a write transaction a message waits for the transaction's end before it is put
// on screen; a box whose answer is needed there is a fault of its caller, kept for the tests.
TEST(Boxes, NoBoxWaitsOnScreenWhileAWriteTransactionIsOpen) {
    test::TestDatabase db;
    QList<QPair<QString, int>> onScreen;  // text, write transactions open then
    Boxes::SetInteractive(true);
    Boxes::SetPresenter([&](const ShownBox& b) {
        onScreen << qMakePair(b.text, DataLayer::OpenWriteTransactions());
        return int(vb::OK);
    });
    db.dl().BeginTrans();
    EXPECT_EQ(Boxes::MsgBox("Falló la mercancía", vb::Information, "Mercancia.Save"), vb::OK);
    EXPECT_TRUE(onScreen.isEmpty());
    db.dl().RollbackTrans();
    EXPECT_EQ(Boxes::MsgBox("Siguiente", vb::Information, "Transporte"), vb::OK);  // what waited comes first
    Boxes::SetInteractive(false);
    Boxes::SetPresenter(nullptr);
    EXPECT_EQ(onScreen, (QList<QPair<QString, int>>{{"Falló la mercancía", 0}, {"Siguiente", 0}}));
    EXPECT_TRUE(Boxes::Shown()[0].duringWrite);
    EXPECT_FALSE(Boxes::Shown()[1].duringWrite);
    EXPECT_TRUE(Boxes::TakeWriteTransactionFaults().isEmpty());

    db.dl().BeginTrans();
    Boxes::MsgBox("¿Seguir?", vb::YesNo | vb::Question, "Transporte");
    db.dl().RollbackTrans();
    const QList<ShownBox> faults = Boxes::TakeWriteTransactionFaults();
    ASSERT_EQ(faults.size(), 1);
    EXPECT_EQ(faults[0].text, "¿Seguir?");
}

// The save question on screen: each button's letter is marked, and Alt with it presses that button.
TEST(Boxes, TheButtonsOfABoxOnScreenAnswerToTheirMarkedLetters) {
    test::EnsureApplication();
    struct Case {
        int keys;  // the box's buttons
        Qt::Key letter;
        int answer;
        const char* captions;
    };
    const Case cases[] = {
        {vb::YesNoCancel, Qt::Key_N, vb::No, "&Sí|&No|&Cancelar"},
        {vb::YesNoCancel, Qt::Key_C, vb::Cancel, "&Sí|&No|&Cancelar"},
        {vb::YesNo, Qt::Key_S, vb::Yes, "&Sí|&No"},
        {vb::OKCancel, Qt::Key_A, vb::OK, "&Aceptar|&Cancelar"},
    };
    Boxes::SetInteractive(true);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.captions);
        QStringList captions;
        // The box is modal: it is read and answered from the event loop it runs.
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box || !box->isVisible()) return;
            poll.stop();
            // The button that Alt and the letter press: the one whose marked letter it is.
            QAbstractButton* pressed = nullptr;
            for (QAbstractButton* b : box->buttons()) {
                captions << b->text();
                if (b->shortcut() == QKeySequence(Qt::ALT | c.letter)) pressed = b;
            }
            if (pressed) pressed->click();
            else box->reject();  // no such letter: let the test go on
        });
        poll.start(10);
        const int answer = Boxes::MsgBox("¿Desea guardar los cambios?", c.keys | vb::Question, "Transporte");
        poll.stop();
        captions.sort();
        QStringList expected = QString(c.captions).split('|');
        expected.sort();
        EXPECT_EQ(captions, expected);
        EXPECT_EQ(answer, c.answer);
    }
    Boxes::SetInteractive(false);
}

namespace {
struct Probe : Object {
    int n = 41;
};
}  // namespace

TEST(ObjectRegistry, CreatesByIdentifierWithoutRegardToCase) {
    ObjectRegistry::Register("Test.clsProbe", [] { return std::make_shared<Probe>(); });
    auto p = ObjectRegistry::CreateAs<Probe>("test.CLSPROBE");
    ASSERT_TRUE(p);
    EXPECT_EQ(p->n, 41);
    try {
        ObjectRegistry::Create("Nadie.clsMain");
        FAIL();
    } catch (const RuntimeError& e) {
        EXPECT_EQ(e.Number(), kCannotCreateObject);
    }
    EXPECT_FALSE(ObjectRegistry::LoadLibrary("../evil"));
}

// The open dialog filters by the patterns, whatever the caption writes in its parentheses.
TEST(FileDialogFilters, EachCaptionFiltersByItsPatterns) {
    struct Case {
        const char* filter;
        QStringList expected;
    } cases[] = {
        {"MS Excel (*.xls; *xlsx)|*.xls; *.xlsx", {"MS Excel (*.xls *.xlsx)"}},
        {"Archivo XML (*.xml)|*.xml", {"Archivo XML (*.xml)"}},
        {"Texto|*.txt|Todos (*.*)|*.*", {"Texto (*.txt)", "Todos (*.*)"}},
        {"Sin patrón (*.csv)", {"Sin patrón (*.csv)"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(corvane::CorvaneLib::FileDialogFilters(QString::fromUtf8(c.filter)), c.expected) << c.filter;
}
