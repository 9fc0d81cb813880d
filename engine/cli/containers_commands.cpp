// orvane-engine cfb ls|cat, zip ls|cat, xml roundtrip: the container readers on files.
// `cat` writes the content itself, as `unzip -p` does; with --json it writes the JSON form.
#include <iostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "cli/cli_io.h"
#include "cli/commands.h"
#include "containers/base64.h"
#include "containers/compound_file.h"
#include "containers/xml_tree.h"
#include "containers/zip_package.h"

namespace orvane::cli {
namespace {

// A wrong argument count throws the usage text, which main prints after its own prefix.
void expectArguments(std::span<const std::string> args, std::size_t count, const char* usage) {
  if (args.size() != count) throw std::runtime_error(std::string("usage: orvane-engine ") + usage);
}

// Text is shown as text when it is valid UTF-8 without control characters other than
// tab and line breaks; anything else goes out as Base64.
bool isPrintableUtf8(const std::vector<uint8_t>& b) {
  // Walks the bytes one character at a time: ASCII is checked for control bytes, a lead byte fixes
  // how many continuation bytes must follow.
  for (std::size_t i = 0; i < b.size();) {
    const uint8_t c = b[i];
    if (c < 0x80) {
      if (c < 0x20 && c != '\t' && c != '\n' && c != '\r') return false;
      ++i;
      continue;
    }
    // 110xxxxx takes one continuation byte, 1110xxxx two, 11110xxx three; a stray continuation
    // byte or any other lead byte gives -1 and fails.
    const int extra = (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
    // A sequence running past the end fails: in a 2-byte input a three-byte lead at 0 gives 0 + 2
    // >= 2.
    if (extra < 0 || i + extra >= b.size()) return false;
    for (int k = 1; k <= extra; ++k) {
      if ((b[i + k] & 0xC0) != 0x80) return false;
    }
    i += extra + 1;
  }
  // An empty input counts as printable, so an empty entry comes out as "text":"".
  return true;
}

// Splits off the --json switch, wherever it stands among the arguments.
bool takeJsonSwitch(std::span<const std::string> args, std::vector<std::string>& rest) {
  // Every --json is removed; the other arguments keep their order for expectArguments and
  // indexing.
  bool json = false;
  for (const auto& a : args) {
    if (a == "--json")
      json = true;
    else
      rest.push_back(a);
  }
  return json;
}

void writeRaw(const std::vector<uint8_t>& bytes) {
  std::cout.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  // Flushing before the check turns a failed write into an exception that main reports with exit
  // status 1.
  std::cout.flush();
  if (!std::cout) throw std::runtime_error("cannot write to standard output");
}

// Builds e.g. {"path":"word/document.xml","size":1234,"text":"…"}; bytes that fail isPrintableUtf8
// go under "base64" instead.
std::string content(std::string_view key, std::string_view name, const std::vector<uint8_t>& b) {
  std::string out = "{" + json(key) + ":" + json(name) + ",\"size\":" + std::to_string(b.size());
  if (isPrintableUtf8(b)) {
    out += ",\"text\":" + json(std::string_view(reinterpret_cast<const char*>(b.data()), b.size()));
  } else {
    out += ",\"base64\":" + json(encodeBase64(b));
  }
  return out + "}";
}

// One object per directory entry; only streams carry a size.
int cfbList(std::span<const std::string> args) {
  expectArguments(args, 1, "cfb ls FILE");
  const auto file = cfb::CompoundFile::open(readFile(args[0]));
  std::string out = "{\"entries\":[";
  bool first = true;
  for (const auto& e : file.entries()) {
    if (!first) out += ",";
    first = false;
    const bool storage = e.type == cfb::DirectoryEntry::Type::Storage;
    out += "{\"path\":" + json(e.path) + ",\"type\":" + (storage ? "\"storage\"" : "\"stream\"");
    if (!storage) out += ",\"size\":" + std::to_string(e.size);
    out += "}";
  }
  std::cout << out << "]}\n";
  return 0;
}

int cfbCat(std::span<const std::string> allArgs) {
  std::vector<std::string> args;
  const bool asJson = takeJsonSwitch(allArgs, args);
  expectArguments(args, 2, "cfb cat [--json] FILE STREAM");
  const auto file = cfb::CompoundFile::open(readFile(args[0]));
  // A missing stream fails with a message naming both the stream and the file instead of writing
  // nothing.
  const auto stream = file.findStream(args[1]);
  if (!stream) throw std::runtime_error("no stream \"" + args[1] + "\" in " + args[0]);
  if (!asJson) {
    writeRaw(*stream);
  } else {
    std::cout << content("stream", args[1], *stream) << "\n";
  }
  return 0;
}

int zipList(std::span<const std::string> args) {
  expectArguments(args, 1, "zip ls FILE");
  const auto package = zip::Package::load(readFile(args[0]));
  std::string out = "{\"entries\":[";
  bool first = true;
  // Paths are listed in the order package.paths() gives them, joined by commas inside one array.
  for (const auto& path : package.paths()) {
    out += (first ? "" : ",") + json(path);
    first = false;
  }
  std::cout << out << "]}\n";
  return 0;
}

int zipCat(std::span<const std::string> allArgs) {
  std::vector<std::string> args;
  const bool asJson = takeJsonSwitch(allArgs, args);
  expectArguments(args, 2, "zip cat [--json] FILE PATH");
  const auto package = zip::Package::load(readFile(args[0]));
  // The entry is checked before reading so that a missing path gives a message naming it and the
  // file.
  if (!package.contains(args[1])) {
    throw std::runtime_error("no entry \"" + args[1] + "\" in " + args[0]);
  }
  const auto bytes = package.readBytes(args[1]);
  if (!asJson) {
    writeRaw(bytes);
  } else {
    std::cout << content("path", args[1], bytes) << "\n";
  }
  return 0;
}

int xmlRoundtrip(std::span<const std::string> args) {
  expectArguments(args, 1, "xml roundtrip FILE");
  const auto bytes = readFile(args[0]);
  const auto doc = xml::Document::parse(
      std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
  // Reports whether parsing hit an error, the number of descendants found and the serialised text,
  // so a round trip can be compared with the input.
  std::cout << "{\"parserError\":" << (doc.hasParserError() ? "true" : "false")
            << ",\"elements\":" << doc.descendants().size()
            << ",\"serialized\":" << json(doc.serialize()) << "}\n";
  // Malformed XML is a finding, not a crash: report it through the exit status too.
  return doc.hasParserError() ? 1 : 0;
}

}  // namespace

// The words of each entry are what main matches against the arguments; usage and summary feed the
// help list.
std::vector<Command> containersCommands() {
  return {
      {{"cfb", "ls"}, "FILE", "storages and streams of a compound file (.doc .xls .ppt)", cfbList},
      {{"cfb", "cat"},
       "[--json] FILE STREAM",
       "a stream's bytes (name in any case, or a path)",
       cfbCat},
      {{"zip", "ls"}, "FILE", "entry paths of a ZIP package, in archive order", zipList},
      {{"zip", "cat"}, "[--json] FILE PATH", "an entry's bytes (exact path)", zipCat},
      {{"xml", "roundtrip"}, "FILE", "parse and serialise an XML file", xmlRoundtrip},
  };
}

}  // namespace orvane::cli
