#pragma once
// The stream layouts a page file can name: rows, columns and sorted columns of a container's
// children with a border and a gap. Their reflected keys and defaults are complete here; until their
// own placing is built they place children by the anchoring rules of the default layout.
#include "genericlib/math/GVector.h"
#include "kiv/core/TString.h"
#include "ui/widgets/Layout.h"
#include "ui/widgets/Query.h"

namespace UI {

class StreamLayout : public DefaultLayout {
 public:
  const KIV::uint64& GetClassId() const override;
  ~StreamLayout() override = default;

  static KIV::Metadata::Class* GetMetadata();
  static const KIV::uint64& StaticClassId();

  KIV::GVector3 Border{0.0f, 0.0f, 0.0f};
  KIV::GVector3 Gap{0.0f, 0.0f, 0.0f};
};

class HorizontalStreamLayout : public StreamLayout {
 public:
  const KIV::uint64& GetClassId() const override;
  static KIV::Metadata::Class* GetMetadata();
  static const KIV::uint64& StaticClassId();

  KIV::GBool Center = false;
};

class VerticalStreamLayout : public StreamLayout {
 public:
  const KIV::uint64& GetClassId() const override;
  static KIV::Metadata::Class* GetMetadata();
  static const KIV::uint64& StaticClassId();

  KIV::GBool Center = false;
};

class VerticalSortedStreamLayout : public StreamLayout {
 public:
  const KIV::uint64& GetClassId() const override;
  static KIV::Metadata::Class* GetMetadata();
  static const KIV::uint64& StaticClassId();

  KIV::GBool EnableSort = true;
  Query SortQuery;
  KIV::GReal Speed = 1.0f;
  KIV::TString<char> ResetEvent;
};

}  // namespace UI
