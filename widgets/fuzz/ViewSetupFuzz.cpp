// A screen set up from any bytes: descriptor keys of a view with any value texts, and its named
// actions with parameter lists of any length and variant types, applied to a view over the sample
// main-menu movie, which then plays a few frames and is closed. Nothing may crash, hang or read past
// a short list. Input: records, each a selector byte, then either a text up to '\n' (a key) or a
// parameter count and that many typed parameters (an action).
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "genericlib/files/FileLayer.h"
#include "genericlib/files/MixerFileSystem.h"
#include "genericlib/properties/PropertiesRegister.h"
#include "movieplayer/parser/ZL_ZFlashFile.h"
#include "movieplayer/player/ZL_ZPlayer.h"
#include "widgets/views/View.h"
#include "widgets/views/ViewActions.h"

namespace {

const char* const kKeys[] = {
    "ChangeColorOfPalette", "Assign3DTexture", "UseFastRendering", "EnableFocusOnThisView", "EnableNavigationRecursive",
    "EnableSetOfLogicalFocusWhenInactive", "EnableNewHierarchicalChildRegistration",
    "EnableStrictHierarchicalChildRegistration", "EnableAutomaticEnter", "IsModalView", "FlashFile", "LayerType",
    "LayerPosition", "BackgroundVisible", "NavigationEnabled", "Visible", "DisableAutomaticNavigation", "TextureLibrary",
    "TextureLibrarySet", "Texture", "TextureSet", "ExpectedTransitions", "NavigationInputBind", "NavMngCanResetFocus",
    "Is3D", "RecursiveIs3D", "3DPosition", "3DXAxis", "3DYAxis", "3DWorldWrapper", "Position3D", "XAxis3D", "YAxis3D",
    "WorldWrapper3D", "Position", "Scale", "DataView", "SkinningEnabled", "EventNotification", "ExitAnimation",
    "EnterAnimation", "Circular", "EnablePad", "DisablePad"};
constexpr int kKeyCount = static_cast<int>(sizeof kKeys / sizeof kKeys[0]);

std::vector<char> g_movie;
CPropertiesRegister* g_register = nullptr;

class Reader {
 public:
  Reader(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}
  bool AtEnd() const { return m_pos >= m_size; }
  uint8_t Byte() { return m_pos < m_size ? m_data[m_pos++] : 0; }
  int32_t Int() {
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v |= static_cast<uint32_t>(Byte()) << (8 * i);
    return static_cast<int32_t>(v);
  }
  std::string Line() {
    std::string text;
    while (m_pos < m_size && m_data[m_pos] != '\n' && text.size() < 600) text.push_back(static_cast<char>(m_data[m_pos++]));
    if (m_pos < m_size) ++m_pos;
    return text;
  }

 private:
  const uint8_t* m_data;
  size_t m_size;
  size_t m_pos = 0;
};

KIV::GVariant Parameter(Reader& in) {
  KIV::GVariant v;
  switch (in.Byte() % 7) {
    case 0: v.SetBool((in.Byte() & 1) != 0); break;
    case 1: v.SetInt(in.Int()); break;
    case 2: v.SetUInt(static_cast<KIV::uint32>(in.Int())); break;
    case 3: v.SetReal(static_cast<float>(in.Int()) / 256.0f); break;
    case 4: v.SetString(in.Line().c_str()); break;
    case 5: v.SetId(CObjectId(in.Line().c_str())); break;
    default: break;  // empty
  }
  return v;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  CMixerFileSystem::Create();
  SetDefaultFileDevice(kFileDeviceFolders);
  std::ifstream movie(ZEPH_VIEW_FUZZ_MOVIE, std::ios::binary);
  g_movie.assign(std::istreambuf_iterator<char>(movie), std::istreambuf_iterator<char>());
  g_register = new CPropertiesRegister();
  Widgets::View::RegisterProperties(*g_register);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 8192) return 0;
  if (g_register == nullptr) LLVMFuzzerInitialize(nullptr, nullptr);
  static CZL_ZPlayer player(nullptr);
  auto* file = new CZL_ZFlashFile(&player, player.TakeFileNumber());
  if (g_movie.empty() || !file->OpenFromMemory("Menu\\MainMenu.kzf", g_movie.data(), g_movie.size())) {
    delete file;
    return 0;
  }
  auto* view = new Widgets::View(file, "MainMenu", nullptr);
  view->SetPlayer(&player);
  file->SetView(view);
  Reader in(data, size);
  for (int record = 0; record < 64 && !in.AtEnd(); ++record) {
    const uint8_t selector = in.Byte();
    if ((selector & 0x80) == 0) {
      const std::string text = in.Line();
      g_register->SetProperty(Widgets::ViewClassId().GetId(), view, CObjectId(kKeys[selector % kKeyCount]), text.c_str());
    } else {
      Widgets::View::Parameters parameters;
      const int count = in.Byte() % 5;
      for (int i = 0; i < count; ++i) parameters.PushBack(Parameter(in));
      view->InvokeAction(Widgets::ViewActionName(static_cast<Widgets::ViewAction>(selector % Widgets::kViewActionCount)),
                         parameters);
    }
    if ((record & 7) == 7) file->Update(1.0f / 60.0f);
  }
  for (int i = 0; i < 4; ++i) file->Update(1.0f / 60.0f);
  delete file;
  return 0;
}
