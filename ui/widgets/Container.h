#pragma once
// UI::Container: a widget holding child widgets (owned, in drawing and layout order) placed by its
// layout, the shared default layout when it names none. A container read with a zero size becomes
// dynamically sized at its first bind and then follows its children's extent.
#include "ui/widgets/Widget.h"

namespace UI {

class Layout;

class Container : public Widget {
 public:
  Container() = default;
  const KIV::uint64& GetClassId() const override;
  ~Container() override;
  void AttachBehaviours() override;
  void Update(float frameTime) override;
  void DetachBehaviours() override;
  Widget* Clone(Widget* target) const override;
  void ApplyLayout() override;
  void Bind(const KIV::MetadataRegistryContext* context) override;
  void Draw(MT_Renderer* renderer) override;
  Widget* FindWidget(const CObjectId& id) override;

  // Appends widget; the container takes ownership.
  void AddChild(Widget* widget);
  // Deletes the children from the last to the first.
  void DeleteChildren();

  Layout* GetLayout() const;
  static Layout* GetDefaultLayout();

  static KIV::Metadata::Class* GetMetadata();
  static const KIV::uint64& StaticClassId();

  KIV::CGrowableArray<Widget*> Children;  // key "Widget"
  Layout* m_pLayout = nullptr;            // key "Layout"
  KIV::GBool DynamicSize = false;
};

}  // namespace UI
