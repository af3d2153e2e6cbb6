#pragma once
// The player's own rider (and the remote players' riders of an online session): kept in the profile
// through its reflected members, handled everywhere else through the database's rider interface, so
// that screens, race set-ups and careers treat it like any rider of the game database. Names and
// pictures are derived from the saved members and rebuilt when those change.
#include "db/records/RiderRecords.h"

class CVehicleCfg;

namespace KIV::Metadata {
class Class;
}

namespace GameData {

class DynamicPilot : public DB::IPilot {
 public:
  static constexpr int kTextSize = 64;

  // Key "CUSTOM_PILOT", the database's first portrait, nation and team, every counter 0.
  DynamicPilot();
  ~DynamicPilot() override = default;

  static KIV::Metadata::Class* GetMetadata();

  // A custom rider is never read from the database files.
  void Read(CZL_XmlElement*) override {}
  const KIV::TString<char>& GetRidersBikeSmallImage() const override { return m_BikeSmallImage; }
  const KIV::TString<char>& GetBikeImage() const override { return m_BikeImage; }
  // The portrait record's picture; an empty string when Portrait names none.
  const KIV::TString<char>& GetPictureImage() const override;
  const TextLib::TextEntry& GetShortName() const override { return m_ShortNameText; }
  const TextLib::TextEntry& GetSurname() const override { return m_SurnameText; }
  const TextLib::TextEntry& GetCompleteName() const override { return m_CompleteNameText; }
  KIV::int32 GetNumber() const override { return RaceNumber; }
  const CObjectId& GetNationId() const override { return NationKey; }
  const CObjectId& GetVehicleId() const override { return m_VehicleId; }
  const CObjectId& GetTeamId() const override { return TeamKey; }
  KIV::int32 GetPerformance() const override { return 0; }
  KIV::int32 GetXLastId() const override { return XLastId; }
  bool IsAvailable() const override { return true; }
  const CObjectId& GetId() const override { return Key; }

  virtual const CObjectId& GetNullId() const;
  virtual const CObjectId& GetEngineerId() const { return EngineerKey; }
  virtual const KIV::TString<char>& GetPortraitImage() const { return GetPictureImage(); }
  virtual const KIV::TString<char>& GetSmallNumberImage() const { return m_SmallNumberImage; }
  virtual const KIV::TString<char>& GetNumberImage() const { return m_NumberImage; }
  virtual const TextLib::TextEntry& GetNameText() const { return m_NameText; }
  virtual const TextLib::TextEntry& GetNickNameText() const { return m_NickNameText; }
  virtual KIV::int32 GetPoles() const { return Poles; }
  virtual KIV::int32 GetRaces() const { return Races; }
  virtual KIV::int32 GetWins() const { return Wins; }
  virtual KIV::int32 GetAge() const { return Age; }

  // Texts of 64 characters or more keep their first 63; each refreshes the name texts.
  void SetName(const char16_t* text);
  void SetSurname(const char16_t* text);
  void SetNickName(const char16_t* text);
  void SetShortName(const char16_t* text);
  void SetTeamKey(const CObjectId& id);
  void SetRaceNumber(KIV::int32 number);
  void SetFont(const CObjectId& id);
  void SetVehicleId(const CObjectId& id) { m_VehicleId = id; }
  void SetNationKey(const CObjectId& id) { NationKey = id; }
  void SetEngineerKey(const CObjectId& id) { EngineerKey = id; }
  void SetRidingStyleId(const CObjectId& id) { RidingStyleId = id; }
  void SetPortrait(const CObjectId& id) { Portrait = id; }
  void SetColor(const CObjectId& id) { Color = id; }
  void SetHelmetId(const CObjectId& id) { HelmetId = id; }
  void SetPersonalManager(const CObjectId& id) { PersonalManager = id; }
  void SetHeight(KIV::int32 value) { Height = value; }
  void SetAge(KIV::int32 value) { Age = value; }
  const CObjectId& GetHelmetId() const { return HelmetId; }

  // A non-empty field shows in its text entries; an empty one leaves them as they were.
  void RefreshNameTexts();
  // The team's small bike picture, when the team exists.
  void RefreshTeamImage();
  // The number pictures of Font for RaceNumber, when the font exists.
  void RefreshNumberImages();
  void RefreshImages();

  // The rider's look into the configuration's custom-rider details: height, helmet, colour bytes,
  // the nick name (cut to the details' 32 characters), number, font and riding style; marks them valid.
  void FillRiderDetails(CVehicleCfg& config) const;

  CObjectId Key{"CUSTOM_PILOT"};
  char16_t Name[kTextSize] = {};
  char16_t Surname[kTextSize] = {};
  char16_t NickName[kTextSize] = {};
  char16_t ShortName[kTextSize] = {};
  KIV::int32 XLastId = 0xFFFFFF;
  CObjectId NationKey;
  CObjectId TeamKey;
  CObjectId EngineerKey;
  KIV::int32 Poles = 0;
  KIV::int32 Races = 0;
  KIV::int32 Wins = 0;
  KIV::int32 Age = 0;
  CObjectId HelmetId;
  CObjectId RidingStyleId;
  CObjectId Font;
  CObjectId Color;
  CObjectId Portrait;
  CObjectId PersonalManager;
  KIV::int32 Height = 0;
  KIV::int32 RaceNumber = 0;

 private:
  TextLib::TextEntry m_ShortNameText;
  TextLib::TextEntry m_CompleteNameText;
  TextLib::TextEntry m_SurnameText;
  TextLib::TextEntry m_NickNameText;
  TextLib::TextEntry m_NameText;
  KIV::TString<char> m_BikeImage;  // nothing sets it
  KIV::TString<char> m_SmallNumberImage;
  KIV::TString<char> m_NumberImage;
  KIV::TString<char> m_BikeSmallImage;
  CObjectId m_VehicleId;
};

}  // namespace GameData
