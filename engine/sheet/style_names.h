/*
 * Name tables for the style enumerations, one std::array per enumeration, where the name at index
 * i belongs to the enumeration's value i. nameOf turns a value into its name and falls back to
 * index 0 for anything past the end. Values reach it cast to size_t, so each table's order must
 * follow the numbering of its enumeration.
 */
#pragma once
// SpreadsheetML's names for the style enumerations of the workbook model, indexed by each
// enumeration's value: the reader, the writer and the page's style description share them.
#include <array>
#include <cstddef>
#include <string_view>

namespace orvane::sheet::style_names {

// With 19 entries, any pattern value of 19 or more is named "none" by nameOf.
inline constexpr std::array<std::string_view, 19> kPatterns{
    "none",           "solid",           "mediumGray",    "darkGray",  "lightGray",
    "darkHorizontal", "darkVertical",    "darkDown",      "darkUp",    "darkGrid",
    "darkTrellis",    "lightHorizontal", "lightVertical", "lightDown", "lightUp",
    "lightGrid",      "lightTrellis",    "gray125",       "gray0625"};
// Index 0, "none", is also what nameOf returns for a border style value above 13.
inline constexpr std::array<std::string_view, 14> kBorderStyles{"none",
                                                                "thin",
                                                                "medium",
                                                                "dashed",
                                                                "dotted",
                                                                "thick",
                                                                "double",
                                                                "hair",
                                                                "mediumDashed",
                                                                "dashDot",
                                                                "mediumDashDot",
                                                                "dashDotDot",
                                                                "mediumDashDotDot",
                                                                "slantDashDot"};
// An out-of-range horizontal value falls back to "general".
inline constexpr std::array<std::string_view, 8> kHorizontal{
    "general", "left", "center", "right", "fill", "justify", "centerContinuous", "distributed"};
// Here index 0 is "top", so an out-of-range vertical value is named top, not the default bottom at
// index 2.
inline constexpr std::array<std::string_view, 5> kVertical{"top", "center", "bottom", "justify",
                                                           "distributed"};
inline constexpr std::array<std::string_view, 5> kUnderline{"none", "single", "double",
                                                            "singleAccounting", "doubleAccounting"};

// The name of enumeration value `i`; the first name for a value outside the table.
template <std::size_t N>
constexpr std::string_view nameOf(const std::array<std::string_view, N>& names, std::size_t i) {
  // The bound comes from N, the table's own size, so no table needs a separate count.
  return i < N ? names[i] : names[0];
}

}  // namespace orvane::sheet::style_names
