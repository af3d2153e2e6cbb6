// The dynamic wrapper in a small movie: its clips go to the widgets its name map names (its own
// children first, then its parent's), which keep them; unmapped clips bind by their own names.
#include <gtest/gtest.h>

#include "genericlib/properties/PropertiesRegister.h"
#include "movieplayer/tests/PlayTestSupport.h"
#include "widgets/controls/ControlProperties.h"
#include "widgets/dialogs/DynamicWrapper.h"

namespace dynamic_wrapper_tests {

using namespace Widgets;

const char* const kWrapperMovie = R"(movie 0 0 1280 720 fps 30
shape 1 0 0 8 8
  fill solid FFFFFFFF
  style move 0 0 fill0 1
  edge 8 0
  edge 0 8
  edge -8 0
  edge 0 -8
end
sprite 2
place 1 1 name "IMG_a"
place 2 1 name "IMG_b" at 10 0
place 3 1 name "IMG_plain" at 20 0
place 4 1 name "IMG_lost" at 30 0
show
endsprite
place 1 2 name "wrap" at 100 100
show
do stop
show
)";

class WrapperView : public CZL_ZView {
 public:
  WrapperView(CZL_ZFlashFile* file, FastWidget* widget) : CZL_ZView(file), m_widget(widget) {}
  bool BindPlacedObj(CZL_ZPlacedObj* object) override {
    if (m_widget->GetPlacedObject() == nullptr && m_widget->LinkPlacedObj(object)) return true;
    return CZL_ZView::BindPlacedObj(object);
  }

 private:
  FastWidget* m_widget;
};

class DynamicWrapperTest : public movietest::PlayTest {};

TEST_F(DynamicWrapperTest, MappedClipsGoToTheNamedWidgetsWhichKeepThem) {
  m_withView = false;
  Widget panel("panel", nullptr);
  auto* wrapper = new DynamicWrapper("wrap", nullptr);
  auto* sibling = new Widget("Sibling", nullptr);
  ASSERT_TRUE(panel.AddChild(wrapper));
  ASSERT_TRUE(panel.AddChild(sibling));
  auto* icon = new Widget("Icon", nullptr);
  auto* plain = new Widget("IMG_plain", nullptr);
  ASSERT_TRUE(wrapper->AddChild(icon));
  ASSERT_TRUE(wrapper->AddChild(plain));

  // Set as the page descriptors set it; one entry is not a pair, and a later pair replaces.
  CPropertiesRegister keys;
  RegisterControlProperties(keys);
  const CObjectId c = DynamicWrapperClassId().GetId();
  FastWidget* root = wrapper;
  const CObjectId key("WrapperPlacedObjToInterface");
  for (const char* text : {"IMG_a,Plain", "IMG_a,Icon", "IMG_b,Sibling", "IMG_lost,Nobody", "IMG_alone"}) {
    EXPECT_TRUE(keys.SetProperty(c, root, key, text)) << text;
  }
  EXPECT_STREQ(wrapper->FindMappedName("IMG_a"), "Icon");
  EXPECT_EQ(wrapper->FindMappedName("IMG_alone"), nullptr);

  CZL_ZFlashFile* file = Open(kWrapperMovie, "Menu/Wrapper.kzf");
  ASSERT_NE(file, nullptr);
  file->SetView(new WrapperView(file, wrapper));
  ASSERT_TRUE(file->Update(0.0f));
  ASSERT_NE(wrapper->GetPlacedObject(), nullptr);
  ASSERT_NE(icon->GetPlacedObject(), nullptr);
  EXPECT_STREQ(icon->GetPlacedObject()->GetName(), "IMG_a");
  ASSERT_NE(sibling->GetPlacedObject(), nullptr);
  EXPECT_STREQ(sibling->GetPlacedObject()->GetName(), "IMG_b");
  ASSERT_NE(plain->GetPlacedObject(), nullptr);  // not mapped: bound by its own name
  // A mapped widget refuses a later offer, even of a clip of its own name.
  EXPECT_FALSE(icon->LinkPlacedObj(plain->GetPlacedObject()));
  EXPECT_STREQ(icon->GetPlacedObject()->GetName(), "IMG_a");
}

}  // namespace dynamic_wrapper_tests
