/*
 * Enters the race HUD's behaviour classes in a page factory, so that pages can create them by
 * class id and set their descriptor keys. One template does the same three registrations for each
 * class, and a single function calls it class by class; a null factory leaves everything
 * unregistered.
 */
#include "widgets/hud/HudBehaviourClasses.h"

#include "widgets/descriptors/ClassCreators.h"
#include "widgets/descriptors/PageFactory.h"
#include "widgets/hud/CheckpointBehaviour.h"
#include "widgets/hud/CommonFillOverprintBehaviour.h"
#include "widgets/hud/GapBehaviour.h"
#include "widgets/hud/OvertakeBehaviour.h"
#include "widgets/hud/QueueOverprintBehaviour.h"
#include "widgets/hud/StandingsBehaviour.h"
#include "widgets/hud/TrackMapBehaviour.h"
#include "widgets/hud/ValueBehaviours.h"

namespace Widgets::Hud {

namespace {
template <class T>
void RegisterHudClass(Descriptors::CPageFactory* pages) {
  // T must offer StaticClassId() and a static RegisterProperties(). The creator and the property
  // class go in under the same class id, which ties a created behaviour to its keys.
  pages->RegisterPluginCreator(&Descriptors::CreatePluginOf<T>, T::StaticClassId().GetId());
  T::RegisterProperties(pages->GetPropertiesRegister());
  pages->AddPropertyClass(T::StaticClassId());
}
}  // namespace

void RegisterHudBehaviours(Descriptors::CPageFactory* pages) {
  if (pages == nullptr) return;
  // The base before the class that copies its keys.
  RegisterHudClass<CommonFillOverprintBehaviour>(pages);
  RegisterHudClass<EndLapOverprintBehaviour>(pages);
  RegisterHudClass<OvertakeBehaviour>(pages);
  RegisterHudClass<StandingsBehaviour>(pages);
  RegisterHudClass<QueueOverprintBehaviour>(pages);
  RegisterHudClass<CheckpointBehaviour>(pages);
  RegisterHudClass<GapBehaviour>(pages);
  RegisterHudClass<TrackMapBehaviour>(pages);
  RegisterHudClass<CheckLapBehaviour>(pages);
  RegisterHudClass<CheckValidTimeBehaviour>(pages);
  RegisterHudClass<SpeedBehaviour>(pages);
  RegisterHudClass<SemaphoreBehaviour>(pages);
  RegisterHudClass<FlagsBehaviour>(pages);
  RegisterHudClass<BarPointerBehaviour>(pages);
}

}  // namespace Widgets::Hud
