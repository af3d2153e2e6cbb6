#pragma once
// The messages page controllers send each other through the screen layers: the sender's class, the
// receiving page (the identifier of its page name, or of "*" for every page but the sender's), an
// item and two integers the two sides agree on.
#include "genericlib/CObjectId.h"
#include "kiv/core/Types.h"

struct LayerMessage {
  CObjectId senderClass;
  CObjectId target;
  CObjectId item;
  KIV::int32 first = 0;
  KIV::int32 second = 0;
};

class LayerMessageObserver {
 public:
  virtual ~LayerMessageObserver() = default;
  virtual void OnLayerMessage(const LayerMessage& message) = 0;
};

// The identifier of "*": a message for every layer.
const CObjectId& LayerMessageAllTarget();
