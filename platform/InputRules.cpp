#include "InputRules.h"

#include <QLineEdit>
#include <QRegularExpression>
#include <QRegularExpressionValidator>

namespace corvane {

void SetYearInput(QLineEdit* box) {
    if (!box) return;
    static const QRegularExpression year("(19|20)[0-9]{2}");
    box->setValidator(new QRegularExpressionValidator(year, box));
    box->setMaxLength(4);
}

}  // namespace corvane
