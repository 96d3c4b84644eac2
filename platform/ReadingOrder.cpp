/*
 * Orders names for a Spanish reader through one shared collator that ignores case and compares
 * digit runs as numbers; CompareForReader breaks its ties by plain code-unit order, and
 * ReadsBefore and SortForReader build on that comparison.
 */
#include "ReadingOrder.h"

#include <QCollator>
#include <algorithm>

namespace corvane {

namespace {

const QCollator& spanish() {
    // Built once, on the first call, and shared by every later comparison.
    static const QCollator collator = [] {
        QCollator c(QLocale(QLocale::Spanish, QLocale::Mexico));
        c.setCaseSensitivity(Qt::CaseInsensitive);
        c.setNumericMode(true);  // "Sección 2" before "Sección 10"
        return c;
    }();
    return collator;
}

}  // namespace

int CompareForReader(const QString& a, const QString& b) {
    const int order = spanish().compare(a, b);
    return order != 0 ? order : a.compare(b);  // names that read alike keep one order
}

bool ReadsBefore(const QString& a, const QString& b) { return CompareForReader(a, b) < 0; }

void SortForReader(QStringList& names) { std::stable_sort(names.begin(), names.end(), ReadsBefore); }

}  // namespace corvane
