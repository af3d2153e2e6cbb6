#pragma once
// IBrowserContentManagement: what a content browser's sliding window asks of its content: load and
// release ranges of item indices.
class IBrowserContentManagement {
 public:
  virtual ~IBrowserContentManagement() = default;
  virtual void Load(unsigned int first, unsigned int count, bool async) = 0;
  virtual void Unload(unsigned int first, unsigned int count) = 0;
};
