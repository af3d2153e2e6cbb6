#pragma once
// SmoothScroller: scrolls a long list of items through a few widgets with eased, accelerated motion.
// The items lie at a fixed spacing along the list; a pool of widgets is lent to the items inside a
// live window around the visible part, and a handler fills a widget when its item receives one,
// hears when an item gives its widget back, and is told when the current item changes and when a
// step of motion ends. The owner forwards its up and down input and calls Update every frame; it
// owns the widgets.
#include <vector>

#include "genericlib/math/GVector.h"

namespace Widgets {

class FastWidget;

class SmoothScroller {
 public:
  class ISmoothScrollHandler {
   public:
    virtual ~ISmoothScrollHandler() = default;
    virtual void FillItem(int item, FastWidget* widget) = 0;
    virtual void ItemReleased(int item, FastWidget* widget) = 0;
    virtual void RefreshItem(int item, FastWidget* widget) = 0;
    virtual void CurrentItemChanged(int item, FastWidget* widget) = 0;
    // A step of motion ended (the list stands on an item or goes on to the next).
    virtual void StepEnded() {}
  };
  // Something the owner wants updated with the scroller, before it.
  class ICompanion {
   public:
    virtual ~ICompanion() = default;
    virtual void Update(float frameTime) = 0;
  };
  struct Settings {
    int visibleCount = 0;
    int keptBefore = 1;  // items holding a widget before the visible part
    int keptAfter = 1;   // and after it
    int orientation = 1;  // 1 vertical, 0 horizontal, anything else both axes
    bool highlightMode = false;
  };

  SmoothScroller() = default;
  virtual ~SmoothScroller() = default;
  SmoothScroller(const SmoothScroller&) = delete;
  SmoothScroller& operator=(const SmoothScroller&) = delete;

  virtual void Update(float frameTime);
  // The widget set (the first two are the layout references), the item count, the settings, the
  // handler and the companion (both optional). The first widgets go to the first items.
  virtual void Setup(FastWidget* const* widgets, int widgetCount, int itemCount, const Settings& settings,
                     ISmoothScrollHandler* handler, ICompanion* companion);
  // Reads the spacing and the origin from the two reference widgets (the owner calls it once its
  // movie stands on its navigation frame), places the items and their widgets.
  void Layout();
  void LayoutItems();
  void SetItemCount(int count);
  // Input: held scrolls on, released lets the current step end on an item.
  void ScrollBackward(bool pressed);
  void ScrollForward(bool pressed);
  bool IsValidIndex(int index) const;
  FastWidget* GetItemWidget(int index) const;
  void RefreshItems();
  // Moves every item by d along the list; with snap the items stand on their places around the
  // settled item. Widgets are lent and taken back to match the live window.
  void Move(float d, bool snap);

  int GetCurrentIndex() const { return m_current; }
  int GetTargetIndex() const { return m_target; }
  int GetSettledIndex() const { return m_settled; }
  int GetItemCount() const { return m_count; }
  bool IsMoving() const { return m_moving; }
  float GetSpeed() const { return m_speed; }
  float GetSpacing() const { return m_spacing; }
  float GetScrollOffset() const { return m_scrollOffset; }
  KIV::GVector2 GetItemPosition(int index) const;
  int GetActiveWidgetCount() const { return static_cast<int>(m_active.size()); }
  int GetFreeWidgetCount() const { return static_cast<int>(m_free.size()); }
  void SetAcceleration(float a) { m_acceleration = a; }
  void SetSpeedRange(float minimum, float maximum) {
    m_minSpeed = minimum;
    m_maxSpeed = maximum;
  }

 private:
  struct Item {
    float x = 0.0f;
    float y = 0.0f;
    FastWidget* widget = nullptr;
  };
  void Highlight(FastWidget* widget, bool on) const;
  FastWidget* AcquireWidget();
  void ReleaseWidget(FastWidget* widget);
  static KIV::GVector2 ClipOrigin(const FastWidget* widget);
  FastWidget* CurrentWidget() const { return GetItemWidget(m_current); }

  ICompanion* m_pCompanion = nullptr;
  ISmoothScrollHandler* m_pHandler = nullptr;
  std::vector<FastWidget*> m_active;
  std::vector<FastWidget*> m_free;
  std::vector<Item> m_items;
  int m_settled = 0;
  int m_visibleInUse = 0;
  int m_target = 0;
  int m_current = -1;
  int m_count = 0;
  bool m_moving = false;
  bool m_placeWidgets = false;
  float m_stepPosition = 0.0f;
  float m_scrollOffset = 0.0f;
  int m_direction = 0;
  int m_requested = 0;
  float m_speed = 0.0f;
  float m_accelerationUsed = 0.0f;
  Settings m_settings;
  float m_extent = 0.0f;
  float m_spacing = 0.0f;
  float m_spacingCurrent = 0.0f;
  float m_acceleration = 500.0f;
  float m_maxSpeed = 1000.0f;
  float m_minSpeed = 300.0f;
  float m_windowStart = 0.0f;
  float m_windowEnd = 0.0f;
  float m_originX = 0.0f;
  float m_originY = 0.0f;
  FastWidget* m_pFirstReference = nullptr;
  FastWidget* m_pSecondReference = nullptr;
};

}  // namespace Widgets
