#pragma once
// UI::Layout: places a container's children. UI::DefaultLayout, the layout of every container that
// names none, places anchored children inside the container's size and sizes a dynamic container to
// the largest extent of its non-filling children.
#include "kiv/core/Types.h"
#include "genericlib/math/GVector.h"

namespace KIV {
namespace Metadata {
class Class;
}
}  // namespace KIV

namespace UI {

class Container;

class Layout {
 public:
  Layout() = default;
  Layout(const Layout&) = delete;
  Layout& operator=(const Layout&) = delete;

  virtual const KIV::uint64& GetClassId() const;
  virtual ~Layout() = default;
  virtual void Apply(Container* container) = 0;
  virtual KIV::GVector3 ComputeSize(Container* container) = 0;
  // A new layout of the same kind for a cloned container, or null (the clone then uses the default).
  virtual Layout* Clone() const = 0;

  static KIV::Metadata::Class* GetMetadata();
  static const KIV::uint64& StaticClassId();
};

class DefaultLayout : public Layout {
 public:
  void Apply(Container* container) override;
  KIV::GVector3 ComputeSize(Container* container) override;
  Layout* Clone() const override { return nullptr; }
};

}  // namespace UI
