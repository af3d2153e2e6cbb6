// The reflected classes of the participants list, its participants and their add-ons. The owner
// pointer of an add-on is published as "Participant".
#include <cstddef>

#include "gamedata/options/ParticipantAddOns.h"
#include "genericlib/meta/DescribeClass.h"

namespace GameData {

// The add-ons are polymorphic; g++ gives their member offsets with single inheritance.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"

KIV::Metadata::Class* ParticipantAddOn::GetMetadata() {
  using T = ParticipantAddOn;
  // Not creatable because Reset is pure virtual, so no plain ParticipantAddOn can exist. The 2
  // matches the number of properties added in the lambda; here and in the classes below, the two
  // change together.
  return DescribeClass<T, 2, kNotCreatable>(
      {"GameData::ParticipantAddOn", nullptr, CObjectId::ValueOfName("ParticipantAddOn"), "ClassID"}, [](ClassProperties& p) {
        // Published through a getter because no member holds it: GetClassKey asks the virtual
        // GetClassID, so a derived add-on reports its own class.
        p.AddGetter<GUInt64, T>("ClassID", &T::GetClassKey);
        p.Add<Participant*>("Participant", offsetof(T, m_pOwner), sizeof(Participant*));
      });
}

KIV::Metadata::Class* VehicleInfoAddOn::GetMetadata() {
  using T = VehicleInfoAddOn;
  // The parent's description is an argument, so it is obtained before this class is described.
  return DescribeClass<T, 1>({"GameData::VehicleInfoAddOn", ParticipantAddOn::GetMetadata(), CObjectId::ValueOfName("VehicleInfoAddOn")},
                             [](ClassProperties& p) { p.Add<CObjectId>("gameobj", offsetof(T, gameobj), sizeof(CObjectId)); });
}

KIV::Metadata::Class* DefaultVehicleInfoAddOn::GetMetadata() {
  using T = DefaultVehicleInfoAddOn;
  // The parent given is ParticipantAddOn, which puts this class beside VehicleInfoAddOn in the
  // reflected tree, not under it.
  return DescribeClass<T, 1>(
      {"GameData::DefaultVehicleInfoAddOn", ParticipantAddOn::GetMetadata(),
       CObjectId::ValueOfName("DefaultVehicleInfoAddOn")},
      [](ClassProperties& p) {
        p.Add<GBool>("FakeBoolUseTooEnableMatadata", offsetof(T, FakeBoolUseTooEnableMatadata), sizeof(GBool));
      });
}

KIV::Metadata::Class* Participant::ParticipantAddOnPairStruct::GetMetadata() {
  using T = Participant::ParticipantAddOnPairStruct;
  // The published names are separate strings from the C++ ones: the type drops "Struct" and the
  // members drop their prefixes. Renaming a member in C++ leaves them as they are.
  return DescribeClass<T, 2>({"GameData::Participant::ParticipantAddOnPair"}, [](ClassProperties& p) {
    p.Add<ClassID>("ClassID", offsetof(T, m_ClassID), sizeof(ClassID));
    p.Add<ParticipantAddOn*>("ParticipantAddOn", offsetof(T, m_pAddOn), sizeof(ParticipantAddOn*));
  });
}

KIV::Metadata::Class* Participant::GetMetadata() {
  using T = Participant;
  return DescribeClass<T, 3>({"GameData::Participant"}, [](ClassProperties& p) {
    p.Add<ParticipantId>("id", offsetof(T, id), sizeof(ParticipantId));
    // One byte of flag bits, published as a one-character text.
    p.Add<GChar[1]>("flags", offsetof(T, flags), sizeof(T::flags));
    // The size is that of the array object itself, not of its elements; the element type is given
    // as the template argument.
    p.AddArray<Participant::ParticipantAddOnPairStruct>("ParticipantinfoAddOns", offsetof(T, ParticipantinfoAddOns),
                                                        sizeof(T::ParticipantinfoAddOns));
  });
}

KIV::Metadata::Class* ParticipantsList::ParticipantPairStruct::GetMetadata() {
  using T = ParticipantsList::ParticipantPairStruct;
  return DescribeClass<T, 2>({"GameData::ParticipantsList::ParticipantPair"}, [](ClassProperties& p) {
    p.Add<ParticipantId>("ParticipantId", offsetof(T, m_Id), sizeof(ParticipantId));
    // The participant is published as a pointer, so the size is one pointer and not a whole
    // Participant.
    p.Add<Participant*>("Participant", offsetof(T, m_pParticipant), sizeof(Participant*));
  });
}

KIV::Metadata::Class* ParticipantsList::GetMetadata() {
  using T = ParticipantsList;
  // Not creatable: the list has no default constructor, only one that needs a slot count. The
  // stored creators are left out of the description, so only the two counts and the pairs are
  // visible through it.
  return DescribeClass<T, 3, kNotCreatable>({"GameData::ParticipantsList"}, [](ClassProperties& p) {
    p.Add<GInt>("used", offsetof(T, used), sizeof(GInt));
    p.Add<GInt>("max", offsetof(T, max), sizeof(GInt));
    p.AddArray<ParticipantsList::ParticipantPairStruct>("Participants", offsetof(T, Participants),
                                                        sizeof(T::Participants));
  });
}

#pragma GCC diagnostic pop

// Built before main, as every reflected class of the game data.
extern const KIV::Metadata::Class* const g_ParticipantClasses[];
// A const array at namespace scope would be local to its file; the extern declaration above gives
// it external linkage. The entries are evaluated in order, base class before derived.
const KIV::Metadata::Class* const g_ParticipantClasses[] = {
    ParticipantAddOn::GetMetadata(),
    VehicleInfoAddOn::GetMetadata(),
    DefaultVehicleInfoAddOn::GetMetadata(),
    Participant::ParticipantAddOnPairStruct::GetMetadata(),
    Participant::GetMetadata(),
    ParticipantsList::ParticipantPairStruct::GetMetadata(),
    ParticipantsList::GetMetadata()};

}  // namespace GameData
