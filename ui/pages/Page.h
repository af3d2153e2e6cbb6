#pragma once
// UI::Page: one screen of the 2D page layer. A page holds a root widget tree, the input items run
// while it is enabled, its page behaviours and an optional embedded resource dictionary, all owned.
// Each frame an enabled page is updated, then (when visible) bound, placed by its Pivot, laid out and
// scaled so that its root maps onto Size in the units of the page transform.
#include "genericlib/CObjectId.h"
#include "genericlib/math/GMatrix.h"
#include "genericlib/math/GVector.h"
#include "kiv/core/GrowableArray.h"
#include "kiv/core/Types.h"
#include "kiv/meta/BasicTypes.h"

namespace KIV {
class CEngine;
namespace Metadata {
class Class;
}
}  // namespace KIV

namespace Input {
class InputItemContainer;
}

namespace UI {

class PageBehaviour;
class ResourceDictionary;
class Widget;

class Page {
 public:
  Page() = default;
  Page(const Page&) = delete;
  Page& operator=(const Page&) = delete;

  virtual const KIV::uint64& GetClassId() const;
  // Attaches the root's widget behaviours, then the page behaviours in order.
  virtual void Init(KIV::CEngine* engine);
  // Detaches and deletes the root and the behaviours, deletes the embedded dictionary.
  virtual void Shutdown();
  // Deletes what Shutdown has not (and the input items).
  virtual ~Page();
  virtual void Update(float frameTime);
  virtual void NotifyBehaviours(Page* page, KIV::int32 value);

  // Binding, placement, layout and scale of an enabled page; a disabled page keeps its last ones.
  void Prepare();
  // The page transform with the scale applied first.
  KIV::GMatrix GetMatrix() const;

  Widget* GetRoot() const { return m_pWidget; }
  ResourceDictionary* GetResources() const { return m_pResources; }
  KIV::CEngine* GetEngine() const { return m_pEngine; }
  const KIV::GVector3& GetScale() const { return m_Scale; }

  static KIV::Metadata::Class* GetMetadata();
  static const KIV::uint64& StaticClassId();

  CObjectId ID;
  KIV::GMatrix m_Transform = KIV::GMatrix::IDENTITY;  // placed by code, not read from files
  Widget* m_pWidget = nullptr;                          // key "Widget"
  Input::InputItemContainer* InputItems = nullptr;
  KIV::GVector3 Size{1.0f, 1.0f, 0.0f};
  KIV::GVector3 Pivot{0.0f, 0.0f, 0.0f};
  KIV::CGrowableArray<PageBehaviour*> Behaviours;
  KIV::GBool Visible = true;
  KIV::GBool Enabled = true;
  ResourceDictionary* m_pResources = nullptr;  // key "Resources"

 private:
  KIV::CEngine* m_pEngine = nullptr;
  KIV::GVector3 m_Scale{1.0f, 1.0f, 1.0f};
  bool m_bReportedNoRoot = false;
};

}  // namespace UI
