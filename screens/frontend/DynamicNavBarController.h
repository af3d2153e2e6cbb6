#pragma once
// DynamicNavBarController: the controller of the navigation bar along the bottom of the menu pages.
// It copies the game database's button list the view parameter "NavBarButtonList" names into the
// bar's data view ("DynamicNavBarDataView"), marks the buttons that appeared as the bar grew as new,
// hands the buttons' responses on to the pages that listen to it, and shows, hides, enables or
// disables the bar on their messages ("NAVBAR_HIDE", "NAVBAR_SHOW", "NAVBAR_ENABLE",
// "NAVBAR_DISABLE"). Its "Visible" and "Enabled" are read by the bar's view as "Controller/...".
#include "flow/controllers/ViewController.h"

namespace KIV::Metadata {
class Class;
}

class DynamicNavBarController : public ViewController {
 public:
  static const ClassID& StaticClassId();  // "DynamicNavBarController"
  explicit DynamicNavBarController(const ViewControllerCreationArgs& args);
  ~DynamicNavBarController() override;
  const ClassID& GetClassID() const override { return StaticClassId(); }
  static KIV::Metadata::Class* GetMetadata();

  void OnEnter() override { Fill(); }
  void OnReenter() override { Fill(); }
  void OnAction(const ActionName& name, const KIV::GVariant& argument) override;
  void OnLayerMessage(const LayerMessage& message) override;

  // The bar's rows from the named button list; false (nothing written) without the parameter, the
  // bar's data view or the list.
  bool Fill();
  bool IsBarVisible() const { return m_bVisible; }
  bool IsBarEnabled() const { return m_bEnabled; }

 private:
  bool m_bVisible = true;
  bool m_bEnabled = true;
  bool m_bRegistered = false;
};
