#pragma once
// The database's date records: a calendar day and a weekday, reflected for the tables and saves that
// hold them.
#include "kiv/core/Types.h"

namespace KIV::Metadata {
class Class;
class Enum;
}  // namespace KIV::Metadata

struct CDB_Date {
  KIV::uint8 Day = 0;
  KIV::uint8 Month = 0;
  KIV::int16 Year = 0;

  static KIV::Metadata::Class* GetMetadata();
};

enum CDB_WeekdayValue : KIV::int32 {
  WEEKDAY_MONDAY = 0,
  WEEKDAY_TUESDAY = 1,
  WEEKDAY_WEDNESDAY = 2,
  WEEKDAY_THURSDAY = 3,
  WEEKDAY_FRIDAY = 4,
  WEEKDAY_SATURDAY = 5,
  WEEKDAY_SUNDAY = 6,
  MAX_WEEKDAY = 7,
};
const KIV::Metadata::Enum* GetEnumMetadata(CDB_WeekdayValue);

struct CDB_Weekday {
  CDB_WeekdayValue Weekday = WEEKDAY_MONDAY;

  static KIV::Metadata::Class* GetMetadata();
};
