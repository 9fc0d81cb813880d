#pragma once
// The fixed parts of a written .docx package (everything but word/document.xml).
#include <string>
#include <string_view>

#include "containers/zip_package.h"

namespace orvane::word::parts {

// What a document without content shows, so that no reader takes it for a damaged file.
inline constexpr std::string_view kEmptyDocument = "（空文档）";

inline constexpr std::string_view kDeclaration =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n";
inline constexpr std::string_view kPlainDeclaration =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";

// Namespace declarations from wpc to wps, as the body parts carry them.
std::string_view bodyNamespaces();
// All of the main document's declarations (wpc to wps, then the drawing extensions).
std::string_view documentNamespaces();

std::string contentTypes();
std::string packageRelationships();
std::string documentRelationships();
std::string emptyRelationships();
std::string styles();
std::string numbering();
std::string footnotes();
std::string endnotes();
std::string settings();
std::string comments();
std::string fontTable();
// `timestamp` as 2024-05-01T09:30:00.000Z.
std::string coreProperties(std::string_view timestamp);
std::string appProperties();
std::string customProperties();
// The current time in that form.
std::string utcTimestamp();

// The entries every written package holds whatever it shows: the package relationships, the
// document properties (created now), and the font table with its (empty) relationships.
void putCommonEntries(zip::Package& zip);

}  // namespace orvane::word::parts
