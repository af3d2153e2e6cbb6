#pragma once
// CareerMailsModule: the laptop's mail box between weekends. After a weekend it generates the
// tutorial mails, then the mails of the race, from the career's news tables through the text-news
// manager, every random choice drawn from the career's mails seed, and stores them in the career's
// mails record; it resolves what the mail screens show of a mail and keeps its read mark.
#include <vector>

#include "career/CareerModuleInterfaces.h"
#include "career/DefaultTargetMatcher.h"
#include "kiv/core/MapArray.h"

class ITextNewsManagerModule;

class CareerMailsModule : public ICareerMailsModule {
 public:
  static const ClassID s_ClassID;  // "CareerMailsModule", parent "ICareerMailsModule"

  CareerMailsModule() { m_Matchers.reserve(kReservedMatchers); }
  const ClassID& GetClassID() const override { return s_ClassID; }

  void SetData(GameData::CareerMailsData* data) override { m_pData = data; }
  void SaveSeed() override;
  void RestoreSeed() override;
  void GenerateMails() override;
  KIV::uint32 GetMailCount() override;
  void ClearMails() override;
  void GetMailTitle(KIV::uint32 index, TextLib::TextEntry& out) override;
  void GetMailContent(KIV::uint32 index, TextLib::TextEntry& out) override;
  void GetSenderText(KIV::uint32 index, TextLib::TextEntry& out, KIV::uint32 item) override;
  void GetSenderTeamName(KIV::uint32 index, TextLib::TextEntry& out) override;
  const char* GetSenderPicture(KIV::uint32 index) override;
  const char* GetSenderTeamLogo(KIV::uint32 index) override;
  void SetNotification(bool value) override { m_bNotification = value; }
  bool HasNotification() override { return m_bNotification; }
  bool IsMailRead(KIV::uint32 index) override;
  void MarkMailRead(KIV::uint32 index) override;

 private:
  using TargetSet = KIV::MapArray<CObjectId, TextNews::DefaultTargetMatcher*, CObjectIdLess>;
  // The sets point into the matcher list: a set-up must never make it grow past its room.
  static constexpr size_t kReservedMatchers = 10;

  void ClearTargets();
  void AddTarget(const char* query, const KIV::GVariant& value);
  void SetUpTutorialTargets();
  void SetUpRaceTargets(ITextNewsManagerModule* news);
  void RunGenerationPass();
  // The team the mail speaks for; the null identifier for none.
  CObjectId MailTeam(KIV::uint32 index);

  GameData::CareerMailsData* m_pData = nullptr;
  bool m_bNotification = false;
  std::vector<TargetSet> m_TargetSets;
  std::vector<TextNews::DefaultTargetMatcher> m_Matchers;
};
