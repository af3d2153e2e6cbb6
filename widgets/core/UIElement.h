#pragma once
// UIElement: what every element of a screen (view, widget, plug-in) answers besides its model
// binding: its class, its children by name, id, index and class, its place in the element tree and
// its enabled state there.
#include "genericlib/CObjectId.h"
#include "genericlib/ClassID.h"
#include "kiv/core/GrowableArray.h"
#include "widgets/dataview/IModel.h"

namespace Widgets {

class UIElement : public DataView::IModelBinder {
 public:
  using ElementList = KIV::CGrowableArray<UIElement*>;

  virtual const ClassID& GetClassID() const = 0;
  // The element's own id (the hash of its name), the second entry of GetId.
  virtual const CObjectId& GetElementId() const = 0;
  // Adopts element; false when it was not kept (its caller then still owns it).
  virtual bool AddChild(UIElement* element) = 0;
  virtual UIElement* FindChildOfClass(const char* name, const ClassID& classId, bool recursive) = 0;
  virtual UIElement* GetChildOfClass(unsigned index, const ClassID& classId) = 0;
  virtual UIElement* FindChildById(const CObjectId& id, bool recursive) = 0;
  virtual UIElement* FindChild(const char* name, bool recursive) = 0;
  virtual UIElement* GetChild(unsigned index) = 0;
  virtual unsigned GetChildCountOfClass(const ClassID& classId) = 0;
  virtual unsigned GetChildCount() const = 0;
  virtual UIElement* GetUIParent() const = 0;
  virtual void SetUIParent(UIElement* parent) = 0;
  virtual const char* GetName() const = 0;
  virtual bool IsEnabledInHierarchy() const = 0;
  // Appends every descendant (each after its own descendants) and lets go of them.
  virtual void CollectDescendants(ElementList& list) = 0;

  bool IsA(const ClassID& classId) const { return GetClassID().IsA(classId); }
  static const ClassID& StaticClassId();
};

// Each segment of a "."-separated path is looked up, without recursion, in the element the previous
// one found; null at the first missing segment.
UIElement* FindByDottedPath(UIElement* from, const char* path);

const ClassID& UIElementClassId();
const ClassID& UIElementCommonClassId();
const ClassID& FastWidgetClassId();

}  // namespace Widgets
