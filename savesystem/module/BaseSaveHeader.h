#pragma once
// SaveGame::BaseSaveHeader: the base of the small records stored in front of every saved game, its
// time stamp and the kind of header. The save system stores headers through the metadata class
// "SaveGame::BaseSaveHeader", whose "ClassID" names the concrete kind, so these property names and
// types are the header's stored form. Every field reads -1 until set.
#include "genericlib/CObjectId.h"
#include "genericlib/ClassID.h"
#include "kiv/core/Types.h"

namespace KIV {
namespace Metadata {
class Class;
}
}  // namespace KIV

namespace SaveGame {

class BaseSaveHeader {
 public:
  static const ClassID s_ClassID;  // "BaseSaveHeader", no parent

  BaseSaveHeader() = default;
  virtual const ClassID& GetClassID() const { return s_ClassID; }
  virtual ~BaseSaveHeader() = default;
  // The identifier of the concrete header kind.
  virtual const CObjectId& GetHeaderClassID() const = 0;
  // The game mode that wrote the header, as the menus tell headers apart (not stored: the kind
  // implies it). 0 for headers the menus show no panel for.
  static constexpr KIV::uint64 kTypeChampionship = 1;
  static constexpr KIV::uint64 kTypeGrandPrix = 4;
  virtual KIV::uint64 GetHeaderType() const { return 0; }

  // The local wall clock's date and time, to the second.
  void SetToNow();

  static KIV::Metadata::Class* GetMetadata();

  KIV::int8 Hour = -1;
  KIV::int8 Minute = -1;
  KIV::int8 Second = -1;
  KIV::int8 Day = -1;
  KIV::int8 Month = -1;
  KIV::int32 Year = -1;
};

}  // namespace SaveGame
