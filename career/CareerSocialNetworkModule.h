#pragma once
// CareerSocialNetworkModule: the career's social network feeds. After each weekend it asks the
// text-news manager for the news of the social contexts, one run per target, and keeps each chosen
// variant with who posts it: a rider the sender's kind names (the second in the standings, the team
// mate, the rider just ahead ...) or a generic fan. Every draw comes from the record's seed, so the
// feeds of a weekend are the same whenever they are made again from a loaded career.
#include <vector>

#include "career/CareerModuleInterfaces.h"
#include "career/DefaultTargetMatcher.h"

class DefaultTextNewsManagerModule;

namespace GameData {
struct CareerSocialNetworkData;
}
namespace TextNews {
class CareerMetadataOwner;
}

class CareerSocialNetworkModule : public ICareerSocialNetworkModule {
 public:
  static const ClassID s_ClassID;  // "CareerSocialNetworkModule", parent "ICareerSocialNetworkModule"
  // The matchers one generation may hold; targets past it are not added.
  static constexpr int kTargetRoom = 30;

  CareerSocialNetworkModule();
  const ClassID& GetClassID() const override { return s_ClassID; }

  // The career's parts (not owned); the feeds of the record are emptied.
  void Bind(GameData::CareerSocialNetworkData* data, TextNews::CareerMetadataOwner* facts);

  void Reserved() override {}
  void GenerateFeeds() override;
  void SetNotification(bool value) override { m_bNotification = value; }
  bool HasNotification() override { return m_bNotification; }
  void GetFeedText(TextLib::TextEntry& out, KIV::uint32 index) override;
  void GetFeedPosterName(TextLib::TextEntry& out, KIV::uint32 index) override;
  const char* GetFeedPosterPicture(KIV::uint32 index) override;
  KIV::uint32 GetFeedCount() override;

  // The targets of the last set-up, in order (each asks for the "Feed" text).
  int GetTargetCount() const { return static_cast<int>(m_Matchers.size()); }
  const TextNews::DefaultTargetMatcher& GetTarget(int index) const { return m_Matchers[static_cast<size_t>(index)]; }

 private:
  DefaultTextNewsManagerModule* Manager();
  bool IsFeed(KIV::uint32 index) const;
  void ClearFeeds();
  void ClearTargets() { m_Matchers.clear(); }
  void AddTarget(const char* evaluator, const KIV::GVariant& value, int times = 1);
  void AddBoolTarget(const char* evaluator, bool value, int times = 1);
  void AddIdTarget(const char* evaluator, const char* value, int times = 1);
  bool Holds(const char* evaluator, bool value);
  bool HoldsId(const char* evaluator, const char* value);
  void RunContext(const char* context, bool forgetUsed);
  CObjectId ResolvePoster(const CObjectId& senderKind);
  CObjectId GapRider(bool behind);
  CObjectId TopRider(bool otherCategory);

  void DebutSetUp();
  void NewOpponentSetUp();
  void TitleSetUp();
  void ChangeSetUp();
  void TimeGapSetUp();
  void GenericSetUp();

  bool m_bNotification = false;
  GameData::CareerSocialNetworkData* m_pData = nullptr;
  TextNews::CareerMetadataOwner* m_pFacts = nullptr;
  // One target set per matcher: each run asks for "Feed" with one of them.
  std::vector<TextNews::DefaultTargetMatcher> m_Matchers;
};
