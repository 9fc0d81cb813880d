#pragma once
// Builds small presentation streams record by record for the legacy reader's tests, and
// wraps them in a compound file. Offsets are those of the stream being built, so a test
// can point persist directories and edits at the records it added.
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "containers/tests/cfb_builder.h"

namespace orvane::slides::testing {

using Bytes = std::vector<uint8_t>;

inline void put16(Bytes& b, uint16_t v) {
  b.push_back(static_cast<uint8_t>(v));
  b.push_back(static_cast<uint8_t>(v >> 8));
}
inline void put32(Bytes& b, uint32_t v) {
  put16(b, static_cast<uint16_t>(v));
  put16(b, static_cast<uint16_t>(v >> 16));
}

inline Bytes words(std::initializer_list<uint32_t> values) {
  Bytes b;
  for (uint32_t v : values) put32(b, v);
  return b;
}

inline Bytes record(uint16_t type, const Bytes& body, uint8_t ver = 0, uint16_t inst = 0) {
  Bytes b;
  put16(b, static_cast<uint16_t>((inst << 4) | ver));
  put16(b, type);
  put32(b, static_cast<uint32_t>(body.size()));
  b.insert(b.end(), body.begin(), body.end());
  return b;
}

inline Bytes container(uint16_t type, std::initializer_list<Bytes> children, uint16_t inst = 0) {
  Bytes body;
  for (const Bytes& c : children) body.insert(body.end(), c.begin(), c.end());
  return record(type, body, 0xF, inst);
}

inline Bytes textChars(std::u16string_view text) {
  Bytes body;
  for (char16_t c : text) put16(body, c);
  return record(4000, body);
}
inline Bytes textBytes(const Bytes& body) { return record(4008, body); }
inline Bytes textHeader(uint32_t kind) { return record(3999, words({kind})); }
inline Bytes documentAtom(uint32_t w, uint32_t h) {
  return record(1001, words({w, h, 0, 0, 0, 0, 0, 0, 0, 0}), 1);
}
inline Bytes slidePersist(uint32_t persistId) {
  return record(1011, words({persistId, 0, 0, 0, 0}));
}
inline Bytes slideList(std::initializer_list<Bytes> entries, uint16_t inst = 0) {
  return container(4080, entries, inst);
}
inline Bytes document(std::initializer_list<Bytes> children) { return container(1000, children); }
// A slide container whose texts sit in a drawing-like nest of containers.
inline Bytes slide(std::initializer_list<Bytes> texts) {
  Bytes inner;
  for (const Bytes& t : texts) inner.insert(inner.end(), t.begin(), t.end());
  return container(1006, {record(1007, Bytes(24, 0), 2), record(61442, inner, 0xF)});
}
// Persist directory: ids first, first + 1, … at the given offsets.
inline Bytes persistDirectory(uint32_t first, std::initializer_list<uint32_t> offsets) {
  Bytes body;
  put32(body, static_cast<uint32_t>(offsets.size() << 20) | first);
  for (uint32_t o : offsets) put32(body, o);
  return record(6002, body);
}
// Several runs of ids in one directory: {first id, offsets}.
inline Bytes persistDirectory(
    std::initializer_list<std::pair<uint32_t, std::vector<uint32_t>>> runs) {
  Bytes body;
  for (const auto& [first, offsets] : runs) {
    put32(body, static_cast<uint32_t>(offsets.size() << 20) | first);
    for (uint32_t o : offsets) put32(body, o);
  }
  return record(6002, body);
}
inline Bytes userEdit(uint32_t offsetLastEdit, uint32_t offsetPersistDirectory,
                      uint32_t docPersistId, uint32_t encryptSession = 0) {
  Bytes body = words({0, 0x03000000, offsetLastEdit, offsetPersistDirectory, docPersistId, 16});
  put32(body, 0);
  if (encryptSession != 0) put32(body, encryptSession);
  return record(4085, body);
}

inline constexpr uint32_t kPlainToken = 0xE391C05F;
inline constexpr uint32_t kEncryptedToken = 0xF3D1C4DF;

inline Bytes currentUser(uint32_t offsetToCurrentEdit, uint32_t token = kPlainToken,
                         uint16_t docFileVersion = 0x3F4, uint8_t majorVersion = 3) {
  Bytes body = words({20, token, offsetToCurrentEdit});
  put16(body, 0);  // no user name
  put16(body, docFileVersion);
  body.push_back(majorVersion);
  body.push_back(0);
  put16(body, 0);
  put32(body, 8);  // relVersion
  return record(4086, body);
}

// ---- Drawings ----------------------------------------------------------------------

// An OfficeArt property table of simple (id, value) pairs.
inline Bytes fopt(std::initializer_list<std::pair<uint16_t, uint32_t>> props) {
  Bytes body;
  for (const auto& [id, value] : props) {
    put16(body, id);
    put32(body, value);
  }
  return record(0xF00B, body, 3, static_cast<uint16_t>(props.size()));
}
inline Bytes fsp(uint16_t shapeType, uint32_t flags, uint32_t id = 1) {
  return record(0xF00A, words({id, flags}), 2, shapeType);
}
inline constexpr uint32_t kHaveAnchorAndSpt = 0xA00;
// Top, left, right, bottom in master units (1/576 inch).
inline Bytes clientAnchor(int16_t top, int16_t left, int16_t right, int16_t bottom) {
  Bytes body;
  for (int16_t v : {top, left, right, bottom}) put16(body, static_cast<uint16_t>(v));
  return record(0xF010, body);
}
inline Bytes childAnchor(int32_t l, int32_t t, int32_t r, int32_t b) {
  return record(0xF00F, words({uint32_t(l), uint32_t(t), uint32_t(r), uint32_t(b)}));
}
inline Bytes groupSpace(int32_t l, int32_t t, int32_t r, int32_t b) {
  return record(0xF009, words({uint32_t(l), uint32_t(t), uint32_t(r), uint32_t(b)}), 1);
}
inline Bytes shape(std::initializer_list<Bytes> records) { return container(0xF004, records); }
inline Bytes group(std::initializer_list<Bytes> records) { return container(0xF003, records); }
inline Bytes textBox(std::initializer_list<Bytes> records) { return container(0xF00D, records); }
inline Bytes placeholderData() { return container(0xF011, {record(3011, Bytes(8, 0))}); }
// A slide's or master's drawing: its shapes under the patriarch group, then an
// optional background shape.
inline Bytes drawing(std::initializer_list<Bytes> shapes, const Bytes& background = {}) {
  Bytes tree = shape({groupSpace(0, 0, 0, 0), fsp(0, 0x5)});
  for (const Bytes& s : shapes) tree.insert(tree.end(), s.begin(), s.end());
  Bytes dg = record(0xF008, words({0, 0}));
  const Bytes spgr = record(0xF003, tree, 0xF);
  dg.insert(dg.end(), spgr.begin(), spgr.end());
  dg.insert(dg.end(), background.begin(), background.end());
  return container(1036, {record(0xF002, dg, 0xF)});
}
// SlideAtom: master id and flags (1 master objects, 2 master scheme, 4 master background).
inline Bytes slideAtom(uint32_t masterId, uint16_t flags) {
  Bytes body = words({0, 0, 0, masterId, 0});
  put16(body, flags);
  put16(body, 0);
  return record(1007, body, 2);
}
// A colour scheme of eight colours 0xBBGGRR.
inline Bytes colorScheme(std::initializer_list<uint32_t> colors) {
  return record(2032, words(colors), 0, 1);
}
inline Bytes masterPersist(uint32_t persistId, uint32_t slideId) {
  return record(1011, words({persistId, 0, 0, slideId, 0}));
}

// The document's font list (an environment holding a font collection), by index.
inline Bytes fontList(std::initializer_list<std::u16string_view> names) {
  Bytes fonts;
  for (std::u16string_view name : names) {
    Bytes entity(68, 0);
    for (std::size_t i = 0; i < name.size() && i < 32; ++i) {
      entity[2 * i] = static_cast<uint8_t>(name[i]);
      entity[2 * i + 1] = static_cast<uint8_t>(name[i] >> 8);
    }
    const Bytes atom = record(4023, entity);
    fonts.insert(fonts.end(), atom.begin(), atom.end());
  }
  return container(1010, {record(2005, fonts, 0xF)});
}

// The stream under construction; add() returns the offset of the record it appends.
struct StreamBuilder {
  Bytes data;
  uint32_t add(const Bytes& rec) {
    const auto at = static_cast<uint32_t>(data.size());
    data.insert(data.end(), rec.begin(), rec.end());
    return at;
  }
  uint32_t next() const { return static_cast<uint32_t>(data.size()); }
};

// A compound file holding the streams given by name.
inline Bytes compoundFile(std::initializer_list<std::pair<std::u16string, Bytes>> streams) {
  std::vector<cfb::testing::Node> nodes;
  for (const auto& [name, content] : streams) nodes.push_back({name, false, -1, content});
  return cfb::testing::buildCompoundFile(512, nodes).bytes;
}

inline Bytes pptFile(const Bytes& stream) {
  return compoundFile({{u"PowerPoint Document", stream}});
}
inline Bytes pptFile(const Bytes& stream, const Bytes& user) {
  return compoundFile({{u"PowerPoint Document", stream}, {u"Current User", user}});
}

}  // namespace orvane::slides::testing
