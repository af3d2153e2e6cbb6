#pragma once
// The options hub and the description panel of the options pages, and the registration of every
// options page controller.
//
// OptionsController: the hub. "CONFIRM_RESET_CAREER" asks the profile for a career reset and
// forgets the career lines the voice-over has already said; the menu script moves on by itself.
//
// OptionsContentController ("OptionContentDataView"): keeps the description panel in step with the
// focus. The list named by "FocusChangedEvent" moves the focus between options ("ContextIndex",
// with the first description, "DescriptionIndex" 0); the value list of an option with two or more
// descriptions ("OptionContent"[i]."OptionContentID") chooses the description shown. An empty
// "Image" takes the logo of the chosen category.
#include "kiv/core/GrowableArray.h"
#include "screens/common/PageContract.h"

class CFSMFactory;

class OptionsController : public ViewController {
 public:
  static const ClassID& StaticClassId();  // "OptionsController"

  explicit OptionsController(const ViewControllerCreationArgs& args) : ViewController(args) {}
  const ClassID& GetClassID() const override { return StaticClassId(); }
  void OnAction(const ActionName& name, const KIV::GVariant& argument) override;
};

class OptionsContentController : public ViewController {
 public:
  static const ClassID& StaticClassId();  // "OptionsContentController"

  explicit OptionsContentController(const ViewControllerCreationArgs& args);
  ~OptionsContentController() override;
  const ClassID& GetClassID() const override { return StaticClassId(); }
  void OnEnter() override;

  const KIV::CGrowableArray<CObjectId>& GetContentIds() const { return m_ContentIds; }
  bool IsSubscribed() const { return m_bSubscribed; }

 private:
  void OnListItemChanged(Widgets::ListEventParam& param);
  bool HasContent(const CObjectId& id) const;

  CObjectId m_FocusEvent{""};
  KIV::CGrowableArray<CObjectId> m_ContentIds;  // sorted, no duplicates
  Screens::ListHandler<OptionsContentController> m_ItemChanged;
  bool m_bSubscribed = false;
};

// The options hub and every options page under their class identifiers.
void RegisterOptionsPageControllers(CFSMFactory* factory);

namespace Widgets::Descriptors {
class CPageFactory;
}
// The options pages' own views (the controller page's), created by class name from page descriptors.
void RegisterOptionsViews(Widgets::Descriptors::CPageFactory* pages);
