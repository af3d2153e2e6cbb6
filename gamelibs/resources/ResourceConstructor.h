#pragma once
// The constructor and destructor objects through which the graphic resource manager builds and tears
// down the resources of one command identifier: each forwards its call to one function written for
// one resource class.
#include "gamelibs/resources/Resource.h"
#include "gamelibs/resources/ResourceParam.h"

namespace ResourceManagement {

class GraphicResourceManagerBase;
class ResourceFiles;

namespace detail {

class ResourceCostructorBase {
 public:
  virtual ~ResourceCostructorBase() = default;
  // Builds the resource's content from its files and request parameter.
  virtual bool Call(GraphicResourceManagerBase* manager, Resource* resource, const ResourceFiles& files,
                    const ResourceParam& param) = 0;
};

template <class T, class F = bool (*)(GraphicResourceManagerBase*, T*, const ResourceFiles&, const ResourceParam&)>
class ResourceCostructor : public ResourceCostructorBase {
 public:
  explicit ResourceCostructor(F function) : m_function(function) {}
  // A resource of another class than T is refused (false), never handed over mistyped.
  bool Call(GraphicResourceManagerBase* manager, Resource* resource, const ResourceFiles& files,
            const ResourceParam& param) override {
    T* typed = dynamic_cast<T*>(resource);
    if (typed == nullptr || m_function == nullptr) return false;
    return m_function(manager, typed, files, param);
  }

 private:
  F m_function;
};

class ResourceDestructorBase {
 public:
  virtual ~ResourceDestructorBase() = default;
  virtual void Call(GraphicResourceManagerBase* manager, Resource* resource) = 0;
};

template <class T, class F = void (*)(GraphicResourceManagerBase*, T*)>
class ResourceDestructor : public ResourceDestructorBase {
 public:
  explicit ResourceDestructor(F function) : m_function(function) {}
  // Does nothing for a resource of another class than T.
  void Call(GraphicResourceManagerBase* manager, Resource* resource) override {
    T* typed = dynamic_cast<T*>(resource);
    if (typed != nullptr && m_function != nullptr) m_function(manager, typed);
  }

 private:
  F m_function;
};

}  // namespace detail
}  // namespace ResourceManagement
