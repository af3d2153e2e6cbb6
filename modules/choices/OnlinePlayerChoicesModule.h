#pragma once
// The online rider chosen per key (a category) and the online nation, over the main-menu
// configuration's online data (not owned). A pair whose key is the empty-name identifier is free.
#include "modules/ModuleInterfaces.h"

namespace GameData {
struct OLCustomData;
}

class OnlinePlayerChoicesModule : public IOnlinePlayerChoices {
 public:
  static const ClassID s_ClassID;  // "OnlinePlayerChoicesModule", parent "IOnlinePlayerChoices"

  explicit OnlinePlayerChoicesModule(GameData::OLCustomData* data = nullptr) : m_pData(data) {}
  const ClassID& GetClassID() const override { return s_ClassID; }

  const CObjectId& GetSelectedPilot(const CObjectId& key) override;
  // The pair of the key, else the first free pair; a full list keeps its pairs (and says so in the log).
  void SetSelectedPilot(const CObjectId& key, const CObjectId& pilot) override;
  const CObjectId& GetSelectedNation() override;
  void SetSelectedNation(const CObjectId& id) override;

 private:
  GameData::OLCustomData* m_pData;
};
