// The profile manager: listeners, request slots, value tables, the PC profile's account and the
// online profile upload against a local HTTP server, and the title storage it owns.
#include <gtest/gtest.h>
#include <jansson.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "genericlib/files/FileLayer.h"
#include "genericlib/files/MixerFileSystem.h"
#include "kiv/core/Hash.h"
#include "net/CRN_System.h"
#include "net/PC_TUSTask.h"
#include "net/ZL_PCProfile.h"
#include "net/ZL_PCProfileMng.h"
#include "net/ZL_ProfileNotify.h"
#include "net/tests/LoopbackServer.h"
#include "online/Stopwatch.h"
#include "raknet/TCPInterface.h"

namespace {

namespace fs = std::filesystem;
using NetTests::LoopbackServer;
using NetTests::Reply;

// The back end and the expected body have to use the same key, otherwise the byte-for-byte
// comparison in the upload test could not hold.
constexpr const char* kSigningKey = "D0C62A1F74B3E8A0";

// Records each code with its argument, in order, and returns a fixed answer. Giving listeners
// different bits lets the combined result of Notify show who was asked.
struct ProfileListener : CZL_ProfileNotify {
  explicit ProfileListener(uint8_t answer = 0) : answer(answer) {}
  uint8_t OnProfileEvent(uint32_t code, int32_t argument) override {
    told.push_back(code);
    arguments.push_back(argument);
    return answer;
  }
  uint8_t answer;
  std::vector<uint32_t> told;
  std::vector<int32_t> arguments;
};

// A game folder as the working folder ("Data/BackEnd.ini" with the statistics host the case sets),
// a user-storage folder beside it, and the manager made as the director makes it.
class ProfileManager : public ::testing::Test {
 protected:
  // The order matters: the file system, the working folder, the settings and the user folder are
  // all in place before GetInstance makes the manager. The process id in the folder's name keeps
  // test processes running side by side apart.
  void SetUp() override {
    ASSERT_NE(CMixerFileSystem::Create(), nullptr);
    SetDefaultFileDevice(kFileDeviceFolders);
    m_old = fs::current_path();
    m_dir = fs::temp_directory_path() / ("zeph_profiles_" + std::to_string(::getpid()));
    fs::create_directories(m_dir / "Data");
    fs::create_directories(m_dir / "user");
    fs::current_path(m_dir);
    WriteSettings("");
    SetUserStorageFolder((m_dir / "user").c_str());
    m_manager = static_cast<CZL_PCProfileMng*>(CZL_ProfileMng::GetInstance(0, 0));
  }
  // The manager goes first, while the back end and its folders still exist. The clock and the
  // storage folder are global and would reach into the next test. The old working folder is
  // restored before the temporary one is deleted.
  void TearDown() override {
    CZL_ProfileMng::DestroyInstance();
    RakNet::CRN_System::Destroy();
    Stopwatch::UseManualClock(false);
    SetUserStorageFolder("");
    fs::current_path(m_old);
    fs::remove_all(m_dir);
  }
  // SetUp writes an empty host and the tests rewrite the file once the manager exists, so the host
  // has to be picked up at upload time. The stream is a temporary, so the file is closed when the
  // statement ends.
  void WriteSettings(const std::string& host) {
    std::ofstream(m_dir / "Data" / "BackEnd.ini")
        << "[BACKEND]\nSTATS_HOST = " << host << "\nUSER_STORAGE_KEY_1 = Sorrel\nUSER_STORAGE_KEY_2 = Gantry\n";
  }
  // The back end as the application makes it, with its TCP interface started.
  void StartBackEnd() {
    // A failed ASSERT leaves this helper but not the test that called it; the test goes on with a
    // recorded failure.
    ASSERT_TRUE(RakNet::CRN_System::Create("Trelmo", kSigningKey));
    ASSERT_TRUE(RakNet::CRN_System::GetInstance()->GetTCPInterface()->Start(0, 16, 32, -99999, AF_INET));
    SetBackEndDevId("Trelmo");
    SetBackEndAppId("TrelmoApp");
  }
  // Frames until the upload ends (at most 5 s of wall time).
  void RunUpload() {
    // The limit uses the real clock, not the Stopwatch, which a test may have set to manual. The
    // server answers in real time, so the loop sleeps between frames instead of spinning.
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    m_manager->Update();
    while (m_manager->IsUploadPending() && std::chrono::steady_clock::now() < limit) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
      m_manager->Update();
    }
  }
  fs::path m_old, m_dir;
  CZL_PCProfileMng* m_manager = nullptr;
};

TEST_F(ProfileManager, InitialisedAsTheDirectorMakesIt) {
  // The arguments count only for the call that makes the manager: 7 and 8 are ignored here, and
  // GetInitA still gives the 0 from SetUp.
  EXPECT_EQ(CZL_ProfileMng::GetInstance(7, 8), m_manager) << "made once";
  EXPECT_EQ(m_manager->GetInitA(), 0u);
  EXPECT_EQ(m_manager->GetOnlineEnabled(), 1);
  for (int i = 0; i < CZL_ProfileMng::kMaxProfiles; ++i) {
    ASSERT_NE(m_manager->GetProfile(i), nullptr);
    EXPECT_EQ(m_manager->GetProfile(i)->m_iUserIndex, i);
    EXPECT_EQ(m_manager->GetProfile(i)->m_uSignInState, i == 0 ? CZL_Profile::kSignedInLocally : CZL_Profile::kSignedOut);
  }
  // An index just past the last profile and a negative one both give null, so callers can test the
  // result instead of the range.
  EXPECT_EQ(m_manager->GetProfile(4), nullptr);
  EXPECT_EQ(m_manager->GetProfile(-1), nullptr);
  EXPECT_EQ(m_manager->GetTitleStorage(), m_manager->GetPCTitleStorage());
  EXPECT_TRUE(m_manager->GetPCTitleStorage()->HasKey());
  EXPECT_EQ(m_manager->GetActiveUser(), CZL_ProfileMng::kNoUser);
  EXPECT_EQ(m_manager->GetOnlineUser(), -1) << "no active user";
}

TEST_F(ProfileManager, ListenersAreToldByMaskInSlotOrderAndASixthIsNotRegistered) {
  // The answers 1 and 2 are separate bits and the rest answer 0, so the result of Notify tells
  // exactly which of the first two were reached.
  ProfileListener login(1), change(2), a, b, c, sixth;
  EXPECT_TRUE(m_manager->AddListener(&login, 0x50000000u));
  EXPECT_TRUE(m_manager->AddListener(&change, 0x10000009u));
  EXPECT_TRUE(m_manager->AddListener(&a, 0xFFFFFFFFu));
  EXPECT_TRUE(m_manager->AddListener(&b, 0xFFFFFFFFu));
  EXPECT_TRUE(m_manager->AddListener(&c, 0xFFFFFFFFu));
  EXPECT_FALSE(m_manager->AddListener(&sixth, 0xFFFFFFFFu)) << "all five slots taken: said, not dropped unheard";
  struct Case {
    uint32_t code;
    uint8_t answer;
    bool login, change;
  };
  // A listener is told when its mask shares a bit with the code, and the answers are combined with
  // OR. 0xC0000001 meets login in 0x40000000 and change in 0x1, giving 1 | 2 = 3, while 0x00000001
  // meets change alone and gives 2.
  for (const Case& t : {Case{0x40000000u, 1, true, false}, Case{0xC0000001u, 3, true, true},
                        Case{0x10000008u, 3, true, true}, Case{0x00000001u, 2, false, true}}) {
    EXPECT_EQ(m_manager->Notify(t.code, -1), t.answer) << std::hex << t.code;
    EXPECT_EQ(!login.told.empty() && login.told.back() == t.code, t.login) << std::hex << t.code;
    EXPECT_EQ(!change.told.empty() && change.told.back() == t.code, t.change) << std::hex << t.code;
  }
  EXPECT_EQ(a.told.size(), 4u);
  EXPECT_TRUE(sixth.told.empty()) << "all five slots were taken";
  // Even a mask of all ones shares no bit with 0, so the listeners that want everything are passed
  // over too.
  EXPECT_EQ(m_manager->Notify(0, -1), 0) << "a code of no bit reaches nobody";

  // Of the four codes above, change was told three. Its count has to stay there although 0x1 would
  // match its mask, while sixth takes over the slot.
  m_manager->RemoveListener(&change);
  m_manager->AddListener(&sixth, 0x1u);
  m_manager->Notify(0x1u, 5);
  EXPECT_EQ(change.told.size(), 3u) << "removed: not told any more";
  ASSERT_EQ(sixth.told.size(), 1u) << "a freed slot takes the next listener";
  EXPECT_EQ(sixth.arguments[0], 5);
}

TEST_F(ProfileManager, RequestSlotsCompleteWithTheirEventAndFreeTheirBuffers) {
  ProfileListener listener;
  // This mask covers the codes of both halves of the test, 0x0001xxxx and 0x0002xxxx.
  m_manager->AddListener(&listener, 0x00FF0000u);
  std::vector<CZL_ProfileMng::Request*> slots;
  for (int i = 0; i < CZL_ProfileMng::kMaxRequests; ++i) {
    CZL_ProfileMng::Request* slot = m_manager->AllocRequest();
    ASSERT_NE(slot, nullptr);
    slot->m_uEventCode = 0x00010000u + static_cast<uint32_t>(i);
    slot->m_bOwnsBuffer = true;
    // The slot takes over the block, so the test must not free it. It has to come from malloc and
    // not from new, to match how the slot releases it.
    slot->m_pBuffer = std::malloc(32);  // the leak checker sees one left behind
    slots.push_back(slot);
  }
  EXPECT_EQ(slots[0], &m_manager->GetRequest(0));
  EXPECT_NE(slots[1], slots[0]) << "an allocated slot is not handed out twice";
  EXPECT_TRUE(listener.told.empty());
  // All twenty in use: every one is done on PC, so they complete and the first is given again.
  CZL_ProfileMng::Request* again = m_manager->AllocRequest();
  EXPECT_EQ(again, slots[0]);
  // The last of the twenty slots has index 19, so its code is 0x00010000 + 19 = 0x00010013. Each
  // completion is told with the argument -1.
  ASSERT_EQ(listener.told.size(), 20u);
  EXPECT_EQ(listener.told[19], 0x00010013u);
  EXPECT_EQ(listener.arguments[0], -1);
  // Slot 1 shows what completion leaves behind: not in use and without a buffer. Slot 0 could not
  // show it, having just been handed out again.
  EXPECT_EQ(m_manager->GetRequest(1).m_uInUse, 0u);
  EXPECT_EQ(m_manager->GetRequest(1).m_pBuffer, nullptr);
  EXPECT_FALSE(m_manager->IsRequestPending(again));

  // The slot was returned empty of its old request, so it needs a new code before the update
  // completes it.
  again->m_uEventCode = 0x00020000u;
  m_manager->Update();
  EXPECT_EQ(listener.told.back(), 0x00020000u) << "the frame's update completes done slots";
  EXPECT_EQ(m_manager->GetRequest(0).m_uInUse, 0u);
}

TEST_F(ProfileManager, ValueTablesReuseAKeyAndGiveUpTheFirstEntryWhenFull) {
  // Keys 1 to 10 fill entries 0 to 9 in order. Key 11 finds no room and replaces entry 0, so key 1
  // is lost and the value there becomes 11 * 10 = 110.
  for (uint32_t key = 1; key <= 11; ++key) m_manager->SetUserValue(1, key, key * 10, uint8_t(key));
  const CZL_Profile& profile = *m_manager->GetProfile(1);
  EXPECT_EQ(profile.m_Values[0].m_uKey, 11u) << "the eleventh key takes the first entry";
  EXPECT_EQ(profile.m_Values[0].m_uValue, 110u);
  EXPECT_EQ(profile.m_Values[9].m_uKey, 10u);
  // Key 5 sits in entry 4 and is changed in place. The search for an equal key has to come before
  // the full-table rule, or entry 0 would be overwritten again.
  m_manager->SetUserValue(1, 5, 99, 0);
  EXPECT_EQ(profile.m_Values[4].m_uValue, 99u) << "an equal key is reused";
  EXPECT_EQ(CZL_Profile::FindValue(profile.m_Values2, 5), nullptr) << "the second table is its own";

  m_manager->SetUserValue2(1, 5, 7, 1);
  ASSERT_NE(CZL_Profile::FindValue(profile.m_Values2, 5), nullptr);
  EXPECT_EQ(CZL_Profile::FindValue(profile.m_Values2, 5)->m_uValue, 7u);

  CZL_Profile& other = *m_manager->GetProfile(2);
  // Clearing the platform word takes the profile's value table out of use, so setting a value must
  // store nothing.
  other.m_uPlatform = 0;
  m_manager->SetUserValue(2, 5, 7, 1);
  EXPECT_EQ(CZL_Profile::FindValue(other.m_Values, 5), nullptr) << "no platform words: no table";
  m_manager->SetUserValue(9, 5, 7, 1);  // no such user: nothing
}

TEST_F(ProfileManager, AccountDataAndTheOnlineUser) {
  CZL_PCProfile& profile = *m_manager->GetPCProfile();
  const std::string longText(80, 'x');
  // Three inputs at once: an id longer than its field, an ordinary address, and a null password,
  // which is stored as empty text. Setting them does not change the sign-in state.
  profile.SetAccountData(longText.c_str(), "rider@example.org", nullptr);
  EXPECT_EQ(std::string(profile.GetUserId()), std::string(63, 'x')) << "cut to 63 characters";
  EXPECT_STREQ(profile.GetEMail(), "rider@example.org");
  EXPECT_STREQ(profile.GetPassword(), "");
  EXPECT_EQ(profile.m_uSignInState, CZL_Profile::kSignedInLocally);

  m_manager->SetPendingUser(1);
  // Making a user active also clears the pending one, which had been set to 1 just before.
  m_manager->SetActiveUser(0);
  EXPECT_EQ(m_manager->GetPendingUser(), CZL_ProfileMng::kNoUser);
  EXPECT_EQ(m_manager->GetOnlineUser(), -1) << "signed in locally only";
  profile.SetOnline();
  profile.Refresh();
  EXPECT_EQ(profile.m_uSignInState, CZL_Profile::kSignedInOnline);
  EXPECT_EQ(profile.m_uOnlineDetail, 2u);
  // An online user needs both conditions, an active user and a profile signed in online. Each
  // missing one gives -1, here before SetOnline and again after ClearActiveUser.
  EXPECT_EQ(m_manager->GetOnlineUser(), 0);
  m_manager->ClearActiveUser();
  EXPECT_EQ(m_manager->GetOnlineUser(), -1);
}

// The manager's own title storage and task queue: a user file written and read back through the
// frame's update, landing in the enciphered "local.dat".
TEST_F(ProfileManager, UserFilesGoThroughTheManagersQueueIntoLocalDat) {
  // Files are addressed by the hash of their name, and the storage must have the hash registered
  // before a read or write is accepted.
  const uint64_t stats = KIV::Hash64("playerstats.dat");
  PC_TitleStorage* storage = m_manager->GetPCTitleStorage();
  storage->RegisterFile(stats, u"playerstats.dat");
  // The results hold raw pointers into these buffers, and the work happens later in Update, so
  // both must live until the tasks are done.
  std::vector<uint8_t> out(TUSFileResult::kBufferBytes), in(TUSFileResult::kBufferBytes);
  auto write = std::make_shared<TUSFileResult>();
  write->m_data = out.data();
  write->m_writeLength = 12;
  std::memcpy(out.data(), "lap 1:02.345", 12);
  storage->WriteUserFile(stats, write);
  auto read = std::make_shared<TUSFileResult>();
  read->m_data = in.data();
  // Queued behind the write, before a single frame has run, so the read can succeed only if tasks
  // are carried out in order.
  storage->ReadUserFile(stats, read);
  EXPECT_EQ(m_manager->GetTaskQueue().GetQueuedCount(), 2u);
  for (int frame = 0; frame < 4; ++frame) m_manager->Update();
  EXPECT_EQ(write->m_done, 1u);
  EXPECT_EQ(write->m_error, 0);
  // The 12 bytes written take 16 on disk, so the file's size is not the length of the text.
  EXPECT_EQ(fs::file_size(m_dir / "user" / "local.dat"), 16u);
  std::ifstream file(m_dir / "user" / "local.dat", std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(file)), {});
  EXPECT_EQ(bytes.find("lap"), std::string::npos) << "enciphered";
  EXPECT_EQ(read->m_done, 1u);
  EXPECT_EQ(read->m_valid, 1);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(in.data()), 12), "lap 1:02.345");

  // Refused during the call itself: the error is set without a frame having run, and no task
  // remains that would need the missing data buffer.
  auto unknown = std::make_shared<TUSFileResult>();
  storage->ReadUserFile(KIV::Hash64("other.dat"), unknown);
  EXPECT_EQ(unknown->m_error, 1) << "an unregistered file queues nothing";
  EXPECT_EQ(m_manager->GetTaskQueue().GetQueuedCount(), 0u);
}

TEST_F(ProfileManager, UploadSendsTheSignedProfileRowAndTellsTheAcceptance) {
  LoopbackServer server(Reply("HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\n{}"));
  WriteSettings(server.Host());
  StartBackEnd();
  m_manager->GetPCProfile()->SetAccountData("rider", "rider@example.org", "s3cret");
  ProfileListener login;
  m_manager->AddListener(&login, 0x50000000u);
  m_manager->StartUpload();
  ASSERT_TRUE(m_manager->IsUploadPending());
  // The server's list of one request and the single notification below show that the second call
  // started nothing.
  m_manager->StartUpload();  // pending: nothing more is sent
  RunUpload();
  EXPECT_FALSE(m_manager->IsUploadPending());
  // One event, not two, and it arrives from Update once the reply is in. The profile counts as
  // online afterwards.
  ASSERT_EQ(login.told.size(), 1u);
  EXPECT_EQ(login.told[0], CZL_ProfileMng::kEventUploadAccepted);
  EXPECT_EQ(login.arguments[0], -1);
  EXPECT_TRUE(m_manager->GetPCProfile()->IsOnline());

  const std::vector<std::string> received = server.Requests();
  ASSERT_EQ(received.size(), 1u);
  // Searching backwards from position 0 can match only at the very start, so this checks how the
  // request begins.
  EXPECT_EQ(received[0].rfind("POST /customTable/update HTTP/1.1\r\n", 0), 0u) << received[0];
  // The user id appears as __userId, as the row's __key and as the value of its one field. The
  // search stops before the value of __hash, which the comparison below covers.
  EXPECT_NE(received[0].find("{\"__devId\":\"Trelmo\",\"__appId\":\"TrelmoApp\",\"__customTableId\":57005,"
                             "\"__userId\":\"rider\",\"__userPw\":\"s3cret\",\"__timeToLiveSec\":0,"
                             "\"__timeToIdleSec\":16070400,\"__key\":\"rider\",\"fake\":\"rider\","
                             "\"__mergeMode\":\"OVERWRITE_EXISTING\",\"__protocol\":0,\"__fieldMetadata\":\"\","
                             "\"__hash\":\""),
            std::string::npos)
      << received[0];
  // Building the body a second time from the same profile and key must give the same bytes, hash
  // included, so the signature cannot depend on the time of sending. The 4 skips the blank line
  // that ends the headers.
  std::string body;
  ASSERT_TRUE(CZL_PCProfileMng::BuildUploadBody(*m_manager->GetPCProfile(), kSigningKey, body));
  EXPECT_EQ(received[0].substr(received[0].find("\r\n\r\n") + 4), body) << "signed as the frame signs";
}

// Refused and malformed replies end the upload with exactly one notification of their code.
TEST_F(ProfileManager, RefusedOrMalformedRepliesAreToldByTheirCode) {
  struct Case {
    const char* name;
    LoopbackServer::Answer answer;
    uint32_t code;
  };
  // Besides the named statuses the rows hold an unlisted one, 403, and replies that yield no
  // status at all. Those all end in kEventNoReply, so an upload cannot stay pending over an
  // unreadable answer.
  const Case cases[] = {
      {"bad request", Reply("HTTP/1.1 400 Bad Request\r\nContent-Length: 0\r\n\r\n"), CZL_ProfileMng::kEventBadRequest},
      {"not found", Reply("HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\n\r\n"), CZL_ProfileMng::kEventNotFound},
      {"server error", Reply("HTTP/1.1 500 Oops\r\nContent-Length: 2\r\n\r\n{}"), CZL_ProfileMng::kEventServerError},
      {"other status", Reply("HTTP/1.1 403 Forbidden\r\nContent-Length: 0\r\n\r\n"), CZL_ProfileMng::kEventNoReply},
      {"malformed status line", Reply("HTTP/1.1 OK\r\n\r\n"), CZL_ProfileMng::kEventNoReply},
      {"not http", Reply("hello"), CZL_ProfileMng::kEventNoReply},
      {"closed without a reply", [](int, const std::string&) { return true; }, CZL_ProfileMng::kEventNoReply},
  };
  // The back end is started once and serves every row, so a failed upload must leave it fit for
  // the next.
  StartBackEnd();
  m_manager->GetPCProfile()->SetAccountData("rider", "", "pw");
  ProfileListener login, other;
  m_manager->AddListener(&login, 0x50000000u);
  m_manager->AddListener(&other, 0x80000000u);
  for (const Case& c : cases) {
    // The server has to exist before the settings are written, since its host text comes from it.
    // Rewriting the file in each round sends every upload to that round's server.
    LoopbackServer server(c.answer);
    WriteSettings(server.Host());
    // The listeners stay registered through all rows, so their records are emptied to let each row
    // count from zero.
    login.told.clear();
    other.told.clear();
    m_manager->StartUpload();
    ASSERT_TRUE(m_manager->IsUploadPending()) << c.name;
    RunUpload();
    EXPECT_FALSE(m_manager->IsUploadPending()) << c.name;
    ASSERT_EQ(other.told.size(), 1u) << c.name;
    EXPECT_EQ(other.told[0], c.code) << c.name;
    EXPECT_EQ(login.told.size(), 1u) << c.name << ": every failure shares a bit with the login module's mask";
  }
}

TEST_F(ProfileManager, SilentServerEndsByTheTwentySecondTimeOut) {
  // With the clock under the test's control, twenty seconds pass without waiting for them.
  Stopwatch::UseManualClock(true);
  // Returning false keeps the connection open without a reply, unlike the row above that returns
  // true and closes it. Nothing but the time-out can then end the upload.
  LoopbackServer server([](int, const std::string&) { return false; });
  WriteSettings(server.Host());
  StartBackEnd();
  m_manager->GetPCProfile()->SetAccountData("rider", "", "pw");
  ProfileListener listener;
  m_manager->AddListener(&listener, 0xC0000000u);
  m_manager->StartUpload();
  // Real time for the connection to be made and the request to go out, while the manual clock
  // stands still and none of it counts towards the limit.
  for (int i = 0; i < 10; ++i) {
    m_manager->Update();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  // In microseconds, 19999999 is one short of 20 s and must leave the upload pending. One more
  // makes 20000000 and ends it, which fixes the limit to the exact step.
  Stopwatch::AdvanceManualClock(19999999);
  m_manager->Update();
  EXPECT_TRUE(m_manager->IsUploadPending());
  EXPECT_TRUE(listener.told.empty());
  Stopwatch::AdvanceManualClock(1);
  m_manager->Update();
  EXPECT_FALSE(m_manager->IsUploadPending());
  EXPECT_EQ(listener.told, std::vector<uint32_t>{CZL_ProfileMng::kEventNoReply});
}

// What cannot be sent is told at once, and nothing reaches the network.
TEST_F(ProfileManager, UploadThatCannotBeSentFailsAtOnce) {
  struct Case {
    const char* name;
    bool backEnd;
    bool host;
    const char* userId;
  };
  // One server outlives all rows, so the final check covers every attempt. It would accept a
  // request, so an empty list means that none was sent.
  LoopbackServer server(Reply("HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n"));
  // Each row takes away one requirement and keeps the others, so the failure can have no other
  // cause. In the last, \xE9 opens a multi-byte UTF-8 sequence that the following r does not
  // continue.
  for (const Case& c : {Case{"no host set (the shipped settings)", true, false, "rider"},
                        Case{"no back-end system", false, true, "rider"}, Case{"no account", true, true, ""},
                        Case{"user id not UTF-8", true, true, "rid\xE9r"}}) {
    WriteSettings(c.host ? server.Host() : "");
    if (c.backEnd) StartBackEnd();
    m_manager->GetPCProfile()->SetAccountData(c.userId, "", "pw");
    ProfileListener listener;
    m_manager->AddListener(&listener, 0xC0000003u);
    m_manager->StartUpload();
    // Checked without a single Update: StartUpload itself tells the failure and leaves nothing
    // pending.
    EXPECT_FALSE(m_manager->IsUploadPending()) << c.name;
    EXPECT_EQ(listener.told, std::vector<uint32_t>{CZL_ProfileMng::kEventNoReply}) << c.name;
    // The profile counts as online even though the upload failed, so this flag does not tell
    // whether the server has the row.
    EXPECT_TRUE(m_manager->GetPCProfile()->IsOnline()) << c.name;
    // The listener lives on this round's stack, so it must be taken out before the round ends or
    // the manager would keep a dangling pointer.
    m_manager->RemoveListener(&listener);
    // Taken down after every row, so that the one without a back end really starts without it and
    // the next StartBackEnd creates a new one.
    RakNet::CRN_System::Destroy();
  }
  EXPECT_TRUE(server.Requests().empty());
}

}  // namespace
