#include "gamelibs/input/GlobalSettings.h"

#include <cstddef>

#include "genericlib/meta/DescribeClass.h"
#include "kiv/input/InputManager.h"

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
  return DescribeClass<R, 3>({"InputGlobalSettings"}, [](ClassProperties& p) {
    p.Add<GBool>("WheelFullRangeSteering", offsetof(R, m_bWheelFullRangeSteering), sizeof(bool));
    p.Add<GInt>("FullRangeSteeringDegrees", offsetof(R, m_iFullRangeSteeringDegrees), sizeof(GInt));
    p.Add<GBool>("CombinePedals", offsetof(R, m_bCombinePedals), sizeof(bool));
  });
}

KIV::Metadata::Class* GlobalSettingsManager::GetMetadata() {
  using R = GlobalSettingsManager;
  static KIV::Metadata::ActionImpl<R> s_apply("Apply", &R::Apply);
  static const KIV::Metadata::Action* const s_actions[] = {&s_apply};
  return DescribeClass<R, 1, kNotCreatable>({"GlobalSettingsManager", nullptr, 0, nullptr, s_actions, 1},
                                            [](ClassProperties& p) {
                                              p.Add<GlobalSettings>("Settings", offsetof(R, m_Settings),
                                                                    sizeof(GlobalSettings));
                                            });
}

}  // namespace Input

KIV::Metadata::Class* g_pInputGlobalSettingsMetadata = Input::GlobalSettings::GetMetadata();
KIV::Metadata::Class* g_pGlobalSettingsManagerMetadata = Input::GlobalSettingsManager::GetMetadata();
