/*
 * Hands a race's two collidable-object managers a fixed target point, the last sample of the AI
 * starting spline, and the curve follower of vehicle 0. Config is the data side: the global at the
 * end builds its metadata, and CreateElement makes the element. Setup does the rest in one pass,
 * resolving every link of the lookup chain before it touches either manager's target.
 */
#include "gamelib/raceelements/CollidableObjectsHandlerRaceElement.h"

#include <cstddef>

#include "collidables/CollidableObjectManager.h"
#include "gamelib/AbsRace/AbsRace.h"
#include "gamelib/play/PlayComponent.h"
#include "gamelib/play/PlayManager.h"
#include "gamelib/raceelements/CollidableObjectManagerRaceElement.h"
#include "genericlib/MemoryHelpers.h"
#include "genericlib/meta/DescribeClass.h"
#include "kiv/core/LogContext.h"
#include "physics/splines/SampledSpline.h"
#include "vehicle/ZL_BaseVehicle.h"
#include "vehicle/ZL_BaseVehicleManager.h"

namespace {

const KIV::LogContext& HandlerLog() {
  static const KIV::LogContext log("/GAME/RACE/COLLIDABLES");
  return log;
}

// A missing manager is skipped here, so a race with only one of the two still gets that one
// anchored.
void Anchor(CollidableObjectManager* manager, const CZL_SplineInfo& sample, const CZL_CurveFollower& follower) {
  if (manager == nullptr) return;
  manager->PlaceTargetAt(sample.Point);
  manager->SetTargetAttachedToVehicle(false);
  manager->SetReferenceFollower(&follower);
}

}  // namespace

// The id is computed on the first call, so it is ready even when the metadata global below asks
// for it during static initialisation.
const KIV::uint64& CollidableObjectsHandlerRaceElement::Config::StaticClassID() {
  static const KIV::uint64 s_id = CObjectId::ValueOfName("CollidableObjectsHandlerRaceElementConfig");
  return s_id;
}
RaceElement* CollidableObjectsHandlerRaceElement::Config::CreateElement() const {
  return MemNew<CollidableObjectsHandlerRaceElement>();
}

void CollidableObjectsHandlerRaceElement::Setup(CAbsRace* race) {
  RaceElement::Setup(race);
  if (race == nullptr) return;
  // Both pointers are stored before the lookups that can fail, so the getters return the managers
  // even when no anchoring takes place.
  m_pMainManager = GetRaceCollidableObjectManager(*race);
  m_pSecondaryManager = GetRaceSecondCollidableObjectManager(*race);
  CZL_BaseVehicleManager* vehicles = race->GetVehicleManager();
  CZL_BaseVehicle* first = vehicles != nullptr ? vehicles->GetItem(0) : nullptr;
  auto* play = first != nullptr ? dynamic_cast<CZL_PlayComponent*>(first->GetPlayComponent()) : nullptr;
  const auto* splines = vehicles != nullptr ? dynamic_cast<const CZL_PlayManager*>(vehicles->GetPlayManager()) : nullptr;
  const CZL_SampledSpline* start = splines != nullptr ? splines->FindSpline(CObjectId("AIStartingSpline")) : nullptr;
  // The count is checked first because an empty spline would give index -1; with 12 samples the
  // last one is index 11.
  const CZL_SplineInfo* last = start != nullptr && start->SampleCount > 0 ? start->GetSample(start->SampleCount - 1) : nullptr;
  // A null play also covers a missing vehicle manager, no vehicle 0, or a play component of
  // another type, since dynamic_cast then yields null.
  if (play == nullptr || last == nullptr) {
    HandlerLog().Warning("%s: no first participant or no starting spline; the collidable objects keep their target",
                         __func__);
    return;
  }
  Anchor(m_pMainManager, *last, play->GetFollower());
  Anchor(m_pSecondaryManager, *last, play->GetFollower());
}

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"

KIV::Metadata::Class* CollidableObjectsHandlerRaceElement::Config::GetMetadata() {
  using C = CollidableObjectsHandlerRaceElement::Config;
  return DescribeClass<C, 1>({"CollidableObjectsHandlerRaceElementConfig", RaceElement::Config::GetMetadata(),
                              StaticClassID(), "ClassID"},
                             [](ClassProperties& p) {
                               p.Add<GReal>("DummyProperty", offsetof(C, DummyProperty), sizeof(GReal));
                             });
}

#pragma GCC diagnostic pop

// The record exists before the first race configuration is read.
extern KIV::Metadata::Class* const g_pCollidableObjectsHandlerConfigMetadata;
KIV::Metadata::Class* const g_pCollidableObjectsHandlerConfigMetadata = CollidableObjectsHandlerRaceElement::Config::GetMetadata();
