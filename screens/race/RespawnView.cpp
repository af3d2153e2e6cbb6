/*
 * Builds the respawn fill bar when the view is first bound to its placed object, then drives it
 * every frame. CreateFillbar finds the clip, gives it to a new controller and targets the first
 * participant's vehicle. The view owns that controller until its destructor. Registration with the
 * page factory is at the end.
 */
#include "screens/race/RespawnView.h"

#include "gamelib/AbsRace/AbsRace.h"
#include "gamelib/race/VehicleData.h"
#include "genericlib/MemoryHelpers.h"
#include "kiv/core/LogContext.h"
#include "screens/race/RespawnFillbarController.h"
#include "widgets/core/Widget.h"
#include "widgets/descriptors/ClassCreators.h"
#include "widgets/descriptors/PageFactory.h"

namespace {

const KIV::LogContext& RespawnViewLog() {
  static const KIV::LogContext log("/UI/RACE/RESPAWN");
  return log;
}

}  // namespace

const ClassID& RespawnView::StaticClassId() {
  static const ClassID s_id("RespawnView", &Widgets::ViewClassId());
  return s_id;
}

RespawnView::RespawnView(CZL_ZFlashFile* file, const char* name, Widgets::View* parent) : View(file, name, parent) {}

RespawnView::~RespawnView() {
  // The controller came from MemNew, so it has to go back through MemDelete.
  if (m_pFillbar != nullptr) MemDelete(m_pFillbar);
  m_pFillbar = nullptr;
}

void RespawnView::Update(float dt) {
  if (m_pFillbar != nullptr) m_pFillbar->Update(dt);
  View::Update(dt);
}

void RespawnView::CreateFillbar() {
  auto* clip = dynamic_cast<Widgets::Widget*>(FindChildOfClass(kClipName, Widgets::Widget::StaticClassId(), true));
  // Without the clip m_pFillbar stays null, which Update and the destructor both allow for.
  if (clip == nullptr) {
    RespawnViewLog().Info("respawn view %s: no \"%s\", no fill bar", GetName(), kClipName);
    return;
  }
  m_pFillbar = MemNew<RespawnFillbarController>();
  if (m_pFillbar == nullptr) return;
  m_pFillbar->SetWidget(clip);
  int notches = 0;
  for (int i = 0; i < RespawnFillbarController::kNotches; ++i) notches += m_pFillbar->GetNotch(i) != nullptr ? 1 : 0;
  const CAbsRace* race = GetCurrentRace();
  // The participant count is checked before entry 0 is asked for. With no race, participant or
  // vehicle the bar exists without a target, and its hold time lookup fails, so it stays empty.
  const CAbsVehicleData* first = race != nullptr && race->GetParticipantCount() > 0 ? race->GetVehicleData(0) : nullptr;
  if (first != nullptr && first->Vehicle != nullptr) {
    m_pTarget = first->Vehicle;
    m_pFillbar->SetTarget(m_pTarget);
  }
  RespawnViewLog().Info("respawn view %s: fill bar of %d notch(es) on %s", GetName(), notches,
                        m_pTarget != nullptr ? "the race's first rider" : "no rider (no race)");
}

bool RespawnView::BindPlacedObj(CZL_ZPlacedObj* object) {
  if (!m_bBound) {
    // Set before the attempt, so a missing clip is looked for and logged once and not at every
    // later binding.
    m_bBound = true;
    CreateFillbar();
  }
  return View::BindPlacedObj(object);
}

void RegisterRaceScreenViews(Widgets::Descriptors::CPageFactory* pages) {
  if (pages == nullptr) return;
  // The creator is registered under the same class id that GetClassID returns.
  pages->RegisterViewCreator(&Widgets::Descriptors::CreateViewOf<RespawnView>, RespawnView::StaticClassId().GetId());
  pages->AddPropertyClass(RespawnView::StaticClassId());
}
