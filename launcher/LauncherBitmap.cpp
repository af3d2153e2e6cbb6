/*
 * Decodes PNG data held in memory into tightly packed pixels through cairo, and converts bitmaps
 * into lists of rectangles covering the wanted pixels. Loading by resource id only looks up the
 * bytes and hands them to the decoder. Both shape functions share one row scanner and differ only
 * in the test that decides whether a pixel belongs.
 */
#include "launcher/LauncherBitmap.h"

#include <cairo.h>

#include <cstring>

#include "launcher/LauncherResources.h"

namespace Vestibule {

namespace {

// The read position over bytes owned by the caller; offset never passes size.
struct BitmapPngReader {
  const unsigned char* bytes;
  size_t size;
  size_t offset;
};

cairo_status_t BitmapReadPng(void* closure, unsigned char* data, unsigned int length) {
  BitmapPngReader& reader = *static_cast<BitmapPngReader*>(closure);
  // A request is met in full or fails: with 2 bytes left, asking for 4 is an error and moves
  // nothing. The subtraction cannot wrap, because offset advances only after this check.
  if (reader.size - reader.offset < length) return CAIRO_STATUS_READ_ERROR;
  std::memcpy(data, reader.bytes + reader.offset, length);
  reader.offset += length;
  return CAIRO_STATUS_SUCCESS;
}

// The runs of one row that `inside` accepts.
template <typename Inside>
std::vector<LauncherRect> BitmapShape(const LauncherBitmap& bitmap, Inside inside) {
  std::vector<LauncherRect> shape;
  std::vector<size_t> previousRow;  // indices into shape of the runs of the row above
  std::vector<size_t> row;
  for (int y = 0; y < bitmap.height; ++y) {
    row.clear();
    std::vector<std::pair<int, int>> runs;
    // The two inner loops advance x, first over rejected pixels, then over accepted ones.
    for (int x = 0; x < bitmap.width;) {
      while (x < bitmap.width && !inside(bitmap.At(x, y))) ++x;
      const int start = x;
      while (x < bitmap.width && inside(bitmap.At(x, y))) ++x;
      if (x > start) runs.emplace_back(start, x);
    }
    // A row with the same runs as the one above extends its rectangles downwards.
    bool same = runs.size() == previousRow.size();
    // Every run must match in both edges; one changed run starts new rectangles for the whole row.
    for (size_t i = 0; same && i < runs.size(); ++i) {
      same = shape[previousRow[i]].left == runs[i].first && shape[previousRow[i]].right == runs[i].second;
    }
    if (same && !runs.empty()) {
      // previousRow stays as it is, so the next row is compared with these same rectangles.
      for (size_t index : previousRow) shape[index].bottom = y + 1;
      continue;
    }
    for (const auto& run : runs) {
      row.push_back(shape.size());
      shape.push_back({run.first, y, run.second, y + 1});
    }
    // An empty row clears this list and so ends the rectangles. Run 2 to 5 in rows 0, 1 and 3
    // gives {2, 0, 5, 2} and {2, 3, 5, 4}.
    previousRow = row;
  }
  return shape;
}

}  // namespace

std::unique_ptr<LauncherBitmap> DecodeLauncherBitmap(const unsigned char* bytes, size_t size) {
  static const unsigned char signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  if (bytes == nullptr || size < sizeof signature || std::memcmp(bytes, signature, sizeof signature) != 0) {
    return nullptr;
  }
  BitmapPngReader reader{bytes, size, 0};
  cairo_surface_t* surface = cairo_image_surface_create_from_png_stream(BitmapReadPng, &reader);
  std::unique_ptr<LauncherBitmap> bitmap;
  // On failure cairo returns a surface in an error state rather than null, so the status decides
  // and the surface is destroyed on either path.
  if (cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS) {
    cairo_surface_flush(surface);
    const cairo_format_t format = cairo_image_surface_get_format(surface);
    const int width = cairo_image_surface_get_width(surface);
    const int height = cairo_image_surface_get_height(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    // The copy below reads one 32-bit word per pixel, which holds for just these two formats.
    if ((format == CAIRO_FORMAT_RGB24 || format == CAIRO_FORMAT_ARGB32) && data != nullptr && width > 0 &&
        height > 0) {
      bitmap = std::make_unique<LauncherBitmap>();
      bitmap->width = width;
      bitmap->height = height;
      bitmap->pixels.resize(static_cast<size_t>(width) * static_cast<size_t>(height));
      for (int y = 0; y < height; ++y) {
        // Cairo's stride counts bytes and may include padding, so each row start is computed from
        // it; the copy drops the padding because At indexes by width alone.
        const auto* source = reinterpret_cast<const uint32_t*>(data + static_cast<size_t>(y) * static_cast<size_t>(stride));
        for (int x = 0; x < width; ++x) {
          // The skins are opaque: the colour key, not alpha, cuts them.
          bitmap->pixels[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)] =
              source[x] & 0x00FFFFFFu;
        }
      }
    }
  }
  cairo_surface_destroy(surface);
  return bitmap;
}

std::unique_ptr<LauncherBitmap> LoadLauncherBitmap(unsigned resourceId) {
  const LauncherResource* resource = FindLauncherResource(GetVestibuleModule(), kResourceTypeBitmap, resourceId);
  if (resource == nullptr) return nullptr;
  return DecodeLauncherBitmap(resource->bytes, resource->size);
}

// The match is exact, so a shade one step off the key stays in the shape. A bitmap filled with the
// key gives an empty list.
std::vector<LauncherRect> ColorKeyShape(const LauncherBitmap& bitmap, LauncherColor key) {
  return BitmapShape(bitmap, [key](LauncherColor c) { return c != key; });
}

std::vector<LauncherRect> MaskShape(const LauncherBitmap& mask) {
  return BitmapShape(mask, [](LauncherColor c) { return c != 0; });
}

}  // namespace Vestibule
