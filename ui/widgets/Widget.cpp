/*
 * Holds what widgets of every kind share: an id, the basic fields that Clone copies, and a list of
 * behaviours. Attach, update, page notice and detach calls are passed on to the behaviours in list
 * order, and the destructor deletes them. Derived classes can allocate their own type and hand it
 * to Clone here as the target, to have the common fields filled in.
 */
#include "ui/widgets/Widget.h"

#include <cstddef>

#include "genericlib/MemoryHelpers.h"
#include "genericlib/meta/DescribeClass.h"
#include "kiv/core/Hash.h"
#include "kiv/meta/Enum.h"
#include "ui/widgets/WidgetBehaviour.h"

namespace UI {

const KIV::uint64& Widget::StaticClassId() {
  static const KIV::uint64 s_id = KIV::Hash64("Widget");
  return s_id;
}
const KIV::uint64& Widget::GetClassId() const { return StaticClassId(); }

// The widget owns its behaviours, as kPropertyOwned in GetMetadata also states. One behaviour must
// not sit in two widgets, or it would be deleted twice.
Widget::~Widget() {
  for (WidgetBehaviour* behaviour : Behaviours) MemDelete(behaviour);
  Behaviours.Clear();
}

void Widget::AttachBehaviours() {
  for (WidgetBehaviour* behaviour : Behaviours) {
    // The list may hold null entries; this loop and the ones below pass over them.
    if (behaviour != nullptr) behaviour->Attach(this);
  }
}

void Widget::Update(float frameTime) {
  for (WidgetBehaviour* behaviour : Behaviours) {
    if (behaviour != nullptr) behaviour->Update(frameTime);
  }
}

void Widget::DetachBehaviours() {
  for (WidgetBehaviour* behaviour : Behaviours) {
    if (behaviour != nullptr) behaviour->Detach();
  }
}

// ID, Visible and Behaviours stay as the target has them. Copying the behaviour pointers would
// give each behaviour two owners. Null comes back only when no target was given and none could be
// allocated.
Widget* Widget::Clone(Widget* target) const {
  if (target == nullptr) target = MemNew<Widget>();
  if (target == nullptr) return nullptr;
  target->Position = Position;
  target->Size = Size;
  target->Color = Color;
  target->AcceptFocus = AcceptFocus;
  target->m_Anchor = m_Anchor;
  return target;
}

Widget* Widget::FindWidget(const CObjectId& id) { return ID == id ? this : nullptr; }

void Widget::NotifyBehaviours(Page* page, KIV::int32 value) {
  for (WidgetBehaviour* behaviour : Behaviours) {
    if (behaviour != nullptr) behaviour->OnPageNotify(page, value);
  }
}

const KIV::Metadata::Enum* GetEnumMetadata(Widget::Anchor) {
  static constexpr KIV::Metadata::XmlEnumItem kItems[] = {
      {"None", Widget::None},           {"TopLeft", Widget::TopLeft},       {"Top", Widget::Top},
      {"TopRight", Widget::TopRight},   {"Left", Widget::Left},             {"Right", Widget::Right},
      {"BottomLeft", Widget::BottomLeft}, {"Bottom", Widget::Bottom},       {"BottomRight", Widget::BottomRight},
      {"Center", Widget::Center},       {"Fill", Widget::Fill},
  };
  // The 11 must follow the number of entries in kItems.
  static const KIV::Metadata::Enum s_enum("UI::Widget::Anchor", kItems, 11);
  return &s_enum;
}

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"

KIV::Metadata::Class* Widget::GetMetadata() {
  using W = Widget;
  return DescribeClass<W, 9>({"Widget", nullptr, StaticClassId(), "ClassID"}, [](ClassProperties& p) {
    // Read through a virtual getter instead of an offset, so an object of a derived class reports
    // its own class id.
    p.AddGetter<GUInt64, W>("ClassID", &W::GetClassId);
    p.Add<CObjectId>("ID", offsetof(W, ID), sizeof(CObjectId));
    p.Add<GVector3>("Position", offsetof(W, Position), sizeof(GVector3));
    p.Add<GVector3>("Size", offsetof(W, Size), sizeof(GVector3));
    p.Add<GColor>("Color", offsetof(W, Color), sizeof(GColor));
    p.Add<GBool>("Visible", offsetof(W, Visible), sizeof(GBool));
    p.Add<GBool>("AcceptFocus", offsetof(W, AcceptFocus), sizeof(GBool));
    p.AddEnum<Widget::Anchor>("Anchor", offsetof(W, m_Anchor), sizeof(Widget::Anchor));
    p.AddArray<WidgetBehaviour*>("Behaviours", offsetof(W, Behaviours), sizeof(W::Behaviours))
        .SetFlag(KIV::Metadata::kPropertyOwned, true);
  });
}

#pragma GCC diagnostic pop

}  // namespace UI
