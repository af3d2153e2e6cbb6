#pragma once
// The inputs that the vehicle sounds and the co-driver voice read are filled by providers: started
// with every start of the vehicle's sounds and updated every presented frame.
class ISoundInputProvider {
 public:
  virtual ~ISoundInputProvider() = default;
  virtual void Start() = 0;
  virtual void Update(float elapsed) = 0;
};
