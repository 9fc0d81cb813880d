#pragma once
// The styles part of a written workbook: the workbook's cell formats as cellXfs, in
// order, so that a cell's style index is its s attribute.
#include <string>

#include "sheet/workbook.h"

namespace orvane::sheet {

std::string stylesXml(const Workbook& workbook);

}  // namespace orvane::sheet
