#pragma once
// OLMenuFSM: the menu machine of the online menus. It behaves as any menu machine; its own class
// lets the online pages and the factory tell it apart.
#include "flow/menu/MenuFSM.h"

class CFSMMachine;

class OLMenuFSM : public MenuFSM {
 public:
  static const ClassID s_ClassID;  // "OLMenuFSM", parent "MenuFSM"

  OLMenuFSM(const char* name, CMacroController* controller) : MenuFSM(name, controller) {}
  ~OLMenuFSM() override = default;
  const ClassID& GetClassID() const override { return s_ClassID; }
  void Update(float elapsed) override { MenuFSM::Update(elapsed); }

  // The factory's creator of the class.
  static MenuFSM* Create(const char* name, CMacroController* controller, CFSMMachine* owner);
};
