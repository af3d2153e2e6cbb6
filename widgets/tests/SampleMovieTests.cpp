// The controls' sample movie in the movie player: widgets bound to its clips by name follow a
// scripted data model over 120 frames, and the clips show what the widgets set.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>

#include "kiv/render/RenderDevice.h"
#include "movieplayer/characters/ZL_ZShape.h"
#include "movieplayer/tests/DrawTestSupport.h"
#include "movieplayer/texts/ZL_ZEditText.h"
#include "movieplayer/views/ZL_ZView.h"
#include "ui/fonts/FontManager.h"
#include "widgets/controls/Box.h"
#include "widgets/controls/Image.h"
#include "widgets/controls/Label.h"
#include "widgets/controls/Time.h"
#include "widgets/dataview/WrappedProperty.h"
#include "xmllib/ZL_XmlDoc.h"

namespace sample_movie_tests {

using namespace Widgets;

std::string ReadSample() {
  std::ifstream in(std::string(ZEPH_WIDGETS_TEST_DATA) + "/WidgetSample.kzf.txt");
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

std::string FontXml() {
  std::string chars;
  for (int c = 32; c < 127; ++c) {
    chars += "<char id=\"" + std::to_string(c) +
             "\" x=\"0\" y=\"0\" width=\"10\" height=\"20\" xoffset=\"0\" yoffset=\"0\" xadvance=\"10\" page=\"0\"/>";
  }
  return "<font><info face=\"Mono\" spacing=\"0,0\"/><common lineHeight=\"20\" pages=\"1\"/>"
         "<pages><page id=\"0\" file=\"Mono_0.png\"/></pages><chars>" + chars + "</chars></font>";
}

// Stands for the screen's view: the movie's named clips are offered to its widgets.
class WidgetsView : public CZL_ZView {
 public:
  WidgetsView(CZL_ZFlashFile* file, std::initializer_list<FastWidget*> widgets) : CZL_ZView(file), m_widgets(widgets) {}
  bool BindPlacedObj(CZL_ZPlacedObj* object) override {
    for (FastWidget* widget : m_widgets) {
      if (widget->GetPlacedObject() == nullptr && widget->LinkPlacedObj(object)) return true;
    }
    return CZL_ZView::BindPlacedObj(object);
  }

 private:
  std::vector<FastWidget*> m_widgets;
};

class SampleMovieTest : public movietest::DrawTest {
 public:
  void SetUp() override {
    DrawTest::SetUp();
    CZL_XmlMng::GetInstance()->SetOptions(CZL_AbsXmlMng::kOptionParseText);
    KIV::DdsInfo info;
    info.width = 256;
    info.height = 64;
    std::vector<KIV::uint8> bytes;
    KIV::WriteDds(info, bytes, 0);
    Write("Menu/Font/Mono_0.dds", std::string(bytes.begin(), bytes.end()));
    Write("Menu/Font/Mono.fnt", FontXml());
    UI::FontManager::GetInstance()->Clear();
    UI::FontManager::GetInstance()->SetEngineAndDefaultFont(nullptr, "", false);
  }
  void TearDown() override {
    DrawTest::TearDown();
    UI::FontManager::GetInstance()->Clear();
  }
};

std::u16string Shown(Label& label) {
  CZL_ZEditText* edit = label.GetEditText();
  if (edit == nullptr) return u"(no field)";
  const char16_t* text = edit->ResolveText(label.GetPlacedObject());
  return text != nullptr ? std::u16string(text) : std::u16string();
}

// The width of a clipped image's mesh as the movie's frames rebuilt it.
float GaugeWidth(const ClippedImage& gauge) {
  const ShapeMesh& mesh = gauge.GetMesh();
  if (mesh.GetVertexCount() == 0) return -1.0f;
  float x0 = mesh.GetPositions()[0], x1 = x0;
  for (KIV::uint32 v = 1; v < mesh.GetVertexCount(); ++v) {
    x0 = std::min(x0, mesh.GetPositions()[2 * v]);
    x1 = std::max(x1, mesh.GetPositions()[2 * v]);
  }
  return x1 - x0;
}

TEST_F(SampleMovieTest, WidgetsFollowTheirModelOver120Frames) {
  m_withView = false;
  Widget panel("panel", nullptr);
  Label label("lbl", nullptr);
  Time time("time", nullptr);
  Bitmap flag("flag", nullptr);
  Box box("box", nullptr);
  ClippedImage gauge("gauge", nullptr);
  gauge.SetStretchDirection("X");
  auto* on = new Widget("STATE_ON", nullptr);
  auto* off = new Widget("STATE_OFF", nullptr);
  ASSERT_TRUE(panel.AddChild(on));
  ASSERT_TRUE(panel.AddChild(off));
  // Set before the clips exist: applied when they bind.
  panel.SetScale(2.0f, 2.0f);
  panel.SetTint("200 200 200 255");
  panel.SetStatesAnimationEnable("false");

  CZL_ZFlashFile* file = Open(ReadSample(), "Menu/WidgetSample.kzf");
  ASSERT_NE(file, nullptr);
  auto* view = new WidgetsView(file, {&panel, &label, &time, &flag, &box, &gauge});
  file->SetView(view);
  ASSERT_TRUE(file->Update(0.0f));
  ASSERT_NE(panel.GetPlacedObject(), nullptr);
  ASSERT_NE(label.GetPlacedObject(), nullptr);
  ASSERT_NE(time.GetTimeLabel().GetPlacedObject(), nullptr);
  ASSERT_NE(flag.GetPlacedObject(), nullptr);
  ASSERT_NE(gauge.GetPlacedObject(), nullptr);
  ASSERT_NE(box.GetPart(Box::kCenter)->GetPlacedObject(), nullptr);
  ASSERT_NE(on->GetPlacedObject(), nullptr);
  ASSERT_NE(off->GetPlacedObject(), nullptr);
  // The label took the field's own text key.
  EXPECT_EQ(label.GetText().GetKey(), CObjectId("LBL_DEFAULT"));
  EXPECT_EQ(panel.GetPlacedObject()->GetExtraMatrix()->m[0][0], 2.0f);

  // The script: a lap counter, a race time and the flag of the leader.
  DataView::WrappedProperty<int> lap(0);
  DataView::WrappedProperty<float> raceTime(0.0f);
  ASSERT_TRUE(lap.AddBinder(dynamic_cast<IDataRequester*>(label.GetPropertyByName("Integer"))));
  const char* const flags[] = {"FlagRed", "FlagBlue"};
  int timeWrites = 0;
  for (int frame = 1; frame <= 120; ++frame) {
    if (frame % 30 == 0) {
      lap.SetValue(frame / 30);
      lap.Commit();
      gauge.SetPercentage(KIV::GVector2{static_cast<float>(frame / 30) / 4.0f, 1.0f});
      panel.SetState(frame % 60 == 0 ? "STATE_ON" : "STATE_OFF");
      flag.SetImageByName(flags[(frame / 30) % 2]);
      panel.SetFrameState(frame % 60 == 0 ? "Open" : "Closed");
    }
    raceTime.SetValue(static_cast<float>(frame) / 60.0f);
    if (time.SetTime(raceTime.GetValue())) ++timeWrites;
    file->Update(1.0f / 60.0f);
    file->GetDisplayList()->PostFramePlacedObjects();
    // The clip actions queued in one frame run in the next.
    if (frame == 91) {
      EXPECT_EQ(panel.GetPlacedObject()->GetPlayback()->currentFrame, 2) << "FRM_Closed";
    }
    if (frame == 92) {  // the movie steps every other update (30 fps)
      EXPECT_EQ(GaugeWidth(gauge), 7.5f) << "three laps of four";
    }
  }
  EXPECT_EQ(Shown(label), u"4");
  EXPECT_EQ(label.GetPlacedObject()->GetTextEntry(), &label.GetText());
  // 2.000 s: the time label's parameters carry the units shown.
  EXPECT_EQ(time.GetSeconds(), 2u);
  EXPECT_EQ(time.GetMilliseconds(), 0u);
  EXPECT_EQ(timeWrites, 120);
  EXPECT_EQ(time.GetTimeLabel().GetPlacedObject()->GetTextEntry(), &time.GetTimeLabel().GetText());
  EXPECT_FALSE(time.GetTimeLabel().GetText().GetParams().IsEmpty());
  EXPECT_EQ(flag.GetTextureId(), CObjectId("FlagRed"));
  EXPECT_EQ(GaugeWidth(gauge), 10.0f);
  EXPECT_STREQ(panel.GetState(), "STATE_ON");
  EXPECT_TRUE(on->GetPlacedObject()->IsOwnEnabled());
  EXPECT_FALSE(off->GetPlacedObject()->IsOwnEnabled());
  file->Update(1.0f / 60.0f);
  EXPECT_EQ(panel.GetPlacedObject()->GetPlayback()->currentFrame, 1) << "FRM_Open";
  panel.GetPlacedObject()->ComputeColorTransform();
  EXPECT_EQ(panel.GetPlacedObject()->GetEffectiveColorTransform().multRed, 200);
  // The movie goes first; the panel then deletes its state widgets with itself.
  m_files.clear();
}

}  // namespace sample_movie_tests
