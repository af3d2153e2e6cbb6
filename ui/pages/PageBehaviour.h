#pragma once
// UI::PageBehaviour: the base of the behaviours a page carries, run after the page's widgets every
// frame while the page is enabled. UI::EnablePageBehaviour keeps its page enabled while the metadata
// registry has the entry it names.
#include "kiv/core/TString.h"
#include "kiv/core/Types.h"

namespace KIV {
namespace Metadata {
class Class;
}
}  // namespace KIV

namespace UI {

class Page;

class PageBehaviour {
 public:
  PageBehaviour() = default;
  PageBehaviour(const PageBehaviour&) = delete;
  PageBehaviour& operator=(const PageBehaviour&) = delete;

  virtual const KIV::uint64& GetClassId() const;
  virtual ~PageBehaviour() = default;
  virtual void Attach(Page* page) { m_pPage = page; }
  virtual void Detach() { m_pPage = nullptr; }
  virtual void Update(float /*frameTime*/) {}

  Page* GetPage() const { return m_pPage; }

  static KIV::Metadata::Class* GetMetadata();
  static const KIV::uint64& StaticClassId();

 protected:
  Page* m_pPage = nullptr;
};

class EnablePageBehaviour : public PageBehaviour {
 public:
  const KIV::uint64& GetClassId() const override;
  ~EnablePageBehaviour() override = default;
  void Update(float frameTime) override;

  static KIV::Metadata::Class* GetMetadata();
  static const KIV::uint64& StaticClassId();

  KIV::TString<char> ExitsEntry;
};

}  // namespace UI
