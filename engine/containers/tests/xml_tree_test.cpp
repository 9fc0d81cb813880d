/*
 * Parses namespaced XML into a Document and checks the element queries. They match qualified names
 * as written, resolve prefixes and default namespaces through ancestors, and return elements in
 * document order. Serialising reproduces the input text exactly, and real slide parts reach a
 * fixed point after one round trip. Malformed input yields a document with exactly one parsererror
 * element plus what was read before the fault. Declared entities are left unexpanded, while escape
 * and writeElement build markup strings directly.
 */
#include "containers/xml_tree.h"

#include <gtest/gtest.h>

#include "containers/zip_package.h"
#include "test_files.h"

namespace orvane::xml {
namespace {

// Holds prefixed elements from two namespaces, an element with a default namespace and an
// unprefixed attribute, an &amp; reference, xml:space and a prefixed attribute, all of which
// serialize() must reproduce byte for byte.
constexpr std::string_view kSlide =
    R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
    R"(<p:sld xmlns:a="urn:a" xmlns:p="urn:p" xmlns:r="urn:r">)"
    R"(<p:cSld><p:spTree><p:sp><p:txBody><a:p><a:r><a:t>One &amp; </a:t></a:r>)"
    R"(<a:r><a:t xml:space="preserve"> two</a:t></a:r></a:p></p:txBody></p:sp>)"
    R"(<p:pic><p:blipFill><a:blip r:embed="rId2"/></p:blipFill></p:pic>)"
    R"(<plain xmlns="urn:default" val="3"><inner/></plain></p:spTree></p:cSld></p:sld>)";

// Qualified names, prefix included, of the given elements in order.
std::vector<std::string> names(const std::vector<Element>& elements) {
  std::vector<std::string> out;
  for (const auto& e : elements) out.emplace_back(e.qualifiedName());
  return out;
}

TEST(XmlTree, QueriesResolveNamespacesAndKeepDocumentOrder) {
  auto doc = Document::parse(kSlide);
  ASSERT_FALSE(doc.hasParserError());
  const Element root = doc.documentElement();
  EXPECT_EQ(root.localName(), "sld");
  EXPECT_EQ(root.namespaceUri(), "urn:p");
  // children() lists direct children only.
  EXPECT_EQ(names(root.children()), std::vector<std::string>{"p:cSld"});
  // Pre-order over the whole document, starting with the root element itself.
  EXPECT_EQ(names(doc.descendants()),
            (std::vector<std::string>{"p:sld", "p:cSld", "p:spTree", "p:sp", "p:txBody", "a:p",
                                      "a:r", "a:t", "a:r", "a:t", "p:pic", "p:blipFill", "a:blip",
                                      "plain", "inner"}));
  // An element's descendants leave out the element, so the root's list is one shorter.
  EXPECT_EQ(names(root.descendants()).size(), doc.descendants().size() - 1);

  const auto texts = doc.elementsByTagName("a:t");
  ASSERT_EQ(texts.size(), 2u);
  EXPECT_EQ(texts[0].namespaceUri(), "urn:a");
  EXPECT_EQ(texts[1].attribute("xml:space"), "preserve");
  // Lookup compares the qualified name, so the local name alone finds nothing.
  EXPECT_EQ(doc.elementsByTagName("t").size(), 0u) << "qualified names as written";

  const auto blip = doc.elementsByTagName("a:blip").at(0);
  EXPECT_EQ(blip.attribute("r:embed"), "rId2");
  // Attributes are also looked up by qualified name, so a prefixed attribute is absent under its
  // local name.
  EXPECT_EQ(blip.attribute("embed"), std::nullopt);

  const auto plain = doc.elementsByTagName("plain").at(0);
  EXPECT_EQ(plain.namespaceUri(), "urn:default");
  // The default namespace is inherited by the unprefixed child.
  EXPECT_EQ(plain.children().at(0).namespaceUri(), "urn:default");
  EXPECT_EQ(plain.attribute("val"), "3");
  // Text of all descendants is joined with &amp; decoded: "One & " and " two" leave two spaces in
  // the middle.
  EXPECT_EQ(doc.elementsByTagName("p:sp").at(0).textContent(), "One &  two");
  EXPECT_EQ(plain.textContent(), "");
}

TEST(XmlTree, SerialisingKeepsPrefixesDeclarationsAndText) {
  auto doc = Document::parse(kSlide);
  EXPECT_EQ(doc.serialize(), kSlide);

  // Real slide parts come back unchanged after one normalising round trip.
  auto pptx = zip::Package::load(orvane::testing::fixture("slides.pptx"));
  for (const char* part : {"ppt/slides/slide1.xml", "ppt/slideMasters/slideMaster1.xml"}) {
    // A fixture part may change on its first pass; the second pass must reproduce the first
    // exactly.
    const std::string once = Document::parse(pptx.readText(part)).serialize();
    EXPECT_EQ(Document::parse(once).serialize(), once) << part;
    EXPECT_NE(once.find(R"(xmlns:a="http://schemas.openxmlformats.org/drawingml/2006/main")"),
              std::string::npos);
  }
}

TEST(XmlTree, SetTextContentReplacesChildrenAndIsEscapedOnOutput) {
  auto doc = Document::parse(kSlide);
  auto p = doc.elementsByTagName("a:p").at(0);
  p.setTextContent("a < b & \"c\"");
  EXPECT_EQ(p.textContent(), "a < b & \"c\"");
  // The former children are gone, leaving only the text.
  EXPECT_TRUE(p.children().empty());
  const std::string out = doc.serialize();
  // In text content < and & are escaped, but double quotes are written as they are.
  EXPECT_NE(out.find("<a:p>a &lt; b &amp; \"c\"</a:p>"), std::string::npos) << out;
  EXPECT_EQ(Document::parse(out).elementsByTagName("a:p").at(0).textContent(), "a < b & \"c\"");
}

TEST(XmlTree, MalformedTextGivesAParserErrorElementNotAFailure) {
  // Covers empty and non-XML text, unclosed and mismatched tags, a repeated attribute, undeclared
  // prefixes on elements and attributes, the same qualified attribute twice, two root elements and
  // text outside the root.
  const char* cases[] = {
      "",
      "not xml at all",
      "<p:sld xmlns:p=\"urn:p\"><p:cSld><a:t>unclosed</p:cSld>",
      "<p:sld xmlns:p=\"urn:p\"><p:cSld name=\"x\" name=\"y\"/></p:sld>",
      "<a><b></a>",
      "<x:a/>",
      "<a x:y=\"1\"/>",
      "<r><a xmlns:x=\"urn:x\"/><x:b/></r>",  // the declaration ended with its element
      "<r xmlns:x=\"urn:x\"><a x:b=\"1\" c=\"2\" x:b=\"3\"/></r>",
      "<a/><b/>",
      "<a/>trailing",
      "leading<a/>",
  };
  for (const char* text : cases) {
    Document doc = Document::parse(text);
    EXPECT_TRUE(doc.hasParserError()) << text;
    // Each faulty text yields exactly one parsererror element.
    EXPECT_EQ(doc.elementsByTagName("parsererror").size(), 1u) << text;
  }
  // Declarations reach every descendant, and the same local name under two prefixes is
  // two attributes.
  EXPECT_FALSE(Document::parse("<r xmlns:x=\"urn:x\"><a><x:b x:c=\"1\" c=\"2\"/></a><x:d/></r>")
                   .hasParserError());
  // What was read before the fault stays queryable.
  auto doc = Document::parse("<root xmlns:a=\"urn:a\"><a:t>kept</a:t><a:t>lost");
  EXPECT_EQ(doc.documentElement().localName(), "root");
  EXPECT_EQ(doc.elementsByTagName("a:t").at(0).textContent(), "kept");
}

TEST(XmlTree, DeclaredEntitiesAreNeverExpanded) {
  // Nine entity levels each refer ten times to the previous one, so fully expanding lol9 would
  // give 10^9 copies of "lol".
  std::string bomb = "<!DOCTYPE lolz [<!ENTITY lol \"lol\">";
  for (int i = 1; i < 10; ++i) {
    bomb += "<!ENTITY lol" + std::to_string(i) + " \"";
    for (int k = 0; k < 10; ++k)
      bomb += "&lol" + (i == 1 ? std::string() : std::to_string(i - 1)) + ";";
    bomb += "\">";
  }
  bomb += "]><lolz>&lol9;&lt;&#x4E2D;</lolz>";
  auto doc = Document::parse(bomb);
  const std::string text = doc.documentElement().textContent();
  // Staying under 64 bytes shows that lol9 was not expanded.
  EXPECT_LT(text.size(), 64u);
  EXPECT_NE(text.find("<中"), std::string::npos)
      << "predefined and character references still apply";
}

TEST(XmlTree, EscapeReplacesOnlyTheFiveCharacters) {
  EXPECT_EQ(escape(R"(<a href="x">Tom & 'Jerry'</a> 中文 > ok)"),
            "&lt;a href=&quot;x&quot;&gt;Tom &amp; &apos;Jerry&apos;&lt;/a&gt; 中文 &gt; ok");
  // Newlines and tabs are not touched.
  EXPECT_EQ(escape("line\nbreak\ttab"), "line\nbreak\ttab");
}

TEST(XmlTree, WriteElementQuotesAttributesInOrderAndClosesEmptyElements) {
  // Attributes appear in the order given, and with no content the element closes itself.
  EXPECT_EQ(writeElement("c", {{"r", "A1"}, {"t", "s"}}), R"(<c r="A1" t="s"/>)");
  // Content is inserted as passed, so the caller escapes text beforehand.
  EXPECT_EQ(writeElement("t", {}, escape("x<\"y\"&z")), "<t>x&lt;&quot;y&quot;&amp;z</t>");
  // writeElement escapes attribute values itself, while a nested element passed as content stays
  // as written.
  EXPECT_EQ(writeElement("row", {{"x:a", "\"q\" & <"}}, writeElement("c", {{"r", "B2"}})),
            R"(<row x:a="&quot;q&quot; &amp; &lt;"><c r="B2"/></row>)");
}

}  // namespace
}  // namespace orvane::xml
