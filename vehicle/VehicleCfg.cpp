/*
 * Manages the settings objects a participant's configuration owns and describes its reflected
 * fields to the metadata layer. The set-up and realism pointers are replaced by deleting the old
 * object and allocating a new one, while play-element records are handed over by the caller and
 * stay until destruction. The metadata table ties each property name to a member offset, so the
 * loader can reach the same owned pointers that the destructor deletes.
 */
#include "vehicle/VehicleCfg.h"

#include <cstddef>

#include "gamelib/setup/BoxSettings.h"
#include "genericlib/MemoryHelpers.h"
#include "genericlib/meta/DescribeClass.h"

CVehicleCfg::~CVehicleCfg() {
  MemDelete(m_pBoxSettings);
  MemDelete(m_pUpgradeSettings);
  MemDelete(m_pPhysicsRealismSettings);
  // The array holds plain pointers, so each record is deleted here before the array's own storage
  // is released.
  for (const PlayElement::Settings* settings : m_PlayElements) {
    MemDelete(const_cast<PlayElement::Settings*>(settings));
  }
  m_PlayElements.Free();
  Results.ReleaseEntries();
}

// The configuration keeps its own copy, so the caller's object stays the caller's; null leaves no
// set-up.
void CVehicleCfg::SetBoxSettings(const BoxSettings* source) {
  MemDelete(m_pBoxSettings);
  m_pBoxSettings = source != nullptr ? MemNew<BoxSettings>(*source) : nullptr;
}

bool CVehicleCfg::AddPlayElement(PlayElement::Settings* settings) {
  if (settings == nullptr) return false;
  if (!m_PlayElements.PushBack(settings)) {
    // Ownership passed with the call, so the caller must not touch the record after a false.
    MemDelete(settings);
    return false;
  }
  return true;
}

void CVehicleCfg::CreateBoxSettings(const BoxSettings::Properties* group) {
  MemDelete(m_pBoxSettings);
  m_pBoxSettings = group != nullptr ? MemNew<BoxSettings>(group) : nullptr;
}

void CVehicleCfg::CreateRealismSettings(const BoxSettings::Properties* group) {
  MemDelete(m_pPhysicsRealismSettings);
  m_pPhysicsRealismSettings = group != nullptr ? MemNew<BoxSettings>(group) : nullptr;
}

// A linear search in insertion order: with duplicate identifiers the record added earliest wins.
const PlayElement::Settings* CVehicleCfg::FindPlayElement(const CObjectId& id) const {
  for (const PlayElement::Settings* settings : m_PlayElements) {
    if (settings != nullptr && settings->GetId() == id) return settings;
  }
  return nullptr;
}

// The record embeds polymorphic identifiers; g++ gives the offsets with single inheritance.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"

KIV::Metadata::Class* CVehicleCfg::GetMetadata() {
  using R = CVehicleCfg;
  return DescribeClass<R, 22>({"CVehicleCfg"}, [](ClassProperties& p) {
    int i = 0;
    // The flagged properties are the ones the participant's set-up keeps (the metadata layer's flag 4).
    auto add = [&](KIV::Metadata::Property& property, bool flagged) {
      // Runs after the argument p[i] has been evaluated, so each call fills slot i and then moves
      // on: the first fills p[0] and leaves i at 1. The order of the add calls is thus the
      // property order.
      ++i;
      property.SetFlag(KIV::Metadata::kPropertySaved, flagged);
    };
#define ZEPH_CFG(T, xml, member, flagged) \
  add(MakeProperty<T>(p[i], xml, offsetof(R, member), sizeof(R::member), false), flagged)
    ZEPH_CFG(GString, "DriverName", DriverName, true);
    ZEPH_CFG(CAbsVehicleResults, "Results", Results, false);
    ZEPH_CFG(ParticipantId, "ParticipantHash", ParticipantHash, true);
    ZEPH_CFG(CObjectId, "Pilot", Pilot, true);
    ZEPH_CFG(CObjectId, "GfxPilot", GfxPilot, true);
    ZEPH_CFG(CObjectId, "Team", Team, true);
    ZEPH_CFG(CObjectId, "GfxTeam", GfxTeam, true);
    ZEPH_CFG(CObjectId, "Vehicle", Vehicle, true);
    ZEPH_CFG(CObjectId, "GfxVehicle", GfxVehicle, true);
    ZEPH_CFG(CObjectId, "FrontTyre", FrontTyre, true);
    ZEPH_CFG(CObjectId, "RearTyre", RearTyre, true);
    ZEPH_CFG(CObjectId, "PhysicsVehicleProperties", PhysicsVehicleProperties, true);
    ZEPH_CFG(GUInt8, "Flags", Flags, true);
    ZEPH_CFG(GBool, "CodriverIsMan", CodriverIsMan, false);
    ZEPH_CFG(BoxSettings*, "BoxSettings", m_pBoxSettings, true);
    ZEPH_CFG(GInt, "PlayerIndex", PlayerIndex, true);
    ZEPH_CFG(BoxSettings*, "UpgradeSettings", m_pUpgradeSettings, false);
    ZEPH_CFG(BoxSettings*, "PhysicsRealismSettings", m_pPhysicsRealismSettings, false);
#undef ZEPH_CFG
    add(MakeArrayProperty<PlayElement::Settings*, const PlayElement::Settings*>(
            p[i], "PlayElement", offsetof(R, m_PlayElements), sizeof(R::m_PlayElements), false),
        false);
    // The add above has already advanced i, so i - 1 is still the PlayElement slot (18, with i at
    // 19). Moving another add in between would flag the wrong property.
    p[i - 1].SetFlag(KIV::Metadata::kPropertyOwned, true);
    add(MakeProperty<GWString>(p[i], "NickName", offsetof(R, NickName), sizeof(GWString), false), false);
    add(MakeProperty<GWString>(p[i], "AdditionalPlayerText", offsetof(R, AdditionalPlayerText), sizeof(GWString),
                               false),
        false);
    add(MakeProperty<PlayerInfo>(p[i], "PlayerInfo", offsetof(R, m_PlayerInfo), sizeof(PlayerInfo), false), false);
  });
}

// Start-up objects: these records exist before the first file that names them is read.
extern const KIV::Metadata::Class* const g_forcedVehicleCfgClasses[];
// The initialiser's call to GetMetadata is what creates the record; the extern declaration above
// gives the const array external linkage.
const KIV::Metadata::Class* const g_forcedVehicleCfgClasses[] = {
    CVehicleCfg::GetMetadata()};

#pragma GCC diagnostic pop
