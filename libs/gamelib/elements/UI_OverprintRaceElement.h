#pragma once
// UI_OverprintRaceElement: shows a list of GUI elements while it is active (they are hidden from its
// set-up on) and can switch between the two screen channels of a GUI render section on every update
// step. The GUI layers are reached through the race's GUI access; without one nothing is shown.
#include "gamelib/elements/RaceElement.h"
#include "kiv/core/GrowableArray.h"
#include "kiv/meta/BasicTypes.h"

class UI_OverprintRaceElement : public RaceElement {
 public:
  class Config : public RaceElement::Config {
   public:
    const KIV::uint64& GetClassID() const override;
    RaceElement* CreateElement() const override;
    static const KIV::uint64& StaticClassID();
    static KIV::Metadata::Class* GetMetadata();

    // The screen channel (0 or 1) of the render section to set; negative: no screen switch.
    KIV::int32 HideScreen = -1;
  };

  // A "HideScreen" above 1 would name a channel that does not exist: refused, with an error, and the
  // screen switch stays off.
  void Init(RaceElement::Config* config, Settings* settings, CAbsRace* race) override;
  // The first set-up collects the GUI elements and hides them.
  void Setup(CAbsRace* race) override;
  // The collected elements leave the GUI layers and the collection is forgotten.
  int Release(CAbsRace* race) override;
  void Activate(void* context) override;
  // The screen switch: 1 into channel "HideScreen", 0 into the other.
  int Update(const StepInfo* step) override;
  int Deactivate(void* context) override;

  int GetElementCount() const { return m_iCount; }
  const KIV::CGrowableArray<CObjectId>& GetElementIds() const { return m_Ids; }
  bool HasScreenSwitch() const { return m_bScreenSwitch; }

 private:
  void ShowElements(bool shown);

  int m_iCount = 0;
  KIV::CGrowableArray<CObjectId> m_Ids;
  bool m_bScreenSwitch = false;
};
