#pragma once
// The workbook's parts take the platform's bound on the attributes of one element, as every
// reader of a CFDI does (XmlAttributeBound.h).
#include "XmlAttributeBound.h"

namespace transport {

using AttributeBound = corvane::XmlAttributeBound;
inline constexpr int kMaxAtributosPorElemento = corvane::XmlMaxAttributes;

}  // namespace transport
