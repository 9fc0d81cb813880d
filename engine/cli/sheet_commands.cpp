// orvane-engine sheet dump FILE | sheet write IN.json OUT.xlsx | sheet edit FILE EDITS.json
// OUT.xlsx
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "cli/cli_io.h"
#include "cli/commands.h"
#include "sheet/number_format.h"
#include "sheet/read_workbook.h"
#include "sheet/save_workbook.h"
#include "sheet/sheet_view.h"
#include "sheet/xlsx_writer.h"
#include "text/text_codec.h"

namespace orvane::cli {

namespace {

using sheet::Cell;
using sheet::CellKind;

// Appends one cell as a JSON value: numbers bare, text from the workbook's string lookup, booleans
// as true/false, errors as {"error":"…"} and blanks as null.
void appendCellJson(std::string& out, const sheet::Workbook& wb, const Cell& c) {
  switch (c.kind) {
    case CellKind::Number:
      if (std::isfinite(c.number)) {
        text::appendNumberText(out, c.number);
      } else {
        out += "{\"number\":\"";
        out += text::nonFiniteText(c.number);
        out += "\"}";
      }
      break;
    case CellKind::Text:
      appendJsonString(out, wb.text(c));
      break;
    case CellKind::Boolean:
      out += c.flag ? "true" : "false";
      break;
    case CellKind::Error:
      out += "{\"error\":";
      // For error cells flag holds the error code, which errorText turns into the displayed error
      // text.
      appendJsonString(out, sheet::errorText(static_cast<sheet::ErrorCode>(c.flag)));
      out += '}';
      break;
    case CellKind::Blank:
      out += "null";
      break;
  }
}

// With --formatted: the styles and, per sheet, its layout and every cell with its stored
// value, the text it shows, its formula and its style index.
int dumpFormatted(const std::string& path) {
  // Starts from sheetViewJson's styles and layout and adds to each of its sheets the name, the
  // used range and a cells array.
  sheet::Workbook wb = sheet::readWorkbook(readFile(path));
  nlohmann::json doc = sheet::sheetViewJson(wb);
  for (size_t s = 0; s < wb.sheets.size(); ++s) {
    const sheet::Sheet& sh = wb.sheets[s];
    nlohmann::json& out = doc["sheets"][s];
    out["name"] = sh.name;
    auto range = sheet::usedRange(sh);
    out["range"] = nullptr;
    if (range)
      out["range"] = sheet::cellName(range->firstRow, range->firstCol) + ":" +
                     sheet::cellName(range->lastRow, range->lastCol);
    // Formula texts keyed by (row, col), so each cell finds its own; the pointers refer into
    // sh.formulas, which outlives this loop.
    std::map<std::pair<uint32_t, uint32_t>, const std::string*> formulas;
    for (const auto& f : sh.formulas) formulas[{f.row, f.col}] = &f.text;
    // The sheet-level formula list is dropped since every cell now carries its own formula.
    out.erase("formulas");
    nlohmann::json cells = nlohmann::json::array();
    for (size_t i = 0; i < sh.cells.size(); ++i) {
      const Cell& c = sh.cells[i];
      nlohmann::json cell = {{"ref", sheet::cellName(c.row, c.col)}};
      switch (c.kind) {
        case CellKind::Number:
          cell["value"] = c.number;
          break;
        case CellKind::Text:
          cell["value"] = std::string(wb.text(c));
          break;
        case CellKind::Boolean:
          cell["value"] = c.flag != 0;
          break;
        case CellKind::Error:
          cell["error"] = sheet::errorText(static_cast<sheet::ErrorCode>(c.flag));
          break;
        case CellKind::Blank:
          cell["value"] = nullptr;
          break;
      }
      // formatCell works by the cell's index, giving the text the cell shows and the colour its
      // format picks.
      const auto shown = sheet::formatCell(wb, sh, i);
      cell["text"] = shown.text;
      if (shown.color != sheet::kAutoColor) {
        char color[8];
        // Only the low 24 bits are printed, e.g. 0xFF336699 becomes "#336699".
        std::snprintf(color, sizeof color, "#%06X", shown.color & 0xFFFFFF);
        cell["color"] = color;
      }
      if (auto f = formulas.find({c.row, c.col}); f != formulas.end()) cell["formula"] = *f->second;
      cell["style"] = sh.styleOf(i);
      cells.push_back(std::move(cell));
    }
    out["cells"] = std::move(cells);
  }
  // Indent of one space; invalid UTF-8 in cell texts is replaced instead of making dump throw.
  std::cout << doc.dump(1, ' ', false, nlohmann::json::error_handler_t::replace) << '\n';
  return 0;
}

// Sheets as JSON: name, the used range and its rows of typed values (null: no cell).
int dump(std::span<const std::string> args) {
  // --formatted is recognised only as the first of exactly two arguments.
  if (args.size() == 2 && args[0] == "--formatted") return dumpFormatted(args[1]);
  if (args.size() != 1)
    throw std::runtime_error("usage: orvane-engine sheet dump [--formatted] FILE");
  sheet::Workbook wb = sheet::readWorkbook(readFile(args[0]));
  std::string out = "{\"date1904\":";
  out += wb.date1904 ? "true" : "false";
  out += ",\"sheets\":[";
  for (size_t s = 0; s < wb.sheets.size(); ++s) {
    const auto& sh = wb.sheets[s];
    if (s) out += ',';
    out += "\n{\"name\":";
    appendJsonString(out, sh.name);
    auto range = sheet::usedRange(sh);
    // A sheet without a used range still gets every key, with -1 positions, a null range and no
    // rows.
    if (!range) {
      out += ",\"firstRow\":-1,\"firstCol\":-1,\"range\":null,\"rows\":[]}";
      continue;
    }
    out += ",\"firstRow\":" + std::to_string(range->firstRow) +
           ",\"firstCol\":" + std::to_string(range->firstCol) + ",\"range\":\"" +
           sheet::cellName(range->firstRow, range->firstCol) + ":" +
           sheet::cellName(range->lastRow, range->lastCol) + "\",\"rows\":[";
    // A dense grid over the used range: firstRow 1, firstCol 1, lastRow 2, lastCol 3 gives width
    // 3, height 2 and six slots, and a cell at row 2, column 2 lands in slot (2−1)·3 + (2−1) = 4.
    const size_t width = range->lastCol - range->firstCol + 1;
    const size_t height = range->lastRow - range->firstRow + 1;
    std::vector<const Cell*> grid(width * height, nullptr);
    for (const Cell& c : sh.cells) {
      // Cells outside the range are skipped so that the index into the grid stays within it.
      if (c.row < range->firstRow || c.row > range->lastRow || c.col < range->firstCol ||
          c.col > range->lastCol)
        continue;
      // When two cells share a position the later one in sh.cells is kept.
      grid[(c.row - range->firstRow) * width + (c.col - range->firstCol)] = &c;
    }
    for (size_t r = 0; r < height; ++r) {
      out += r ? ",\n[" : "\n[";
      for (size_t c = 0; c < width; ++c) {
        if (c) out += ',';
        const Cell* cell = grid[r * width + c];
        if (cell) {
          appendCellJson(out, wb, *cell);
        } else {
          // A position without a cell is null, keeping every row the full width of the range.
          out += "null";
        }
      }
      out += ']';
    }
    out += "]}";
  }
  out += "]}\n";
  std::cout << out;
  return 0;
}

// Input: {"sheets":[{"name":"…","rows":[[1,"a",true,null],…]},…]} (the dump's form; the
// used range is ignored, rows start at A1). Objects such as {"error":…} and null give no
// cell.
int write(std::span<const std::string> args) {
  if (args.size() != 2)
    throw std::runtime_error("usage: orvane-engine sheet write IN.json OUT.xlsx");
  const nlohmann::json doc = readJsonFile(args[0]);
  // find is only called on an object; anything else is treated as having no "sheets".
  const auto sheets = doc.is_object() ? doc.find("sheets") : doc.end();
  if (sheets == doc.end() || !sheets->is_array())
    throw std::runtime_error(args[0] + ": a \"sheets\" array expected");
  sheet::Workbook wb;
  for (const auto& s : *sheets) {
    const auto name = s.is_object() ? s.find("name") : s.end();
    const auto rows = s.is_object() ? s.find("rows") : s.end();
    if (name == s.end() || !name->is_string() || rows == s.end() || !rows->is_array())
      throw std::runtime_error(args[0] + ": each sheet needs a \"name\" text and \"rows\"");
    sheet::Sheet out;
    out.name = name->get<std::string>();
    // Rows beyond sheet::kMaxRows and columns beyond sheet::kMaxCols are dropped without an error.
    for (size_t r = 0; r < rows->size() && r < sheet::kMaxRows; ++r) {
      const auto& row = (*rows)[r];
      if (!row.is_array())
        throw std::runtime_error(args[0] + ": row " + std::to_string(r + 1) + " of sheet \"" +
                                 out.name + "\" is not an array");
      for (size_t c = 0; c < row.size() && c < sheet::kMaxCols; ++c) {
        const auto& v = row[c];
        auto rr = uint32_t(r);
        auto cc = uint16_t(c);
        // Values of any other type give no cell but still take their column, so the values after
        // them keep their positions.
        if (v.is_number()) out.cells.push_back(Cell::makeNumber(rr, cc, v.get<double>()));
        if (v.is_boolean()) out.cells.push_back(Cell::makeBoolean(rr, cc, v.get<bool>()));
        // The text goes into the workbook's string table through addString, and the cell keeps
        // what addString returns.
        if (v.is_string())
          out.cells.push_back(Cell::makeText(rr, cc, wb.addString(v.get<std::string>())));
      }
    }
    wb.sheets.push_back(std::move(out));
  }
  auto xlsx = sheet::writeXlsx(wb);
  std::ofstream file(args[1], std::ios::binary);
  file.write(reinterpret_cast<const char*>(xlsx.data()), std::streamsize(xlsx.size()));
  // This one check covers both a file that could not be opened and a failed write.
  if (!file) throw std::runtime_error("cannot write " + args[1]);
  std::cout << "{\"written\":" << xlsx.size() << ",\"sheets\":" << wb.sheets.size() << "}\n";
  return 0;
}

// Saves FILE with the cell edits of EDITS.json ([{"sheet":…,"ref":"B7","value":…}, …])
// as OUT.xlsx, through the same path the page saves by.
int edit(std::span<const std::string> args) {
  if (args.size() != 3)
    throw std::runtime_error("usage: orvane-engine sheet edit FILE EDITS.json OUT.xlsx");
  std::vector<uint8_t> original = readFile(args[0]);
  const auto json = readFile(args[1]);
  std::vector<sheet::CellEdit> edits;
  // Edit-parsing errors are rethrown with the edits file's path in front so the user sees which
  // input was wrong.
  try {
    edits = sheet::parseCellEdits(
        std::string_view(reinterpret_cast<const char*>(json.data()), json.size()));
  } catch (const sheet::SheetError& e) {
    throw std::runtime_error(args[1] + ": " + e.what());
  }
  // The notes are taken from the original before it is moved into the save, which leaves original
  // no longer usable.
  const auto notes = sheet::saveNotes(original);
  auto xlsx = sheet::saveWorkbookWithEdits(std::move(original), edits);
  std::ofstream file(args[2], std::ios::binary);
  file.write(reinterpret_cast<const char*>(xlsx.data()), std::streamsize(xlsx.size()));
  if (!file) throw std::runtime_error("cannot write " + args[2]);
  // Reports the bytes written, the number of edits applied and each note as a JSON string.
  std::string out = "{\"written\":" + std::to_string(xlsx.size()) +
                    ",\"edits\":" + std::to_string(edits.size()) + ",\"notes\":[";
  for (size_t i = 0; i < notes.size(); ++i) {
    if (i) out += ',';
    appendJsonString(out, notes[i]);
  }
  out += "]}\n";
  std::cout << out;
  return 0;
}

}  // namespace

// The sheet subcommands as listed in help; dump takes either form of arguments and picks the
// formatted one itself.
std::vector<Command> sheetCommands() {
  return {
      {{"sheet", "dump"},
       "[--formatted] FILE",
       "sheets of an .xlsx or .xls workbook with their values (--formatted: each cell's "
       "shown text, formula and style, and the sheets' styles and layout)",
       dump},
      {{"sheet", "write"},
       "IN.json OUT.xlsx",
       "write sheets of values as an .xlsx workbook",
       write},
      {{"sheet", "edit"},
       "FILE EDITS.json OUT.xlsx",
       "save a workbook with cell edits as .xlsx (the page's save)",
       edit},
  };
}

}  // namespace orvane::cli
