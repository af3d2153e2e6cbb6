#pragma once
// ResourceManagement::GraphicComponentResource: a resource holding a graphic component (the particle
// effects' component, the riders' and bikes' ones), destroyed with the resource.
#include "gamelibs/resources/Resource.h"

namespace ResourceManagement {

class GraphicComponentResource : public ResourceImpl<GCLib::GraphicComponentInterface> {
 public:
  using ResourceImpl::ResourceImpl;
};

}  // namespace ResourceManagement
