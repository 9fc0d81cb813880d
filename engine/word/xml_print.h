#pragma once
// A tree the save changed, back to text: as it stands, without indentation or declaration.
#include <pugixml.hpp>
#include <string>

namespace orvane::word {

std::string printXml(pugi::xml_node node);

}  // namespace orvane::word
