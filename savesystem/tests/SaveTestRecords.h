/*
 * Describes plain structs to the metadata system by hand, so that code holding only a class
 * pointer can reach their members by offset. Each record's GetMetadata keeps its class and
 * property table in function statics, fills the table on the first build and returns the same
 * pointer from then on. A member counts as saved only when its property passes through the small
 * flagging helper. Records refer to one another by base class, pointer, array element or held
 * value, so the set covers those shapes as well as flat fields.
 */
#pragma once
// Small reflected records for the save tests: a one-value record, a graph node with two saved
// pointers, a derived record with a base, and a record with a growable array.
#include <cstddef>

#include "genericlib/meta/MakeProperty.h"
#include "kiv/core/GrowableArray.h"
#include "kiv/meta/Instancer.h"

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"

namespace savetest {

// Hands back the property it was given, so a call can wrap MakeProperty directly and further flags
// can be chained onto the result.
inline KIV::Metadata::Property& Saved(KIV::Metadata::Property& property) {
  property.SetFlag(KIV::Metadata::kPropertySaved, true);
  return property;
}

struct OneInt {
  KIV::int32 a = 0;
  static KIV::Metadata::Class* GetMetadata() {
    // Constant-initialised, so it is ready before any code runs. The guard on the next line lives
    // until the return, so its scope covers the construction of the statics below as well as the
    // filling of the table.
    static constinit KIV::Metadata::BuildOnce s_built;
    const KIV::Metadata::BuildGuard build(s_built);
    static KIV::Metadata::Class s_class(sizeof(OneInt), nullptr, 0, "savetest::OneInt", nullptr, 0, nullptr, nullptr,
                                        nullptr);
    static KIV::Metadata::Property s_properties[1];
    if (build.First()) {
      Saved(MakeProperty<GInt>(s_properties[0], "A", offsetof(OneInt, a), sizeof(KIV::int32), false));
      // The count must match both the array's length and the slots filled above it; a new member
      // means changing all three.
      s_class.SetProperties(s_properties, 1);
    }
    return &s_class;
  }
};

// The links are raw pointers and there is no destructor, so nodes may be shared or form a loop,
// and whoever creates them must free them.
struct Node {
  KIV::int32 value = 0;
  Node* left = nullptr;
  Node* right = nullptr;
  static KIV::Metadata::Class* GetMetadata() {
    static constinit KIV::Metadata::BuildOnce s_built;
    const KIV::Metadata::BuildGuard build(s_built);
    // Node and Lap pass an instancer to their class, and they are also the records that others
    // here refer to by pointer or as array elements.
    static KIV::Metadata::InstancerImpl<Node> s_instancer;
    static KIV::Metadata::Class s_class(sizeof(Node), nullptr, 0, "savetest::Node", nullptr, 0, nullptr, &s_instancer,
                                        nullptr);
    static KIV::Metadata::Property s_properties[3];
    if (build.First()) {
      Saved(MakeProperty<GInt>(s_properties[0], "Value", offsetof(Node, value), sizeof(KIV::int32), false));
      Saved(MakeProperty<Node*>(s_properties[1], "Left", offsetof(Node, left), sizeof(Node*), false));
      Saved(MakeProperty<Node*>(s_properties[2], "Right", offsetof(Node, right), sizeof(Node*), false));
      s_class.SetProperties(s_properties, 3);
    }
    return &s_class;
  }
};

struct BaseRecord {
  KIV::int16 baseValue = 0;
  static KIV::Metadata::Class* GetMetadata() {
    static constinit KIV::Metadata::BuildOnce s_built;
    const KIV::Metadata::BuildGuard build(s_built);
    static KIV::Metadata::Class s_class(sizeof(BaseRecord), nullptr, 0, "savetest::BaseRecord", nullptr, 0, nullptr,
                                        nullptr, nullptr);
    static KIV::Metadata::Property s_properties[1];
    if (build.First()) {
      Saved(MakeProperty<GInt16>(s_properties[0], "BaseValue", offsetof(BaseRecord, baseValue), sizeof(KIV::int16), false));
      s_class.SetProperties(s_properties, 1);
    }
    return &s_class;
  }
};

struct DerivedRecord : BaseRecord {
  char name[8] = {};
  KIV::CObjectId id;
  KIV::CGrowableArray<KIV::int32> list;
  float notSaved = 0.0f;
  static KIV::Metadata::Class* GetMetadata() {
    static constinit KIV::Metadata::BuildOnce s_built;
    const KIV::Metadata::BuildGuard build(s_built);
    // The base's metadata is built before this class is constructed. BaseRecord must therefore
    // never call back into this method, which would re-enter a static still being initialised.
    // BaseValue stays in the base's table and isn't repeated here.
    static KIV::Metadata::Class s_class(sizeof(DerivedRecord), nullptr, 0, "savetest::DerivedRecord",
                                        BaseRecord::GetMetadata(), 0, nullptr, nullptr, nullptr);
    static KIV::Metadata::Property s_properties[4];
    if (build.First()) {
      // Offsets count from the start of the whole object, base part included: with a two-byte
      // baseValue in front, name is at 2, not 0.
      Saved(MakeProperty<GChar[8]>(s_properties[0], "Name", offsetof(DerivedRecord, name), 8, false));
      Saved(MakeProperty<CObjectId>(s_properties[1], "Id", offsetof(DerivedRecord, id), sizeof(CObjectId), false));
      Saved(MakeArrayProperty<GInt>(s_properties[2], "List", offsetof(DerivedRecord, list), 0, false));
      // Not wrapped in Saved, so the flag isn't set here, yet the property is still one of the
      // four given to the class.
      MakeProperty<GReal>(s_properties[3], "NotSaved", offsetof(DerivedRecord, notSaved), sizeof(float), false);
      s_class.SetProperties(s_properties, 4);
    }
    return &s_class;
  }
};

// A growable list of small records, then a value after it.
struct Lap {
  KIV::int32 time = 0;
  // Laps in one list can hold different numbers of sectors, say 3 and 0, while sizeof(Lap) stays
  // the same, so the sectors have to be walked lap by lap.
  KIV::CGrowableArray<KIV::int32> sectors;
  static KIV::Metadata::Class* GetMetadata() {
    static constinit KIV::Metadata::BuildOnce s_built;
    const KIV::Metadata::BuildGuard build(s_built);
    static KIV::Metadata::InstancerImpl<Lap> s_instancer;
    static KIV::Metadata::Class s_class(sizeof(Lap), nullptr, 0, "savetest::Lap", nullptr, 0, nullptr, &s_instancer,
                                        nullptr);
    static KIV::Metadata::Property s_properties[2];
    if (build.First()) {
      Saved(MakeProperty<GInt>(s_properties[0], "Time", offsetof(Lap, time), sizeof(KIV::int32), false));
      Saved(MakeArrayProperty<GInt>(s_properties[1], "Sectors", offsetof(Lap, sectors), 0, false));
      s_class.SetProperties(s_properties, 2);
    }
    return &s_class;
  }
};

struct LapList {
  KIV::CGrowableArray<Lap> laps;
  KIV::int32 tail = 0;
  static KIV::Metadata::Class* GetMetadata() {
    static constinit KIV::Metadata::BuildOnce s_built;
    const KIV::Metadata::BuildGuard build(s_built);
    static KIV::Metadata::Class s_class(sizeof(LapList), nullptr, 0, "savetest::LapList", nullptr, 0, nullptr, nullptr,
                                        nullptr);
    static KIV::Metadata::Property s_properties[2];
    if (build.First()) {
      // The element type is itself a reflected record with an array inside, which makes this an
      // array within an array.
      Saved(MakeArrayProperty<Lap>(s_properties[0], "Laps", offsetof(LapList, laps), 0, false));
      Saved(MakeProperty<GInt>(s_properties[1], "Tail", offsetof(LapList, tail), sizeof(KIV::int32), false));
      s_class.SetProperties(s_properties, 2);
    }
    return &s_class;
  }
};

// Two members that own their objects: each destroys what it holds.
struct Owners {
  // Ownership of first and second is expressed through kPropertyOwned in the metadata; the struct
  // has no destructor, so plain destruction of an Owners deletes neither.
  Node* first = nullptr;
  Node* second = nullptr;
  // Stored by value, so it lives and dies with the record and must never be deleted through a
  // pointer.
  Node held;
  Node* borrowed = nullptr;
  static KIV::Metadata::Class* GetMetadata() {
    static constinit KIV::Metadata::BuildOnce s_built;
    const KIV::Metadata::BuildGuard build(s_built);
    static KIV::Metadata::Class s_class(sizeof(Owners), nullptr, 0, "savetest::Owners", nullptr, 0, nullptr, nullptr,
                                        nullptr);
    static KIV::Metadata::Property s_properties[4];
    if (build.First()) {
      // Saved returns the same property, so both flags land on it. Without the second one it would
      // be described just like Borrowed, which is saved but not owned.
      Saved(MakeProperty<Node*>(s_properties[0], "First", offsetof(Owners, first), sizeof(void*), false))
          .SetFlag(KIV::Metadata::kPropertyOwned, true);
      Saved(MakeProperty<Node*>(s_properties[1], "Second", offsetof(Owners, second), sizeof(void*), false))
          .SetFlag(KIV::Metadata::kPropertyOwned, true);
      Saved(MakeProperty<Node>(s_properties[2], "Held", offsetof(Owners, held), sizeof(Node), false));
      Saved(MakeProperty<Node*>(s_properties[3], "Borrowed", offsetof(Owners, borrowed), sizeof(void*), false));
      s_class.SetProperties(s_properties, 4);
    }
    return &s_class;
  }
};

}  // namespace savetest

#pragma GCC diagnostic pop
