#pragma once
// What the page factory asks of the screen layers, which are built on top of the pages.
//
// The layer manager installs its side here when it comes to exist. With nothing installed a page's
// "DataView" binds nothing (the page shows no data), so pages can be built headless.
#include "genericlib/CObjectId.h"

namespace Widgets::DataView {
class IModel;
}

namespace Widgets::Descriptors {

class IPageLayerAccess {
 public:
  virtual ~IPageLayerAccess() = default;
  // The data view the layers share under (data view id, key), made on first use from the page
  // factory's data view of that id and kept by the layers; null when none can be made.
  virtual DataView::IModel* AcquireSharedDataView(const CObjectId& dataViewId, const CObjectId& key) = 0;
};

// The installed layer side, or null (no layers).
IPageLayerAccess* GetPageLayerAccess();
void SetPageLayerAccess(IPageLayerAccess* access);

}  // namespace Widgets::Descriptors
