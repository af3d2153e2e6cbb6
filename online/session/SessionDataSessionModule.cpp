/*
 * Shares one session-data record and the host's menu selections between the host and the clients.
 * On the host a proposed change passes through OnSessionDataChange, which stores it, tells the
 * listeners and sends it out. A client parses each message into a temporary record and hands that
 * to its listeners, so incoming messages leave m_Record as it was. Both message handlers check the
 * sender with FromHost before they read. WriteJoinData and ReadJoinData must keep the same field
 * order, and Init has to run first, since it makes the record and registers the handlers.
 */
#include "online/session/SessionDataSessionModule.h"

#include "db/CrossLookups.h"
#include "db/RaceLookups.h"
#include "db/records/KitRecords.h"
#include "db/records/RaceRecords.h"
#include "kiv/core/LogContext.h"
#include "modules/choices/UIPlayerSelectionsModule.h"
#include "net/BitStream.h"
#include "online/session/OnlineSessionBase.h"
#include "online/session/SessionMatchMakerAccess.h"

namespace ONLINE {

const ClassID ISessionDataSessionModule::s_ClassID("ISessionDataSessionModule", &ISessionModule::s_ClassID);
const ClassID SessionDataSessionModule::s_ClassID("SessionDataSessionModule", &ISessionDataSessionModule::s_ClassID);

namespace {

const KIV::LogContext& DataLog() {
  static const KIV::LogContext log("/GAME/ONLINE/SESSION/DATA");
  return log;
}

unsigned long long DataHex(KIV::uint64 id) { return static_cast<unsigned long long>(id); }

const KIV::uint32 kNullHash = CObjectId().GetHash();

// The identifier of the record with that number: the null identifier for the null identifier's
// hash; false (selection unchanged) for a number no record has.
template <class Find>
bool IdOfNumber(KIV::uint32 number, Find find, CObjectId& out) {
  // Tested before the lookup, so that a selection the host has cleared is cleared on the client
  // too and does not count as an unknown number.
  if (number == kNullHash) {
    out = CObjectId();
    return true;
  }
  const auto* record = find(number);
  if (record == nullptr) return false;
  out = record->m_Key;
  return true;
}

}  // namespace

// ---------------------------------------------------------------------------------------------------
// Listeners

SessionDataListener::~SessionDataListener() { Unlink(); }

void SessionDataListener::Unlink() {
  // Remove sets m_pList to null, so a second Unlink does nothing.
  if (m_pList != nullptr) m_pList->Remove(this);
}

// Each Remove of the head moves m_pHead on until the list is empty. Every listener is left with a
// null m_pList, so one that outlives the list does not reach back into it from its own destructor.
SessionDataListenerList::~SessionDataListenerList() {
  while (m_pHead != nullptr) Remove(m_pHead);
}

void SessionDataListenerList::Push(SessionDataListener* listener) {
  if (listener == nullptr) return;
  // A listener has a single m_pNext, so it must leave its old list before it joins another.
  // Pushing one that is already in this list moves it to the head.
  listener->Unlink();
  listener->m_pNext = m_pHead;
  listener->m_pList = this;
  m_pHead = listener;
}

void SessionDataListenerList::Remove(SessionDataListener* listener) {
  // Walks the links, not the nodes: at points to the pointer that leads to the current listener,
  // so the head comes out the same way as any other. A listener that is not in the list changes
  // nothing.
  for (SessionDataListener** at = &m_pHead; *at != nullptr; at = &(*at)->m_pNext) {
    if (*at != listener) continue;
    *at = listener->m_pNext;
    listener->m_pNext = nullptr;
    listener->m_pList = nullptr;
    return;
  }
}

void SessionDataListenerList::Tell(const OLCommonRaceSessionData& record) const {
  for (SessionDataListener* at = m_pHead; at != nullptr;) {
    // Read before the call, because a listener that unlinks itself in OnSessionData has its
    // m_pNext cleared. A new listener pushed meanwhile lands at the head and does not hear of this
    // record.
    SessionDataListener* next = at->m_pNext;
    at->OnSessionData(this, record);
    at = next;
  }
}

int SessionDataListenerList::Count() const {
  int count = 0;
  for (const SessionDataListener* at = m_pHead; at != nullptr; at = at->m_pNext) ++count;
  return count;
}

// ---------------------------------------------------------------------------------------------------
// Module

SessionDataSessionModule::SessionDataSessionModule(OnlineSessionBase* session, UIPlayerSelectionsModule* selections)
    : ISessionDataSessionModule(session), m_Record(nullptr), m_pSelections(selections) {
  if (session != nullptr) session->AddObserver(this);
}

SessionDataSessionModule::~SessionDataSessionModule() {
  if (m_pSession != nullptr) m_pSession->RemoveObserver(this);
}

void SessionDataSessionModule::Init() {
  // MakeRecord is pure virtual in this class, so the call has to wait until the mode's class is
  // under construction; this class's own constructor could not make it. Without memory m_Record
  // stays null, which the methods that use it test for.
  m_Record = RecordRef(MakeRecord());
  using Exec = NET::MsgExecutor<SessionDataSessionModule>;
  RegisterMessage(kMsgSessionData, new Exec(this, &SessionDataSessionModule::OnSessionDataMessage));
  RegisterMessage(kMsgSessionTrack, new Exec(this, &SessionDataSessionModule::OnTrackMessage));
}

bool SessionDataSessionModule::IsHostSession() const { return m_pSession != nullptr && m_pSession->IsHost(); }

// The host refuses these messages from everyone, itself included, because its own record is the
// source. A client takes them from the host's id alone, and without a session no sender qualifies.
// The message text serves only the log line.
bool SessionDataSessionModule::FromHost(KIV::uint64 sender, const char* message) const {
  if (m_pSession != nullptr && !m_pSession->IsHost() && sender == m_pSession->GetHostId()) return true;
  DataLog().Warning("%s from %016llx, who does not host the session: refused", message, DataHex(sender));
  return false;
}

void SessionDataSessionModule::AddListener(SessionDataListener* listener) { m_Listeners.Push(listener); }

// A null entry means everyone. The message byte goes first and the record after it, and a stream
// that failed while being written is not sent.
bool SessionDataSessionModule::SendRecord(const SessionPlayerEntry* to) {
  if (!m_Record || m_pSession == nullptr) return false;
  NET::BitStream stream;
  stream.WriteUInt8(kMsgSessionData);
  m_Record->Serialize(stream);
  if (stream.HasFailed()) return false;
  return to != nullptr ? m_pSession->SendToPlayer(to->m_Id, stream) : m_pSession->SendToAll(stream);
}

void SessionDataSessionModule::OnSessionDataChange(const OLCommonRaceSessionData& newData) {
  if (!IsHostSession() || !m_Record) return;
  // A player who joins later gets the values now agreed on.
  NET::BitStream copy;
  // The values cross over in their wire form, so m_Record remains the same object and whoever
  // holds a reference from GetSessionData sees the new values.
  newData.Serialize(copy);
  copy.SetPosition(0);
  m_Record->Deserialize(copy);
  // The host's listeners are told here directly, since the host refuses message 83 and would not
  // hear of the change that way.
  m_Listeners.Tell(*m_Record.Get());
  SendRecord(nullptr);
}

void SessionDataSessionModule::OnNotifyPointer(IObject* source, int code, const void* value) {
  // For this notification value points to the new player's 64-bit id, so the code is tested before
  // the pointer is read.
  if (code != kNotePlayerAdded || value == nullptr || source != m_pSession || !IsHostSession()) return;
  const KIV::uint64 id = *static_cast<const KIV::uint64*>(value);
  ISessionMatchMakerAccess* matchMaker = m_pSession->GetMatchMaker();
  const SessionPlayerEntry* entry = matchMaker != nullptr ? matchMaker->GetEntry(id) : nullptr;
  if (entry == nullptr) return;
  // Sent before the test for selections, so the player gets the record even when this module has
  // none.
  SendRecord(entry);
  if (m_pSelections == nullptr) return;
  NET::BitStream stream;
  stream.WriteUInt8(kMsgSessionTrack);
  stream.WriteUInt32(m_pSelections->GetTrack().GetHash());
  if (!stream.HasFailed()) m_pSession->SendToPlayer(id, stream);
}

bool SessionDataSessionModule::OnSessionDataMessage(const NET::BitStream& stream, KIV::uint64 sender) {
  if (!FromHost(sender, "session data")) return false;
  // Parsed into a fresh record, so that a stream which fails half way leaves nothing changed and
  // no listener sees partial values.
  OLCommonRaceSessionData* temporary = MakeRecord();
  if (temporary == nullptr) return false;
  RecordRef held(temporary);
  temporary->Deserialize(stream);
  if (stream.HasFailed()) {
    DataLog().Warning("session data of %u bytes from %016llx does not read: refused", stream.GetByteLength(),
                      DataHex(sender));
    return false;
  }
  m_Listeners.Tell(*temporary);
  return true;
}

bool SessionDataSessionModule::OnTrackMessage(const NET::BitStream& stream, KIV::uint64 sender) {
  if (!FromHost(sender, "session track")) return false;
  const KIV::uint32 number = stream.ReadUInt32();
  if (stream.HasFailed()) {
    DataLog().Warning("session track from %016llx is cut short: refused", DataHex(sender));
    return false;
  }
  // Without selections there is nowhere to put the track, but the message itself was good, so it
  // counts as handled.
  if (m_pSelections == nullptr) return true;
  CObjectId track;
  if (IdOfNumber(number, DB::FindTrackByNumber, track)) {
    m_pSelections->SetTrack(track);
  } else {
    DataLog().Info("session track %08x from %016llx is no track of the database: kept", number, DataHex(sender));
  }
  return true;
}

void SessionDataSessionModule::WriteJoinData(const SessionPlayerEntry* entry, NET::BitStream& stream) {
  (void)entry;
  const bool selections = IsHostSession() && m_pSelections != nullptr;
  // When WritesWithoutSelections is false, nothing is written unless both the selections and the
  // record are there. With the default of true, each part that is present is written on its own.
  if (!WritesWithoutSelections() && (!selections || !m_Record)) return;
  if (selections) {
    // Four 32-bit hashes and one byte make 136 bits, or 152 with the championship's two bytes. The
    // stream has no field that says which parts follow, so the reader must expect the same ones in
    // this order.
    stream.WriteUInt32(m_pSelections->GetOLGameModeId().GetHash());
    stream.WriteUInt32(m_pSelections->GetCategory().GetHash());
    stream.WriteUInt32(m_pSelections->GetStageSelectionPolicy().GetHash());
    stream.WriteUInt8(m_pSelections->GetSelectionsByte());
    stream.WriteUInt32(m_pSelections->GetTrack().GetHash());
    if (HasChampSelections()) {
      stream.WriteUInt8(m_pSelections->GetChampSelection(0));
      stream.WriteUInt8(m_pSelections->GetChampSelection(1));
    }
  }
  if (m_Record) m_Record->Serialize(stream);
}

bool SessionDataSessionModule::ReadJoinData(const NET::BitStream& stream) {
  const bool selections = !IsHostSession() && m_pSelections != nullptr;
  // Everything is read into locals first; the selections are touched only after the record has
  // been read as well.
  KIV::uint32 gameMode = 0, category = 0, policy = 0, track = 0;
  KIV::uint8 byte = 0, champ[2] = {};
  if (selections) {
    gameMode = stream.ReadUInt32();
    category = stream.ReadUInt32();
    policy = stream.ReadUInt32();
    byte = stream.ReadUInt8();
    track = stream.ReadUInt32();
    if (HasChampSelections()) {
      champ[0] = stream.ReadUInt8();
      champ[1] = stream.ReadUInt8();
    }
  }
  OLCommonRaceSessionData* temporary = MakeRecord();
  if (temporary == nullptr) return false;
  RecordRef held(temporary);
  temporary->Deserialize(stream);
  if (stream.HasFailed()) {
    DataLog().Warning("session data of the welcome stream (%u bytes) does not read: refused", stream.GetByteLength());
    return false;
  }
  if (selections) {
    // One variable serves all four lookups: IdOfNumber fills it whenever it returns true, and a
    // setter runs only then. An unknown number therefore skips its own selection and leaves the
    // others to be applied.
    CObjectId id;
    if (IdOfNumber(gameMode, DB::FindGameModeByNumber, id)) m_pSelections->SetOLGameModeId(id);
    if (IdOfNumber(category, DB::FindCategoryByNumber, id)) m_pSelections->SetCategory(id);
    if (IdOfNumber(policy, DB::FindOLStageSelectionPolicyByNumber, id)) m_pSelections->SetStageSelectionPolicy(id);
    m_pSelections->SetSelectionsByte(byte);
    if (IdOfNumber(track, DB::FindTrackByNumber, id)) m_pSelections->SetTrack(id);
    if (HasChampSelections()) {
      m_pSelections->SetChampSelection(0, champ[0]);
      m_pSelections->SetChampSelection(1, champ[1]);
    }
  }
  // Told last, so that listeners who look at the selections find the host's values already there.
  m_Listeners.Tell(*temporary);
  return true;
}

}  // namespace ONLINE
