#pragma once
// CareerMagazineModule: the magazine after each weekend. It picks the news of the four slots and the
// cover picture from the career's news tables through the text-news manager, every random choice
// drawn from the career's magazine seed, and keeps the choices in the career's magazine record (of
// which only the seed is saved). It also keeps the photo the player took for the cover.
#include "career/CareerModuleInterfaces.h"
#include "career/DefaultTargetMatcher.h"
#include "kiv/core/MapArray.h"

namespace GameData {
struct CareerMagazineData;
}
namespace TextNews {
class CareerMetadataOwner;
}

class ITextNewsManagerModule;

class CareerMagazineModule : public ICareerMagazineModule {
 public:
  static const ClassID s_ClassID;  // "CareerMagazineModule", parent "ICareerMagazineModule"
  static constexpr const char* kPlayerOnCoverEvent = "GameLogic/Career/PlayerOnMagazineCover";
  // The picture name when there is none to show.
  static constexpr const char* kInvalidPicture = "InvalidPicture";
  static constexpr const char* kPhotoTextureName = "NewsPaperCustomPhoto";

  CareerMagazineModule();
  const ClassID& GetClassID() const override { return s_ClassID; }

  // Neither is owned: both live in the career record.
  void SetData(GameData::CareerMagazineData* data, TextNews::CareerMetadataOwner* facts) {
    m_pData = data;
    m_pFacts = facts;
  }

  void SaveSeed() override;
  void RestoreSeed() override;
  void GenerateMagazine() override;
  void GetNewsOneMainText(TextLib::TextEntry& out) override;
  void GetNewsOneSubText(TextLib::TextEntry& out) override;
  void GetNewsTwoText(TextLib::TextEntry& out) override;
  void GetNewsThreeText(TextLib::TextEntry& out) override;
  const char* GetCoverImage() override;
  KIV::uint8* TakeCustomPhoto() override;
  bool ClearCustomPhoto() override;
  KIV::uint32 CreateCustomPhotoTexture() override;
  bool CaptureCustomPhoto() override;

  const CObjectId& GetCoverRiderId() const { return m_oCoverRiderId; }
  // The target a slot's news are asked for (tests and the screens' debugging read it).
  const TextNews::DefaultTargetMatcher& GetSlotTarget(int slot) const { return m_aSlots[slot]; }

 private:
  // The variant stored for the slot in the magazine's own context ("Magazine").
  CObjectId StoredVariant(const CObjectId& slot) const;
  void ResolveSlot(const CObjectId& slot, TextLib::TextEntry& out);
  // The four slot targets for this weekend; answers the cover picture that goes with them.
  const char* SetUpTargets(ITextNewsManagerModule* news, ICareerSeasonInfoModule* season,
                           ICareerDynamicQueriesModule* queries);
  const char* CategoryCover(const CObjectId& category, ICareerSeasonInfoModule* season);
  const char* RiderCover(const CObjectId& query, const CObjectId& category, ICareerDynamicQueriesModule* queries);
  // A picture of the list at random; the invalid picture for an empty list.
  const char* PickPicture(const KIV::CGrowableArray<KIV::TString<char>>& pictures);

  GameData::CareerMagazineData* m_pData = nullptr;
  TextNews::CareerMetadataOwner* m_pFacts = nullptr;
  TextNews::DefaultTargetMatcher m_aSlots[4];
  KIV::MapArray<CObjectId, TextNews::DefaultTargetMatcher*, CObjectIdLess> m_SlotMatchers;
  bool m_bCustomPhotoTaken = false;
  CObjectId m_oCoverRiderId;
};
