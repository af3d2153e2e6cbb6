// The race highlights page: a new highlight seen from an on-board camera names the rider of its bike
// and asks for the on-board overlay; the spline-attached camera and frames without a new highlight
// change nothing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "db/records/RiderRecords.h"
#include "flow/macro/MacroController.h"
#include "gamedata/common/PilotLookups.h"
#include "gamedata/tests/SampleDbTest.h"
#include "gamelib/play/HighlightEvent.h"
#include "modules/ModuleInterfaces.h"
#include "screens/results/HighlightsController.h"
#include "screens/tests/PageTestSupport.h"
#include "vehicle/ZL_BaseVehicle.h"

namespace {

class QueuedHighlights : public IHighlightsModule {
 public:
  const ClassID& GetClassID() const override {
    static const ClassID id("QueuedHighlights", &IHighlightsModule::s_ClassID);
    return id;
  }
  bool PlayHighlights(float) override { return true; }
  bool PauseHighlights() override { return true; }
  bool HasNewHighlight() const override { return !queue.empty(); }
  // The front entry is copied into a member before it is erased, because a pointer into the vector
  // would not survive the erase. The returned pointer therefore stays good until the next take
  // overwrites the copy. An empty queue gives null.
  const HighlightEvent* TakeCurrentHighlight() override {
    if (queue.empty()) return nullptr;
    current = queue.front();
    queue.erase(queue.begin());
    return &current;
  }
  bool IsReady() const override { return true; }
  std::vector<HighlightEvent> queue;
  HighlightEvent current;
};

// Participant "P2" rides the sample's second rider.
class OneRiderParticipants : public IParticipantsModule {
 public:
  const ClassID& GetClassID() const override {
    static const ClassID id("OneRiderParticipants", &IParticipantsModule::s_ClassID);
    return id;
  }
  void SetParticipantsList(GameData::ParticipantsList*) override {}
  GameData::Participant* GetParticipant(int) override { return nullptr; }
  GameData::Participant* FindParticipant(const ParticipantId&) override { return nullptr; }
  int GetParticipantCount() override { return 1; }
  // Only "P2" is known. Any other participant gets an id made from an empty string, which is how
  // the tests get a bike whose rider can't be found.
  CObjectId GetRiderId(const ParticipantId& id) override {
    return id.GetId() == CObjectId("P2") ? CObjectId("PIL_02") : CObjectId("");
  }
  bool IsHuman(const ParticipantId&) override { return false; }
  bool IsLocal(const ParticipantId&) override { return false; }
  bool IsRemote(const ParticipantId&) override { return false; }
};

class TwoBikeRace : public IHighlightsRace {
 public:
  TwoBikeRace() {
    bikes[0].ParticipantId = ParticipantId(CObjectId("P1"));
    bikes[1].ParticipantId = ParticipantId(CObjectId("P2"));
  }
  // An index outside 0 and 1 gives null, so a highlight can name a bike that isn't in the race.
  CZL_BaseVehicle* GetVehicle(int index) override { return index >= 0 && index < 2 ? &bikes[index] : nullptr; }
  bool IsOnBoardCameraPending() override { return onBoard; }
  CZL_BaseVehicle bikes[2];
  bool onBoard = true;
};

class BehaviourRecorder : public Widgets::IActionProvider {
 public:
  // The handler captures this object, so the recorder must stay where it is while a page can call
  // it. The fixture holds it as a member and the page is released before it.
  BehaviourRecorder() { RegisterActions(); }
  void RegisterActions() override {
    m_send.handler = [this](const Parameters& p) {
      // Only the first parameter, the name of the behaviour, is recorded. A call without
      // parameters leaves no trace.
      if (p.Count() > 0) sent.push_back(p[0].GetString().c_str());
    };
  }
  // Any other action gets an entry whose handler was never set, so the tests see nothing but the
  // behaviours that are sent.
  const ActionEntry& FindAction(const CObjectId& id) const override {
    return id == CObjectId("SendBehaviourAction") ? m_send : m_none;
  }
  std::vector<std::string> sent;

 private:
  ActionEntry m_send, m_none;
};

class HighlightsPageTest : public gdtest::SampleDbTest {
 protected:
  void SetUp() override {
    gdtest::SampleDbTest::SetUp();
    view = views.Add(HighlightsController::kDataView, "PlayerName:text");
    // The modules are in the macro controller before the page is made, and they are taken out
    // again only after the page has been released.
    macro.AddModule(&highlights);
    macro.AddModule(&participants);
    page = pagetest::MakePage("HighlightsController", &macro, &sink);
    ASSERT_NE(page, nullptr);
    static_cast<HighlightsController*>(page.get())->SetRace(&race);
    page->AddViewProvider(CObjectId("HighlightsPage"), &behaviours);
  }
  void TearDown() override {
    page.reset();
    macro.RemoveModule(&participants);
    macro.RemoveModule(&highlights);
    KIV::TSingleton<CFSMFactory>::DestroyInstance();
    gdtest::SampleDbTest::TearDown();
  }
  // Only the target vehicle is filled in. It is the index that the race is asked for, so 1 leads
  // to bike 1, participant "P2" and rider "PIL_02".
  void Queue(int vehicle) {
    HighlightEvent event;
    event.VehicleIndex_Target = vehicle;
    highlights.queue.push_back(event);
  }

  QueuedHighlights highlights;
  OneRiderParticipants participants;
  TwoBikeRace race;
  BehaviourRecorder behaviours;
  CMacroController macro{nullptr};
  pagetest::LabelSink sink;
  pagetest::DataViews views;
  Widgets::DataView::IModel* view = nullptr;
  pagetest::PagePtr page;
};

TEST_F(HighlightsPageTest, AnOnBoardHighlightNamesItsRiderAndTheSplineCameraDoesNot) {
  const DB::IPilot* rider = GameData::FindPilot(CObjectId("PIL_02"));
  ASSERT_NE(rider, nullptr);
  page->Update(0.016f);
  EXPECT_TRUE(behaviours.sent.empty()) << "no new highlight, nothing to do";

  // With the on-board camera off, the highlight is still removed from the queue. Were it left
  // there, it would be shown late, as soon as the camera changed.
  race.onBoard = false;
  Queue(1);
  page->Update(0.016f);
  EXPECT_TRUE(highlights.queue.empty()) << "the highlight is taken all the same";
  EXPECT_TRUE(behaviours.sent.empty());
  // Shows that the surname isn't in the view yet, so that finding it there after the second
  // highlight proves that this highlight wrote it.
  EXPECT_NE(pagetest::ValueAt<TextLib::TextEntry>(view, "PlayerName").GetKey(), rider->GetSurname().GetKey());

  race.onBoard = true;
  Queue(1);
  page->Update(0.016f);
  EXPECT_EQ(behaviours.sent, std::vector<std::string>{"HL_ON_BOARD"});
  EXPECT_EQ(pagetest::ValueAt<TextLib::TextEntry>(view, "PlayerName").GetKey(), rider->GetSurname().GetKey());
}

TEST_F(HighlightsPageTest, ABikeWithoutAKnownRiderOrNoBikeShowsNothing) {
  // The race starts with the on-board camera on, so the camera can't be the reason that nothing is
  // sent. One update is run for each of the two highlights.
  Queue(0);  // "P1" has no rider
  Queue(7);  // no such bike
  page->Update(0.016f);
  page->Update(0.016f);
  EXPECT_TRUE(highlights.queue.empty());
  EXPECT_TRUE(behaviours.sent.empty());
}

}  // namespace
