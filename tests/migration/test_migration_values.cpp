// Values as the older program stored them, migrated at the host's start: each one reads as
// its maker wrote it, or its document is refused naming the field and the text, and nothing
// is made up for a value that does not read; a second start migrates nothing twice.
#include "HostWindow.h"
#include "MigrationFixture.h"

namespace migration_test {
namespace {

struct Stored {
    const char* reference;
    const char* text;
    const char* kept;  // the waybill's column as text; nullptr: the document is refused
    const char* says;  // of a refused one: what its reason says after the field
};

void PrintTo(const Stored& s, std::ostream* os) { *os << s.reference << " '" << s.text << "'"; }

const char* const kOfWaybill = " JOIN docTransport t ON t.TransportID=x.TransportID WHERE t.DocumentID=?";

// Where a document's migrated waybill keeps each value.
QString keptIn(const QString& reference) {
    const QString location = "SELECT x.%1 FROM docTransportUbicacion x" + QString(kOfWaybill) + " AND x.TipoUbicacion='%2'";
    const QString goods = "SELECT x.%1 FROM docTransportMercancia x" + QString(kOfWaybill);
    const QMap<QString, QString> places{
        {"FechaHoraSalida", location.arg("FechaHoraSalidaLlegada", "Origen")},
        {"FechaHoraLlegada", location.arg("FechaHoraSalidaLlegada", "Destino")},
        {"TotalDistRec", location.arg("DistanciaRecorrida", "Destino")},
        {"PesoEnKg", goods.arg("PesoEnKg")},
        {"ValorMercancia", goods.arg("ValorMercancia")},
        {"ClaveProdServ", goods.arg("BienesTransp")},
        {"PrimaSeguro", "SELECT x.PrimaSeguro FROM docTransportAutotransporte x" + QString(kOfWaybill)},
        {"PesoGuiaIdentificacion1",
         "SELECT g.PesoGuiaIdentificacion FROM docTransportMercanciaGuia g JOIN docTransportMercancia x ON "
         "x.TransportMercanciaID=g.TransportMercanciaID" +
             QString(kOfWaybill)},
    };
    return places.value(reference);
}

const Stored kCases[] = {
    // Dates as a Windows program writes them under Mexico's regional settings, with the
    // seconds they state.
    {"FechaHoraSalida", "01/03/2022 08:30:00 p. m.", "2022-03-01 20:30:00", nullptr},
    {"FechaHoraSalida", "1/3/2022 12:05:59 a.m.", "2022-03-01 00:05:59", nullptr},
    {"FechaHoraLlegada", "2022-03-01T23:59:59", "2022-03-01 23:59:59", nullptr},
    {"FechaHoraSalida", "01-mar-2022", "2022-03-01 00:00:00", nullptr},
    {"FechaHoraSalida", "1 de marzo de 2022", "2022-03-01 00:00:00", nullptr},
    {"FechaHoraSalida", "2022-03-01T20:30:00", "2022-03-01 20:30:00", nullptr},
    {"FechaHoraLlegada", "02/03/2022 06:00 PM", "2022-03-02 18:00:00", nullptr},
    {"FechaHoraSalida", "mañana temprano", nullptr, "no es una fecha"},
    {"FechaHoraSalida", "31/02/2022", nullptr, "no es una fecha"},
    {"FechaHoraLlegada", "02/03/2022 13:00:00 p. m.", nullptr, "no es una fecha"},
    // Numbers: no more decimals than the SAT's type (zeros that end them state none), commas
    // only between thousands.
    {"PesoEnKg", "12.3456", nullptr, "tiene 4 decimales y el SAT admite 3 en PesoEnKg: no se redondea"},
    {"PesoEnKg", "12.3450", "12.345", nullptr},
    {"PesoGuiaIdentificacion1", "6.0005", nullptr, "tiene 4 decimales y el SAT admite 3"},
    {"ValorMercancia", "1,200.50", "1200.5", nullptr},
    {"ValorMercancia", "12,5", nullptr, "no es un número"},
    {"ValorMercancia", "1000.1234567", nullptr, "tiene 7 decimales y el SAT admite 6"},
    {"PrimaSeguro", "1.200,50", nullptr, "no es un número"},
    {"TotalDistRec", "350.5 km", nullptr, "no es un número"},
    {"PesoEnKg", "12345678901234567.5", nullptr, "tiene más cifras de las que se pueden guardar exactamente"},
    // The product's own key, a host column: its leading zeros, never another code.
    {"ClaveProdServ", "1010101", "01010101", nullptr},
    {"ClaveProdServ", "1010101.5", nullptr, "no es un código: es un número con decimales"},
    // Identifiers.
    {"CartaPorte_RemitenteID", "Remitente SA", nullptr, "no es un número"},
    {"CartaPorte_RemolqueID", "7.5", nullptr, "no es un número entero"},
    {"CartaPorte_OperadorID", "99999999999", nullptr, "no cabe en un número entero"},
};

class MigrationStoredValuesTest : public MigrationTest {
protected:
    void SetUp() override {
        MigrationTest::SetUp();
        standardHost();
    }

    // One document per case, with what a waybill needs around the value.
    void store(const Stored& c) {
        const QString reference = c.reference;
        const QString text = QString::fromUtf8(c.text);
        const int32_t doc = document(44, "2022-05-01 08:00:00");
        // The product's key is a column of its own product; the others are addenda values.
        const bool key = reference == "ClaveProdServ";
        const int32_t itsProduct = key ? product(text) : prod;
        const int32_t goods = line(doc, itsProduct, 1, true);
        if (reference != "FechaHoraSalida") set("FechaHoraSalida", doc, "2022-05-01 07:15:00");
        if (reference == "TotalDistRec") set("FechaHoraLlegada", doc, "2022-05-02 07:15:00");
        if (reference != "CartaPorte_RemitenteID") set("CartaPorte_RemitenteID", doc, QString::number(sender));
        if (reference == "PesoGuiaIdentificacion1") set("NumeroGuiaIdentificacion1", goods, "G1");
        const bool ofLine = fields.value(reference).second == kPartida;
        if (!key) set(reference, ofLine ? goods : doc, text);
        docs << doc;
        // The field as a failure names it: a line's value with its line.
        labels << (key      ? "orgProduct.ClaveProdServ (ProductID=" + QString::number(itsProduct) + ")"
                   : ofLine ? reference + " de la partida " + QString::number(goods)
                            : reference);
    }

    QList<int32_t> docs;
    QStringList labels;
};

TEST_F(MigrationStoredValuesTest, EachValueReadsAsWrittenOrItsDocumentIsRefusedNamingItTwoStartsAlike) {
    corvane::test::EnsureApplication();
    corvane::test::UsePluginsFromBuild();
    for (const Stored& c : kCases) store(c);
    const auto refusals = [&] {
        return scalar("SELECT group_concat(DocumentID || ': ' || Reason, '\n') FROM (SELECT * FROM "
                      "docTransportMigracionFallido ORDER BY DocumentID)")
            .text();
    };
    QString firstRefusals;
    for (int start = 1; start <= 2; ++start) {
        SCOPED_TRACE(start);
        corvane::Boxes::Reset();
        {
            corvane::HostEngine engine(db.path(), 1, corvane::HostDatabase::LargeCatalogues::LeaveOut);
            corvane::HostWindow window(engine);
        }
        // The first start tells of the refused documents in one box; the second, finding the
        // same reasons, does not tell them again.
        const auto shown = corvane::Boxes::Shown();
        ASSERT_EQ(shown.size(), start == 1 ? 1 : 0);
        for (size_t i = 0; i < std::size(kCases); ++i) {
            const Stored& c = kCases[i];
            SCOPED_TRACE(testing::PrintToString(c));
            const Variant doc(docs[i]);
            EXPECT_EQ(count("docTransport", "DocumentID=?", {doc}), c.kept ? 1 : 0);
            if (c.kept) {
                EXPECT_EQ(scalar(keptIn(c.reference), {doc}).text(), QString::fromUtf8(c.kept));
                continue;
            }
            const QString named = QString::fromUtf8("el valor «%1» de %2 %3").arg(QString::fromUtf8(c.text), labels[i],
                                                                                  QString::fromUtf8(c.says));
            const QString reason =
                scalar("SELECT Reason FROM docTransportMigracionFallido WHERE DocumentID=?", {doc}).text();
            EXPECT_TRUE(reason.contains(named)) << reason.toStdString() << "\nexpected: " << named.toStdString();
            if (start == 1)
                EXPECT_TRUE(shown[0].text.contains("No se migró el documento " + QString::number(docs[i]) + " ") &&
                            shown[0].text.contains(named))
                    << shown[0].text.toStdString();
        }
        if (start == 1) firstRefusals = refusals();
        else EXPECT_EQ(refusals(), firstRefusals);
        EXPECT_TRUE(modelActive());
        // Nothing made up: no migrated departure or arrival is today's.
        EXPECT_EQ(count("docTransportUbicacion", "date(FechaHoraSalidaLlegada)=date('now', 'localtime')"), 0);
    }
}

// A stored text is held to its SAT type: one past it (by one character, or by megabytes)
// fails its document, whose reason names the field, the value's start, its length and what
// the SAT takes, and nothing of it is cut or carried over; one at the bound migrates whole.
// A document of more consignment lines than a waybill takes fails before any line is read.
TEST_F(MigrationStoredValuesTest, AValuePastItsTypeOrTooManyLinesFailsTheDocumentNamingIt) {
    const QString fifty(50, QChar('S')), thousand(1000, QChar('D'));
    struct Case {
        const char* reference;
        QString value;           // set as the value; empty: `repeated` characters 'A' made by the database
        qint64 repeated;
        const char* says;        // what the reason says after the value's start; nullptr: migrated
        const char* start;       // the value's start as the reason quotes it
    };
    const QString fiftyA = QString(40, QChar('A')) + QString::fromUtf8("…");
    const Case cases[] = {
        {"AseguraMedAmbiente", fifty, 0, nullptr, nullptr},
        {"AseguraMedAmbiente", fifty + "S", 0, "tiene 51 caracteres y el SAT admite 50 en AseguraMedAmbiente: no se recorta",
         nullptr},
        // Past the longest text read, a value is read no further: its length is not counted.
        {"AseguraMedAmbiente", QString(), 20'971'520,
         "tiene más de 10,000 caracteres y el SAT admite 50 en AseguraMedAmbiente: no se recorta", nullptr},
        {"DescripGuiaIdentificacion1", thousand, 0, nullptr, nullptr},
        {"DescripGuiaIdentificacion1", QString(), 1001,
         "tiene 1,001 caracteres y el SAT admite 1,000 en DescripGuiaIdentificacion: no se recorta", nullptr},
        {"DescripGuiaIdentificacion1", QString(), 10'001,
         "tiene más de 10,000 caracteres y el SAT admite 1,000 en DescripGuiaIdentificacion: no se recorta", nullptr},
        {"DescripGuiaIdentificacion1", QString(), 20'971'520,
         "tiene más de 10,000 caracteres y el SAT admite 1,000 en DescripGuiaIdentificacion: no se recorta", nullptr},
        // A value without a type of its own is held to the longest any waybill value takes.
        {"NumeroGuiaIdentificacion1", QString(), 20'971'520,
         "tiene más de 10,000 caracteres y ningún valor de una carta porte pasa de 10,000: no se recorta", nullptr},
    };
    QList<int32_t> documents, lines;
    for (const Case& c : cases) {
        const int32_t doc = document(44, "2022-05-01 08:00:00");
        const int32_t goods = line(doc, prod, 1, true);
        set("FechaHoraSalida", doc, "2022-05-01 07:15:00");
        set("CartaPorte_RemitenteID", doc, QString::number(sender));
        const QString reference = QString::fromUtf8(c.reference);
        const bool ofLine = fields.value(reference).second == kPartida;
        if (reference == "DescripGuiaIdentificacion1") set("NumeroGuiaIdentificacion1", goods, "G1");
        const int32_t owner = ofLine ? goods : doc;
        if (c.repeated == 0) {
            set(reference, owner, c.value);
        } else {
            // Made by the database, as the older program could have stored it.
            set(reference, owner, "x");
            exec("UPDATE orgAddendaValor SET Valor=replace(hex(zeroblob(?)), '0', 'A') WHERE ID=? AND "
                 "AddendaDefinicionItemID=?",
                 {Variant(int32_t(c.repeated / 2)), Variant(owner), Variant(fields.value(reference).first)});
            if (c.repeated % 2) exec("UPDATE orgAddendaValor SET Valor=Valor || 'A' WHERE ID=? AND AddendaDefinicionItemID=?",
                                     {Variant(owner), Variant(fields.value(reference).first)});
        }
        documents << doc;
        lines << goods;
    }
    // More lines than a waybill takes, and exactly as many: only the first fails.
    const QString manyLines = "INSERT INTO docDocumentItem (DocumentID, ProductID, ProductKey, Description, Quantity, "
                              "IsConsignmentNote) WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i<?) "
                              "SELECT ?, ?, 'P-1', 'Tornillos', 1, -1 FROM n";
    const int32_t tooMany = document(44, "2022-05-01 08:00:00");
    set("FechaHoraSalida", tooMany, "2022-05-01 07:15:00");
    set("CartaPorte_RemitenteID", tooMany, QString::number(sender));
    exec(manyLines, {Variant(int32_t(20'000)), Variant(tooMany), Variant(prod)});

    const auto r = run();
    const auto reason = [&](int32_t doc) {
        return scalar("SELECT Reason FROM docTransportMigracionFallido WHERE DocumentID=?", {Variant(doc)}).text();
    };
    for (int i = 0; i < int(std::size(cases)); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(std::string(c.reference) + " of " + std::to_string(c.repeated ? c.repeated : c.value.size()));
        const Variant doc(documents[i]);
        if (!c.says) {
            ASSERT_EQ(count("docTransport", "DocumentID=?", {doc}), 1) << reason(documents[i]).toStdString();
            const QString kept =
                QString(c.reference) == "AseguraMedAmbiente"
                    ? scalar("SELECT x.AseguraMedAmbiente FROM docTransportAutotransporte x JOIN docTransport t ON "
                             "t.TransportID=x.TransportID WHERE t.DocumentID=?",
                             {doc})
                          .text()
                    : scalar("SELECT g.DescripGuiaIdentificacion FROM docTransportMercanciaGuia g JOIN "
                             "docTransportMercancia x ON x.TransportMercanciaID=g.TransportMercanciaID JOIN docTransport "
                             "t ON t.TransportID=x.TransportID WHERE t.DocumentID=?",
                             {doc})
                          .text();
            EXPECT_EQ(kept, c.value);
            continue;
        }
        EXPECT_EQ(count("docTransport", "DocumentID=?", {doc}), 0);
        const QString reference = QString::fromUtf8(c.reference);
        const QString field = fields.value(reference).second == kPartida
                                  ? reference + " de la partida " + QString::number(lines[i])
                                  : reference;
        const QString start = c.repeated ? fiftyA : c.value.left(40) + QString::fromUtf8("…");
        const QString named = QString::fromUtf8("el valor «%1» de %2 %3").arg(start, field, QString::fromUtf8(c.says));
        EXPECT_TRUE(reason(documents[i]).contains(named))
            << reason(documents[i]).toStdString() << "\nexpected: " << named.toStdString();
    }
    EXPECT_EQ(count("docTransport", "DocumentID=?", {Variant(tooMany)}), 0);
    EXPECT_TRUE(reason(tooMany).contains(QString::fromUtf8(
        "el documento tiene 20,000 partidas de carta porte y un transporte admite a lo más 10,000 mercancías")))
        << reason(tooMany).toStdString();
    EXPECT_TRUE(r.Failed().contains(tooMany));
    EXPECT_TRUE(modelActive());
}

}  // namespace
}  // namespace migration_test
