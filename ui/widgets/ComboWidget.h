#pragma once
// UI::ComboWidget: a text widget that shows one value of a domain of texts (from the page or from
// DomainQuery). Its reflected keys and defaults are complete here; until its own operations are built
// it shows its Text like a text widget.
#include "kiv/core/GrowableArray.h"
#include "kiv/core/TString.h"
#include "ui/widgets/TextWidget.h"

namespace UI {

class ComboWidget : public TextWidget {
 public:
  ComboWidget() = default;
  const KIV::uint64& GetClassId() const override;
  ~ComboWidget() override = default;

  static KIV::Metadata::Class* GetMetadata();
  static const KIV::uint64& StaticClassId();

  KIV::CGrowableArray<KIV::TString<char>> Domain;
  Query DomainQuery;
};

}  // namespace UI
