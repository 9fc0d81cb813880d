/*
 * Opens a .docx zip and reads [Content_Types].xml into extension defaults and per-part overrides,
 * so contentType can answer for any entry with the override first. Relationship files are read per
 * part, and internal targets are resolved by resolvePartPath into entry paths that findEntry
 * checks, also in percent-decoded form. parseXmlPart turns UTF-16 text into UTF-8 and parses it in
 * place inside the part's own buffer. It then renames namespace prefixes to fixed canonical ones,
 * so the converter can match names such as "w:p" whatever prefixes a document declared.
 */
#include "word/docx_package.h"

#include <array>
#include <cstdint>
#include <cstring>
#include <unordered_map>

#include "containers/container_error.h"
#include "containers/utf16.h"

namespace orvane::word {
namespace {

struct KnownNamespace {
  std::string_view uri;
  std::string_view prefix;
};

// Transitional and strict URIs of the namespaces the converter reads.
constexpr std::array<KnownNamespace, 19> kKnown{{
    {"http://schemas.openxmlformats.org/wordprocessingml/2006/main", "w"},
    {"http://purl.oclc.org/ooxml/wordprocessingml/main", "w"},
    {"http://schemas.openxmlformats.org/officeDocument/2006/relationships", "r"},
    {"http://purl.oclc.org/ooxml/officeDocument/relationships", "r"},
    {"http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing", "wp"},
    {"http://purl.oclc.org/ooxml/drawingml/wordprocessingDrawing", "wp"},
    {"http://schemas.openxmlformats.org/drawingml/2006/main", "a"},
    {"http://purl.oclc.org/ooxml/drawingml/main", "a"},
    {"http://schemas.openxmlformats.org/drawingml/2006/picture", "pic"},
    {"http://purl.oclc.org/ooxml/drawingml/picture", "pic"},
    {"urn:schemas-microsoft-com:vml", "v"},
    {"urn:schemas-microsoft-com:office:office", "o"},
    {"http://schemas.openxmlformats.org/markup-compatibility/2006", "mc"},
    {"http://schemas.microsoft.com/office/word/2010/wordml", "w14"},
    {"http://schemas.microsoft.com/office/word/2010/wordprocessingShape", "wps"},
    {"http://schemas.openxmlformats.org/officeDocument/2006/math", "m"},
    {"http://purl.oclc.org/ooxml/officeDocument/math", "m"},
    {"http://schemas.openxmlformats.org/package/2006/relationships", "pr"},
    {"http://schemas.openxmlformats.org/package/2006/content-types", "ct"},
}};

// Empty when the URI is not one of kKnown.
std::string_view canonicalPrefix(std::string_view uri) {
  for (const auto& k : kKnown) {
    if (k.uri == uri) return k.prefix;
  }
  return {};
}

bool isCanonicalPrefix(std::string_view prefix) {
  for (const auto& k : kKnown) {
    if (k.prefix == prefix) return true;
  }
  return false;
}

// Text before the first colon, or empty for an unprefixed name.
std::string_view prefixOf(std::string_view name) {
  const auto colon = name.find(':');
  return colon == std::string_view::npos ? std::string_view{} : name.substr(0, colon);
}

std::string_view localOf(std::string_view name) {
  const auto colon = name.find(':');
  return colon == std::string_view::npos ? name : name.substr(colon + 1);
}

// End of the document element's start tag in the raw text (npos when not found).
std::size_t rootStartTagEnd(std::string_view text) {
  // Skips processing instructions, comments and doctype-like declarations before the root element.
  std::size_t pos = 0;
  for (;;) {
    pos = text.find('<', pos);
    if (pos == std::string_view::npos || pos + 1 >= text.size()) return std::string_view::npos;
    const std::string_view rest = text.substr(pos);
    if (rest.starts_with("<?")) {
      pos = text.find("?>", pos);
    } else if (rest.starts_with("<!--")) {
      pos = text.find("-->", pos);
    } else if (rest.starts_with("<!")) {
      pos = text.find('>', pos);
    } else {
      break;
    }
    if (pos == std::string_view::npos) return pos;
    ++pos;
  }
  // Scans for the closing '>' outside quoted attribute values, so a '>' inside a value does not
  // end the tag.
  char quote = 0;
  for (; pos < text.size(); ++pos) {
    const char c = text[pos];
    if (quote) {
      if (c == quote) quote = 0;
    } else if (c == '"' || c == '\'') {
      quote = c;
    } else if (c == '>') {
      return pos;
    }
  }
  return std::string_view::npos;
}

// Whether no namespace is declared below the document element (checked on the raw
// text, before parsing changes it).
bool declarationsOnlyOnRoot(std::string_view text) {
  // "xmlns" is searched as plain text after the root tag. Any occurrence, even in text content,
  // counts, which only makes the full renaming run.
  const auto end = rootStartTagEnd(text);
  return end != std::string_view::npos && text.find("xmlns", end) == std::string_view::npos;
}

// Whether the prefixes as written can stay: each root declaration binds a known
// namespace to its canonical prefix (or an unknown one to a prefix that is not
// canonical), and the default namespace is not a known one.
bool rootPrefixesCanonical(const pugi::xml_node root) {
  for (auto a = root.first_attribute(); a; a = a.next_attribute()) {
    const std::string_view name = a.name();
    if (name == "xmlns") {
      if (!canonicalPrefix(a.value()).empty()) return false;
    } else if (name.substr(0, 6) == "xmlns:") {
      const auto prefix = name.substr(6);
      const auto canonical = canonicalPrefix(a.value());
      if (canonical.empty() ? isCanonicalPrefix(prefix) : canonical != prefix) return false;
    }
  }
  return true;
}

// Renames every element and attribute to the canonical prefix of its namespace.
void canonicalisePrefixes(pugi::xml_node root) {
  // Each declaring element pushes a copy of the enclosing scope plus its own bindings. scopeOf
  // records whether it pushed, so leaving the element pops exactly that scope.
  struct Scope {
    std::unordered_map<std::string, std::string> prefixes;  // written -> canonical
  };
  std::vector<Scope> scopes(1);
  std::vector<std::size_t> scopeOf;  // scope index per open element
  int unknownCount = 0;
  auto mapped = [&](std::string_view name, bool isElement) -> std::optional<std::string> {
    const auto prefix = prefixOf(name);
    if (prefix.empty() && !isElement) return std::nullopt;  // unprefixed attribute: no namespace
    // xml and xmlns names are never renamed, so the declarations themselves stay as written.
    if (prefix == "xml" || prefix == "xmlns" || name == "xmlns") return std::nullopt;
    const auto& map = scopes.back().prefixes;
    const auto it = map.find(std::string(prefix));
    // An undeclared prefix, or one already canonical, leaves the name unchanged.
    if (it == map.end() || it->second == prefix) return std::nullopt;
    return it->second.empty() ? std::string(localOf(name))
                              : it->second + ":" + std::string(localOf(name));
  };

  pugi::xml_node n = root;
  while (n) {
    if (n.type() == pugi::node_element) {
      bool declares = false;
      for (auto a = n.first_attribute(); a; a = a.next_attribute()) {
        const std::string_view name = a.name();
        if (name == "xmlns" || name.substr(0, 6) == "xmlns:") declares = true;
      }
      if (declares) {
        Scope s = scopes.back();
        for (auto a = n.first_attribute(); a; a = a.next_attribute()) {
          const std::string_view name = a.name();
          if (name != "xmlns" && name.substr(0, 6) != "xmlns:") continue;
          const std::string prefix(name == "xmlns" ? std::string_view{} : name.substr(6));
          auto canonical = std::string(canonicalPrefix(a.value()));
          if (canonical.empty()) {
            // An unknown namespace keeps its prefix unless that prefix is canonical or empty.
            // Those get ns1, ns2 and so on, so they cannot be mistaken for a known namespace.
            canonical = isCanonicalPrefix(prefix) || prefix.empty()
                            ? "ns" + std::to_string(++unknownCount)
                            : prefix;
          }
          s.prefixes[prefix] = canonical;
        }
        scopes.push_back(std::move(s));
      }
      scopeOf.push_back(declares ? 1 : 0);
      if (auto name = mapped(n.name(), true)) n.set_name(name->c_str());
      for (auto a = n.first_attribute(); a; a = a.next_attribute()) {
        if (auto name = mapped(a.name(), false)) a.set_name(name->c_str());
      }
      if (n.first_child()) {
        n = n.first_child();
        continue;
      }
    }
    // Leave finished nodes until one has a next sibling.
    for (;;) {
      // Unwinding in post-order: each finished element drops the scope it pushed before moving on
      // to a sibling or ancestor.
      if (n.type() == pugi::node_element) {
        if (scopeOf.back()) scopes.pop_back();
        scopeOf.pop_back();
      }
      if (n == root) return;
      if (n.next_sibling()) {
        n = n.next_sibling();
        break;
      }
      n = n.parent();
    }
  }
}

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// A percent sign followed by two hex digits becomes that byte. Anything else is copied unchanged.
std::string percentDecode(std::string_view s) {
  std::string out;
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '%' && i + 2 < s.size()) {
      const int hi = hexValue(s[i + 1]), lo = hexValue(s[i + 2]);
      if (hi >= 0 && lo >= 0) {
        out += static_cast<char>(hi * 16 + lo);
        i += 2;
        continue;
      }
    }
    out += s[i];
  }
  return out;
}

// For example, a relationship type ending in "/officeDocument" gives "officeDocument".
std::string lastSegment(std::string_view uri) {
  const auto slash = uri.rfind('/');
  return std::string(slash == std::string_view::npos ? uri : uri.substr(slash + 1));
}

}  // namespace

std::string asciiLower(std::string_view s) {
  std::string out(s);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

namespace {

// XML parts may be stored as UTF-16 (packages allow it); the tree is built from UTF-8.
// The part's declaration may still name UTF-16: the parser is told the encoding instead.
std::string asUtf8(std::string text) {
  // UTF-16 is recognised by a byte-order mark, or by '<' paired with a zero byte when there is no
  // mark. An odd trailing byte is dropped by the division below.
  if (text.size() < 2) return text;
  const auto b0 = static_cast<uint8_t>(text[0]), b1 = static_cast<uint8_t>(text[1]);
  bool little = true;
  std::size_t start = 2;  // after the byte-order mark
  if (b0 == 0xFF && b1 == 0xFE) {
    little = true;
  } else if (b0 == 0xFE && b1 == 0xFF) {
    little = false;
  } else if (b0 == '<' && b1 == 0) {
    little = true, start = 0;
  } else if (b0 == 0 && b1 == '<') {
    little = false, start = 0;
  } else {
    return text;
  }
  std::u16string units((text.size() - start) / 2, u'\0');
  for (std::size_t i = 0; i < units.size(); ++i) {
    const auto a = static_cast<uint8_t>(text[start + 2 * i]);
    const auto b = static_cast<uint8_t>(text[start + 2 * i + 1]);
    units[i] = static_cast<char16_t>(little ? a | b << 8 : a << 8 | b);
  }
  return utf16::toUtf8(units);
}

}  // namespace

std::unique_ptr<XmlPart> parseXmlPart(std::string text) {
  auto part = std::make_unique<XmlPart>();
  part->text = asUtf8(std::move(text));
  // Must run before parsing, because load_buffer_inplace rewrites the text buffer it parses.
  const bool simpleDeclarations = declarationsOnlyOnRoot(part->text);
  // Whitespace-only text is kept where it is an element's only content (<w:t> </w:t>).
  const auto result = part->doc.load_buffer_inplace(
      part->text.data(), part->text.size(), pugi::parse_default | pugi::parse_ws_pcdata_single,
      pugi::encoding_utf8);
  // Well-formed needs both a successful parse and a document element. fault says which one failed.
  part->wellFormed = static_cast<bool>(result) && part->doc.document_element();
  if (!part->wellFormed) {
    part->fault = result ? "no root element" : result.description();
  }
  const pugi::xml_node root = part->doc.document_element();
  // Renaming is skipped only when every declaration sits on the root and each already uses its
  // canonical prefix.
  if (root && !(simpleDeclarations && rootPrefixesCanonical(root))) canonicalisePrefixes(root);
  return part;
}

// Resolves a relationship target against its source part's folder. For example, source
// "word/document.xml" with target "../media/a.png" gives "media/a.png". A leading '/' starts at
// the package root, and ".." above the root is dropped.
std::string resolvePartPath(std::string_view sourcePart, std::string_view target) {
  std::vector<std::string> segments;
  std::string_view rest = target;
  if (!rest.empty() && rest.front() == '/') {
    rest.remove_prefix(1);
  } else {
    const auto slash = sourcePart.rfind('/');
    std::string_view folder = slash == std::string_view::npos ? "" : sourcePart.substr(0, slash);
    while (!folder.empty()) {
      const auto s = folder.find('/');
      segments.emplace_back(folder.substr(0, s));
      folder = s == std::string_view::npos ? "" : folder.substr(s + 1);
    }
  }
  while (!rest.empty()) {
    const auto s = rest.find('/');
    const auto seg = rest.substr(0, s);
    rest = s == std::string_view::npos ? "" : rest.substr(s + 1);
    if (seg.empty() || seg == ".") continue;
    if (seg == "..") {
      if (!segments.empty()) segments.pop_back();
      continue;
    }
    segments.emplace_back(seg);
  }
  std::string out;
  for (const auto& seg : segments) {
    if (!out.empty()) out += '/';
    out += seg;
  }
  return out;
}

// Without [Content_Types].xml both maps stay empty, so contentType answers only empty strings.
DocxPackage::DocxPackage(std::span<const std::uint8_t> bytes)
    : zip_(zip::Package::load(std::vector<std::uint8_t>(bytes.begin(), bytes.end()))) {
  if (!zip_.contains("[Content_Types].xml")) return;
  auto types = parseXmlPart(zip_.readText("[Content_Types].xml"));
  for (auto n = types->root().first_child(); n; n = n.next_sibling()) {
    const std::string_view name = localOf(n.name());
    // Lowercased, with parameters after ';' and trailing blanks removed, so "Image/PNG; x" becomes
    // "image/png".
    const std::string type = asciiLower(n.attribute("ContentType").value());
    const auto semicolon = type.find(';');
    std::string clean = type.substr(0, semicolon);
    while (!clean.empty() && (clean.back() == ' ' || clean.back() == '\t')) clean.pop_back();
    if (name == "Default") {
      // emplace keeps the first entry for a repeated extension or part name.
      defaults_.emplace(asciiLower(n.attribute("Extension").value()), clean);
    } else if (name == "Override") {
      std::string_view partName = n.attribute("PartName").value();
      if (!partName.empty() && partName.front() == '/') partName.remove_prefix(1);
      overrides_.emplace(asciiLower(partName), clean);
    }
  }
}

// Tries the path as written, then its percent-decoded form.
std::optional<std::string> DocxPackage::findEntry(std::string_view path) const {
  if (zip_.contains(path)) return std::string(path);
  std::string decoded = percentDecode(path);
  if (decoded != path && zip_.contains(decoded)) return decoded;
  return std::nullopt;
}

std::string DocxPackage::contentType(std::string_view path) const {
  if (auto it = overrides_.find(asciiLower(path)); it != overrides_.end()) return it->second;
  const auto slash = path.rfind('/');
  const auto dot = path.rfind('.');
  // A dot only in a folder name, as in "a.b/c", means no extension.
  if (dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash)) return {};
  if (auto it = defaults_.find(asciiLower(path.substr(dot + 1))); it != defaults_.end()) {
    return it->second;
  }
  return {};
}

// Preference: an internal officeDocument relationship of the package whose entry exists, then a
// main-document override, then the usual path. Empty when none is found.
std::string DocxPackage::mainDocumentPath() const {
  for (const auto& [id, rel] : relationships("")) {
    if (rel.type == "officeDocument" && !rel.external && zip_.contains(rel.target)) {
      return rel.target;
    }
  }
  for (const auto& [path, type] : overrides_) {
    if (type.starts_with("application/vnd.openxmlformats-officedocument.wordprocessingml.") &&
        type.ends_with(".main+xml")) {
      if (auto entry = findEntry(path)) return *entry;
    }
  }
  if (zip_.contains("word/document.xml")) return "word/document.xml";
  return {};
}

std::map<std::string, Relationship, std::less<>> DocxPackage::relationships(
    std::string_view partPath) const {
  std::map<std::string, Relationship, std::less<>> out;
  const auto slash = partPath.rfind('/');
  const std::string folder(slash == std::string_view::npos ? "" : partPath.substr(0, slash + 1));
  const std::string file(slash == std::string_view::npos ? partPath : partPath.substr(slash + 1));
  // For example, "word/document.xml" gives "word/_rels/document.xml.rels", and an empty path gives
  // "_rels/.rels" for the package itself.
  const std::string relsPath = folder + "_rels/" + file + ".rels";
  if (!zip_.contains(relsPath)) return out;
  auto rels = parseXmlPart(zip_.readText(relsPath));
  for (auto n = rels->root().first_child(); n; n = n.next_sibling()) {
    if (localOf(n.name()) != "Relationship") continue;
    Relationship rel;
    rel.type = lastSegment(n.attribute("Type").value());
    rel.external = asciiLower(n.attribute("TargetMode").value()) == "external";
    const std::string_view target = n.attribute("Target").value();
    // External targets keep their text as written; internal ones become entry paths.
    rel.target = rel.external ? std::string(target) : resolvePartPath(partPath, target);
    out.emplace(n.attribute("Id").value(), std::move(rel));
  }
  return out;
}

std::unique_ptr<XmlPart> DocxPackage::loadXml(std::string_view path) const {
  return parseXmlPart(zip_.readText(path));
}

}  // namespace orvane::word
