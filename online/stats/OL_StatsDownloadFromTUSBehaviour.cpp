/*
 * Fetches the player's saved statistics from the online user storage and feeds them into the local
 * statistics container. OnEnter starts one read, the shared storage result reports its end through
 * OnNotify to OnDownloaded, and Update only watches the clock. m_bDownloading says that a report
 * is still wanted, while m_bFinished is what IsDone returns. A failed read raises the login error;
 * a non-empty one goes to LoadStatsBlob, which checks the version before the container reads the
 * rest.
 */
#include "online/stats/OL_StatsDownloadFromTUSBehaviour.h"

#include "career/stats/ZEPHStats.h"
#include "genericlib/MemoryHelpers.h"
#include "kiv/core/Hash.h"
#include "kiv/core/LogContext.h"
#include "flow/macro/MacroController.h"
#include "modules/Module.h"
#include "modules/ModuleInterfaces.h"
#include "net/BitStream.h"
#include "net/TitleStorage.h"
#include "net/ZL_ProfileMng.h"
#include "online/CZL_OnlineManager.h"
#include "online/ILoginModule.h"
#include "online/LoginModule.h"
#include "online/stats/TimeAttackStatUpload.h"

const ClassID OL_StatsDownloadFromTUSBehaviour::s_ClassID("OL_StatsDownloadFromTUSBehaviour", &StateBehaviour::s_ClassID);

namespace {

// The log context is built on the first call, so it does not depend on the order in which static
// objects are initialised.
const KIV::LogContext& DownloadLog() {
  static const KIV::LogContext log("/GAME/ONLINE/STATS");
  return log;
}

TitleStorage* DownloadStorage() {
  CZL_ProfileMng* profiles = CZL_ProfileMng::FindInstance();
  return profiles != nullptr ? profiles->GetTitleStorage() : nullptr;
}

}  // namespace

StateBehaviour* OL_StatsDownloadFromTUSBehaviour::Create() { return MemNew<OL_StatsDownloadFromTUSBehaviour>(); }

OL_StatsDownloadFromTUSBehaviour::OL_StatsDownloadFromTUSBehaviour()
    : m_pStorageResult(std::make_shared<TUSBufferedFileResult>()) {
  m_pStorageResult->AddObserver(this);
  // The 30 s limit counts from construction, not from OnEnter.
  m_Timeout.Start();
}

OL_StatsDownloadFromTUSBehaviour::~OL_StatsDownloadFromTUSBehaviour() {
  // A read that ends later tells nobody.
  m_pStorageResult->RemoveObserver(this);
}

void OL_StatsDownloadFromTUSBehaviour::OnEnter() {
  auto* login = m_pContext != nullptr ? FindModuleOf<ONLINE::ILoginModule>(m_pContext) : nullptr;
  // Without a signed-in player the behaviour ends at once and raises no error.
  if (!ONLINE::LoginModule::HasSignedInUser(CZL_ProfileMng::FindInstance()) || login == nullptr ||
      !login->IsSignedIn()) {
    m_bFinished = true;
    return;
  }
  // Set before the read is issued, because OnNotify drops a report that arrives while this is
  // false.
  m_bDownloading = true;
  m_pStorageResult->Clear();
  TitleStorage* storage = DownloadStorage();
  if (storage == nullptr) {
    m_bDownloading = false;
    m_bFinished = true;
    return;
  }
  storage->ReadUserFile(KIV::Hash64(ONLINE::CZL_OnlineManager::kStatsFile), m_pStorageResult);
  // A file the storage does not know is refused at once, with no report to follow.
  if (m_pStorageResult->m_error != 0 && m_pStorageResult->m_taskId == 0) OnDownloaded();
}

void OL_StatsDownloadFromTUSBehaviour::OnNotify(IObject* source, int code, int value) {
  (void)code;
  (void)value;
  if (source == m_pStorageResult.get() && m_bDownloading) OnDownloaded();
}

void OL_StatsDownloadFromTUSBehaviour::OnDownloaded() {
  m_bDownloading = false;
  // Set on success and failure alike, which also keeps Update from timing out a read that has
  // already ended.
  m_bFinished = true;
  if (m_pStorageResult->m_error != 0) {
    DownloadLog().Error("\"playerstats.dat\" not read (error %d): Error_Login_GenericError",
                        static_cast<int>(m_pStorageResult->m_error));
    RaiseReadError();
    return;
  }
  // A successful read of zero bytes ends quietly: nothing is loaded and no error is raised.
  if (m_pStorageResult->m_lengthRead != 0 && ZEPHStats::FindStatsContainer() != nullptr) {
    LoadStatsBlob(m_pStorageResult->m_data, m_pStorageResult->m_lengthRead);
  }
}

bool OL_StatsDownloadFromTUSBehaviour::LoadStatsBlob(const KIV::uint8* bytes, KIV::uint32 size) {
  ZEPHStats::StatsContainer* stats = ZEPHStats::FindStatsContainer();
  if (stats == nullptr || bytes == nullptr) return false;
  const NET::BitStream stream = NET::BitStream::BitStreamOnBuffer(bytes, size);
  const KIV::uint32 version = stream.ReadUInt32();
  // Tested before the version is compared, so a blob of three bytes is logged as cut short and not
  // as a wrong version.
  if (stream.HasFailed()) {
    DownloadLog().Error("\"playerstats.dat\" ignored: %u bytes, cut short before its version", size);
    return false;
  }
  if (version != TimeAttackStatUpload::kStatsBlobVersion) {
    DownloadLog().Warning("\"playerstats.dat\" ignored: version %u, not %u", version,
                          TimeAttackStatUpload::kStatsBlobVersion);
    return false;
  }
  // The stream already stands behind the four version bytes, so the container reads on from there.
  stats->Deserialize(stream);
  if (stream.HasFailed()) {
    DownloadLog().Error("\"playerstats.dat\" ignored: its statistics are cut short (%u bytes, %u needed)", size,
                        4 + ZEPHStats::OnlineStats::kSerializedBits / 8);
    return false;
  }
  DownloadLog().Info("\"playerstats.dat\" loaded into the statistics");
  return true;
}

void OL_StatsDownloadFromTUSBehaviour::Update() {
  if (m_bFinished || m_Timeout.ElapsedMicroseconds() < kTimeoutMicroseconds) return;
  // Cleared before the cancellation, so that OnNotify ignores a report the cancelled read may
  // still give.
  m_bDownloading = false;
  m_bFinished = true;
  if (TitleStorage* storage = DownloadStorage()) storage->CancelUserFileRead(*m_pStorageResult);
  DownloadLog().Error("\"playerstats.dat\" not read in 30 s: Error_Login_GenericError");
  RaiseReadError();
}

void OL_StatsDownloadFromTUSBehaviour::RaiseReadError() {
  // Without a context or an error module the failure is only in the log.
  auto* errors = m_pContext != nullptr ? FindModuleOf<IErrorModule>(m_pContext) : nullptr;
  if (errors != nullptr) errors->RaiseError(CObjectId("Error_Login_GenericError"));
}
