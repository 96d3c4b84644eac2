#pragma once
// The values of one record's extra fields by name, created by the identifier
// "Corvanelib.clsValores".
#include <QList>
#include <QString>
#include <memory>

#include "Variant.h"

namespace corvane {

class PLATFORM_EXPORT clsValor {
public:
    QString Key;
    Variant Valor;  // 0 or -1 for a yes/no column, text otherwise
};

class PLATFORM_EXPORT clsValores : public Object {
public:
    clsValor* Add(const QString& name);
    // Letter case ignored; nothing when no value has that name.
    clsValor* Item(const QString& name) const;
    int Count() const { return static_cast<int>(items_.size()); }

private:
    QList<std::pair<QString, std::shared_ptr<clsValor>>> items_;
};

}  // namespace corvane
