/*
 * Downloads a title-storage file into a fixed buffer and passes the bytes to the challenges module
 * while the flow waits for its signal. OnEnter starts the read with a fresh result object and
 * observes it; completion arrives through OnNotify or is picked up at once in OnEnter, and both
 * lead to TakeResult. TakeResult sets m_bLoaded but signals nothing: the next Update does that,
 * with m_bSent keeping it to one signal per entry. Until the list counts as loaded, Update drives
 * the storage.
 */
#include "online/behaviours/OL_ChallengesStateBehaviour.h"

#include <algorithm>
#include <cstring>

#include "flow/macro/MacroController.h"
#include "gamedata/events/ChallengeList.h"
#include "genericlib/MemoryHelpers.h"
#include "genericlib/qa/OfficialQAMode.h"
#include "kiv/core/Hash.h"
#include "kiv/core/LogContext.h"
#include "modules/Module.h"
#include "modules/ModuleInterfaces.h"
#include "net/BitStream.h"
#include "net/TitleStorage.h"
#include "net/ZL_ProfileMng.h"
#include "online/LoginOnlineAccess.h"
#include "online/OnlineManagerBase.h"

const ClassID OL_ChallengesStateBehaviour::s_ClassID("OL_ChallengesStateBehaviour", &StateBehaviour::s_ClassID);

namespace {

const KIV::LogContext& ChallengesLog() {
  static const KIV::LogContext log("/GAME/ONLINE/CHALLENGES");
  return log;
}

TitleStorage* Storage() {
  CZL_ProfileMng* profiles = CZL_ProfileMng::FindInstance();
  return profiles != nullptr ? profiles->GetTitleStorage() : nullptr;
}

}  // namespace

// The file is requested by this 64-bit hash of its name, so changing kFileName changes the id that
// is read.
uint64_t OL_ChallengesStateBehaviour::GetFileId() { return KIV::Hash64(kFileName); }

StateBehaviour* OL_ChallengesStateBehaviour::Create() { return MemNew<OL_ChallengesStateBehaviour>(); }

OL_ChallengesStateBehaviour::~OL_ChallengesStateBehaviour() { Release(); }

// Stops observing before cancelling, so that a cancelled read cannot call back into OnNotify. The
// reset drops only this object's share of the result; a storage task that still holds it keeps the
// buffer alive.
void OL_ChallengesStateBehaviour::Release() {
  if (m_pResult == nullptr) return;
  m_pResult->RemoveObserver(this);
  // A read still under way fills a buffer nobody reads any more.
  if (m_pResult->m_done == 0) {
    if (TitleStorage* storage = Storage()) storage->CancelTitleFileRead(*m_pResult);
  }
  m_pResult.reset();
}

void OL_ChallengesStateBehaviour::OnEnter() {
  m_bSent = false;
  if (IsOfficialQAMode()) {
    bool skip = false;
    if (QASettingsIni.GetBool("ONLINE", "SKIP_LOGIN", skip) && skip) {
      // Set here so that Update does not signal a second time.
      m_bSent = true;
      SignalResult("PROCEED");
    }
  }
  IChallengesModule* challenges = FindModuleOf<IChallengesModule>(m_pContext);
  m_bLoaded = challenges != nullptr && challenges->HasChallenges();
  // The read of an earlier entry is dropped before its result is replaced.
  Release();
  m_pResult = std::make_shared<ChallengeFileResult>();
  m_pResult->AddObserver(this);
  if (TitleStorage* storage = Storage()) {
    storage->ReadTitleFile(GetFileId(), m_pResult);
  } else {
    ChallengesLog().Warning("no title storage: the challenge list is not read");
    m_pResult->m_error = 1;
  }
  // A read refused at once tells nobody: it ends here, as an empty list would.
  if (m_pResult->m_done != 0 || m_pResult->m_error != 0) TakeResult();
}

void OL_ChallengesStateBehaviour::Update() {
  if (m_bLoaded) {
    if (!m_bSent) {
      m_bSent = true;
      SignalResult("PROCEED");
    }
    return;
  }
  if (TitleStorage* storage = Storage()) storage->Update();
}

void OL_ChallengesStateBehaviour::OnNotify(IObject* source, int /*error*/, int /*taskId*/) {
  // Notifications from another source, such as a result replaced by a later entry, are ignored.
  if (m_pResult == nullptr || source != static_cast<IObject*>(m_pResult.get())) return;
  TakeResult();
}

void OL_ChallengesStateBehaviour::TakeResult() {
  m_bLoaded = true;
  IChallengesModule* challenges = FindModuleOf<IChallengesModule>(m_pContext);
  if (challenges == nullptr) return;
  // A read that failed or brought nothing keeps the list the module holds (none, or an earlier one).
  if (m_pResult->m_error != 0 || m_pResult->m_lengthRead == 0) {
    ChallengesLog().Info("no challenge list read (error %d): %d challenge(s) kept", static_cast<int>(m_pResult->m_error),
                         challenges->GetChallengeList() != nullptr ? challenges->GetChallengeList()->GetCount() : 0);
    return;
  }
  // The length is capped at the buffer size: a reported 70000 bytes would be parsed as 65536.
  const uint32_t length = std::min(m_pResult->m_lengthRead, kBufferBytes);
  const NET::BitStream stream = NET::BitStream::BitStreamOnBuffer(m_pResult->m_data, length);
  if (challenges->ReadChallengeList(stream)) {
    ChallengesLog().Info("challenge list read: %d challenge(s)", challenges->GetChallengeList()->GetCount());
  }
}

// A null label is accepted before strcmp could see it.
bool OL_ChallengesStateBehaviour::AcceptsLabel(const char* label) const {
  if (label == nullptr || std::strcmp(label, "SYNC_START") != 0) return true;
  const ONLINE::OnlineManagerBase* manager = ONLINE::GetLoginOnlineManager();
  return manager != nullptr && manager->GetSession() != nullptr;
}
