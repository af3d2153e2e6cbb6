#pragma once
// LinkPosObjectBehaviour: on "RefreshLinkPosObject" it moves widgets next to others: each link
// ("AddLinkPosObject": reference, placed widget, options) puts the placed widget on the reference's
// position, to its left, right, top ("Up") or bottom ("Down"), moved by an offset, on both axes or on
// one ("XOnly", "YOnly"). Names holding "#" are looked up again at every refresh unless
// "ForceCache" is set; other names are found once.
#include "kiv/core/GrowableArray.h"
#include "kiv/core/TString.h"
#include "widgets/behaviours/Behaviour.h"
#include "widgets/core/Widget.h"

class CPropertiesRegister;

namespace Widgets {

const ClassID& LinkPosObjectBehaviourClassId();

class LinkPosObjectBehaviour : public TBehaviour<Widget> {
 public:
  using Text = KIV::TString<char>;
  using Parameters = DataView::StringArray<64>;
  struct Link {
    Text reference;
    Text placed;
    CObjectId kind{"Center"};
    CObjectId axis{"XY"};
    float offsetX = 0.0f;
    float offsetY = 0.0f;
    bool referenceHash = false;
    bool placedHash = false;
    FastWidget* referenceWidget = nullptr;
    FastWidget* placedWidget = nullptr;
  };

  LinkPosObjectBehaviour(const char* name, View* ownerView);
  ~LinkPosObjectBehaviour() override;

  const ClassID& GetClassID() const override { return LinkPosObjectBehaviourClassId(); }
  // "RefreshLinkPosObject"; always false.
  bool HandleAction(const CObjectId& action, const KIV::GVariant& value, const CObjectId& sender) override;
  void RefreshLinks();

  void AddLinkPosObject(const Parameters& items);
  static void RegisterProperties(CPropertiesRegister& r);
  const KIV::CGrowableArray<Link>& GetLinks() const { return m_links; }

  DataView::UIProperty<bool> forceCache{"ForceCache", false};

 private:
  FastWidget* Resolve(Widget* target, const Text& name, bool hash, FastWidget*& cached);
  void Place(const Link& link);

  KIV::CGrowableArray<Link> m_links;
};

}  // namespace Widgets
