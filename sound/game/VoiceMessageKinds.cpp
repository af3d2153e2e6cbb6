/*
 * Turns script elements and voice input into a choice of sample for the co-driver's remarks. The
 * config readers store thresholds, sample numbers and named events; PostInit then indexes the
 * events, and without that step a lookup finds nothing. For a remark, TakeParams copies its fields
 * from the input, Start resolves them to a sample where a kind overrides it, and OnFinished clears
 * the current sample and the values that Start used. Pace notes go further and play a series of
 * samples, moved on by Update.
 */
#include "sound/game/VoiceMessageKinds.h"

#include <cstdlib>

#include "sound/game/CodriverVoiceInput.h"
#include "sound/library/SoundXml.h"
#include "sound/library/ZL_Sound.h"
#include "xmllib/ZL_XmlDoc.h"

namespace {

// Stands for no event. The kinds reset their event to it when a remark ends, so a Start without
// fresh parameters finds nothing unless a script uses this name.
const CObjectId kInvalidVoiceEvent("Invalid");

std::string Attribute(CZL_XmlElement* element, const char16_t* name) {
  std::string text;
  SoundWideToLatin1(element->GetAttributeW(name), text, 259);
  return text;
}

// The children of the element, elements only.
template <class F>
void ForEachChild(CZL_XmlElement* element, F&& f) {
  // A null element gives no passes, so callers need no check of their own.
  for (CZL_XmlElement* child = element != nullptr ? element->GetFirstChild() : nullptr; child != nullptr;
       child = child->GetNext()) {
    if (child->IsElement()) f(child);
  }
}

// The event's sample made current and played when it has one at a drawn place.
void PlayEventSample(VoiceMessage& message, const VoiceEventTable& events, const CObjectId& id) {
  const VoiceEventTable::Event* event = events.Find(id);
  if (event == nullptr || event->resources.empty()) return;
  const int n = static_cast<int>(event->resources.size());
  // The draw is over the event's list, not over the library: with resources 4, 7 and 9 a draw of 1
  // selects sample 7. A draw of n or more plays nothing and leaves the current sample as it was.
  const int position = message.PickRandomResource(n);
  if (position >= n) return;
  message.SetCurrentResource(event->resources[static_cast<size_t>(position)]);
  // The number comes from the script and may lie outside the library, so it is checked before
  // playing. It stays the current resource even when nothing plays.
  if (message.IsValidResource(message.GetCurrentResource())) message.PlayCurrent();
}

}  // namespace

// ---- event table

void VoiceEventTable::AddEvent(CZL_XmlElement* element, bool skipEmptyName) {
  Event event;
  event.name = Attribute(element, u"ID");
  // With skipEmptyName a nameless event is dropped; otherwise it is stored like the rest.
  if (skipEmptyName && event.name.empty()) return;
  ForEachChild(element, [&](CZL_XmlElement* child) {
    // Samples keep the order of the script, which matters to pace notes because they speak only
    // the first.
    if (SoundXmlIsNamed(child, "ResourceIndex")) event.resources.push_back(child->GetInt(0));
  });
  m_events.push_back(std::move(event));
}

// Must run after the last AddEvent, since Find looks only in the index. Of two events with the
// same id at places 1 and 4 the index keeps 4; the earlier one stays in the list but can no longer
// be found.
void VoiceEventTable::BuildIndex() {
  m_index.clear();
  for (size_t i = 0; i < m_events.size(); ++i) m_index[CObjectId(m_events[i].name.c_str()).ToUInt64()] = static_cast<int>(i);
}

// Gives null for an unknown id. The pointer refers into the event list, so adding another event
// may invalidate it.
const VoiceEventTable::Event* VoiceEventTable::Find(const CObjectId& id) const {
  const auto found = m_index.find(id.ToUInt64());
  return found != m_index.end() ? &m_events[static_cast<size_t>(found->second)] : nullptr;
}

// ---- crash

void CrashVoiceMessage::Start() {
  if (!m_bTriggered) return;
  PlayEventSample(*this, m_events, m_event);
}

void CrashVoiceMessage::OnFinished() {
  m_currentResource = -1;
  m_bTriggered = false;
  m_event = kInvalidVoiceEvent;
}

// Each child element of CrashEvents counts as an event whatever its name, unlike the pace notes,
// which accept only NoteEvent.
bool CrashVoiceMessage::ReadMessageConfig(CZL_XmlElement* element) {
  ForEachChild(element, [&](CZL_XmlElement* child) {
    if (SoundXmlIsNamed(child, "IntensityThreshold")) m_fIntensityThreshold = child->GetFloat(0.0f);
    else if (SoundXmlIsNamed(child, "PauseTimeThreshold")) m_fPauseTimeThreshold = child->GetFloat(0.0f);
    else if (SoundXmlIsNamed(child, "CrashEvents")) ForEachChild(child, [&](CZL_XmlElement* e) { m_events.AddEvent(e, false); });
  });
  return true;
}

bool CrashVoiceMessage::PostInit() {
  m_events.BuildIndex();
  return true;
}

void CrashVoiceMessage::TakeParams(const CodriverVoiceInput& input) {
  m_bTriggered = input.crashTriggered;
  m_event = input.crashEvent;
}

// ---- damage

DamagesVoiceMessage::DamagesVoiceMessage() : CodriverVoiceMessage(kMaxSamples) {
  // The array has no initializer of its own, so this loop is what keeps SampleFor from reading
  // undefined values when the script leaves a sample out.
  for (KIV::int32& sample : m_samples) sample = -1;
}

// The generic flag wins over part and severity. Otherwise the severity selects a block of six:
// part 2 with severity 1 gives place 2 + 6 * 1 = 8, the high-damage sample of the brakes. Values
// out of range give -1.
int DamagesVoiceMessage::SampleFor(int part, int severity, bool generic) const {
  if (generic) return m_samples[12];
  if (part >= 0 && part <= 5 && severity >= 0 && severity <= 1) return m_samples[part + 6 * severity];
  return -1;
}

void DamagesVoiceMessage::Start() {
  m_currentResource = SampleFor(m_part, m_severity, m_bGeneric);
  // An entry of -1 fails this check, so damage without a sample stays silent.
  if (IsValidResource(m_currentResource)) PlayCurrent();
}

void DamagesVoiceMessage::OnFinished() {
  m_currentResource = -1;
  m_value = 0;
  m_part = -1;
  m_severity = -1;
  m_bGeneric = false;
}

bool DamagesVoiceMessage::ReadMessageConfig(CZL_XmlElement* element) {
  // The order fixes the part numbers, and the input's damagePart is used as the same index. Moving
  // a name would give its samples to another part.
  static constexpr const char* kParts[6] = {"ENGINE", "RADIATOR", "BRAKES", "WHEEL", "SUSPENSIONS", "GEARS"};
  ForEachChild(element, [&](CZL_XmlElement* child) {
    if (SoundXmlIsNamed(child, "Part")) {
      const std::string name = Attribute(child, u"name");
      for (int p = 0; p < 6; ++p) {
        if (name != kParts[p]) continue;
        const std::string low = Attribute(child, u"LowDamage_sample");
        const std::string high = Attribute(child, u"HighDamage_sample");
        // A missing or empty attribute leaves the entry alone; atoi would turn it into 0, which is
        // a sample index.
        if (!low.empty()) m_samples[p] = std::atoi(low.c_str());
        if (!high.empty()) m_samples[p + 6] = std::atoi(high.c_str());
      }
    } else if (SoundXmlIsNamed(child, "GenericMessage")) {
      m_samples[12] = child->GetInt(-1);
    }
  });
  return true;
}

void DamagesVoiceMessage::TakeParams(const CodriverVoiceInput& input) {
  m_value = input.damageValue;
  m_part = input.damagePart;
  m_severity = input.damageSeverity;
  m_bGeneric = input.damageGeneric;
}

// ---- pace notes

bool PacenoteVoiceMessage::PlayNote(const CObjectId& note) {
  const VoiceEventTable::Event* event = m_events.Find(note);
  if (event == nullptr || event->resources.empty()) return false;
  // Takes the first sample instead of drawing one, so a note is always spoken by the same sample.
  m_currentResource = event->resources.front();
  if (!IsValidResource(m_currentResource)) return false;
  PlayCurrent();
  return true;
}

void PacenoteVoiceMessage::Start() {
  m_position = 0;
  // A first note that cannot be played ends the series at once and leaves m_bRunning false.
  if (!PlayNote(m_notes[0])) OnFinished();
}

void PacenoteVoiceMessage::PlayCurrent() {
  VoiceMessage::PlayCurrent();
  // Set here because both the first note and the later ones come through this method.
  m_bRunning = true;
}

void PacenoteVoiceMessage::Update() {
  const CZL_Sound* sound = GetSound(m_currentResource);
  const bool playing = IsValidResource(m_currentResource) && sound != nullptr && sound->IsPlaying();
  // On the last note, or with a count of 0, only the end of the sample is awaited. With three
  // notes, positions 0 and 1 move on below and position 2 ends here.
  if (m_position >= m_noteCount - 1 || m_position < 0) {
    if (!playing) OnFinished();
    return;
  }
  // Counts from the start of the note, the playing time included. With a pause of 5 the next note
  // comes at the sixth update at the earliest, or at the first update that finds a longer sample
  // ended.
  ++m_updatesSinceNote;
  if (!IsValidResource(m_currentResource)) return;
  if (playing || m_updatesSinceNote <= m_pauseBetweenNotes) {
    if (playing) RefreshCurrent();
    return;
  }
  // The test at the top left room for one more, so the new position is at most m_noteCount - 1 and
  // stays inside m_notes.
  ++m_position;
  m_updatesSinceNote = 0;
  const CObjectId& note = m_notes[m_position];
  // An empty note, or one the script does not name, is passed at the next update.
  if (note == CObjectId("") || m_events.Find(note) == nullptr) return;
  // A known note without a valid sample ends the whole series, whereas an unknown one is passed
  // over above.
  if (!PlayNote(note)) OnFinished();
}

void PacenoteVoiceMessage::OnFinished() {
  m_currentResource = -1;
  m_noteCount = 0;
  for (CObjectId& note : m_notes) note = kInvalidVoiceEvent;
  m_position = 0;
  m_updatesSinceNote = 0;
  m_bRunning = false;
}

bool PacenoteVoiceMessage::ReadMessageConfig(CZL_XmlElement* element) {
  ForEachChild(element, [&](CZL_XmlElement* child) {
    if (SoundXmlIsNamed(child, "m_pauseBetweenNotes")) {
      m_pauseBetweenNotes = child->GetInt(0);
    } else if (SoundXmlIsNamed(child, "NoteEvents")) {
      ForEachChild(child, [&](CZL_XmlElement* e) {
        if (SoundXmlIsNamed(e, "NoteEvent")) m_events.AddEvent(e, true);
      });
    }
  });
  return true;
}

bool PacenoteVoiceMessage::PostInit() {
  m_events.BuildIndex();
  return true;
}

void PacenoteVoiceMessage::TakeParams(const CodriverVoiceInput& input) {
  // Update walks the array by this count, so it is held to 0 to 6: 9 becomes 6 and -2 becomes 0.
  m_noteCount = std::min<KIV::int32>(std::max<KIV::int32>(input.pacenoteCount, 0), kMaxNotes);
  for (int i = 0; i < kMaxNotes; ++i) m_notes[i] = input.pacenotes[i];
}

// ---- random events, split times

void RandomEventsVoiceMessage::Start() { PlayEventSample(*this, m_events, m_event); }

void RandomEventsVoiceMessage::OnFinished() {
  m_currentResource = -1;
  m_event = kInvalidVoiceEvent;
}

bool RandomEventsVoiceMessage::ReadMessageConfig(CZL_XmlElement* element) {
  ForEachChild(element, [&](CZL_XmlElement* child) {
    if (SoundXmlIsNamed(child, "RandomEvent")) m_events.AddEvent(child, false);
  });
  return true;
}

bool RandomEventsVoiceMessage::PostInit() {
  m_events.BuildIndex();
  return true;
}

void RandomEventsVoiceMessage::TakeParams(const CodriverVoiceInput& input) { m_event = input.randomEvent; }

void SplitTimesVoiceMessage::Start() { PlayEventSample(*this, m_events, m_event); }

void SplitTimesVoiceMessage::OnFinished() {
  m_currentResource = -1;
  m_event = kInvalidVoiceEvent;
}

bool SplitTimesVoiceMessage::ReadMessageConfig(CZL_XmlElement* element) {
  ForEachChild(element, [&](CZL_XmlElement* child) {
    if (SoundXmlIsNamed(child, "SplitTimeEvent")) m_events.AddEvent(child, false);
  });
  return true;
}

bool SplitTimesVoiceMessage::PostInit() {
  m_events.BuildIndex();
  return true;
}

void SplitTimesVoiceMessage::TakeParams(const CodriverVoiceInput& input) {
  m_bSplit = input.splitTime;
  m_event = input.splitTimeEvent;
}

// ---- standing car, start, wrong way

void StandingCarVoiceMessage::OnFinished() {
  // This kind and the two below have no Start of their own, so the base's random sample speaks and
  // the flag plays no part in the choice.
  m_currentResource = -1;
  m_bStanding = false;
}

bool StandingCarVoiceMessage::ReadMessageConfig(CZL_XmlElement* element) {
  ForEachChild(element, [&](CZL_XmlElement* child) {
    if (SoundXmlIsNamed(child, "PauseTimeThreshold")) m_fPauseTimeThreshold = child->GetFloat(0.0f);
  });
  return true;
}

void StandingCarVoiceMessage::TakeParams(const CodriverVoiceInput& input) { m_bStanding = input.standingCar; }

void StartVoiceMessage::OnFinished() {
  m_currentResource = -1;
  m_bStart = false;
}

void StartVoiceMessage::TakeParams(const CodriverVoiceInput& input) { m_bStart = input.start; }

void WrongWayVoiceMessage::OnFinished() {
  m_currentResource = -1;
  m_bWrongWay = false;
}

bool WrongWayVoiceMessage::ReadMessageConfig(CZL_XmlElement* element) {
  // Either threshold may be absent and then keeps its default.
  ForEachChild(element, [&](CZL_XmlElement* child) {
    if (SoundXmlIsNamed(child, "FirstPauseTimeThreshold")) m_fFirstPauseTimeThreshold = child->GetFloat(0.0f);
    else if (SoundXmlIsNamed(child, "PauseTimeThreshold")) m_fPauseTimeThreshold = child->GetFloat(0.0f);
  });
  return true;
}

void WrongWayVoiceMessage::TakeParams(const CodriverVoiceInput& input) { m_bWrongWay = input.wrongWay; }
