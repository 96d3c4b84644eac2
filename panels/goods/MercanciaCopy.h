#pragma once
// The working copy of a goods line that the goods dialog edits: every field, the weight
// detail, and the three lists with their lists of removed rows, copied item by item, so
// that nothing the dialog does reaches the line before it is put back.
#include <memory>

#include "clsMercancia.h"

namespace transport {

std::shared_ptr<clsMercancia> WorkingCopyOf(const clsMercancia& line);
// Puts the working copy into the line: its fields and detail, and its lists in place of
// the line's. The line keeps its identity (ID, key, the values it kept as stored).
void PutWorkingCopy(const clsMercancia& work, clsMercancia& line);

}  // namespace transport
