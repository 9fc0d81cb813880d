// Build-time tool: packs PNG images into one Windows .ico file (PNG-compressed
// entries, 32 bits per pixel), in the order given.
//
//   make_ico OUT.ico IMAGE.png...
#include <cstdint>
#include <fstream>
#include <iostream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

struct Png {
  std::string bytes;
  uint32_t width = 0;
  uint32_t height = 0;
};

// PNG stores integers with the most significant byte first.
uint32_t bigEndian32(const std::string& s, std::size_t at) {
  return (uint32_t(uint8_t(s[at])) << 24) | (uint32_t(uint8_t(s[at + 1])) << 16) |
         (uint32_t(uint8_t(s[at + 2])) << 8) | uint32_t(uint8_t(s[at + 3]));
}

Png readPng(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path);
  Png png{{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()}};
  // Signature (8 bytes), then the IHDR chunk: length, "IHDR", width, height.
  if (png.bytes.size() < 24 || png.bytes.compare(0, 8, "\x89PNG\r\n\x1a\n") != 0 ||
      png.bytes.compare(12, 4, "IHDR") != 0) {
    throw std::runtime_error(path + " is not a PNG image");
  }
  png.width = bigEndian32(png.bytes, 16);
  png.height = bigEndian32(png.bytes, 20);
  // An ICO directory entry holds each dimension in one byte, with 0 standing for 256, so larger
  // images cannot be described.
  if (png.width == 0 || png.width > 256 || png.height == 0 || png.height > 256) {
    throw std::runtime_error(path + ": icon images are 1 to 256 pixels square");
  }
  return png;
}

// ICO fields are little-endian: put16(out, 0x0120) appends 0x20 and then 0x01.
void put16(std::string& out, uint16_t v) {
  out += char(v & 0xff);
  out += char(v >> 8);
}

void put32(std::string& out, uint32_t v) {
  put16(out, uint16_t(v & 0xffff));
  put16(out, uint16_t(v >> 16));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::cerr << "usage: make_ico OUT.ico IMAGE.png...\n";
    return 2;
  }
  try {
    std::vector<Png> images;
    for (int i = 2; i < argc; ++i) images.push_back(readPng(argv[i]));

    std::string out;
    put16(out, 0);  // reserved
    put16(out, 1);  // type: icon
    put16(out, uint16_t(images.size()));
    // Image data starts after the 6-byte header and one 16-byte entry per image; with two images,
    // the first PNG begins at byte 38.
    uint32_t offset = uint32_t(6 + 16 * images.size());
    for (const auto& png : images) {
      out += char(png.width == 256 ? 0 : png.width);  // 0 means 256
      out += char(png.height == 256 ? 0 : png.height);
      out += char(0);  // no palette
      out += char(0);  // reserved
      put16(out, 1);   // colour planes
      put16(out, 32);  // bits per pixel
      // Each entry records its PNG's length and start, then the offset moves past it, in the same
      // order the PNGs are appended below.
      put32(out, uint32_t(png.bytes.size()));
      put32(out, offset);
      offset += uint32_t(png.bytes.size());
    }
    for (const auto& png : images) out += png.bytes;

    // The output is opened only after every input has been read and checked, so a bad image throws
    // before anything is written.
    std::ofstream file(argv[1], std::ios::binary);
    file << out;
    // A failed open or a failed write both leave the stream failed and are reported here.
    if (!file) throw std::runtime_error(std::string("cannot write ") + argv[1]);
  } catch (const std::exception& e) {
    std::cerr << "make_ico: " << e.what() << "\n";
    return 1;
  }
  return 0;
}
