#pragma once
// Finding the parts of a workbook package: part names spelled in any case, and
// relationships with their targets resolved to package paths.
#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "containers/zip_package.h"

namespace orvane::sheet {

std::string lowerAscii(std::string_view s);

// Part names are case-insensitive in a package; producers differ in how they spell them.
class PartLookup {
 public:
  explicit PartLookup(const zip::Package& package);
  std::optional<std::string> find(std::string_view path) const;

 private:
  const zip::Package& package_;
  std::unordered_map<std::string, std::string> lower_;
};

// "xl/" for "xl/workbook.xml", "" for a part at the root.
std::string directoryOf(std::string_view part);
// "xl/_rels/workbook.xml.rels" for "xl/workbook.xml".
std::string relsPathOf(std::string_view part);
// A relationship target as a package path: "." and ".." segments folded, never above
// the root.
std::string resolveTarget(std::string_view baseDir, std::string_view target);

struct Relationship {
  std::string id;
  std::string type;    // the last segment of the type URI: "worksheet", "sharedStrings", …
  std::string target;  // package path, resolved against the source part
  size_t begin = 0, end = 0;  // the element in the relationships part's text
};

// The internal relationships in a relationships part's text, in order; external targets
// are left out.
std::vector<Relationship> relationshipsIn(std::string_view xml, std::string_view baseDir);
// Those of `part`, by id; a part without a relationships part has none.
std::map<std::string, Relationship> readRelationships(const zip::Package& package,
                                                      const PartLookup& parts,
                                                      std::string_view part);
// The workbook part the package relationships name, else "xl/workbook.xml" if present.
std::optional<std::string> officeDocumentPart(const zip::Package& package,
                                              const PartLookup& parts);

}  // namespace orvane::sheet
