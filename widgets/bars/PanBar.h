#pragma once
// PanBar: four different pictures picked at random from its list of image names, shown on
// "IMG_pan1" to "IMG_pan4" at every refresh.
#include <string>
#include <vector>

#include "widgets/plugins/Plugin.h"

class CPropertiesRegister;

namespace Widgets {

class Bitmap;

class PanBar : public Plugin {
 public:
  static constexpr int kPictureCount = 4;
  // The names kept; later ones are dropped.
  static constexpr size_t kMaxImages = 20;
  static constexpr size_t kMaxNameLength = 31;

  PanBar(const char* name, View* ownerView);
  ~PanBar() override;

  static const ClassID& StaticClassId();
  const ClassID& GetClassID() const override { return StaticClassId(); }

  // Picks the pictures from the performance counter's time.
  void Refresh() override;
  // The picking itself: with fewer than four names they are shown in their order.
  void AssignPictures(KIV::uint32 seed);

  // "PanImages": one name per occurrence of the key.
  void AddPanImage(const KIV::TString<char>& name);
  size_t GetPanImageCount() const { return m_names.size(); }
  Bitmap* GetPicture(int i) const { return i >= 0 && i < kPictureCount ? m_pictures[i] : nullptr; }
  static void RegisterProperties(CPropertiesRegister& r);

 private:
  Bitmap* m_pictures[kPictureCount] = {};
  std::vector<std::string> m_names;
};

const ClassID& PanBarClassId();

}  // namespace Widgets
