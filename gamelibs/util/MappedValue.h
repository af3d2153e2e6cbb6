#pragma once
// MappedValue: a float that passes through an optional mapping on its way in.

class MappedValue {
 public:
  // The mapping an owner attaches (not owned by the value).
  class Mapping {
   public:
    virtual ~Mapping() = default;
    virtual float Map(float input) const = 0;
  };

  void SetMapping(const Mapping* mapping) { m_mapping = mapping; }
  const Mapping* GetMapping() const { return m_mapping; }
  // value = the mapping's output for x, or x itself without a mapping.
  void Set(float x) { m_value = m_mapping != nullptr ? m_mapping->Map(x) : x; }
  float Get() const { return m_value; }

 private:
  float m_value = 0.0f;
  const Mapping* m_mapping = nullptr;
};
