#pragma once
// What blocks written into a patched .docx part need from its package: relationships of
// the part they go into (links, pictures), the document's styles and numbering. The new
// entries are written to the package by finish().
#include <optional>
#include <set>
#include <string>

#include "containers/zip_package.h"
#include "word/docx_block_writer.h"
#include "word/docx_package.h"
#include "word/docx_patch_numbering.h"

namespace orvane::word {

class PatchParts : public BlockWriterParts {
 public:
  // `partPath` is the part the blocks go into (the main document, a notes part);
  // `mainPath` the main document, whose relationships name the styles and numbering.
  PatchParts(zip::Package& zip, const DocxPackage& package, std::string partPath,
             std::string mainPath);

  std::optional<std::string> linkRelationship(std::string_view url) override;
  std::optional<std::string> pictureRelationship(std::span<const std::uint8_t> bytes,
                                                 std::string_view extension) override;
  std::optional<int> newList(const std::vector<ListLevel>& levels) override;
  bool hasStyle(std::string_view id) const override;
  int nextDrawingId() override { return ++drawingId_; }

  // Whether a relationship was added (the part's references need the r prefix declared).
  bool addedRelationships() const { return !added_.empty(); }
  // Writes the entries the new blocks changed.
  void finish();

 private:
  std::string relsText();
  std::optional<std::string> addRelationship(std::string_view type, std::string_view target,
                                             bool external);
  void addContentTypes(const std::string& entries);

  zip::Package& zip_;
  const DocxPackage& package_;
  std::string partPath_, mainPath_, folder_, relsPath_;
  NumberingPatch numbering_;
  mutable bool stylesRead_ = false;
  mutable std::set<std::string> styles_;
  std::set<std::string> extensions_;
  std::string rels_, added_;
  bool relsLoaded_ = false;
  int relationships_ = 0, pictures_ = 0, drawingId_ = 100000;
};

}  // namespace orvane::word
