#pragma once
// A label that paints only its text, so the dialog's background shows around and behind it.
#include <cstdint>
#include <string>
#include <vector>

#include "launcher/LauncherWindow.h"

namespace Vestibule {

// Label styles.
inline constexpr uint32_t kSsCenter = 0x1;
inline constexpr uint32_t kSsRight = 0x2;
inline constexpr uint32_t kSsNoPrefix = 0x80;
inline constexpr uint32_t kSsCenterImage = 0x200;
inline constexpr uint32_t kSsEndEllipsis = 0x4000;
inline constexpr uint32_t kSsPathEllipsis = 0x8000;
inline constexpr uint32_t kSsEllipsisMask = 0xC000;

// Text-drawing flags.
inline constexpr unsigned kDtCenter = 0x1;
inline constexpr unsigned kDtRight = 0x2;
inline constexpr unsigned kDtVCenter = 0x4;
inline constexpr unsigned kDtWordBreak = 0x10;
inline constexpr unsigned kDtSingleLine = 0x20;
inline constexpr unsigned kDtNoPrefix = 0x800;
inline constexpr unsigned kDtPathEllipsis = 0x4000;
inline constexpr unsigned kDtEndEllipsis = 0x8000;
inline constexpr unsigned kDtWordEllipsis = 0x40000;

// The text-drawing flags for a label's style.
unsigned TransparentStaticTextFlags(uint32_t style);

// A label text with its prefix characters processed: "&x" shows x underlined, "&&" shows '&'.
struct PrefixedText {
  std::u16string text;
  std::vector<size_t> underlined;  // indices into text
};
PrefixedText ProcessPrefixes(std::u16string_view text);

}  // namespace Vestibule

class CTransparentStatic : public CLauncherWnd {
 public:
  CTransparentStatic() = default;
  ~CTransparentStatic() override;

  // Black after construction.
  Vestibule::LauncherColor m_TextColor = 0;

 protected:
  GtkWidget* CreateWidget() override;
  void OnStateChanged() override { Invalidate(); }

 private:
  static int OnDrawThunk(GtkWidget* widget, void* cairo, void* self);
};
