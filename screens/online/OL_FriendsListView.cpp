/*
 * Shows a long list through a small set of row buttons. Refresh collects the buttons that the
 * movie really has and hands them to the scroller together with this view as handler; the scroller
 * then works through FillItem to put an entry on a row. Input presses and releases only switch
 * scrolling on and off, and Update moves the list on each frame.
 */
#include "screens/online/OL_FriendsListView.h"

#include <cstdio>
#include <cstring>

#include "genericlib/text/TextEntry.h"
#include "kiv/core/LogContext.h"
#include "screens/online/OnlinePages.h"
#include "widgets/controls/Image.h"
#include "widgets/controls/Label.h"
#include "widgets/controls/OldButton.h"

const ClassID& OL_FriendsListView::StaticClassId() {
  static const ClassID s_id("OL_FriendsListView", &Widgets::ViewClassId());
  return s_id;
}

void OL_FriendsListView::Refresh() {
  View::Refresh();
  Widgets::FastWidget* buttons[kRowButtons] = {};
  int found = 0;
  // Buttons that are not found leave no gap in the array. If "BTN_Friend03" is absent,
  // "BTN_Friend04" takes slot 3 and found ends at 14, which is also the number of visible rows
  // given to the scroller.
  for (int i = 0; i < kRowButtons; ++i) {
    char name[32];
    std::snprintf(name, sizeof(name), "BTN_Friend%02d", i);
    if (auto* button = static_cast<Widgets::FastWidget*>(FindChildOfClass(name, Widgets::OldButton::StaticClassId(), true))) {
      buttons[found++] = button;
    }
  }
  m_pNoFriends = static_cast<Widgets::FastWidget*>(FindChild("MOV_NoFriends", true));
  // The list has a fixed number of entries and is never empty, so the empty-list notice is hidden.
  if (m_pNoFriends != nullptr) m_pNoFriends->SetVisible(false);
  m_pNoFriendsText = static_cast<Widgets::FastWidget*>(FindChildOfClass("TXT_NoFriends", Widgets::Label::StaticClassId(), true));
  Widgets::SmoothScroller::Settings settings;
  settings.visibleCount = found;
  m_Scroller.Setup(buttons, found, kEntries, settings, this, nullptr);
  OnlinePagesLog().Info("friends: %d entries over %d row(s)", kEntries, found);
}

// Also serves RefreshItem, so it must be repeatable on a row that already shows another entry: the
// state, texts and image are all set anew. A label or image the row does not have is skipped.
void OL_FriendsListView::FillItem(int item, Widgets::FastWidget* widget) {
  if (widget == nullptr || item < 0) return;
  widget->SetState("State_Default");
  for (const char* labelName : {"TXT_Player", "TXT_Status"}) {
    auto* label = static_cast<Widgets::Label*>(widget->FindChildOfClass(labelName, Widgets::Label::StaticClassId(), true));
    if (label == nullptr) continue;
    TextLib::TextEntry text = TextLib::TextEntry::FromKey("EMPTY_STRING", 0);
    // Items count from 0 but are shown from 1: item 0 reads 1 and item 49 reads 50.
    text.SetInt(item + 1, 0);
    label->SetTextEntry(text);
  }
  if (auto* avatar = static_cast<Widgets::Bitmap*>(widget->FindChildOfClass("IMG_avatar", Widgets::Bitmap::StaticClassId(), true))) {
    avatar->SetImageByName(item % 2 == 0 ? "ol_NOready" : "ol_ready");
    avatar->SetVisible(true);
  }
  if (auto* loading = static_cast<Widgets::FastWidget*>(widget->FindChild("MOV_Load", true))) {
    // Hidden and shown again: its animation starts over with the row's new entry.
    loading->SetVisible(false);
    loading->SetVisible(true);
  }
}

void OL_FriendsListView::Update(float dt) {
  View::Update(dt);
  m_Scroller.Update(dt);
}

int OL_FriendsListView::DirectionOf(KIV::int32 input) {
  if (input == 0 || input == 6) return -1;
  if (input == 1 || input == 7) return 1;
  return 0;
}

// A press starts scrolling and the matching release stops it, so both methods must map inputs
// through DirectionOf alike. Inputs without a direction go to the base view, which decides whether
// they are handled.
bool OL_FriendsListView::OnInputPressed(KIV::int32 input) {
  const int direction = DirectionOf(input);
  if (direction == 0) return View::OnInputPressed(input);
  if (direction < 0) {
    m_Scroller.ScrollBackward(true);
  } else {
    m_Scroller.ScrollForward(true);
  }
  return true;
}

bool OL_FriendsListView::OnInputReleased(KIV::int32 input) {
  const int direction = DirectionOf(input);
  if (direction == 0) return View::OnInputReleased(input);
  if (direction < 0) {
    m_Scroller.ScrollBackward(false);
  } else {
    m_Scroller.ScrollForward(false);
  }
  return true;
}

void OL_FriendsListView::OnMovieFrameLabel(const char* label) {
  View::OnMovieFrameLabel(label);
  // Comparing after the base call leaves the base its own handling of each label. The rows are
  // laid out again at this frame, before navigation is marked as enabled.
  if (label != nullptr && std::strcmp(label, "FRM_NAV_EN") == 0) {
    m_Scroller.Layout();
    m_bNavigation = true;
  }
}
