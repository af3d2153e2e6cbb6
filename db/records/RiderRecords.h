#pragma once
// The record interfaces shared by the database's static records and the player's own records
// (custom riders, rosters, set-up presets, photo presets), and the static rider, roster and set-up
// records of the database.
//
// Keys, strings and texts are answered by address (the record keeps them); numbers and flags by
// value. Each interface's last operation, GetId, is the address of the record's key.
#include "genericlib/CObjectId.h"
#include "genericlib/text/TextEntry.h"
#include "kiv/core/GrowableArray.h"
#include "kiv/core/TString.h"
#include "kiv/core/Types.h"

class CZL_XmlElement;

namespace DB {

class IPilot {
 public:
  virtual ~IPilot() = default;
  virtual void Read(CZL_XmlElement* element) = 0;
  virtual const KIV::TString<char>& GetRidersBikeSmallImage() const = 0;
  virtual const KIV::TString<char>& GetBikeImage() const = 0;
  virtual const KIV::TString<char>& GetPictureImage() const = 0;
  virtual const TextLib::TextEntry& GetShortName() const = 0;
  virtual const TextLib::TextEntry& GetSurname() const = 0;
  virtual const TextLib::TextEntry& GetCompleteName() const = 0;
  virtual KIV::int32 GetNumber() const = 0;
  virtual const CObjectId& GetNationId() const = 0;
  virtual const CObjectId& GetVehicleId() const = 0;
  virtual const CObjectId& GetTeamId() const = 0;
  virtual KIV::int32 GetPerformance() const = 0;
  virtual KIV::int32 GetXLastId() const = 0;
  virtual bool IsAvailable() const = 0;
  virtual const CObjectId& GetId() const = 0;
};

class IRosterItem {
 public:
  virtual ~IRosterItem() = default;
  virtual void Read(CZL_XmlElement* element) = 0;
  virtual bool IsFixed() const = 0;
  // The key of the rider the entry names.
  virtual const CObjectId& GetId() const = 0;
};

class IRoster {
 public:
  virtual ~IRoster() = default;
  virtual void Read(CZL_XmlElement* element) = 0;
  // Position of the first entry of the rider; 0 when none has it (tell the two apart with Find).
  virtual KIV::int32 IndexOf(const CObjectId& key) const = 0;
  virtual IRosterItem* Find(const CObjectId& key) const = 0;
  virtual KIV::uint32 GetCount() const = 0;
  // Null when index is not below the count.
  virtual IRosterItem* GetAt(KIV::uint32 index) const = 0;
  virtual KIV::int32 GetTotalParticipantCount() const = 0;
  virtual const CObjectId& GetId() const = 0;
};

class IIdealSettingPair {
 public:
  virtual ~IIdealSettingPair() = default;
  virtual void Read(CZL_XmlElement* element) = 0;
  // The value for AI riders and the value for the player.
  virtual KIV::int32 GetAIValue() const = 0;
  virtual KIV::int32 GetValue() const = 0;
  virtual const CObjectId& GetId() const = 0;
};

class IIdealSettings {
 public:
  virtual ~IIdealSettings() = default;
  virtual void Read(CZL_XmlElement* element) = 0;
  virtual KIV::int32 IndexOf(const CObjectId& key) const = 0;
  virtual IIdealSettingPair* Find(const CObjectId& key) const = 0;
  virtual KIV::uint32 GetCount() const = 0;
  virtual IIdealSettingPair* GetAt(KIV::uint32 index) const = 0;
  virtual const TextLib::TextEntry& GetName() const = 0;
  virtual const CObjectId& GetId() const = 0;
};

// Only the player's photo presets implement it; the database has none.
class IPhotoAfxPreset {
 public:
  virtual ~IPhotoAfxPreset() = default;
  virtual void Read(CZL_XmlElement* element) = 0;
  virtual KIV::int32 GetColorSetting() const = 0;
  virtual KIV::int32 GetVignetting() const = 0;
  virtual KIV::int32 GetContrast() const = 0;
  virtual KIV::int32 GetSaturation() const = 0;
  virtual KIV::int32 GetGamma() const = 0;
  virtual KIV::int32 GetMotionBlur() const = 0;
  virtual KIV::int32 GetExposition() const = 0;
  virtual KIV::int32 GetCustomValue1() const = 0;
  virtual KIV::int32 GetCustomValue2() const = 0;
  virtual KIV::int32 GetCustomValue3() const = 0;
  virtual KIV::int32 GetCustomValue4() const = 0;
  virtual KIV::int32 GetCustomValue5() const = 0;
  virtual const TextLib::TextEntry& GetName() const = 0;
  virtual const CObjectId& GetId() const = 0;
};

// A rider of "DB_Pilots.xml" ("Pilot" elements).
class Pilot final : public IPilot {
 public:
  void Read(CZL_XmlElement* element) override;
  const KIV::TString<char>& GetRidersBikeSmallImage() const override { return m_RidersBikeSmallImage; }
  const KIV::TString<char>& GetBikeImage() const override { return m_BikeImage; }
  const KIV::TString<char>& GetPictureImage() const override { return m_PictureImage; }
  const TextLib::TextEntry& GetShortName() const override { return m_ShortName; }
  const TextLib::TextEntry& GetSurname() const override { return m_Surname; }
  const TextLib::TextEntry& GetCompleteName() const override { return m_CompleteName; }
  KIV::int32 GetNumber() const override { return m_Number; }
  const CObjectId& GetNationId() const override { return m_Nation; }
  const CObjectId& GetVehicleId() const override { return m_Vehicle; }
  const CObjectId& GetTeamId() const override { return m_Team; }
  KIV::int32 GetPerformance() const override { return m_Performance; }
  KIV::int32 GetXLastId() const override { return m_XLastId; }
  bool IsAvailable() const override { return m_Available; }
  const CObjectId& GetId() const override { return m_Key; }

 private:
  CObjectId m_Key;
  bool m_Available = true;
  KIV::int32 m_XLastId = -1;
  KIV::int32 m_Performance = -1;
  CObjectId m_Team;
  CObjectId m_Vehicle;
  CObjectId m_Nation;
  KIV::int32 m_Number = -1;
  TextLib::TextEntry m_CompleteName;
  TextLib::TextEntry m_Surname;
  TextLib::TextEntry m_ShortName;
  KIV::TString<char> m_PictureImage;
  KIV::TString<char> m_BikeImage;
  KIV::TString<char> m_RidersBikeSmallImage;
};

// An entry of a roster ("RosterItem"): attributes only.
class RosterItem final : public IRosterItem {
 public:
  void Read(CZL_XmlElement* element) override;
  bool IsFixed() const override { return m_Fixed; }
  const CObjectId& GetId() const override { return m_Pilot; }

 private:
  CObjectId m_Pilot;
  bool m_Fixed = false;
};

// A roster of "DB_Rosters.xml": it owns its entries.
class Roster final : public IRoster {
 public:
  Roster() = default;
  ~Roster() override;
  Roster(const Roster&) = delete;
  Roster& operator=(const Roster&) = delete;

  void Read(CZL_XmlElement* element) override;
  KIV::int32 IndexOf(const CObjectId& key) const override;
  IRosterItem* Find(const CObjectId& key) const override;
  KIV::uint32 GetCount() const override { return static_cast<KIV::uint32>(m_Items.Count()); }
  IRosterItem* GetAt(KIV::uint32 index) const override;
  KIV::int32 GetTotalParticipantCount() const override { return m_TotalParticipantCount; }
  const CObjectId& GetId() const override { return m_Key; }

 private:
  CObjectId m_Key;
  KIV::int32 m_TotalParticipantCount = 16;
  KIV::CGrowableArray<IRosterItem*> m_Items;
};

// A setting of a set-up ("IdealSettingPair"): attributes only.
class IdealSettingPair final : public IIdealSettingPair {
 public:
  void Read(CZL_XmlElement* element) override;
  KIV::int32 GetAIValue() const override { return m_AIValue; }
  KIV::int32 GetValue() const override { return m_Value; }
  const CObjectId& GetId() const override { return m_Key; }

 private:
  CObjectId m_Key;
  KIV::int32 m_Value = -1;
  KIV::int32 m_AIValue = -1;
};

// A set-up of "DB_IdealSettings.xml": it owns its pairs.
class IdealSettings final : public IIdealSettings {
 public:
  IdealSettings() = default;
  ~IdealSettings() override;
  IdealSettings(const IdealSettings&) = delete;
  IdealSettings& operator=(const IdealSettings&) = delete;

  void Read(CZL_XmlElement* element) override;
  KIV::int32 IndexOf(const CObjectId& key) const override;
  IIdealSettingPair* Find(const CObjectId& key) const override;
  KIV::uint32 GetCount() const override { return static_cast<KIV::uint32>(m_Pairs.Count()); }
  IIdealSettingPair* GetAt(KIV::uint32 index) const override;
  const TextLib::TextEntry& GetName() const override { return m_Name; }
  const CObjectId& GetId() const override { return m_Key; }

 private:
  CObjectId m_Key;
  TextLib::TextEntry m_Name;
  KIV::CGrowableArray<IIdealSettingPair*> m_Pairs;
};

}  // namespace DB
