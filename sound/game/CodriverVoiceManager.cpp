/*
 * Turns waiting co-driver triggers into spoken messages, one at a time. Load reads the scripts
 * list and builds a message for each usable kind; Dispatch then moves triggers from the input into
 * those messages and queues them, and Update starts, advances and ends the current one. Load has
 * to come first, since Dispatch passes over kinds that have no message. m_messages owns the
 * objects, while the queue and m_pCurrent only point into it.
 */
#include "sound/game/CodriverVoiceManager.h"

#include <cstdlib>

#include "genericlib/files/FileLayer.h"
#include "sound/game/CodriverVoiceInput.h"
#include "sound/game/VoiceMessageKinds.h"
#include "sound/library/SoundCommon.h"
#include "sound/library/SoundXml.h"
#include "xmllib/ZL_XmlDoc.h"

namespace {

// Indexed by kind, so the order has to follow VoiceMessageKind: entry 2, "PacenoteMsg", belongs to
// kVoicePacenote.
constexpr const char* kElements[CodriverVoiceManager::kKindCount] = {
    "CrashMsg",      "DamageMsg",       "PacenoteMsg",       "RallyChampionshipMsg", "RandomEventsMsg", "SplitTimeMsg",
    "StageArrivalMsg", "StageFinishMsg", "StandingCarMsg",  "StartMsg",             "WrongWayMsg"};

// The message of a kind with its sample maximum; null for the kinds that never speak.
CodriverVoiceMessage* MakeMessage(int kind, int& maxSamples) {
  switch (kind) {
    case kVoiceCrash: maxSamples = CrashVoiceMessage::kMaxSamples; return new CrashVoiceMessage;
    case kVoiceDamage: maxSamples = DamagesVoiceMessage::kMaxSamples; return new DamagesVoiceMessage;
    case kVoicePacenote: maxSamples = PacenoteVoiceMessage::kMaxSamples; return new PacenoteVoiceMessage;
    case kVoiceRandomEvents: maxSamples = RandomEventsVoiceMessage::kMaxSamples; return new RandomEventsVoiceMessage;
    case kVoiceSplitTime: maxSamples = SplitTimesVoiceMessage::kMaxSamples; return new SplitTimesVoiceMessage;
    case kVoiceStandingCar: maxSamples = StandingCarVoiceMessage::kMaxSamples; return new StandingCarVoiceMessage;
    case kVoiceStart: maxSamples = StartVoiceMessage::kMaxSamples; return new StartVoiceMessage;
    case kVoiceWrongWay: maxSamples = WrongWayVoiceMessage::kMaxSamples; return new WrongWayVoiceMessage;
    // Rally championship, stage arrival and stage finish end here. With no message, their triggers
    // stay waiting in the input.
    default: return nullptr;
  }
}

}  // namespace

const char* CodriverVoiceManager::ElementOf(int kind) { return kind >= 0 && kind < kKindCount ? kElements[kind] : ""; }

CodriverVoiceManager::CodriverVoiceManager(CodriverVoiceInput* input, int gender) : m_pInput(input) {
  // A kind without a priority attribute keeps -1 and so loses to any kind given 0 or more.
  for (int& priority : m_priorities) priority = -1;
  m_queue.reserve(kKindCount);
  const char* localisation = GetLocalisationFolder();
  // The folder ends in a separator so that a file name can follow it directly; a null or empty
  // localisation falls back to "UkEnglish\\".
  m_languageFolder = localisation != nullptr && localisation[0] != '\0' ? std::string(localisation) + "\\" : "UkEnglish\\";
  SetGender(gender);
}

CodriverVoiceManager::~CodriverVoiceManager() {
  for (CodriverVoiceMessage*& message : m_messages) {
    delete message;
    message = nullptr;
  }
}

void CodriverVoiceManager::SetGender(int gender) {
  m_gender = gender;
  // 0 gives no folder and 2 the female one; every other value, negative ones included, gives the
  // male one. Load passes the folder to each Init, so the gender is chosen before it.
  m_genderFolder = gender == 0 ? "" : gender == 2 ? "Female\\" : "Male\\";
}

VoiceMessage* CodriverVoiceManager::GetMessage(int kind) const {
  return kind >= 0 && kind < kKindCount ? m_messages[kind] : nullptr;
}

bool CodriverVoiceManager::ReadScriptsList(const char* path) {
  return SoundXmlReadChildren(path, [this](CZL_XmlElement* child) {
    for (int kind = 0; kind < kKindCount; ++kind) {
      if (!SoundXmlIsNamed(child, kElements[kind])) continue;
      std::string text;
      if (SoundXmlText(child, text, VoiceMessage::kMaxPath, "CodriverVoiceManager", true)) m_scriptPaths[kind] = text;
      std::string number;
      // A missing or empty attribute leaves the earlier value. atoi turns text that is not a
      // number into 0, which still ranks above the default -1.
      if (SoundWideToLatin1(child->GetAttributeW(u"priority"), number, 32) && !number.empty()) {
        m_priorities[kind] = std::atoi(number.c_str());
      }
      if (SoundWideToLatin1(child->GetAttributeW(u"play_immediately"), number, 32) && !number.empty()) {
        // Only a non-zero number switches this on: "1" does, while "true" reads as 0.
        m_playImmediately[kind] = std::atoi(number.c_str()) != 0;
      }
    }
  });
}

bool CodriverVoiceManager::Load(const char* scriptsList) {
  if (g_bAudioDisabled) return false;
  if (!ReadScriptsList(scriptsList)) return false;
  static constexpr int kOrder[] = {kVoiceCrash,      kVoiceDamage,      kVoicePacenote, kVoiceRandomEvents,
                                   kVoiceSplitTime,  kVoiceStandingCar, kVoiceStart,    kVoiceWrongWay};
  bool any = false;
  for (int kind : kOrder) {
    const std::string& path = m_scriptPaths[kind];
    // A kind is left out when its path is missing or is the word "unused".
    if (path.empty() || SoundXmlEqualsNoCase(path, "unused")) continue;
    int maxSamples = 0;
    CodriverVoiceMessage* message = MakeMessage(kind, maxSamples);
    if (message == nullptr) continue;
    // A kind whose Init fails is deleted and its slot stays null, without stopping the others;
    // Load returns true if at least one succeeds.
    if (!message->Init(path.c_str(), m_languageFolder, maxSamples, m_priorities[kind], kind, m_playImmediately[kind],
                       m_genderFolder)) {
      delete message;
      continue;
    }
    m_messages[kind] = message;
    any = true;
  }
  PublishThresholds();
  return any;
}

void CodriverVoiceManager::PublishThresholds() {
  // The casts rely on MakeMessage building exactly this class for the slot. A null slot stays null
  // through the cast, and its thresholds remain at -1.
  if (const auto* standing = static_cast<const StandingCarVoiceMessage*>(m_messages[kVoiceStandingCar])) {
    m_thresholds[0] = standing->m_fPauseTimeThreshold;
  }
  if (const auto* crash = static_cast<const CrashVoiceMessage*>(m_messages[kVoiceCrash])) {
    m_thresholds[1] = crash->m_fIntensityThreshold;
    m_thresholds[2] = crash->m_fPauseTimeThreshold;
  }
  if (const auto* wrong = static_cast<const WrongWayVoiceMessage*>(m_messages[kVoiceWrongWay])) {
    m_thresholds[3] = wrong->m_fFirstPauseTimeThreshold;
    m_thresholds[4] = wrong->m_fPauseTimeThreshold;
  }
}

void CodriverVoiceManager::Dispatch() {
  if (m_pInput == nullptr) return;
  m_bReplay = m_pInput->replay;
  m_bPaused = m_pInput->paused;
  for (int kind = 0; kind < kKindCount; ++kind) {
    // A trigger of the kind now speaking stays waiting, so TakeParams does not change a message in
    // mid-speech.
    if (m_pInput->idle[kind] || kind == m_currentKind || m_messages[kind] == nullptr) continue;
    // The parameters have to be taken before Reset below wipes the record.
    m_messages[kind]->TakeParams(*m_pInput);
    Enqueue(kind);
    m_pInput->idle[kind] = true;
    m_pInput->Reset(kind);
  }
}

void CodriverVoiceManager::Enqueue(int kind) {
  // Pushes pass at sizes 0 to 11, so the queue holds at most 12 messages.
  if (static_cast<int>(m_queue.size()) > kKindCount) return;
  m_queue.push_back(m_messages[kind]);
}

void CodriverVoiceManager::Update() {
  // m_bPaused changes only in Dispatch, so Dispatch has to keep running for a pause to end.
  if (m_bPaused) return;
  if (m_pCurrent == nullptr) {
    StartNext();
    return;
  }
  if (m_pCurrent->IsPlaying()) {
    if (TryInterrupt()) return;
    m_pCurrent->SetViewKind(m_viewKind);
    m_pCurrent->SetReplay(m_bReplay);
    m_pCurrent->Update();
    return;
  }
  // The next message starts on the following call, because this one only clears the current
  // message.
  m_pCurrent->OnFinished();
  m_pCurrent = nullptr;
  m_currentKind = -1;
}

void CodriverVoiceManager::StartNext() {
  if (m_queue.empty()) return;
  size_t best = 0;
  for (size_t i = 1; i < m_queue.size(); ++i) {
    // The strict comparison lets the earlier entry win a tie: priorities 3, 5, 5 pick index 1.
    if (m_queue[i]->GetPriority() > m_queue[best]->GetPriority()) best = i;
  }
  m_pCurrent = m_queue[best];
  m_queue.erase(m_queue.begin() + static_cast<std::ptrdiff_t>(best));
  m_currentKind = m_pCurrent->GetKind();
  StartCurrent();
}

void CodriverVoiceManager::StartCurrent() {
  if (m_pCurrent == nullptr || m_pCurrent->IsPlaying()) return;
  m_pCurrent->SetViewKind(m_viewKind);
  m_pCurrent->SetReplay(m_bReplay);
  m_pCurrent->Start();
}

bool CodriverVoiceManager::TryInterrupt() {
  for (size_t i = 0; i < m_queue.size(); ++i) {
    // The first such entry in queue order wins; neither its priority nor that of the current
    // message is compared.
    if (!m_queue[i]->IsPlayImmediately()) continue;
    m_pCurrent->Stop();
    m_pCurrent = m_queue[i];
    m_currentKind = m_pCurrent->GetKind();
    m_queue.erase(m_queue.begin() + static_cast<std::ptrdiff_t>(i));
    StartCurrent();
    return true;
  }
  return false;
}

void CodriverVoiceManager::Reset() {
  if (m_pCurrent != nullptr) m_pCurrent->OnFinished();
  m_pCurrent = nullptr;
  m_currentKind = -1;
  // Loaded messages, and triggers still waiting in the input, are kept.
  m_queue.clear();
}
