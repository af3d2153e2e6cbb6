/*
 * Stretches five clip parts around a content label, and builds a three-box balloon on top of that.
 * Layout is the one place where sizes become scales and positions; setting content, setting a size
 * and binding a clip all end in it. The balloon runs Layout on its boxes when an item's text is
 * shown, when a label reports its init event and again on each frame, so the frames follow their
 * labels.
 */
#include "widgets/controls/Box.h"

#include "movieplayer/characters/ZL_ZCharacter.h"

namespace Widgets {

const ClassID& BoxClassId() {
  static const ClassID s_id("Box", &WidgetClassId());
  return s_id;
}
const ClassID& BalloonClassId() {
  static const ClassID s_id("Balloon", &WidgetClassId());
  return s_id;
}
const ClassID& Box::StaticClassId() { return BoxClassId(); }
const ClassID& Balloon::StaticClassId() { return BalloonClassId(); }

Box::Box(const char* name, View* ownerView) : Widget(name, ownerView) {
  static const char* const kNames[5] = {"MOV_left", "MOV_right", "MOV_top", "MOV_bottom", "MOV_Center"};
  for (int i = 0; i < 5; ++i) {
    m_parts[i] = std::make_unique<Widget>(kNames[i], ownerView);
    AddSubInterface(m_parts[i].get());
  }
}

void Box::SetContent(Label* label) {
  m_content = label;
  Layout();
}

void Box::SetWantedSize(float width, float height) {
  m_width = width;
  m_height = height;
  Layout();
}

bool Box::TakeChild(CZL_ZPlacedObj* object) {
  const bool taken = Widget::TakeChild(object);
  if (taken) Layout();
  return taken;
}

void Box::Layout() {
  // A content label with a clip replaces the wanted size on every pass, so SetWantedSize lasts
  // only while there is no such label.
  if (m_content != nullptr && m_content->GetPlacedObject() != nullptr) {
    ZRect bounds;
    m_content->GetBounds(&bounds);
    m_width = bounds.x1 - bounds.x0;
    m_height = bounds.y1 - bounds.y0;
  }
  Widget* center = m_parts[kCenter].get();
  if (center == nullptr || center->GetPlacedObject() == nullptr) return;
  // The centre's natural size: measured without the scale this layout gave it.
  const KIV::GVector2 old = center->GetScale();
  ZRect natural;
  center->GetBounds(&natural);
  // Bounds include the current scale: 200 wide at scale 2 gives a natural 100. Without this
  // division each pass would build on the last one.
  const float nw = old.x != 0.0f ? (natural.x1 - natural.x0) / old.x : 0.0f;
  const float nh = old.y != 0.0f ? (natural.y1 - natural.y0) / old.y : 0.0f;
  float w = m_width, h = m_height;
  if (m_growOnlyX && w < nw) w = nw;
  if (m_growOnlyY && h < nh) h = nh;
  // The initial size of -1 means none was asked for and leaves the scale at 1. With a natural
  // width of 100, a content of 250 gives 2.5, while 60 is first raised to 100 and gives 1.
  const float sx = m_width >= 0.0f && nw > 0.0f ? w / nw : 1.0f;
  const float sy = m_height >= 0.0f && nh > 0.0f ? h / nh : 1.0f;
  center->SetScale(sx, sy);
  if (m_parts[kTop] != nullptr) m_parts[kTop]->SetScale(sx, 1.0f);
  if (m_parts[kBottom] != nullptr) m_parts[kBottom]->SetScale(sx, 1.0f);
  const float left = natural.x0, top = natural.y0;
  const float right = left + nw * sx, bottom = top + nh * sy;
  for (int side : {kLeft, kRight}) {
    Widget* part = m_parts[side].get();
    if (part == nullptr || part->GetPlacedObject() == nullptr) continue;
    ZRect r;
    part->GetBounds(&r);
    const KIV::GVector2 s = part->GetScale();
    const float ph = s.y != 0.0f ? (r.y1 - r.y0) / s.y : 0.0f;
    // Side parts taller than the centre keep the extra height unstretched: with nh 100, ph 120 and
    // sy 2, capH is 20, the scale is 220 / 120 and the part starts 10 above the centre's top.
    const float capH = ph > nh ? ph - nh : 0.0f;
    part->SetScale(1.0f, ph > 0.0f ? (nh * sy + capH) / ph : 1.0f);
    part->SetPosition(KIV::GVector2{side == kLeft ? left - (r.x1 - r.x0) : right, top - capH / 2.0f});
  }
  if (m_parts[kTop] != nullptr) m_parts[kTop]->SetY(top);
  if (m_parts[kBottom] != nullptr) m_parts[kBottom]->SetY(bottom - nh);
}

Balloon::Balloon(const char* name, View* ownerView) : Widget(name, ownerView) {
  static const char* const kBoxes[3] = {"MOV_baloon_L", "MOV_baloon_C", "MOV_baloon_R"};
  for (int i = 0; i < 3; ++i) {
    m_boxes[i] = std::make_unique<Box>(kBoxes[i], ownerView);
    m_labels[i] = std::make_unique<Label>("TXT_baloon", ownerView);
    m_labels[i]->SetUncachedText(true);
    m_listeners[i].box = m_boxes[i].get();
    m_labels[i]->AddEventListener("EVENT_INIT", &m_listeners[i]);
    m_boxes[i]->AddSubInterface(m_labels[i].get());
    m_boxes[i]->SetContent(m_labels[i].get());
    AddSubInterface(m_boxes[i].get());
  }
  SetSide(1);
}

void Balloon::SetSide(int side) {
  m_side = side;
  // An index outside 0 to 2 hides all three boxes; SetText checks its alignment first and
  // otherwise keeps the current side.
  for (int i = 0; i < 3; ++i) m_boxes[i]->SetVisible(i == side);
}

void Balloon::SetText(const TextLib::TextEntry& text, int alignment) {
  m_text = text;
  if (alignment >= 0 && alignment < 3) SetSide(alignment);
  for (int i = 0; i < 3; ++i) m_labels[i]->SetTextEntry(text);
}

void Balloon::Show(int index, IBalloonItemSource* source) {
  TextLib::TextEntry text;
  if (source == nullptr || !source->GetItemText(index, text)) {
    SetVisible(false);
    return;
  }
  SetVisible(true);
  for (int i = 0; i < 3; ++i) {
    m_labels[i]->SetTextEntry(text);
    m_boxes[i]->Layout();
  }
}

void Balloon::OnFrame(float) {
  for (auto& box : m_boxes) box->Layout();
}

namespace {
// Start-up objects: the identifiers exist before the program runs.
[[maybe_unused]] const bool g_boxIdsBuilt = (BoxClassId(), BalloonClassId(), true);
}  // namespace

}  // namespace Widgets
