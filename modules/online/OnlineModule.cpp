/*
 * Links the game to its online services: files in the user's title storage, the pausing of online
 * error reports, and the setting up and hosting of matches. A transfer is written to a bit stream,
 * copied into a shared result buffer and queued; its end comes back through an observer call or a
 * completion callback, which raises a flag or fires an event. Match settings go to the current
 * session when there is one, else to the stored create options, from which a session can then be
 * hosted. The session and the storage are looked up on each use, never kept.
 */
#include "modules/online/OnlineModule.h"

#include <cstring>

#include "db/CrossLookups.h"
#include "db/OnlineConfig.h"
#include "db/OnlineLookups.h"
#include "db/RaceLookups.h"
#include "gamedata/online/OLMatchOptions.h"
#include "genericlib/events/EventRegistry.h"
#include "kiv/core/Hash.h"
#include "kiv/core/LogContext.h"
#include "net/BitStream.h"
#include "net/TitleStorage.h"
#include "net/ZL_ProfileMng.h"
#include "online/CZL_OnlineManager.h"
#include "online/LoginOnlineAccess.h"
#include "online/MatchData.h"
#include "online/OnlineManagerBase.h"
#include "online/session/ISessionModule.h"
#include "online/session/OnlineSessionBase.h"
#include "online/stats/TimeAttackStatUpload.h"

const ClassID OnlineModule::s_ClassID("OnlineModule", &IOnlineModule::s_ClassID);

namespace {

const KIV::LogContext& OnlineModuleLog() {
  static const KIV::LogContext log("/GAME/MODULES/ONLINE");
  return log;
}

// The node is held only for the one firing. Without a registry the event is silently lost.
void FireEvent(const char* path) {
  EventRegistry* registry = EventRegistry::GetInstance();
  if (registry == nullptr) return;
  if (EventRegistry::EventNode* node = registry->AcquireNode(path, 0, false)) {
    node->Fire(nullptr, nullptr);
    registry->ReleaseNode(node);
  }
}

TitleStorage* ProfileStorage() {
  CZL_ProfileMng* profiles = CZL_ProfileMng::FindInstance();
  return profiles != nullptr ? profiles->GetTitleStorage() : nullptr;
}

ONLINE::OnlineSessionBase* CurrentSession() {
  ONLINE::OnlineManagerBase* manager = ONLINE::GetLoginOnlineManager();
  return manager != nullptr ? manager->GetSession() : nullptr;
}

// The used bytes of a finished stream into the result's buffer; false when they do not fit.
bool FillTransfer(TUSBufferedFileResult& result, const NET::BitStream& stream, const char* file) {
  // Cleared before the size test, so a stream that does not fit leaves no bytes of an earlier
  // transfer to be sent by mistake.
  result.Clear();
  const KIV::uint32 bytes = stream.GetByteLength();
  // A stream of exactly the buffer's size still fits.
  if (bytes > TUSFileResult::kBufferBytes) {
    OnlineModuleLog().Error("\"%s\" not written: %u bytes do not fit its %u-byte buffer", file, bytes,
                            TUSFileResult::kBufferBytes);
    return false;
  }
  // An empty stream is a valid transfer of length 0; the copy is skipped because its data pointer
  // may be null.
  if (bytes > 0) std::memcpy(result.m_data, stream.GetData(), bytes);
  result.m_writeLength = bytes;
  return true;
}

}  // namespace

// The results are shared because a queued storage task can outlive this module. The statistics
// upload has both a callback and an observer, the download an observer only. The two anti-cheat
// uploads have neither, so this module does not follow how they end.
OnlineModule::OnlineModule()
    : m_pDownload(std::make_shared<TUSBufferedFileResult>()),
      m_pUploadFirst(std::make_shared<TUSBufferedFileResult>()),
      m_pUploadSecond(std::make_shared<TUSBufferedFileResult>()),
      m_pStatsUpload(std::make_shared<TUSBufferedFileResult>()) {
  m_pStatsUpload->m_callback = &m_StatsDone;
  m_pStatsUpload->AddObserver(this);
  m_pDownload->AddObserver(this);
}

OnlineModule::~OnlineModule() {
  // A task still queued holds the result: its late end must not reach this module.
  m_pStatsUpload->m_callback = nullptr;
  m_pStatsUpload->RemoveObserver(this);
  m_pDownload->RemoveObserver(this);
}

// Points into the live configuration: what the caller writes there changes it.
DB::OnlineSessionValues* OnlineModule::GetOnlineConfigSessionData() {
  DB::OnlineConfig* config = DB::GetOnlineConfig();
  return config != nullptr ? &config->m_SessionValues : nullptr;
}

bool OnlineModule::IsHost() const {
  const ONLINE::OnlineSessionBase* session = CurrentSession();
  return session != nullptr && session->IsHost();
}

// False means only that the anti-cheat data is switched off. True means that the ready flag will
// tell when the read has ended, not that data arrived: a missing storage or a refused file raises
// the flag at once.
bool OnlineModule::DownloadAntiCheatData() {
  if (m_AntiCheatEnabled == 0) return false;
  // Lowered before the request, so that a notification arriving during the call is not wiped out
  // afterwards.
  m_AntiCheatReady = 0;
  m_pDownload->Clear();
  TitleStorage* storage = ProfileStorage();
  if (storage == nullptr) {
    OnlineModuleLog().Warning("\"%s\" not read: there is no profile storage", kAntiCheatFile);
    m_AntiCheatReady = 1;
    return true;
  }
  storage->ReadUserFile(KIV::Hash64(kAntiCheatFile), m_pDownload);
  // A file the storage does not know is refused at once, with no report to follow: the login would
  // wait for it for ever.
  if (m_pDownload->m_error != 0 && m_pDownload->m_taskId == 0) {
    OnlineModuleLog().Warning("\"%s\" not read: the user storage refused it", kAntiCheatFile);
    m_AntiCheatReady = 1;
  }
  return true;
}

// Writes a 16-bit count, then for each entry a 64-bit id, an 8-bit value and a one-bit flag, 73
// bits of values. A reader must take them in the same order and widths, as nothing in the stream
// marks the fields.
bool OnlineModule::WriteAntiCheatBlob(const AntiCheatData& data, NET::BitStream& stream) {
  int count = data.entries.Count();
  if (count > static_cast<int>(kMaxAntiCheatEntries)) {
    OnlineModuleLog().Warning("\"%s\": %d entries, only the first %u fit its buffer", kAntiCheatFile, count,
                              kMaxAntiCheatEntries);
    // Cut before the count is written, so that the count in the stream matches the entries that
    // follow it.
    count = static_cast<int>(kMaxAntiCheatEntries);
  }
  stream.WriteUInt16(static_cast<KIV::uint16>(count));
  for (int i = 0; i < count; ++i) {
    const AntiCheatEntry& entry = data.entries[i];
    stream.WriteUInt64(entry.id);
    stream.WriteUInt8(entry.value);
    stream.WriteBit(entry.flag);
  }
  return !stream.HasFailed();
}

bool OnlineModule::WriteStatsBlob(NET::BitStream& stream) { return TimeAttackStatUpload::WriteStatsBlob(stream); }

// Both choices write the same file; they differ only in the buffer used, so filling one leaves the
// bytes of an upload queued from the other untouched.
void OnlineModule::UploadAntiCheatData(bool second) {
  if (m_AntiCheatEnabled == 0 || m_AntiCheat.hasData == 0) return;
  const std::shared_ptr<TUSBufferedFileResult>& transfer = second ? m_pUploadSecond : m_pUploadFirst;
  NET::BitStream stream;
  if (!WriteAntiCheatBlob(m_AntiCheat, stream) || !FillTransfer(*transfer, stream, kAntiCheatFile)) return;
  TitleStorage* storage = ProfileStorage();
  if (storage == nullptr) {
    OnlineModuleLog().Warning("\"%s\" not written: there is no profile storage", kAntiCheatFile);
    return;
  }
  storage->WriteUserFile(KIV::Hash64(kAntiCheatFile), transfer);
}

// Each way out without a queued write marks the write as ended and fires a result event, so code
// waiting for either is not left hanging. A queued write ends later, through OnStatsWritten or
// OnNotify.
void OnlineModule::UploadPlayerStats() {
  m_StatsWriteEnded = 0;
  if (m_StatsWritesEnabled == 0) {
    // With statistics writes switched off nothing is sent, yet success is reported.
    m_StatsWriteEnded = 1;
    FireEvent(kWriteSuccessEvent);
    return;
  }
  NET::BitStream stream;
  // A false answer is only logged here. What stops the upload is a failed stream or one too large
  // for the buffer.
  if (!WriteStatsBlob(stream)) OnlineModuleLog().Warning("\"%s\": no statistics to save", kStatsFile);
  if (stream.HasFailed() || !FillTransfer(*m_pStatsUpload, stream, kStatsFile)) {
    EndStatsWrite(false);
    return;
  }
  TitleStorage* storage = ProfileStorage();
  if (storage == nullptr) {
    OnlineModuleLog().Warning("\"%s\" not written: there is no profile storage", kStatsFile);
    EndStatsWrite(false);
    return;
  }
  storage->WriteUserFile(KIV::Hash64(kStatsFile), m_pStatsUpload);
  m_StatsWriteIssued = 1;
  // Refused at once (a file the storage does not know): no task will report it.
  if (m_pStatsUpload->m_error != 0 && m_pStatsUpload->m_taskId == 0) {
    OnlineModuleLog().Warning("\"%s\" not written: the user storage refused it", kStatsFile);
    EndStatsWrite(false);
  }
}

// The completion callback alone does not mean success: the error left in the result decides which
// event is fired.
void OnlineModule::OnStatsWritten() { EndStatsWrite(m_pStatsUpload->m_error == 0); }

void OnlineModule::EndStatsWrite(bool success) {
  // Set before the event, so a listener that checks the flag while being told already finds the
  // write ended.
  m_StatsWriteEnded = 1;
  FireEvent(success ? kWriteSuccessEvent : kWriteFailedEvent);
}

void OnlineModule::OnNotify(IObject* source, int code, int value) {
  (void)value;
  // The two transfers share this observer and are told apart by address. For the download the code
  // is not looked at: a failed read raises the ready flag too, which ends the wait for it.
  if (source == static_cast<IObject*>(m_pDownload.get())) {
    // Kept as read; nothing here decodes it.
    m_AntiCheatReady = 1;
    return;
  }
  // Successes come through the completion callback.
  if (source == static_cast<IObject*>(m_pStatsUpload.get()) && code != 0) EndStatsWrite(false);
}

void OnlineModule::SuspendOnline() {
  ONLINE::CZL_OnlineManager* manager = ONLINE::CZL_OnlineManager::GetInstance();
  if (manager != nullptr) {
    // Remembers the state found: 1 when the error notifications were already off. ResumeOnline
    // then leaves them off; with 0 it turns them on again.
    m_EventsWereHeld = manager->AreErrorNotificationsOn() ? 0 : 1;
    manager->SetErrorNotifications(false);
  }
  m_OnlineEnabled = 0;
}

void OnlineModule::ResumeOnline() {
  ONLINE::CZL_OnlineManager* manager = ONLINE::CZL_OnlineManager::GetInstance();
  if (manager != nullptr && m_EventsWereHeld == 0) manager->SetErrorNotifications(true);
  // Set before the listeners are called, so that the module already counts as enabled while they
  // run.
  m_OnlineEnabled = 1;
  // A listener may leave the list while it is told.
  const KIV::CGrowableArray<IOnlineResumeListener*> listeners = m_ResumeListeners;
  // The loop walks the copy, so a listener taken off the list during the pass is still called and
  // must stay alive until the pass ends.
  for (IOnlineResumeListener* listener : listeners) {
    if (listener != nullptr) listener->OnOnlineResumed();
  }
}

// Duplicates are not filtered: a listener added twice is told twice.
void OnlineModule::AddResumeListener(IOnlineResumeListener* listener) { m_ResumeListeners.PushBack(listener); }

void OnlineModule::RemoveResumeListener(IOnlineResumeListener* listener) { m_ResumeListeners.Remove(listener); }

void OnlineModule::ReportErrorsImmediately() {
  if (ONLINE::CZL_OnlineManager* manager = ONLINE::CZL_OnlineManager::GetInstance()) manager->SetErrorNotifications(true);
}

// Leaves the state saved by SuspendOnline alone: a later ResumeOnline goes by what was found at
// suspension, not by this call.
void OnlineModule::HoldErrorReports() {
  if (ONLINE::CZL_OnlineManager* manager = ONLINE::CZL_OnlineManager::GetInstance()) manager->SetErrorNotifications(false);
}

// With a session the value goes straight to it, and only there does the broadcast choice count.
// Without one it changes the stored create options, which the next hosting uses.
void OnlineModule::SetMatchParameter(const char* name, KIV::uint32 value, bool broadcast) {
  if (name == nullptr) return;
  if (ONLINE::OnlineSessionBase* session = CurrentSession()) {
    session->SetMatchProperty(name, value, broadcast);
    return;
  }
  DB::OnlineConfig* config = DB::GetOnlineConfig();
  CZL_OLMatchOptions* options = config != nullptr ? config->GetCreateMatchOptions() : nullptr;
  if (options == nullptr) return;
  // The description keeps the shape of its records, which its wire form relies on.
  KVElement* element = options->GetCurrent().FindElement(name);
  if (element == nullptr) {
    OnlineModuleLog().Warning("match parameter \"%s\": the online configuration's description has no such element", name);
    return;
  }
  element->value.SetUInt(value);
  // Setting the track is what starts hosting, with the description as it stands at that moment.
  // Other parameters meant for the match must therefore be set before "track".
  if (std::strcmp(name, "track") == 0) (void)StartHostingWithOnlineConfig();
}

bool OnlineModule::StartHosting(const ONLINE::MatchData& match) {
  ONLINE::OnlineManagerBase* manager = ONLINE::GetLoginOnlineManager();
  if (manager == nullptr) return false;
  // CreateSession takes no argument, so the manager must hold the match data before it is called.
  manager->SetMatchData(match);
  const bool created = manager->CreateSession();
  manager->SetEntryKind(ONLINE::OnlineManagerBase::kEntryCreated);
  return created;
}

// Hosts with the current create options, including the changes made through SetMatchParameter;
// false without a configuration or options.
bool OnlineModule::StartHostingWithOnlineConfig() {
  DB::OnlineConfig* config = DB::GetOnlineConfig();
  CZL_OLMatchOptions* options = config != nullptr ? config->GetCreateMatchOptions() : nullptr;
  if (options == nullptr) return false;
  return StartHosting(options->GetCurrent());
}

// The lookup's answer replaces the previous choice unconditionally.
void OnlineModule::SelectTrack(KIV::uint32 number) { m_pTrack = DB::FindTrackByNumber(number); }

void OnlineModule::SelectCategory(KIV::uint32 number) { m_pCategory = DB::FindCategoryByNumber(number); }

KIV::int32 OnlineModule::GetOnlineConfigAction() const {
  const DB::OnlineConfig* config = DB::GetOnlineConfig();
  // A 0 can mean either a stored action of 0 or no configuration at all.
  return config != nullptr ? config->m_SessionValues.Value : 0;
}

void OnlineModule::SetOnlineConfigAction(KIV::int32 action) {
  // Without a configuration the action is dropped, and the getter goes on answering 0.
  if (DB::OnlineConfig* config = DB::GetOnlineConfig()) config->m_SessionValues.Value = action;
}

void OnlineModule::RestartSessionTimer() {
  ONLINE::OnlineSessionBase* session = CurrentSession();
  if (session == nullptr) return;
  // A session without a timer module is left as it is.
  if (auto* timer = session->Find<ONLINE::ITimerModule>()) timer->Restart();
}
