// SPDX-License-Identifier: Zlib
#include "tools/png_image.h"

#include <png.h>

#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <memory>

#include "platform/host/safe_file.h"
#include "tools/file_io.h"

namespace tools {

namespace {

// Moves pictures between PNG files and PngImage through libpng, whose errors travel by longjmp.
// The text lands in the caller's error string, control jumps back to the setjmp in read_rows or
// write_rows, and that function destroys its libpng structs and returns false. Reading checks the
// signature, then lets libpng convert to one byte per index or three per RGB pixel. Writing checks
// the image first, then encodes into an opened output that is either committed or discarded.
struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

// libpng reports errors through a callback that must not return: keep the text, jump back.
void on_error(png_structp png, png_const_charp message) {
  auto* error = static_cast<std::string*>(png_get_error_ptr(png));
  *error = message;
  png_longjmp(png, 1);
}
void on_warning(png_structp, png_const_charp) {}

// libpng's own writer says only "Write Error": these tell the cause (a full disk, ...).
void write_data(png_structp png, png_bytep data, size_t size) {
  auto* file = static_cast<std::FILE*>(png_get_io_ptr(png));
  // A short write ends the encoding here, because png_error does not return; errno is read at
  // once, before another call can change it.
  if (std::fwrite(data, 1, size, file) != size) png_error(png, std::strerror(errno));
}
void flush_data(png_structp png) {
  if (std::fflush(static_cast<std::FILE*>(png_get_io_ptr(png))) != 0) {
    png_error(png, std::strerror(errno));
  }
}

// Asks libpng for one byte per index, or 8-bit RGB, whatever the file holds.
void set_transforms(png_structp png, png_infop info, PngImage& image) {
  // The file's own type decides the layout: packing only spreads indices, so a 4-bit index 13
  // stays 13, while low-depth grey is scaled, so a 2-bit 2 becomes 170.
  const png_byte type = png_get_color_type(png, info);
  image.indexed = type == PNG_COLOR_TYPE_PALETTE;
  if (image.indexed) {
    png_set_packing(png);
  } else {
    png_set_strip_16(png);
    png_set_strip_alpha(png);
    if ((type & PNG_COLOR_MASK_COLOR) == 0) png_set_gray_to_rgb(png);
    if (png_get_bit_depth(png, info) < 8) png_set_expand_gray_1_2_4_to_8(png);
  }
  png_set_interlace_handling(png);
  // Applies the requests above to info, so it must follow them and precede png_get_rowbytes: ten
  // 16-bit RGBA pixels count 80 bytes a row before it, 30 after.
  png_read_update_info(png, info);
}

void copy_palette(png_structp png, png_infop info, PngImage& image) {
  png_colorp entries = nullptr;
  int count = 0;
  png_get_PLTE(png, info, &entries, &count);
  image.colours = count;
  // The entries belong to libpng and go with its structs, hence the copy; entry 5 lands in bytes
  // 15 to 17.
  for (int i = 0; i < count && i < 256; ++i) {
    image.palette[i * 3] = entries[i].red;
    image.palette[i * 3 + 1] = entries[i].green;
    image.palette[i * 3 + 2] = entries[i].blue;
  }
}

bool read_rows(std::FILE* file, PngImage& image, std::string& error) {
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &error, on_error, on_warning);
  if (png == nullptr) return false;
  png_infop info = png_create_info_struct(png);
  // Declared ahead of setjmp so that an error's jump does not skip its destructor.
  std::vector<png_bytep> rows;
  bool ok = false;
  if (info != nullptr && setjmp(png_jmpbuf(png)) == 0) {
    // Must come before png_read_info, which checks the header against these limits; the largest
    // RGB picture then takes 4096 * 4096 * 3 bytes, 48 MiB.
    png_set_user_limits(png, kMaxPngSide, kMaxPngSide);
    png_init_io(png, file);
    png_read_info(png, info);
    image.width = static_cast<int>(png_get_image_width(png, info));
    image.height = static_cast<int>(png_get_image_height(png, info));
    set_transforms(png, info, image);
    if (image.indexed) copy_palette(png, info, image);
    const size_t row_bytes = png_get_rowbytes(png, info);
    if (row_bytes != static_cast<size_t>(image.width) * (image.indexed ? 1 : 3)) {
      png_error(png, "unexpected pixel layout");
    }
    image.pixels.assign(row_bytes * static_cast<size_t>(image.height), 0);
    rows.resize(static_cast<size_t>(image.height));
    // The rows point into pixels, which must not be resized until png_read_image is done.
    for (size_t y = 0; y < rows.size(); ++y) rows[y] = image.pixels.data() + y * row_bytes;
    png_read_image(png, rows.data());
    // Reads on to the end chunk, so a file cut off after its pixels still fails.
    png_read_end(png, nullptr);
    ok = true;
  }
  png_destroy_read_struct(&png, info != nullptr ? &info : nullptr, nullptr);
  return ok;
}

bool write_rows(std::FILE* file, const PngImage& image, std::string& error) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &error, on_error, on_warning);
  if (png == nullptr) return false;
  png_infop info = png_create_info_struct(png);
  bool ok = false;
  if (info != nullptr && setjmp(png_jmpbuf(png)) == 0) {
    png_set_write_fn(png, file, write_data, flush_data);
    png_set_IHDR(png, info, static_cast<png_uint_32>(image.width),
                 static_cast<png_uint_32>(image.height), 8,
                 image.indexed ? PNG_COLOR_TYPE_PALETTE : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_color entries[256];
    if (image.indexed) {
      for (int i = 0; i < 256; ++i) {
        entries[i] = {image.palette[i * 3], image.palette[i * 3 + 1], image.palette[i * 3 + 2]};
      }
      // Only the first `colours` entries reach the file; well_formed has already held that count
      // to 1 to 256.
      png_set_PLTE(png, info, entries, image.colours);
    }
    png_write_info(png, info);
    const size_t row_bytes = static_cast<size_t>(image.width) * (image.indexed ? 1 : 3);
    for (int y = 0; y < image.height; ++y) {
      png_write_row(png, image.pixels.data() + static_cast<size_t>(y) * row_bytes);
    }
    png_write_end(png, nullptr);
    ok = true;
  }
  png_destroy_write_struct(&png, info != nullptr ? &info : nullptr);
  return ok;
}

bool well_formed(const PngImage& image, std::string& error) {
  // 640x480 needs 307200 bytes indexed, 921600 as RGB. A negative side wraps in this product, but
  // the sign tests refuse it before the sizes are compared.
  const size_t bytes = static_cast<size_t>(image.width) * image.height * (image.indexed ? 1 : 3);
  if (image.width <= 0 || image.height <= 0 || image.pixels.size() != bytes) {
    error = "no picture to write";
    return false;
  }
  if (image.indexed && (image.colours < 1 || image.colours > 256)) {
    error = "a palette needs 1 to 256 colours";
    return false;
  }
  return true;
}

}  // namespace

bool read_png(const std::string& path, PngImage& image, std::string& error) {
  image = PngImage{};
  File file(open_input(path, error));
  if (!file) return false;
  png_byte signature[8] = {};
  if (std::fread(signature, 1, sizeof signature, file.get()) != sizeof signature ||
      png_sig_cmp(signature, 0, sizeof signature) != 0) {
    error = "not a PNG file";
    return false;
  }
  // read_rows does not tell libpng that the signature was consumed, so decoding has to start again
  // at byte 0.
  std::rewind(file.get());
  return read_rows(file.get(), image, error);
}

bool write_png(const std::string& path, const PngImage& image, std::string& error) {
  // Checked before opening, so a malformed image never touches the output path.
  if (!well_formed(image, error)) return false;
  std::FILE* file = open_output(path, error);
  if (file == nullptr) return false;
  if (!write_rows(file, image, error)) {
    platform::discard_replacement(file);
    return false;
  }
  return commit_output(file, error);
}

}  // namespace tools
