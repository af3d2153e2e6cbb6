/*
 * Scrolls by moving item positions and lending a limited set of widgets to the items near the
 * visible part. Setup comes first, then Layout measures the spacing, and Update runs each frame,
 * turning the requested direction into a speed and a distance that Move applies. The current index
 * changes when a step starts, the settled index when it ends, and the live window follows the
 * settled one. A widget is in either the active or the free list, and items point at the active
 * ones.
 */
#include "widgets/SmoothScroller.h"

#include <algorithm>
#include <cmath>

#include "movieplayer/characters/ZL_ZCharacter.h"
#include "movieplayer/display/ZL_ZPlacedObj.h"
#include "widgets/core/FastWidget.h"

namespace Widgets {

// The clip's own offset, read from the translation row of its matrix. Layout adds it to a widget's
// position and Move subtracts it again, so clips with different offsets still line up: an item at
// 100 with a clip origin of 20 sets the widget to 80.
KIV::GVector2 SmoothScroller::ClipOrigin(const FastWidget* widget) {
  const CZL_ZPlacedObj* clip = widget != nullptr ? widget->GetPlacedObject() : nullptr;
  if (clip == nullptr) return KIV::GVector2{0.0f, 0.0f};
  const KIV::GMatrix& local = clip->GetLocalMatrix();
  return KIV::GVector2{local.m[3][0], local.m[3][1]};
}

void SmoothScroller::Highlight(FastWidget* widget, bool on) const {
  if (!m_settings.highlightMode || widget == nullptr) return;
  widget->SetNavFlag(on ? 1 : 0);
}

// Taken from the front while ReleaseWidget adds at the back, so the widget free the longest goes
// first. With an empty pool the item stays without a widget, and the next Move tries again.
FastWidget* SmoothScroller::AcquireWidget() {
  if (m_free.empty()) return nullptr;
  FastWidget* widget = m_free.front();
  m_free.erase(m_free.begin());
  widget->SetVisible(true);
  m_active.push_back(widget);
  return widget;
}

// A widget that is not active is ignored, which keeps it from entering the free list twice. The
// item's own pointer is left for the caller to clear.
void SmoothScroller::ReleaseWidget(FastWidget* widget) {
  auto it = std::find(m_active.begin(), m_active.end(), widget);
  if (it == m_active.end()) return;
  m_active.erase(it);
  widget->SetVisible(false);
  Highlight(widget, false);
  m_free.push_back(widget);
}

FastWidget* SmoothScroller::GetItemWidget(int index) const {
  if (index < 0 || index >= static_cast<int>(m_items.size())) return nullptr;
  return m_items[static_cast<size_t>(index)].widget;
}

KIV::GVector2 SmoothScroller::GetItemPosition(int index) const {
  if (index < 0 || index >= static_cast<int>(m_items.size())) return KIV::GVector2{0.0f, 0.0f};
  const Item& item = m_items[static_cast<size_t>(index)];
  return KIV::GVector2{item.x, item.y};
}

bool SmoothScroller::IsValidIndex(int index) const {
  if (index < 0) return false;
  if (m_settings.highlightMode) return index < m_count;
  // Without highlight mode the index is the first visible item, so the last page bounds it: with
  // 10 items and 4 visible, 6 is the last valid index, since 6 + 4 - 1 = 9. In highlight mode it
  // would be 9.
  return index + m_visibleInUse - 1 < m_count;
}

void SmoothScroller::Setup(FastWidget* const* widgets, int widgetCount, int itemCount, const Settings& settings,
                           ISmoothScrollHandler* handler, ICompanion* companion) {
  m_settings = settings;
  m_pHandler = handler;
  m_pCompanion = companion;
  m_count = std::max(0, itemCount);
  m_current = m_count > 0 ? 0 : -1;
  m_settled = 0;
  m_target = std::max(0, m_current);
  m_visibleInUse = settings.visibleCount;
  m_moving = false;
  m_direction = m_requested = 0;
  m_speed = m_accelerationUsed = 0.0f;
  m_stepPosition = m_scrollOffset = 0.0f;
  m_items.assign(static_cast<size_t>(m_count), Item());
  m_active.clear();
  m_free.clear();
  if (widgets == nullptr) widgetCount = 0;
  m_pFirstReference = widgetCount > 0 ? widgets[0] : nullptr;
  m_pSecondReference = widgetCount > 1 ? widgets[1] : m_pFirstReference;
  // With 3 visible, 10 items and 6 widgets, the first 3 widgets go to items 0 to 2 and the others
  // wait hidden. Items in the margin after the visible part get theirs on the first Move.
  const int lent = std::max(0, std::min(settings.visibleCount, m_count));
  for (int i = 0; i < widgetCount; ++i) {
    FastWidget* widget = widgets[i];
    if (widget == nullptr) continue;
    // The active count doubles as the item index, so a null entry among the widgets leaves no gap
    // in the items.
    if (static_cast<int>(m_active.size()) < lent) {
      m_items[m_active.size()].widget = widget;
      m_active.push_back(widget);
    } else {
      m_free.push_back(widget);
      widget->SetVisible(false);
    }
    Highlight(widget, false);
  }
  if (m_current >= 0) {
    Highlight(CurrentWidget(), true);
    if (m_pHandler != nullptr) m_pHandler->CurrentItemChanged(m_current, CurrentWidget());
  }
  if (m_pHandler != nullptr)
    for (size_t i = 0; i < m_active.size(); ++i) m_pHandler->FillItem(static_cast<int>(i), m_active[i]);
}

// Measures where the reference widgets stand at the time of the call: at 100 and 140 they give a
// spacing of 40 and put item i at 100 + 40 * i. With a single widget both references are the same
// and the spacing is 0.
void SmoothScroller::Layout() {
  if (m_pFirstReference == nullptr) return;
  const KIV::GVector2 o1 = ClipOrigin(m_pFirstReference), o2 = ClipOrigin(m_pSecondReference);
  const KIV::GVector2 q1 = m_pFirstReference->GetPosition(), q2 = m_pSecondReference->GetPosition();
  const float x1 = o1.x + q1.x, y1 = o1.y + q1.y, x2 = o2.x + q2.x, y2 = o2.y + q2.y;
  ZRect bounds;
  m_pFirstReference->GetBounds(&bounds);
  if (m_settings.orientation == 1) {
    m_extent = bounds.y1 - bounds.y0;
    m_spacing = std::fabs(y2 - y1);
  } else {
    m_extent = bounds.x1 - bounds.x0;
    m_spacing = std::fabs(x2 - x1);
  }
  m_spacingCurrent = m_spacing;
  m_windowStart = x1 - m_extent / 2.0f;
  m_originX = x1;
  m_originY = y1;
  m_windowEnd = static_cast<float>(m_settings.visibleCount) * m_spacing + x1 + m_extent / 2.0f;
  LayoutItems();
  // Until the first Layout, Move lends widgets but leaves their positions alone, as there is no
  // measured origin yet.
  m_placeWidgets = true;
  Move(0.0f, true);
  RefreshItems();
}

void SmoothScroller::LayoutItems() {
  float sum = 0.0f;
  for (int i = 0; i < static_cast<int>(m_items.size()); ++i) {
    Item& item = m_items[static_cast<size_t>(i)];
    // An orientation other than 0 or 1 lets both coordinates grow, which places the items on a
    // diagonal.
    item.x = m_originX + (m_settings.orientation == 1 ? 0.0f : sum);
    item.y = m_originY + (m_settings.orientation == 0 ? 0.0f : sum);
    sum += (i == m_current || i == m_current + 1) ? m_spacingCurrent : m_spacing;
  }
}

void SmoothScroller::RefreshItems() {
  if (m_pHandler == nullptr) return;
  for (int i = 0; i < static_cast<int>(m_items.size()); ++i)
    if (FastWidget* widget = m_items[static_cast<size_t>(i)].widget) m_pHandler->RefreshItem(i, widget);
}

void SmoothScroller::SetItemCount(int count) {
  count = std::max(0, count);
  // An unchanged count leaves a running motion alone and just has the handler refresh the widgets.
  if (count == m_count) {
    Move(0.0f, false);
    RefreshItems();
    return;
  }
  const int before = m_current;
  // The highlight goes off before the index changes, while CurrentWidget still finds the old
  // widget. Going from 10 items to 5 with item 9 current makes item 4 current.
  if (m_current >= count) {
    Highlight(CurrentWidget(), false);
    m_current = count - 1;
  }
  if (m_current == -1 && count > 0) m_current = 0;
  if (count == 0) m_current = -1;
  if (m_current != before) Highlight(GetItemWidget(m_current), true);
  m_target = m_settled = m_current;
  // Items past the new end hand back their widgets before the resize drops their records,
  // otherwise those widgets would stay on the active list with no item pointing at them.
  for (int i = count; i < static_cast<int>(m_items.size()); ++i) {
    Item& item = m_items[static_cast<size_t>(i)];
    if (item.widget == nullptr) continue;
    if (m_pHandler != nullptr) m_pHandler->ItemReleased(i, item.widget);
    ReleaseWidget(item.widget);
    item.widget = nullptr;
  }
  m_count = count;
  m_items.resize(static_cast<size_t>(count));
  if (m_current < 0) {
    // Nothing to stand on: the motion ends here.
    m_settled = 0;
    m_moving = false;
    m_direction = m_requested = 0;
    m_speed = m_accelerationUsed = m_stepPosition = 0.0f;
  }
  Move(0.0f, true);
  RefreshItems();
  if (m_pHandler != nullptr && CurrentWidget() != nullptr) m_pHandler->CurrentItemChanged(m_current, CurrentWidget());
}

// Records the wish; the motion itself starts in Update. A press at the start of the list is
// ignored, while a release is accepted anywhere.
void SmoothScroller::ScrollBackward(bool pressed) {
  if (pressed && m_current <= 0) return;
  m_requested = pressed ? -1 : 0;
}

void SmoothScroller::ScrollForward(bool pressed) {
  if (pressed && (m_current < 0 || !IsValidIndex(m_current + 1))) return;
  m_requested = pressed ? 1 : 0;
}

void SmoothScroller::Update(float frameTime) {
  if (m_pCompanion != nullptr) m_pCompanion->Update(frameTime);
  if ((m_direction == 0 && m_requested == 0 && m_target == m_current) || m_current < 0) return;

  // The target: a request taken at rest, or one against the motion.
  if ((!m_moving || (m_requested != 0 && m_requested != m_direction)) && m_requested != 0 &&
      IsValidIndex(m_current + m_requested))
    m_target = m_current + m_requested;

  // Set when the current item changes in this frame, so that the highlight and the handler's call
  // can wait until Move has lent the widgets.
  bool started = false;
  if (m_target != m_current) {
    const int oldDirection = m_direction;
    m_direction = m_target > m_current ? 1 : -1;
    if (!m_moving || (oldDirection != 0 && oldDirection != m_direction)) {
      Highlight(CurrentWidget(), false);
      // The current index moves on as the step begins, also when the direction turns in mid-step;
      // the settled index waits for the end.
      m_current += m_direction;
      m_moving = true;
      started = true;
    }
  }
  // A request that could not be taken leaves nothing to move.
  if (m_direction == 0) return;

  // Items slide against the scroll direction: going forward gives s = -1 and lowers their
  // coordinates.
  const int s = -m_direction;
  m_accelerationUsed = m_acceleration;
  m_speed = static_cast<float>(static_cast<double>(m_speed) +
                               static_cast<double>(m_acceleration) * s * static_cast<double>(frameTime));
  // The clamp keeps the sign and gives a start from rest the minimum speed at once. With the
  // default values a first forward frame of 0.016 s reaches -8, which becomes -300 and moves the
  // items by -4.8.
  if (s < 0)
    m_speed = std::clamp(m_speed, -m_maxSpeed, -m_minSpeed);
  else
    m_speed = std::clamp(m_speed, m_minSpeed, m_maxSpeed);

  float d = static_cast<float>(static_cast<double>(m_speed) * static_cast<double>(frameTime));
  // A long frame moves the list by one spacing at most, so it cannot skip an item.
  if (std::fabs(d) > m_spacing) d = m_spacing * static_cast<float>(s);
  m_stepPosition += d;
  m_scrollOffset += d;
  const bool reached = std::fabs(m_stepPosition) > m_spacing;

  // A request held at either end is dropped before the step's end is handled, so the list stops
  // there and does not step past the last valid index. Scrolling again needs a new press.
  if ((m_requested == -1 && m_current == 0) || (m_requested == 1 && !IsValidIndex(m_current + 1))) m_requested = 0;

  bool snap = false;
  if (reached) {
    m_settled = m_current;
    // While the input is held the next step follows on directly, keeping its speed and without a
    // snap. Otherwise the offset is set to its exact value, -120 for item 3 at a spacing of 40,
    // which removes the overshoot and rounding.
    if (m_requested != 0) {
      Highlight(CurrentWidget(), false);
      m_current += m_requested;
      m_target += m_requested;
      started = true;
    } else {
      m_scrollOffset = -m_spacing * static_cast<float>(m_current);
      snap = true;
    }
  }
  // Comes after the settled index was updated, because the live window and the snapped positions
  // are worked out from it.
  Move(d, snap);

  if (reached) {
    const float before = m_stepPosition;
    // The overshoot carries into the next step so that held scrolling stays even: at a spacing of
    // 40, -43 becomes -3.
    if (m_stepPosition < 0.0f) {
      m_stepPosition += m_spacing;
      if (m_stepPosition <= -m_spacing) m_stepPosition = 0.0f;
    } else if (m_stepPosition > 0.0f) {
      m_stepPosition -= m_spacing;
      if (m_stepPosition > m_spacing) m_stepPosition = 0.0f;
    }
    // No further step follows, so the motion state is cleared and the next one starts from rest.
    if (m_requested == 0 && before != 0.0f) {
      m_speed = 0.0f;
      m_accelerationUsed = 0.0f;
      m_direction = 0;
      m_moving = false;
      m_visibleInUse = m_settings.visibleCount;
      m_stepPosition = 0.0f;
    }
  }
  if (started) {
    Highlight(CurrentWidget(), true);
    if (m_pHandler != nullptr) m_pHandler->CurrentItemChanged(m_current, CurrentWidget());
  }
  // Told last, so a handler that asks IsMoving or GetSettledIndex sees the state after the step.
  if (reached && m_pHandler != nullptr) m_pHandler->StepEnded();
}

void SmoothScroller::Move(float d, bool snap) {
  // Snapping puts the settled item on the origin and the others around it: with origin 100,
  // spacing 40 and item 2 settled, item 0 goes to 20 and item 3 to 140.
  float c = -static_cast<float>(m_settled) * m_spacing;
  const int liveFirst = m_settled - m_settings.keptBefore;
  // The end is exclusive: settled on 5 with 4 visible and 1 kept on either side, items 4 to 9 are
  // live. A window reaching past the list matches no extra items.
  const int liveEnd = m_settled + m_visibleInUse + m_settings.keptAfter;
  // Widgets go back to the pool before any is lent, so a window that slides by one item reuses the
  // widget of the item it left.
  for (int i = 0; i < static_cast<int>(m_items.size()); ++i) {
    Item& item = m_items[static_cast<size_t>(i)];
    item.y += d;
    if (snap) {
      item.y = m_originY + c;
      c += (i == m_current || i == m_current - 1) ? m_spacingCurrent : m_spacing;
    }
    const bool live = i >= liveFirst && i < liveEnd;
    if (item.widget != nullptr && !live) {
      FastWidget* widget = item.widget;
      // The handler hears of it while the widget is still visible and tied to the item, so it can
      // clean up what FillItem put there.
      if (m_pHandler != nullptr) m_pHandler->ItemReleased(i, widget);
      ReleaseWidget(widget);
      item.widget = nullptr;
    }
  }
  for (int i = 0; i < static_cast<int>(m_items.size()); ++i) {
    Item& item = m_items[static_cast<size_t>(i)];
    const bool live = i >= liveFirst && i < liveEnd;
    if (live && item.widget == nullptr) {
      item.widget = AcquireWidget();
      if (item.widget != nullptr) {
        // The current item may have been announced while it had no widget, so it is announced
        // again once it receives one, before being filled.
        if (i == m_current) {
          Highlight(item.widget, true);
          if (m_pHandler != nullptr) m_pHandler->CurrentItemChanged(i, item.widget);
        }
        if (m_pHandler != nullptr) m_pHandler->FillItem(i, item.widget);
      }
    }
    if (item.widget != nullptr && m_placeWidgets) {
      const KIV::GVector2 origin = ClipOrigin(item.widget);
      item.widget->SetPosition(KIV::GVector2{item.x - origin.x, item.y - origin.y});
    }
  }
}

}  // namespace Widgets
