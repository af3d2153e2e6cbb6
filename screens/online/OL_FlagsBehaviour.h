#pragma once
// OL_FlagsBehaviour: the local player's flags in an online race. Each configured race event of his
// vehicle (the one a player rides on this machine) sends its action to the widget; the same events
// of other riders' vehicles send nothing.
#include <memory>
#include <vector>

#include "gamelib/AbsRace/AbsRace.h"
#include "genericlib/events/RegistryMethodHandler.h"
#include "kiv/core/TString.h"
#include "widgets/behaviours/Behaviour.h"
#include "widgets/core/FastWidget.h"
#include "widgets/dataview/UIProperty.h"

class CPropertiesRegister;

namespace Widgets {

const ClassID& OL_FlagsBehaviourClassId();

class OL_FlagsBehaviour : public TBehaviour<FastWidget> {
 public:
  using Entry = DataView::StringArray<128>;
  using Handler = RegistryMethodHandlerMultipleWithParam<OL_FlagsBehaviour, CAbsRace::VehicleEventParams>;

  OL_FlagsBehaviour(const char* name, View* ownerView);
  ~OL_FlagsBehaviour() override;

  static const ClassID& StaticClassId() { return OL_FlagsBehaviourClassId(); }
  const ClassID& GetClassID() const override { return OL_FlagsBehaviourClassId(); }
  bool HandleAction(const CObjectId&, const KIV::GVariant&, const CObjectId&) override { return false; }
  static void RegisterProperties(CPropertiesRegister& r);

  // Event path, action name (empty: the empty name's action); fewer than two entries are ignored. An
  // event configured twice sends both actions, in order.
  void AddActionByEvent(const Entry& entry);
  void OnFlagEvent(CAbsRace::VehicleEventParams& params, EventRegistry::EventNode* node);
  int GetHandlerCount() const { return static_cast<int>(m_handlers.size()); }

 private:
  struct Action {
    CObjectId event;
    CObjectId action;
    KIV::TString<char> name;
  };
  std::vector<std::unique_ptr<Handler>> m_handlers;  // one per configured path
  std::vector<Action> m_actions;
};

}  // namespace Widgets
