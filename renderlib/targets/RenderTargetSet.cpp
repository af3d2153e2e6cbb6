/*
 * Keeps the reference counts right while a set of textures is copied, moved, released or rewritten
 * in place. GetReferences and TakeReferences both give the eight texture members as a flat list in
 * one fixed order, which lets Release and CountReplacing work by index. CopyFields moves raw
 * pointers without counting, so the two assignments settle the counts around it.
 */
#include "renderlib/targets/RenderTargetSet.h"

#include "kiv/render/RenderObjects.h"

namespace RenderLib {

namespace {
void Hold(KIV::ITexture* texture) {
  if (texture != nullptr) texture->AddRef();
}
}  // namespace

RenderTargetSet& RenderTargetSet::operator=(const RenderTargetSet& other) {
  if (this == &other) return *this;
  for (KIV::ITexture* texture : other.GetReferences().at) Hold(texture);
  Release();
  CopyFields(other);
  return *this;
}

RenderTargetSet& RenderTargetSet::operator=(RenderTargetSet&& other) noexcept {
  if (this == &other) return *this;
  Release();
  CopyFields(other);
  other.TakeReferences();  // now this set's
  return *this;
}

void RenderTargetSet::CopyFields(const RenderTargetSet& other) {
  for (int i = 0; i < kMaxColourTargets; ++i) colour[i] = other.colour[i];
  depthStencil = other.depthStencil;
  inputColour = other.inputColour;
  inputDepth = other.inputDepth;
  shadowMap = other.shadowMap;
  shading = other.shading;
  mode = other.mode;
  colourCount = other.colourCount;
}

void RenderTargetSet::Release() {
  for (KIV::ITexture* texture : TakeReferences().at) {
    if (texture != nullptr) texture->Release();
  }
}

RenderTargetSet::References RenderTargetSet::GetReferences() const {
  // The list below is written out by hand, so a fifth colour target would otherwise be left out of
  // the counting.
  static_assert(kMaxColourTargets == 4, "GetReferences lists every colour target");
  return {{colour[0], colour[1], colour[2], colour[3], depthStencil, inputColour, inputDepth, shadowMap}};
}

RenderTargetSet::References RenderTargetSet::TakeReferences() {
  const References taken = GetReferences();
  for (KIV::ITexture*& texture : colour) texture = nullptr;
  depthStencil = inputColour = inputDepth = shadowMap = nullptr;
  return taken;
}

void RenderTargetSet::CountReplacing(const References& before) {
  const References now = GetReferences();
  // A texture moving from colour[0] to colour[1] differs at both indexes: it gains a reference for
  // index 1 here and loses one for index 0 in the loop below. In a single loop the loss would come
  // first and could free a texture whose count was one.
  for (int i = 0; i < kReferenceCount; ++i) {
    if (now.at[i] != before.at[i]) Hold(now.at[i]);
  }
  for (int i = 0; i < kReferenceCount; ++i) {
    if (now.at[i] != before.at[i] && before.at[i] != nullptr) before.at[i]->Release();
  }
}

void RenderTargetSet::HoldOutputsOf(const RenderTargetSet& other) {
  const References before = GetReferences();
  for (int c = 0; c < kMaxColourTargets; ++c) colour[c] = other.colour[c];
  depthStencil = other.depthStencil;
  CountReplacing(before);
}

bool RenderTargetSet::SameOutputs(const RenderTargetSet& other) const {
  for (int c = 0; c < kMaxColourTargets; ++c) {
    if (colour[c] != other.colour[c]) return false;
  }
  return depthStencil == other.depthStencil;
}

bool RenderTargetSet::HasTargets() const {
  for (const KIV::ITexture* texture : colour) {
    if (texture != nullptr) return true;
  }
  return depthStencil != nullptr;
}

}  // namespace RenderLib
