#pragma once
// Who takes part in a game mode's events: a fixed set of participant objects handed out to
// participant identifiers and taken back, each carrying add-ons that other parts of the game attach
// by class (vehicle information, online player data, participant information).
#include "gamelib/race/ParticipantId.h"
#include "genericlib/ClassID.h"
#include "kiv/core/GrowableArray.h"
#include "kiv/core/Types.h"

namespace KIV::Metadata {
class Class;
}

class CVehicleCfg;

namespace GameData {

class Participant;

class ParticipantAddOn {
 public:
  virtual const ClassID& GetClassID() const { return s_ClassID; }
  virtual ~ParticipantAddOn() = default;
  // Back to the unused state when its participant is reset.
  virtual void Reset() = 0;

  Participant* GetOwner() const { return m_pOwner; }
  const CObjectId& GetClassKey() const { return GetClassID().GetId(); }

  static const ClassID s_ClassID;  // "ParticipantAddOn"
  static KIV::Metadata::Class* GetMetadata();

  Participant* m_pOwner = nullptr;
};

class VehicleInfoAddOn : public ParticipantAddOn {
 public:
  const ClassID& GetClassID() const override { return s_ClassID; }
  void Reset() override { gameobj = CObjectId(); }
  // Fills the vehicle configuration of the owner for a race of source; the base fills nothing.
  virtual void FillVehicleInfo(const ParticipantId& source, CVehicleCfg& config) const {
    (void)source;
    (void)config;
  }
  virtual const CObjectId& GetRiderId() const { return gameobj; }

  // The owner's flags packed into the status byte the race screens read; 0 without owner.
  KIV::uint8 GetStatusFlags() const;

  static const ClassID s_ClassID;  // "VehicleInfoAddOn"
  static KIV::Metadata::Class* GetMetadata();

  CObjectId gameobj;  // the rider whose vehicle the participant drives
};

class Participant {
 public:
  struct ParticipantAddOnPairStruct {
    static KIV::Metadata::Class* GetMetadata();
    ClassID m_ClassID;
    ParticipantAddOn* m_pAddOn = nullptr;  // owned
  };

  Participant() = default;
  Participant(const Participant&) = delete;
  Participant& operator=(const Participant&) = delete;
  ~Participant();

  // Takes ownership; false (the add-on deleted) when no room can be had or it is null.
  bool AddAddOn(ParticipantAddOn* addOn);
  // The first add-on of the class or of a class derived from it.
  ParticipantAddOn* FindAddOn(const ClassID& classId) const;
  template <class T>
  T* FindAddOn() const {
    return static_cast<T*>(FindAddOn(T::s_ClassID));
  }
  // Flags 0, identifier empty, every add-on reset.
  void Reset();

  void AddFlagBits(KIV::uint8 mask) { flags = static_cast<KIV::uint8>(flags | mask); }
  void ClearFlags() { flags = 0; }
  bool HasAllFlagBits(KIV::uint8 mask) const { return (flags & mask) == mask; }
  const ParticipantId& GetId() const { return id; }
  int GetAddOnCount() const { return ParticipantinfoAddOns.Count(); }

  static KIV::Metadata::Class* GetMetadata();

  ParticipantId id = GetEmptyParticipant();
  KIV::uint8 flags = 0;
  KIV::CGrowableArray<ParticipantAddOnPairStruct> ParticipantinfoAddOns;
};

class ParticipantsList {
 public:
  // Makes one add-on of a kind; null without memory.
  using AddOnCreator = ParticipantAddOn* (*)();

  struct ParticipantPairStruct {
    static KIV::Metadata::Class* GetMetadata();
    ParticipantId m_Id = GetEmptyParticipant();
    Participant* m_pParticipant = nullptr;  // owned
  };

  explicit ParticipantsList(int slots);
  ParticipantsList(const ParticipantsList&) = delete;
  ParticipantsList& operator=(const ParticipantsList&) = delete;
  ~ParticipantsList();

  // A new participant with one add-on of each kind; null without memory.
  Participant* CreateParticipant() const;
  // Hands out the next free slot (or a new one when none is left); null without memory. An
  // identifier that is handed out already is handed out again.
  Participant* AddParticipant(const ParticipantId& id);
  // Takes a handed-out participant back (reset, moved to the end as a free slot); false when no
  // handed-out pair has the identifier.
  bool RemoveParticipant(const ParticipantId& id);
  // Over all pairs, free ones included.
  Participant* FindParticipant(const ParticipantId& id) const;
  // Null at or beyond the handed-out count.
  Participant* GetParticipant(int index) const;
  bool Contains(const ParticipantId& id) const;

  // Appends the kind's creator and gives every participant object, handed out or free, an add-on
  // of it, in pair order. False when the creator cannot be stored.
  bool AttachAddOnKind(AddOnCreator creator);
  // The offline kinds: DefaultVehicleInfoAddOn and ParticipantInfoAddOn.
  bool AttachDefaultVehicleInfoAddOns();
  bool AttachParticipantInfoAddOns();
  // The online kinds: ONLINE::OLPlayerDataAddOn and OLParticipantInfoAddOn.
  bool AttachOLPlayerDataAddOns();
  bool AttachOLParticipantInfoAddOns();

  int GetUsed() const { return used; }
  int GetMax() const { return max; }

  static KIV::Metadata::Class* GetMetadata();

  KIV::int32 used = 0;
  KIV::int32 max = 0;
  KIV::CGrowableArray<AddOnCreator> m_Creators;
  KIV::CGrowableArray<ParticipantPairStruct> Participants;
};

}  // namespace GameData
