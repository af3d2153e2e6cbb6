#pragma once
// ChallengesModule: the challenges of the current event, as the online service hands them out (one
// block: a count and fixed records). The main menu owns it; the race code that runs a challenge reads
// the list.
#include "gamedata/events/ChallengeList.h"
#include "modules/ModuleInterfaces.h"

class ChallengesModule : public IChallengesModule {
 public:
  static const ClassID s_ClassID;  // "ChallengesModule", parent "IChallengesModule"
  const ClassID& GetClassID() const override { return s_ClassID; }

  bool ReadChallengeList(const NET::BitStream& stream) override;
  void ResetChallengeList() override { m_List.m_Entries.Clear(); }
  void ClearChallenges() override { m_List.m_Entries.Free(); }
  bool HasChallenges() const override { return m_List.GetCount() != 0; }
  const GameData::ChallengeList* GetChallengeList() const override { return &m_List; }

 private:
  GameData::ChallengeList m_List;
};
