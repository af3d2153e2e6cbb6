#pragma once
// StateDataPackageHandler: keeps a view state's page data across visits in data packages.
//
// The machine owns two packages per state ("InternalDataPackage", "InputDataPackage") and hands them
// to the state's handler when it switches to the state; when it requests the next state it gives the
// handler the next state's input package as output. On entry the handler restores the internal
// package into the page and hands the input package to the page's controllers (once the page's
// layers have entered); once the machine has left the state, the page is saved: the controllers and
// views into the internal package, the controllers into the output package (the next page's input).
class DynamicMetadataClass;

class StateDataPackageHandler {
 public:
  StateDataPackageHandler() = default;
  StateDataPackageHandler(const StateDataPackageHandler&) = delete;
  StateDataPackageHandler& operator=(const StateDataPackageHandler&) = delete;

  virtual ~StateDataPackageHandler() = default;
  // The page and the packages to restore are forgotten.
  virtual void Reset() {}
  // The package restored into the page's controllers and views once its layers have entered.
  virtual void SetRestorePackage(DynamicMetadataClass* /*package*/) {}
  // The page's controllers declare and write their values into the package.
  virtual void FillFromControllers(DynamicMetadataClass* /*package*/) {}
  // The package handed to the page's controllers once its layers have entered.
  virtual void SetInputPackage(DynamicMetadataClass* /*package*/) {}
  // The page's controllers and views declare and write their values into the package.
  virtual void FillFromControllersAndViews(DynamicMetadataClass* /*package*/) {}

  // A back step drops what the page saved of itself (the machine empties the internal package).
  virtual void ForgetSavedPage() {}

  // The packages the machine gives the handler (none: null).
  void SetInternal(DynamicMetadataClass* package) { m_pInternal = package; }
  void SetOutput(DynamicMetadataClass* package) { m_pOutput = package; }
  void SetInput(DynamicMetadataClass* package) { m_pInput = package; }
  DynamicMetadataClass* GetInternal() const { return m_pInternal; }
  DynamicMetadataClass* GetOutput() const { return m_pOutput; }
  DynamicMetadataClass* GetInput() const { return m_pInput; }

  // On the state's entry: a held input package that has a class goes to the controllers, a held
  // internal package that has a class is restored.
  void PrepareEntry();
  // After the machine has left the state: the internal package is emptied and refilled from the
  // controllers and views, the output package from the controllers; then the page is forgotten.
  void SavePage();

 private:
  DynamicMetadataClass* m_pInternal = nullptr;
  DynamicMetadataClass* m_pOutput = nullptr;
  DynamicMetadataClass* m_pInput = nullptr;
};
