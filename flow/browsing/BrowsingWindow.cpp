/*
 * Keeps three sorted index lists, the visible window and the buffers on either side, and turns
 * their changes into load and unload calls. MoveTo shifts the offset by whole steps until the
 * index is visible, rebuilds the lists and compares them with the old ones. The item count and
 * sizes must be set before the first move.
 */
#include "flow/browsing/BrowsingWindow.h"

#include <algorithm>

#include "widgets/IBrowserContentManagement.h"

namespace {

// Binary search: the list must be sorted, which BrowsingListInsert ensures.
bool BrowsingListHolds(const std::vector<KIV::uint32>& list, KIV::uint32 index) {
  return std::binary_search(list.begin(), list.end(), index);
}

// Sorted, without duplicates.
void BrowsingListInsert(std::vector<KIV::uint32>& list, KIV::uint32 index) {
  const auto at = std::lower_bound(list.begin(), list.end(), index);
  if (at == list.end() || *at != index) list.insert(at, index);
}

}  // namespace

BrowsingWindow::BrowsingWindow(IBrowserContentManagement* content) : m_pContent(content) { Reset(); }

void BrowsingWindow::Configure(KIV::uint32 windowSize, KIV::uint32 stepSize, KIV::uint32 backward,
                               KIV::uint32 forward) {
  m_windowSize = windowSize;
  m_stepSize = stepSize == 0 ? 1 : std::min(windowSize, stepSize);
  m_backwardBuffer = backward;
  m_forwardBuffer = forward;
  // The lists are dropped without any Unload, so items still loaded must be given back with
  // ReleaseAll beforehand.
  Reset();
}

void BrowsingWindow::Reset() {
  m_offset = 0;
  m_currentIndex = -1;
  m_window.clear();
  m_backward.clear();
  m_forward.clear();
  // Sizes come from page data: a huge one must not reserve the memory.
  constexpr KIV::uint32 kMostReserved = 256;
  m_window.reserve(std::min(m_windowSize, kMostReserved));
  m_backward.reserve(std::min(m_backwardBuffer, kMostReserved));
  m_forward.reserve(std::min(m_forwardBuffer, kMostReserved));
}

KIV::uint32 BrowsingWindow::Normalise(long long index) const {
  // An empty list has no last index to clamp to and no count to divide by. With 10 items, -3 and
  // 12 become 7 and 2 when circular, 0 and 9 when clamped.
  if (m_itemCount == 0) return 0;
  const long long count = m_itemCount;
  if (m_circular) {
    while (index < 0) index += count;
    return static_cast<KIV::uint32>(index % count);
  }
  return static_cast<KIV::uint32>(std::clamp(index, 0LL, count - 1));
}

bool BrowsingWindow::IsVisible(KIV::int32 index) const { return BrowsingListHolds(m_window, Normalise(index)); }

bool BrowsingWindow::IsValid() const {
  if (m_stepSize == 0 || m_windowSize == 0 || m_windowSize < m_stepSize) return false;
  return m_currentIndex == -1 || IsVisible(m_currentIndex);
}

// Past the item count the normalised values only repeat, so at most that many are computed.
void BrowsingWindow::ComputeWindow() {
  m_window.clear();
  // With 10 items, a window of 4 and offset 8, a circular list gives 0, 1, 8, 9 in sorted order,
  // and a clamped one just 8 and 9.
  for (KIV::uint32 i = 0; i < std::min(m_windowSize, m_itemCount); ++i) BrowsingListInsert(m_window, Normalise(static_cast<long long>(m_offset) + i));
}

void BrowsingWindow::ComputeBuffers() {
  m_backward.clear();
  m_forward.clear();
  const long long offset = m_offset;
  // Starts late when the buffer exceeds the item count, which keeps the indices nearest the
  // window: for a buffer of 8 and 5 items, i runs from 3 to 7, that is offset-5 to offset-1.
  for (KIV::uint32 i = m_backwardBuffer - std::min(m_backwardBuffer, m_itemCount); i < m_backwardBuffer; ++i) {
    BrowsingListInsert(m_backward, Normalise(offset - static_cast<long long>(m_backwardBuffer) + i));
  }
  for (KIV::uint32 i = 0; i < std::min(m_forwardBuffer, m_itemCount); ++i) {
    BrowsingListInsert(m_forward, Normalise(offset + m_windowSize + i));
  }
  // On a short or clamped list the three lists would overlap.
  const auto inWindow = [this](KIV::uint32 index) { return BrowsingListHolds(m_window, index); };
  // At offset 0 of a clamped list, each backward index becomes 0, which the window holds, so the
  // backward list ends up empty.
  m_backward.erase(std::remove_if(m_backward.begin(), m_backward.end(), inWindow), m_backward.end());
  m_forward.erase(std::remove_if(m_forward.begin(), m_forward.end(), inWindow), m_forward.end());
}

void BrowsingWindow::Request(KIV::uint32 index, bool loadFlag) {
  if (m_pContent != nullptr) m_pContent->Load(index, 1, loadFlag);
}

void BrowsingWindow::Release(KIV::uint32 index) {
  if (m_pContent != nullptr) m_pContent->Unload(index, 1);
}

// Requests what is in the new lists and was in none of the old ones (all of it without old lists).
void BrowsingWindow::RequestAll(const List* oldBackward, const List* oldForward, const List* oldWindow, bool loadFlag) {
  const auto isNew = [&](KIV::uint32 index) {
    // The three old lists are given together or not at all, so testing one pointer is enough.
    if (oldWindow == nullptr) return true;
    return !BrowsingListHolds(*oldBackward, index) && !BrowsingListHolds(*oldForward, index) &&
           !BrowsingListHolds(*oldWindow, index);
  };
  const auto window = [&] {
    for (KIV::uint32 index : m_window) {
      if (isNew(index)) Request(index, loadFlag);
    }
  };
  const auto buffers = [&] {
    for (KIV::uint32 index : m_backward) {
      // Buffer items are requested with true whatever the caller's flag; loadFlag applies to
      // window items alone.
      if (isNew(index)) Request(index, true);
    }
    for (KIV::uint32 index : m_forward) {
      if (isNew(index)) Request(index, true);
    }
  };
  if (m_windowBeforeBuffers) {
    window();
    buffers();
  } else {
    buffers();
    window();
  }
}

bool BrowsingWindow::MoveTo(KIV::int32 index, bool refresh, bool loadFlag) {
  if (!IsValid() || index < 0 || static_cast<KIV::uint32>(index) >= m_itemCount) return false;
  // The first move loads the lists around the present offset, even for a distant index. The
  // comparison further down then releases what the final lists no longer hold.
  if (m_currentIndex == -1) {
    m_currentIndex = 0;
    ComputeWindow();
    ComputeBuffers();
    RequestAll(nullptr, nullptr, nullptr, loadFlag);
  }
  m_currentIndex = index;
  if (!refresh && IsVisible(m_currentIndex)) return true;

  const List oldWindow = m_window;
  const List oldBackward = m_backward;
  const List oldForward = m_forward;
  const long long count = m_itemCount;
  const KIV::uint32 current = Normalise(m_currentIndex);
  // With a window of 4, a step of 2 and offset 0, index 9 is reached through offsets 2, 4 and 6. A
  // step no larger than the window cannot jump over the index, which is why IsValid demands it.
  // Windows passed on the way are not loaded, as only the final lists are compared.
  while (!BrowsingListHolds(m_window, current)) {
    long long offset = m_offset;
    offset += static_cast<long long>(current) < offset ? -static_cast<long long>(m_stepSize) : m_stepSize;
    if (m_circular) {
      while (offset < 0) offset += count;
      offset %= count;
    } else {
      offset = std::clamp(offset, 0LL, count - 1);
    }
    m_offset = static_cast<KIV::int32>(offset);
    ComputeWindow();
  }
  ComputeBuffers();

  const auto releases = [&] {
    for (const List* old : {&oldBackward, &oldForward, &oldWindow}) {
      for (KIV::uint32 item : *old) {
        // An item that merely changes list, say from the forward buffer to the window, is neither
        // released nor requested again.
        if (!BrowsingListHolds(m_backward, item) && !BrowsingListHolds(m_forward, item) &&
            !BrowsingListHolds(m_window, item)) {
          Release(item);
        }
      }
    }
  };
  // Loading first keeps old and new items in memory together for a while; releasing first avoids
  // that peak.
  if (m_releasesAfterLoads) {
    RequestAll(&oldBackward, &oldForward, &oldWindow, loadFlag);
    releases();
  } else {
    releases();
    RequestAll(&oldBackward, &oldForward, &oldWindow, loadFlag);
  }
  return true;
}

// The current index is kept, so after a move IsValid fails on the emptied window and MoveTo
// returns false until Reset.
void BrowsingWindow::ReleaseAll() {
  for (List* list : {&m_backward, &m_forward, &m_window}) {
    for (KIV::uint32 item : *list) Release(item);
    list->clear();
    list->shrink_to_fit();
  }
}
