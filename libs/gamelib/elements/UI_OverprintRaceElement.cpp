/*
 * Collects the GUI elements that belong to this race element, hides them, shows them on activation
 * and hides them again on deactivation. Init decides whether the screen switch is on, Setup
 * gathers the ids, and Release removes the elements from the GUI and resets the count so that a
 * later Setup can gather them again. The GUI access is fetched anew for each operation and may be
 * null, in which case the GUI is left alone.
 */
#include "gamelib/elements/UI_OverprintRaceElement.h"

#include <cstddef>

#include "gamelib/AbsRace/AbsRace.h"
#include "gamelib/RaceServices.h"
#include "genericlib/MemoryHelpers.h"
#include "genericlib/meta/DescribeClass.h"
#include "kiv/core/LogContext.h"

namespace {

const KIV::LogContext& OverprintLog() {
  static const KIV::LogContext log("/GAME/RACE/ELEMENTS");
  return log;
}

}  // namespace

const KIV::uint64& UI_OverprintRaceElement::Config::StaticClassID() {
  static const KIV::uint64 s_id = CObjectId::ValueOfName("UI_OverprintRaceElementConfig");
  return s_id;
}
const KIV::uint64& UI_OverprintRaceElement::Config::GetClassID() const { return StaticClassID(); }
RaceElement* UI_OverprintRaceElement::Config::CreateElement() const { return MemNew<UI_OverprintRaceElement>(); }

void UI_OverprintRaceElement::Init(RaceElement::Config* config, Settings* settings, CAbsRace* race) {
  RaceElement::Init(config, settings, race);
  const auto* overprint = static_cast<const Config*>(m_pConfig);
  // A missing config counts as -1, so it turns the switch off without an error.
  const int screen = overprint != nullptr ? overprint->HideScreen : -1;
  if (screen > 1) {
    OverprintLog().Error("overprint: \"HideScreen\" %d names no screen channel (0 or 1); the screen switch stays off",
                         screen);
  }
  // Limiting the switch to 0 and 1 is what lets Update compute the other channel as 1 -
  // HideScreen.
  m_bScreenSwitch = screen == 0 || screen == 1;
}

void UI_OverprintRaceElement::Setup(CAbsRace* race) {
  RaceElement::Setup(race);
  RaceServices::IRaceGuiAccess* gui = RaceServices::GetRaceGuiAccess();
  // The count guards against collecting twice. A set-up that found no elements leaves it at 0, so
  // the next one tries again.
  if (m_iCount != 0 || gui == nullptr || m_pRace == nullptr) return;
  m_Ids.Clear();
  gui->CollectGuiLayerElements(*m_pRace, *this, m_Ids);
  m_iCount = m_Ids.Count();
  // Hiding must follow the collection because ShowElements walks m_Ids.
  ShowElements(false);
}

void UI_OverprintRaceElement::ShowElements(bool shown) {
  RaceServices::IRaceGuiAccess* gui = RaceServices::GetRaceGuiAccess();
  if (gui == nullptr || m_pRace == nullptr) return;
  for (const CObjectId& id : m_Ids) gui->SetGuiElementShown(*m_pRace, id, shown);
}

void UI_OverprintRaceElement::Activate(void*) { ShowElements(true); }

int UI_OverprintRaceElement::Deactivate(void*) {
  ShowElements(false);
  return 0;
}

int UI_OverprintRaceElement::Update(const StepInfo*) {
  const auto* config = static_cast<const Config*>(m_pConfig);
  RaceServices::IRaceGuiAccess* gui = RaceServices::GetRaceGuiAccess();
  if (!m_bScreenSwitch || config == nullptr || gui == nullptr || m_pRace == nullptr) return 0;
  // With HideScreen 1, channel 1 gets 1 and channel 0 gets 0; with HideScreen 0 the values swap.
  gui->SetSectionBufferedValue(*m_pRace, *this, config->HideScreen, 1);
  gui->SetSectionBufferedValue(*m_pRace, *this, 1 - config->HideScreen, 0);
  return 0;
}

int UI_OverprintRaceElement::Release(CAbsRace* race) {
  RaceServices::IRaceGuiAccess* gui = RaceServices::GetRaceGuiAccess();
  // The element's own race is preferred, since the ids were collected from it; the argument serves
  // an element that has none.
  CAbsRace* owner = m_pRace != nullptr ? m_pRace : race;
  if (gui != nullptr && owner != nullptr) {
    for (const CObjectId& id : m_Ids) gui->RemoveGuiElement(*owner, id);
  }
  m_Ids.Free();
  m_iCount = 0;
  // The base release comes last because m_pRace is still needed above.
  return RaceElement::Release(race);
}

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"

KIV::Metadata::Class* UI_OverprintRaceElement::Config::GetMetadata() {
  using C = UI_OverprintRaceElement::Config;
  return DescribeClass<C, 1>(
      {"UI_OverprintRaceElementConfig", RaceElement::Config::GetMetadata(), StaticClassID(), "ClassID"},
      [](ClassProperties& p) { p.Add<GInt>("HideScreen", offsetof(C, HideScreen), sizeof(GInt)); });
}

#pragma GCC diagnostic pop
