#pragma once
// Set-ups of the tests that play movies: a view and a host standing for the pad navigation that
// record what the movie tells them, and movies opened from descriptions in a temporary folder.
#include <memory>
#include <string>
#include <vector>

#include "MovieTestSupport.h"
#include "movieplayer/actions/ZL_ZAction.h"
#include "movieplayer/characters/ZL_ZSprite.h"
#include "movieplayer/display/ZL_ZDisplayList.h"
#include "movieplayer/display/ZL_ZPlacedObj.h"
#include "movieplayer/parser/IZL_ZMovieHost.h"
#include "movieplayer/parser/ZL_ZBinParser.h"
#include "movieplayer/parser/ZL_ZFlashFile.h"
#include "movieplayer/views/ZL_ZView.h"

namespace movietest {

// A view that records the labels it hears and then does what every view does with them.
class RecordingView : public CZL_ZView {
 public:
  explicit RecordingView(CZL_ZFlashFile* file) : CZL_ZView(file) {}
  void OnFrameLabel(const char* label) override {
    labels.emplace_back(label);
    CZL_ZView::OnFrameLabel(label);
  }
  std::vector<std::string> labels;
};

class RecordingHost : public IZL_ZMovieHost {
 public:
  void SetNavigationDisabled(bool disabled) override { navigation.push_back(disabled ? "off" : "on"); }
  void OnActionRun(const CZL_ZAction& action) override {
    actions.emplace_back(action.GetKindName());
    if (auto* go = dynamic_cast<const CZL_ZActionGoToLabel*>(&action)) gotoLabels.emplace_back(go->GetLabel());
  }

  std::vector<std::string> navigation;
  std::vector<std::string> actions;
  std::vector<std::string> gotoLabels;
};

class PlayTest : public MovieFolderTest {
 public:
  // The movie compiled from the description and opened, with the test's host and (unless
  // m_withView is false) a recording view of navigation number m_navigationNumber; null on failure.
  CZL_ZFlashFile* Open(const std::string& description, const char* name = "Menu/Play.kzf") {
    if (!MakeMovie(name, description)) return nullptr;
    m_files.push_back(std::make_unique<CZL_ZFlashFile>(m_player, m_player->TakeFileNumber()));
    CZL_ZFlashFile* file = m_files.back().get();
    file->SetHost(&m_host);
    m_view = nullptr;
    if (!file->Open(name)) return nullptr;
    if (m_withView) {
      m_view = new RecordingView(file);
      m_view->SetNavigationNumber(m_navigationNumber);
      file->SetView(m_view);
    }
    return file;
  }
  // The labels the last movie's view heard.
  const std::vector<std::string>& Labels() const {
    static const std::vector<std::string> kNone;
    return m_view != nullptr ? m_view->labels : kNone;
  }
  void TearDown() override {
    m_files.clear();
    MovieFolderTest::TearDown();
  }
  static CZL_ZPlacedObj* Find(CZL_ZFlashFile* file, const char* name) { return file->GetDisplayList()->FindByName(name); }
  static CZL_ZPlacedObj* RootAt(CZL_ZFlashFile* file, int depth) {
    for (CZL_ZPlacedObj* o = file->GetDisplayList()->GetFirstRoot(); o != nullptr; o = o->GetNextSibling()) {
      if (o->GetOwnDepth() == depth) return o;
    }
    return nullptr;
  }
  static CZL_ZPlacedObj* ChildAt(CZL_ZPlacedObj* parent, int depth) {
    for (CZL_ZPlacedObj* o = parent->GetFirstChild(); o != nullptr; o = o->GetNextSibling()) {
      if (o->GetOwnDepth() == depth) return o;
    }
    return nullptr;
  }

  RecordingHost m_host;
  RecordingView* m_view = nullptr;
  bool m_withView = true;
  int m_navigationNumber = -1;
  std::vector<std::unique_ptr<CZL_ZFlashFile>> m_files;
};

}  // namespace movietest
