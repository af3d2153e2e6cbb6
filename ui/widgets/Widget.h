#pragma once
// UI::Widget: the base of the 2D page layer's widget trees. A widget covers x from Position.x to
// Position.x + Size.x and y from Position.y - Size.y up to Position.y (the vertical axis points up);
// a child's position is relative to its container. Per frame a tree is updated, bound against the
// metadata registry, laid out and drawn, in that order. Widgets own their behaviours.
#include "kiv/core/GrowableArray.h"
#include "kiv/core/Types.h"
#include "kiv/meta/BasicTypes.h"
#include "genericlib/math/GColor.h"
#include "genericlib/math/GVector.h"
#include "kiv/core/ObjectId.h"

namespace KIV {
class MetadataRegistryContext;
namespace Metadata {
class Class;
class Enum;
}  // namespace Metadata
}  // namespace KIV

namespace UI {

class MT_Renderer;
class Page;
class WidgetBehaviour;

class Widget {
 public:
  enum Anchor : KIV::int32 {
    None = 0,
    TopLeft,
    Top,
    TopRight,
    Left,
    Right,
    BottomLeft,
    Bottom,
    BottomRight,
    Center,
    Fill,
  };

  Widget() = default;
  Widget(const Widget&) = delete;
  Widget& operator=(const Widget&) = delete;

  // KIV::Hash64 of the reflected class name, computed once per class.
  virtual const KIV::uint64& GetClassId() const;
  virtual ~Widget();
  virtual void AttachBehaviours();
  virtual void Update(float frameTime);
  virtual void DetachBehaviours();
  // Copies this widget's layout fields into target (a new widget of this class when null) and returns
  // it; the identifier, visibility and behaviours are not copied.
  virtual Widget* Clone(Widget* target) const;
  virtual void ApplyLayout() {}
  virtual void Bind(const KIV::MetadataRegistryContext* /*context*/) {}
  virtual void Draw(MT_Renderer* /*renderer*/) {}
  virtual Widget* FindWidget(const CObjectId& id);

  // Passes a page notification to this widget's own behaviours (children are not visited).
  void NotifyBehaviours(Page* page, KIV::int32 value);

  void SetPosition(const KIV::GVector3& position) { Position = position; }
  const KIV::GVector3& GetPosition() const { return Position; }
  void SetSize(const KIV::GVector3& size) { Size = size; }
  const KIV::GVector3& GetSize() const { return Size; }
  void SetColor(const KIV::GColor& color) { Color = color; }
  const KIV::GColor& GetColor() const { return Color; }
  void SetVisible(bool visible) { Visible = visible; }
  bool IsVisible() const { return Visible; }

  static KIV::Metadata::Class* GetMetadata();
  static const KIV::uint64& StaticClassId();

  CObjectId ID;
  KIV::GVector3 Position{0.0f, 0.0f, 0.0f};
  KIV::GVector3 Size{0.0f, 0.0f, 0.0f};
  KIV::GColor Color{255, 255, 255, 255};
  KIV::GBool Visible = true;
  KIV::GBool AcceptFocus = false;
  Anchor m_Anchor = None;  // key "Anchor"
  KIV::CGrowableArray<WidgetBehaviour*> Behaviours;
};

const KIV::Metadata::Enum* GetEnumMetadata(Widget::Anchor);

}  // namespace UI
