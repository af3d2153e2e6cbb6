/*
 * Carries co-driver notifications over into the flat records that the voice input reads. The Init
 * functions hand back an emptied record and the GetData functions fill it from a notification's
 * payload. The pacenote GetData writes just the slots below its count, so the slots after it are
 * empty only if InitPacenoteRecord ran first.
 */
#include "vehicle/codriver/CodriverNotifications.h"

#include <algorithm>

CodriverDamageVoiceRecord& CodriverNotification::InitDamageRecord(CodriverDamageVoiceRecord& out) const {
  out = CodriverDamageVoiceRecord();
  return out;
}

CodriverPacenoteVoiceRecord& CodriverNotification::InitPacenoteRecord(CodriverPacenoteVoiceRecord& out) const {
  out = CodriverPacenoteVoiceRecord();
  for (CObjectId& note : out.notes) note = CObjectId("");
  return out;
}

CodriverMessageVoiceRecord& CodriverNotification::InitSplitTimeRecord(CodriverMessageVoiceRecord& out) const {
  out = CodriverMessageVoiceRecord();
  out.message = CObjectId("");
  return out;
}

CodriverMessageVoiceRecord& CodriverNotification::InitRaceRecord(CodriverMessageVoiceRecord& out) const {
  return InitSplitTimeRecord(out);
}

void CodriverDamagesNotification::GetData(CodriverDamageVoiceRecord& out) const {
  // Kind 3 gives zone 2. Kind 7 gives -1 like an unknown kind, and the average flag tells the two
  // apart.
  out.zone = m_damageKind >= 1 && m_damageKind <= 6 ? m_damageKind - 1 : -1;
  out.levelCode = m_level == 1 ? 0 : (m_level == 2 ? 1 : 255);
  out.average = m_damageKind == 7;
  out.valid = m_valid;
}

CodriverPacenotesNotification::CodriverPacenotesNotification(const NoteName* names, int count)
    : CodriverNotification(kPacenotes) {
  Clear();
  // More notes than the record holds: the first six.
  const int kept = std::clamp(count, 0, static_cast<int>(CodriverPacenoteVoiceRecord::kMaxNotes));
  for (int i = 0; i < kept && names != nullptr; ++i) {
    // A name may fill all 16 characters without a terminator; the 17th, left zero, ends the text.
    char name[17] = {};
    std::copy(names[i], names[i] + 16, name);
    m_notes[i] = CObjectId(name);
  }
  // Null names give an empty notification whatever the count says.
  m_count = names != nullptr ? kept : 0;
}

void CodriverPacenotesNotification::Clear() {
  for (CObjectId& note : m_notes) note = CObjectId("");
  m_count = 0;
}

void CodriverPacenotesNotification::GetData(CodriverPacenoteVoiceRecord& out) const {
  out.count = m_count;
  for (int i = 0; i < m_count; ++i) out.notes[i] = m_notes[i];
}

void CodriverMessageNotification::GetData(CodriverMessageVoiceRecord& out) const {
  out.message = m_message;
  out.pending = m_pending;
}

bool CodriverDamagesNotificationList::Append(const CodriverDamagesNotification& notification) {
  // When the growth fails nothing is appended and the caller gets false.
  if (m_items.Count() == m_items.Capacity() && !m_items.Reserve(std::max(2 * m_items.Count(), 16))) return false;
  return m_items.PushBack(notification);
}
