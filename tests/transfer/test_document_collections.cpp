// The line and document collections: key allocation, lookups and removal.
#include <gtest/gtest.h>

#include "TestDatabase.h"
#include "clsDocument.h"

using namespace transport;

// Adding "IDNew" rewrites the caller's string in place to a negative numbered key, so a, b and c
// show the keys they were given. Item(3) reads by position, counting from 1.
TEST(DocumentItems, NewKeysCountDownPastTheKeysHeld) {
    clsDocumentItems items;
    QString a = "IDNew", b = "IDNew", c = "IDNew";
    items.Add(a);
    items.Add(b);
    items.Add(c);
    EXPECT_EQ(a, "ID-1");
    EXPECT_EQ(b, "ID-2");
    EXPECT_EQ(c, "ID-3");
    EXPECT_EQ(items.Item(3)->Key, "ID-3");

    // Removing ID-2 does not free that number for reuse. The next new key skips past every key
    // still held.
    items.Remove("ID-2");
    QString d = "IDNew";
    items.Add(d);
    EXPECT_EQ(d, "ID-4");  // starts at -3, which is taken
    EXPECT_EQ(items.Count(), 3);

    // A key other than "IDNew" is kept as given. Keys match regardless of case, so "id77" is a
    // duplicate and throws, as does removing a key no longer held.
    QString own = "ID77";
    items.Add(own);
    EXPECT_EQ(own, "ID77");
    EXPECT_THROW(items.Add(QString("id77")), corvane::RuntimeError);
    EXPECT_THROW(items.Remove("ID-2"), corvane::RuntimeError);
}

// An unknown key, position 0 and a position past the only line all give nullptr. Positions start
// at 1, and text keys match without regard to case.
TEST(DocumentItems, ItemGivesNothingForWhatIsNotThere) {
    clsDocumentItems items;
    items.Add(QString("ID5"));
    for (const corvane::Variant& k : {corvane::Variant("ID9"), corvane::Variant(int32_t(0)), corvane::Variant(int32_t(2))})
        EXPECT_EQ(items.Item(k), nullptr) << k.text().toStdString();
    EXPECT_NE(items.Item(corvane::Variant("id5")), nullptr);
    EXPECT_NE(items.Item(corvane::Variant(int32_t(1))), nullptr);
}

// Unlike the line collection, this Add keeps "IDNew" literally, so a second "IDNew" is a
// duplicate. Each document, whether added or built directly, holds its own line collection, and
// lookup by key ignores case.
TEST(Documents, KeepTheCallersKeyAndEachDocumentItsOwnLines) {
    clsDocuments docs;
    auto first = docs.Add("IDNew");
    EXPECT_EQ(first->Key, "IDNew");
    EXPECT_THROW(docs.Add("IDNew"), corvane::RuntimeError);
    auto second = docs.Add("ID12");
    clsDocument direct;
    first->DocumentItems->Add(QString("IDNew"));
    EXPECT_EQ(first->DocumentItems->Count(), 1);
    EXPECT_EQ(second->DocumentItems->Count(), 0);
    EXPECT_EQ(direct.DocumentItems->Count(), 0);
    EXPECT_NE(first->DocumentItems, second->DocumentItems);
    EXPECT_EQ(docs.Item(corvane::Variant("id12")), second);
}
