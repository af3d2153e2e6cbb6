/*
 * Implements page behaviours that are steered by controller parameters: focus memory, a random
 * background page, music and mixer changes, an automatic transition, a controller swap and
 * voice-over playback. The typed readers of PageBehaviourBase fetch those parameters, and
 * behaviours that need a game service find it among the modules of the page's macro controller.
 * Results go back to the flow as actions. The controller swap and the voice-over delay are only
 * recorded by their handlers and carried out later in Update. The registration function at the end
 * gives the factory a creator for each behaviour.
 */
#include "screens/common/PageBehaviours.h"

#include <cstring>

#include "app/ZL_App.h"
#include "db/ProfileLookups.h"
#include "db/records/ProfileRecords.h"
#include "flow/layers/LayerManager.h"
#include "flow/layers/LayerRecord.h"
#include "flow/layers/ViewLayer.h"
#include "kiv/engine/Engine.h"
#include "kiv/input/InputManager.h"
#include "kiv/meta/Class.h"
#include "kiv/meta/MetadataRegistry.h"
#include "kiv/meta/Action.h"
#include "kiv/meta/Property.h"
#include "genericlib/meta/DescribeClass.h"
#include "genericlib/meta/MakeProperty.h"
#include "modules/Module.h"
#include "modules/ModuleInterfaces.h"
#include "kiv/core/SeedClock.h"
#include "screens/race/RaceHudCameraAccess.h"
#include "sound/library/SoundCommon.h"
#include "sound/library/ZL_AudioManager.h"
#include "sound/library/ZL_Mixer.h"
#include "widgets/dataview/IModel.h"
#include "widgets/dataview/WrappedProperty.h"

namespace {

template <class Interface>
Interface* PageBehaviourModule(const ViewController& page) {
  CMacroController* macro = page.GetMacroController();
  // A page without a macro controller yields null just like a missing module, so callers need a
  // single check.
  return macro != nullptr ? FindModuleOf<Interface>(macro) : nullptr;
}

Widgets::DataView::IModel* PageBehaviourView(const CObjectId& id) {
  Layers::LayerManager* layers = Layers::LayerManager::GetInstance();
  return layers != nullptr ? layers->FindSharedDataViewOf(id) : nullptr;
}

bool PageBehaviourHas(const std::vector<CObjectId>& list, const CObjectId& id) {
  for (const CObjectId& entry : list) {
    if (entry == id) return true;
  }
  return false;
}

// The position in this table is the usage number handed to the music module, so entries must not
// be reordered: "Menu" is 0, "Replay" is 1.
const char* const kJukeBoxUsages[] = {"Menu",        "Replay",    "Game",        "Credits",    "Special1",
                                      "Special2",    "InGame",    "InGame_wet",  "Podium",     "CareerOffic",
                                      "StoryMode",   "MenuOnline", "Loading"};

}  // namespace

// Each use defines one accessor, such as KeepFocusBehaviourClassId(), whose id is the class name
// as text. RegisterPageBehaviours registers the creators under these ids.
#define ZEPH_PAGE_BEHAVIOUR_CLASS(Name)                          \
  const ClassID& Name##ClassId() {                               \
    static const ClassID id(#Name, &ViewControllerClassId());    \
    return id;                                                   \
  }
ZEPH_PAGE_BEHAVIOUR_CLASS(KeepFocusBehaviour)
ZEPH_PAGE_BEHAVIOUR_CLASS(RandomViewBehaviour)
ZEPH_PAGE_BEHAVIOUR_CLASS(SoundBehaviour)
ZEPH_PAGE_BEHAVIOUR_CLASS(RaiseTransitionBehaviour)
ZEPH_PAGE_BEHAVIOUR_CLASS(SwapInputControllerBehaviour)
ZEPH_PAGE_BEHAVIOUR_CLASS(VoiceOverBehaviourController)
#undef ZEPH_PAGE_BEHAVIOUR_CLASS

// ---- parameters

bool PageBehaviourBase::ReadList(const char* name, int type, std::vector<KIV::GVariant>& out) const {
  // Collects the values of one parameter that have the wanted type. The result tells whether the
  // parameter exists, not whether a value matched: true with an empty list is possible, so the
  // single-value readers also test for empty.
  out.clear();
  if (m_pControllerParams != nullptr) {
    // The controller's own parameter lists come first; only when they lack the name is GetParam
    // asked, which gives a single value.
    if (const KIV::CGrowableArray<KIV::GVariant>* values = m_pControllerParams->Find(CObjectId(name))) {
      for (const KIV::GVariant& value : *values) {
        if (value.GetType() == type) out.push_back(value);
      }
      return true;
    }
  }
  KIV::GVariant value;
  if (!GetParam(name, value)) return false;
  if (value.GetType() == type) out.push_back(value);
  return true;
}

bool PageBehaviourBase::ReadBool(const char* name, bool fallback) const {
  std::vector<KIV::GVariant> values;
  return ReadList(name, KIV::kVariantBool, values) && !values.empty() ? values.front().GetBool() : fallback;
}

// On failure out is left as it was, so callers keep their earlier or default value. ReadText
// behaves the same way.
bool PageBehaviourBase::ReadId(const char* name, CObjectId& out) const {
  std::vector<KIV::GVariant> values;
  if (ReadList(name, KIV::kVariantObjectId, values) && !values.empty()) {
    out = values.front().GetId();
    return true;
  }
  return false;
}

bool PageBehaviourBase::ReadText(const char* name, std::string& out) const {
  std::vector<KIV::GVariant> values;
  if (ReadList(name, KIV::kVariantString, values) && !values.empty()) {
    out = values.front().GetString().c_str();
    return true;
  }
  return false;
}

// ---- KeepFocusBehaviour

KeepFocusBehaviour::KeepFocusBehaviour(const ViewControllerCreationArgs& args) : PageBehaviourBase(args) {
  m_TransitionHandler.Bind(this, &KeepFocusBehaviour::OnTransition);
  m_TransitionHandler.Subscribe("MenuFSMTransitionRequest");
}

KeepFocusBehaviour::~KeepFocusBehaviour() { m_TransitionHandler.Leave(); }

void KeepFocusBehaviour::ReadParams() {
  ReadId("FocusId", m_oFocusKey);
  std::string path;
  if (ReadText("DataViewId", path)) {
    // The first slash parts the view from the path inside it: "A/B/C" gives view "A" and path
    // "B/C". Without a slash the whole text names the view and the path is empty. The path is cut
    // at 256 characters.
    const size_t slash = path.find('/');
    m_oViewId = CObjectId(path.substr(0, slash).c_str());
    m_Path = slash == std::string::npos ? std::string() : path.substr(slash + 1, 256);
  }
  KIV::GVariant reset;
  if (GetParam("ResetValue", reset)) m_uResetValue = reset.GetUInt();
  std::vector<KIV::GVariant> values;
  // The parameters are read again on each entry, so the lists are emptied first or their entries
  // would pile up.
  m_Reset.clear();
  m_NoFocus.clear();
  if (ReadList("ResetFocusTransition", KIV::kVariantObjectId, values)) {
    for (const KIV::GVariant& value : values) m_Reset.push_back(value.GetId());
  }
  if (ReadList("NoFocusTransition", KIV::kVariantObjectId, values)) {
    for (const KIV::GVariant& value : values) m_NoFocus.push_back(value.GetId());
  }
}

// Puts the remembered focus back into the view. OnTransition stores it under the same key when a
// transition is requested.
void KeepFocusBehaviour::OnEnter() {
  ReadParams();
  Widgets::DataView::IModel* view = PageBehaviourView(m_oViewId);
  IUIPlayerSelectionsModule* selections = PageBehaviourModule<IUIPlayerSelectionsModule>(*this);
  if (view == nullptr || selections == nullptr) return;
  KIV::uint32 value = 0;
  if (!m_oFocusKey.IsEmpty()) {
    KIV::GVariant stored;
    // A value that was never stored, or was stored with another type, counts as the reset value;
    // without a focus key the view gets 0.
    value = selections->GetValue(m_oFocusKey, stored) && stored.GetType() == KIV::kVariantUInt ? stored.GetUInt()
                                                                                                : m_uResetValue;
  }
  Widgets::DataView::ModelCommitGuard commit(view);
  view->SetValueAt<unsigned int>(m_Path.c_str(), &value);
}

// Decides what the next entry will find: a transition in the reset list stores the reset value,
// one in the no-focus list leaves the stored value alone, and any other stores the view's current
// focus.
void KeepFocusBehaviour::OnTransition(const char* name) {
  if (name == nullptr || m_oFocusKey.IsEmpty()) return;
  IUIPlayerSelectionsModule* selections = PageBehaviourModule<IUIPlayerSelectionsModule>(*this);
  if (selections == nullptr) return;
  const CObjectId id(name);
  KIV::GVariant stored;
  // Tested before the no-focus list, so a transition named in both resets.
  if (PageBehaviourHas(m_Reset, id)) {
    stored.SetUInt(m_uResetValue);
    selections->SetValue(m_oFocusKey, stored);
    return;
  }
  if (PageBehaviourHas(m_NoFocus, id)) return;
  Widgets::DataView::IModel* view = PageBehaviourView(m_oViewId);
  Widgets::DataView::IModel* child = view != nullptr ? view->FindByPath(m_Path.c_str()) : nullptr;
  if (child == nullptr) return;
  const CObjectId& type = child->GetValueTypeId();
  // Only whole-number fields can hold a focus; with any other type the stored value stays
  // unchanged.
  if (type != CObjectId("uinteger") && type != CObjectId("integer")) return;
  unsigned int value = 0;
  Widgets::DataView::ReadAs<unsigned int>(child, &value);
  stored.SetUInt(value);
  selections->SetValue(m_oFocusKey, stored);
}

// ---- RandomViewBehaviour

RandomViewBehaviour::RandomViewBehaviour(const ViewControllerCreationArgs& args) : PageBehaviourBase(args) {
  // Seeding from the clock makes the chosen view differ between runs.
  m_uState = static_cast<KIV::uint32>(KIV::SeedTimeMicroseconds());
}

// One step of the Lehmer generator with multiplier 16807 modulo 2147483647, split by Schrage's
// method so that the product fits 32 bits: 127773 and 2836 are the quotient and remainder of the
// modulus by the multiplier. An unmasked state of 127773 gives 0 - 2836, which is negative and
// becomes 2147480811. The state is kept XORed with kMask, so it must be unmasked before use and
// masked again after.
KIV::uint32 RandomViewBehaviour::NextValue() {
  KIV::uint32 state = m_uState ^ kMask;
  if (state == 0) state = kMask - 1;  // a state equal to the mask would stick at zero
  const KIV::int32 high = static_cast<KIV::int32>(state / 127773u);
  KIV::int32 next = 16807 * static_cast<KIV::int32>(state % 127773u) - 2836 * high;
  if (next < 0) next += 2147483647;
  m_uState = static_cast<KIV::uint32>(next) ^ kMask;
  return static_cast<KIV::uint32>(next);
}

void RandomViewBehaviour::OnLayersPrepared(Layers::LayerTable& incoming) {
  // The base class handles the layers first; the page name is replaced afterwards, while the
  // incoming table can still be changed.
  ViewController::OnLayersPrepared(incoming);
  IUIPlayerSelectionsModule* selections = PageBehaviourModule<IUIPlayerSelectionsModule>(*this);
  if (selections == nullptr) return;
  KIV::GVariant layer;
  std::string list;
  if (GetParam("LayerNumber", layer) && layer.GetType() == KIV::kVariantUInt && ReadText("ViewList", list)) {
    std::vector<std::string> names;
    size_t start = 0;
    // Splits the list at dashes: "A-B" gives two names, and a trailing dash adds an empty one.
    // Even an empty text yields one empty name, so the modulo below never divides by zero.
    while (start <= list.size()) {
      const size_t dash = list.find('-', start);
      names.push_back(list.substr(start, dash == std::string::npos ? std::string::npos : dash - start));
      if (dash == std::string::npos) break;
      start = dash + 1;
    }
    m_ChosenView = names[NextValue() % names.size()].substr(0, 127);
    m_iChosenLayer = static_cast<int>(layer.GetUInt());
  }
  KIV::GVariant keptLayer;
  KIV::GVariant keptName;
  // Both the layer and the name must be stored with the right types, or the pair is ignored and
  // the fresh choice stands.
  const bool kept = selections->GetValue(CObjectId("PILOT_BKG_LAYER_INDEX"), keptLayer) &&
                    keptLayer.GetType() == KIV::kVariantUInt &&
                    selections->GetValue(CObjectId("PILOT_BKG"), keptName) && keptName.GetType() == KIV::kVariantString;
  // A kept choice overrides the one just drawn, so the background stays the same across pages
  // until the stored pair changes.
  if (kept) {
    m_iChosenLayer = static_cast<int>(keptLayer.GetUInt());
    m_ChosenView = keptName.GetString().c_str();
  }
  // The layer number comes from a parameter or from the stored selections, so it is checked
  // against the slot count before it is used as an index.
  if (m_iChosenLayer >= 0 && m_iChosenLayer < Layers::kLayerSlots) {
    if (Layers::ViewLayer* target = incoming.Get(m_iChosenLayer)) target->SetPageName(m_ChosenView.c_str());
  }
  // Only a fresh choice is stored; from then on later pages find it as the kept one.
  if (!kept && m_iChosenLayer >= 0) {
    KIV::GVariant value;
    value.SetUInt(static_cast<KIV::uint32>(m_iChosenLayer));
    selections->SetValue(CObjectId("PILOT_BKG_LAYER_INDEX"), value);
    value.SetString(m_ChosenView.c_str());
    selections->SetValue(CObjectId("PILOT_BKG"), value);
  }
}

// ---- SoundBehaviour

int SoundBehaviour::JukeBoxUsage(const CObjectId& id) {
  // Returns the table position of the usage, or -1 for an id that is not in the table, which Apply
  // takes as nothing to play.
  for (int i = 0; i < static_cast<int>(sizeof(kJukeBoxUsages) / sizeof(kJukeBoxUsages[0])); ++i) {
    if (id == CObjectId(kJukeBoxUsages[i])) return i;
  }
  return -1;
}

SoundBehaviour::SoundBehaviour(const ViewControllerCreationArgs& args) : PageBehaviourBase(args) {
  m_pMusic = PageBehaviourModule<IMusicGame>(*this);
}

void SoundBehaviour::Apply(const Side& side) {
  if (m_pMusic != nullptr) {
    // Stop comes before start, so a side that asks for both ends with the new music playing.
    if (side.stop) m_pMusic->Stop();
    if (side.start) {
      const int usage = JukeBoxUsage(side.usage);
      if (usage >= 0) m_pMusic->Play(usage);
    }
  }
  CZL_AudioManager* audio = CZL_AudioManager::GetInstance();
  CZL_Mixer* mixer = audio != nullptr ? audio->GetMixer() : nullptr;
  // The mixer part does not depend on the music module: channel groups are switched even when
  // there is no music to control.
  if (mixer == nullptr) return;
  if (!side.turnOn.IsEmpty()) mixer->EnableChannelGroup(side.turnOn, false);
  // Switching off comes last, so a group named in both parameters is disabled after it was
  // enabled.
  if (!side.turnOff.IsEmpty()) mixer->DisableChannelGroup(side.turnOff, false);
}

void SoundBehaviour::EnterSubControllers() {
  // Both sides start from fresh values because ReadId leaves its target untouched when a parameter
  // is missing. The exit side is read now too, and ExitSubControllers applies it without reading
  // anything again.
  m_Enter = Side();
  m_Exit = Side();
  m_Enter.start = ReadBool("StartMusicOnEnter", false);
  m_Enter.stop = ReadBool("StopMusicOnEnter", false);
  m_Exit.start = ReadBool("StartMusicOnExit", false);
  m_Exit.stop = ReadBool("StopMusicOnExit", false);
  ReadId("JukeBoxUsageOnEnter", m_Enter.usage);
  ReadId("JukeBoxUsageOnExit", m_Exit.usage);
  ReadId("TurnOnGroupIdOnEnter", m_Enter.turnOn);
  ReadId("TurnOffGroupIdOnEnter", m_Enter.turnOff);
  ReadId("TurnOnGroupIdOnExit", m_Exit.turnOn);
  ReadId("TurnOffGroupIdOnExit", m_Exit.turnOff);
  ViewController::EnterSubControllers();
  // The page's sound is applied after the sub-controllers have entered, and on exit after they
  // have left, so its settings come last in both directions.
  Apply(m_Enter);
}

void SoundBehaviour::ExitSubControllers() {
  ViewController::ExitSubControllers();
  Apply(m_Exit);
}

// ---- RaiseTransitionBehaviour

void RaiseTransitionBehaviour::OnEnter() {
  // The action is sent as soon as the page is entered, so the page acts as a pass-through; without
  // the parameter the name held so far is sent.
  ReadText("TransitionName", m_Transition);
  SendAction(m_Transition.c_str());
}

// ---- SwapInputControllerBehaviour

void SwapInputControllerBehaviour::OnEnter() {
  KIV::GVariant slot;
  if (GetParam("PlayerToBeConfigured", slot) && slot.GetType() == KIV::kVariantInt) m_iSlot = slot.GetInt();
  // Names over 32 characters are cut, so an action whose name is longer can never match in
  // OnAction.
  if (ReadText("ExpectedTransition", m_Expected) && m_Expected.size() > 32) m_Expected.resize(32);
  std::vector<KIV::GVariant> skip;
  ReadList("SkipPlayerIndex", KIV::kVariantInt, skip);
  int used = 0;
  // Unused entries hold -1. At most kSkipRoom devices are taken from the parameter and the rest
  // are ignored.
  for (int& entry : m_Skip) entry = -1;
  for (const KIV::GVariant& value : skip) {
    if (used == kSkipRoom) break;
    m_Skip[used++] = value.GetInt();
  }
  if (auto* choices = PageBehaviourModule<IPlayerChoices>(*this)) choices->SetNumPlayers(2);
}

void SwapInputControllerBehaviour::OnAction(const ActionName& name, const KIV::GVariant& argument) {
  // Only the expected action with an integer argument counts as a request, the integer being the
  // device that asks.
  if (m_Expected.empty() || m_Expected != name.c_str() || argument.GetType() != KIV::kVariantInt) return;
  const int device = argument.GetInt();
  for (int entry : m_Skip) {
    if (entry == device) return;
  }
  // Requests are counted rather than served here, so that Update can tell one device from several
  // in the same frame.
  ++m_iRequests;
  m_bPending = true;
  m_iDevice = device;
}

void SwapInputControllerBehaviour::Update(float frameTime) {
  (void)frameTime;
  if (!m_bPending) return;
  // Two devices asking in one frame swap nothing: the behaviour does not pick one of them.
  if (m_iRequests == 1 && m_iDevice >= 0) {
    CZL_App* app = CZL_App::GetApp();
    KIV::CEngine* engine = app != nullptr ? app->GetEngine() : nullptr;
    KIV::CInputManager* input = m_pInput;
    // An input manager already set on the behaviour is preferred; the engine's is used only
    // without one.
    if (input == nullptr && engine != nullptr) input = engine->GetInputManager();
    bool swapped = false;
    if (input != nullptr) {
      for (const char* map : {"FLINX_MENU_SCRIPT", "GameActionMap", "OrbitScript"}) {
        // SwapDevice stands left of the || so that it is called for all three maps; the other way
        // round, the first success would skip the rest.
        swapped = input->SwapDevice(map, m_iDevice, m_iSlot) || swapped;
      }
    }
    // A device that no map has is not there to take the controls.
    if (swapped) SendAction("SWAP_DONE");
  }
  // The request is dropped whether or not it was served, so a refused swap needs a new action from
  // the device.
  m_bPending = false;
  m_iRequests = 0;
}

// ---- VoiceOverBehaviourController

KIV::Metadata::Class* VoiceOverBehaviourController::Published::GetMetadata() {
  // The metadata objects are static and shared by all callers; the build guard lets only the first
  // one fill in the property table, and later calls return the finished class.
  static constinit KIV::Metadata::BuildOnce s_built;
  const KIV::Metadata::BuildGuard build(s_built);
  using H = VoiceOverBehaviourController::Published;
  static KIV::Metadata::ActionImpl<H> s_end("VoiceOverEnd", &H::VoiceOverEnd);
  static const KIV::Metadata::Action* const s_list[] = {&s_end};
  static KIV::Metadata::ActionContainer<H> s_actions(s_list, 1);
  static KIV::Metadata::Property s_properties[1];
  static KIV::Metadata::Class s_class(sizeof(H), nullptr, 0, "VoiceOverBehaviourController", nullptr,
                                      CObjectId::ValueOfName("VoiceOverBehaviourController"), "ClassID", nullptr,
                                      &s_actions);
  if (build.First()) {
    MakeProperty<GBool>(s_properties[0], "UseDialog", offsetof(H, UseDialog), sizeof(GBool), false);
    s_class.SetProperties(s_properties, 1);
  }
  return &s_class;
}

VoiceOverBehaviourController::VoiceOverBehaviourController(const ViewControllerCreationArgs& args)
    : PageBehaviourBase(args) {
  m_Published.owner = this;
  m_EndHandler.Bind(this, &VoiceOverBehaviourController::VoiceOverEnd);
}

VoiceOverBehaviourController::~VoiceOverBehaviourController() {
  // The handler and the registry entry both refer to this object, so they must go before it does.
  // m_bRegistered keeps the entry from being removed again when OnExit already did so.
  m_EndHandler.Leave();
  if (m_bRegistered && GetRegistryContext() != nullptr) GetRegistryContext()->RemoveEntry("ZiduDI.VoiceOver");
}

IVoiceOver* VoiceOverBehaviourController::Service() const { return PageBehaviourModule<IVoiceOver>(*this); }

void VoiceOverBehaviourController::LockNavigation(bool lock) {
  // The flag is kept even when there is no camera access. Locking disables the camera manager, and
  // the exit paths use the flag to unlock only what was locked.
  m_bNavigationLocked = lock;
  if (RaceHud::IRaceHudCameraAccess* cameras = RaceHud::GetRaceHudCameraAccess()) cameras->SetCameraManagerEnabled(!lock);
}

void VoiceOverBehaviourController::OnEnter() {
  if (KIV::MetadataRegistryContext* context = GetRegistryContext()) {
    m_bRegistered = context->AddEntry("ZiduDI.VoiceOver", &m_Published, Published::GetMetadata());
  }
  // Subscribed before any line is played, so the end event of the first one is not missed.
  m_EndHandler.Subscribe("EndVoiceOverSound");
  IVoiceOver* service = Service();
  if (service == nullptr) return;
  m_bProceedAtEnd = ReadBool("VoiceOverProceedAtEnd", false);
  m_bProceedAtValidEnd = ReadBool("VoiceOverProceedAtValidEnd", false);
  m_bStopOnExit = ReadBool("VoiceOverStopOnExit", false);
  m_bNoStop = ReadBool("VoiceOverNoStop", false);
  const bool priority = ReadBool("VoiceOverUsePriority", false);
  std::vector<KIV::GVariant> ids;
  KIV::CGrowableArray<CObjectId> list;
  // The list of single lines wins over the tag groups. The groups are read only when the first
  // parameter is absent, not when it is present without usable ids.
  if (ReadList("VoiceOverTest", KIV::kVariantObjectId, ids)) {
    for (const KIV::GVariant& id : ids) list.PushBack(id.GetId());
    service->EnqueueVoiceOvers(list, priority);
  } else if (ReadList("VoiceOverTestGroup", KIV::kVariantObjectId, ids)) {
    for (const KIV::GVariant& id : ids) list.PushBack(id.GetId());
    service->EnqueueVoiceOversByTag(list, priority);
  }
  // With nothing to play no end event would come, so the page proceeds at once if it is meant to
  // go on at the end.
  if (!service->HasPlayable()) {
    if (m_bProceedAtEnd) SendAction("PROCEED");
    return;
  }
  // From here until the last line is over, leaving the page stops the voice unless VoiceOverNoStop
  // is set.
  m_bLinesEnded = false;
  // The voice-over records carry no dialog setting yet: every line plays at once, without a dialog.
  const DB::VoiceOver* record = DB::FindVoiceOver(service->GetCurrentEntry().voiceOver);
  (void)record;
  service->PlayCurrent();
}

void VoiceOverBehaviourController::VoiceOverEnd() {
  // Runs for the end event as well as for the skip timer in Update. Clearing the timer first keeps
  // a skipped line whose event does arrive from being ended a second time.
  m_bEndTimerRunning = false;
  IVoiceOver* service = Service();
  if (service != nullptr) {
    service->Advance();
    if (service->HasPlayable()) {
      KIV::GVariant delay;
      // The pause before the next line comes from the page's DelayTime if that is a real number,
      // otherwise from the database value. Update counts it down and then plays the line.
      m_fDelay = GetParam("DelayTime", delay) && delay.GetType() == KIV::kVariantReal ? delay.GetReal()
                                                                                     : DB::GetVoiceOverListValue();
      m_fDelayElapsed = 0.0f;
      m_bDelayRunning = true;
      return;
    }
  }
  // Reached when no playable line is left, and also when the service itself is missing.
  m_bLinesEnded = true;
  if (m_Published.UseDialog) {
    // Sends the dialog's movie clip to its closing label; if no provider answers, the flow goes on
    // without that.
    ActionRequest close = QueryProvider(CObjectId("GoToLabelAction"), CObjectId("VoiceOverDialog"));
    if (close.IsValid()) {
      KIV::GVariant text;
      text.SetString("MOV_VoiceOver");
      close.AddArgument(text);
      text.SetString("FRM_Close");
      close.AddArgument(text);
      close.Send();
    }
  }
  if (m_bProceedAtEnd) SendAction("PROCEED");
  if (m_bProceedAtValidEnd) SendAction("PROCEED");
}

void VoiceOverBehaviourController::Update(float frameTime) {
  if (m_bDelayRunning) {
    m_fDelayElapsed += frameTime;
    // The elapsed time is compared after the frame is added, so a delay of 0 plays the next line
    // in the following update.
    if (m_fDelayElapsed >= m_fDelay) {
      m_bDelayRunning = false;
      m_fDelayElapsed = 0.0f;
      if (IVoiceOver* service = Service()) service->PlayCurrent();
    }
  }
  if (m_bEndTimerRunning) {
    m_fEndElapsed += frameTime;
    // A skipped line ends even when the voice sends no end event.
    if (m_fEndElapsed > kSkipEndSeconds && !m_bLinesEnded) VoiceOverEnd();
  }
}

void VoiceOverBehaviourController::HandleAction(const ActionName& name, const KIV::GVariant& argument,
                                                const CObjectId& source) {
  // The base class sees the action first, whichever branch below takes it.
  ViewController::HandleAction(name, argument, source);
  const char* text = name.c_str();
  IVoiceOver* service = Service();
  if (std::strcmp(text, "VoiceOverDialogEntered") == 0 && m_Published.UseDialog) {
    if (service != nullptr) service->PlayCurrent();
  } else if (std::strcmp(text, "VoiceOverDialogExited") == 0 && m_Published.UseDialog) {
    if (m_bNavigationLocked) LockNavigation(false);
    SendAction("CLOSE_VOICE_OVER");
  } else if (std::strcmp(text, "VOICE_OVER_SKIP") == 0) {
    // A line that may not be skipped ignores the request altogether, so the timer does not start
    // either.
    if (service == nullptr || !service->IsCurrentSkippable()) return;
    if (!m_bNoStop) service->StopVoiceOver();
    // Started even when VoiceOverNoStop leaves the sound running, so a skip still leads on to the
    // next line once kSkipEndSeconds have passed.
    m_bEndTimerRunning = true;
    m_fEndElapsed = 0.0f;
    if (m_bNavigationLocked) LockNavigation(false);
  } else if (std::strcmp(text, "VIEW_DISPLAYED") == 0 && source == CObjectId("VoiceOverDialog") && m_Published.UseDialog) {
    // The opening label is sent only once the dialog reports that it is displayed; it is the
    // counterpart of the closing label in VoiceOverEnd.
    ActionRequest open = QueryProvider(CObjectId("GoToLabelAction"), CObjectId("VoiceOverDialog"));
    if (open.IsValid()) {
      KIV::GVariant label;
      label.SetString("MOV_VoiceOver");
      open.AddArgument(label);
      label.SetString("FRM_Start");
      open.AddArgument(label);
      open.Send();
    }
  }
}

void VoiceOverBehaviourController::OnExit() {
  m_EndHandler.Leave();
  IVoiceOver* service = Service();
  // Lines still pending are cut off on exit, while finished ones are stopped only if
  // VoiceOverStopOnExit asks for it. VoiceOverNoStop overrules both.
  if (service != nullptr && !m_bNoStop && (!m_bLinesEnded || m_bStopOnExit)) service->StopVoiceOver();
  if (m_bNavigationLocked) LockNavigation(false);
  if (m_bRegistered && GetRegistryContext() != nullptr) GetRegistryContext()->RemoveEntry("ZiduDI.VoiceOver");
  // Lets the destructor see that the entry is already gone.
  m_bRegistered = false;
}

// ---- registration

void RegisterPageBehaviours(CFSMFactory* factory) {
  if (factory == nullptr) return;
  // The id given here is the one the factory knows the creator by, so it must match the accessor
  // of the same class.
  factory->RegisterViewController(&ViewController::Create<KeepFocusBehaviour>, KeepFocusBehaviourClassId().GetId());
  factory->RegisterViewController(&ViewController::Create<RandomViewBehaviour>, RandomViewBehaviourClassId().GetId());
  factory->RegisterViewController(&ViewController::Create<SoundBehaviour>, SoundBehaviourClassId().GetId());
  factory->RegisterViewController(&ViewController::Create<RaiseTransitionBehaviour>,
                                  RaiseTransitionBehaviourClassId().GetId());
  factory->RegisterViewController(&ViewController::Create<SwapInputControllerBehaviour>,
                                  SwapInputControllerBehaviourClassId().GetId());
  factory->RegisterViewController(&ViewController::Create<VoiceOverBehaviourController>,
                                  VoiceOverBehaviourControllerClassId().GetId());
}
