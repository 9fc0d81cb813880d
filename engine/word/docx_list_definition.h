#pragma once
// The WordprocessingML of a list written for the page: an abstract definition with nine
// levels, the given ones first and the rest continuing their kind (bullets, or decimal,
// letter and roman numbers in turn).
#include <string>
#include <vector>

#include "word/docx_block_writer.h"

namespace orvane::word {

// <w:abstractNum w:abstractNumId="id">…</w:abstractNum>
std::string abstractListDefinition(int id, const std::vector<ListLevel>& levels);

}  // namespace orvane::word
