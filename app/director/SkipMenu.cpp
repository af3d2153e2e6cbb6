#include "app/director/SkipMenu.h"

#include <algorithm>
#include <new>

#include "db/DBLookups.h"
#include "db/RaceLookups.h"
#include "db/records/KitRecords.h"
#include "db/records/RaceRecords.h"
#include "flow/fsm/FSMMachine.h"
#include "flow/macro/PackageRecords.h"
#include "flow/modes/QuickRaceMacroController.h"
#include "gamedata/GameDataIds.h"
#include "kiv/core/Hash.h"
#include "kiv/core/LogContext.h"
#include "modules/MainMenuMacroController.h"

namespace {
const KIV::LogContext& SkipMenuLog() {
  static const KIV::LogContext log("/GAME/DIRECTOR/SKIP_MENU");
  return log;
}
// An AI difficulty the race options do not know: the race takes the context's own.
constexpr KIV::int32 kNoAiDifficulty = -1;
}  // namespace

// ---- the parameter handler ---------------------------------------------------------------------------

void CSkipMenu::DummyFSMParamHandler::SetParameter(const char* name, bool value) {
  const char* text = name != nullptr ? name : "";
  const KIV::uint32 key = KIV::Hash32(text);
  int at = 0;
  while (at < m_Entries.Count() && m_Entries[at].key < key) ++at;
  if (at == m_Entries.Count() || m_Entries[at].key != key) {
    Entry entry{key, {}};
    m_Entries.Insert(at, entry);
  }
  m_Entries[at].values.PushBack(value);
  if (FSMParameter* found = m_Parameters.Find(text)) {
    found->Value = value;
    return;
  }
  FSMParameter parameter;
  parameter.Name.Assign(text);
  parameter.Value = value;
  m_Parameters.Parameters.PushBack(parameter);
}

const KIV::CGrowableArray<bool>* CSkipMenu::DummyFSMParamHandler::Find(const char* name) const {
  const KIV::uint32 key = KIV::Hash32(name != nullptr ? name : "");
  for (int i = 0; i < m_Entries.Count(); ++i) {
    if (m_Entries[i].key == key) return &m_Entries[i].values;
  }
  return nullptr;
}

// ---- the state ---------------------------------------------------------------------------------------

CSkipMenu::CSkipMenu() = default;

CSkipMenu::~CSkipMenu() {
  // The newest controller goes first: the controllers leave their chain in the reverse order.
  m_pGameMode.reset();
  delete m_pMainMenu;
  m_pMainMenu = nullptr;
}

void CSkipMenu::StoreRecords(DynamicMetadataClass* package) {
  if (package == nullptr) return;
  if (!StorePackageRecord(package, "Options", &m_Options) || !StorePackageRecord(package, "RaceOptions", &m_RaceOptions)) {
    SkipMenuLog().Warning("the package \"%s\" cannot hold the skip menu's options", package->GetName());
  }
}

void CSkipMenu::PreparePackage() {
  DynamicMetadataClass& package = GetInformationsPackage();
  DeclarePackageRecord(&package, "Options", GameData::Options::GetMetadata());
  DeclarePackageRecord(&package, "RaceOptions", GameData::RaceOptions::GetMetadata());
  package.Update();
  package.Allocate();
  StoreRecords(&package);
}

void CSkipMenu::OnEnter(const char* label, DynamicMetadataClass* package) {
  CFSMState::OnEnter(label, package);
  // The director's transitions are all posted with priority 1 on tag 0.
  m_iPriority = 1;
  m_iValue = 0;
  m_szSent.Clear();

  // The options back to the database's defaults; a race of the default length and difficulty.
  if (const DB::DefaultRaceOptionsContextList* defaults = DB::GetDefaultOptions()) {
    m_Options.ApplyDefaults(*defaults, 0);
    m_Options.ApplyDefaults(*defaults, 1);
  }
  m_RaceOptions.SetLapsCount(0);
  m_RaceOptions.SetAiDifficulty(kNoAiDifficulty);
  PreparePackage();

  DynamicMetadataClass& data = GetInformationsPackage();
  if (m_pMainMenu == nullptr) {
    m_pMainMenu = new (std::nothrow) CMainMenuMacroController(&data);
    if (m_pMainMenu == nullptr) {
      SkipMenuLog().Error("the main-menu controller could not be made; the director stays");
      return;
    }
    m_pMainMenu->SetParameterHandler(&m_ParamHandler);
    m_pMainMenu->DeclareExitTransitionProperty(&data);
    data.Update();
    data.Allocate();
    m_pMainMenu->StoreExitTransition(&data, nullptr);
    StoreRecords(&data);
  }
  Start();
}

bool CSkipMenu::ChooseDefaults() {
  IPlayerChoices& choices = m_pGameMode->GetPlayerChoices();
  // The default rider and vehicle: the empty name.
  choices.SetPilotId(CObjectId(""), 0);
  // The game's default category is the database's first one (the one the instant action races);
  // a database without categories may still know the fallback.
  const DB::Category* category = DB::GetCategoryCount() > 0 ? DB::GetCategoryAt(0) : nullptr;
  if (category == nullptr) category = DB::FindCategory(CObjectId(kFallbackCategory));
  if (category == nullptr) {
    SkipMenuLog().Error("the database has no default category and no category \"%s\"; the director stays",
                        kFallbackCategory);
    return false;
  }
  choices.SetCategoryId(category->m_Key);
  const CObjectId& championship = DB::GetCategoryChampionshipId(category->m_Key);
  KIV::CGrowableArray<CObjectId> entries;
  DB::GetChampionshipEntryIds(entries, championship);
  choices.SetChampionshipId(championship);
  choices.SetIdList(entries);
  const CObjectId track = choices.GetTrackId();
  for (int i = 0; i < entries.Count(); ++i) {
    if (DB::GetWeekendTrackId(entries[i]) == track) {
      choices.SetWeekendId(entries[i]);
      break;
    }
  }
  return true;
}

bool CSkipMenu::Start() {
  DynamicMetadataClass& data = GetInformationsPackage();
  m_RaceOptions.ApplyDefaultContext(DB::FindDefaultRaceOptionsContext(GameDataIds::kOfficialQuickRaceContext));
  // A new game mode on every entry.
  m_pGameMode.reset();
  m_pGameMode.reset(new (std::nothrow) QuickRaceMacroController(&data));
  if (m_pGameMode == nullptr) {
    SkipMenuLog().Error("the quick-race controller could not be made; the director stays");
    return false;
  }
  // No menu machine: the skip menu's handler takes its parameters and labels.
  m_pGameMode->SetParameterHandler(&m_ParamHandler);
  m_pGameMode->SetLabelHandler(&m_ParamHandler);
  data.Reset();
  PreparePackage();
  m_pGameMode->DeclareExitTransitionProperty(&data);
  data.Update();
  data.Allocate();
  StoreRecords(&data);
  if (!ChooseDefaults()) {
    m_pGameMode.reset();
    return false;
  }

  m_pGameMode->Start();
  FSMText64 transition;
  m_pGameMode->HandleMenuLabel("START_GAME", transition);
  transition.Clear();
  m_pGameMode->HandleMenuLabel("EXIT_TO_RACE", transition);
  CFSMMachine* director = GetMachine();
  if (director == nullptr) {
    SkipMenuLog().Error("the skip menu is in no machine");
    return false;
  }
  if (transition.IsEmpty()) {
    m_szSent.Assign("PROCEED");
    director->SetEvent("PROCEED", m_iPriority, m_iValue);
  } else {
    m_szSent.Assign(transition.c_str());
    director->SetEvent(transition.c_str(), 1, 0);
  }
  SkipMenuLog().Info("quick race started: the director takes \"%s\"", m_szSent.c_str());
  return true;
}

void CSkipMenu::OnExit() {
  if (m_pGameMode != nullptr) m_pGameMode->StoreExitTransition(&GetInformationsPackage(), this);
  CFSMState::OnExit();
}

void CSkipMenu::DecoratePackage(DynamicMetadataClass* package) { StoreRecords(package); }
