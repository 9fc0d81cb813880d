// BIFF8 formula tokens back to A1 text, and A1 formulas moved to other cells.
#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <vector>

#include "sheet/biff_formula.h"
#include "sheet/formula_move.h"

namespace orvane::sheet {
namespace {

using Bytes = std::vector<uint8_t>;

// Joins the byte lists in the order given, so each token stream below reads left to right exactly
// as the decoder meets it.
Bytes cat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}
// Little-endian 16-bit value, low byte first: u16(0x1234) gives {0x34, 0x12}.
Bytes u16(uint16_t v) { return {uint8_t(v), uint8_t(v >> 8)}; }
// Nine bytes: the 0x1F tag, then the eight raw bytes of the double as the host holds it,
// overwriting the fill from index 1 on.
Bytes num(double v) {
  Bytes out(9, 0x1F);
  std::memcpy(&out[1], &v, 8);
  return out;
}
// A 0x1E tag and a 16-bit value, so only whole numbers from 0 to 65535 can be written this way;
// fractions and larger values go through num.
Bytes integer(uint16_t v) { return cat({{0x1E}, u16(v)}); }
// A cell operand: row and column as stored, with the relative flags.
Bytes ref(uint8_t ptg, uint16_t row, uint16_t col, bool rowRel = true, bool colRel = true) {
  // The relative flags ride in the top two bits of the column word, bit 15 for the row and bit 14
  // for the column, so col must stay below 0x4000. ref(0x24, 2, 1, false, false) gives {0x24, 2,
  // 0, 1, 0}, which the first case expects as $B$3.
  return cat({{ptg}, u16(row), u16(uint16_t(col | (rowRel ? 0x8000 : 0) | (colRel ? 0x4000 : 0)))});
}
// Rows come before columns: first row, last row, first column, last column. One flag choice sets
// 0xC000 on both column words, so both corners are relative or both absolute.
Bytes area(uint16_t r1, uint16_t r2, uint16_t c1, uint16_t c2, bool rel = true) {
  const uint16_t flags = rel ? 0xC000 : 0;
  return cat({{0x25}, u16(r1), u16(r2), u16(uint16_t(c1 | flags)), u16(uint16_t(c2 | flags))});
}
// Tag, a one-byte length, a zero byte, then the characters one byte each; the length is a uint8_t,
// so a text longer than 255 bytes does not fit.
Bytes str(std::string_view s) {
  Bytes out{0x17, uint8_t(s.size()), 0x00};
  out.insert(out.end(), s.begin(), s.end());
  return out;
}
// Variable-count call: tag, argument count, then the function index; funcVar(4, 4) is decoded
// below as SUM with four arguments.
Bytes funcVar(uint8_t args, uint16_t index) { return cat({{0x42, args}, u16(index)}); }
// A fixed-count call carries no argument count, so the decoder takes it from the index: func(27)
// pops two operands for ROUND, func(221) none for TODAY.
Bytes func(uint16_t index) { return cat({{0x41}, u16(index)}); }

// Everything a token can point into by index. The 3-D cases pick externSheets entries by position:
// 0 gives 'My Sheet', 1 the span Data to O'Brien, 2 the add-in book, 3 a deleted sheet, 4 O'Brien
// alone.
FormulaContext context() {
  FormulaContext ctx;
  ctx.sheetNames = {"Data", "My Sheet", "O'Brien"};
  ctx.supBooks.resize(2);
  ctx.supBooks[0].self = true;
  ctx.supBooks[1].addIn = true;
  // The decoder drops this prefix: the add-in name reached through externSheets entry 2 comes out
  // as IFERROR.
  ctx.supBooks[1].externNames = {"_xlfn.IFERROR"};
  ctx.externSheets = {{0, 1, 1}, {0, 0, 2}, {1, 0xFFFE, 0xFFFE}, {0, 0xFFFF, 0xFFFF}, {0, 2, 2}};
  // Name tokens count from 1: index 1 reaches Total, and index 7 is refused as out of range.
  ctx.names = {"Total", "_xlnm.Print_Area"};
  return ctx;
}

// extra holds the bytes stored after the token stream; only the array constant case fills it, with
// the values its tArray token does not carry.
struct Case {
  const char* what;
  Bytes tokens;
  const char* text;
  Bytes extra = {};
};

TEST(FormulaDecoder, TokensBecomeTheTextAUserTypes) {
  // Tokens run in postfix order, operands before their operator. The decoder rebuilds infix text
  // and adds parentheses only where the expected text needs them: 1,2,+,3,* gives (1+2)*3 while
  // 1,2,3,*,+ gives 1+2*3.
  const Case cases[] = {
      {"relative and absolute cells", cat({ref(0x24, 0, 0), ref(0x24, 2, 1, false, false), {0x03}}),
       "A1+$B$3"},
      {"mixed references",
       cat({ref(0x44, 9, 27, false, true), ref(0x44, 9, 27, true, false), {0x05}}), "AB$10*$AB10"},
      {"an area", area(0, 65535, 2, 3), "C1:D65536"},
      {"precedence adds parentheses", cat({integer(1), integer(2), {0x03}, integer(3), {0x05}}),
       "(1+2)*3"},
      {"and leaves them out", cat({integer(1), integer(2), integer(3), {0x05}, {0x03}}), "1+2*3"},
      {"right operand of equal binding", cat({integer(1), integer(2), integer(3), {0x04}, {0x04}}),
       "1-(2-3)"},
      {"stored parentheses", cat({integer(1), {0x15}, integer(2), {0x07}}), "(1)^2"},
      {"unary minus and percent", cat({integer(50), {0x13}, {0x14}, integer(2), {0x07}}), "-50%^2"},
      {"minus of a sum", cat({integer(1), integer(2), {0x03}, {0x13}}), "-(1+2)"},
      {"comparison and concatenation", cat({str("a\"b"), str("c"), {0x08}, str("x"), {0x0E}}),
       "\"a\"\"b\"&\"c\"<>\"x\""},
      {"numbers, booleans, errors",
       cat({num(1.5), num(1e21), {0x1D, 1}, {0x1C, 0x07}, funcVar(4, 4)}),
       "SUM(1.5,1E+21,TRUE,#DIV/0!)"},
      {"fixed-count function", cat({num(2.5), integer(0), func(27)}), "ROUND(2.5,0)"},
      {"missing argument", cat({{0x1D, 1}, {0x16}, integer(1), funcVar(3, 1)}), "IF(TRUE,,1)"},
      {"no-argument function", func(221), "TODAY()"},
      {"SUM by attribute, spaces left out",
       cat({{0x19, 0x40, 0x00, 0x01}, area(0, 2, 0, 0), {0x19, 0x10, 0x00, 0x00}}), "SUM(A1:A3)"},
      {"IF with its jump attributes",
       cat({ref(0x24, 0, 0),
            integer(1),
            {0x0D},
            {0x19, 0x02, 0x08, 0x00},
            str("y"),
            {0x19, 0x08, 0x03, 0x00},
            str("n"),
            {0x19, 0x08, 0x03, 0x00},
            funcVar(3, 1)}),
       "IF(A1>1,\"y\",\"n\")"},
      {"CHOOSE with its jump table",
       cat({integer(2),
            {0x19, 0x04, 0x02, 0x00, 0, 0, 0, 0, 0, 0},
            integer(7),
            integer(8),
            funcVar(3, 100)}),
       "CHOOSE(2,7,8)"},
      {"union inside a call",
       cat({ref(0x24, 0, 0), ref(0x24, 0, 1), {0x10}, {0x15}, funcVar(1, 4)}), "SUM((A1,B1))"},
      {"intersection and range", cat({area(0, 3, 0, 3), area(1, 1, 0, 5), {0x0F}}), "A1:D4 A2:F2"},
      {"3-D reference", cat({{0x3A}, u16(0), u16(0), u16(0xC000)}), "'My Sheet'!A1"},
      {"3-D area over sheets", cat({{0x3B}, u16(1), u16(0), u16(1), u16(0), u16(1)}),
       "'Data:O''Brien'!$A$1:$B$2"},
      {"quoted sheet name", cat({{0x3A}, u16(4), u16(4), u16(0xC002)}), "'O''Brien'!C5"},
      {"deleted sheet", cat({{0x3A}, u16(3), u16(0), u16(0)}), "#REF!"},
      {"reference errors", cat({{0x2A, 0, 0, 0, 0}, {0x3C}, u16(0), u16(0), u16(0), {0x03}}),
       "#REF!+#REF!"},
      {"defined name", cat({{0x23}, u16(1), u16(0), integer(2), {0x05}}), "Total*2"},
      {"newer function by name",
       cat({{0x39}, u16(2), u16(1), u16(0), ref(0x24, 0, 0), integer(0), funcVar(0x03, 255)}),
       "IFERROR(A1,0)"},
      {"array constant", cat({{0x60, 0, 0, 0, 0, 0, 0, 0}, integer(1), funcVar(2, 4)}),
       "SUM({1,\"ab\";TRUE,#N/A},1)",
       cat({{0x01},
            u16(1),
            {0x01, 0, 0, 0, 0, 0, 0, 0xF0, 0x3F},
            {0x02},
            u16(2),
            {0x00, 'a', 'b'},
            {0x04, 1, 0, 0, 0, 0, 0, 0, 0},
            {0x10, 0x2A, 0, 0, 0, 0, 0, 0, 0}})},
  };
  const FormulaContext ctx = context();
  for (const Case& c : cases) {
    EXPECT_EQ(decodeFormula(c.tokens, c.extra, ctx, 0, 0).value_or("<none>"), c.text) << c.what;
  }
}

TEST(FormulaDecoder, SharedFormulaTokensCountFromTheirCell) {
  // tRefN one row up and one column right, from C6; tAreaN from the row itself down.
  const Bytes tokens = cat({{0x2C},
                            u16(0xFFFF),
                            u16(0xC001),
                            {0x2D},
                            u16(0),
                            u16(2),
                            u16(0x8000),
                            u16(0x8000),
                            funcVar(1, 4),
                            {0x03}});
  // From row 5, column 2 (C6): the tRefN row word 0xFFFF is -1, giving row 4, and the column
  // word's low bits add 1, giving column 3, so D5. The tAreaN rows 0 to 2 land on rows 6 to 8, and
  // its column words carry only the row flag 0x8000, so column 0 stays absolute as $A.
  EXPECT_EQ(decodeFormula(tokens, {}, context(), 5, 2).value_or("<none>"), "D5+SUM($A6:$A8)");
  // Offsets wrap around the grid as the format does.
  EXPECT_EQ(decodeFormula(cat({{0x2C}, u16(0xFFFF), u16(0xC000)}), {}, context(), 0, 0)
                .value_or("<none>"),
            "A65536");
}

// Each of these must give no text at all rather than a partial one; the case's text field goes
// unused here.
TEST(FormulaDecoder, TokensItCannotSayAreRefused) {
  const Case cases[] = {
      {"shared formula pointer", cat({{0x01}, u16(0), u16(0)}), ""},
      {"data table", cat({{0x02}, u16(0), u16(0)}), ""},
      {"stack underflow", cat({integer(1), {0x03}}), ""},
      {"operands left over", cat({integer(1), integer(2)}), ""},
      {"truncated number", Bytes{0x1F, 0, 0}, ""},
      {"truncated string", Bytes{0x17, 5, 0, 'a'}, ""},
      {"unknown function", func(53), ""},
      {"macro function", funcVar(0, 53), ""},
      {"fixed call of a counted function", func(4), ""},
      {"external workbook", cat({{0x3A}, u16(9), u16(0), u16(0)}), ""},
      {"name out of range", cat({{0x23}, u16(7), u16(0)}), ""},
      {"array without its values", Bytes{0x40, 0, 0, 0, 0, 0, 0, 0}, ""},
      {"unknown token", Bytes{0x18, 0x01}, ""},
      {"nothing", Bytes{}, ""},
  };
  const FormulaContext ctx = context();
  for (const Case& c : cases) {
    // extra stays empty in every case here, so the array token fails for want of its values.
    EXPECT_FALSE(decodeFormula(c.tokens, c.extra, ctx, 0, 0).has_value()) << c.what;
  }
}

// Relative parts shift by the offset; $-fixed parts, names, quoted strings, structured references
// and number exponents stay, and a reference pushed above row 1 becomes #REF!.
TEST(FormulaMove, RelativePartsMoveAndTheRestStays) {
  struct {
    const char* formula;
    int rows, cols;
    const char* moved;
  } cases[] = {
      {"A1*2+$B$1+B$1+$C1", 2, 1, "B3*2+$B$1+C$1+$C3"},
      {"SUM(A1:A3)&\"A1\"", 1, 0, "SUM(A2:A4)&\"A1\""},
      {"'Sheet A1'!B2+Data!C3", 1, 1, "'Sheet A1'!C3+Data!D4"},
      {"LOG10(A1)+Total", 0, 1, "LOG10(B1)+Total"},
      {"SUM(A:B)+SUM($1:2)", 3, 2, "SUM(C:D)+SUM($1:5)"},
      {"A1-1", -1, 0, "#REF!-1"},
      {"Table1[Amount]+1.5E+3", 4, 4, "Table1[Amount]+1.5E+3"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(moveFormula(c.formula, c.rows, c.cols), c.moved) << c.formula;
}

}  // namespace
}  // namespace orvane::sheet
