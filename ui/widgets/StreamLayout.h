#pragma once
// The stream layouts a page file can name: rows and columns of a container's unanchored children
// with a border and a gap, and a column kept sorted by a game value whose rows slide into their new
// places. Every kind runs the anchoring pass of the default layout after its own.
#include "genericlib/events/EventRegistry.h"
#include "genericlib/math/GVector.h"
#include "kiv/core/GrowableArray.h"
#include "kiv/core/TString.h"
#include "kiv/meta/MetadataQueryResult.h"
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

// The plain stream layout places as the default layout does; Border and Gap serve its kinds.
class HorizontalStreamLayout : public StreamLayout {
 public:
  const KIV::uint64& GetClassId() const override;
  void Apply(Container* container) override;
  KIV::GVector3 ComputeSize(Container* container) override;
  Layout* Clone() const override;
  static KIV::Metadata::Class* GetMetadata();
  static const KIV::uint64& StaticClassId();

  KIV::GBool Center = false;
};

class VerticalStreamLayout : public StreamLayout {
 public:
  const KIV::uint64& GetClassId() const override;
  void Apply(Container* container) override;
  KIV::GVector3 ComputeSize(Container* container) override;
  Layout* Clone() const override;
  static KIV::Metadata::Class* GetMetadata();
  static const KIV::uint64& StaticClassId();

  KIV::GBool Center = false;
};

// A column of rows in ascending order of the values SortQuery yields (one per child, in child order).
// The values are found again at every reset (the first Apply and each ResetEvent); they are read
// afresh at each sorting step, so the rows follow the game. While every row stands on its place one
// adjacent pair is swapped per Apply; rows then slide by at most Speed per Apply.
class VerticalSortedStreamLayout : public StreamLayout {
 public:
  VerticalSortedStreamLayout();
  ~VerticalSortedStreamLayout() override;
  const KIV::uint64& GetClassId() const override;
  void Apply(Container* container) override;
  KIV::GVector3 ComputeSize(Container* container) override;
  Layout* Clone() const override;

  void RequestReset() { m_bReset = true; }
  bool IsResetPending() const { return m_bReset; }
  // The child index shown in row i (the table has one entry per child of the last reset).
  const KIV::CGrowableArray<KIV::int32>& GetRowOrder() const { return m_RowOrder; }
  int GetResultCount() const { return m_SortResults.GetNumOfResults(); }

  static KIV::Metadata::Class* GetMetadata();
  static const KIV::uint64& StaticClassId();

  KIV::GBool EnableSort = true;
  Query SortQuery;
  KIV::GReal Speed = 1.0f;
  KIV::TString<char> ResetEvent;

 private:
  class ResetHandler : public EventRegistry::AbstractHandler {
   public:
    explicit ResetHandler(VerticalSortedStreamLayout* owner) : m_owner(owner) {}
    ~ResetHandler() override { Leave(); }
    void OnEvent(EventRegistry::EventNode*, const KIV::Metadata::Class*, void*) override { m_owner->m_bReset = true; }

   private:
    VerticalSortedStreamLayout* m_owner;
  };

  void Reset(Container* container);
  // At most one swap of adjacent rows whose values are out of order.
  void SortStep();

  bool m_bReset = true;
  KIV::MetadataQueryResult m_SortResults;
  KIV::CGrowableArray<KIV::int32> m_RowOrder;
  ResetHandler m_ResetHandler;
};

}  // namespace UI
