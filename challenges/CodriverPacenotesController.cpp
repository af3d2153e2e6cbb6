#include "challenges/CodriverPacenotesController.h"

#include <cmath>

CodriverPacenotesController::CodriverPacenotesController(const ICodriverTrackAccess* track, const char* listPath,
                                                         ICodriverTimeNoteTarget* race,
                                                         ICodriverTimeNoteTarget* splitTime)
    : m_pTrack(track), m_pRace(race), m_pSplitTime(splitTime) {
  if (listPath != nullptr && listPath[0] != '\0' && !m_List.Load(listPath)) m_List.Clear();
  Reset();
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
  if (m_uiNextNote >= count) m_uiNextNote = count - 1;

  const float x = m_pTrack->GetDistanceTravelled();
  float lead = m_fLeadDistance;
  const float sinceReset = std::fabs(x - m_fResetPosition);
  if (lead < 0.0f && sinceReset < -lead) lead = sinceReset / lead;
  const float p = x - lead;

  if (m_pTrack->ArePaceNotesMuted() || m_pTrack->IsReversing() || m_pTrack->GetSpeed() < kSilentSpeed) return;

  const float length = m_pTrack->GetMainSplineLength();
  const AudioPacenoteDescriptor* candidate = nullptr;
  for (KIV::uint32 i = 0; i < count; ++i) {
    const AudioPacenoteDescriptor* note = m_List.AudioNotes[static_cast<int>(i)];
    const bool inWindow =
        note->Distance <= p && (i + 1 == count || p < m_List.AudioNotes[static_cast<int>(i + 1)]->Distance);
    if (!inWindow || m_pTrack->IsInIgnoredZone(length - note->Distance)) continue;
    const KIV::uint32 before = m_uiNextNote;
    m_uiNextNote = i;
    const bool newLap = before == count - 1 && m_bLapSplineKnown && m_pTrack->IsMainSplineClosed();
    if (i >= before || newLap) candidate = note;
    break;
  }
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
  if (m_uiTimeNotesHeard == 0 && m_pTrack->IsLastStageOfRally()) {
    if (m_pRace != nullptr) m_pRace->OnTimeNote();
  } else if (m_pSplitTime != nullptr) {
    m_pSplitTime->OnTimeNote();
  }
  ++m_uiTimeNotesHeard;
}
