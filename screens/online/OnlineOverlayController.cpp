/*
 * Drives the online overlay from two directions: callbacks push join and leave notices into a ring
 * in the data view, and the frame update polls the talk input and the countdown clocks. The
 * constructor registers with the online manager; entering the page, or a hosting or joined note,
 * then subscribes to the session's game-mode module, whose callbacks end in AddNotice. The ring's
 * start and fill count live in the data view, shared with the movie, while the talk state lives in
 * the object and Update turns it into view values.
 */
#include "screens/online/OnlineOverlayController.h"

#include "app/ZL_App.h"
#include "gamedata/online/OLPlayerAddOns.h"
#include "gamedata/options/ParticipantsList.h"
#include "gamelib/AbsRace/AbsRace.h"
#include "gamelib/race/ParticipantId.h"
#include "kiv/core/Hash.h"
#include "kiv/engine/Engine.h"
#include "kiv/input/InputManager.h"
#include "online/OnlineManagerBase.h"
#include "online/session/ISessionModule.h"
#include "online/session/OnlineSessionBase.h"
#include "online/session/TimerClockModule.h"
#include "screens/common/PageContract.h"
#include "screens/online/OnlineLobbyAccess.h"
#include "screens/online/OnlinePagesAccess.h"

namespace {

KIV::CInputManager* GameInput() {
  CZL_App* app = CZL_App::GetApp();
  KIV::CEngine* engine = app != nullptr ? app->GetEngine() : nullptr;
  return engine != nullptr ? engine->GetInputManager() : nullptr;
}

}  // namespace

const ClassID& OnlineOverlayController::StaticClassId() {
  static const Screens::PageClassId id("OnlineOverlayController", OL_BaseController::StaticClassId());
  return id;
}

OnlineOverlayController::OnlineOverlayController(const ViewControllerCreationArgs& args) : OL_BaseController(args) {
  m_JoinSubscription.SetObserver(this);
  if (ONLINE::OnlineManagerBase* manager = Screens::GetOnlineManager()) manager->AddObserver(this);
  // Looked up once. Without an input manager here the index stays -1, and ReadTalkInput then
  // reports 0 unless an override is set.
  if (KIV::CInputManager* input = GameInput()) m_iActionMap = input->FindActionMap(kActionMap, 0);
}

OnlineOverlayController::~OnlineOverlayController() {
  // The manager and the subscribed module can both call back into this object, so both
  // registrations end before it goes.
  if (ONLINE::OnlineManagerBase* manager = Screens::GetOnlineManager()) manager->RemoveObserver(this);
  m_JoinSubscription.UnsubscribeAll();
}

void OnlineOverlayController::OnEnter() {
  Widgets::DataView::IModel* view = Screens::FindDataView(kDataView);
  if (Widgets::DataView::IArrayModel* queue = Screens::FindArrayChild(view, "ConnectionQueue")) {
    Widgets::DataView::ModelCommitGuard commit(view);
    // AddNotice takes the array's count as the ring's capacity, so this resize is what makes it
    // 12.
    queue->Resize(kQueueSize);
  }
  // A session reached before the overlay came up tells it nothing more.
  AttachToSession();
}

void OnlineOverlayController::OnNotify(IObject* source, int code, int) {
  if (source != static_cast<IObject*>(Screens::GetOnlineManager())) return;
  if (code == ONLINE::OnlineManagerBase::kNoteHosting || code == ONLINE::OnlineManagerBase::kNoteJoinedAsClient) {
    AttachToSession();
  }
}

void OnlineOverlayController::AttachToSession() {
  ONLINE::OnlineSessionBase* session = GetOnlineSession();
  // No session yet is normal on entry; a later hosting or joined note from the manager tries
  // again.
  if (session == nullptr) return;
  if (auto* gameMode = session->Find<ONLINE::IGameModeSessionModule>()) gameMode->AddSubscriber(m_JoinSubscription);
}

// Appends one notice behind the newest. With QueueIndex 10, QueueSize 3 and 12 entries it fills
// slot (10 + 3) % 12 = 1 and raises QueueSize to 4. The size is written last, so a return on the
// way leaves the ring's contents as they were.
void OnlineOverlayController::AddNotice(KIV::uint64 id, bool joined) {
  Widgets::DataView::IModel* view = Screens::FindDataView(kDataView);
  int size = 0;
  int index = 0;
  if (!Screens::ReadIntChild(view, "QueueSize", size) || !Screens::ReadIntChild(view, "QueueIndex", index)) return;
  Widgets::DataView::ModelCommitGuard commit(view);
  Widgets::DataView::IModel* sizeModel = view->FindByPath("QueueSize");
  // Marked ahead of the checks below, so the field counts as changed even when the notice is
  // dropped.
  sizeModel->SetChanged(true);
  Widgets::DataView::IArrayModel* queue = Screens::FindArrayChild(view, "ConnectionQueue");
  // A missing array gives a count of 0, and the check below then returns for every size; past it
  // the queue is not null and the modulus not zero.
  const int count = queue != nullptr ? static_cast<int>(queue->GetCount()) : 0;
  // A full ring drops the notice until the movie has shown one.
  if (size < 0 || index < 0 || size >= count) return;
  Widgets::DataView::IModel* entry = queue->GetItem(static_cast<unsigned>((index + size) % count));
  const Screens::OnlineLobbyConfiguration* config = Screens::GetOnlineLobbyConfiguration(GetMacroController());
  const GameData::Participant* participant =
      config != nullptr && config->m_pParticipants != nullptr ? config->m_pParticipants->FindParticipant(ParticipantId(id)) : nullptr;
  const auto* info = participant != nullptr ? participant->FindAddOn<GameData::BaseParticipantInfoAddOn>() : nullptr;
  // The player must still be in the lobby's participant list with an info add-on; a join or leave
  // reported outside that time shows nothing.
  if (entry == nullptr || info == nullptr) return;
  Screens::SetValue(entry, "IsConnection", joined);
  if (const auto* named = dynamic_cast<const GameData::OLParticipantInfoAddOn*>(info)) {
    Screens::SetValue(entry, "PlayerName", named->GetDisplayName());
  }
  Screens::SetValue(view, "QueueSize", size + 1);
}

void OnlineOverlayController::SetInRace(bool inRace) {
  Widgets::DataView::IModel* view = Screens::FindDataView(kDataView);
  if (view == nullptr) return;
  Widgets::DataView::ModelCommitGuard commit(view);
  Screens::SetValue(view, "InRace", inRace);
}

// An override of 0 or more wins over the device. Any missing link reads as 0, which is below the
// threshold and so means not pressed.
KIV::int32 OnlineOverlayController::ReadTalkInput() const {
  if (m_iTalkOverride >= 0) return m_iTalkOverride;
  KIV::CInputManager* input = GameInput();
  if (input == nullptr || m_iActionMap < 0) return 0;
  const KIV::SInputAction* action = input->GetActionByHash(m_iActionMap, KIV::Hash64(kPushToTalkAction));
  return action != nullptr ? static_cast<KIV::int32>(action->m_iValue) : 0;
}

void OnlineOverlayController::StepPushToTalk() {
  ONLINE::OnlineManagerBase* manager = Screens::GetOnlineManager();
  ONLINE::IOnlineMatchMakerAccess* matchMaker = manager != nullptr ? manager->GetOnlineMatchMaker() : nullptr;
  if (matchMaker == nullptr || !matchMaker->IsVoiceAvailable()) {
    m_iTalkState = kNoVoice;
    return;
  }
  ONLINE::OnlineSessionBase* session = GetOnlineSession();
  if (session == nullptr) {
    m_iTalkState = kIdle;
    return;
  }
  // The comparison is strict: 63 is still silent, 64 talks.
  if (ReadTalkInput() > kTalkThreshold) {
    switch (session->GetPlayerLobbyState(session->GetLocalPeerId())) {
      case 0: m_iTalkState = kTalkingReady; break;
      case 1: m_iTalkState = kTalkingLobby; break;
      case 2: m_iTalkState = kTalkingRacing; break;
      case 4:
      case 5: m_iTalkState = kIdle; return;
      default: break;
    }
    // m_bTalking remembers what the matchmaker was last told, so holding the button sends one
    // start and not one each frame.
    if (m_bTalking == 0) {
      m_bTalking = 1;
      matchMaker->SetVoiceTransmission(true);
    }
    return;
  }
  m_iTalkState = kIdle;
  if (m_bTalking != 0) {
    m_bTalking = 0;
    matchMaker->SetVoiceTransmission(false);
  }
}

// Looks at the session's clocks first, then the menu's, and takes the first running one; a started
// race countdown overrides either. When it returns false, milliseconds is untouched.
bool OnlineOverlayController::FindCountdown(KIV::uint32& milliseconds) const {
  bool running = false;
  const ONLINE::OnlineSessionBase* session = GetOnlineSession();
  const auto* sessionClocks = session != nullptr ? const_cast<ONLINE::OnlineSessionBase*>(session)->Find<ONLINE::ITimerClockModule>() : nullptr;
  const auto* menuClocks = Screens::FindPageModule<ONLINE::ITimerClockModule>(GetMacroController());
  for (const ONLINE::ITimerClockModule* clocks : {sessionClocks, menuClocks}) {
    if (clocks == nullptr || !clocks->AnyClockRunning()) continue;
    if (const SynchronizableTimerClock* clock = clocks->GetRunningClock()) {
      milliseconds = clock->GetRemaining();
      running = true;
      break;
    }
  }
  const CAbsRace* race = GetCurrentRace();
  if (race != nullptr && race->CountdownStarted) {
    // Clamped because converting a negative float to an unsigned integer is undefined; 2.5 seconds
    // left become 2500.
    const float left = race->MaxRaceExtraTime > 0.0f ? race->MaxRaceExtraTime : 0.0f;
    milliseconds = static_cast<KIV::uint32>(left * 1000.0f);
    running = true;
  }
  return running;
}

void OnlineOverlayController::Update(float frameTime) {
  OL_BaseController::Update(frameTime);
  // Runs ahead of the view check, so voice transmission works even when the overlay's data view is
  // absent.
  StepPushToTalk();
  Widgets::DataView::IModel* view = Screens::FindDataView(kDataView);
  if (view == nullptr) return;
  Widgets::DataView::ModelCommitGuard commit(view);
  KIV::uint32 milliseconds = 0;
  const bool running = FindCountdown(milliseconds);
  if (running) {
    // For the seconds below, 2001 ms give (2001 + 999) / 1000 = 3 and 2000 ms give 2; the 64-bit
    // sum cannot wrap near the uint32 maximum.
    Screens::SetValue(view, "TimerValue", milliseconds);
    // A started second shows as a whole one, so the display reaches 0 only at the end.
    Screens::SetValue(view, "TimerValueSeconds", static_cast<KIV::uint32>((static_cast<KIV::uint64>(milliseconds) + 999) / 1000));
  }
  Screens::SetValue(view, "ShowTimer", running);
  if (view->FindByPath("ShowPushToTalk") != nullptr) {
    Screens::SetValue(view, "ShowPushToTalk", m_iTalkState != kNoVoice && m_iTalkState != kIdle);
  }
  const char* image = m_iTalkState == kTalkingReady    ? "mic_ingame_no"
                      : m_iTalkState == kTalkingLobby  ? "mic_ingame_off"
                      : m_iTalkState == kTalkingRacing ? "mic_ingame_default"
                                                       : nullptr;
  // Outside the talking states the last image stays in place; ShowPushToTalk is what turns false.
  if (image != nullptr) Screens::SetValue(view, "MicImage", KIV::TString<char>(image));
}
