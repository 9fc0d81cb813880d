// Bindings of the container readers and writers, and of EngineBytes, the byte buffer
// every subsystem uses to pass bytes in and out with one copy each way.
//
// Failures never cross into JavaScript as C++ exceptions (the page would see a bare
// pointer, and frames between would leak): each handle keeps the message of its last
// failure, which the TypeScript wrapper takes and throws as an Error.
#include <emscripten/bind.h>
#include <emscripten/val.h>

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "containers/compound_file.h"
#include "containers/xml_tree.h"
#include "containers/zip_package.h"

namespace {

using emscripten::val;
using Bytes = std::vector<uint8_t>;

// Keeps the message of a handle's last failure. guard runs a call, turns any exception into that
// message and returns a fallback instead.
class Failure {
 public:
  // Hands the message over once: a second call returns empty until another failure happens.
  std::string takeError() { return std::exchange(error_, {}); }

 protected:
  template <typename F, typename R = decltype(std::declval<F>()())>
  R guard(F&& f, R fallback = {}) {
    // A success does not clear error_, so an earlier message stays until it is taken.
    try {
      return f();
    } catch (const std::exception& e) {
      error_ = e.what();
    } catch (...) {
      error_ = "unexpected failure";
    }
    // By default the fallback is value-initialised: an empty string, empty bytes or an empty
    // optional.
    return fallback;
  }
  std::string error_;
};

class ZipPackageJs : public Failure {
 public:
  ZipPackageJs() = default;

  // The bytes are moved into the package, so the EngineBytes passed in gives up its content. On
  // failure the handle keeps a default package and the message. The lambda returns 0 only so that
  // guard has a return type.
  static ZipPackageJs load(Bytes& bytes) {
    ZipPackageJs out;
    out.guard([&] {
      out.package_ = orvane::zip::Package::load(std::move(bytes));
      return 0;
    });
    return out;
  }

  val paths() {
    val out = val::array();
    for (const auto& p : package_.paths()) out.call<void>("push", p);
    return out;
  }
  bool contains(const std::string& path) { return package_.contains(path); }
  std::string readText(const std::string& path) {
    return guard([&] { return package_.readText(path); });
  }
  std::string readBase64(const std::string& path) {
    return guard([&] { return package_.readBase64(path); });
  }
  Bytes readBytes(const std::string& path) {
    // A failure also returns empty bytes, so only takeError tells a failure from an empty entry.
    return guard([&] { return package_.readBytes(path); });
  }
  void put(const std::string& path, const std::string& text) { package_.put(path, text); }
  void putBytes(const std::string& path, Bytes& bytes) { package_.putBytes(path, bytes); }
  // 0 selects Stored, and any other value Deflate.
  Bytes generate(int method) {
    return guard([&] {
      return package_.generate(method == 0 ? orvane::zip::Method::Stored
                                           : orvane::zip::Method::Deflate);
    });
  }

 private:
  orvane::zip::Package package_;
};

class CompoundFileJs : public Failure {
 public:
  static CompoundFileJs open(Bytes& bytes) {
    CompoundFileJs out;
    out.guard([&] {
      // On failure file_ stays empty, so entries gives an empty array and findStream gives null.
      out.file_ = orvane::cfb::CompoundFile::open(std::move(bytes));
      return 0;
    });
    return out;
  }

  val entries() {
    val out = val::array();
    if (!file_) return out;
    for (const auto& e : file_->entries()) {
      val entry = val::object();
      entry.set("name", e.name);
      entry.set("path", e.path);
      entry.set("type",
                e.type == orvane::cfb::DirectoryEntry::Type::Storage ? "storage" : "stream");
      // JavaScript numbers hold sizes exactly up to 2^53.
      entry.set("size", static_cast<double>(e.size));
      out.call<void>("push", entry);
    }
    return out;
  }

  // The stream as EngineBytes, or null when there is none.
  val findStream(const std::string& name) {
    if (!file_) return val::null();
    // A throw leaves found empty and keeps the message, so null also stands for a failed lookup.
    auto found = guard([&] { return file_->findStream(name); });
    return found ? val(std::move(*found)) : val::null();
  }

 private:
  std::optional<orvane::cfb::CompoundFile> file_;
};

// Holds a parsed document. It has no Failure base, so problems found by the parser are asked for
// through hasParserError.
class XmlDocumentJs {
 public:
  static XmlDocumentJs parse(const std::string& text) {
    return XmlDocumentJs(orvane::xml::Document::parse(text));
  }
  // UTF-8 text in EngineBytes: the page encodes large text straight into the heap.
  static XmlDocumentJs parseBytes(const Bytes& text) {
    // Views the bytes as text without first copying them into a string.
    return XmlDocumentJs(orvane::xml::Document::parse(
        std::string_view(reinterpret_cast<const char*>(text.data()), text.size())));
  }
  Bytes serializeBytes() const {
    // The text is built once and then copied into the returned bytes.
    const std::string text = doc_.serialize();
    return Bytes(text.begin(), text.end());
  }
  bool hasParserError() const { return doc_.hasParserError(); }
  std::string serialize() const { return doc_.serialize(); }
  // Number of elements of that qualified name ("*": every element).
  std::size_t countElements(const std::string& qualifiedName) const {
    return doc_.elementsByTagName(qualifiedName).size();
  }

 private:
  // Private, so only parse and parseBytes make one, and the binding declares no constructor.
  explicit XmlDocumentJs(orvane::xml::Document doc) : doc_(std::move(doc)) {}
  orvane::xml::Document doc_;
};

std::string escapeXml(const std::string& text) { return orvane::xml::escape(text); }

}  // namespace

EMSCRIPTEN_BINDINGS(orvane_containers) {
  using namespace emscripten;

  // The page resizes a buffer, writes into the heap at the address that data returns, then passes
  // the buffer in. That address is valid only until the next resize.
  class_<Bytes>("EngineBytes")
      .constructor<>()
      .function("resize", optional_override([](Bytes& b, std::size_t n) { b.resize(n); }))
      .function("data", optional_override(
                            [](Bytes& b) { return reinterpret_cast<std::uintptr_t>(b.data()); }))
      .function("size", optional_override([](const Bytes& b) { return b.size(); }));

  class_<ZipPackageJs>("ZipPackage")
      .constructor<>()
      .class_function("load", &ZipPackageJs::load)
      .function("takeError", optional_override([](ZipPackageJs& p) { return p.takeError(); }))
      .function("paths", &ZipPackageJs::paths)
      .function("contains", &ZipPackageJs::contains)
      .function("readText", &ZipPackageJs::readText)
      .function("readBase64", &ZipPackageJs::readBase64)
      .function("readBytes", &ZipPackageJs::readBytes)
      .function("put", &ZipPackageJs::put)
      .function("putBytes", &ZipPackageJs::putBytes)
      .function("generate", &ZipPackageJs::generate);

  // No constructor is bound, so open is the only way to get one.
  class_<CompoundFileJs>("CompoundFile")
      .class_function("open", &CompoundFileJs::open)
      .function("takeError", optional_override([](CompoundFileJs& f) { return f.takeError(); }))
      .function("entries", &CompoundFileJs::entries)
      .function("findStream", &CompoundFileJs::findStream);

  class_<XmlDocumentJs>("XmlDocument")
      .class_function("parse", &XmlDocumentJs::parse)
      .class_function("parseBytes", &XmlDocumentJs::parseBytes)
      .function("serializeBytes", &XmlDocumentJs::serializeBytes)
      .function("hasParserError", &XmlDocumentJs::hasParserError)
      .function("serialize", &XmlDocumentJs::serialize)
      .function("countElements", &XmlDocumentJs::countElements);

  function("escapeXml", &escapeXml);
}
