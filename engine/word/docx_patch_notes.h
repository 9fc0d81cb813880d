#pragma once
// Saving the footnotes and endnotes the page shows: each note of the page's notes list
// (li id="footnote-ID" / "endnote-ID") is patched into its part the way body paragraphs are.
// A note the page shows unchanged keeps its bytes, and a part with no changed note is not
// written at all. Notes whose reference the user removed stay in their part (harmless); the
// page cannot add a reference, so none points at a missing note.
#include <pugixml.hpp>
#include <string>

#include "containers/zip_package.h"
#include "word/docx_package.h"

namespace orvane::word {

// Patches the notes parts of `zip` (the package being saved, whose main document part is
// `mainPath`) to hold the notes under `pageRoot`.
void patchNotes(zip::Package& zip, const DocxPackage& package, const std::string& mainPath,
                pugi::xml_node pageRoot);

}  // namespace orvane::word
