#pragma once
// OL_FriendsListView: the friends page's view, a scrolling list of 50 entries over 15 row buttons
// ("BTN_Friend00" .. "BTN_Friend14"). No friends service exists here, so the entries are numbered
// placeholders: each row shows its number in "TXT_Player" and "TXT_Status" and alternates the ready
// images of "IMG_avatar", "ol_NOready" first. The list scrolls with up (inputs 0 and 6) and down (1
// and 7) once the movie reaches "FRM_NAV_EN".
#include "widgets/SmoothScroller.h"
#include "widgets/views/View.h"

class OL_FriendsListView : public Widgets::View, public Widgets::SmoothScroller::ISmoothScrollHandler {
 public:
  static const ClassID& StaticClassId();  // "OL_FriendsListView", parent View
  static constexpr int kRowButtons = 15;
  static constexpr int kEntries = 50;

  OL_FriendsListView(CZL_ZFlashFile* file, const char* name, Widgets::View* parent) : View(file, name, parent) {}
  const ClassID& GetClassID() const override { return StaticClassId(); }

  // Finds the row buttons and the empty-list widgets, and lends the buttons to the list.
  void Refresh() override;
  void Update(float dt) override;
  bool OnInputPressed(KIV::int32 input) override;
  bool OnInputReleased(KIV::int32 input) override;

  void FillItem(int item, Widgets::FastWidget* widget) override;
  void ItemReleased(int, Widgets::FastWidget*) override {}
  void RefreshItem(int item, Widgets::FastWidget* widget) override { FillItem(item, widget); }
  void CurrentItemChanged(int, Widgets::FastWidget*) override {}

  const Widgets::SmoothScroller& GetScroller() const { return m_Scroller; }
  bool IsNavigationEnabled() const { return m_bNavigation; }

 protected:
  void OnMovieFrameLabel(const char* label) override;

 private:
  // The list's direction of an input: -1 up, 1 down, 0 another input.
  static int DirectionOf(KIV::int32 input);

  Widgets::SmoothScroller m_Scroller;
  Widgets::FastWidget* m_pNoFriends = nullptr;
  Widgets::FastWidget* m_pNoFriendsText = nullptr;
  bool m_bNavigation = false;
};
