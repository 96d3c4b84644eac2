/*
 * Checks how the engine's GetContactPartName splits a full name into given names, father's surname
 * and mother's surname, over names of four words, three words, two words with stray spaces, one
 * word and none.
 */
#include <gtest/gtest.h>

#include "TestDatabase.h"

// Full names split the Mexican way: given names first, then father's and mother's surnames.
TEST(GetContactPartName, SplitsGivenNamesAndTwoSurnames) {
    corvane::test::TestDatabase db;
    corvane::CorvaneLib& engine = db.engine();
    struct Case {
        QString name, first, father, mother;
    };
    const Case cases[] = {
        {"Juan Pérez López", "Juan", "Pérez", "López"},
        {"María José Hernández García", "María José", "Hernández", "García"},
        {"  Ana   Ruiz  ", "Ana", "Ruiz", ""},  // two words: no mother's surname
        {"Cuauhtémoc", "Cuauhtémoc", "", ""},
        {"", "", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        EXPECT_EQ(engine.GetContactPartName("FirstName", c.name), c.first);
        EXPECT_EQ(engine.GetContactPartName("LastNameFather", c.name), c.father);
        EXPECT_EQ(engine.GetContactPartName("LastNameMother", c.name), c.mother);
    }
    // A part name the engine does not know gives an empty string, not any piece of the name.
    EXPECT_EQ(engine.GetContactPartName("Nickname", "Juan Pérez López"), "");
}
