#include <gtest/gtest.h>

#include "TestDatabase.h"

#include "BoxService.h"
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
