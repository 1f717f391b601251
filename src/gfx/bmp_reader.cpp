/*
 * Parses a whole Windows bitmap held in memory into a cBitmap with top-down rows. ReadBmp checks
 * the file header, the info header (the 12-byte core form or a longer version), the size limits,
 * the depth and the compression. It then reads any bit-field masks and the colour table. Finally
 * it decodes the pixels: 1-8 bit indices, plain or through DecodeRle, are expanded through the
 * table, and 16-32 bit pixels are reduced to 0x00RRGGBB. Every failure goes through Fail, which
 * stores the reason when a string was given and returns false. ReadBmpFile only loads the file and
 * passes its bytes to ReadBmp.
 */
#include "gfx/bmp_reader.h"

#include <cstring>
#include <string>

#include "platform/atomic_file.h"

namespace m4::gfx {
namespace {

// Compression codes of the info header. Any other value is refused as unsupported.
constexpr std::uint32_t kBiRgb = 0, kBiRle8 = 1, kBiRle4 = 2, kBiBitfields = 3, kBiAlphaBitfields = 6;

// These are little-endian reads with no bounds checks of their own. Each offset they are given is
// checked against the file's size beforehand.
std::uint32_t U16(std::span<const std::uint8_t> d, size_t at) { return d[at] | (d[at + 1] << 8); }
std::uint32_t U32(std::span<const std::uint8_t> d, size_t at) {
  // The top byte is widened to 32 bits before being shifted by 24.
  return d[at] | (d[at + 1] << 8) | (d[at + 2] << 16) | (std::uint32_t{d[at + 3]} << 24);
}

bool Fail(std::string* why, const char* text) {
  if (why) *why = text;
  return false;
}

// One channel of a bit-field pixel widened to 8 bits.
struct cMask {
  std::uint32_t mask = 0;
  int shift = 0;
  std::uint32_t max = 0;
  // Set takes the mask's lowest set bit as shift and the field's largest value as max. For mask
  // 0x03E0, shift is 5 and max is 31.
  void Set(std::uint32_t m) {
    mask = m;
    shift = 0;
    max = 0;
    if (!m) return;
    while (!((m >> shift) & 1)) ++shift;
    max = m >> shift;
  }
  std::uint32_t Get(std::uint32_t v) const {
    // A zero mask yields 0 for its channel instead of dividing by zero.
    if (!max) return 0;
    // The field is scaled to 0-255. With max 31, a field value of 16 gives 16 * 255 / 31 = 131.
    return ((v & mask) >> shift) * 255 / max;
  }
  // This is true when the shifted mask is one unbroken run of bits, since max + 1 is then a power
  // of two (0x1F & 0x20 is 0). A gapped mask such as 0x5 fails (5 & 6 is 4).
  bool Contiguous() const { return (max & (max + 1)) == 0; }
};

// Decodes RLE8 or RLE4 into top-down indices; unwritten pixels stay 0.
bool DecodeRle(std::span<const std::uint8_t> src, int width, int height, bool four, std::vector<std::uint8_t>& idx,
               std::string* why) {
  size_t p = 0;
  int x = 0, row = 0;  // row counts from the bottom
  // put advances x even for a pixel outside the picture. Runs past the right edge, or deltas
  // beyond the last line, are therefore dropped without writing out of bounds.
  auto put = [&](std::uint8_t v) {
    if (x < width && row < height) idx[static_cast<size_t>(height - 1 - row) * width + x] = v;
    ++x;
  };
  while (true) {
    if (p + 2 > src.size()) return Fail(why, "RLE data ends without an end-of-bitmap mark");
    std::uint8_t n = src[p], c = src[p + 1];
    p += 2;
    if (n) {
      // An RLE4 run alternates the byte's high and low nibbles: n = 5 with c = 0x12 gives 1, 2, 1,
      // 2, 1.
      for (int i = 0; i < n; ++i) put(four ? ((i & 1) ? (c & 15) : (c >> 4)) : c);
      continue;
    }
    if (c == 0) {  // end of line
      x = 0;
      ++row;
    } else if (c == 1) {  // end of bitmap
      return true;
    } else if (c == 2) {  // delta
      if (p + 2 > src.size()) return Fail(why, "RLE delta cut short");
      x += src[p];
      row += src[p + 1];
      p += 2;
    } else {  // absolute run of c pixels, padded to a 16-bit boundary
      // An RLE4 absolute run of c pixels takes (c + 1) / 2 bytes. The step past it is rounded up
      // to an even byte count, so 3 RLE4 pixels advance 2 bytes and 5 RLE8 pixels advance 6.
      size_t bytes = four ? (c + 1u) / 2 : c;
      if (p + bytes > src.size()) return Fail(why, "RLE absolute run cut short");
      for (int i = 0; i < c; ++i) {
        std::uint8_t b = src[p + (four ? i / 2 : i)];
        put(four ? ((i & 1) ? (b & 15) : (b >> 4)) : b);
      }
      p += (bytes + 1) & ~size_t{1};
    }
    // A row equal to height is still allowed, so an end-of-line just before the end-of-bitmap mark
    // passes. Only a row beyond it stops decoding.
    if (row > height) return Fail(why, "RLE data runs past the last line");
  }
}

}  // namespace

bool ReadBmp(std::span<const std::uint8_t> d, cBitmap& out, std::string* why, bool indexedOnly) {
  // out is reset first, so after a failure it holds at most a partial result of this read and
  // nothing from an earlier picture.
  out = cBitmap{};
  // The 14-byte file header plus the 12 bytes of the smallest info header.
  if (d.size() < 14 + 12) return Fail(why, "file too short for the bitmap headers");
  if (d[0] != 'B' || d[1] != 'M') return Fail(why, "not a bitmap file");
  const std::uint32_t offBits = U32(d, 10);
  const std::uint32_t hdrSize = U32(d, 14);
  // The header versions that exist; other sizes would put the masks anywhere.
  if ((hdrSize != 12 && hdrSize != 40 && hdrSize != 52 && hdrSize != 56 && hdrSize != 108 && hdrSize != 124) ||
      hdrSize > d.size() - 14)
    return Fail(why, "bad bitmap header size");

  // Core headers store 16-bit sizes and longer headers store signed 32-bit ones. Both are kept in
  // 64 bits, so the negation and the area product below cannot overflow.
  std::int64_t width, height;
  std::uint32_t planes, bitCount, compression = kBiRgb, clrUsed = 0;
  bool core = hdrSize == 12;
  if (core) {
    width = U16(d, 18);
    height = static_cast<std::int16_t>(U16(d, 20));
    planes = U16(d, 22);
    bitCount = U16(d, 24);
  } else {
    width = static_cast<std::int32_t>(U32(d, 18));
    height = static_cast<std::int32_t>(U32(d, 22));
    planes = U16(d, 26);
    bitCount = U16(d, 28);
    compression = U32(d, 30);
    clrUsed = U32(d, 46);
  }
  if (planes != 1) return Fail(why, "bitmap planes is not 1");
  // A negative height marks rows stored top-down. For core headers, the height comes from the
  // signed 16-bit read.
  bool topDown = height < 0;
  if (topDown) height = -height;
  // width * height is computed in 64 bits, so a 32768 x 32768 header passes the side limit but is
  // refused by the 2^25 pixel limit.
  if (width <= 0 || height <= 0 || width > kBmpMaxSide || height > kBmpMaxSide || width * height > kBmpMaxPixels)
    return Fail(why, "bad bitmap size");
  switch (bitCount) {
    case 1: case 4: case 8: case 16: case 24: case 32: break;
    default: return Fail(why, "unsupported bits per pixel");
  }
  const bool rle = compression == kBiRle8 || compression == kBiRle4;
  if (compression == kBiRle8 && bitCount != 8) return Fail(why, "RLE8 needs 8 bits per pixel");
  if (compression == kBiRle4 && bitCount != 4) return Fail(why, "RLE4 needs 4 bits per pixel");
  const bool fields = compression == kBiBitfields || compression == kBiAlphaBitfields;
  if (fields && bitCount != 16 && bitCount != 32) return Fail(why, "bit fields need 16 or 32 bits per pixel");
  if (!rle && !fields && compression != kBiRgb) return Fail(why, "unsupported compression");
  // Compressed data is laid out from the bottom line up, so a top-down compressed file is refused.
  if (rle && topDown) return Fail(why, "a compressed bitmap cannot be top-down");

  // Masks: after a 40-byte header as three extra fields, or inside a larger header.
  size_t afterHeader = 14 + hdrSize;
  cMask mr, mg, mb;
  if (fields) {
    // The masks sit at offset 54 in every case: just past a 40-byte header, or inside a header of
    // 52 bytes or more. Only the 40-byte case moves afterHeader past them, so that the colour
    // table and the pixel offset check start after the masks.
    size_t at = 14 + 40;
    if (hdrSize == 40) {
      // Alpha bit fields add a fourth 4-byte mask, which is skipped and never read.
      size_t n = compression == kBiAlphaBitfields ? 16 : 12;
      if (afterHeader + n > d.size()) return Fail(why, "bit-field masks cut short");
      afterHeader += n;
    }
    mr.Set(U32(d, at));
    mg.Set(U32(d, at + 4));
    mb.Set(U32(d, at + 8));
    if (!mr.Contiguous() || !mg.Contiguous() || !mb.Contiguous()) return Fail(why, "bad bit-field masks");
  } else if (bitCount == 16) {
    // Plain 16-bit pixels use the 5-5-5 layout.
    mr.Set(0x7C00);
    mg.Set(0x03E0);
    mb.Set(0x001F);
  }

  // Colour table: any size up to 256 entries for the indexed depths.
  std::uint32_t entries = 0;
  if (bitCount <= 8) {
    // clrUsed 0 means the full table for the depth: 2, 16 or 256 entries. Direct-colour depths
    // read no table, and any clrUsed they carry is ignored.
    entries = clrUsed ? clrUsed : (1u << bitCount);
    if (entries > 256) return Fail(why, "bad colour table size");
  }
  // Core tables hold 3-byte entries and later headers 4-byte entries. In both, the bytes run blue,
  // green, red.
  const size_t entrySize = core ? 3 : 4;
  if (afterHeader + entries * entrySize > d.size()) return Fail(why, "colour table cut short");
  out.colorTable.resize(entries);
  for (std::uint32_t i = 0; i < entries; ++i) {
    size_t at = afterHeader + i * entrySize;
    out.colorTable[i] = (std::uint32_t{d[at + 2]} << 16) | (d[at + 1] << 8) | d[at];
  }

  // The pixel data must start past the headers and the table, and inside the file.
  if (offBits < afterHeader || offBits >= d.size()) return Fail(why, "pixel data offset outside the file");
  const int w = static_cast<int>(width), h = static_cast<int>(height);
  out.width = w;
  out.height = h;
  out.bitCount = static_cast<int>(bitCount);
  const size_t count = static_cast<size_t>(w) * h;
  std::span<const std::uint8_t> bits = d.subspan(offBits);

  if (bitCount <= 8) {
    out.indices.assign(count, 0);
    if (rle) {
      if (!DecodeRle(bits, w, h, compression == kBiRle4, out.indices, why)) return false;
    } else {
      // Rows are padded to a multiple of 4 bytes. For example, 10 pixels at 4 bits take 40 bits,
      // rounded up to 64, so 8 bytes.
      const size_t stride = ((static_cast<size_t>(w) * bitCount + 31) / 32) * 4;
      if (stride * h > bits.size()) return Fail(why, "pixel data cut short");
      for (int y = 0; y < h; ++y) {
        // A bottom-up file stores the last picture row first, so output row y reads file row h - 1
        // - y.
        const std::uint8_t* row = bits.data() + stride * (topDown ? y : h - 1 - y);
        std::uint8_t* o = &out.indices[static_cast<size_t>(y) * w];
        if (bitCount == 8) {
          std::memcpy(o, row, static_cast<size_t>(w));
          continue;
        }
        for (int x = 0; x < w; ++x) {
          int bit = x * static_cast<int>(bitCount);
          std::uint8_t b = row[bit / 8];
          // Sub-byte pixels are packed high bits first. At 4 bits, pixel x = 3 is the low nibble
          // of byte 1 (shift 8 - 4 - 4 = 0).
          o[x] = static_cast<std::uint8_t>((b >> (8 - bitCount - bit % 8)) & ((1u << bitCount) - 1));
        }
      }
    }
    if (indexedOnly) return true;
    // An index past the colour table shows black rather than reading beyond it.
    out.pixels.resize(count);
    for (size_t i = 0; i < count; ++i) {
      std::uint8_t v = out.indices[i];
      out.pixels[i] = v < entries ? out.colorTable[v] : 0;
    }
    return true;
  }

  const size_t stride = ((static_cast<size_t>(w) * bitCount + 31) / 32) * 4;
  if (stride * h > bits.size()) return Fail(why, "pixel data cut short");
  out.pixels.resize(count);
  // 16-bit pixels always go through masks, either the 5-5-5 defaults or the file's. 32-bit pixels
  // use masks only with bit fields; otherwise their low three bytes are already blue, green, red.
  const bool masked = bitCount == 16 || fields;
  for (int y = 0; y < h; ++y) {
    const std::uint8_t* row = bits.data() + stride * (topDown ? y : h - 1 - y);
    std::uint32_t* o = &out.pixels[static_cast<size_t>(y) * w];
    for (int x = 0; x < w; ++x) {
      std::uint32_t v;
      if (bitCount == 24) {
        const std::uint8_t* p = row + x * 3;
        v = (std::uint32_t{p[2]} << 16) | (p[1] << 8) | p[0];
      } else if (bitCount == 16) {
        const std::uint8_t* p = row + x * 2;
        v = p[0] | (p[1] << 8);
      } else {
        const std::uint8_t* p = row + x * 4;
        v = p[0] | (p[1] << 8) | (p[2] << 16) | (std::uint32_t{p[3]} << 24);
      }
      if (masked) v = (mr.Get(v) << 16) | (mg.Get(v) << 8) | mb.Get(v);
      // The top byte is cleared, so any alpha stored in the file is dropped.
      o[x] = v & 0xFFFFFF;
    }
  }
  return true;
}

bool ReadBmpFile(const std::filesystem::path& path, cBitmap& out, std::string* why, bool indexedOnly) {
  std::string data;
  // A file that cannot be read fails with its own reason before any parsing.
  if (!platform::ReadWholeFile(path, data)) return Fail(why, "cannot open the file");
  return ReadBmp(std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(data.data()), data.size()), out,
                 why, indexedOnly);
}

}  // namespace m4::gfx
