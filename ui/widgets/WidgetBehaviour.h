#pragma once
// UI::WidgetBehaviour: the base of the behaviours a widget carries. The owner is set while attached
// (from page activation until the tree is deleted) and null otherwise.
#include "kiv/core/Types.h"

namespace KIV {
namespace Metadata {
class Class;
}
}  // namespace KIV

namespace UI {

class Page;
class Widget;

class WidgetBehaviour {
 public:
  WidgetBehaviour() = default;
  WidgetBehaviour(const WidgetBehaviour&) = delete;
  WidgetBehaviour& operator=(const WidgetBehaviour&) = delete;

  virtual const KIV::uint64& GetClassId() const;
  virtual ~WidgetBehaviour() = default;
  virtual void OnPageNotify(Page* /*page*/, KIV::int32 /*value*/) {}
  virtual void Attach(Widget* widget) { m_pWidget = widget; }
  virtual void Detach() { m_pWidget = nullptr; }
  virtual void Update(float /*frameTime*/) {}

  Widget* GetWidget() const { return m_pWidget; }

  static KIV::Metadata::Class* GetMetadata();
  static const KIV::uint64& StaticClassId();

 protected:
  Widget* m_pWidget = nullptr;
};

}  // namespace UI
