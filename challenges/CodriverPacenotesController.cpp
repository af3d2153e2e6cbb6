/*
 * Follows the vehicle's distance along the track and reads each pace note when its stretch is
 * reached. Reset finds the starting place in the list, Update picks the note whose stretch holds
 * the current position, and Read either posts it or, for a TIME note, signals the race or
 * split-time controller. The list must be sorted by rising distance, since both Reset and Update
 * compare neighbouring entries. The rest describes the note types and the controller to the
 * metadata system.
 */
#include "challenges/CodriverPacenotesController.h"

#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstring>

#include "challenges/CodriverStandingAccess.h"
#include "genericlib/meta/MakeProperty.h"
#include "kiv/meta/Action.h"
#include "kiv/meta/MetadataRegistry.h"

CodriverPacenotesController::CodriverPacenotesController(const ICodriverTrackAccess* track, const char* listPath,
                                                         ICodriverTimeNoteTarget* race,
                                                         ICodriverTimeNoteTarget* splitTime, const char* registryName)
    : m_pTrack(track), m_pRace(race), m_pSplitTime(splitTime) {
  // A failed load clears the list, so no partly read notes are used; with an empty list Reset and
  // Update return early.
  if (listPath != nullptr && listPath[0] != '\0' && !m_List.Load(listPath)) m_List.Clear();
  if (registryName != nullptr && registryName[0] != '\0') {
    std::snprintf(m_szRegistryName, sizeof(m_szRegistryName), "%s", registryName);
    KIV::MetadataRegistry::AddEntry(m_szRegistryName, this, GetMetadata());
  }
  // Comes last because it needs the loaded list and the track to find the starting note.
  Reset();
}

CodriverPacenotesController::~CodriverPacenotesController() {
  if (m_szRegistryName[0] != '\0') UnregisterCodriverEntry(m_szRegistryName, this);
}

void CodriverPacenotesController::MakeRegistryName(KIV::uint64 vehicleId, char (&out)[kRegistryNameSize]) {
  // Vehicle id 42 gives "42.Codriver.AudioPacenotes". The longest 64-bit id has 20 digits and
  // needs 45 bytes with the terminator; snprintf cuts off whatever does not fit.
  std::snprintf(out, sizeof(out), "%llu.Codriver.AudioPacenotes", static_cast<unsigned long long>(vehicleId));
}

void CodriverPacenotesController::Reset() {
  m_bSlotFree = true;
  m_uiNextNote = 0;
  m_uiTimeNotesHeard = 0;
  m_pLastRead = nullptr;
  m_bLapSplineKnown = false;
  const KIV::uint32 count = static_cast<KIV::uint32>(m_List.AudioNotes.Count());
  if (count == 0 || m_pTrack == nullptr) return;
  m_fResetPosition = m_pTrack->GetDistanceTravelled();
  // Skips the notes already behind the vehicle. With notes at 50, 120 and 300 and a position of
  // 130, m_uiNextNote becomes 2 and the note at 120 counts as read, so it is not spoken after the
  // reset. A note exactly at the position is not skipped.
  while (m_uiNextNote < count && m_List.AudioNotes[static_cast<int>(m_uiNextNote)]->Distance < m_fResetPosition) {
    ++m_uiNextNote;
  }
  if (m_uiNextNote > 0) {
    m_pLastRead = m_List.AudioNotes[static_cast<int>(m_uiNextNote - 1)];
    m_bLapSplineKnown = m_pTrack->HasMainSpline();
  }
}

void CodriverPacenotesController::Update() {
  const KIV::uint32 count = static_cast<KIV::uint32>(m_List.AudioNotes.Count());
  if (count == 0 || m_pTrack == nullptr) return;
  // Reset leaves the index equal to count when every note lies behind the vehicle; the clamp makes
  // it the last note, which the new-lap test below relies on.
  if (m_uiNextNote >= count) m_uiNextNote = count - 1;

  const float x = m_pTrack->GetDistanceTravelled();
  float lead = m_fLeadDistance;
  const float sinceReset = std::fabs(x - m_fResetPosition);
  if (lead < 0.0f && sinceReset < -lead) lead = sinceReset / lead;
  // A negative lead puts p ahead of the vehicle, so notes are read early: with a lead of -30 at
  // distance 100, p is 130.
  const float p = x - lead;

  // Leaves before any index changes. When the silence ends, only the note whose stretch holds p
  // can be read; those passed in between are lost.
  if (m_pTrack->ArePaceNotesMuted() || m_pTrack->IsReversing() || m_pTrack->GetSpeed() < kSilentSpeed) return;

  const float length = m_pTrack->GetMainSplineLength();
  const AudioPacenoteDescriptor* candidate = nullptr;
  for (KIV::uint32 i = 0; i < count; ++i) {
    const AudioPacenoteDescriptor* note = m_List.AudioNotes[static_cast<int>(i)];
    // A note's stretch runs from its own distance up to the next note's, and the last one has no
    // upper end. For notes at 50, 120 and 300, p = 130 picks the second, and p = 40 picks none. Of
    // two notes at the same distance only the later can be picked, as the first one's stretch is
    // empty.
    const bool inWindow =
        note->Distance <= p && (i + 1 == count || p < m_List.AudioNotes[static_cast<int>(i + 1)]->Distance);
    // The zone test gets the distance counted back from the end of the main spline, not from its
    // start.
    if (!inWindow || m_pTrack->IsInIgnoredZone(length - note->Distance)) continue;
    const KIV::uint32 before = m_uiNextNote;
    m_uiNextNote = i;
    // On a closed spline, going from the last note to an earlier one counts as a new lap: with
    // three notes, a step from index 2 to 0 is accepted although the index falls.
    const bool newLap = before == count - 1 && m_bLapSplineKnown && m_pTrack->IsMainSplineClosed();
    if (i >= before || newLap) candidate = note;
    break;
  }
  // The same stretch holds p for many updates, so the pointer check makes the note sound once. A
  // list with a single note is therefore not repeated until Reset.
  if (candidate == nullptr || candidate == m_pLastRead) return;
  m_pLastRead = candidate;
  Read(*candidate);
}

void CodriverPacenotesController::Read(const AudioPacenoteDescriptor& note) {
  const CodriverPacenotesNotification notification(note.Notes, note.NumOfNotes);
  if (notification.GetCount() < 1) return;
  if (!(notification.GetNote(0) == CObjectId("TIME"))) {
    PostNotification(notification);
    return;
  }
  // A TIME note is a trigger and is not posted itself. On the rally's last stage the first one
  // goes to the race controller and later ones to split times; on other stages they all go to
  // split times.
  if (m_uiTimeNotesHeard == 0 && m_pTrack->IsLastStageOfRally()) {
    if (m_pRace != nullptr) m_pRace->OnTimeNote();
  } else if (m_pSplitTime != nullptr) {
    m_pSplitTime->OnTimeNote();
  }
  // Counted even when the target is null, so the second TIME note is never taken for the first.
  ++m_uiTimeNotesHeard;
}

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"

KIV::Metadata::Class* AudioPacenoteDescriptor::GetMetadata() {
  static constinit KIV::Metadata::BuildOnce s_built;
  const KIV::Metadata::BuildGuard build(s_built);
  using D = AudioPacenoteDescriptor;
  static KIV::Metadata::InstancerImpl<D> s_instancer;
  static KIV::Metadata::Class s_class(sizeof(D), nullptr, 0, "CodriverPacenotesController::AudioPacenoteDescriptor",
                                      nullptr, 0, nullptr, &s_instancer, nullptr);
  static KIV::Metadata::Property s_properties[2 + kMaxNotes];
  // The properties are filled in on the first build only; later calls return the finished class.
  if (build.First()) {
    static const char* const kNames[kMaxNotes] = {"Notes0", "Notes1", "Notes2", "Notes3", "Notes4", "Notes5"};
    KIV::Metadata::Property* p = s_properties;
    MakeProperty<GReal>(*p++, "Distance", offsetof(D, Distance), sizeof(GReal), false);
    MakeProperty<GInt>(*p++, "NumOfNotes", offsetof(D, NumOfNotes), sizeof(GInt), false);
    for (int i = 0; i < kMaxNotes; ++i) {
      // The texts lie in rows of kNoteSize characters, so "Notes2" starts 2 * kNoteSize after
      // Notes. The name table needs one entry per row.
      MakeProperty<GChar[kNoteSize]>(*p++, kNames[i], offsetof(D, Notes) + static_cast<size_t>(i) * kNoteSize,
                                     kNoteSize, false);
    }
    s_class.SetProperties(s_properties, static_cast<int>(p - s_properties));
  }
  return &s_class;
}

KIV::Metadata::Class* CZL_PaceNoteIcon::GetMetadata() {
  static constinit KIV::Metadata::BuildOnce s_built;
  const KIV::Metadata::BuildGuard build(s_built);
  using I = CZL_PaceNoteIcon;
  static KIV::Metadata::InstancerImpl<I> s_instancer;
  static KIV::Metadata::Class s_class(sizeof(I), nullptr, 0, "CZL_PaceNoteIcon", nullptr, 0, nullptr, &s_instancer,
                                      nullptr);
  static KIV::Metadata::Property s_properties[2];
  if (build.First()) {
    MakeProperty<GChar[kTypeSize]>(s_properties[0], "PaceNoteType", offsetof(I, PaceNoteType), kTypeSize, false);
    MakeProperty<GReal>(s_properties[1], "Distance", offsetof(I, Distance), sizeof(GReal), false);
    s_class.SetProperties(s_properties, 2);
  }
  return &s_class;
}

KIV::Metadata::Class* CodriverPacenotesController::GetMetadata() {
  static constinit KIV::Metadata::BuildOnce s_built;
  const KIV::Metadata::BuildGuard build(s_built);
  using C = CodriverPacenotesController;
  static KIV::Metadata::ActionImpl<C> s_addVideo("Add Video Note", &C::AddVideoNote);
  static KIV::Metadata::ActionImpl<C> s_delVideo("Del Video Note", &C::DelVideoNote);
  static KIV::Metadata::ActionImpl<C> s_addAudio("Add Audio Note", &C::AddAudioNote);
  static KIV::Metadata::ActionImpl<C> s_delAudio("Del Audio Note", &C::DelAudioNote);
  static const KIV::Metadata::Action* const s_list[] = {&s_addVideo, &s_delVideo, &s_addAudio, &s_delAudio};
  static KIV::Metadata::ActionContainer<C> s_actions(s_list, 4);
  static KIV::Metadata::Class s_class(sizeof(C), nullptr, 0, "CodriverPacenotesController", nullptr, 0, nullptr,
                                      nullptr, &s_actions);
  static KIV::Metadata::Property s_properties[2];
  if (build.First()) {
    // The arrays sit inside m_List, so each offset is that of the list plus that of the field
    // within it.
    const size_t list = offsetof(C, m_List);
    MakeArrayProperty<AudioPacenoteDescriptor*>(s_properties[0], "AudioNotes",
                                                list + offsetof(CodriverPacenotesList, AudioNotes), 0, false);
    MakeArrayProperty<CZL_PaceNoteIcon>(s_properties[1], "NoteIcons", list + offsetof(CodriverPacenotesList, NoteIcons),
                                        0, false);
    s_class.SetProperties(s_properties, 2);
  }
  return &s_class;
}

#pragma GCC diagnostic pop

// These globals build the metadata during static initialisation, before anything has to ask for
// it.
KIV::Metadata::Class* g_pAudioPacenoteDescriptorMetadata = AudioPacenoteDescriptor::GetMetadata();
KIV::Metadata::Class* g_pCodriverPacenotesControllerMetadata = CodriverPacenotesController::GetMetadata();
KIV::Metadata::Class* g_pPaceNoteIconMetadata = CZL_PaceNoteIcon::GetMetadata();
