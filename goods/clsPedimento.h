#pragma once
// Customs documents of a goods line: one row each in docTransportMercanciaPedimento.
#include "StoredCollection.h"

namespace transport {

class clsPedimento : public StoredEntity<clsPedimento> {
public:
    QString Pedimento;  // any text; the XML writer checks the SAT form

    static QString Table() { return QStringLiteral("docTransportMercanciaPedimento"); }
    static QString KeyColumn() { return QStringLiteral("TransportMercanciaPedimentoID"); }
    static QString ParentColumn() { return QStringLiteral("TransportMercanciaID"); }
    static QString LoadTitle() { return QStringLiteral("Pedimentos.Load"); }
    static QString SaveTitle() { return QStringLiteral("Pedimento.Save"); }
    static const Fields<clsPedimento>& FieldList() {
        static const Fields<clsPedimento> f = FieldsOf<clsPedimento>()
                                                  .Long("ID", &clsPedimento::ID, NotStored)
                                                  .Text("Pedimento", &clsPedimento::Pedimento);
        return f;
    }
};

using clsPedimentos = StoredCollection<clsPedimento>;

}  // namespace transport
