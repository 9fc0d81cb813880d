#include "sheet/xlsx_patcher.h"

#include <algorithm>
#include <cctype>
#include <unordered_map>

#include "containers/zip_package.h"
#include "sheet/workbook.h"
#include "sheet/xlsx_writer.h"
#include "sheet/xml_scanner.h"
#include "sheet/xml_tags.h"

namespace orvane::sheet {

namespace {

constexpr std::string_view kRelNs =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
constexpr std::string_view kSharedStringsType =
    "application/vnd.openxmlformats-officedocument.spreadsheetml.sharedStrings+xml";

std::string lowerAscii(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

std::string directoryOf(std::string_view part) {
  auto slash = part.rfind('/');
  return slash == std::string_view::npos ? std::string() : std::string(part.substr(0, slash + 1));
}

std::string relsPathOf(std::string_view part) {
  const std::string dir = directoryOf(part);
  return dir + "_rels/" + std::string(part.substr(dir.size())) + ".rels";
}

// A relationship target as a package path; "." and ".." folded, never above the root.
std::string resolve(std::string_view baseDir, std::string_view target) {
  std::string joined = target.starts_with('/') ? std::string(target.substr(1))
                                               : std::string(baseDir) + std::string(target);
  std::vector<std::string> segments;
  size_t start = 0;
  while (start <= joined.size()) {
    size_t slash = joined.find('/', start);
    if (slash == std::string::npos) slash = joined.size();
    std::string seg = joined.substr(start, slash - start);
    if (seg == "..") {
      if (!segments.empty()) segments.pop_back();
    } else if (!seg.empty() && seg != ".") {
      segments.push_back(std::move(seg));
    }
    start = slash + 1;
  }
  std::string out;
  for (const auto& seg : segments) out += (out.empty() ? "" : "/") + seg;
  return out;
}

std::string decoded(std::string_view raw) {
  std::string out;
  appendDecodedXml(out, raw, false);
  return out;
}

struct Relationship {
  std::string id, type, target;  // type: the last segment of its URI; target resolved
  size_t begin = 0, end = 0;     // the element in the relationships part
};

// Part names are case-insensitive in a package.
class Parts {
 public:
  explicit Parts(const zip::Package& package) : package_(package) {
    for (const auto& path : package.paths()) lower_.emplace(lowerAscii(path), path);
  }
  std::optional<std::string> find(std::string_view path) const {
    if (package_.contains(path)) return std::string(path);
    auto it = lower_.find(lowerAscii(path));
    if (it == lower_.end()) return std::nullopt;
    return it->second;
  }

 private:
  const zip::Package& package_;
  std::unordered_map<std::string, std::string> lower_;
};

std::vector<Relationship> relationshipsIn(std::string_view xml, std::string_view baseDir) {
  std::vector<Relationship> rels;
  TagCursor cursor(xml);
  for (RawTag tag; cursor.next(tag);) {
    if (tag.closing || tag.local() != "Relationship") continue;
    auto id = tagAttribute(xml, tag, "Id"), type = tagAttribute(xml, tag, "Type"),
         target = tagAttribute(xml, tag, "Target");
    if (!id || !type || !target) continue;
    Relationship r;
    r.id = decoded(*id);
    std::string t = decoded(*type);
    r.type = t.substr(t.rfind('/') == std::string::npos ? 0 : t.rfind('/') + 1);
    if (tagAttribute(xml, tag, "TargetMode") == "External") continue;
    r.target = resolve(baseDir, decoded(*target));
    r.begin = tag.begin;
    r.end = tag.end;
    if (!tag.selfClosing) {
      const size_t close = xml.find('>', xml.find("</", tag.end));
      if (close != std::string_view::npos) r.end = close + 1;
    }
    rels.push_back(std::move(r));
  }
  return rels;
}

std::string without(std::string_view xml, size_t begin, size_t end) {
  return std::string(xml.substr(0, begin)) + std::string(xml.substr(end));
}

// `element` inserted before the closing tag of the root.
std::string beforeRootEnd(std::string_view xml, std::string_view element) {
  const size_t close = xml.rfind("</");
  if (close == std::string_view::npos) throw SheetError("Damaged package part: no closing tag");
  return std::string(xml.substr(0, close)) + std::string(element) + std::string(xml.substr(close));
}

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
  std::string xml() const { return appendSharedStrings(xml_, existing_, added_, uses_); }

 private:
  void load() {
    if (loaded_) return;
    loaded_ = true;
    if (path_) {
      xml_ = package_.readText(*path_);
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

// The workbook set to recalculate every formula when it is opened.
std::string withFullCalcOnLoad(std::string_view xml) {
  TagCursor cursor(xml);
  RawTag tag;
  std::string prefix;
  bool root = true;
  static constexpr std::string_view kAfterCalcPr[] = {
      "oleSize",       "customWorkbookViews", "pivotCaches",       "smartTagPr", "smartTagTypes",
      "webPublishing", "fileRecoveryPr",      "webPublishObjects", "extLst"};
  while (cursor.next(tag)) {
    if (root && !tag.closing) {
      prefix = std::string(tag.prefix());
      root = false;
      continue;
    }
    const auto local = tag.local();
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
    if (name && lowerAscii(decoded(*name)) == lowerAscii("/" + std::string(part)))
      return without(xml, tag.begin, tag.end);
  }
  return std::string(xml);
}

std::string unusedRelationshipId(const std::vector<Relationship>& rels) {
  for (int n = int(rels.size()) + 1;; ++n) {
    std::string id = "rId" + std::to_string(n);
    if (std::none_of(rels.begin(), rels.end(), [&](const Relationship& r) { return r.id == id; }))
      return id;
  }
}

}  // namespace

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
    items += openTag(prefix, "si") + ">" + openTag(prefix, "t") + " xml:space=\"preserve\">";
    appendCellText(items, text);
    items += closeTag(prefix, "t") + closeTag(prefix, "si");
  }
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
  if (auto unique = tagAttribute(xml, root, "uniqueCount")) {
    (void)unique;
    rootTag = withAttribute(xml, root, "uniqueCount", std::to_string(existing + added.size()));
  }
  if (auto count = tagAttribute(xml, root, "count")) {
    uint64_t n = 0;
    for (char c : *count) n = (c >= '0' && c <= '9') ? n * 10 + uint64_t(c - '0') : n;
    updated.begin = 0;
    updated.end = rootTag.size();
    rootTag = withAttribute(rootTag, updated, "count", std::to_string(n + addedUses));
  }
  std::string rest(xml.substr(root.end));
  if (root.selfClosing) {
    rootTag.erase(rootTag.size() - 2);
    return head + rootTag + ">" + items + closeTag(prefix, "sst") + rest;
  }
  return head + rootTag + beforeRootEnd(rest, items);
}

std::vector<uint8_t> patchXlsx(std::vector<uint8_t> bytes, const std::vector<CellEdit>& edits) {
  zip::Package package = zip::Package::load(std::move(bytes));
  const Parts parts(package);

  // The workbook part, its relationships and its sheets.
  std::optional<std::string> workbookPath;
  if (auto rootRels = parts.find("_rels/.rels")) {
    for (const auto& r : relationshipsIn(package.readText(*rootRels), ""))
      if (r.type == "officeDocument") workbookPath = parts.find(r.target);
  }
  if (!workbookPath) workbookPath = parts.find("xl/workbook.xml");
  if (!workbookPath) throw SheetError("Not a workbook: the package has no workbook part");
  const std::string workbookDir = directoryOf(*workbookPath);
  std::string workbookXml = package.readText(*workbookPath);
  const auto workbookRelsPath = parts.find(relsPathOf(*workbookPath));
  std::string workbookRels = workbookRelsPath ? package.readText(*workbookRelsPath) : std::string();
  const auto rels = relationshipsIn(workbookRels, workbookDir);

  struct SheetPart {
    std::string name, path, type;
  };
  std::vector<SheetPart> sheets;
  {
    TagCursor cursor(workbookXml);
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
    if (r.type == "sharedStrings" && !sharedPath) sharedPath = parts.find(r.target);
    if (r.type == "calcChain") {
      calcChainRel = &r;
      calcChainPath = parts.find(r.target);
    }
  }
  SharedStrings strings(package, sharedPath);
  bool formulaRemoved = false, formulaAdded = false;
  for (size_t i = 0; i < sheets.size(); ++i) {
    if (patches[i].cells.empty()) continue;
    WorksheetPatchResult result;
    package.put(sheets[i].path,
                patchWorksheet(package.readText(sheets[i].path), patches[i], strings, result));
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
      package.put(*sharedPath, strings.xml());
    } else {
      std::string name = "sharedStrings.xml";
      for (int n = 2; parts.find(workbookDir + name); ++n)
        name = "sharedStrings" + std::to_string(n) + ".xml";
      package.put(workbookDir + name, strings.xml());
      workbookRels = beforeRootEnd(
          workbookRels.empty()
              ? "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/"
                "relationships\"></Relationships>"
              : workbookRels,
          "<Relationship Id=\"" + unusedRelationshipId(rels) + "\" Type=\"" + std::string(kRelNs) +
              "/sharedStrings\" Target=\"" + name + "\"/>");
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
  if (formulaAdded) package.put(*workbookPath, withFullCalcOnLoad(workbookXml));
  if (relsChanged) package.put(workbookRelsPath.value_or(relsPathOf(*workbookPath)), workbookRels);
  if (typesChanged) package.put(*typesPath, types);
  // The fastest deflate level: deflating the edited sheets is most of a save's time, and
  // at this level the parts still come out no larger than most producers write them.
  return package.generateKeepingLoaded(zip::Method::Deflate, 1);
}

}  // namespace orvane::sheet
