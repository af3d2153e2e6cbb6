/*
 * Stamps a save header with the local time and describes its fields to the metadata system, which
 * reads and writes stored headers through that description.
 */
#include "savesystem/module/BaseSaveHeader.h"

#include <cstddef>

#include "genericlib/meta/DescribeClass.h"
#include "screens/common/CommonHelpers.h"

namespace SaveGame {

// Must stay above the static at the end of the file: statics of one source file are initialised in
// order, and GetMetadata reads this id.
const ClassID BaseSaveHeader::s_ClassID("BaseSaveHeader", nullptr);

// Month to second fit an int8, the largest being 59 or 60; a year such as 2024 does not, so it
// keeps 32 bits.
void BaseSaveHeader::SetToNow() {
  LocalDateTime now;
  GetLocalDateTime(now);
  Year = now.m_uiYear;
  Month = static_cast<KIV::int8>(now.m_uiMonth);
  Day = static_cast<KIV::int8>(now.m_uiDay);
  Hour = static_cast<KIV::int8>(now.m_uiHour);
  Minute = static_cast<KIV::int8>(now.m_uiMinute);
  Second = static_cast<KIV::int8>(now.m_uiSecond);
}

// The record is polymorphic; g++ gives its member offsets with single inheritance.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"

KIV::Metadata::Class* BaseSaveHeader::GetMetadata() {
  using H = BaseSaveHeader;
  return DescribeClass<H, 7, kNotCreatable>(
      {"SaveGame::BaseSaveHeader", nullptr, s_ClassID.GetId().ToUInt64(), "ClassID"}, [](ClassProperties& p) {
        // Read through the virtual getter, so each concrete header reports its own kind.
        p.AddGetter<GUInt64, H>("ClassID", &H::GetHeaderClassID);
        p.Add<GInt8>("Hour", offsetof(H, Hour), sizeof(GInt8));
        p.Add<GInt8>("Minute", offsetof(H, Minute), sizeof(GInt8));
        p.Add<GInt8>("Second", offsetof(H, Second), sizeof(GInt8));
        p.Add<GInt8>("Day", offsetof(H, Day), sizeof(GInt8));
        p.Add<GInt8>("Month", offsetof(H, Month), sizeof(GInt8));
        p.Add<GInt>("Year", offsetof(H, Year), sizeof(GInt));
      });
}

#pragma GCC diagnostic pop

}  // namespace SaveGame

// Built at start-up: the save system reads stored headers through it.
static const KIV::Metadata::Class* const s_forcedBaseSaveHeader = SaveGame::BaseSaveHeader::GetMetadata();
