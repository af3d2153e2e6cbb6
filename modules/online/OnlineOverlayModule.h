#pragma once
// OnlineOverlayModule: owns the overlay that stays over the online pages and races (its controller,
// made by class name through the controller factory) for as long as the online menus' controller
// lives, and tells it whether the player races. The game ships no overlay page: the controller
// then has no layer of its own, and is told to refresh ("REFRESH") from its data views instead.
#include "modules/ModuleInterfaces.h"

class CMacroController;
class ViewController;

class OnlineOverlayModule : public IOnlineOverlayModule {
 public:
  static const ClassID s_ClassID;  // "OnlineOverlayModule", parent "IOnlineOverlayModuleModule"

  // The view's name and the controller's class; the owner is the controller's macro controller.
  OnlineOverlayModule(const char* viewName, const char* controllerClass, CMacroController* owner);
  ~OnlineOverlayModule() override;
  OnlineOverlayModule(const OnlineOverlayModule&) = delete;
  OnlineOverlayModule& operator=(const OnlineOverlayModule&) = delete;

  const ClassID& GetClassID() const override { return s_ClassID; }
  void SetInRace(bool inRace) override;
  // The overlay shows nothing of the value yet: it is kept for it.
  void SetValue(KIV::int32 value) override { m_iValue = value; }

  ViewController* GetController() const { return m_pController; }
  const char* GetViewName() const { return m_ViewName; }
  bool IsInRace() const { return m_bInRace; }
  KIV::int32 GetValue() const { return m_iValue; }

 private:
  char m_ViewName[64] = {};
  ViewController* m_pController = nullptr;  // owned
  bool m_bInRace = false;
  KIV::int32 m_iValue = 0;
};
