/*
 * Owns an ordered list of child widgets and passes updates, binding, layout, drawing and searches
 * down to them. Binding goes to the children first because their sizes feed the container's own;
 * layout places the children before they arrange theirs. Children are drawn in the container's
 * coordinates, through a matrix pushed for the duration of the loop.
 */
#include "ui/widgets/Container.h"

#include <cstddef>

#include "genericlib/MemoryHelpers.h"
#include "genericlib/math/GMatrix.h"
#include "genericlib/meta/DescribeClass.h"
#include "kiv/core/Hash.h"
#include "ui/render/MT_Renderer.h"
#include "ui/widgets/Layout.h"
#include "ui/widgets/Skin.h"

namespace UI {

const KIV::uint64& Container::StaticClassId() {
  static const KIV::uint64 s_id = KIV::Hash64("Container");
  return s_id;
}
const KIV::uint64& Container::GetClassId() const { return StaticClassId(); }

Container::~Container() {
  MemDelete(m_pLayout);
  m_pLayout = nullptr;
  DeleteChildren();
}

void Container::AddChild(Widget* widget) {
  // Ownership passes even when the list cannot grow: the widget is then deleted here, so the
  // caller must not delete it, nor rely on it still existing.
  if (widget != nullptr && !Children.PushBack(widget)) MemDelete(widget);
}

void Container::DeleteChildren() {
  for (int i = Children.Count() - 1; i >= 0; --i) MemDelete(Children[i]);
  Children.Clear();
}

Layout* Container::GetDefaultLayout() {
  static DefaultLayout s_layout;
  return &s_layout;
}

// The default layout is one static object shared by containers. It is never stored in m_pLayout,
// which the destructor deletes.
Layout* Container::GetLayout() const { return m_pLayout != nullptr ? m_pLayout : GetDefaultLayout(); }

void Container::AttachBehaviours() {
  Widget::AttachBehaviours();
  for (Widget* child : Children) {
    if (child != nullptr) child->AttachBehaviours();
  }
}

void Container::Update(float frameTime) {
  Widget::Update(frameTime);
  for (Widget* child : Children) {
    if (child != nullptr) child->Update(frameTime);
  }
}

void Container::DetachBehaviours() {
  Widget::DetachBehaviours();
  for (Widget* child : Children) {
    if (child != nullptr) child->DetachBehaviours();
  }
}

Widget* Container::Clone(Widget* target) const {
  if (target == nullptr) target = MemNew<Container>();
  if (target == nullptr) return nullptr;
  // A target that is no container only takes the widget fields.
  if (Container* copy = dynamic_cast<Container*>(target); copy != nullptr) {
    // The target owns its layout, so the old one is deleted before it is replaced. If this
    // container names no layout, the target keeps what it has.
    if (m_pLayout != nullptr) {
      MemDelete(copy->m_pLayout);
      copy->m_pLayout = m_pLayout->Clone();
    }
    for (Widget* child : Children) {
      // A null target lets each child create a widget of its own class through the virtual call.
      if (child != nullptr) copy->AddChild(child->Clone(nullptr));
    }
  }
  return Widget::Clone(target);
}

void Container::ApplyLayout() {
  GetLayout()->Apply(this);
  for (Widget* child : Children) {
    if (child != nullptr) child->ApplyLayout();
  }
}

void Container::Bind(const KIV::MetadataRegistryContext* context) {
  // Children go first because binding can change their size, as when a bitmap widget takes its
  // sprite's size.
  for (Widget* child : Children) {
    if (child != nullptr) child->Bind(context);
  }
  // The flag stays set, so later binds compute the size again although it is no longer zero; a
  // size given in the page is left alone.
  if (!DynamicSize && Size.x == 0.0f && Size.y == 0.0f && Size.z == 0.0f) DynamicSize = true;
  if (DynamicSize) Size = GetLayout()->ComputeSize(this);
}

void Container::Draw(MT_Renderer* renderer) {
  if (renderer == nullptr) return;
  // The translation sits in the fourth row. With the container at (100, 50), a child at (10, -5)
  // appears at (110, 45) before outer matrices apply. Each push needs its pop, so nothing may
  // return in between.
  KIV::GMatrix shift = KIV::GMatrix::IDENTITY;
  shift.m[3][0] = Position.x;
  shift.m[3][1] = Position.y;
  shift.m[3][2] = Position.z;
  renderer->PushMatrix(shift);
  Skin& skin = GameSkin::Instance();
  for (Widget* child : Children) {
    // Hiding a child hides its whole subtree, as its own Draw is never reached.
    if (child != nullptr && child->Visible) skin.DrawWidget(child, renderer);
  }
  renderer->PopMatrix();
}

// Searches depth first, starting with the container itself; where ids repeat, the first match in
// child order wins.
Widget* Container::FindWidget(const CObjectId& id) {
  if (ID == id) return this;
  for (Widget* child : Children) {
    Widget* found = child != nullptr ? child->FindWidget(id) : nullptr;
    if (found != nullptr) return found;
  }
  return nullptr;
}

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"

KIV::Metadata::Class* Container::GetMetadata() {
  using C = Container;
  return DescribeClass<C, 3>({"Container", Widget::GetMetadata(), StaticClassId(), "ClassID"}, [](ClassProperties& p) {
    // Children and layout are flagged as owned, in line with the destructor, which deletes both.
    p.AddArray<Widget*>("Widget", offsetof(C, Children), sizeof(C::Children)).SetFlag(KIV::Metadata::kPropertyOwned, true);
    p.Add<Layout*>("Layout", offsetof(C, m_pLayout), sizeof(void*)).SetFlag(KIV::Metadata::kPropertyOwned, true);
    p.Add<GBool>("DynamicSize", offsetof(C, DynamicSize), sizeof(GBool));
  });
}

#pragma GCC diagnostic pop

}  // namespace UI
