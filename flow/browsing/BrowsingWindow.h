#pragma once
// BrowsingWindow: which items of a long indexed list of heavy items stay loaded while the player
// browses it. A visible window of consecutive items follows the current index in fixed steps, with a
// backward buffer before it and a forward buffer after it; items leaving all three lists are released
// and items entering them are requested through the content manager, one index at a time.
//
// A plain record: its owner embeds it, sets the item count when its list changes (then Reset) and
// calls ReleaseAll when it goes.
#include <vector>

#include "kiv/core/Types.h"

class IBrowserContentManagement;

class BrowsingWindow {
 public:
  explicit BrowsingWindow(IBrowserContentManagement* content);

  // The step is 1 when s is 0, else at most the window's size. Back to the unconfigured state.
  void Configure(KIV::uint32 windowSize, KIV::uint32 stepSize, KIV::uint32 backward, KIV::uint32 forward);
  // Offset 0, no current index, empty lists; nothing is released.
  void Reset();
  void SetReleasesAfterLoads(bool value) { m_releasesAfterLoads = value; }
  void SetWindowBeforeBuffers(bool value) { m_windowBeforeBuffers = value; }
  void SetCircular(bool value) { m_circular = value; }
  void SetItemCount(KIV::uint32 count) { m_itemCount = count; }
  void SetContent(IBrowserContentManagement* content) { m_pContent = content; }

  bool IsVisible(KIV::int32 index) const;
  // False, with nothing requested or released, while the window is not valid or the index is not
  // below the item count.
  bool MoveTo(KIV::int32 index, bool refresh, bool loadFlag);
  // Releases the backward, forward and window items, in this order, and empties the lists.
  void ReleaseAll();

  KIV::uint32 GetWindowSize() const { return m_windowSize; }
  KIV::uint32 GetStepSize() const { return m_stepSize; }
  KIV::uint32 GetBackwardBuffer() const { return m_backwardBuffer; }
  KIV::uint32 GetForwardBuffer() const { return m_forwardBuffer; }
  KIV::uint32 GetItemCount() const { return m_itemCount; }
  KIV::int32 GetOffset() const { return m_offset; }
  KIV::int32 GetCurrentIndex() const { return m_currentIndex; }
  bool IsCircular() const { return m_circular; }
  bool ReleasesAfterLoads() const { return m_releasesAfterLoads; }
  bool WindowBeforeBuffers() const { return m_windowBeforeBuffers; }
  const std::vector<KIV::uint32>& GetWindow() const { return m_window; }
  const std::vector<KIV::uint32>& GetBackward() const { return m_backward; }
  const std::vector<KIV::uint32>& GetForward() const { return m_forward; }

 private:
  using List = std::vector<KIV::uint32>;
  KIV::uint32 Normalise(long long index) const;
  bool IsValid() const;
  void ComputeWindow();
  void ComputeBuffers();
  void RequestAll(const List* oldBackward, const List* oldForward, const List* oldWindow, bool loadFlag);
  void Request(KIV::uint32 index, bool loadFlag);
  void Release(KIV::uint32 index);

  IBrowserContentManagement* m_pContent;
  KIV::uint32 m_windowSize = 1;
  KIV::uint32 m_stepSize = 1;
  KIV::uint32 m_backwardBuffer = 0;
  KIV::uint32 m_forwardBuffer = 0;
  KIV::uint32 m_itemCount = 0;
  bool m_circular = false;
  bool m_releasesAfterLoads = false;
  bool m_windowBeforeBuffers = false;
  KIV::int32 m_offset = 0;
  KIV::int32 m_currentIndex = -1;
  List m_window;
  List m_backward;
  List m_forward;
};
