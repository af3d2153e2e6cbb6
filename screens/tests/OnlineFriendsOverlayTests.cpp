// The pages around joining another player's session and the online overlay: typed passwords (only
// their hash leaves the page), the friends page's published answer, the invitation's answer to the
// match-maker, the overlay's connection notices and countdown, and the gamercard control.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "net/matchmaker/SessionPassword.h"
#include "gamedata/online/OLPlayerAddOns.h"
#include "gamedata/online/PlayerData.h"
#include "gamedata/options/ParticipantsList.h"
#include "genericlib/events/SynchronizableTimerClock.h"
#include "online/OnlineManagerBase.h"
#include "online/session/TimerClockModule.h"
#include "online/tests/FakeMatchMaker.h"
#include "widgets/controls/Image.h"
#include "widgets/controls/Label.h"
#include "widgets/controls/OldButton.h"
#include "screens/online/OL_FriendsListController.h"
#include "screens/online/OL_FriendsListView.h"
#include "screens/online/OL_InviteDialogResponseMainController.h"
#include "screens/online/OL_LIVE_GamercardCtrlBehaviour.h"
#include "screens/online/OnlineLobbyAccess.h"
#include "screens/online/OnlineOverlayController.h"
#include "screens/online/OnlinePagesAccess.h"
#include "screens/online/OnlinePassword.h"
#include "screens/tests/PageTestSupport.h"

namespace online_friends_overlay_tests {

// FNV-1a 64 over the bytes as written here, with the seeded basis: the hash spelled out byte by byte.
KIV::uint64 HashOfBytes(const std::vector<KIV::uint8>& bytes) {
  // The seed is mixed into the starting value, so the results differ from plain FNV-1a unless the
  // seed is zero. Taking the constant from the header keeps this copy in step with it.
  KIV::uint64 hash = 0xCBF29CE484222325ULL ^ NET::kPasswordHashSeed;
  for (KIV::uint8 byte : bytes) {
    // Xor before multiply is what makes this the 1a variant. The unsigned product wraps modulo
    // 2^64, which the hash depends on.
    hash ^= byte;
    hash *= 0x100000001B3ULL;
  }
  return hash;
}

// Each UTF-16 unit counts as two bytes, low byte first, and the terminator adds two zeros: "ab"
// gives six bytes. The last check shows that the order of the letters matters.
TEST(OnlinePasswordTest, TheHashCoversTheUtf16TextAndItsTerminator) {
  EXPECT_EQ(Screens::HashWideName(u"ab"), HashOfBytes({'a', 0, 'b', 0, 0, 0}));
  EXPECT_EQ(Screens::HashWideName(u"\u00e9"), HashOfBytes({0xE9, 0, 0, 0}));
  EXPECT_NE(Screens::HashWideName(u"ab"), Screens::HashWideName(u"ba"));
}

// Input is UTF-8 and output UTF-16, so the four-byte character becomes a surrogate pair. Broken
// encodings, control characters and empty text are refused. The two digit rows mark the length
// limit: 31 characters pass, 32 do not.
TEST(OnlinePasswordTest, TypedTextIsTakenOnlyWhenItIsShortPlainText) {
  struct Case {
    const char* typed;
    bool taken;
    // Empty in the refused rows, because a refusal must also clear the output.
    std::u16string text;
  };
  const Case cases[] = {
      {"s3cret", true, u"s3cret"},
      {"caf\xC3\xA9", true, u"caf\u00e9"},
      {"\xF0\x9F\x8F\x8D", true, u"\U0001F3CD"},
      {"", false, u""},
      {"tab\there", false, u""},
      {"\xC3", false, u""},              // cut in the middle of a character
      {"\xC0\xAF", false, u""},          // an overlong form
      {"\xED\xA0\x80", false, u""},      // a surrogate
      {"\xFF", false, u""},
      {"0123456789012345678901234567890", true, u"0123456789012345678901234567890"},
      {"01234567890123456789012345678901", false, u""},
  };
  for (const Case& c : cases) {
    // Starts with old content, so a refusal that merely left the output alone would fail the
    // second check.
    std::u16string out = u"old";
    EXPECT_EQ(Screens::ReadTypedPassword(c.typed, out), c.taken) << c.typed;
    EXPECT_EQ(out, c.text) << c.typed;
  }
}

// The match-maker as the invitation and overlay pages reach it.
class VoiceMatchMaker : public onlinetest::FakeMatchMaker {
 public:
  VoiceMatchMaker() : FakeMatchMaker(onlinetest::kHostId) {}
  // The prefix keeps plain text apart from a hash in the shared call list. Each character is
  // narrowed to one byte, so only ASCII text comes through unchanged.
  void SetSessionPassword(const std::u16string& text) override { calls.push_back("text:" + std::string(text.begin(), text.end())); }
  void SetSessionPasswordHash(KIV::uint64 hash) override {
    // The call list records the order across both kinds of call, and the value itself goes into a
    // list of its own.
    calls.push_back("hash");
    hashes.push_back(hash);
  }
  bool IsVoiceAvailable() const override { return voice; }
  std::vector<std::string> calls;
  std::vector<KIV::uint64> hashes;
  bool voice = false;
};

// The least that makes the base class usable: its overrides do nothing and build no session, so
// they add no entries to the match-maker's call list.
class TestManager : public ONLINE::OnlineManagerBase {
 public:
  explicit TestManager(VoiceMatchMaker* matchMaker) : OnlineManagerBase(matchMaker, 1, 2) {}
  void PostUpdate(float) override {}
  ONLINE::OnlineSessionBase* BuildSession() override { return nullptr; }
  void PrepareCreateFormat() override {}
};

// Offers the pages a manager but neither a session nor a search manager, so a password can reach
// the match-maker only through the manager.
class FakeAccess : public Screens::IOnlinePagesAccess {
 public:
  ONLINE::OnlineSessionBase* GetSession() override { return nullptr; }
  ONLINE::SearchManagerBase* GetSearchManager() override { return nullptr; }
  ONLINE::OnlineManagerBase* GetOnlineManager() override { return manager; }
  ONLINE::OnlineManagerBase* manager = nullptr;
};

// The menu state: a label sink that also notes what the match-maker had been told by then.
class OrderSink : public pagetest::LabelSink {
 public:
  // All three ways of sending a label end in one list, so the tests check which labels came and in
  // what order, not by which call.
  void PostLabel(const char* label) override { Note(label); }
  void ProcessLabel(const char* label) override { Note(label); }
  void SendAction(const char* action) override { Note(action); }
  // Adds one entry to each list per label, so seen[i] is the number of match-maker calls made
  // before labels[i] was sent.
  void Note(const char* label) {
    labels.emplace_back(label);
    seen.push_back(matchMaker != nullptr ? matchMaker->calls.size() : 0u);
  }
  VoiceMatchMaker* matchMaker = nullptr;
  std::vector<size_t> seen;
};

// Installs the fake access globally before a test makes its page, and gives the sink the same
// match-maker so that calls and labels can be put in order.
class JoinPagesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A bare new, since the manager takes ownership. The pointer kept here is valid only until the
    // manager is reset.
    matchMaker = new VoiceMatchMaker();
    manager = std::make_unique<TestManager>(matchMaker);
    access.manager = manager.get();
    Screens::SetOnlinePagesAccess(&access);
    sink.matchMaker = matchMaker;
  }
  void TearDown() override {
    // The access object holds a plain pointer to the manager, so it is withdrawn before the
    // manager is destroyed.
    Screens::SetOnlinePagesAccess(nullptr);
    manager.reset();
    KIV::TSingleton<CFSMFactory>::DestroyInstance();
  }
  VoiceMatchMaker* matchMaker = nullptr;  // owned by the manager
  std::unique_ptr<TestManager> manager;
  FakeAccess access;
  OrderSink sink;
  CMacroController macro{nullptr};
};

// The order is the point of this test. The single count of 1 means the hash had arrived when
// REENTER was sent; the reverse order would record 0.
TEST_F(JoinPagesTest, TheInvitationHandsTheHashOnBeforeReentering) {
  pagetest::PagePtr page = pagetest::MakePage("OL_InviteDialogResponseMainController", &macro, &sink);
  ASSERT_NE(page, nullptr);
  // The part after the comma is the action's argument, here the typed password.
  pagetest::Act(*page, "OL_PASS_GOT_TEXT,s3cret");
  ASSERT_EQ(matchMaker->hashes.size(), 1u);
  EXPECT_EQ(matchMaker->hashes[0], Screens::HashWideName(u"s3cret"));
  EXPECT_EQ(sink.labels, pagetest::Labels{"REENTER"});
  EXPECT_EQ(sink.seen, std::vector<size_t>{1}) << "the match-maker had the password when the state re-entered";
}

// Three ways to end up without a password: no argument, a cancel, and text with a control
// character. Each sends the same failure text and still re-enters, so the join goes on and is
// turned down.
TEST_F(JoinPagesTest, AnInvitationWithoutAUsablePasswordMakesTheJoinFail) {
  const std::string failure = "text:~zeph-no-session-pass~00";
  // The length is that of the password alone; "text:" is the prefix added by the fake match-maker.
  ASSERT_EQ(OL_InviteDialogResponseMainController::GetFailurePassword().size(), 24u);
  pagetest::PagePtr page = pagetest::MakePage("OL_InviteDialogResponseMainController", &macro, &sink);
  // The hex escape ends before the "t", which is no hex digit, so the last argument holds the
  // single byte 0x7F between two words.
  for (const char* action : {"OL_PASS_GOT_TEXT", "OL_PASS_CANCEL", "OL_PASS_GOT_TEXT,bad\x7Ftext"}) {
    pagetest::Act(*page, action);
  }
  // An unknown action must add neither a call nor a label: both lists stay at three entries.
  pagetest::Act(*page, "SOMETHING_ELSE");
  EXPECT_EQ(matchMaker->calls, (std::vector<std::string>{failure, failure, failure}));
  EXPECT_TRUE(matchMaker->hashes.empty()) << "never an empty password's hash: the join must fail";
  EXPECT_EQ(sink.labels, (pagetest::Labels{"REENTER", "REENTER", "REENTER"}));
}

// The view's refresh: what the friends page publishes at that moment.
class PublishedReader : public IDataRequester {
 public:
  void RequestData(void*) override {
    // The flag is up only during the refresh, so it has to be sampled from inside this call. The
    // page pointer is set after the page is made, and a request before that is ignored.
    if (page != nullptr) shown.push_back(page->GetPublished().PasswordResult);
  }
  bool OnModelChanged(Widgets::DataView::IModel*) override { return false; }
  OL_FriendsListController* page = nullptr;
  std::vector<bool> shown;
};

// The reader is passed in as the page's view, so each refresh adds one entry to its list. The six
// actions give three refreshes and three labels.
TEST_F(JoinPagesTest, TheFriendsPageShowsATypedPasswordForOneRefresh) {
  PublishedReader view;
  pagetest::PagePtr page = pagetest::MakePage("OL_FriendsListController", &macro, &sink, nullptr, &view);
  auto* friends = static_cast<OL_FriendsListController*>(page.get());
  view.page = friends;
  pagetest::Act(*page, "JOIN_FRIEND_MANAGE");
  pagetest::Act(*page, "JOIN_FRIEND");
  pagetest::Act(*page, "OL_PASS_GOT_TEXT,s3cret");
  // One entry after three actions: the typed password refreshed the view once, and the two join
  // actions did not refresh it.
  EXPECT_EQ(view.shown, std::vector<bool>{true});
  EXPECT_FALSE(friends->GetPublished().PasswordResult) << "set only while the view refreshed";
  // The hash stays published after the flag has dropped. The later actions bring it back to zero.
  EXPECT_EQ(friends->GetPublished().PasswordResponse, Screens::HashWideName(u"s3cret"));
  pagetest::Act(*page, "OL_PASS_GOT_TEXT");
  pagetest::Act(*page, "OL_REINPUT_PWD");
  pagetest::Act(*page, "OL_PASS_CANCEL");
  EXPECT_EQ(view.shown, (std::vector<bool>{true, false, false}));
  EXPECT_EQ(friends->GetPublished().PasswordResponse, 0u);
  EXPECT_EQ(sink.labels, (pagetest::Labels{"OL_JOIN_FRIEND", "JOIN_FRIEND", "EMPTY_PWD"}));
  EXPECT_TRUE(matchMaker->calls.empty()) << "the friends page sends nothing to the match-maker";
}

// Builds the widget tree by hand, with the child names the view expects, and then checks what one
// Refresh writes into it.
TEST(FriendsListViewTest, RowsNumberTheirEntriesFromOneAndAlternateTheReadyImages) {
  OL_FriendsListView view(nullptr, "FriendsPage", nullptr);
  struct Row {
    Widgets::OldButton* button;
    Widgets::Label* player;
    Widgets::Label* status;
    Widgets::Bitmap* avatar;
  };
  std::vector<Row> rows;
  for (int i = 0; i < OL_FriendsListView::kRowButtons; ++i) {
    char name[32];
    // Two digits, counted from zero: the first button is BTN_Friend00 although its label shows 1.
    std::snprintf(name, sizeof(name), "BTN_Friend%02d", i);
    Row row{new Widgets::OldButton(name, nullptr), new Widgets::Label("TXT_Player", nullptr),
            new Widgets::Label("TXT_Status", nullptr), new Widgets::Bitmap("IMG_avatar", nullptr)};
    ASSERT_TRUE(view.AddChild(row.button));
    ASSERT_TRUE(row.button->AddChild(row.player));
    ASSERT_TRUE(row.button->AddChild(row.status));
    ASSERT_TRUE(row.button->AddChild(row.avatar));
    rows.push_back(row);
  }
  auto* empty = new Widgets::Widget("MOV_NoFriends", nullptr);
  ASSERT_TRUE(view.AddChild(empty));
  view.Refresh();
  EXPECT_FALSE(empty->IsVisible()) << "the list is never empty here";
  EXPECT_EQ(view.GetScroller().GetItemCount(), OL_FriendsListView::kEntries);
  // Entries 0 and 1 cover both images, and 14 covers a two-digit number. Entry 14 is even, so it
  // shows "15" with ol_NOready. The list of rows has to be at least 15 long for this.
  for (int i : {0, 1, 14}) {
    const Row& row = rows[static_cast<size_t>(i)];
    const std::u16string number = i == 14 ? u"15" : i == 1 ? u"2" : u"1";
    ASSERT_NE(row.player->GetText().GetOwnText(), nullptr) << i;
    EXPECT_EQ(std::u16string(row.player->GetText().GetOwnText()->c_str()), number) << i;
    EXPECT_EQ(std::u16string(row.status->GetText().GetOwnText()->c_str()), number) << i;
    EXPECT_EQ(row.avatar->GetTextureId(), CObjectId(i % 2 == 0 ? "ol_NOready" : "ol_ready")) << i;
  }
  EXPECT_TRUE(view.OnInputPressed(1)) << "down scrolls the list";
  EXPECT_TRUE(view.OnInputReleased(1));
  EXPECT_FALSE(view.IsNavigationEnabled());
}

// Follows the name from its default through two changes. The later name wins, and showing the
// button leaves it as it is.
TEST_F(JoinPagesTest, TheGamercardControlKeepsTheLastButtonName) {
  pagetest::PagePtr page = pagetest::MakePage("OL_LIVE_GamercardCtrlBehaviour", &macro, &sink);
  auto* card = static_cast<OL_LIVE_GamercardCtrlBehaviour*>(page.get());
  EXPECT_STREQ(card->GetButtonName().c_str(), "PCBTN_extra2");
  // The argument is built by hand here, so the page receives a typed string value directly.
  KIV::GVariant name;
  name.SetString("PCBTN_first");
  page->ProcessAction(ViewController::ActionName("GAMERCARD_SET_BTN_NAME"), name, CObjectId());
  name.SetString("PCBTN_second");
  page->ProcessAction(ViewController::ActionName("GAMERCARD_SET_BTN_NAME"), name, CObjectId());
  pagetest::Act(*page, "GAMERCARD_SHOW_BTN");
  EXPECT_STREQ(card->GetButtonName().c_str(), "PCBTN_second");
  pagetest::Act(*page, "GAMERCARD_SET_BTN_NAME");
  EXPECT_STREQ(card->GetButtonName().c_str(), "") << "an argument without text empties it";
  EXPECT_TRUE(sink.labels.empty());
}

// ---------------------------------------------------------------------------------------------------
// The overlay

class FakeLobbyAccess : public Screens::IOnlineLobbyAccess {
 public:
  const Screens::OnlineLobbyConfiguration* GetLobbyConfiguration(CMacroController*) override { return &config; }
  Screens::OnlineLobbyConfiguration config;
};

// The types matter as much as the names: the tests read the queue fields as int and the timer
// fields as unsigned to match.
constexpr const char* kOverlayView =
    "ConnectionQueue:[IsConnection:bool,PlayerName:text],QueueSize:int,QueueIndex:int,ShowTimer:bool,TimerValue:uint,"
    "TimerValueSeconds:uint,ShowPushToTalk:bool,MicImage:string,InRace:bool";

// Adds participants, a lobby configuration, a data view and a clock module to the join fixture.
// All of them are in place before OnEnter runs, and the page is opened here so that each test
// starts with a running overlay.
class OverlayTest : public JoinPagesTest {
 protected:
  void SetUp() override {
    JoinPagesTest::SetUp();
    participants = std::make_unique<GameData::ParticipantsList>(16);
    // Done before any player is added: AddPlayer casts each participant's add-on to the online
    // type and relies on this call.
    participants->AttachOLParticipantInfoAddOns();
    lobby.config.m_pParticipants = participants.get();
    Screens::SetOnlineLobbyAccess(&lobby);
    view = views.Add(OnlineOverlayController::kDataView, kOverlayView);
    ASSERT_NE(view, nullptr);
    macro.AddModule(&clocks);
    page = pagetest::MakePage("OnlineOverlayController", &macro, &sink);
    ASSERT_NE(page, nullptr);
    overlay = static_cast<OnlineOverlayController*>(page.get());
    page->OnEnter();
  }
  void TearDown() override {
    // The page goes first, while the module, the lobby access and the manager it may use still
    // exist. The overlay pointer is invalid from here on.
    page.reset();
    macro.RemoveModule(&clocks);
    Screens::SetOnlineLobbyAccess(nullptr);
    JoinPagesTest::TearDown();
  }
  // The id serves both as participant id and as record key. The overlay's callbacks pass only an
  // id, so the name they show has to come from this record.
  void AddPlayer(KIV::uint64 id, const char16_t* name) {
    GameData::Participant* participant = participants->AddParticipant(ParticipantId(id));
    ONLINE::PlayerData record;
    record.Key = id;
    record.Name = name;
    // The lookup asks for the base type, and the cast is unchecked.
    auto* info = static_cast<GameData::OLParticipantInfoAddOn*>(participant->FindAddOn<GameData::BaseParticipantInfoAddOn>());
    info->SetPlayerData(ONLINE::MakePlayerData(record));
  }
  // Reads a path such as ConnectionQueue/10/PlayerName. A missing text gives an empty string, so
  // the comparison fails instead of the test crashing.
  std::u16string NameAt(int entry) const {
    const TextLib::TextEntry text = pagetest::ValueAt<TextLib::TextEntry>(view, ("ConnectionQueue/" + std::to_string(entry) + "/PlayerName").c_str());
    const char16_t* shown = text.GetText(nullptr);
    return shown != nullptr ? shown : u"";
  }

  pagetest::DataViews views;
  Widgets::DataView::IModel* view = nullptr;
  std::unique_ptr<GameData::ParticipantsList> participants;
  FakeLobbyAccess lobby;
  ONLINE::TimerClockModule clocks{nullptr, false};
  pagetest::PagePtr page;
  OnlineOverlayController* overlay = nullptr;
};

TEST_F(OverlayTest, JoinsAndLeavesQueueUpToTwelveNoticesInARing) {
  EXPECT_EQ(pagetest::RowsOf(view, "ConnectionQueue"), 12u);
  AddPlayer(0x51, u"Ana");
  AddPlayer(0x52, u"Ben");
  // Starting at slot 10 of 12 brings the wrap early: the first two notices take slots 10 and 11,
  // and the third goes to slot 0.
  Screens::SetValue(view, "QueueIndex", 10);
  overlay->OnPlayerJoined(0x51);
  overlay->OnPlayerLeft(0x52);
  overlay->OnPlayerJoined(0x99);  // not among the participants: no notice
  EXPECT_EQ(pagetest::ValueAt<int>(view, "QueueSize"), 2);
  EXPECT_EQ(NameAt(10), u"Ana");
  EXPECT_TRUE(pagetest::ValueAt<bool>(view, "ConnectionQueue/10/IsConnection"));
  EXPECT_EQ(NameAt(11), u"Ben");
  EXPECT_FALSE(pagetest::ValueAt<bool>(view, "ConnectionQueue/11/IsConnection"));
  // Ten more notices on top of two fill the ring exactly, in slots 0 to 9.
  for (int i = 0; i < 10; ++i) overlay->OnPlayerJoined(0x51);
  EXPECT_EQ(pagetest::ValueAt<int>(view, "QueueSize"), 12);
  EXPECT_EQ(NameAt(0), u"Ana") << "the ring goes on at its start";
  overlay->OnPlayerLeft(0x52);
  EXPECT_EQ(pagetest::ValueAt<int>(view, "QueueSize"), 12) << "a full ring drops the notice";
  EXPECT_EQ(NameAt(10), u"Ana");
  // The movie shows one: room for the next.
  Screens::SetValue(view, "QueueSize", 11);
  // The next free slot is start plus size, modulo 12: 11 + 11 = 22, which gives slot 10. Its old
  // "Ana" is replaced by "Ben".
  Screens::SetValue(view, "QueueIndex", 11);
  overlay->OnPlayerLeft(0x52);
  EXPECT_EQ(pagetest::ValueAt<int>(view, "QueueSize"), 12);
  EXPECT_EQ(NameAt(10), u"Ben");
}

// Seconds are rounded up, as (ms + 999) / 1000 in whole numbers: 1 and 999 give 1, 2000 gives 2,
// and 2001 gives 3. The countdown so reaches 0 only when no time is left.
TEST_F(OverlayTest, TheCountdownShowsAStartedSecondAsAWholeOne) {
  SynchronizableTimerClock clock(CObjectId("OverlayTestClock"));
  // A local object that the module knows by address, so it is removed again at the end of the
  // test, before it goes out of scope.
  clocks.AddLocalClock(&clock);
  struct Case {
    KIV::uint32 milliseconds;
    KIV::uint32 seconds;
  };
  for (const Case& c : {Case{1, 1}, Case{2000, 2}, Case{2001, 3}, Case{999, 1}}) {
    // One clock serves all cases. With nothing elapsed, the time left equals the duration, which
    // is why TimerValue can be compared exactly.
    clock.SetElapsed(0);
    clock.SetDuration(c.milliseconds);
    clock.SetRunning(true);
    page->Update(1.0f / 60.0f);
    EXPECT_TRUE(pagetest::ValueAt<bool>(view, "ShowTimer")) << c.milliseconds;
    EXPECT_EQ(pagetest::ValueAt<unsigned>(view, "TimerValue"), c.milliseconds);
    EXPECT_EQ(pagetest::ValueAt<unsigned>(view, "TimerValueSeconds"), c.seconds) << c.milliseconds;
  }
  // Only the running flag changes here, so it alone decides that the timer is hidden.
  clock.SetRunning(false);
  page->Update(1.0f / 60.0f);
  EXPECT_FALSE(pagetest::ValueAt<bool>(view, "ShowTimer"));
  clocks.RemoveLocalClock(&clock);
}

// Goes through the talk states in order: without a voice channel the state is kNoVoice even with
// the input override set, and with a channel but no session it is kIdle. The microphone stays
// hidden in both.
TEST_F(OverlayTest, NoVoiceChannelShowsNoMicrophone) {
  overlay->SetTalkInputOverride(64);
  page->Update(1.0f / 60.0f);
  EXPECT_EQ(overlay->GetTalkState(), OnlineOverlayController::kNoVoice);
  EXPECT_FALSE(pagetest::ValueAt<bool>(view, "ShowPushToTalk"));
  // The fake access still returns a null session, so this switch is the only thing that changes
  // between the two updates.
  matchMaker->voice = true;
  page->Update(1.0f / 60.0f);
  EXPECT_EQ(overlay->GetTalkState(), OnlineOverlayController::kIdle) << "a voice channel but no session: idle";
  EXPECT_FALSE(overlay->IsTalking());
  EXPECT_FALSE(pagetest::ValueAt<bool>(view, "ShowPushToTalk"));
  overlay->SetInRace(true);
  // No Update comes between the call and this check, so SetInRace has to write to the view itself.
  EXPECT_TRUE(pagetest::ValueAt<bool>(view, "InRace"));
}

}  // namespace online_friends_overlay_tests
