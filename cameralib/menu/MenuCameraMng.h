#pragma once
// MenuCameraMng: the camera manager of the menus' 3D world. It shows one camera set whose record it
// owns (built by Setup, or filled from the menu's camera file by the world), and names the
// after-effect category its simple animated camera renders with.
#include "cameralib/AfxCategories.h"
#include "cameralib/CameraMng.h"
#include "cameralib/CameraSet.h"
#include "genericlib/CObjectId.h"

namespace cameralib {

class MenuCameraMng : public CZL_CameraMng {
 public:
  static constexpr const char* kName = "MenuCameraMng";

  MenuCameraMng();
  ~MenuCameraMng() override;

  // The default set: one simple animated camera (helmet and cockpit hidden, 45 degrees) with an
  // external-set behaviour of 2 s on the manager, made current and applied.
  void Setup();
  // The record the manager shows, made current and applied; the identifier of the manager's name
  // becomes the set and category identifier when it had no set yet.
  void TakeSet();
  // When the categories know the name and the camera shown is a simple animated camera, the camera's
  // record takes the name and the category's settings are bound to it. False otherwise.
  bool SetAfxCategory(const char* name);

  CZL_CameraSet::SZL_Params& GetSetParams() { return m_SetParams; }
  CZL_AfxCategoryMng& GetAfxCategories() { return m_Categories; }
  const CObjectId& GetCategoryId() const { return m_CategoryId; }
  const CObjectId& GetSetId() const { return m_SetId; }
  // The simple animated camera shown now, else the one shown next; null when it is another kind.
  CZL_Camera* GetShownSimpleAnimatedCamera() const;

 private:
  // Children and behaviours go before the record they were made from.
  void ClearSet();

  CZL_CameraSet::SZL_Params m_SetParams;
  CObjectId m_CategoryId{""};
  CObjectId m_SetId{""};
  CZL_AfxCategoryMng m_Categories;
  bool m_bFlag = false;
};

}  // namespace cameralib
