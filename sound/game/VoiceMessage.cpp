/*
 * Plays one spoken message from a set of recorded samples. Init reads the script, loads the
 * library and creates the sounds, in that order, since the script names the library. Start draws a
 * sample into m_currentResource, which Update, Stop and IsPlaying then work on. Update has to be
 * called repeatedly: it renews the gain while the sample plays and calls OnFinished once it no
 * longer does.
 */
#include "sound/game/VoiceMessage.h"

#include <cstdlib>

#include "genericlib/math/Ran0Random.h"
#include "screens/common/CommonHelpers.h"
#include "sound/library/SoundCommon.h"
#include "sound/library/SoundXml.h"
#include "sound/library/ZL_AudioManager.h"
#include "sound/library/ZL_Sound.h"
#include "sound/library/ZL_SoundLib.h"
#include "xmllib/ZL_XmlDoc.h"

namespace {

constexpr const char* kVoiceLabel = "VoiceMessage";
// A name's position is the slot its value is stored in. SelectViewAttenuator reads the same tables
// by slot constant, so this order and those constants must agree.
constexpr const char* kViewNames[5] = {"ViewOutside", "ViewOutsideFar", "ViewBonnet", "ViewCockpit", "ViewTV"};

float ElementFloat(CZL_XmlElement* element) { return element->GetFloat(0.0f); }

// Views the script does not name keep the values they had; of two entries for one view, the later
// wins.
void ReadViewAttenuators(CZL_XmlElement* element, float (&attenuators)[5]) {
  for (CZL_XmlElement* child = element->GetFirstChild(); child != nullptr; child = child->GetNext()) {
    if (!child->IsElement()) continue;
    for (int v = 0; v < 5; ++v) {
      if (SoundXmlIsNamed(child, kViewNames[v])) attenuators[v] = ElementFloat(child);
    }
  }
}

}  // namespace

VoiceMessage::VoiceMessage(int maxSamples) : m_seed(static_cast<KIV::int32>(GetTimeMicroseconds())) {
  // A negative count would turn into a huge size_t, so it reserves nothing instead.
  m_sounds.reserve(maxSamples > 0 ? static_cast<size_t>(maxSamples) : 0u);
}

VoiceMessage::~VoiceMessage() {
  // Sounds go before the library whose templates created them. Entries can be null, because
  // LoadSounds stores failed creations too.
  for (CZL_Sound* sound : m_sounds) {
    if (sound == nullptr) continue;
    sound->Stop();
    sound->Release();
  }
  m_sounds.clear();
  if (m_pLibrary != nullptr) {
    if (CZL_AudioManager* audio = CZL_AudioManager::GetInstance()) audio->DestroySoundLib(m_pLibrary);
    m_pLibrary = nullptr;
  }
}

bool VoiceMessage::Init(const char* scriptPath, const std::string& languageFolder, int maxSamples, int priority,
                        int kind, bool playImmediately, const std::string& genderFolder) {
  m_priority = priority;
  m_kind = kind;
  m_bPlayImmediately = playImmediately;
  if (!ReadScript(scriptPath)) return false;
  if (!LoadSounds(languageFolder, maxSamples, genderFolder)) return false;
  return PostInit();
}

bool VoiceMessage::ReadScript(const char* path) {
  return SoundXmlReadChildren(path, [this](CZL_XmlElement* child) {
    if (SoundXmlIsNamed(child, "Dictionary")) {
      std::string text;
      // If the text cannot be read, the path stays as it was; an empty one makes LoadSounds fail.
      if (SoundXmlText(child, text, kMaxPath, kVoiceLabel, true)) m_dictionaryPath = text;
    } else if (SoundXmlIsNamed(child, "MessageAttenuator")) {
      m_fMessageAttenuator = ElementFloat(child);
    } else if (SoundXmlIsNamed(child, "RaceLimiterAttenuators")) {
      ReadViewAttenuators(child, m_raceAttenuators);
    } else if (SoundXmlIsNamed(child, "ReplayLimiterAttenuators")) {
      ReadViewAttenuators(child, m_replayAttenuators);
    } else if (SoundXmlIsNamed(child, "MessageConfig")) {
      ReadMessageConfig(child);
    }
  });
}

// Puts the folder directly before the file name: "a/b.lib" with "en/" gives "a/en/b.lib". The
// folder must bring its own trailing separator. The length is tested first, so a refused path is
// unchanged.
bool VoiceMessage::InsertFolder(std::string& path, const std::string& folder) {
  const size_t slash = path.find_last_of("\\/:");
  const size_t at = slash == std::string::npos ? 0 : slash + 1;
  if (path.size() + folder.size() > kMaxPath) return false;
  path.insert(at, folder);
  return true;
}

bool VoiceMessage::LoadSounds(const std::string& languageFolder, int maxSamples, const std::string& genderFolder) {
  if (m_pLibrary == nullptr) {
    if (m_dictionaryPath.empty() || SoundXmlEqualsNoCase(m_dictionaryPath, "unused")) return false;
    // Works on a copy, so a retry after a failure starts from the script's path. Language goes in
    // first and gender second, which nests them: "a/en/f/b.lib".
    std::string path = m_dictionaryPath;
    // A path that the folders would take past its room is refused, never cut.
    if ((!languageFolder.empty() && !InsertFolder(path, languageFolder)) ||
        (!genderFolder.empty() && !InsertFolder(path, genderFolder))) {
      SoundCheck(true, kVoiceLabel, "dictionary path too long");
      return false;
    }
    if (CZL_AudioManager* audio = CZL_AudioManager::GetInstance()) {
      m_pLibrary = audio->CreateSoundLib(path.c_str(), false, false);
    }
  }
  if (m_pLibrary == nullptr) return false;
  // A repeated call must not append a second set of sounds to m_sounds.
  if (m_bLoaded) return true;
  m_bLoaded = true;
  const int waves = m_pLibrary->GetWaveCount();
  // With 12 waves and a limit of 8, 8 are used; a negative limit gives 0, and loading still
  // succeeds.
  m_resourceCount = static_cast<KIV::uint32>(std::max(0, std::min(waves, maxSamples)));
  for (KIV::uint32 i = 0; i < m_resourceCount; ++i) {
    CZL_SoundTemplate* source = m_pLibrary->GetSoundTemplate(static_cast<int>(i));
    CZL_Sound* sound = source != nullptr ? source->CreateSound() : nullptr;
    // Failed sounds are stored as null to keep each index equal to its wave number.
    m_sounds.push_back(sound);
    if (sound != nullptr) sound->SetLooping(false);
  }
  return true;
}

int VoiceMessage::PickRandomResource(int n) {
  if (n == 0 || n == 1 || n > static_cast<int>(m_resourceCount)) return 0;
  const float width = 1.0f / static_cast<float>(n);
  int index = 0;
  // Splits 0 to 1 into n equal parts: with n = 4, a draw of 0.6 falls in 0.5 to 0.75 and picks
  // index 2. A playing sample is drawn again, five draws at most. The fallback after that is not
  // tested for playing; PlayCurrent does nothing if it is.
  for (int draw = 0; draw < 5; ++draw) {
    const float r = Ran0Random::NextFloatBelowOne(m_seed);
    // Rounding can leave the summed widths just short of 1, so a draw above the last bound goes to
    // the last sample.
    index = n - 1;
    float low = 0.0f;
    for (int i = 0; i < n; ++i) {
      const float high = low + width;
      if (low <= r && r < high) {
        index = i;
        break;
      }
      low = high;
    }
    const CZL_Sound* sound = GetSound(index);
    if (sound == nullptr || !sound->IsPlaying()) return index > static_cast<int>(m_resourceCount) - 1 ? 0 : index;
  }
  // Every draw met a playing sample: the one after the last.
  index = index >= static_cast<int>(m_resourceCount) - 1 ? 0 : index + 1;
  return index > static_cast<int>(m_resourceCount) - 1 ? 0 : index;
}

void VoiceMessage::Start() {
  m_currentResource = PickRandomResource(static_cast<int>(m_resourceCount));
  PlayCurrent();
}

void VoiceMessage::PlayCurrent() {
  CZL_Sound* sound = IsValidResource(m_currentResource) ? GetSound(m_currentResource) : nullptr;
  if (sound == nullptr || sound->IsPlaying()) return;
  // Must precede SetGain, as it sets one of the two factors: a view value of 0.5 and a message
  // value of 0.8 give a gain of 0.4.
  SelectViewAttenuator();
  sound->SetGain(m_fViewAttenuator * m_fMessageAttenuator, false);
  sound->Play();
  sound->Update(0, false);
}

void VoiceMessage::RefreshCurrent() {
  CZL_Sound* sound = GetSound(m_currentResource);
  if (sound == nullptr) return;
  // Chosen anew on each refresh, so a change of camera or a switch to replay is heard during a
  // running message.
  SelectViewAttenuator();
  sound->SetGain(m_fViewAttenuator * m_fMessageAttenuator, false);
  sound->Update(0, false);
}

void VoiceMessage::Update() {
  if (!IsValidResource(m_currentResource)) return;
  const CZL_Sound* sound = GetSound(m_currentResource);
  // A null sound counts as finished, so a sample that could not be created does not hold up the
  // message.
  if (sound != nullptr && sound->IsPlaying()) RefreshCurrent();
  else OnFinished();
}

void VoiceMessage::Stop() {
  if (IsValidResource(m_currentResource)) {
    CZL_Sound* sound = GetSound(m_currentResource);
    if (sound != nullptr && sound->IsPlaying()) sound->Stop();
  }
  // Called even if nothing was playing, unlike in Update, which returns early without a valid
  // sample.
  OnFinished();
}

bool VoiceMessage::IsPlaying() const {
  if (!IsValidResource(m_currentResource)) return false;
  const CZL_Sound* sound = GetSound(m_currentResource);
  return sound != nullptr && sound->IsPlaying();
}

void VoiceMessage::SelectViewAttenuator() {
  const float* table = m_bReplay ? m_replayAttenuators : m_raceAttenuators;
  // Kinds without a branch below, such as 0, 1 or 11, use the outside value. In a replay, kind 7
  // reads the TV slot of m_replayAttenuators.
  int slot = kOutside;
  if (m_viewKind == 2) slot = kOutsideFar;
  else if (m_viewKind == 3 || m_viewKind == 4) slot = kBonnet;
  else if (m_viewKind >= 5 && m_viewKind <= 9) slot = kTV;
  else if (m_viewKind == 10) slot = kCockpit;
  m_fViewAttenuator = table[slot];
}
