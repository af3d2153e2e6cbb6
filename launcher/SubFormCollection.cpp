#include "launcher/SubFormCollection.h"

#include "launcher/DialogSK.h"

namespace Vestibule {

void PagePlacement(int requestedX, int requestedY, const LauncherRect& placement, bool centre,
                   const LauncherRect& pageScreenRect, int& x, int& y) {
  x = requestedX;
  y = requestedY;
  if (x < 0) {
    x = (centre ? placement.left + (placement.Width() - pageScreenRect.Width()) / 2 : placement.left) -
        pageScreenRect.left;
  }
  if (y < 0) {
    y = (centre ? placement.top + (placement.Height() - pageScreenRect.Height()) / 2 : placement.top) -
        pageScreenRect.top;
  }
}

}  // namespace Vestibule

CSubFormCollection::~CSubFormCollection() {
  if (!m_ownsPages) return;
  for (CDialogSK* page : m_pages) {
    page->DestroyWindow();
    delete page;
  }
}

CDialogSK* CSubFormCollection::GetPage(int index) const {
  if (index < 0 || index >= GetPageCount()) return nullptr;
  return m_pages[static_cast<size_t>(index)];
}

bool CSubFormCollection::AddPage(CDialogSK* page, CLauncherWnd*, int x, int y) {
  if (page == nullptr) return false;
  m_pages.push_back(page);
  Vestibule::LauncherRect screen = page->GetWindowRect();
  int left = 0;
  int top = 0;
  page->GetScreenPosition(left, top);
  screen = {left, top, left + screen.Width(), top + screen.Height()};
  int placedX = 0;
  int placedY = 0;
  Vestibule::PagePlacement(x, y, m_placement, m_centre, screen, placedX, placedY);
  page->ShowWindow(false);
  page->MoveWindow(placedX, placedY, Vestibule::kPageWidth, Vestibule::kPageHeight);
  return true;
}

bool CSubFormCollection::ShowPage(int index) {
  if (index > GetPageCount() - 1 || index < -1) return false;
  if (index != -1) {
    if (CDialogSK* visible = GetPage(m_currentIndex)) {
      visible->ShowWindow(false);
      if (!visible->HasWindow()) return false;
    }
    m_currentIndex = index;
  } else if (m_currentIndex < 0) {
    m_currentIndex = 0;
  }
  CDialogSK* page = GetPage(m_currentIndex);
  if (page == nullptr || !page->HasWindow()) return false;
  page->ShowWindow(true);
  page->Invalidate();
  page->UpdateWindow();
  page->SetFocus();
  return true;
}

void CSubFormCollection::FocusCurrentPage() {
  CDialogSK* page = GetPage(m_currentIndex);
  if (page != nullptr && page->HasWindow()) page->SetFocus();
}
