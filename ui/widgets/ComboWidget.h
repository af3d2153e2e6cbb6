#pragma once
// UI::ComboWidget: a text widget that shows one value of a domain of texts (from the page or from
// DomainQuery, queried while the domain is empty, the first entry then shown).
#include "kiv/core/GrowableArray.h"
#include "kiv/core/TString.h"
#include "ui/widgets/TextWidget.h"

namespace UI {

class ComboWidget : public TextWidget {
 public:
  ComboWidget() = default;
  const KIV::uint64& GetClassId() const override;
  ~ComboWidget() override = default;
  // Copies the selection, the domain and the query text, then the widget fields (not the text's).
  Widget* Clone(Widget* target) const override;
  void Bind(const KIV::MetadataRegistryContext* context) override;

  // Shows entry index of the domain; an index outside it changes nothing.
  void Select(KIV::int32 index);
  KIV::int32 GetSelected() const { return m_Selected; }

  static KIV::Metadata::Class* GetMetadata();
  static const KIV::uint64& StaticClassId();

  KIV::CGrowableArray<KIV::TString<char>> Domain;
  Query DomainQuery;

 private:
  KIV::int32 m_Selected = 0;
};

}  // namespace UI
