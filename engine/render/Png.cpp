/*
 * Writes RGBA bytes to a PNG file through libpng. WritePng checks the input, builds row pointers
 * and handles the files, while WriteFile does the encoding and returns nullptr or the reason it
 * failed.
 */
#include "engine/render/Png.h"

#include <png.h>

#include <csetjmp>
#include <cstdio>

#include "engine/core/Log.h"

namespace {
// Kept free of C++ objects with destructors: libpng reports errors by longjmp.
const char* WriteFile(FILE* f, int width, int height, png_bytep* rows) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  if (!png) return "out of memory";
  png_infop info = png_create_info_struct(png);
  if (!info) {
    png_destroy_write_struct(&png, nullptr);
    return "out of memory";
  }
  // An error in any libpng call below jumps back here. png and info are set before this point and
  // not changed until cleanup, so their values still hold after the jump. The caller closes f in
  // either case.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return "the encoder failed (disk full?)";
  }
  png_init_io(png, f);
  png_set_IHDR(png, info, png_uint_32(width), png_uint_32(height), 8, PNG_COLOR_TYPE_RGB_ALPHA,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  png_write_image(png, rows);
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return nullptr;
}
}  // namespace

bool WritePng(const std::string& path, int width, int height, const std::vector<uint8_t>& rgba) {
  auto fail = [&](const std::string& why) {
    Log::Error("PNG " + path + ": " + why);
    return false;
  };
  if (width <= 0 || height <= 0 || width > 65535 || height > 65535)
    return fail("bad size " + std::to_string(width) + " x " + std::to_string(height));
  if (rgba.size() != size_t(width) * size_t(height) * 4)
    return fail("expected " + std::to_string(size_t(width) * size_t(height) * 4) + " bytes, got " +
                std::to_string(rgba.size()));
  // The row table lives here because a jump out of WriteFile would skip its destructor. libpng
  // only reads the rows, hence the const_cast.
  std::vector<png_bytep> rows(static_cast<size_t>(height));
  for (size_t y = 0; y < rows.size(); ++y)
    rows[y] = const_cast<png_bytep>(rgba.data() + y * size_t(width) * 4);
  std::string tmp = path + ".part";
  FILE* f = std::fopen(tmp.c_str(), "wb");
  if (!f) return fail("cannot be written");
  const char* err = WriteFile(f, width, height, rows.data());
  // Buffered bytes may reach the disk only at fclose, so a full disk can show up here. An earlier
  // error keeps its own message.
  if (std::fclose(f) != 0 && !err) err = "cannot be written";
  if (err) {
    std::remove(tmp.c_str());
    return fail(err);
  }
  if (std::rename(tmp.c_str(), path.c_str()) != 0) {
    std::remove(tmp.c_str());
    return fail("cannot be written");
  }
  return true;
}
