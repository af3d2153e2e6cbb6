#pragma once
// ReadModuleConfig<T>: a module's configuration record read from its parameter element by property
// name (attributes and child elements). A missing element gives the record's defaults.
#include <memory>

#include "genericlib/xml/XmlMetadataReader.h"

class CZL_XmlElement;

namespace GraphicModule {

template <class T>
std::unique_ptr<T> ReadModuleConfig(CZL_XmlElement* element) {
  auto record = std::make_unique<T>();
  if (element != nullptr) {
    XmlMetadataReader reader;
    reader.ReadElement(element, record.get(), T::GetMetadata());
  }
  return record;
}

}  // namespace GraphicModule
