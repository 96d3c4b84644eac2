// The host's windows that keep the data a CFDI needs: the own company ("Empresa"), the
// business entities ("Empresas") and the contacts ("Contactos"), with the SAT's shapes of
// an RFC and a postal code; the contacts module in the host's list; the document types by
// name in the list of documents.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QTest>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTimer>

#include "BusinessEntityMain.h"
#include "CompanyData.h"
#include "ContactMain.h"
#include "ContactModule.h"
#include "HostWindow.h"
#include "ObjectRegistry.h"
#include "SatFields.h"
#include "SatPatterns.h"
#include "TextFileViewer.h"
#include "TestDatabase.h"
#include "frmContacto.h"
#include "SatPlaces.h"
#include "frmDatosEmpresa.h"

using namespace corvane;

namespace {

class CompanyWindows : public ::testing::Test {
protected:
    // The contact window lists the SAT's places as the running host loads them.
    CompanyWindows() {
        test::EnsureApplication();
        SatPlaces::Load(db.dl());
    }
    ~CompanyWindows() override { test::DeleteOpenWindows(); }
    Variant scalar(const QString& sql, const Params& p = {}) { return db.dl().ExecuteScalar(sql, p); }
    int32_t owned() { return db.engine().OwnedBusinessEntityID(); }
    static void press(QWidget* window, const char* button) {
        auto* b = window->findChild<QPushButton*>(button);
        ASSERT_TRUE(b) << button;
        b->click();
    }
    test::TestDatabase db;
};

}  // namespace

TEST(SatPatterns, RfcAndPostalCode) {
    struct Case {
        const char* value;
        bool rfc;  // a valid RFC
        bool cp;   // a valid postal code
    };
    const Case cases[] = {
        {"EKU9003173C9", true, false},    // a company: 3 letters
        {"GODE561231GR8", true, false},   // a person: 4 letters
        {" eku9003173c9 ", true, false},  // blanks and small letters, as typed
        {"XEXX010101000", true, false},   // the SAT's generic foreign RFC
        {"AÑ&9003173C9", true, false},
        {"ABCDE", false, false},
        {"EKU9013173C9", false, false},   // month 13
        {"EKU9003323C9", false, false},   // day 32
        {"EKU900317 3C9", false, false},
        {"EKU9003173C9X", false, false},  // 13 characters after a company's 3 letters
        {"", false, false},
        {"64000", false, true},
        {" 01000 ", false, true},
        {"6400", false, false},
        {"640001", false, false},
        {"64 00", false, false},
        {"6400a", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(SatPatterns::RfcProblem(QString::fromUtf8(c.value)).isEmpty(), c.rfc);
        EXPECT_EQ(SatPatterns::CodigoPostalProblem(QString::fromUtf8(c.value)).isEmpty(), c.cp);
    }
    EXPECT_EQ(SatPatterns::RfcProblem("ABCDE"),
              "El RFC «ABCDE» no es válido. El SAT pide 12 caracteres para una persona moral o 13 para una persona "
              "física: 3 o 4 letras, la fecha AAMMDD y 3 de homoclave (por ejemplo EKU9003173C9).");
    EXPECT_EQ(SatPatterns::CodigoPostalProblem("6400"),
              "El código postal «6400» no es válido: el SAT pide 5 dígitos (por ejemplo 64000).");
}

// The RFC and the postal code are judged by the SAT's types as the schemas state them,
// through the one reader the boxes and the imports use, not by patterns of their own: a
// type read otherwise changes the verdict.
TEST(SatPatterns, AreTheSatTypesOfTheAttributesTheyFeed) {
    ASSERT_TRUE(SatRuleOf(QStringLiteral("Rfc")).known);
    ASSERT_TRUE(SatRuleOf(QStringLiteral("LugarExpedicion")).known);
    const SatRuleSource schemas = SetSatRuleSource(nullptr);
    struct PutBack {
        SatRuleSource source;
        ~PutBack() { SetSatRuleSource(source); }
    } putBack{schemas};
    // A pattern of four digits for the postal code and no 12-character RFC.
    SetSatRuleSource([schemas](SatDocument d, const QString& path, const QString& attribute) {
        SatFieldRule r = schemas(d, path, attribute);
        if (attribute == QLatin1String("LugarExpedicion")) r.pattern = QStringLiteral("[0-9]{4}");
        if (attribute == QLatin1String("Rfc")) r.minLength = 13;
        return r;
    });
    EXPECT_EQ(SatPatterns::CodigoPostalProblem("6400"), QString());
    EXPECT_NE(SatPatterns::CodigoPostalProblem("64000"), QString());
    EXPECT_NE(SatPatterns::RfcProblem("EKU9003173C9"), QString());
    EXPECT_EQ(SatPatterns::RfcProblem("GODE561231GR8"), QString());
}

TEST_F(CompanyWindows, EveryWindowWithAnRfcRefusesAMalformedOne) {
    db.dl().ExecuteNonQuery("INSERT INTO orgBusinessEntity (BusinessEntityID, OfficialName, CountryID) VALUES (10, 'Cliente', 412)");
    struct Case {
        const char* window;
        std::function<QWidget*()> open;
        std::function<QString()> stored;  // the RFC stored afterwards
    };
    auto entities = ObjectRegistry::CreateAs<ModuleMain>("BusinessEntity.clsMain");
    entities->SetCorvaneLib(&db.engine());
    const Case cases[] = {
        {"Empresa", [this] { return new frmDatosEmpresa(db.engine()); },
         [this] { return scalar("SELECT OfficialNumber FROM orgBusinessEntityMainInfo WHERE BusinessEntityID=1").text(); }},
        {"Empresas",
         [&] {
             entities->OpenForm(10, Variant(), false);
             for (QWidget* w : QApplication::topLevelWidgets())
                 if (w->objectName() == "frmEmpresa" && w->isVisible()) return w;
             return static_cast<QWidget*>(nullptr);
         },
         [this] { return scalar("SELECT OfficialNumber FROM orgBusinessEntityMainInfo WHERE BusinessEntityID=10").text(); }},
        {"Contactos",
         [this] {
             auto* w = new frmContacto(db.engine(), 0, "Juan Pérez López");
             return static_cast<QWidget*>(w);
         },
         [this] { return scalar("SELECT MAX(OfficialNumber) FROM orgContactMainInfo").text(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.window);
        QWidget* w = c.open();
        ASSERT_TRUE(w);
        // The own company needs the rest of its data too; here only the RFC is wrong.
        if (auto* e = qobject_cast<frmDatosEmpresa*>(w)) {
            e->cboRegimenFiscal->setCurrentIndex(e->cboRegimenFiscal->findData("601"));
            e->txtCodigoPostal->setText("64000");
        }
        auto* rfc = w->findChild<QLineEdit*>("txtRFC");
        if (!rfc) rfc = w->findChild<QLineEdit*>("OfficialNumber");
        ASSERT_TRUE(rfc);
        for (const char* bad : {"ABCDE", "EKU9013173C9"}) {
            Boxes::Reset();
            rfc->setText(bad);
            press(w, "cmdGuardar");
            EXPECT_EQ(Boxes::Last().text, SatPatterns::RfcProblem(bad));
            EXPECT_TRUE(c.stored().isEmpty());
        }
        Boxes::Reset();
        rfc->setText(" eku9003173c9");
        press(w, "cmdGuardar");
        EXPECT_TRUE(Boxes::Shown().isEmpty()) << Boxes::Last().text.toStdString();
        EXPECT_EQ(c.stored(), "EKU9003173C9");
        delete w;
    }
}

// A name of blanks the database's rules call blank is no name to any window either: no-break,
// ideographic and zero-width spaces, a vertical tab and form feed, each refused by the window's own
// word before anything is written, the stored name kept.
TEST_F(CompanyWindows, ANameOfAnyBlanksIsNoNameToEveryWindow) {
    db.dl().ExecuteNonQuery("INSERT INTO orgBusinessEntity (BusinessEntityID, OfficialName, CountryID) VALUES (10, 'Cliente', 412)");
    auto entities = ObjectRegistry::CreateAs<ModuleMain>("BusinessEntity.clsMain");
    entities->SetCorvaneLib(&db.engine());
    struct Case {
        const char* window;
        std::function<QWidget*()> open;
        std::function<void(QWidget*, const QString&)> name;
        QString refusal;
        std::function<QString()> stored;
    };
    const Case cases[] = {
        {"Empresa", [this] { return new frmDatosEmpresa(db.engine()); },
         [](QWidget* w, const QString& n) { static_cast<frmDatosEmpresa*>(w)->txtNombre->setText(n); },
         QString::fromUtf8("Escriba la razón social de la empresa."),
         [this] { return scalar("SELECT OfficialName FROM orgBusinessEntity WHERE BusinessEntityID=?", {Variant(owned())}).text(); }},
        {"Empresas",
         [&] {
             entities->OpenForm(10, Variant(), false);
             for (QWidget* w : QApplication::topLevelWidgets())
                 if (w->objectName() == "frmEmpresa" && w->isVisible()) return w;
             return static_cast<QWidget*>(nullptr);
         },
         [](QWidget* w, const QString& n) { w->findChild<QLineEdit*>("OfficialName")->setText(n); },
         "Escriba el nombre de la empresa.",
         [this] { return scalar("SELECT OfficialName FROM orgBusinessEntity WHERE BusinessEntityID=10").text(); }},
        {"Contactos", [this] { return static_cast<QWidget*>(new frmContacto(db.engine(), 0, "Juan")); },
         [](QWidget* w, const QString& n) {
             auto* c = static_cast<frmContacto*>(w);
             for (QLineEdit* e : {c->txtFirstName, c->txtLastNameFather, c->txtLastNameMother}) e->setText(n);
         },
         "Tiene que capturar el nombre del contacto", [this] { return scalar("SELECT COUNT(*) FROM orgContact").text(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.window);
        QWidget* w = c.open();
        ASSERT_TRUE(w);
        const QString before = c.stored();
        for (const char16_t* blank : {u"\u00A0\u00A0", u"\u3000", u"\u200B", u"\v\f", u" \uFEFF\u2060 "}) {
            SCOPED_TRACE(QString::fromUtf16(blank).toUcs4().first());
            Boxes::Reset();
            c.name(w, QString::fromUtf16(blank));
            press(w, "cmdGuardar");
            ASSERT_FALSE(Boxes::Shown().isEmpty());
            EXPECT_EQ(Boxes::Last().text, c.refusal);
            EXPECT_EQ(c.stored(), before);
        }
        delete w;
    }
}

// A company name one character longer than the CFDI's Emisor takes.
const std::string kLongNameText(255, 'N');
const char* const kLongName = kLongNameText.c_str();

TEST_F(CompanyWindows, TheCompanyWindowKeepsWhatACfdiNeeds) {
    frmDatosEmpresa w(db.engine());
    EXPECT_EQ(w.windowTitle(), "Empresa");
    EXPECT_EQ(w.txtNombre->text(), "Empresa");  // the fresh install's company
    EXPECT_EQ(w.cboRegimenFiscal->count(), 24);  // none, and the SAT's 23
    EXPECT_EQ(w.cboRegimenFiscal->itemText(1), "601 - General de Ley Personas Morales");
    struct Case {
        const char* nombre;
        const char* rfc;
        const char* regimen;
        const char* cp;
        QString message;
    };
    const Case cases[] = {
        {"", "EKU9003173C9", "601", "64000", "Escriba la razón social de la empresa."},
        {"Fletes SA", "", "601", "64000", "Escriba el RFC de la empresa."},
        {"Fletes SA", "EKU90", "601", "64000", SatPatterns::RfcProblem("EKU90")},
        {"Fletes SA", "EKU9003173C9", "", "64000", "Seleccione el régimen fiscal de la empresa."},
        {"Fletes SA", "EKU9003173C9", "601", "", "Escriba el código postal del lugar de expedición."},
        {"Fletes SA", "EKU9003173C9", "601", "640", SatPatterns::CodigoPostalProblem("640")},
        // The name is the CFDI's Emisor Nombre: 254 characters at most.
        {kLongName, "EKU9003173C9", "601", "64000",
         QString::fromUtf8("«Razón social» admite hasta 254 caracteres y «%1» tiene 255. Acórtelo.").arg(kLongName)},
        // A hard space is a character the RFC's pattern refuses, named as the import names it.
        {"Fletes SA", "EKU9003173C9\u00A0", "601", "64000",
         QString::fromUtf8("El RFC «EKU9003173C9\u00A0» (lleva un espacio duro U+00A0 al final) no es válido. El SAT "
                           "pide 12 caracteres para una persona moral o 13 para una persona física: 3 o 4 letras, la "
                           "fecha AAMMDD y 3 de homoclave (por ejemplo EKU9003173C9).")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message.toStdString());
        Boxes::Reset();
        w.txtNombre->setText(c.nombre);
        w.txtRFC->setText(c.rfc);
        w.cboRegimenFiscal->setCurrentIndex(w.cboRegimenFiscal->findData(QString(c.regimen)));
        w.txtCodigoPostal->setText(c.cp);
        EXPECT_FALSE(w.Save());
        EXPECT_EQ(Boxes::Last().text, c.message);
        EXPECT_EQ(Boxes::Last().title, "Empresa");
        EXPECT_FALSE(CompanyData::Check(db.dl(), CompanyData::Load(db.dl(), owned())).isEmpty());
    }
    Boxes::Reset();
    w.txtNombre->setText("Fletes SA");
    w.txtRFC->setText("eku9003173c9");
    w.cboRegimenFiscal->setCurrentIndex(w.cboRegimenFiscal->findData(QString("626")));
    w.txtCodigoPostal->setText("01000");
    EXPECT_TRUE(w.Save());
    const CompanyData::Company stored = CompanyData::Load(db.dl(), owned());
    EXPECT_EQ(stored.Nombre, "Fletes SA");
    EXPECT_EQ(stored.Rfc, "EKU9003173C9");
    EXPECT_EQ(stored.RegimenFiscal, "626");
    EXPECT_EQ(stored.CodigoPostal, "01000");
    EXPECT_TRUE(CompanyData::Check(db.dl(), stored).isEmpty());
    // Opened again, it shows what was stored.
    frmDatosEmpresa again(db.engine());
    EXPECT_EQ(again.cboRegimenFiscal->currentData().toString(), "626");
    EXPECT_EQ(again.txtCodigoPostal->text(), "01000");
}

TEST_F(CompanyWindows, ANewContactIsADriverWithItsLicenceAndAddress) {
    frmContacto w(db.engine(), 0, "Juan Carlos Pérez López");
    EXPECT_EQ(w.txtFirstName->text(), "Juan Carlos");
    EXPECT_EQ(w.txtLastNameFather->text(), "Pérez");
    EXPECT_EQ(w.txtLastNameMother->text(), "López");
    EXPECT_TRUE(w.chkChofer->isChecked());
    w.txtRFC->setText("PELJ800101AB1");
    w.txtLicencia->setText("LIC987654");
    w.txtCalle->setText("Av. Juárez");
    w.txtNumExt->setText("12");
    w.txtCodigoPostal->setText("64000");
    w.cboEstado->setCurrentIndex(w.cboEstado->findData("NLE"));
    w.cboMunicipio->setCurrentIndex(w.cboMunicipio->findText("Monterrey"));
    w.txtCodigoPostal->setText("6400");
    Boxes::Reset();
    EXPECT_FALSE(w.Save());
    EXPECT_EQ(Boxes::Last().text, SatPatterns::CodigoPostalProblem("6400"));
    w.txtCodigoPostal->setText("64000");
    // The licence is the figure's NumLicencia: 16 characters at most.
    w.txtLicencia->setText("LIC98765432109876");
    Boxes::Reset();
    EXPECT_FALSE(w.Save());
    EXPECT_TRUE(Boxes::Last().text.startsWith(QString::fromUtf8("«Licencia de manejo» admite hasta 16 caracteres")))
        << Boxes::Last().text.toStdString();
    w.txtLicencia->setText(" LIC987654 ");
    ASSERT_TRUE(w.Save());
    const Variant id(w.Id());
    EXPECT_EQ(scalar("SELECT Nombre || '|' || RFC || '|' || Licencia || '|' || Chofer FROM vwContactList WHERE ContactID=?",
                     {id})
                  .text(),
              "Juan Carlos Pérez López|PELJ800101AB1|LIC987654|Sí");
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM orgEmployee WHERE DeletedOn is Null AND BusinessEntityID=1 AND ContactID=?", {id})
                  .toLong(),
              1);
    EXPECT_EQ(scalar("SELECT d.Street || '|' || d.ZipCode || '|' || d.StateProvinceCode || '|' || d.MunicipalityCode || "
                     "'|' || d.CountryCode || '|' || a.AddressName FROM orgAddress a INNER JOIN orgAddressDetail d ON "
                     "d.AddressDetailID = a.AddressDetailID WHERE a.ContactID=?",
                     {id})
                  .text(),
              "Av. Juárez|64000|NLE|039|MEX|Dirección Principal");
    // Opened again and no longer a driver: the address is the same row, the employee row is ended.
    frmContacto again(db.engine(), w.Id());
    EXPECT_EQ(again.cboMunicipio->currentText(), "Monterrey");
    EXPECT_TRUE(again.chkChofer->isChecked());
    again.chkChofer->setChecked(false);
    again.txtCalle->setText("Av. Hidalgo");
    ASSERT_TRUE(again.Save());
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM orgAddress WHERE ContactID=?", {id}).toLong(), 1);
    EXPECT_EQ(scalar("SELECT Street FROM orgAddressDetail").text(), "Av. Hidalgo");
    EXPECT_EQ(scalar("SELECT Chofer FROM vwContactList WHERE ContactID=?", {id}).text(), "No");
}

TEST_F(CompanyWindows, TheHostListsContactsAndNamesDocumentTypes) {
    test::UsePluginsFromBuild();
    HostWindow window(db.engine());
    const int contacts = scalar("SELECT ModuleID FROM engModule WHERE DLL='Contact' AND ModuleName='Contactos'").toLong();
    ASSERT_GT(contacts, 0);
    auto module = window.Module(contacts);
    ASSERT_TRUE(module);
    EXPECT_EQ(module->QuerySummary(), "vwContactList");
    EXPECT_EQ(db.dl().TableColumns("vwContactList"), QStringList({"ContactID", "Nombre", "RFC", "Licencia", "Chofer"}));
    db.dl().ExecuteNonQuery("INSERT INTO docDocument (DocumentTypeID, DocRecipientID, DateDocument) VALUES (44, 1, "
                            "'2024-03-05 10:00:00'), (5, 1, '2024-03-05 10:00:00'), (6, 1, '2024-03-05 10:00:00'), "
                            "(99, 1, '2024-03-05 10:00:00')");
    QStringList tipos;
    RecordsetPtr rs = db.dl().GetRecordset("SELECT Tipo FROM vwQELDocumentList ORDER BY DocumentID");
    for (; !rs->Eof(); rs->MoveNext()) tipos << rs->Value("Tipo").text();
    db.dl().Dispose(rs);
    // A purchase made in "Documentos" is named as a sale is.
    EXPECT_EQ(tipos, QStringList({"Traslado", "Factura", "Compra", "99"}));
}

TEST_F(CompanyWindows, AStampedFileIsShownInAWindowOfTheProgramWithItsPrefixes) {
    QTemporaryDir dir;
    const QString path = dir.filePath("CFDI_1.xml");
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("<?xml version=\"1.0\" encoding=\"UTF-8\"?><cfdi:Comprobante xmlns:cfdi=\"http://www.sat.gob.mx/cfd/3\" "
            "Version=\"3.3\"><cfdi:Emisor Rfc=\"EKU9003173C9\"/></cfdi:Comprobante>");
    f.close();
    QString folder;
    QWidget* viewer = ShowTextFile(path, nullptr, "CFDI timbrado", [&](const QString& f) { folder = f; });
    EXPECT_EQ(viewer->windowTitle(), "CFDI timbrado - CFDI_1.xml");
    auto* text = viewer->findChild<QPlainTextEdit*>("txtContenido");
    ASSERT_TRUE(text);
    EXPECT_TRUE(text->isReadOnly());
    viewer->findChild<QPushButton*>("cmdCarpeta")->click();
    EXPECT_EQ(folder, dir.path());
    // The file's own text, as it was written.
    EXPECT_EQ(text->toPlainText(), "<?xml version=\"1.0\" encoding=\"UTF-8\"?><cfdi:Comprobante "
                                   "xmlns:cfdi=\"http://www.sat.gob.mx/cfd/3\" Version=\"3.3\"><cfdi:Emisor "
                                   "Rfc=\"EKU9003173C9\"/></cfdi:Comprobante>");
}

// The contact window lists the states and a state's municipalities in reading order, not
// in the order of their SAT codes.
TEST_F(CompanyWindows, TheContactsPlacesAreInSpanishReadingOrder) {
    frmContacto w(db.engine(), 0);
    QStringList states;
    for (int i = 0; i < 11; ++i) states << w.cboEstado->itemText(i);
    EXPECT_EQ(states, QStringList({"", "Aguascalientes", "Baja California", "Baja California Sur", "Campeche", "Chiapas",
                                   "Chihuahua", QString::fromUtf8("Ciudad de México"), "Coahuila", "Colima", "Durango"}));
    w.cboEstado->setCurrentIndex(w.cboEstado->findText(QString::fromUtf8("Michoacán")));
    QStringList municipios;
    for (int i = 0; i < 5; ++i) municipios << w.cboMunicipio->itemText(i);
    EXPECT_EQ(municipios, QStringList({"", "Acuitzio", "Aguililla", QString::fromUtf8("Álvaro Obregón"), "Angamacutiro"}));
    EXPECT_EQ(w.cboMunicipio->currentData().toString(), "");
    w.cboMunicipio->setCurrentIndex(3);
    EXPECT_EQ(w.cboMunicipio->currentData().toString(), "003");  // the SAT's code of Álvaro Obregón, Michoacán
}

// The entity and contact searches find what was typed, accents and letter case aside, and
// a typed "%" or "_" only as itself.
TEST_F(CompanyWindows, TheEntityAndContactSearchesFindTheTextAsTypedAccentsAndCaseAside) {
    const QStringList names{"Lázaro Cárdenas Fletes", "Descuento 50% Norte", "Descuento 500 Sur",
                            "Carga a_b",              "Carga axb",           "Peña Ñandú"};
    QMap<QString, int32_t> entity, contact;
    for (const QString& n : names) {
        db.dl().ExecuteNonQuery("INSERT INTO orgBusinessEntity (OfficialName) VALUES (?)", {Variant(n)});
        entity[n] = db.dl().LastInsertID();
        db.dl().ExecuteNonQuery("INSERT INTO orgContact (FirstName) VALUES (?)", {Variant(n)});
        contact[n] = db.dl().LastInsertID();
    }
    auto entities = ObjectRegistry::CreateAs<BusinessEntityMain>("BusinessEntity.clsMain");
    auto contacts = ObjectRegistry::CreateAs<ContactMain>("Contact.clsMain");
    ASSERT_TRUE(entities && contacts);
    entities->SetCorvaneLib(&db.engine());
    contacts->SetCorvaneLib(&db.engine());
    // More than one match opens the list to choose from: it is closed unchosen (-1).
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [] {
        if (auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget())) d->reject();
    });
    closer.start(20);
    struct Case {
        const char* typed;
        QString found;  // empty: nothing
    };
    const Case cases[] = {
        {"Lazaro", "Lázaro Cárdenas Fletes"}, {"CARDENAS", "Lázaro Cárdenas Fletes"},
        {"lázaro cárdenas", "Lázaro Cárdenas Fletes"}, {"pena nandu", "Peña Ñandú"},
        {"ÑANDÚ", "Peña Ñandú"},  {"50%", "Descuento 50% Norte"},
        {"%", "Descuento 50% Norte"}, {"a_b", "Carga a_b"},
        {"_", "Carga a_b"},       {"Lazaro Cardenaz", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        EXPECT_EQ(entities->FindBusinessEntity(c.typed), c.found.isEmpty() ? 0 : entity.value(c.found));
        EXPECT_EQ(contacts->FindContact(c.typed), c.found.isEmpty() ? 0 : contact.value(c.found));
    }
}

// The country lists of the host's windows read in Spanish order, and a country is found
// by typing it (accents and letter case aside), not by its first letter; a text that
// names no single country is refused naming the box, and nothing is written with it.
TEST_F(CompanyWindows, CountriesInSpanishOrderFoundByTyping) {
    auto entities = ObjectRegistry::CreateAs<ModuleMain>("BusinessEntity.clsMain");
    entities->SetCorvaneLib(&db.engine());
    entities->OpenForm(0, Variant(), false);
    QWidget* empresa = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == "frmEmpresa" && w->isVisible()) empresa = w;
    ASSERT_TRUE(empresa);
    auto* contacto = new frmContacto(db.engine(), 0);
    const QList<QComboBox*> lists = {empresa->findChild<QComboBox*>("CountryID"), contacto->cboCountry};
    for (QComboBox* pais : lists) {
        ASSERT_TRUE(pais);
        SCOPED_TRACE(pais->window()->objectName().toStdString());
        QStringList names;
        for (int i = 0; i < pais->count(); ++i) names << pais->itemText(i);
        EXPECT_LT(names.indexOf("Antártida"), names.indexOf("Antigua y Barbuda"));
        EXPECT_LT(names.indexOf("Islas Åland"), names.indexOf("Islas Malvinas [Falkland] (las)"));
        EXPECT_LT(names.indexOf("México"), names.indexOf("Mónaco"));
        EXPECT_NE(names.last(), "Islas Åland");

        struct Case {
            const char* typed;
            const char* chosen;  // empty: refused
            const char* said = "";  // the refusal, when the text is held by several entries
        };
        const Case cases[] = {
            {"mexico", "México"},
            {"ANTÁRT", "Antártida"},
            {"Narnia", ""},
            // Held by two entries: the box names both, not "no está en la lista".
            {"Estados Uni", "",
             "«Estados Uni» está en 2 entradas de la lista de «País»: «Estados Unidos (los)», «Islas de Ultramar "
             "Menores de Estados Unidos (las)». Escriba más del nombre o elija una de la lista."},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.typed);
            pais->setCurrentIndex(pais->findText("España"));
            Boxes::Reset();
            pais->setFocus();
            pais->lineEdit()->setText(QString::fromUtf8(c.typed));
            emit pais->lineEdit()->editingFinished();
            if (*c.chosen) {
                EXPECT_EQ(pais->currentText(), QString::fromUtf8(c.chosen));
                EXPECT_TRUE(Boxes::Shown().isEmpty());
            } else if (*c.said) {
                EXPECT_EQ(Boxes::Last().text, QString::fromUtf8(c.said));
            } else {
                EXPECT_EQ(Boxes::Last().text, QString::fromUtf8("«%1» no está en la lista de «País».").arg(c.typed));
            }
        }
    }
    // A company saved with a country that is not in the list is refused, and nothing is written.
    const int before = scalar("SELECT COUNT(*) FROM orgBusinessEntity").toLong();
    empresa->findChild<QLineEdit*>("OfficialName")->setText("Fletes del Norte");
    lists.first()->lineEdit()->setText("Narnia");
    Boxes::Reset();
    press(empresa, "cmdGuardar");
    EXPECT_EQ(Boxes::Last().text, QString::fromUtf8("«Narnia» no está en la lista de «País»."));
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM orgBusinessEntity").toLong(), before);
    delete contacto;
}

// A company saved from the host's "Nuevo" shows in the "Empresas" list, as the other
// modules' records do, without "Actualizar".
TEST_F(CompanyWindows, ANewCompanyShowsInTheHostsList) {
    test::UsePluginsFromBuild();
    HostWindow window(db.engine());
    window.show();
    auto* modules = window.findChild<QListWidget*>();
    ASSERT_TRUE(modules);
    const QList<QListWidgetItem*> found = modules->findItems("Empresas", Qt::MatchExactly);
    ASSERT_EQ(found.size(), 1);
    modules->setCurrentItem(found.first());
    const int rows = window.RecordList()->rowCount();
    for (QAction* a : window.findChildren<QAction*>())
        if (a->text() == "Nuevo") a->trigger();
    QWidget* empresa = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == "frmEmpresa" && w->isVisible()) empresa = w;
    ASSERT_TRUE(empresa);
    empresa->findChild<QLineEdit*>("OfficialName")->setText("Fletes del Norte");
    press(empresa, "cmdGuardar");
    for (int waited = 0; waited < 3000 && window.RecordList()->rowCount() == rows; waited += 50) QTest::qWait(50);
    EXPECT_EQ(window.RecordList()->rowCount(), rows + 1);
}

// A box never cuts what is pasted into it: the blanks the SAT's type collapses are taken
// off, and what is still longer than the type takes is refused naming the box and the whole
// text; nothing is stored then.
TEST_F(CompanyWindows, APastedTextIsNeverCut) {
    db.dl().ExecuteNonQuery("INSERT INTO orgBusinessEntity (BusinessEntityID, OfficialName, CountryID) VALUES (10, 'Cliente', 412)");
    auto entities = ObjectRegistry::CreateAs<ModuleMain>("BusinessEntity.clsMain");
    entities->SetCorvaneLib(&db.engine());
    const auto company = [this] {
        auto* w = new frmDatosEmpresa(db.engine());
        w->txtRFC->setText("EKU9003173C9");
        w->cboRegimenFiscal->setCurrentIndex(w->cboRegimenFiscal->findData("601"));
        w->txtCodigoPostal->setText("64000");
        return static_cast<QWidget*>(w);
    };
    const auto entity = [&] {
        entities->OpenForm(10, Variant(), false);
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == "frmEmpresa" && w->isVisible()) return w;
        return static_cast<QWidget*>(nullptr);
    };
    struct Case {
        const char* window;
        std::function<QWidget*()> open;
        const char* box;
        const char* pasted;
        const char* query;   // what is stored afterwards
        const char* stored;  // empty: refused with the message
        const char* refusal = "";
    };
    const Case cases[] = {
        {"Empresa", company, "txtRFC", "  aaa010101aaa",
         "SELECT OfficialNumber FROM orgBusinessEntityMainInfo WHERE BusinessEntityID=1", "AAA010101AAA"},
        // The place of issue, read back from the company's data.
        {"Empresa", company, "txtCodigoPostal", " 76000 ", "", ""},
        {"Empresas", entity, "OfficialNumber", "  aaa010101aaa ",
         "SELECT OfficialNumber FROM orgBusinessEntityMainInfo WHERE BusinessEntityID=10", "AAA010101AAA"},
        {"Empresas", entity, "OfficialNumber", "AAA010101AAA9", "", "",
         "El RFC «AAA010101AAA9» no es válido."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.window) + " " + c.pasted);
        QWidget* w = c.open();
        ASSERT_TRUE(w);
        auto* box = w->findChild<QLineEdit*>(c.box);
        ASSERT_TRUE(box);
        box->clear();
        box->insert(QString::fromUtf8(c.pasted));  // as a paste puts it
        EXPECT_EQ(box->text(), QString::fromUtf8(c.pasted));
        Boxes::Reset();
        press(w, "cmdGuardar");
        if (*c.stored) {
            EXPECT_TRUE(Boxes::Shown().isEmpty()) << Boxes::Last().text.toStdString();
            EXPECT_EQ(scalar(c.query).text(), c.stored);
        } else if (*c.refusal) {
            EXPECT_TRUE(Boxes::Last().text.startsWith(QString::fromUtf8(c.refusal))) << Boxes::Last().text.toStdString();
        } else {
            EXPECT_TRUE(Boxes::Shown().isEmpty()) << Boxes::Last().text.toStdString();
            EXPECT_EQ(CompanyData::Load(db.dl(), owned()).CodigoPostal, "76000");
        }
        delete w;
    }
}
