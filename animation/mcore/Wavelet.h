#pragma once
// The base library's wavelet transforms: in place, over signals whose length is a power of two, on
// several levels (a step on the first n values, then the first n/2, ... down to 4). Each object keeps
// its own scratch buffer, so a thread uses objects of its own.
#include <cstdint>

#include "animation/mcore/Array.h"

namespace MCore {

class Wavelet {
 public:
  enum Type : uint32_t { TYPE_HAAR = 0, TYPE_D4 = 1, TYPE_CDF97 = 2 };
  Wavelet() : m_scratch(25) {}
  virtual ~Wavelet() = default;
  Wavelet(const Wavelet&) = delete;
  Wavelet& operator=(const Wavelet&) = delete;

  virtual uint32_t GetType() const = 0;
  // n must be a power of two; signals shorter than 4 stay as they are.
  void Transform(float* data, uint32_t n);
  void InverseTransform(float* data, uint32_t n);

 protected:
  // One step over n values: approximations to the first half, details to the second.
  virtual void PartialTransform(float* data, uint32_t n) = 0;
  virtual void PartialInverseTransform(float* data, uint32_t n) = 0;
  float* Scratch(uint32_t n);

 private:
  Array<float> m_scratch;
};

// Orthonormal Haar pairs.
class HaarWavelet : public Wavelet {
 public:
  uint32_t GetType() const override { return TYPE_HAAR; }

 protected:
  void PartialTransform(float* data, uint32_t n) override;
  void PartialInverseTransform(float* data, uint32_t n) override;
};

// Daubechies four-coefficient wavelet, the signal taken as periodic.
class D4Wavelet : public Wavelet {
 public:
  uint32_t GetType() const override { return TYPE_D4; }

 protected:
  void PartialTransform(float* data, uint32_t n) override;
  void PartialInverseTransform(float* data, uint32_t n) override;
};

// Cohen-Daubechies-Feauveau 9/7 by lifting, the signal mirrored at both ends.
class CDF97Wavelet : public Wavelet {
 public:
  uint32_t GetType() const override { return TYPE_CDF97; }

 protected:
  void PartialTransform(float* data, uint32_t n) override;
  void PartialInverseTransform(float* data, uint32_t n) override;
};

// A transform object of the given type (null for an unknown type); the caller deletes it.
Wavelet* CreateWavelet(uint32_t type);

}  // namespace MCore
