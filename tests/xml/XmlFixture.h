#pragma once
// Complete waybills of every transport mode that the SAT schema accepts, the schema
// check itself, and the diagnostics of a pass as comparable rows.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>
#include <vector>

#include "ComplementWriter.h"
#include "ModuleEngine.h"
#include "TestDatabase.h"
#include "XmlDom.h"
#include "clsCartaPorte.h"

namespace xmltest {

// One diagnostics entry.
struct E {
    int tipo = 0;
    QString descripcion, seccion, atributo, elemento, valor;
    bool operator==(const E& o) const {
        return tipo == o.tipo && descripcion == o.descripcion && seccion == o.seccion && atributo == o.atributo &&
               elemento == o.elemento && valor == o.valor;
    }
};
inline void PrintTo(const E& e, std::ostream* os) {
    *os << "{" << e.tipo << ", \"" << e.descripcion.toStdString() << "\", \"" << e.seccion.toStdString() << "\", \""
        << e.atributo.toStdString() << "\", \"" << e.elemento.toStdString() << "\", \"" << e.valor.toStdString()
        << "\"}";
}
// A rule entry and a pattern entry as the writer words them.
inline E Rule(const char* d, const char* s, const char* a, const QString& el = {}, const QString& v = {}) {
    return {1, QString::fromUtf8(d), QString::fromUtf8(s), QString::fromUtf8(a), el, v};
}
inline E Pat(const char* pattern, const char* s, const char* a, const QString& el, const QString& v) {
    return {2, "Captura inválida. Se espera " + transport::PatternExpectation(QString::fromUtf8(pattern)) + ".",
            QString::fromUtf8(s), QString::fromUtf8(a), el, v};
}

// An entry of the SAT schema check.
inline E Sch(const char* d, const char* s, const char* a, const QString& el = {}, const QString& v = {}) {
    return {3, QString::fromUtf8(d), QString::fromUtf8(s), QString::fromUtf8(a), el, v};
}

std::vector<E> Entries(transport::clsCartaPorte& doc);

// Schema errors of a complement that carries its declarations; empty when it is valid.
QStringList SchemaErrors(const QString& xml);

// The waybills: each is complete for its modes and gives no diagnostics.
enum class Mode { Road, Sea, Air, Rail, RoadRail };
std::shared_ptr<transport::clsCartaPorte> Waybill(Mode mode);

class XmlTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override { transport::SetEngine(nullptr); }

    // The parsed result of a pass.
    static corvane::XmlDocumentPtr Parse(const QString& xml);
    static QString Attr(const corvane::XmlDocumentPtr& dom, const QString& path);

    corvane::test::TestDatabase db;
};

}  // namespace xmltest
