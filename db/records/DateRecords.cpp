/*
 * Gives the calendar day and the weekday their runtime descriptions, tying each stored field to a
 * name, an offset and a size. The weekday's named values have a table of their own. An array at
 * the end gathers both class descriptions.
 */
#include "db/records/DateRecords.h"

#include <cstddef>

#include "genericlib/meta/DescribeClass.h"
#include "kiv/meta/Enum.h"

const KIV::Metadata::Enum* GetEnumMetadata(CDB_WeekdayValue) {
  static constexpr KIV::Metadata::XmlEnumItem kItems[] = {
      {"WEEKDAY_MONDAY", WEEKDAY_MONDAY},     {"WEEKDAY_TUESDAY", WEEKDAY_TUESDAY},
      {"WEEKDAY_WEDNESDAY", WEEKDAY_WEDNESDAY}, {"WEEKDAY_THURSDAY", WEEKDAY_THURSDAY},
      {"WEEKDAY_FRIDAY", WEEKDAY_FRIDAY},     {"WEEKDAY_SATURDAY", WEEKDAY_SATURDAY},
      {"WEEKDAY_SUNDAY", WEEKDAY_SUNDAY},     {"MAX_WEEKDAY", MAX_WEEKDAY}};
  // The 8 is the length of kItems: seven days plus MAX_WEEKDAY. Change both together.
  static const KIV::Metadata::Enum s_enum("CDB_Weekday", kItems, 8);
  return &s_enum;
}

KIV::Metadata::Class* CDB_Date::GetMetadata() {
  using T = CDB_Date;
  // The 3 equals the number of Add calls in the lambda.
  return DescribeClass<T, 3>({"CDB_Date"}, [](ClassProperties& p) {
    p.Add<GUInt8>("Day", offsetof(T, Day), sizeof(GUInt8));
    p.Add<GUInt8>("Month", offsetof(T, Month), sizeof(GUInt8));
    p.Add<GInt16>("Year", offsetof(T, Year), sizeof(GInt16));
  });
}

KIV::Metadata::Class* CDB_Weekday::GetMetadata() {
  using T = CDB_Weekday;
  return DescribeClass<T, 1>({"CDB_Weekday"}, [](ClassProperties& p) {
    p.Add<CDB_WeekdayValue>("Weekday", offsetof(T, Weekday), sizeof(CDB_WeekdayValue));
  });
}

// A namespace-scope const array has internal linkage by default; this extern declaration lets
// other source files link to it.
extern const KIV::Metadata::Class* const g_DateRecordClasses[];
const KIV::Metadata::Class* const g_DateRecordClasses[] = {CDB_Date::GetMetadata(),
                                                                              CDB_Weekday::GetMetadata()};
