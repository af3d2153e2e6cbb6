#pragma once
// IZL_ZInterfaceR: the register face of a binding: the placed object bound to it, binding and
// unbinding, and the offer of the named objects of the clip's subtree that look for a program object.
class CZL_ZPlacedObj;

class IZL_ZInterfaceR {
 public:
  virtual ~IZL_ZInterfaceR() = default;
  virtual CZL_ZPlacedObj* GetPlacedObj() = 0;
  // Binds the object when the names match; true when bound.
  virtual bool LinkPlacedObj(CZL_ZPlacedObj* object) = 0;
  virtual void UnlinkPlacedObj() = 0;
  virtual void Register() = 0;
  virtual void Unregister() = 0;
  virtual bool TakeChild(CZL_ZPlacedObj* /*object*/) { return false; }
  // The next interface of a chain of children (null: none).
  virtual IZL_ZInterfaceR* GetChildList() { return nullptr; }
  // Without a child list the object goes to TakeChild; with one, to each entry's LinkPlacedObj,
  // from an entry to the next through its own child list; true at the first that binds.
  virtual bool OfferChild(CZL_ZPlacedObj* object);
  // The end of the bound object's first-frame set-up.
  virtual void OnPlacedObjInit() {}
};
