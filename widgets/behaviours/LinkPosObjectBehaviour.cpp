/*
 * Moves placed widgets to positions worked out from reference widgets. AddLinkPosObject turns each
 * descriptor line into a link, and the refresh action walks the links in the order they were
 * added. For a link, Resolve finds both widgets or takes them from the cache, then Place computes
 * a world position from the reference and writes it back as a local translation. The finished
 * event follows the whole pass.
 */
#include "widgets/behaviours/LinkPosObjectBehaviour.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

#include "flow/properties/SetPropertyFunctor.h"
#include "movieplayer/characters/ZL_ZCharacter.h"
#include "movieplayer/display/ZL_ZPlacedObj.h"
#include "widgets/behaviours/BoundPropertyKey.h"

namespace Widgets {

namespace {
struct LinkPosNames {
  CObjectId refresh{"RefreshLinkPosObject"}, finished{"LinkPosObjectRefreshFinish"}, left{"Left"}, right{"Right"},
      up{"Up"}, down{"Down"}, xy{"XY"}, xOnly{"XOnly"}, yOnly{"YOnly"};
};
const LinkPosNames& LinkPosN() {
  static const LinkPosNames s_names;
  return s_names;
}
[[maybe_unused]] const bool g_linkPosIdsBuilt = (LinkPosObjectBehaviourClassId(), LinkPosN(), true);

bool LinkPosStartsWith(const char* text, const char* prefix) { return std::strncmp(text, prefix, std::strlen(prefix)) == 0; }

// The blank-separated words of text, at most max of them (more answers max + 1).
int LinkPosWords(const char* text, float* numbers, int max, bool* allNumbers) {
  // The count returned covers the words of the whole text, keyword included, while at most max
  // numbers are stored. "Offset 1 2 3" with max 2 therefore gives 4, and the caller's test for 3
  // turns it down.
  int count = 0;
  *allNumbers = true;
  const char* at = text;
  while (*at != '\0') {
    while (*at == ' ' || *at == '\t') ++at;
    if (*at == '\0') break;
    const char* start = at;
    while (*at != '\0' && *at != ' ' && *at != '\t') ++at;
    if (count > 0 && count <= max) {
      // Cut out as its own string so that the end test below demands a number filling the whole
      // word; 4px is refused.
      const std::string word(start, static_cast<size_t>(at - start));
      char* end = nullptr;
      const float value = std::strtof(word.c_str(), &end);
      if (end == word.c_str() || *end != '\0' || !std::isfinite(value)) *allNumbers = false;
      numbers[count - 1] = value;
    }
    ++count;
  }
  return count;
}
}  // namespace

const ClassID& LinkPosObjectBehaviourClassId() {
  static const ClassID s_id("LinkPosObjectBehaviour", &BehaviourClassId());
  return s_id;
}

LinkPosObjectBehaviour::LinkPosObjectBehaviour(const char* name, View* ownerView) : TBehaviour(name, ownerView) {
  RegisterElement(&forceCache);
}

LinkPosObjectBehaviour::~LinkPosObjectBehaviour() { ClearElements(); }

void LinkPosObjectBehaviour::AddLinkPosObject(const Parameters& items) {
  if (items.Count() < 2 || items[0].IsEmpty() || items[1].IsEmpty()) return;
  Link link;
  link.reference = items[0].c_str();
  link.placed = items[1].c_str();
  link.referenceHash = std::strchr(link.reference.c_str(), '#') != nullptr;
  link.placedHash = std::strchr(link.placed.c_str(), '#') != nullptr;
  const LinkPosNames& n = LinkPosN();
  for (int i = 2; i < items.Count(); ++i) {
    const char* option = items[i].c_str();
    float numbers[2] = {0.0f, 0.0f};
    bool numeric = false;
    // Tested before plain Offset, which is a prefix of both and would catch them.
    if (LinkPosStartsWith(option, "OffsetX") || LinkPosStartsWith(option, "OffsetY")) {
      // "OffsetX 4": two words, the second the offset.
      if (LinkPosWords(option, numbers, 1, &numeric) == 2 && numeric) {
        (option[6] == 'X' ? link.offsetX : link.offsetY) = numbers[0];
      }
    } else if (LinkPosStartsWith(option, "Offset")) {
      if (LinkPosWords(option, numbers, 2, &numeric) == 3 && numeric) {
        link.offsetX = numbers[0];
        link.offsetY = numbers[1];
      }
    } else if (std::strcmp(option, "XOnly") == 0) {
      link.axis = n.xOnly;
    } else if (std::strcmp(option, "YOnly") == 0) {
      link.axis = n.yOnly;
    } else {
      // An option not recognised above is taken as the kind, the last one winning; with a kind
      // Place does not compare against, only the offsets are added.
      link.kind = CObjectId(option);
    }
  }
  m_links.PushBack(link);
}

bool LinkPosObjectBehaviour::HandleAction(const CObjectId& action, const KIV::GVariant&, const CObjectId&) {
  if (action == LinkPosN().refresh) RefreshLinks();
  return false;
}

// cached is the link's own field, so a hit skips the search. A widget that was not found leaves it
// null, which is the same as no cache, and is searched for again next time.
FastWidget* LinkPosObjectBehaviour::Resolve(Widget* target, const Text& name, bool hash, FastWidget*& cached) {
  if (cached != nullptr) return cached;
  UIElement* found = target->FindChild(name.c_str(), true);
  FastWidget* widget = found != nullptr && found->IsA(FastWidgetClassId()) ? static_cast<FastWidget*>(found) : nullptr;
  if (!hash || forceCache.GetStored()) cached = widget;
  return widget;
}

// Both widgets and their placed objects must be non-null, as RefreshLinks checks.
void LinkPosObjectBehaviour::Place(const Link& link) {
  const LinkPosNames& n = LinkPosN();
  CZL_ZPlacedObj* reference = link.referenceWidget->GetPlacedObject();
  CZL_ZPlacedObj* placed = link.placedWidget->GetPlacedObject();
  reference->ComputeWorldMatrix();
  float x = reference->GetWorldMatrix().m[3][0];
  float y = reference->GetWorldMatrix().m[3][1];
  ZRect r;
  ZRect s;
  link.referenceWidget->GetBounds(&r);
  link.placedWidget->GetBounds(&s);
  // With the reference at x 100, its bounds 0 to 50 and the placed bounds 0 to 30, Left gives 70
  // and Right 150. Other kinds, such as XY, keep the reference's origin.
  if (link.kind == n.left) {
    x += r.x0 - (s.x1 - s.x0);
  } else if (link.kind == n.right) {
    x += r.x1;
  } else if (link.kind == n.up) {
    y -= r.y1;
  } else if (link.kind == n.down) {
    y += r.y1;
  }
  x += link.offsetX;
  y += link.offsetY;
  KIV::GMatrix parent = KIV::GMatrix::IDENTITY;
  if (CZL_ZPlacedObj* above = placed->GetParent()) {
    above->ComputeWorldMatrix();
    parent = above->GetWorldMatrix();
  }
  // A parent scaled to nothing leaves the placed widget where it is.
  if (parent.m[0][0] == 0.0f || parent.m[1][1] == 0.0f) return;
  // Starting from the present local matrix keeps its scale and rotation; only the translation is
  // replaced.
  KIV::GMatrix local = placed->GetLocalMatrix();
  // Undoes the parent's translation and scale: world x 150 under a parent at 50 with scale 2 gives
  // 50.
  const float localX = (x - parent.m[3][0]) / parent.m[0][0];
  const float localY = (y - parent.m[3][1]) / parent.m[1][1];
  // XOnly leaves the y translation as it was, and YOnly the x; any other axis value writes both.
  if (link.axis != n.yOnly) local.m[3][0] = localX;
  if (link.axis != n.xOnly) local.m[3][1] = localY;
  placed->SetMatrix(local);
}

void LinkPosObjectBehaviour::RefreshLinks() {
  Widget* target = GetTarget(0);
  if (target == nullptr) return;
  // A link whose reference is moved by another link belongs after it, since positions are read as
  // each link is placed.
  for (Link& link : m_links) {
    FastWidget* reference = Resolve(target, link.reference, link.referenceHash, link.referenceWidget);
    FastWidget* placed = Resolve(target, link.placed, link.placedHash, link.placedWidget);
    if (reference == nullptr || placed == nullptr || reference->GetPlacedObject() == nullptr ||
        placed->GetPlacedObject() == nullptr) {
      continue;
    }
    // The found widgets go into a copy: stored in the link itself they would count as cached, and
    // a name with # would not be searched for again.
    Link current = link;
    current.referenceWidget = reference;
    current.placedWidget = placed;
    Place(current);
  }
  // Sent even when links were skipped, but not without a target.
  SendEvent(LinkPosN().finished, NoValue());
}

void LinkPosObjectBehaviour::RegisterProperties(CPropertiesRegister& r) {
  using Functor = GSetPropretyFunctor1<LinkPosObjectBehaviour, Parameters>;
  // Each use adds a link to the list, so the key can be given once per link.
  if (auto* f = NewSetFunctor<Functor>(&LinkPosObjectBehaviour::AddLinkPosObject)) {
    r.InsertProperty(LinkPosObjectBehaviourClassId().GetId(), "AddLinkPosObject", f, CPropertiesRegister::kNullValue);
  }
  RegisterBoundPropertyKeys(r, LinkPosObjectBehaviourClassId(), {{"ForceCache", "false"}});
}

}  // namespace Widgets
