/*
 * Writes a tightly packed 0x00RRGGBB buffer as an 8-bit RGB PNG using libpng. SavePng writes to a
 * sibling ".tmp" file through WriteTo, closes it, then renames it over the target. On any failure
 * the temporary file is removed and false is returned, so the target is either replaced whole or
 * left as it was.
 */
#include "gfx/png_writer.h"

#include <png.h>

#include <cstdio>
#include <system_error>
#include <vector>

namespace m4::gfx {
namespace {

bool WriteTo(std::FILE* f, const std::uint32_t* xrgb, int width, int height) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  if (!png) return false;
  png_infop info = png_create_info_struct(png);
  if (!info) {
    png_destroy_write_struct(&png, nullptr);
    return false;
  }
  // One reused row buffer holds three bytes per pixel.
  std::vector<png_byte> row(static_cast<size_t>(width) * 3);
  // libpng reports errors by jumping back here; the structs are then freed and the write counts as
  // failed.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_init_io(png, f);
  png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8, PNG_COLOR_TYPE_RGB,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (int y = 0; y < height; ++y) {
    const std::uint32_t* s = xrgb + static_cast<size_t>(y) * width;
    for (int x = 0; x < width; ++x) {
      // The top byte of each word is ignored; only red, green and blue are written.
      row[x * 3] = static_cast<png_byte>(s[x] >> 16);
      row[x * 3 + 1] = static_cast<png_byte>(s[x] >> 8);
      row[x * 3 + 2] = static_cast<png_byte>(s[x]);
    }
    png_write_row(png, row.data());
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return true;
}

}  // namespace

bool SavePng(const std::filesystem::path& path, const std::uint32_t* xrgb, int width, int height) {
  // A null buffer or a zero or negative size is rejected before any file is created.
  if (!xrgb || width <= 0 || height <= 0) return false;
  std::filesystem::path tmp = path;
  tmp += ".tmp";
  std::FILE* f = std::fopen(tmp.c_str(), "wb");
  if (!f) return false;
  const bool wrote = WriteTo(f, xrgb, width, height);
  // The close result is checked because buffered data can still fail to flush at that point.
  const bool closed = std::fclose(f) == 0;
  std::error_code ec;
  if (!wrote || !closed) {
    std::filesystem::remove(tmp, ec);
    return false;
  }
  // Errors arrive through ec rather than as exceptions.
  std::filesystem::rename(tmp, path, ec);
  if (ec) {
    std::filesystem::remove(tmp, ec);
    return false;
  }
  return true;
}

}  // namespace m4::gfx
