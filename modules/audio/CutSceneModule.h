#pragma once
// CutSceneModule: starts a cut scene by firing the event its database query names. The query's text
// is "path" or "path,N": with a count, one of the paths path0 .. path(N-1) is drawn at random.
#include <cstdint>
#include <string>

#include "genericlib/events/EventRegistry.h"
#include "modules/ModuleInterfaces.h"

class CutSceneModule : public ICutSceneModule {
 public:
  static const ClassID s_ClassID;  // "CutSceneModule", parent "ICutSceneModule"

  CutSceneModule();
  ~CutSceneModule() override;
  CutSceneModule(const CutSceneModule&) = delete;
  CutSceneModule& operator=(const CutSceneModule&) = delete;

  const ClassID& GetClassID() const override { return s_ClassID; }
  bool PlayCutScene(const CObjectId& query) override;

  // The event path of the last cut scene fired (empty before the first).
  const std::string& GetLastPath() const { return m_LastPath; }
  void SetRandomState(int32_t state) { m_iRandom = state; }

 private:
  EventRegistry::EventNode* m_pNode = nullptr;  // the last cut scene's node, held until the next one or the end
  std::string m_LastPath;
  int32_t m_iRandom = 0;
};
