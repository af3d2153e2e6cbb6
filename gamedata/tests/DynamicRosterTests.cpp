// The game's own rosters: used entries, the extra entry shown at its position, shared by copies.
#include <gtest/gtest.h>

#include <string>

#include "gamedata/profile/DynamicRoster.h"

namespace {

using namespace GameData;

CObjectId RiderNo(int i) { return CObjectId(("DYN_RIDER_" + std::to_string(i)).c_str()); }

// Every entry gets a rider, also those past the used count, so tests can tell a search of the used
// entries from one of the whole array.
DynamicRoster NumberedRoster(int entries, int used) {
  DynamicRoster roster(entries);
  for (int i = 0; i < entries; ++i) roster.m_RosterItem[i].m_Pilot = RiderNo(i);
  roster.m_UsedRosterItems = used;
  return roster;
}

TEST(DynamicRosterTest, OnlyUsedEntriesCountButIndexOfSeesThemAll) {
  const DynamicRoster roster = NumberedRoster(32, 3);
  EXPECT_EQ(roster.GetCount(), 3u);
  EXPECT_EQ(roster.GetTotalParticipantCount(), 3);
  EXPECT_EQ(roster.Find(RiderNo(5)), nullptr);
  // Rider 5 lies past the three used entries: Find stops at the used count, IndexOf does not.
  EXPECT_EQ(roster.IndexOf(RiderNo(5)), 5);
  EXPECT_EQ(roster.Find(RiderNo(2)), &roster.m_RosterItem[2]);
  // An unknown rider cannot be told from the first one by IndexOf; Find answers null for it.
  EXPECT_EQ(roster.IndexOf(CObjectId("NOBODY")), 0) << "like the first position";
  // GetAt is bounded by the array's 32 entries and not by the three used.
  EXPECT_EQ(roster.GetAt(31), &roster.m_RosterItem[31]);
  EXPECT_EQ(roster.GetAt(32), nullptr);
}

TEST(DynamicRosterTest, ExtraEntryShowsAtItsPosition) {
  DynamicRosterItem extra;
  extra.m_Pilot = CObjectId("DYN_EXTRA");
  struct Case {
    KIV::uint32 position;
    KIV::uint32 at;
    int entry;  // -1: the extra entry
  };
  // Entries from the extra position onwards move up by one: with the extra at 2, position 3 shows
  // entry 2 while position 1 still shows entry 1. With the extra at 0 all of them move, so
  // position 4 shows entry 3.
  for (const Case& c : {Case{2, 2, -1}, Case{2, 3, 2}, Case{2, 1, 1}, Case{2, 0, 0}, Case{0, 0, -1}, Case{0, 1, 0},
                        Case{0, 4, 3}}) {
    SCOPED_TRACE(std::to_string(c.position) + " " + std::to_string(c.at));
    DynamicRoster roster = NumberedRoster(4, 4);
    roster.SetExtraItem(&extra, c.position);
    const DB::IRosterItem* expected = c.entry < 0 ? static_cast<DB::IRosterItem*>(&extra) : &roster.m_RosterItem[c.entry];
    EXPECT_EQ(roster.GetAt(c.at), expected);
    EXPECT_EQ(roster.GetCount(), 5u);
  }
  DynamicRoster atTwo = NumberedRoster(4, 4);
  atTwo.SetExtraItem(&extra, 2);
  // Entry 2 is pushed to 3 by the extra entry, while entry 1 lies before it and keeps its index.
  EXPECT_EQ(atTwo.IndexOf(RiderNo(2)), 3);
  EXPECT_EQ(atTwo.IndexOf(RiderNo(1)), 1);
  EXPECT_EQ(atTwo.IndexOf(extra.m_Pilot), 2);
  EXPECT_EQ(atTwo.Find(extra.m_Pilot), &extra);
  // Position 5 less the extra entry is 4, one past the last of four entries.
  EXPECT_EQ(atTwo.GetAt(5), nullptr) << "past the array";
  DynamicRoster atZero = NumberedRoster(4, 4);
  atZero.SetExtraItem(&extra, 0);
  EXPECT_EQ(atZero.IndexOf(RiderNo(0)), 0) << "no shift when the extra position is 0";
  EXPECT_EQ(atZero.IndexOf(extra.m_Pilot), 0);
}

TEST(DynamicRosterTest, CopiesShareTheExtraEntryAndNeverFreeIt) {
  DynamicRosterItem extra;
  extra.m_Pilot = CObjectId("DYN_EXTRA");
  {
    DynamicRoster roster = NumberedRoster(3, 2);
    roster.m_Key = CObjectId("DYN_KEY");
    roster.SetExtraItem(&extra, 1);
    const DynamicRoster copy(roster);
    EXPECT_EQ(copy.GetId(), CObjectId("DYN_KEY"));
    EXPECT_EQ(copy.GetAt(1), &extra);
    // All three entries are copied, though only two are used.
    EXPECT_EQ(copy.m_RosterItem.Count(), 3);
    EXPECT_NE(&copy.m_RosterItem[0], &roster.m_RosterItem[0]) << "the entries are copied";
    EXPECT_EQ(copy.GetAt(2)->GetId(), RiderNo(1));
  }
  // The extra entry lives on this test's stack, so a roster that deleted it would corrupt memory.
  EXPECT_EQ(extra.GetId(), CObjectId("DYN_EXTRA")) << "still alive after both rosters went";

  // Two rosters of 32 entries each, none used yet; an index outside 0 to 1 gives null.
  DynamicRosterAddon addon(2, 32);
  ASSERT_NE(addon.GetRosterAt(1), nullptr);
  EXPECT_EQ(addon.GetRosterAt(1)->m_RosterItem.Count(), 32);
  EXPECT_EQ(addon.GetRosterAt(1)->GetCount(), 0u);
  EXPECT_EQ(addon.GetRosterAt(2), nullptr);
  EXPECT_EQ(addon.GetRosterAt(-1), nullptr);
}

}  // namespace
