// orvane-engine word blocks FILE | word html FILE | word write IN.json OUT.docx |
// word save ORIGINAL EDITED OUT.docx
#include <fstream>
#include <iostream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

#include "cli/cli_io.h"
#include "cli/commands.h"
#include "word/doc_to_html.h"
#include "word/docx_to_html.h"
#include "word/docx_writer.h"
#include "word/legacy_word_reader.h"
#include "word/word_save.h"

namespace orvane::cli {

namespace {

// The blocks of a legacy .doc: [{"type":"p","text":…}, {"type":"table","rows":[[…]]}].
int blocks(std::span<const std::string> args) {
  // Exactly one argument, the legacy .doc to read.
  if (args.size() != 1) throw std::runtime_error("usage: orvane-engine word blocks FILE");
  const std::vector<uint8_t> bytes = readFile(args[0]);
  std::string out = "[";
  bool first = true;
  // A block that is not a paragraph is written as a table from its rows.
  for (const word::WordBlock& b : word::readLegacyWord(bytes)) {
    // Each block starts on its own line after the opening bracket; a document with no blocks
    // prints "[\n]\n".
    out += first ? "\n" : ",\n";
    first = false;
    if (b.type == word::WordBlock::Type::Paragraph) {
      out += "{\"type\":\"p\",\"text\":";
      appendJsonString(out, b.text);
      out += '}';
      continue;
    }
    out += "{\"type\":\"table\",\"rows\":[";
    for (std::size_t r = 0; r < b.rows.size(); ++r) {
      // Rows [["a","b"],["c"]] come out as "rows":[["a","b"],["c"]], each row's cells joined by
      // commas.
      out += r ? ",[" : "[";
      for (std::size_t c = 0; c < b.rows[r].size(); ++c) {
        if (c) out += ',';
        appendJsonString(out, b.rows[r][c]);
      }
      out += ']';
    }
    out += "]}";
  }
  out += "\n]\n";
  std::cout << out;
  return 0;
}

// A .docx as the page's HTML fragment and the list of what it could not carry over.
int html(std::span<const std::string> args) {
  if (args.size() != 1) throw std::runtime_error("usage: orvane-engine word html FILE");
  const word::DocxHtml result = word::convertWordToHtml(readFile(args[0]));
  // The JSON is built by hand: the HTML, the messages one per line, then the layout.
  std::string out = "{\"html\":";
  appendJsonString(out, result.html);
  out += ",\"messages\":[";
  // No messages gives "messages":[] with nothing between the brackets.
  for (std::size_t i = 0; i < result.messages.size(); ++i) {
    out += i ? ",\n" : "\n";
    appendJsonString(out, result.messages[i]);
  }
  // docxLayoutJson's text is spliced in as it stands, so the printed object parses only if that
  // text is itself JSON.
  out += "],\n\"layout\":" + word::docxLayoutJson(result.layout) + "}\n";
  std::cout << out;
  return 0;
}

// Writes the item list of IN.json as a .docx package.
int write(std::span<const std::string> args) {
  if (args.size() != 2) {
    throw std::runtime_error("usage: orvane-engine word write IN.json OUT.docx");
  }
  const std::vector<uint8_t> in = readFile(args[0]);
  // The file's bytes are passed on as text for docxItemsFromJson to parse.
  const auto items = word::docxItemsFromJson({reinterpret_cast<const char*>(in.data()), in.size()});
  const std::vector<uint8_t> bytes = word::writeDocxPackage(items);
  std::ofstream out(args[1], std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
  // Closing flushes the buffered bytes first, so a failure while opening or writing them is seen
  // by the check below.
  out.close();
  if (!out) throw std::runtime_error("cannot write " + args[1]);
  // Reports how many items were written and the package's size in bytes.
  std::cout << "{\"items\":" << items.size() << ",\"bytes\":" << bytes.size() << "}\n";
  return 0;
}

// The edited page (its XHTML, or the JSON `word html` prints) saved against the original.
int save(std::span<const std::string> args) {
  if (args.size() != 3) {
    throw std::runtime_error("usage: orvane-engine word save ORIGINAL EDITED OUT.docx");
  }
  const std::vector<uint8_t> original = readFile(args[0]);
  const std::vector<uint8_t> edited = readFile(args[1]);
  // The original is passed as bytes, the edited page as text.
  const std::vector<uint8_t> bytes = word::saveWordDocument(
      original, {reinterpret_cast<const char*>(edited.data()), edited.size()});
  std::ofstream out(args[2], std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
  // As in write, closing before the check makes a failed flush count as a write error.
  out.close();
  if (!out) throw std::runtime_error("cannot write " + args[2]);
  std::cout << "{\"bytes\":" << bytes.size() << "}\n";
  return 0;
}

}  // namespace

// Each entry pairs the command words with its argument synopsis, help text and handler.
std::vector<Command> wordCommands() {
  return {
      {{"word", "blocks"}, "FILE", "paragraphs and tables of a legacy .doc", blocks},
      {{"word", "html"},
       "FILE",
       "a .docx or .doc as an HTML fragment and the messages of the conversion",
       html},
      {{"word", "write"}, "IN.json OUT.docx", "write an item list as a .docx package", write},
      {{"word", "save"}, "ORIGINAL EDITED OUT.docx",
       "save the edited page against its original .docx (patched) or .doc (written anew)", save},
  };
}

}  // namespace orvane::cli
