// The shipped track-vote pages on their own movie in the real movie player: the page's counter,
// once started, ticks its highlight on until the page stops it, and the winner's flash ends the
// vote, so a vote shown to its winner lets the lobby go on.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "movieplayer/parser/ZL_ZFlashFile.h"
#include "movieplayer/tests/PlayTestSupport.h"
#include "widgets/descriptors/PageFactory.h"
#include "widgets/descriptors/WidgetClasses.h"
#include "widgets/views/View.h"
#include "xmllib/ZL_XmlDoc.h"

namespace voting_page_movie_tests {

using Widgets::Descriptors::CPageFactory;

// Reads a file kept beside the sample data folder, the path being relative to that folder's
// parent. A file that can't be opened gives an empty string, not an error here.
std::string Shipped(const std::string& path) {
  std::ifstream in(std::string(ZEPH_SAMPLE_DATA) + "/../" + path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Makes a data view the first time its id is asked for and hands the same one out afterwards, so
// whoever asks for an id shares one model. The models stay owned here; callers get a bare pointer.
class VoteDataViews : public Widgets::Descriptors::IPageLayerAccess {
 public:
  Widgets::DataView::IModel* AcquireSharedDataView(const CObjectId& id, const CObjectId&) override {
    std::unique_ptr<Widgets::DataView::IModel>& model = m_models[id.ToUInt64()];
    if (model == nullptr) model.reset(CPageFactory::GetInstance()->CreateDataViewById(id));
    return model.get();
  }

 private:
  std::map<KIV::uint64, std::unique_ptr<Widgets::DataView::IModel>> m_models;
};

// The vote page's controller: the actions the view hands it.
class VoteActions : public IActionController {
 public:
  // The action is recorded before the callback runs, so the callback already finds it counted. Its
  // argument refers into the list and holds only until another action is recorded.
  bool OnAction(const ActionName& action, const KIV::GVariant&, const CObjectId&) override {
    heard.emplace_back(action.c_str());
    if (onAction) onAction(heard.back());
    return true;
  }
  // Left out of the list, so the counts cover only what arrives through OnAction.
  void OnBehaviourAction(const ActionName&, const KIV::GVariant&, const CObjectId&) override {}
  int Count(const char* action) const {
    int n = 0;
    for (const std::string& a : heard) n += a == action ? 1 : 0;
    return n;
  }
  std::vector<std::string> heard;
  std::function<void(const std::string&)> onAction;
};

class VotingPageMovieTest : public movietest::PlayTest {
 protected:
  void SetUp() override {
    PlayTest::SetUp();
    CZL_XmlMng::GetInstance()->SetOptions(CZL_AbsXmlMng::kOptionParseText);
    ASSERT_TRUE(MakeMovie("Menu/OnlinePage.kzf", Shipped("Menu/OnlinePage.kzf.txt")));
    // Both streams are temporaries, closed at the end of their statement, so the text is on disk
    // before LoadDescriptorList reads it. The list names its descriptor by bare file name, hence
    // the same folder.
    std::ofstream("OnlinePages.xml") << Shipped("Data/UI/OnlinePages.xml");
    std::ofstream("list.xml") << "<List><Descriptor file=\"OnlinePages.xml\"/></List>";
    Widgets::RegisterWidgetClasses();
    m_factory = CPageFactory::GetInstance();
    ASSERT_NE(m_factory, nullptr);
    m_factory->SetPlayer(m_player);
    // Kept for TearDown to put back, as m_layers dies with the fixture and must not stay installed
    // after it.
    m_previousLayers = Widgets::Descriptors::GetPageLayerAccess();
    Widgets::Descriptors::SetPageLayerAccess(&m_layers);
    ASSERT_TRUE(m_factory->LoadDescriptorList("list.xml"));
  }
  // The controller is detached before the last frames run, so nothing the closing movie sends
  // reaches m_actions.
  void TearDown() override {
    if (m_view != nullptr) {
      m_view->SetController(nullptr);
      if (m_view->GetFlashFile() != nullptr) m_player->CloseFlashFile(m_view->GetFlashFile()->GetFileNumber());
    }
    Frames(3);
    if (m_factory != nullptr) m_factory->SetPlayer(nullptr);
    Widgets::Descriptors::SetPageLayerAccess(m_previousLayers);
    PlayTest::TearDown();
  }
  // The page runs ten frames before it gets its controller, so actions from its opening are not
  // heard. False means no such page, or one that is not a View.
  bool Open(const char* page) {
    m_view = dynamic_cast<Widgets::View*>(m_factory->CreateViewByName(page));
    if (m_view == nullptr) return false;
    Frames(10);
    m_view->SetController(&m_actions);
    return true;
  }
  // Steps of a fixed 1/60 s, so 60 frames are one second of movie time whatever the machine's
  // speed.
  void Frames(int n) {
    for (int i = 0; i < n; ++i) m_player->Update(1.0f / 60.0f);
  }
  void Behaviour(const char* action) {
    Widgets::View::Parameters parameters;
    KIV::GVariant name;
    name.SetString(action);
    parameters.PushBack(name);
    m_view->InvokeAction("SendBehaviourAction", parameters);
  }

  CPageFactory* m_factory = nullptr;
  Widgets::Descriptors::IPageLayerAccess* m_previousLayers = nullptr;
  VoteDataViews m_layers;
  VoteActions m_actions;
  // Null while no page is open; TearDown then has nothing to close.
  Widgets::View* m_view = nullptr;
};

TEST_F(VotingPageMovieTest, TheCounterTicksUntilStoppedAndTheWinnersFlashEndsTheVote) {
  for (const char* page : {"OnlineTrackVotingPage", "OnlineTrackDrawPage"}) {
    SCOPED_TRACE(page);
    ASSERT_TRUE(Open(page));
    Frames(60);
    EXPECT_TRUE(m_actions.heard.empty()) << "nothing ticks before the page starts its counter";
    Behaviour("START_COUNTER");
    Frames(60);
    const int ticks = m_actions.Count("TICK");
    EXPECT_GE(ticks, 4) << "a second of the counter";
    Behaviour("STOP_COUNTER");
    Behaviour("START_ANIMATION");
    Frames(10);
    // One late tick is allowed: after 5 ticks this may be 5 or 6, but that number must then hold
    // for the next 120 frames.
    const int stopped = m_actions.Count("TICK");
    EXPECT_LE(stopped - ticks, 1) << "the counter stops";
    EXPECT_EQ(m_actions.Count("WINNER_END"), 0) << "the winner's flash shows first";
    Frames(120);
    EXPECT_EQ(m_actions.Count("TICK"), stopped);
    EXPECT_EQ(m_actions.Count("WINNER_END"), 1) << "the flash ends the vote once";
    // Both pages share one fixture, so each pass cleans up: the next one expects an empty list,
    // and a null view keeps TearDown from closing this page again.
    m_view->SetController(nullptr);
    m_player->CloseFlashFile(m_view->GetFlashFile()->GetFileNumber());
    m_view = nullptr;
    m_actions.heard.clear();
    Frames(3);
  }
}

// The page answers its counter's tick as it comes: the tick that passes the highlight's target stops
// the counter and starts the winner's flash from within the tick, and the flash still ends the vote.
TEST_F(VotingPageMovieTest, ATickThatStopsTheCounterFromWithinItselfStillEndsTheVote) {
  for (const char* page : {"OnlineTrackVotingPage", "OnlineTrackDrawPage"}) {
    SCOPED_TRACE(page);
    ASSERT_TRUE(Open(page));
    int ticks = 0;
    m_actions.onAction = [&](const std::string& action) {
      // Only a TICK raises the number, and only the fourth stops the counter. A fifth would make
      // it 5, stop nothing more and fail the check below.
      if (action == "TICK" && ++ticks == 4) {
        Behaviour("STOP_COUNTER");
        Behaviour("START_ANIMATION");
      }
    };
    Behaviour("START_COUNTER");
    Frames(240);
    EXPECT_EQ(ticks, 4) << "no tick after the one that stopped the counter";
    EXPECT_EQ(m_actions.Count("WINNER_END"), 1) << "the flash ends the vote once";
    // The callback holds a reference to this pass's tick number, so it must go before that does.
    m_actions.onAction = nullptr;
    m_view->SetController(nullptr);
    m_player->CloseFlashFile(m_view->GetFlashFile()->GetFileNumber());
    m_view = nullptr;
    m_actions.heard.clear();
    Frames(3);
  }
}

}  // namespace voting_page_movie_tests
