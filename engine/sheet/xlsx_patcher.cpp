/*
 * Applies a list of cell edits to an xlsx package held in memory and returns the new package
 * bytes. patchXlsx finds the workbook part and its sheets through relationships, groups edits by
 * sheet, checks them against array formulas and tables, and runs patchWorksheet on each edited
 * sheet with one shared-string sink for all. Rewritten parts wait in Rewrites and are committed
 * together once a deflate level matched to the largest edited sheet is known. After the sheets,
 * the shared-strings part, workbook relationships, content types, calculation chain and calcPr are
 * brought in line with what the sheets now hold.
 */
#include "sheet/xlsx_patcher.h"

#include <algorithm>
#include <unordered_map>

#include "containers/spliced_put.h"
#include "containers/zip_package.h"
#include "sheet/deflate_level.h"
#include "sheet/edit_guards.h"
#include "sheet/package_parts.h"
#include "sheet/workbook.h"
#include "sheet/xlsx_writer.h"
#include "sheet/xml_scanner.h"
#include "sheet/xml_tags.h"

namespace orvane::sheet {

namespace {

// A new shared-strings relationship's type is this followed by "/sharedStrings".
constexpr std::string_view kRelNs =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
constexpr std::string_view kSharedStringsType =
    "application/vnd.openxmlformats-officedocument.spreadsheetml.sharedStrings+xml";

// Attribute text with its escapes decoded by appendDecodedXml.
std::string decoded(std::string_view raw) {
  std::string out;
  appendDecodedXml(out, raw, false);
  return out;
}

// The text with [begin, end) cut out.
std::string without(std::string_view xml, size_t begin, size_t end) {
  return std::string(xml.substr(0, begin)) + std::string(xml.substr(end));
}

// `element` inserted before the closing tag of the root.
std::string beforeRootEnd(std::string_view xml, std::string_view element) {
  // The last "</" in the text is taken as the root's closing tag; text without one throws.
  const size_t close = xml.rfind("</");
  if (close == std::string_view::npos) throw SheetError("Damaged package part: no closing tag");
  return std::string(xml.substr(0, close)) + std::string(element) + std::string(xml.substr(close));
}

// Reads the existing part on the first add only, so a save with no text edits never loads it. Only
// strings added in this save are looked up: each new text gets the next index after the existing
// count, and a repeat returns its first index; e.g. with 10 existing, adding "a", "b", "a" gives
// 10, 11, 10 and 3 uses.
class SharedStrings final : public SharedStringSink {
 public:
  SharedStrings(const zip::Package& package, std::optional<std::string> path)
      : package_(package), path_(std::move(path)) {}
  uint32_t add(std::string_view text) override {
    load();
    ++uses_;
    auto [it, inserted] =
        index_.try_emplace(std::string(text), existing_ + uint32_t(added_.size()));
    if (inserted) added_.push_back(std::string(text));
    return it->second;
  }
  bool changed() const { return !added_.empty(); }
  bool exists() const { return path_.has_value(); }
  const std::string& original() const { return xml_; }
  // The loaded text with the added items appended and its counts raised.
  std::string xml() const { return appendSharedStrings(xml_, existing_, added_, uses_); }

 private:
  void load() {
    if (loaded_) return;
    loaded_ = true;
    if (path_) {
      xml_ = package_.readText(*path_);
      // New indexes start after the number of si tags already present.
      existing_ = countSharedStrings(xml_);
    }
  }
  const zip::Package& package_;
  std::optional<std::string> path_;
  bool loaded_ = false;
  std::string xml_;
  uint32_t existing_ = 0;
  uint64_t uses_ = 0;
  std::vector<std::string> added_;
  std::unordered_map<std::string, uint32_t> index_;
};

// Rewritten parts wait here until the save's deflate level is known; each then keeps its
// original's compressed blocks around what changed.
class Rewrites {
 public:
  explicit Rewrites(zip::Package& package) : package_(package) {}
  // A part's text as this save leaves it so far.
  std::string read(const std::string& path) const {
    auto it = parts_.find(path);
    return it != parts_.end() ? it->second.updated : package_.readText(path);
  }
  // `original` is the part's text as loaded (empty for a new part); a second rewrite of a
  // part keeps the first one's original.
  void put(const std::string& path, std::string original, std::string updated) {
    // try_emplace keeps the first original when the path is already there, so splicing compares
    // against the text as loaded; updated is always replaced.
    const auto it = parts_.try_emplace(path, Part{std::move(original), {}}).first;
    it->second.updated = std::move(updated);
  }
  // Each part is spliced into the package at the given level; the text is then released.
  void commit(int level) {
    for (auto& [path, part] : parts_) {
      zip::putSpliced(package_, path, part.original, part.updated, level);
      part = {};  // the package holds its own copy
    }
  }

 private:
  struct Part {
    std::string original, updated;
  };
  zip::Package& package_;
  // An ordered map, so parts are committed in path order.
  std::map<std::string, Part> parts_;
};

// The workbook set to recalculate every formula when it is opened.
std::string withFullCalcOnLoad(std::string_view xml) {
  TagCursor cursor(xml);
  RawTag tag;
  std::string prefix;
  bool root = true;
  // Elements that follow calcPr inside workbook: a new calcPr goes before the first of them found,
  // or before the closing workbook tag, which keeps element order valid.
  static constexpr std::string_view kAfterCalcPr[] = {
      "oleSize",       "customWorkbookViews", "pivotCaches",       "smartTagPr", "smartTagTypes",
      "webPublishing", "fileRecoveryPr",      "webPublishObjects", "extLst"};
  while (cursor.next(tag)) {
    // The first opening tag is the root; its prefix goes on a new calcPr.
    if (root && !tag.closing) {
      prefix = std::string(tag.prefix());
      root = false;
      continue;
    }
    const auto local = tag.local();
    // An existing calcPr only gets the attribute set; text with neither calcPr nor a place to put
    // one throws.
    if (!tag.closing && local == "calcPr") {
      return std::string(xml.substr(0, tag.begin)) +
             withAttribute(xml, tag, "fullCalcOnLoad", "1") + std::string(xml.substr(tag.end));
    }
    const bool later = std::find(std::begin(kAfterCalcPr), std::end(kAfterCalcPr), local) !=
                       std::end(kAfterCalcPr);
    const bool rootEnd = tag.closing && local == "workbook";
    if ((!tag.closing && later) || rootEnd) {
      return std::string(xml.substr(0, tag.begin)) + openTag(prefix, "calcPr") +
             " fullCalcOnLoad=\"1\"/>" + std::string(xml.substr(tag.begin));
    }
  }
  throw SheetError("Damaged workbook part");
}

// [Content_Types].xml without the override for `part`, or with one added.
std::string withoutOverride(std::string_view xml, std::string_view part) {
  TagCursor cursor(xml);
  for (RawTag tag; cursor.next(tag);) {
    if (tag.closing || tag.local() != "Override") continue;
    auto name = tagAttribute(xml, tag, "PartName");
    // PartName is decoded and compared lowercased against "/" + part, so "/xl/CalcChain.xml"
    // matches "xl/calcChain.xml"; only the first match is cut, and no match leaves the text as it
    // is.
    if (name && lowerAscii(decoded(*name)) == lowerAscii("/" + std::string(part)))
      return without(xml, tag.begin, tag.end);
  }
  return std::string(xml);
}

std::string unusedRelationshipId(const std::vector<Relationship>& rels) {
  // Starts at one past the count and counts up, e.g. ids rId1, rId2 and rId5 give rId4.
  for (int n = int(rels.size()) + 1;; ++n) {
    std::string id = "rId" + std::to_string(n);
    if (std::none_of(rels.begin(), rels.end(), [&](const Relationship& r) { return r.id == id; }))
      return id;
  }
}

// Whether a part's text holds a structured reference to the table ("Table1[Column]").
bool mentionsTable(std::string_view xml, std::string_view tableName) {
  // A plain text search, so the name followed by "[" anywhere in the text counts; an empty name
  // never does.
  if (tableName.empty()) return false;
  const std::string needle = std::string(tableName) + "[";
  return xml.find(needle) != std::string_view::npos;
}

// The tables on a sheet whose header cells are edited get the new column names. A table
// that formulas name is left alone and the edit refused: its references would break.
template <typename NamedInFormulas>
void renameTableHeaders(const zip::Package& package, Rewrites& rewrites, const PartLookup& parts,
                        const std::string& sheet, WorksheetPatch& patch,
                        NamedInFormulas namedInFormulas) {
  // Each table relationship of the sheet; the table's text is read through rewrites so an earlier
  // rewrite in this save is seen.
  for (const auto& [id, rel] : readRelationships(package, parts, sheet)) {
    if (rel.type != "table") continue;
    const auto path = parts.find(rel.target);
    if (!path) continue;
    std::string table = rewrites.read(*path);
    auto renamed = renameEditedHeaders(table, patch);
    if (!renamed) continue;
    // Throws before anything is committed, so a refused edit leaves the package unwritten.
    if (namedInFormulas(renamed->displayName))
      throw SheetError("Table \"" + renamed->displayName +
                       "\" is named in formulas: renaming its columns would break them");
    rewrites.put(*path, std::move(table), std::move(renamed->xml));
  }
}

}  // namespace

// Opening si tags are counted, self-closing ones included.
uint32_t countSharedStrings(std::string_view xml) {
  uint32_t n = 0;
  TagCursor cursor(xml);
  for (RawTag tag; cursor.next(tag);) {
    if (!tag.closing && tag.local() == "si") ++n;
  }
  return n;
}

std::string appendSharedStrings(std::string_view xml, uint32_t existing,
                                const std::vector<std::string>& added, uint64_t addedUses) {
  std::string items;
  std::string prefix;
  TagCursor cursor(xml);
  RawTag root;
  bool hasRoot = false;
  while (cursor.next(root)) {
    if (!root.closing) {
      hasRoot = true;
      break;
    }
  }
  if (hasRoot) prefix = std::string(root.prefix());
  for (const auto& text : added) {
    // xml:space="preserve" keeps leading and trailing blanks of the added text.
    items += openTag(prefix, "si") + ">" + openTag(prefix, "t") + " xml:space=\"preserve\">";
    appendCellText(items, text);
    items += closeTag(prefix, "t") + closeTag(prefix, "si");
  }
  // No root, as for empty text of a new part: a whole part is written with count set to the uses
  // and uniqueCount to the number added.
  if (!hasRoot) {
    return R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
           "\n<sst xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" count=\"" +
           std::to_string(addedUses) + "\" uniqueCount=\"" + std::to_string(added.size()) + "\">" +
           items + "</sst>";
  }
  // The counts on the root tag follow what was added.
  std::string head(xml.substr(0, root.begin));
  RawTag updated = root;
  std::string rootTag(xml.substr(root.begin, root.end - root.begin));
  // uniqueCount is rewritten only where the root already has one.
  if (auto unique = tagAttribute(xml, root, "uniqueCount")) {
    (void)unique;
    rootTag = withAttribute(xml, root, "uniqueCount", std::to_string(existing + added.size()));
  }
  if (auto count = tagAttribute(xml, root, "count")) {
    uint64_t n = 0;
    // Characters other than digits are passed over while reading count, e.g. "1 2" reads as 12.
    for (char c : *count) n = (c >= '0' && c <= '9') ? n * 10 + uint64_t(c - '0') : n;
    // The tag is now rootTag's own text, whose length may have changed, so the tag is pointed at
    // it before count is set.
    updated.begin = 0;
    updated.end = rootTag.size();
    rootTag = withAttribute(rootTag, updated, "count", std::to_string(n + addedUses));
  }
  std::string rest(xml.substr(root.end));
  // Drops the last two characters, the "/>", so the root can be opened, filled and closed.
  if (root.selfClosing) {
    rootTag.erase(rootTag.size() - 2);
    return head + rootTag + ">" + items + closeTag(prefix, "sst") + rest;
  }
  return head + rootTag + beforeRootEnd(rest, items);
}

std::vector<uint8_t> patchXlsx(std::vector<uint8_t> bytes, const std::vector<CellEdit>& edits) {
  zip::Package package = zip::Package::load(std::move(bytes));
  const PartLookup parts(package);

  // The workbook part, its relationships and its sheets.
  const auto workbookPath = officeDocumentPart(package, parts);
  if (!workbookPath) throw SheetError("Not a workbook: the package has no workbook part");
  const std::string workbookDir = directoryOf(*workbookPath);
  std::string workbookXml = package.readText(*workbookPath);
  const auto workbookRelsPath = parts.find(relsPathOf(*workbookPath));
  std::string workbookRels = workbookRelsPath ? package.readText(*workbookRelsPath) : std::string();
  // Relationship targets are resolved against the workbook's directory.
  const auto rels = relationshipsIn(workbookRels, workbookDir);

  struct SheetPart {
    std::string name, path, type;
  };
  std::vector<SheetPart> sheets;
  {
    TagCursor cursor(workbookXml);
    // Each sheet tag is tied to its part through its relationship id; a sheet whose target is not
    // in the package is left out, and the relationship type is kept for the check below.
    for (RawTag tag; cursor.next(tag);) {
      if (tag.closing || tag.local() != "sheet") continue;
      auto name = tagAttribute(workbookXml, tag, "name");
      auto id = tagAttribute(workbookXml, tag, "id", true);
      if (!name || !id) continue;
      const std::string rid = decoded(*id);
      for (const auto& r : rels) {
        if (r.id != rid) continue;
        if (auto path = parts.find(r.target)) sheets.push_back({decoded(*name), *path, r.type});
      }
    }
  }

  // Edits by sheet; a later edit of a cell replaces an earlier one.
  std::vector<WorksheetPatch> patches(sheets.size());
  // Names must match exactly; an unknown sheet, a sheet of another type or a bad reference throws
  // before any part is written. Assigning into cells lets a later edit of the same cell replace an
  // earlier one.
  for (const CellEdit& e : edits) {
    auto sheet = std::find_if(sheets.begin(), sheets.end(),
                              [&](const SheetPart& s) { return s.name == e.sheet; });
    if (sheet == sheets.end())
      throw SheetError("The workbook has no sheet named \"" + e.sheet + "\"");
    if (sheet->type != "worksheet")
      throw SheetError("Sheet \"" + e.sheet + "\" holds no cells to edit");
    auto at = parseCellRef(e.ref);
    if (!at) throw SheetError("\"" + e.ref + "\" is not a cell reference");
    patches[size_t(sheet - sheets.begin())].cells[{at->row, at->col}] = interpretEdit(e);
  }

  std::optional<std::string> sharedPath;
  std::optional<std::string> calcChainPath;
  const Relationship* calcChainRel = nullptr;
  for (const auto& r : rels) {
    // The first sharedStrings relationship is used; for calcChain the last one found is kept.
    if (r.type == "sharedStrings" && !sharedPath) sharedPath = parts.find(r.target);
    if (r.type == "calcChain") {
      calcChainRel = &r;
      calcChainPath = parts.find(r.target);
    }
  }
  SharedStrings strings(package, sharedPath);
  Rewrites rewrites(package);
  bool formulaRemoved = false, formulaAdded = false;
  // What is deflated anew (the changed stretches of rewritten parts, and parts that cannot
  // keep their original's blocks) is deflated about as tightly as the largest edited sheet was.
  int level = 1;
  size_t largest = 0;
  for (size_t i = 0; i < sheets.size(); ++i) {
    if (patches[i].cells.empty()) continue;
    std::string original = rewrites.read(sheets[i].path);
    const auto arrays = arrayFormulaRanges(original);
    for (const auto& [at, value] : patches[i].cells) refuseArrayPart(arrays, at.first, at.second);
    renameTableHeaders(
        package, rewrites, parts, sheets[i].path, patches[i], [&](std::string_view name) {
          return std::any_of(sheets.begin(), sheets.end(),
                             [&](const SheetPart& s) {
                               return mentionsTable(
                                   s.path == sheets[i].path ? original : rewrites.read(s.path),
                                   name);
                             }) ||
                 mentionsTable(workbookXml, name);
        });
    WorksheetPatchResult result;
    const auto stored = package.storedForm(sheets[i].path);
    std::string xml = patchWorksheet(original, patches[i], strings, result);
    // Method 8 is deflate; only a deflated original gives a level to match, and with >= a later
    // sheet of equal size decides.
    if (xml.size() >= largest) {
      largest = xml.size();
      level = stored && stored->method == 8
                  ? deflateLevelMatching(xml, stored->compressedSize, stored->size)
                  : 1;
    }
    rewrites.put(sheets[i].path, std::move(original), std::move(xml));
    formulaRemoved |= result.formulaRemoved;
    formulaAdded |= result.formulaAdded;
  }

  std::string types;
  bool typesChanged = false;
  const auto typesPath = parts.find("[Content_Types].xml");
  if (typesPath) types = package.readText(*typesPath);
  bool relsChanged = false;

  if (strings.changed()) {
    if (strings.exists()) {
      rewrites.put(*sharedPath, strings.original(), strings.xml());
    } else {
      // The first free name of sharedStrings.xml, sharedStrings2.xml and so on in the workbook's
      // directory.
      std::string name = "sharedStrings.xml";
      for (int n = 2; parts.find(workbookDir + name); ++n)
        name = "sharedStrings" + std::to_string(n) + ".xml";
      rewrites.put(workbookDir + name, "", strings.xml());
      workbookRels = beforeRootEnd(
          workbookRels.empty()
              ? "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/"
                "relationships\"></Relationships>"
              : workbookRels,
          "<Relationship Id=\"" + unusedRelationshipId(rels) + "\" Type=\"" + std::string(kRelNs) +
              "/sharedStrings\" Target=\"" + name + "\"/>");
      // A content-types override is added only when that part exists.
      relsChanged = true;
      if (typesPath) {
        types = beforeRootEnd(types, "<Override PartName=\"/" + workbookDir + name +
                                         "\" ContentType=\"" + std::string(kSharedStringsType) +
                                         "\"/>");
        typesChanged = true;
      }
    }
  }
  // The calculation chain lists formula cells; one that lost its formula would make
  // readers repair the file, so the chain goes (it is rebuilt on calculation).
  if (formulaRemoved && calcChainRel) {
    // The relationship's offsets still hold, since an added relationship is inserted at the root's
    // closing tag, after the existing ones.
    workbookRels = without(workbookRels, calcChainRel->begin, calcChainRel->end);
    relsChanged = true;
    if (calcChainPath) {
      package.remove(*calcChainPath);
      if (typesPath) {
        types = withoutOverride(types, *calcChainPath);
        typesChanged = true;
      }
    }
  }
  if (formulaAdded) rewrites.put(*workbookPath, workbookXml, withFullCalcOnLoad(workbookXml));
  if (relsChanged) {
    // With no relationships part before, it is created at the usual path with an empty original.
    rewrites.put(workbookRelsPath.value_or(relsPathOf(*workbookPath)),
                 workbookRelsPath ? package.readText(*workbookRelsPath) : "", workbookRels);
  }
  if (typesChanged) rewrites.put(*typesPath, package.readText(*typesPath), types);
  // Parts not rewritten are kept as loaded; the same level is given for anything deflated anew.
  rewrites.commit(level);
  return package.generateKeepingLoaded(zip::Method::Deflate, level);
}

}  // namespace orvane::sheet
