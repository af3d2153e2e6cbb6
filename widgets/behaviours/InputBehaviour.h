#pragma once
// InputBehaviour: turns pad buttons into actions of its target ("InputPressAction",
// "InputReleaseAction", with "REPEAT_OFF" a held button sends once), texts of the view into actions
// ("VirtualInputPressAction"), and actions into input filters of the movie player's navigation
// ("IncludeOnlyInputAction", "ExcludeOnlyInputAction"). "CurrentPad" limits the pads it hears and
// "PressOneAtATime" lets one mapped button work at a time.
#include "kiv/core/GrowableArray.h"
#include "kiv/core/MapArray.h"
#include "widgets/behaviours/Behaviour.h"

class CPropertiesRegister;

namespace Widgets {

const ClassID& InputBehaviourClassId();

class InputBehaviour : public TBehaviour<UIElement> {
 public:
  using Parameters = DataView::StringArray<64>;
  static constexpr int kPadCount = 7;
  struct InputEntry {
    CObjectId action;
    bool repeat = true;
  };
  using InputMap = KIV::MapArray<int, InputEntry>;
  using FilterMap = KIV::MapArray<CObjectId, KIV::CGrowableArray<KIV::int32>, CObjectIdLess>;

  InputBehaviour(const char* name, View* ownerView);
  // Any filter this behaviour may have set is lifted.
  ~InputBehaviour() override;

  const ClassID& GetClassID() const override { return InputBehaviourClassId(); }
  // An action with a filter list hands that filter to the player; always false.
  bool HandleAction(const CObjectId& action, const KIV::GVariant& value, const CObjectId& sender) override;
  // Both always true: the input goes on to the other plug-ins.
  bool OnInputPressed(const InputRecord& input) override;
  bool OnInputReleased(const InputRecord& input) override;
  void OnAction(const char* action) override;

  // ---- descriptor keys
  void AddPressAction(const Parameters& items);    // button, action [, "REPEAT_OFF"]
  void AddReleaseAction(const Parameters& items);  // the same
  void AddVirtualPressAction(const Parameters& items);  // text action, action
  void AddIncludeFilter(const Parameters& items);  // action, button ...
  void AddExcludeFilter(const Parameters& items);  // action, button ...
  void SetCurrentPads(const Parameters& items);    // up to seven pad numbers
  void SetPressOneAtATime(int on) { m_oneAtATime = on; }
  static void RegisterProperties(CPropertiesRegister& r);

  const InputMap& GetPressMap() const { return m_press; }
  const InputMap& GetReleaseMap() const { return m_release; }
  int GetHeldInput() const { return m_held; }
  bool AcceptsAllPads() const { return m_allPads; }

 private:
  bool AcceptsPad(int pad) const;
  void SendMapped(const InputMap& map, const InputRecord& input);
  static void AddTo(InputMap& map, const Parameters& items);
  static void AddFilter(FilterMap& map, const Parameters& items);
  void GiveFilter(const KIV::CGrowableArray<KIV::int32>& codes, bool exclude);

  KIV::MapArray<CObjectId, CObjectId, CObjectIdLess> m_textActions;
  InputMap m_press;
  InputMap m_release;
  FilterMap m_exclude;
  FilterMap m_include;
  int m_oneAtATime = 0;
  int m_held = -1;
  int m_pads[kPadCount] = {-1, -1, -1, -1, -1, -1, -1};
  bool m_allPads = true;
};

}  // namespace Widgets
