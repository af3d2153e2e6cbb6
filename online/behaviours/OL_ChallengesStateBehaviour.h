#pragma once
// OL_ChallengesStateBehaviour: fetches the online challenge list from the title's storage on entry
// and hands it to the challenges module; the state goes on ("PROCEED") once the list is there, also
// when the read failed or brought nothing (the module keeps what it held). A list the module already
// holds is not waited for. In the official QA mode with "SKIP_LOGIN" set (section "ONLINE"
// of the QA settings) the state goes on at once; the download still runs.
#include <cstdint>
#include <memory>
#include <vector>

#include "flow/states/StateBehaviour.h"
#include "genericlib/IObject.h"
#include "net/TMSResult.h"

class OL_ChallengesStateBehaviour : public StateBehaviour, public IObject {
 public:
  static const ClassID s_ClassID;  // "OL_ChallengesStateBehaviour", parent StateBehaviour
  static constexpr uint32_t kBufferBytes = 65536;
  // The challenge list's file in the title's storage.
  static constexpr const char* kFileName = "challenges.dat";
  static uint64_t GetFileId();

  // The read's result with the buffer it fills: shared with the storage's task, which may outlive
  // the behaviour.
  class ChallengeFileResult : public TMSFileResult {
   public:
    ChallengeFileResult() : m_Buffer(kBufferBytes, 0) { m_data = m_Buffer.data(); }

   private:
    std::vector<uint8_t> m_Buffer;
  };

  ~OL_ChallengesStateBehaviour() override;
  const ClassID& GetClassID() const override { return s_ClassID; }
  void OnEnter() override;
  void OnExit() override {}
  void Update() override;
  void OnNotify(IObject* source, int error, int taskId) override;
  // Every label may leave the state except "SYNC_START", which waits for a session.
  bool AcceptsLabel(const char* label) const;
  bool IsLoaded() const { return m_bLoaded; }
  // The current read's result (null before the first entry).
  ChallengeFileResult* GetResult() const { return m_pResult.get(); }

  static StateBehaviour* Create();

 private:
  void Release();
  void TakeResult();

  bool m_bLoaded = false;
  bool m_bSent = false;
  std::shared_ptr<ChallengeFileResult> m_pResult;
};
