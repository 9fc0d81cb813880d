/*
 * Serializes a pugixml node into a std::string through a writer that appends each chunk pugixml
 * emits.
 */
#include "word/xml_print.h"

namespace orvane::word {

std::string printXml(pugi::xml_node node) {
  struct Writer : pugi::xml_writer {
    std::string out;
    void write(const void* data, size_t size) override {
      out.append(static_cast<const char*>(data), size);
    }
  } writer;
  // format_raw adds no indentation or line breaks, and format_no_declaration leaves out the XML
  // declaration.
  node.print(writer, "", pugi::format_raw | pugi::format_no_declaration, pugi::encoding_utf8);
  return writer.out;
}

}  // namespace orvane::word
