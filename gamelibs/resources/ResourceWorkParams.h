#pragma once
// ResourceManagement::ResourceWorkParams: the parameters of a resource creation on the worker
// thread: which resource, of which described type, with which request parameter.
#include "gamelibs/resources/ResourceParam.h"
#include "genericlib/CObjectId.h"

namespace ResourceManagement {

struct ResourceWorkParams {
  CObjectId resourceId;
  CObjectId typeId;  // the resource description's identifier
  ResourceParam param;
};

}  // namespace ResourceManagement
