#pragma once
// CVehicleCfg: one participant's vehicle configuration, the entries of the race settings'
// "Partecipant" list: who rides, which vehicle, team and tyres, how the participant is driven, which
// set-up applies, the per-participant play-element settings and the participant's results.
#include "gamelib/play/PlayElement.h"
#include "gamelib/race/ParticipantId.h"
#include "gamelib/race/VehicleResults.h"
#include "gamelib/setup/BoxSettings.h"
#include "genericlib/CObjectId.h"
#include "kiv/core/GrowableArray.h"
#include "kiv/core/TString.h"
#include "kiv/core/Types.h"

class CVehicleCfg {
 public:
  // Bits of "Flags".
  static constexpr KIV::uint8 kFlagHuman = 0x01;   // a player rides it, here or on another machine
  static constexpr KIV::uint8 kFlagRemote = 0x02;  // driven on another machine of an online race
  static constexpr KIV::uint8 kFlagAI = 0x20;      // a computer-controlled rider

  // How a player's own rider looks (set only for a custom rider).
  struct CustomRiderDetails {
    bool m_bCustom = false;
    CObjectId m_Helmet;
    CObjectId m_RidingStyle;
    CObjectId m_Font;
    CObjectId m_Color;
    KIV::int32 m_RaceNumber = 0;
    KIV::int32 m_Height = 0;
    // The colour's bytes, the name on the bike and the riding style's value.
    KIV::uint8 m_Red = 0;
    KIV::uint8 m_Green = 0;
    KIV::uint8 m_Blue = 0;
    KIV::uint8 m_Alpha = 0;
    char16_t m_NickName[32] = {};
    KIV::int32 m_RidingStyleValue = 0;
  };

  CVehicleCfg() = default;
  // Deletes the three settings objects and the play-element settings, releases the results' custom
  // entries.
  ~CVehicleCfg();
  CVehicleCfg(const CVehicleCfg&) = delete;
  CVehicleCfg& operator=(const CVehicleCfg&) = delete;

  // Human-driven and not remote: the one test of a local human everywhere.
  bool IsLocalHuman() const { return (Flags & (kFlagHuman | kFlagRemote)) == kFlagHuman; }
  bool IsHuman() const { return (Flags & kFlagHuman) != 0; }
  bool IsRemote() const { return (Flags & kFlagRemote) != 0; }
  bool IsAI() const { return (Flags & kFlagAI) != 0; }

  const CObjectId& GetDriverId() const { return Pilot; }
  const CObjectId& GetGfxPilot() const { return GfxPilot; }
  const CObjectId& GetAIDriverId() const { return m_AIDriverId; }
  void SetAIDriverId(const CObjectId& id) { m_AIDriverId = id; }
  const CObjectId& GetVehicle() const { return Vehicle; }
  const CObjectId& GetPhysicsVehicleProperties() const { return PhysicsVehicleProperties; }
  const CObjectId& GetTeam() const { return Team; }
  const CObjectId& GetFrontTyre() const { return FrontTyre; }
  const CObjectId& GetRearTyre() const { return RearTyre; }
  void SetFrontTyre(const CObjectId& id) {
    if (&id != &FrontTyre) FrontTyre = id;
  }
  void SetRearTyre(const CObjectId& id) {
    if (&id != &RearTyre) RearTyre = id;
  }

  BoxSettings* GetBoxSettings() const { return m_pBoxSettings; }
  // Deletes the current set-up; stores a new copy of source when one is given.
  void SetBoxSettings(const BoxSettings* source);
  // The first play-element settings record of that identifier, or null.
  const PlayElement::Settings* FindPlayElement(const CObjectId& id) const;
  // Takes ownership; false (the record deleted) when it cannot be stored or is null.
  bool AddPlayElement(PlayElement::Settings* settings);
  // A new set-up / realism list over a group of the set-up catalogue (position 0 everywhere),
  // replacing the current one; null group: none.
  void CreateBoxSettings(const BoxSettings::Properties* group);
  void CreateRealismSettings(const BoxSettings::Properties* group);
  // Both grid-slot fields.
  void SetGridSlot(KIV::int32 slot) {
    m_GridSlot = slot;
    m_GridSlotCopy = slot;
  }
  KIV::int32 GetGridSlot() const { return m_GridSlot; }

  static KIV::Metadata::Class* GetMetadata();

  PlayerInfo m_PlayerInfo;
  KIV::uint8 Flags = 0;
  CAbsVehicleResults Results;
  KIV::TString<char> DriverName;
  ParticipantId ParticipantHash;
  CObjectId Pilot;
  CObjectId GfxPilot;
  CObjectId Team;
  CObjectId GfxTeam;
  CObjectId Vehicle;
  CObjectId GfxVehicle;
  CObjectId PhysicsVehicleProperties;
  CObjectId m_AIDriverId;  // the participant's entry of the AI driver skills (not reflected)
  CObjectId FrontTyre;
  CObjectId RearTyre;
  KIV::int32 PlayerIndex = -1;
  bool CodriverIsMan = true;
  // Not reflected: written by the game data when it prepares a session.
  CustomRiderDetails m_CustomRider;
  ParticipantId m_OwnerId = GetEmptyParticipant();  // the participant whose add-on filled it
  KIV::uint8 m_StatusFlags = 0;                     // the owner's status byte for the race screens
  bool m_bChampion = false;                         // carries the champion's distinction
  KIV::int32 m_GridSlot = -1;
  KIV::int32 m_GridSlotCopy = -1;
  CObjectId m_TyresCatalog;  // the race settings' tyres catalogue, copied when the race is set up
  BoxSettings* m_pBoxSettings = nullptr;             // owned ("BoxSettings")
  BoxSettings* m_pUpgradeSettings = nullptr;         // owned ("UpgradeSettings")
  BoxSettings* m_pPhysicsRealismSettings = nullptr;  // owned ("PhysicsRealismSettings")
  KIV::TString<char16_t> NickName;
  KIV::TString<char16_t> AdditionalPlayerText;
  KIV::CGrowableArray<const PlayElement::Settings*> m_PlayElements;  // owned ("PlayElement")
};

// The "Pilot" identifier of a configuration.
inline const CObjectId& VehicleConfigGetDriverId(const CVehicleCfg& config) { return config.GetDriverId(); }
