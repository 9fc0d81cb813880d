#pragma once
// Access to the parts of a WordprocessingML package: content types, relationships,
// part paths, and XML parts loaded with their namespace prefixes made canonical.
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <pugixml.hpp>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "containers/zip_package.h"

namespace orvane::word {

struct Relationship {
  std::string type;    // last segment of the type URI: "image", "hyperlink", "styles"
  std::string target;  // resolved part path for internal targets, as written for external
  bool external = false;
};

// An XML part. Elements and attributes of the WordprocessingML, DrawingML, VML and
// markup-compatibility namespaces carry their usual prefixes (w:, r:, wp:, a:, pic:, v:,
// o:, mc:, w14:, wps:, m:) whatever prefixes the file declared; other namespaces get
// prefixes of the form "nsN:", so a foreign "w:" never passes for WordprocessingML.
struct XmlPart {
  std::string text;  // parsed in place: the tree points into it
  pugi::xml_document doc;
  bool wellFormed = false;
  std::string fault;  // parser description when not well formed
  pugi::xml_node root() const { return doc.document_element(); }
};

class DocxPackage {
 public:
  // Throws ContainerError when the bytes are not a ZIP archive.
  explicit DocxPackage(std::span<const std::uint8_t> bytes);

  bool contains(std::string_view path) const { return zip_.contains(path); }
  // Entry bytes; throws ContainerError when absent or damaged.
  std::vector<std::uint8_t> readBytes(std::string_view path) const { return zip_.readBytes(path); }
  // The entry that holds `path`: as written, or percent-decoded; nullopt when absent.
  std::optional<std::string> findEntry(std::string_view path) const;

  // Content type from [Content_Types].xml (override, then extension default), lower case
  // without parameters; empty when the package does not say.
  std::string contentType(std::string_view path) const;

  // The main document part named by the package relationships (or the content types);
  // empty when there is none.
  std::string mainDocumentPath() const;

  // Relationships of `partPath` by id (from its _rels part; empty when it has none).
  std::map<std::string, Relationship, std::less<>> relationships(std::string_view partPath) const;

  // Parses a part; a missing part throws ContainerError.
  std::unique_ptr<XmlPart> loadXml(std::string_view path) const;

 private:
  zip::Package zip_;
  std::map<std::string, std::string, std::less<>> defaults_;   // extension -> type
  std::map<std::string, std::string, std::less<>> overrides_;  // lower-case path -> type
};

// Parses XML text into a part with canonical prefixes (see XmlPart).
std::unique_ptr<XmlPart> parseXmlPart(std::string text);

// Resolves a relationship target against the folder of `sourcePart`: "media/a.png"
// from "word/document.xml" gives "word/media/a.png"; "/x" is package-absolute.
std::string resolvePartPath(std::string_view sourcePart, std::string_view target);

std::string asciiLower(std::string_view s);

}  // namespace orvane::word
