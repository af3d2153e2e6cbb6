#pragma once
// The owner's set of pages: places them, shows one at a time and gives the visible one the focus.
#include <vector>

#include "launcher/LauncherWindow.h"

class CDialogSK;

namespace Vestibule {

inline constexpr int kPageWidth = 576;
inline constexpr int kPageHeight = 330;

// Where a page goes in its parent for a requested (x, y): a negative coordinate is computed from the
// placement rectangle (centring the page's window there, or at its left or top edge), less the
// page window's current screen position.
void PagePlacement(int requestedX, int requestedY, const LauncherRect& placement, bool centre,
                   const LauncherRect& pageScreenRect, int& x, int& y);

}  // namespace Vestibule

class CSubFormCollection {
 public:
  CSubFormCollection() = default;
  virtual ~CSubFormCollection();
  CSubFormCollection(const CSubFormCollection&) = delete;
  CSubFormCollection& operator=(const CSubFormCollection&) = delete;

  // Appends the page and moves its window, hidden, to (x, y) with the page size. The window to
  // insert after is taken for the callers' sake: the window order stays as it is.
  bool AddPage(CDialogSK* page, CLauncherWnd* insertAfter, int x, int y);
  // Shows the page of that index (-1: the visible one again, or the first), hiding the one shown.
  bool ShowPage(int index);
  void FocusCurrentPage();

  int GetCurrentIndex() const { return m_currentIndex; }
  int GetPageCount() const { return static_cast<int>(m_pages.size()); }
  CDialogSK* GetPage(int index) const;
  void SetPlacementRect(const Vestibule::LauncherRect& rect) { m_placement = rect; }
  void SetCentring(bool centre) { m_centre = centre; }
  void SetOwnsPages(bool owns) { m_ownsPages = owns; }

 private:
  std::vector<CDialogSK*> m_pages;
  int m_currentIndex = -1;
  Vestibule::LauncherRect m_placement;
  bool m_centre = false;
  bool m_ownsPages = false;
};
