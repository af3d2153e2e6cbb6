#pragma once
// A progress bar that fills from the bottom up with a colour gradient: the start colour at the
// bottom, the end colour towards the top.
#include <cstdint>
#include <vector>

#include "launcher/LauncherWindow.h"

namespace Vestibule {

// A 24-bit bottom-up bitmap: row 0 is the bottom row, each row blue, green, red per pixel and
// padded to a whole number of 32-bit words.
struct GradientBitmap {
  int width = 0;
  int height = 0;
  int stride = 0;
  std::vector<uint8_t> bytes;

  // The colour at a pixel, rows counted from the bottom.
  LauncherColor At(int x, int rowFromBottom) const;
};

GradientBitmap BuildGradientBitmap(LauncherColor start, LauncherColor end, int width, int height);
// The filled height for a position in the range, rounded to whole pixels, within 0 and height.
int GradientFilledHeight(int lower, int upper, int position, int height);

}  // namespace Vestibule

class CGradientProgressBar : public CLauncherWnd {
 public:
  CGradientProgressBar() = default;
  ~CGradientProgressBar() override;

  void SetStartColor(Vestibule::LauncherColor colour) { m_startColor = colour; }
  void SetEndColor(Vestibule::LauncherColor colour) { m_endColor = colour; }
  Vestibule::LauncherColor GetStartColor() const { return m_startColor; }
  Vestibule::LauncherColor GetEndColor() const { return m_endColor; }
  void SetRange(int lower, int upper);
  void SetPos(int position);
  int GetPos() const { return m_position; }
  void GetRange(int& lower, int& upper) const {
    lower = m_lower;
    upper = m_upper;
  }

  // Builds the gradient for a client area of this size (on resizing, and before the first paint).
  void BuildGradient(int width, int height);
  const Vestibule::GradientBitmap* GetGradient() const { return m_hasGradient ? &m_gradient : nullptr; }

 protected:
  GtkWidget* CreateWidget() override;

 private:
  static int OnDrawThunk(GtkWidget* widget, void* cairo, void* self);

  Vestibule::GradientBitmap m_gradient;
  bool m_hasGradient = false;
  Vestibule::LauncherColor m_startColor = 0x000000;
  Vestibule::LauncherColor m_endColor = 0xFFFFFF;
  int m_lower = 0;
  int m_upper = 100;
  int m_position = 0;
};
