#pragma once
// TextureRef: one texture of a texture manager held by a widget, one reference at a time, coping
// with a texture that is still being loaded when it is set.
#include "genericlib/CObjectId.h"
#include "kiv/core/Types.h"

namespace UI {
class SpriteEntry;
class TextureManager;
}  // namespace UI

class TextureRef {
 public:
  TextureRef() = default;
  // The reference held is given back.
  ~TextureRef() { Release(); }
  TextureRef(const TextureRef&) = delete;
  TextureRef& operator=(const TextureRef&) = delete;

  void SetManager(UI::TextureManager* manager) { m_pManager = manager; }
  // Holds the texture of that identifier instead of the one held; the same identifier keeps it.
  void Set(const CObjectId& id);
  // The entry, looked up again while the texture was loading; null for none.
  UI::SpriteEntry* Resolve();
  // Gives the reference back; the identifier stays.
  void Release();

  const CObjectId& GetId() const { return m_id; }
  UI::SpriteEntry* GetEntry() const { return m_pEntry; }
  bool IsPending() const { return m_bPending != 0; }

 private:
  CObjectId m_id;
  UI::SpriteEntry* m_pEntry = nullptr;
  UI::TextureManager* m_pManager = nullptr;
  KIV::uint8 m_bPending = 0;
};
