#pragma once
// StandingsBehaviour: the finish list. From the winner's end of lap on, each rider whose position is
// the next free row fills it (state by finish, kind and place; position and rider name) and the
// movie is told which row is done; the player's finish of the race, or "STANDING_FINISHED", empties
// the list again.
#include "gamelib/AbsRace/AbsRace.h"
#include "genericlib/events/RegistryMethodHandler.h"
#include "kiv/core/TString.h"
#include "widgets/behaviours/Behaviour.h"

class CPropertiesRegister;

namespace Widgets {

const ClassID& StandingsBehaviourClassId();

class StandingsBehaviour : public TBehaviour<FastWidget> {
 public:
  using Text = KIV::TString<char>;

  // Subscribes at once: the page gives its behaviours no start call.
  StandingsBehaviour(const char* name, View* ownerView);
  ~StandingsBehaviour() override;

  static const ClassID& StaticClassId() { return StandingsBehaviourClassId(); }
  const ClassID& GetClassID() const override { return StandingsBehaviourClassId(); }
  // "STANDING_FINISHED" resets the list.
  bool HandleAction(const CObjectId& action, const KIV::GVariant& value, const CObjectId& sender) override;
  static void RegisterProperties(CPropertiesRegister& r);

  void SetPrefixItem(const Text& text) { m_prefixItem = text; }
  void SetNamePilotField(const Text& text) { m_nameField = text; }
  void SetPosField(const Text& text) { m_posField = text; }
  void SetMaxItemCount(unsigned count) { m_maxItemCount = count; }

  void OnVehicleEndLap(CAbsRace::VehicleEventParams& params);
  void Reset();

  unsigned GetNextRow() const { return m_nextRow; }
  bool IsArmed() const { return m_armed; }

 private:
  Text m_prefixItem;
  Text m_nameField;
  Text m_posField;
  unsigned m_maxItemCount = 0;
  unsigned m_nextRow = 0;
  bool m_armed = false;
  RegistryMethodHandler<StandingsBehaviour, CAbsRace::VehicleEventParams> m_fillHandler;
  RegistryMethodHandler<StandingsBehaviour, void> m_resetHandler;
};

}  // namespace Widgets
