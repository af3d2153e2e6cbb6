#pragma once
// OnlineModule: the online menus' way to the online layer (IOnlineModule), owned by the online macro
// controller. It also moves the player's two online storage blobs, each a 1024-byte buffer of which
// the used bytes are sent:
//   "playerstats.dat"  the version 3 (32 bits), then the registered statistics' network form;
//   "anticheat.dat"    the entry count (16 bits), then per entry its id (64 bits, low half first),
//                      value (8 bits) and flag (1 bit), zero bits to the byte's end.
// A statistics write ends with "Online/TUS/WriteEnded/Success" or "Online/TUS/WriteEnded/Failed".
#include <memory>

#include "genericlib/IObject.h"
#include "kiv/core/Functor.h"
#include "kiv/core/GrowableArray.h"
#include "modules/ModuleInterfaces.h"
#include "net/TUSResult.h"

namespace NET {
class BitStream;
}

class OnlineModule : public IOnlineModule, public IObject {
 public:
  static const ClassID s_ClassID;  // "OnlineModule", parent "IOnlineModule"
  static constexpr const char* kStatsFile = "playerstats.dat";
  static constexpr const char* kAntiCheatFile = "anticheat.dat";
  static constexpr const char* kWriteSuccessEvent = "Online/TUS/WriteEnded/Success";
  static constexpr const char* kWriteFailedEvent = "Online/TUS/WriteEnded/Failed";
  static constexpr KIV::uint32 kStatsVersion = 3;
  static constexpr KIV::uint32 kBlobBytes = TUSFileResult::kBufferBytes;
  // 16 + n x 73 bits fill the buffer exactly at 112 entries.
  static constexpr KIV::uint32 kMaxAntiCheatEntries = (kBlobBytes * 8 - 16) / 73;
  static constexpr KIV::int32 kLastIndex = 5;

  OnlineModule();
  ~OnlineModule() override;
  const ClassID& GetClassID() const override { return s_ClassID; }

  void SetState(KIV::uint8 state) override { m_State = state; }
  KIV::int32 GetState() const override { return m_State; }
  DB::OnlineSessionValues* GetOnlineConfigSessionData() override;
  bool IsHost() const override;

  bool IsAntiCheatEnabled() override { return m_AntiCheatEnabled != 0; }
  bool DownloadAntiCheatData() override;
  bool IsAntiCheatDataReady() override { return m_AntiCheatReady != 0; }
  void SetAntiCheatEnabled(bool enabled) override { m_AntiCheatEnabled = enabled ? 1 : 0; }
  void UploadAntiCheatData(bool second) override;
  bool AreStatsWritesEnabled() const override { return m_StatsWritesEnabled != 0; }
  void SetStatsWritesEnabled(bool enabled) override { m_StatsWritesEnabled = enabled ? 1 : 0; }
  void UploadPlayerStats() override;
  bool HasStatsWriteEnded() const override { return m_StatsWriteEnded != 0; }
  bool IsStatsSaved() const override { return m_StatsSaved != 0; }
  void SetStatsSaved(bool saved) override { m_StatsSaved = saved ? 1 : 0; }

  GameData::EventContainer* GetCurrentEventContainer() const override { return m_pCurrentEvent; }
  void SetCurrentEventContainer(GameData::EventContainer* container) override { m_pCurrentEvent = container; }

  void SuspendOnline() override;
  void ResumeOnline() override;
  void SetOnlineEnabled(bool enabled) override { m_OnlineEnabled = enabled ? 1 : 0; }
  bool IsOnlineEnabled() const override { return m_OnlineEnabled != 0; }
  void AddResumeListener(IOnlineResumeListener* listener) override;
  void RemoveResumeListener(IOnlineResumeListener* listener) override;
  AntiCheatData& GetAntiCheatData() override { return m_AntiCheat; }
  void ReportErrorsImmediately() override;
  void HoldErrorReports() override;

  void SetMatchParameter(const char* name, KIV::uint32 value, bool broadcast) override;
  bool StartHosting(const ONLINE::MatchData& match) override;
  bool StartHostingWithOnlineConfig() override;

  const DB::Track* GetCurrentTrack() const override { return m_pTrack; }
  const DB::Category* GetCurrentCategory() const override { return m_pCategory; }
  void SelectTrack(KIV::uint32 number) override;
  void SelectCategory(KIV::uint32 number) override;
  KIV::int32 GetOnlineConfigAction() const override;
  void SetOnlineConfigAction(KIV::int32 action) override;

  KIV::int32 GetRotatingIndex() const override { return m_RotatingIndex; }
  KIV::int32 NextIndex(KIV::int32 index) const override { return index >= kLastIndex ? 0 : index + 1; }
  KIV::int32 PreviousIndex(KIV::int32 index) const override { return index <= 0 ? kLastIndex : index - 1; }
  KIV::int32 Advance() override { return m_RotatingIndex = NextIndex(m_RotatingIndex); }
  void RestartSessionTimer() override;

  // A failed storage task tells the observers of its result.
  void OnNotify(IObject* source, int code, int value) override;
  // The statistics upload's completion (its result's callback on success).
  void OnStatsWritten();

  // The blobs' images; false (nothing fit for sending) when the stream failed.
  static bool WriteAntiCheatBlob(const AntiCheatData& data, NET::BitStream& stream);
  static bool WriteStatsBlob(NET::BitStream& stream);

  bool HasStatsWriteIssued() const { return m_StatsWriteIssued != 0; }
  const TUSFileResult& GetDownload() const { return *m_pDownload; }
  const TUSFileResult& GetAntiCheatUpload(bool second) const { return second ? *m_pUploadSecond : *m_pUploadFirst; }
  const TUSFileResult& GetStatsUpload() const { return *m_pStatsUpload; }
  KIV::int32 GetResumeListenerCount() const { return static_cast<KIV::int32>(m_ResumeListeners.Count()); }

 private:
  void EndStatsWrite(bool success);

  KIV::uint8 m_State = 0;
  GameData::EventContainer* m_pCurrentEvent = nullptr;
  const DB::Track* m_pTrack = nullptr;
  const DB::Category* m_pCategory = nullptr;
  KIV::int32 m_RotatingIndex = kLastIndex;
  KIV::uint8 m_AntiCheatEnabled = 0;
  KIV::uint8 m_AntiCheatReady = 0;
  KIV::uint8 m_OnlineEnabled = 1;
  KIV::uint8 m_StatsSaved = 1;
  KIV::uint8 m_EventsWereHeld = 0;
  AntiCheatData m_AntiCheat;
  KIV::CGrowableArray<IOnlineResumeListener*> m_ResumeListeners;
  KIV::uint8 m_StatsWritesEnabled = 1;
  KIV::uint8 m_StatsWriteEnded = 0;
  KIV::uint8 m_StatsWriteIssued = 0;
  // Shared with the storage's tasks, which may outlive the module.
  std::shared_ptr<TUSBufferedFileResult> m_pDownload;
  std::shared_ptr<TUSBufferedFileResult> m_pUploadFirst;
  std::shared_ptr<TUSBufferedFileResult> m_pUploadSecond;
  std::shared_ptr<TUSBufferedFileResult> m_pStatsUpload;
  KIV::GFunctorC<OnlineModule> m_StatsDone{this, &OnlineModule::OnStatsWritten};
};
