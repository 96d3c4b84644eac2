// The address editor writes nothing on its own: not the addresses it shows (whatever its
// boxes' handlers look up while they are filled), not another owner's when the owner
// changes; and none of its handlers runs while it is destroyed.
#include <QApplication>
#include <QLineEdit>
#include <gtest/gtest.h>

#include "AddressFixture.h"
#include "clsDomicilios.h"
#include "ucDomicilio.h"

using namespace corvane;
using namespace transport;
using addresses_test::AddressDb;

namespace {

class EditorWrites : public AddressDb {
protected:
    void SetUp() override {
        test::EnsureApplication();
        AddressDb::SetUp();
        Boxes::Reset();
    }
    std::unique_ptr<ucDomicilio> Open(int entity) {
        auto uc = std::make_unique<ucDomicilio>();
        uc->SetBusinessEntityID(entity);
        uc->Load();
        return uc;
    }
    // Every column of an address row: a write shows in it (its version moves).
    QString Row(int detailId) {
        RecordsetPtr rs = db.dl().GetRecordset("SELECT * FROM orgAddressDetail WHERE AddressDetailID=?", true,
                                               {Variant(int32_t(detailId))});
        QStringList out;
        for (const QString& name : rs->FieldNames()) out << name + "=" + rs->Value(name).text();
        db.dl().Dispose(rs);
        return out.join('|');
    }
};

}  // namespace

// Rows stored with places and without their codes, shown with and without the postal
// catalogue's colonias: the editor marks what it finds, yet the address it holds is the
// row's, no edit, and a save writes nothing.
TEST_F(EditorWrites, AnAddressShownIsNeitherChangedNorWritten) {
    const struct {
        const char* zip;
        const char* colonia;
        const char* estado;
        bool postalCatalogue;
    } cases[] = {
        {"64000", "Centro", "Nuevo León", true},
        {"64000", "Colonia de nadie", "Nuevo León", true},
        {nullptr, "Centro", nullptr, false},
        {"99999", "Centro", "Nuevo León", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.colonia) + (c.postalCatalogue ? " con CP" : " sin CP"));
        if (!c.postalCatalogue) test::FixtureSql(db.dl(), "UPDATE engRefCountryAddress SET Zipcode=NULL");
        test::FixtureSql(db.dl(), "DELETE FROM orgAddress");
        test::FixtureSql(db.dl(), "DELETE FROM orgAddressDetail");
        StoreAddress(7, 5, 0, "Fiscal", "Reforma", c.zip ? c.zip : QString());
        test::FixtureSql(db.dl(), "UPDATE orgAddressDetail SET City=?, StateProvince=? WHERE AddressDetailID=7",
                         {Variant(c.colonia), c.estado ? Variant(QString::fromUtf8(c.estado)) : Variant::Null()});
        const QString before = Row(7);
        auto uc = Open(5);
        ASSERT_EQ(uc->AddressDetailID(), 7);
        ASSERT_EQ(uc->cboColonia->Text(), c.colonia);
        const auto a = uc->Domicilios->Item("ID7");
        EXPECT_FALSE(a->Dirty);
        EXPECT_TRUE(a->ColoniaCode.isEmpty()) << a->ColoniaCode.toStdString();
        EXPECT_TRUE(uc->Edits().empty());
        ASSERT_TRUE(uc->Save());
        EXPECT_EQ(Row(7), before);
        // Chosen again in the list: still nothing.
        uc->cboAddressName->setCurrentIndex(0);
        ASSERT_TRUE(uc->Save());
        EXPECT_EQ(Row(7), before);
        EXPECT_TRUE(Boxes::Shown().isEmpty()) << Boxes::Last().text.toStdString();
    }
}

// Another owner drops the previous owner's set without writing it; what the clerk had
// changed in it is said, an address only looked at is not.
TEST_F(EditorWrites, AnotherOwnerWritesNothingAndSaysWhatWasDropped) {
    StoreAddress(7, 5, 0, "Fiscal", "Reforma");
    const QString before = Row(7);
    const int details = CountRows("orgAddressDetail");
    for (const bool typed : {false, true}) {
        SCOPED_TRACE(typed ? "cambiada" : "sólo vista");
        Boxes::Reset();
        auto uc = Open(5);
        if (typed) uc->txtCalle->setText("Reforma 222");
        uc->SetBusinessEntityID(5);  // the same owner: the set is kept
        ASSERT_NE(uc->Domicilios, nullptr);
        uc->SetBusinessEntityID(8);
        EXPECT_EQ(uc->Domicilios, nullptr);
        EXPECT_EQ(Row(7), before);
        EXPECT_EQ(CountRows("orgAddressDetail"), details);
        if (typed) {
            ASSERT_EQ(Boxes::Shown().size(), 1);
            EXPECT_TRUE(Boxes::Last().text.contains(QString::fromUtf8("«Fiscal»"))) << Boxes::Last().text.toStdString();
        } else {
            EXPECT_TRUE(Boxes::Shown().isEmpty());
        }
    }
    // A new address typed for an owner and left for a contact: neither written nor kept.
    Boxes::Reset();
    auto uc = Open(5);
    Boxes::ScriptInput("Bodega");
    uc->cboAddressName->SetListIndex(uc->cboAddressName->count() - 1);  // "(Añadir dirección)"
    uc->txtCalle->setText("Calle Prueba 1");
    uc->SetContactID(3);
    EXPECT_EQ(CountRows("orgAddressDetail"), details);
    EXPECT_TRUE(Boxes::Last().text.contains(QString::fromUtf8("«Bodega»"))) << Boxes::Last().text.toStdString();
}

// An editor destroyed while "Localidad" holds the focus and a name its list lacks: the
// focus leaving as the editor goes runs none of its handlers (which would read members
// already gone and tell the clerk about the name).
TEST_F(EditorWrites, AnEditorDestroyedWithTheFocusInAPlaceRunsNoHandler) {
    StoreAddress(7, 5, 0, "Fiscal", "Reforma", "64000");
    auto* uc = Open(5).release();
    uc->show();
    uc->activateWindow();
    uc->cboLocalidad->setFocus();
    uc->cboLocalidad->lineEdit()->selectAll();
    uc->cboLocalidad->lineEdit()->insert("Pueblo Nuevo");
    QCoreApplication::processEvents();
    ASSERT_TRUE(uc->cboLocalidad->hasFocus());
    Boxes::Reset();
    int lostFocus = 0;
    QObject::connect(uc->cboLocalidad, &EditorCombo::LostFocus, [&lostFocus] { ++lostFocus; });
    delete uc;
    EXPECT_EQ(lostFocus, 0);
    EXPECT_TRUE(Boxes::Shown().isEmpty()) << Boxes::Last().text.toStdString();
}

// A place stored by its SAT code alone (a workbook's colonia 0200, a municipality outside the
// SAT's list) shows its code as the box's hint, the box left empty; the address is not
// changed by it and a save writes nothing. The code "0" is no code: a place emptied has it,
// and its box shows no hint.
TEST_F(EditorWrites, APlaceStoredByItsCodeAloneShowsItsCode) {
    StoreAddress(7, 5, 0, "Fiscal", "Reforma", "64000");
    test::FixtureSql(db.dl(), "UPDATE orgAddressDetail SET City=NULL, CityCode='0200', MunicipalityCode='019', "
                              "Municipality=NULL, Region=NULL, ProvinceCode='0' WHERE AddressDetailID=7");
    const QString before = Row(7);
    auto uc = Open(5);
    ASSERT_EQ(uc->AddressDetailID(), 7);
    EXPECT_EQ(uc->cboColonia->Text(), "");
    EXPECT_EQ(uc->cboColonia->lineEdit()->placeholderText(), "0200 (clave del SAT)");
    EXPECT_EQ(uc->cboMunicipio->lineEdit()->placeholderText(), "019 (clave del SAT)");
    EXPECT_EQ(uc->cboLocalidad->lineEdit()->placeholderText(), "");
    EXPECT_TRUE(uc->Edits().empty());
    ASSERT_TRUE(uc->Save());
    EXPECT_EQ(Row(7), before);
}
