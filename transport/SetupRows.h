#pragma once
// The rows the module needs in the host's tables (its ribbon and three module
// parameters), as the descriptor texts the host reads through clsMain.AffectDB.
#include <QString>

namespace transport {

// Descriptor i (1 to 56); the empty text for every other index.
QString AffectDB(int i);
// The descriptor of one engModuleParameter row; ", Value=" only when value is not empty.
QString ModuleParameterDescriptor(const QString& section, const QString& parameterKey, const QString& parameterCaption,
                                  const QString& value, const QString& hide);

}  // namespace transport
