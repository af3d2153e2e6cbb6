/*
 * Renders a vertical colour gradient into a memory bitmap and paints its lowest rows in proportion
 * to a position within a range. The size-allocate handler builds the bitmap when the widget's size
 * changes, and the draw handler builds it if none exists yet. A new range or position only
 * requests a repaint, since the bitmap depends on size and colours alone. The colours are read at
 * build time, so they must be set before that.
 */
#include "launcher/GradientProgressBar.h"

#include <gtk/gtk.h>

#include <algorithm>
#include <cmath>

namespace Vestibule {

// No bounds are checked, so callers keep x and the row inside the bitmap.
LauncherColor GradientBitmap::At(int x, int rowFromBottom) const {
  const uint8_t* p = bytes.data() + static_cast<size_t>(rowFromBottom) * static_cast<size_t>(stride) +
                     static_cast<size_t>(x) * 3;
  return LauncherRgb(p[2], p[1], p[0]);
}

// Dividing by height, not height - 1, leaves the top row one step short of the end colour: red 0
// to 255 over 4 rows gives 0, 64, 128, 191.
GradientBitmap BuildGradientBitmap(LauncherColor start, LauncherColor end, int width, int height) {
  GradientBitmap bitmap;
  // The zero width of this empty bitmap is what BuildGradient takes as "no gradient".
  if (width <= 0 || height <= 0) return bitmap;
  bitmap.width = width;
  bitmap.height = height;
  // Rounds the row up to a multiple of 4 bytes: 5 pixels need 15 bytes and take 16.
  bitmap.stride = (width * 3 + 3) & ~3;
  bitmap.bytes.assign(static_cast<size_t>(bitmap.stride) * static_cast<size_t>(height), 0);
  float red = static_cast<float>(LauncherRed(start));
  float green = static_cast<float>(LauncherGreen(start));
  float blue = static_cast<float>(LauncherBlue(start));
  const float stepRed = (static_cast<float>(LauncherRed(end)) - red) / static_cast<float>(height);
  const float stepGreen = (static_cast<float>(LauncherGreen(end)) - green) / static_cast<float>(height);
  const float stepBlue = (static_cast<float>(LauncherBlue(end)) - blue) / static_cast<float>(height);
  auto channel = [](float value) { return static_cast<uint8_t>(std::clamp(static_cast<int>(value + 0.5f), 0, 255)); };
  for (int row = 0; row < height; ++row) {
    uint8_t* p = bitmap.bytes.data() + static_cast<size_t>(row) * static_cast<size_t>(bitmap.stride);
    const uint8_t b = channel(blue);
    const uint8_t g = channel(green);
    const uint8_t r = channel(red);
    for (int x = 0; x < width; ++x) {
      *p++ = b;
      *p++ = g;
      *p++ = r;
    }
    red += stepRed;
    green += stepGreen;
    blue += stepBlue;
  }
  return bitmap;
}

int GradientFilledHeight(int lower, int upper, int position, int height) {
  // An empty range fills nothing instead of dividing by zero.
  if (upper == lower || height <= 0) return 0;
  // Converting before subtracting keeps extreme ranges from overflowing int. Position 25 in 0 to
  // 100 at height 50 gives 12.5, which rounds to 13.
  const double part = (static_cast<double>(position) - lower) / (static_cast<double>(upper) - lower);
  const long filled = std::lround(part * height);
  return static_cast<int>(std::clamp<long>(filled, 0, height));
}

}  // namespace Vestibule

// The signal handlers carry a raw pointer to this object, so the window is destroyed while the
// members still exist.
CGradientProgressBar::~CGradientProgressBar() { DestroyWindow(); }

void CGradientProgressBar::SetRange(int lower, int upper) {
  m_lower = lower;
  m_upper = upper;
  Invalidate();
}

void CGradientProgressBar::SetPos(int position) {
  m_position = position;
  Invalidate();
}

void CGradientProgressBar::BuildGradient(int width, int height) {
  m_gradient = Vestibule::BuildGradientBitmap(m_startColor, m_endColor, width, height);
  m_hasGradient = m_gradient.width > 0;
}

int CGradientProgressBar::OnDrawThunk(GtkWidget* widget, void* cairo, void* self) {
  CGradientProgressBar& bar = *static_cast<CGradientProgressBar*>(self);
  cairo_t* cr = static_cast<cairo_t*>(cairo);
  const int width = gtk_widget_get_allocated_width(widget);
  const int height = gtk_widget_get_allocated_height(widget);
  if (!bar.m_hasGradient) bar.BuildGradient(width, height);
  if (!bar.m_hasGradient) return TRUE;
  const Vestibule::GradientBitmap& gradient = bar.m_gradient;
  const int filled = Vestibule::GradientFilledHeight(bar.m_lower, bar.m_upper, bar.m_position, height);
  // The bitmap may be lower than the widget, and this limit keeps At within its rows.
  const int rows = std::min(filled, gradient.height);
  if (rows <= 0) return TRUE;
  // The bottom `rows` rows of the gradient, top row first, go to the bottom of the client area.
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, gradient.width, rows);
  cairo_surface_flush(surface);
  unsigned char* data = cairo_image_surface_get_data(surface);
  const int stride = cairo_image_surface_get_stride(surface);
  for (int y = 0; y < rows; ++y) {
    auto* target = reinterpret_cast<uint32_t*>(data + static_cast<size_t>(y) * static_cast<size_t>(stride));
    const int rowFromBottom = rows - 1 - y;
    for (int x = 0; x < gradient.width; ++x) {
      const Vestibule::LauncherColor c = gradient.At(x, rowFromBottom);
      target[x] = (Vestibule::LauncherRed(c) << 16) | (Vestibule::LauncherGreen(c) << 8) | Vestibule::LauncherBlue(c);
    }
  }
  cairo_surface_mark_dirty(surface);
  // With height 50 and 13 rows the image starts at y = 37, and nothing above it is painted.
  cairo_set_source_surface(cr, surface, 0, height - rows);
  cairo_paint(cr);
  // The context holds its own reference to the source, so this releases only ours.
  cairo_surface_destroy(surface);
  return TRUE;
}

GtkWidget* CGradientProgressBar::CreateWidget() {
  GtkWidget* area = gtk_drawing_area_new();
  g_signal_connect(area, "draw", G_CALLBACK(OnDrawThunk), this);
  g_signal_connect(area, "size-allocate", G_CALLBACK(+[](GtkWidget*, GdkRectangle* allocation, gpointer self) {
                     CGradientProgressBar& bar = *static_cast<CGradientProgressBar*>(self);
                     // An allocation of unchanged size keeps the existing bitmap.
                     if (!bar.m_hasGradient || bar.m_gradient.width != allocation->width ||
                         bar.m_gradient.height != allocation->height) {
                       bar.BuildGradient(allocation->width, allocation->height);
                     }
                   }),
                   this);
  return area;
}
