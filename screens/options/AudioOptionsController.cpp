/*
 * Keeps two maps of the seven volumes by option id: the values at opening and the current ones.
 * OnEnter fills both from the options module and shows the current ones, a slider event changes
 * the current map and the module together, and OnAction compares the maps to choose how the page
 * is left. One index links the name table, the ids and the read and write switches.
 */
#include "screens/options/AudioOptionsController.h"

#include <cmath>

#include "modules/ModuleInterfaces.h"

namespace {

// The position of a name is the case number in ReadAudioVolume and WriteAudioVolume, so the three
// must change together.
constexpr const char* kAudioOptionNames[AudioOptionsController::kVolumeCount] = {
    "ENGINE_VOLUME",     "RACE_EFFECTS_VOLUME", "SPECIAL_EFFECTS_VOLUME", "MENU_MUSIC_VOLUME",
    "RACE_MUSIC_VOLUME", "MENU_EFFECTS_VOLUME", "VOICEOVER_VOLUME"};

// The default case serves index 6, the voice-over; callers pass 0 to 6, so nothing else reaches
// it.
KIV::int32 ReadAudioVolume(IOptionsModule& options, int index) {
  switch (index) {
    case 0: return options.GetEngineVolume();
    case 1: return options.GetRaceEffectsVolume();
    case 2: return options.GetSpecialEffectsVolume();
    case 3: return options.GetMusicMenuVolume();
    case 4: return options.GetMusicRaceVolume();
    case 5: return options.GetMenuEffectsVolume();
    default: return options.GetSpeechVolume();
  }
}

// Must mirror ReadAudioVolume case by case, or a slider would show one volume and change another.
void WriteAudioVolume(IOptionsModule& options, int index, KIV::int32 value) {
  switch (index) {
    case 0: options.SetEngineVolume(value); break;
    case 1: options.SetRaceEffectsVolume(value); break;
    case 2: options.SetSpecialEffectsVolume(value); break;
    case 3: options.SetMusicMenuVolume(value); break;
    case 4: options.SetMusicRaceVolume(value); break;
    case 5: options.SetMenuEffectsVolume(value); break;
    default: options.SetSpeechVolume(value); break;
  }
}

// Toward zero; a value out of the int range or not a number gives the nearest bound or 0.
KIV::int32 TruncatedVolume(float value) {
  // Not-a-number is the one value that differs from itself.
  if (!(value == value)) return 0;
  // 2147483520 is the largest float below 2^31, so what passes both bounds fits the cast, whose
  // result would otherwise be undefined.
  if (value >= 2147483520.0f) return 2147483647;
  if (value <= -2147483648.0f) return -2147483647 - 1;
  // 72.9 becomes 72 and -0.5 becomes 0.
  return static_cast<KIV::int32>(std::trunc(value));
}

}  // namespace

const ClassID& AudioOptionsController::StaticClassId() {
  static const Screens::PageClassId id("AudioOptionsController");
  return id;
}

AudioOptionsController::AudioOptionsController(const ViewControllerCreationArgs& args) : ViewController(args) {
  // The ids are built before the subscription, since the handler looks them up.
  for (int i = 0; i < kVolumeCount; ++i) m_Ids[i] = CObjectId(kAudioOptionNames[i]);
  Screens::SubscribeProgressEvent(m_Changed, this, Screens::kProgressChanged, &AudioOptionsController::OnProgressChanged);
}

AudioOptionsController::~AudioOptionsController() = default;

int AudioOptionsController::VolumeIndex(const CObjectId& id) const {
  for (int i = 0; i < kVolumeCount; ++i) {
    if (m_Ids[i] == id) return i;
  }
  return -1;
}

void AudioOptionsController::OnEnter() {
  if (auto* options = Screens::FindPageModule<IOptionsModule>(GetMacroController())) {
    for (int i = 0; i < kVolumeCount; ++i) {
      const KIV::int32 volume = ReadAudioVolume(*options, i);
      // Both maps start equal, so HasChanges is false until a slider moves. Each entry to the page
      // takes a new opening state.
      Screens::OptionEntry(m_Current, m_Ids[i]) = volume;
      Screens::OptionEntry(m_Initial, m_Ids[i]) = volume;
    }
  }
  Widgets::DataView::IModel* view = Screens::FindDataView("AudioOptionsDV");
  if (view == nullptr) return;
  Widgets::DataView::ModelCommitGuard commit(view);
  Widgets::DataView::IArrayModel* rows = Screens::FindArrayChild(view, "Options");
  if (rows == nullptr) return;
  for (unsigned i = 0; i < rows->GetCount(); ++i) {
    KIV::TString<char> option;
    // The page layout decides the order of the rows, so each is matched by its own id and not by
    // its position; one without a readable id keeps its value.
    if (!Screens::ReadValueAt(rows->GetItem(i), "OptionId", option)) continue;
    const int volume = Screens::OptionEntry(m_Current, CObjectId(option.c_str()));
    Screens::SetRowValue(rows, i, "OptionValue", volume);
  }
  Screens::OptionsPageLog().Info("the audio page opens on the volumes %d %d %d %d %d %d %d",
                                 Screens::OptionEntry(m_Current, m_Ids[0]), Screens::OptionEntry(m_Current, m_Ids[1]),
                                 Screens::OptionEntry(m_Current, m_Ids[2]), Screens::OptionEntry(m_Current, m_Ids[3]),
                                 Screens::OptionEntry(m_Current, m_Ids[4]), Screens::OptionEntry(m_Current, m_Ids[5]),
                                 Screens::OptionEntry(m_Current, m_Ids[6]));
}

void AudioOptionsController::OnProgressChanged(Widgets::ProgressEventParam& param) {
  const CObjectId id(param.m_szName != nullptr ? param.m_szName : "");
  auto* options = Screens::FindPageModule<IOptionsModule>(GetMacroController());
  if (options == nullptr) return;
  const int index = VolumeIndex(id);
  // Leaves before the map is touched, so progress events from other widgets add no entry to
  // m_Current.
  if (index < 0) return;
  const KIV::int32 volume = TruncatedVolume(param.m_fValue);
  Screens::OptionEntry(m_Current, id) = volume;
  WriteAudioVolume(*options, index, volume);
  Screens::OptionsPageLog().Info("volume %s set to %d", kAudioOptionNames[index], static_cast<int>(volume));
}

// Compares values, not moves: a slider taken from 50 to 70 and back to 50 counts as unchanged.
// With no opening values recorded the answer is false.
bool AudioOptionsController::HasChanges() {
  for (int i = 0; i < m_Initial.Count(); ++i) {
    const CObjectId key = m_Initial[i].key;
    const KIV::int32 opening = m_Initial[i].value;
    if (Screens::OptionEntry(m_Current, key) != opening) return true;
  }
  return false;
}

void AudioOptionsController::OnAction(const ActionName& name, const KIV::GVariant& argument) {
  (void)argument;
  const char* action = name.c_str();
  if (Screens::OptionActionIs(action, "BACK_PRESSED") || Screens::OptionActionIs(action, "OK_PRESSED")) {
    if (HasChanges()) {
      // The slider moves have already reached the module, so storing needs no values passed here.
      if (auto* options = Screens::FindPageModule<IOptionsModule>(GetMacroController())) options->StoreVolumes();
      SendAction(Screens::kSaveOptionsLabel);
    } else {
      SendAction(Screens::kBackLabel);
    }
  } else if (Screens::OptionActionIs(action, "BACK_CONFIRM")) {
    // Left without keeping: the mix goes back to the stored volumes.
    if (HasChanges()) {
      if (auto* options = Screens::FindPageModule<IOptionsModule>(GetMacroController())) options->LoadVolumes();
      // Brings the map back in line with the opening values, so a later HasChanges does not report
      // the dropped moves.
      for (int i = 0; i < m_Initial.Count(); ++i) Screens::OptionEntry(m_Current, m_Initial[i].key) = m_Initial[i].value;
    }
    SendAction(Screens::kBackLabel);
  }
}
