#pragma once
// Diagnostics of one transport document: one clsError per broken SAT rule or field
// pattern, in the order they were found.
#include "KeyedCollection.h"

namespace transport {

class clsError : public corvane::Object {
public:
    QString Key;
    int32_t ID = 0;
    QString Descripcion;
    QString Seccion;
    QString Atributo;
    QString Elemento;
    QString Valor;
    int16_t TipoID = 0;  // 1: a SAT rule is broken; 2: a value does not match its pattern;
                         // 3: the SAT schema rejects the complement there
};

class clsErrores : public KeyedCollection<clsError> {
public:
    // "IDNew" (exactly) becomes the first free "ID-n" from n = Count + 1, written back
    // into Key, with ID -n. The entry is stored under sKey when that is not empty,
    // otherwise without a collection key (then reached by position only).
    Ptr Add(QString& Key, const QString& sKey = QString());
    Ptr Add(const QString& Key, const QString& sKey = QString()) {
        QString k = Key;
        return Add(k, sKey);
    }
};

}  // namespace transport
