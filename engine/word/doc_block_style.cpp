#include "word/doc_block_style.h"

namespace orvane::word {

void appendBlockStyle(std::string&, const DocParagraph&, const std::vector<std::string>&) {}

void appendRunStyle(std::string&, const CharProps&, const CharProps&, std::string_view,
                    const std::vector<std::string>&) {}

void appendListLabel(std::string& out, const ListLabel& label) {
  if (!label.bullet) out += " value=\"" + std::to_string(label.number) + "\"";
}

void appendHeaderFooter(std::string& out, const std::string& content, bool) { out += content; }

}  // namespace orvane::word
