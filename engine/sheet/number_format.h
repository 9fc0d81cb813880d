#pragma once
// Number formats as spreadsheets apply them: a value and a format code ("#,##0.00",
// "yyyy-mm-dd", "0.00;[Red](0.00);\"zero\";@") give the text a cell shows and, for codes
// with a [Red]-style part, the colour it shows in.
#include <cstdint>
#include <string>
#include <string_view>

#include "sheet/workbook.h"

namespace orvane::sheet {

struct FormattedText {
  std::string text;
  Argb color = kAutoColor;  // from [Red], [Blue], [Color10] and the like
};

// The code of a built-in format id ("0.00%" for 10); empty for ids without one.
std::string_view builtinFormatCode(uint16_t id);

// The code a style's format id stands for in the workbook: the file's own definition,
// else the built-in one, else "General".
std::string_view formatCodeOf(const Workbook& workbook, uint16_t numFmtId);

// Whether numbers under `code` can show in a form other than General's (used to spare
// the page work for the common case).
bool isGeneralFormat(std::string_view code);

// A number shown under `code`; date and time parts count days in the 1900 system, or in
// the 1904 system when `date1904`.
FormattedText formatNumber(std::string_view code, double value, bool date1904);

// A text shown under `code` (its text section, if it has one).
FormattedText formatText(std::string_view code, std::string_view text);

// A number in the General format: up to 15 significant digits, exponent form for very
// large and very small magnitudes ("1.5E+20").
std::string formatGeneral(double value);

// The text a cell shows: numbers and texts through the style's format, booleans as TRUE or
// FALSE, errors as their text, blanks as nothing.
FormattedText formatCell(const Workbook& workbook, const Sheet& sheet, size_t cellIndex);

}  // namespace orvane::sheet
