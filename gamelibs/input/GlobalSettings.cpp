/*
 * Copies one set of wheel and pedal settings to the input manager and describes both records to
 * reflection. Filling m_Settings alone changes no wheel: the values are handed over when Apply
 * runs, called directly or through its reflected action. The two globals at the end have the
 * descriptions made during static initialisation.
 */
#include "gamelibs/input/GlobalSettings.h"

#include <cstddef>

#include "genericlib/meta/DescribeClass.h"
#include "kiv/input/InputManager.h"
#include "kiv/meta/Action.h"

// "Apply" is the settings manager's reflected action.
namespace KIV {
namespace Metadata {
template <>
class ActionContainer<Input::GlobalSettingsManager> : public ActionContainerBase {
 public:
  // Table() is static, so it can be called here before the base is constructed; the 1 is the
  // number of entries in s_table.
  ActionContainer() : ActionContainerBase(Table(), 1) {}

 private:
  static const Action* const* Table() {
    // Function-local statics are built on the first call, so the table is ready even if another
    // file's start-up code asks for it first.
    static const ActionImpl<Input::GlobalSettingsManager> s_apply("Apply", &Input::GlobalSettingsManager::Apply);
    static const Action* const s_table[] = {&s_apply};
    return s_table;
  }
};
}  // namespace Metadata
}  // namespace KIV

namespace Input {

void GlobalSettingsManager::Apply() {
  if (m_pInputManager == nullptr) return;
  for (int index = 0; index < 4; ++index) {
    m_pInputManager->SetWheelConfig(index, m_Settings.m_bWheelFullRangeSteering, m_Settings.m_iFullRangeSteeringDegrees,
                                    m_Settings.m_bCombinePedals);
  }
}

KIV::Metadata::Class* GlobalSettings::GetMetadata() {
  using R = GlobalSettings;
  // The 3 matches the number of Add calls below.
  return DescribeClass<R, 3>({"InputGlobalSettings"}, [](ClassProperties& p) {
    p.Add<GBool>("WheelFullRangeSteering", offsetof(R, m_bWheelFullRangeSteering), sizeof(bool));
    p.Add<GInt>("FullRangeSteeringDegrees", offsetof(R, m_iFullRangeSteeringDegrees), sizeof(GInt));
    p.Add<GBool>("CombinePedals", offsetof(R, m_bCombinePedals), sizeof(bool));
  });
}

KIV::Metadata::Class* GlobalSettingsManager::GetMetadata() {
  using R = GlobalSettingsManager;
  return DescribeClass<R, 1, kNotCreatable>({"GlobalSettingsManager"},
                                            [](ClassProperties& p) {
                                              p.Add<GlobalSettings>("Settings", offsetof(R, m_Settings),
                                                                    sizeof(GlobalSettings));
                                            });
}

}  // namespace Input

KIV::Metadata::Class* g_pInputGlobalSettingsMetadata = Input::GlobalSettings::GetMetadata();
KIV::Metadata::Class* g_pGlobalSettingsManagerMetadata = Input::GlobalSettingsManager::GetMetadata();
