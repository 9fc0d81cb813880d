#pragma once
// Lists new to a patched .docx. Each gets a numbering instance of its own in the document's
// numbering part, over an abstract definition of the document's whose levels are of the same
// kinds (so it looks like the document's other lists, restarting at its own start), else over
// a definition added for it. A document without a numbering part gets one.
#include <optional>
#include <string>
#include <vector>

#include "containers/zip_package.h"
#include "word/docx_block_writer.h"
#include "word/docx_package.h"

namespace orvane::word {

class NumberingPatch {
 public:
  NumberingPatch(const zip::Package& zip, const DocxPackage& package, std::string mainPath);

  // The numId of a new list with these levels (outermost first); nullopt when the
  // document's numbering part cannot be read as expected (the list stays unnumbered).
  std::optional<int> add(const std::vector<ListLevel>& levels);

  // The numbering part with the added lists, when any were added.
  struct Written {
    std::string path, text;
    bool created = false;  // the part is new: it needs its relationship and content type
  };
  std::optional<Written> written() const;

 private:
  struct Abstract {
    int id = 0;
    std::vector<std::string> formats, texts;  // by level; empty where the level is missing
  };
  bool load();
  bool readExisting();
  bool findInsertionPoints();
  const Abstract* suitable(const std::vector<ListLevel>& levels) const;

  const zip::Package& zip_;
  const DocxPackage& package_;
  std::string mainPath_, path_, text_, abstracts_, nums_;
  std::vector<Abstract> known_;
  long long maxAbstract_ = 0, maxNum_ = 0;
  // Where added definitions and instances go in text_.
  std::size_t abstractsAt_ = 0, numsAt_ = 0;
  bool loaded_ = false, usable_ = false, created_ = false;
};

}  // namespace orvane::word
