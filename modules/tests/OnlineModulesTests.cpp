// The online game modules: the anti-cheat blob's image, the statistics upload's gate and failure
// report, the online event hold around saves with its resume listeners, the rotating index, the
// pre-race box timer of a race without a session, and the invitations held until their controller
// takes them.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "flow/macro/MacroController.h"
#include "genericlib/events/EventRegistry.h"
#include "genericlib/events/RegistryMethodHandler.h"
#include "kiv/core/Hash.h"
#include "modules/online/InviteModule.h"
#include "modules/online/OnlineBoxModule.h"
#include "modules/online/OnlineModule.h"
#include "modules/online/OnlineSaveSupport.h"
#include "net/BitStream.h"
#include "net/ZL_Profile.h"
#include "net/ZL_ProfileMng.h"
#include "online/CZL_OnlineManager.h"

namespace online_modules_tests {

// Drives the online modules directly and compares what they emit, store or queue with exact
// expectations. Events are turned into strings in one ordered list, so a missing, repeated or
// misplaced event changes the comparison. The storage and invitation fixtures rebuild the profile
// manager singleton around each test, because its profiles and task queue are shared state. The
// invitation tests also install a fake access object globally, feed notifications through the
// profile manager and count the requests that reach a target controller.
struct Heard {
  void Success() { events.push_back("success"); }
  void Failed() { events.push_back("failed"); }
  void ForceLeave() { events.push_back("leave box"); }
  std::vector<std::string> events;
};

// The statistics write's two ends, as the online game modes hear them.
class WriteEndListener {
 public:
  explicit WriteEndListener(Heard* heard) {
    // Each handler gets its object and method before it subscribes, so no event can reach an
    // unbound one. The Heard is passed by pointer and has to outlive the listener; the test
    // declares it first.
    m_success.Bind(heard, &Heard::Success);
    m_success.Subscribe(OnlineModule::kWriteSuccessEvent);
    m_failed.Bind(heard, &Heard::Failed);
    m_failed.Subscribe(OnlineModule::kWriteFailedEvent);
  }

 private:
  RegistryMethodHandler<Heard, void> m_success;
  RegistryMethodHandler<Heard, void> m_failed;
};

// The entries of an "anticheat.dat" image, read field by field as the service reads it.
std::vector<IOnlineModule::AntiCheatEntry> ReadAntiCheat(const TUSFileResult& blob, KIV::uint32& count) {
  // The stream covers only the used length, so an entry missing from the blob shows up as a failed
  // read instead of being taken from the padding.
  NET::BitStream stream = NET::BitStream::BitStreamOnBuffer(blob.m_data, blob.m_writeLength);
  count = stream.ReadUInt16();
  std::vector<IOnlineModule::AntiCheatEntry> entries;
  // The count comes from the blob itself, so the loop also stops once a read fails. The order id,
  // value, flag is the layout under test: 64 + 8 + 1 = 73 bits an entry, with no alignment between
  // entries.
  for (KIV::uint32 i = 0; i < count && !stream.HasFailed(); ++i) {
    IOnlineModule::AntiCheatEntry entry;
    entry.id = stream.ReadUInt64();
    entry.value = stream.ReadUInt8();
    entry.flag = stream.ReadBit();
    entries.push_back(entry);
  }
  EXPECT_FALSE(stream.HasFailed());
  return entries;
}

// True when each byte from the given offset to the end of the buffer is zero. With an offset equal
// to the buffer size nothing is checked and the result is true, which is what the full 1024 byte
// case relies on.
bool ZeroFrom(const TUSFileResult& blob, KIV::uint32 from) {
  for (KIV::uint32 i = from; i < TUSFileResult::kBufferBytes; ++i) {
    if (blob.m_data[i] != 0) return false;
  }
  return true;
}

TEST(OnlineModuleTest, TheAntiCheatBlobHoldsEachEntryFieldByFieldInAZeroPaddedBuffer) {
  struct Case {
    const char* what;
    int entries;
    KIV::uint32 written;  // entries in the blob
    KIV::uint32 bytes;    // used length
  };
  // The used length is the 16 bit count plus 73 bits an entry, rounded up to bytes. Three entries
  // take 16 + 219 = 235 bits, so 30 bytes; 112 take 16 + 8176 = 8192 bits, exactly 1024 bytes, and
  // one more would not fit.
  const Case cases[] = {
      {"an empty list with data", 0, 0, 2},
      {"one entry: 16 + 73 bits", 1, 1, 12},
      {"three entries", 3, 3, 30},
      {"the most that fit fill the buffer exactly", 112, 112, 1024},
      {"a longer list is cut to what fits", 200, 112, 1024},
  };
  for (const Case& c : cases) {
    OnlineModule module;
    module.SetAntiCheatEnabled(true);
    IOnlineModule::AntiCheatData& data = module.GetAntiCheatData();
    // Set even for the empty list: the flag, not the number of entries, decides whether a blob is
    // made, so zero entries still give the two count bytes.
    data.hasData = 1;
    // The value byte wraps for longer lists: i = 15 gives 0xFF and i = 16 gives 0. The comparison
    // below is with the stored byte, so the wrap does no harm.
    for (int i = 0; i < c.entries; ++i) {
      // Both halves of the id differ, and the flag and value change from entry to entry.
      data.entries.PushBack({0x8000000100000000ull * static_cast<KIV::uint64>(i & 1) + 0x0102030405060708ull + i,
                             (i % 3) == 0, static_cast<KIV::uint8>(0xF0 + i)});
    }
    // Odd counts pass true and even ones false, so both values of the argument are exercised. The
    // upload has to be fetched with the same value it was made with.
    module.UploadAntiCheatData(c.entries % 2 == 1);
    const TUSFileResult& blob = module.GetAntiCheatUpload(c.entries % 2 == 1);
    EXPECT_EQ(blob.m_writeLength, c.bytes) << c.what;
    EXPECT_TRUE(ZeroFrom(blob, blob.m_writeLength)) << c.what;
    KIV::uint32 count = 0;
    const std::vector<IOnlineModule::AntiCheatEntry> read = ReadAntiCheat(blob, count);
    EXPECT_EQ(count, c.written) << c.what;
    // Stops the test here if the sizes differ, since the loop below indexes up to the expected
    // count.
    ASSERT_EQ(read.size(), c.written) << c.what;
    // For the list of 200 this compares the first 112 entries: the cut drops the tail and keeps
    // the order of the rest.
    for (KIV::uint32 i = 0; i < c.written; ++i) {
      EXPECT_EQ(read[i].id, data.entries[static_cast<int>(i)].id) << c.what << " entry " << i;
      EXPECT_EQ(read[i].value, data.entries[static_cast<int>(i)].value) << c.what << " entry " << i;
      EXPECT_EQ(read[i].flag, data.entries[static_cast<int>(i)].flag) << c.what << " entry " << i;
    }
  }
}

TEST(OnlineModuleTest, NoAntiCheatBlobIsMadeWhileTheServiceDoesNotUseItOrTheListHasNoData) {
  // Each pass leaves out exactly one of the two conditions: first the service is off though the
  // list has data, then it is on but the list is marked as having none. An entry is present both
  // times.
  for (const bool enabled : {false, true}) {
    OnlineModule module;
    module.SetAntiCheatEnabled(enabled);
    module.GetAntiCheatData().entries.PushBack({7, true, 1});
    module.GetAntiCheatData().hasData = enabled ? 0 : 1;
    module.UploadAntiCheatData(false);
    EXPECT_EQ(module.GetAntiCheatUpload(false).m_writeLength, 0u) << "enabled " << enabled;
    // The download depends on the service alone. In the second pass it is asked for although the
    // list is marked as having no data.
    EXPECT_EQ(module.DownloadAntiCheatData(), enabled) << "asked for only while the service uses it";
  }
}

// The profile manager of the program, whose storage knows only the files registered with it.
class OnlineStorageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Removes an instance an earlier test may have left, so that GetInstance builds a fresh one
    // with an empty task queue.
    CZL_ProfileMng::DestroyInstance();
    m_profiles = CZL_ProfileMng::GetInstance(0, 0);
  }
  void TearDown() override { CZL_ProfileMng::DestroyInstance(); }

  CZL_ProfileMng* m_profiles = nullptr;
};

// The three blocks share one listener and clear the list in between. Each compares the whole list,
// so a write reported twice would fail as surely as one never reported.
TEST_F(OnlineStorageTest, AStatisticsWriteIsReportedOnceWhetherSkippedRefusedOrWithoutStorage) {
  Heard heard;
  WriteEndListener listener(&heard);
  {
    // The gate closed: reported written at once, nothing sent.
    OnlineModule module;
    module.SetStatsWritesEnabled(false);
    module.UploadPlayerStats();
    EXPECT_EQ(heard.events, std::vector<std::string>{"success"});
    EXPECT_TRUE(module.HasStatsWriteEnded());
    EXPECT_FALSE(module.HasStatsWriteIssued());
    EXPECT_EQ(module.GetStatsUpload().m_writeLength, 0u);
  }
  heard.events.clear();
  {
    // The storage does not know "playerstats.dat": refused at once, and said so.
    OnlineModule module;
    // The gate is not touched in this block, so the write gets past it and reaches the storage,
    // which refuses it. No task stays queued that could report a second end later.
    module.UploadPlayerStats();
    EXPECT_EQ(heard.events, std::vector<std::string>{"failed"});
    EXPECT_TRUE(module.HasStatsWriteEnded());
    EXPECT_EQ(m_profiles->GetTaskQueue().GetQueuedCount(), 0u);
  }
  heard.events.clear();
  // The fixture's m_profiles is dangling from here on and must not be used in the rest of the
  // test.
  CZL_ProfileMng::DestroyInstance();
  {
    OnlineModule module;
    module.UploadPlayerStats();
    EXPECT_EQ(heard.events, std::vector<std::string>{"failed"}) << "without a profile storage";
  }
}

TEST_F(OnlineStorageTest, AnAntiCheatReadTheStorageRefusesStillLetsTheLoginGoOn) {
  OnlineModule module;
  module.SetAntiCheatEnabled(true);
  EXPECT_FALSE(module.IsAntiCheatDataReady());
  // The call returns true although the storage refuses the read: it says that the list was asked
  // for, not that a read is under way. Readiness turns true at once, so a caller waiting on it is
  // not held up.
  EXPECT_TRUE(module.DownloadAntiCheatData());
  EXPECT_TRUE(module.IsAntiCheatDataReady()) << "no read is pending that could end";
}

TEST_F(OnlineStorageTest, OnceTheGamesOnlineManagerIsMadeTheAntiCheatListGoesToTheStorage) {
  // Constructing the manager is what changes the outcome. The same download call ended at once in
  // the test before, and here it leaves a read in the queue.
  ONLINE::CZL_OnlineManager manager(nullptr);
  OnlineModule module;
  module.SetAntiCheatEnabled(true);
  EXPECT_TRUE(module.DownloadAntiCheatData());
  EXPECT_FALSE(module.IsAntiCheatDataReady()) << "the read waits for the storage";
  // The test never runs the queue, so the read stays pending and the upload below has to add a
  // second task to it.
  EXPECT_EQ(m_profiles->GetTaskQueue().GetQueuedCount(), 1u);

  module.GetAntiCheatData().entries.PushBack({7, true, 1});
  module.GetAntiCheatData().hasData = 1;
  module.UploadAntiCheatData(false);
  EXPECT_GT(module.GetAntiCheatUpload(false).m_writeLength, 0u);
  EXPECT_EQ(module.GetAntiCheatUpload(false).m_error, 0);
  EXPECT_EQ(m_profiles->GetTaskQueue().GetQueuedCount(), 2u);
}

TEST(OnlineModuleTest, SuspendingHoldsTheManagersErrorsAndResumingReleasesThemOnlyIfTheyWereNotHeldBefore) {
  ONLINE::CZL_OnlineManager manager(nullptr);
  // Writes its id into a shared list, which shows both who was told and in what order.
  struct Listener : IOnlineResumeListener {
    Listener(std::vector<int>* calls, int id) : calls(calls), id(id) {}
    void OnOnlineResumed() override { calls->push_back(id); }
    std::vector<int>* calls;
    int id;
  };
  std::vector<int> calls;
  Listener first(&calls, 1);
  Listener second(&calls, 2);

  OnlineModule module;
  CMacroController controller(nullptr);
  controller.AddModule(&module);
  // The save support is handed only the controller, so it has to reach the online module through
  // it.
  OnlineSaveSupport save(&controller);
  module.AddResumeListener(&first);
  module.AddResumeListener(&second);
  module.AddResumeListener(&first);

  // Puts the errors in a known state before the save, because resuming goes by what the state was
  // when the hold began.
  manager.SetErrorNotifications(true);
  save.BeginSave();
  EXPECT_FALSE(manager.AreErrorNotificationsOn());
  EXPECT_FALSE(module.IsOnlineEnabled());
  save.EndSave();
  EXPECT_TRUE(manager.AreErrorNotificationsOn());
  EXPECT_TRUE(module.IsOnlineEnabled());
  EXPECT_EQ(calls, (std::vector<int>{1, 2, 1})) << "in order, duplicates included";

  // Someone else held them: a save leaves them held.
  calls.clear();
  // Takes out one occurrence only: the list 1, 2, 1 becomes 2, 1, so a listener added twice has to
  // be removed twice.
  module.RemoveResumeListener(&first);
  manager.SetErrorNotifications(false);
  module.SuspendOnline();
  module.ResumeOnline();
  // The online side is enabled again and the listeners are told, but the errors stay off because
  // they were off before the suspension.
  EXPECT_FALSE(manager.AreErrorNotificationsOn());
  EXPECT_TRUE(module.IsOnlineEnabled());
  EXPECT_EQ(calls, (std::vector<int>{2, 1})) << "the first occurrence went";
  controller.RemoveModule(&module);
}

TEST(OnlineModuleTest, TheRotatingIndexTurnsThroughZeroToFive) {
  OnlineModule module;
  EXPECT_EQ(module.GetRotatingIndex(), 5);
  // The ends wrap: the next of 5 is 0 and the previous of 0 is 5. Both functions work on their
  // argument and leave the stored index alone, so Advance below still starts from 5 and returns 0.
  const int next[6] = {1, 2, 3, 4, 5, 0};
  const int previous[6] = {5, 0, 1, 2, 3, 4};
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(module.NextIndex(i), next[i]) << i;
    EXPECT_EQ(module.PreviousIndex(i), previous[i]) << i;
  }
  EXPECT_EQ(module.Advance(), 0);
  EXPECT_EQ(module.Advance(), 1);
  EXPECT_EQ(module.GetRotatingIndex(), 1);
}

TEST(OnlineBoxModuleTest, WithoutASessionTheTimerOnlySetsItsEndAndItsEventSendsEveryoneOut) {
  Heard heard;
  RegistryMethodHandler<Heard, void> leave;
  leave.Bind(&heard, &Heard::ForceLeave);
  leave.Subscribe(OnlineBoxModule::kForceLeaveEvent);
  OnlineBoxModule box;
  box.StartPreRaceTimer();
  EXPECT_EQ(box.GetClock().GetEndTime(), 15000);
  EXPECT_FALSE(box.GetClock().IsRunning());
  EXPECT_TRUE(heard.events.empty());
  // The clock never ran, so the test makes it expire by hand. The event arrives within the call,
  // with no update in between.
  box.GetClock().Expire();
  EXPECT_EQ(heard.events, std::vector<std::string>{"leave box"});
}

// ---- invitations

class FakeInvitations : public Invitations::IInvitationAccess {
 public:
  bool HasPendingInvitation() override { return available; }
  // Fills the buffer whether or not an invitation is available; only the return value says if the
  // bytes count.
  bool CopyInvitationData(uint8_t (&out)[Invitations::kInvitationBytes]) override {
    std::memset(out, 0x5A, sizeof out);
    return available;
  }
  // Only counts. The invitation stays available, so the tests recognise a drop by this number.
  void DropInvitation() override { ++drops; }
  uint64_t GetInvitedUserId() override { return invited; }
  bool LeadsToCurrentSession(const uint8_t (&)[Invitations::kInvitationBytes]) override { return ownSession; }

  bool available = true;
  bool ownSession = false;
  uint64_t invited = 0;
  int drops = 0;
};

// Has to be a real macro controller, because the invite module accepts no other kind of handler as
// its target.
class InviteTarget : public CMacroController {
 public:
  InviteTarget() : CMacroController(nullptr) {}
  void OnInviteRequest() override { ++requests; }
  int requests = 0;
};

class InviteModuleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    CZL_ProfileMng::DestroyInstance();
    m_profiles = CZL_ProfileMng::GetInstance(0, 0);
    // Only slot 0 gets a user id. Slot 1 stays without one and serves as the user with no online
    // account.
    std::strcpy(m_profiles->GetProfile(0)->m_szUserId, "rider");
    m_profiles->SetActiveUser(0);
    // The access is a global pointer to a member of this fixture, so TearDown clears it before the
    // member is destroyed.
    Invitations::SetInvitationAccess(&m_access);
  }
  void TearDown() override {
    Invitations::SetInvitationAccess(nullptr);
    CZL_ProfileMng::DestroyInstance();
  }

  CZL_ProfileMng* m_profiles = nullptr;
  FakeInvitations m_access;
  InviteTarget m_target;
};

TEST_F(InviteModuleTest, AnInvitationAcceptedWhileSuspendedReachesTheTargetOnResume) {
  InviteModule invites;
  // The module hooks itself up to the profile manager on construction; without that the
  // notifications below would go nowhere.
  ASSERT_TRUE(invites.IsRegistered());
  invites.SetTarget(&m_target);
  EXPECT_EQ(m_profiles->Notify(InviteModule::kInvitationAccepted, 0), 1);
  EXPECT_TRUE(invites.IsPending()) << "suspended from the start";
  EXPECT_EQ(m_target.requests, 0);
  invites.Resume();
  EXPECT_EQ(m_target.requests, 1);
  EXPECT_FALSE(invites.IsPending());
  // The accepting user is the second argument of Notify. It and the user active at that moment
  // remain readable after the invitation has been taken.
  EXPECT_EQ(invites.GetAcceptingUser(), 0);
  EXPECT_EQ(invites.GetActiveUserAtAccept(), 0);
  // Taken once: another resume tells nobody.
  invites.Suspend();
  invites.Resume();
  EXPECT_EQ(m_target.requests, 1);
}

TEST_F(InviteModuleTest, InvitationsThatCannotBeFollowedAreDroppedOrForgotten) {
  struct Case {
    const char* what;
    int user;             // who accepted
    bool ignore;          // IgnoreNotifications first
    bool gone;            // the profile manager withdrew it before a target came
    // Expected calls of DropInvitation: one where the accepting user cannot follow it, none where
    // the notification was ignored or the invitation was withdrawn.
    int drops;
  };
  const Case cases[] = {
      {"a user without an online account", 1, false, false, 1},
      {"a user slot with no record", 7, false, false, 1},
      {"notifications ignored", 0, true, false, 0},
      {"withdrawn before it was taken", 0, false, true, 0},
  };
  for (const Case& c : cases) {
    m_access.drops = 0;
    m_target.requests = 0;
    // A new module for each case, so that neither ignored notifications nor a target carry over to
    // the next one.
    InviteModule invites;
    if (c.ignore) invites.IgnoreNotifications();
    invites.Resume();
    m_profiles->Notify(InviteModule::kInvitationAccepted, c.user);
    if (c.gone) m_profiles->Notify(InviteModule::kInvitationGone, 0);
    EXPECT_FALSE(invites.IsPending()) << c.what;
    // Set last, on a module already resumed, so that the zero requests below also cover the moment
    // a target arrives.
    invites.SetTarget(&m_target);
    EXPECT_EQ(m_target.requests, 0) << c.what;
    EXPECT_EQ(m_access.drops, c.drops) << c.what;
  }
}

TEST_F(InviteModuleTest, OnlyAMacroControllerBecomesTheTargetAndOnlyTheTargetClearsIt) {
  struct Handler : IModuleHandler {
    IModule* FindModule(const ClassID&) override { return nullptr; }
    bool RemoveModule(IModule*) override { return false; }
    bool RemoveModuleInterfaces(const ClassID&) override { return true; }
  } other;
  InviteModule invites;
  invites.SetTarget(&other);
  EXPECT_EQ(invites.GetTarget(), nullptr);
  invites.SetTarget(&m_target);
  // Returns the target held at the time of the call, whether or not it is cleared. The result is
  // the same here and two lines below, so only GetTarget tells the two apart.
  EXPECT_EQ(invites.ClearTarget(&other), &m_target);
  EXPECT_EQ(invites.GetTarget(), &m_target) << "another handler does not clear it";
  EXPECT_EQ(invites.ClearTarget(&m_target), &m_target);
  EXPECT_EQ(invites.GetTarget(), nullptr);
}

TEST_F(InviteModuleTest, AnInvitationIsForAnotherUserWhenItNamesSomeoneElseThanTheActiveUser) {
  InviteModule invites;
  // The invitation names its user by the 64 bit hash of the user id, so "rider" matches the active
  // profile and "friend" does not.
  m_access.invited = KIV::Hash64("rider");
  EXPECT_FALSE(invites.IsForOtherUser());
  m_access.invited = KIV::Hash64("friend");
  EXPECT_TRUE(invites.IsForOtherUser());
  // The invitation still names "friend" here; with no active user there is nobody to differ from
  // and the answer is false.
  m_profiles->ClearActiveUser();
  EXPECT_FALSE(invites.IsForOtherUser()) << "nobody active";
}

}  // namespace online_modules_tests
