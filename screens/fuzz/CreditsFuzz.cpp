// Fuzz target: any bytes as the credits file. With bit 3 of the first byte the rest is its XML text,
// otherwise its binary image; the credits page reads it, then its view's requests run the window
// over the rows: the row count and first row the page's movie gives, then rows passed forwards and
// backwards, some by more than the list holds.
#include <cstddef>
#include <cstdint>

#include "flow/factory/FSMFactory.h"
#include "genericlib/MemoryHelpers.h"
#include "genericlib/fuzz/FuzzSupport.h"
#include "screens/frontend/CreditsController.h"
#include "screens/frontend/FrontendPages.h"

namespace {

void CreditsFuzzSend(ViewController& page, const char* action, const KIV::GVariant& value) {
  page.ProcessAction(ViewController::ActionName(action), value, CObjectId());
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzzsupport::StartFileLayer();
  RegisterFrontendPageControllers(CFSMFactory::GetInstance());
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (!fuzzsupport::ServeDocumentInput(data, size)) return 0;
  ViewControllerCreationArgs args;
  ViewController* made = CFSMFactory::GetInstance()->CreateViewController(CObjectId("CreditsController"), args);
  auto* credits = static_cast<CreditsController*>(made);
  if (credits != nullptr) {
    credits->Load("Fuzz.xml");
    KIV::GVariant value;
    value.SetInt(size > 1 ? static_cast<int>(data[1]) - 100 : 25);
    CreditsFuzzSend(*credits, "INIT_ROWS_COUNT", value);
    value.SetInt(size > 2 ? static_cast<int>(data[2]) - 128 : 6);
    CreditsFuzzSend(*credits, "INIT_INITIAL_FIRST", value);
    for (int step = 0; step < 3 * credits->GetRowCount() + 40; ++step) {
      value.SetBool(step % 7 != 3);
      CreditsFuzzSend(*credits, "FILL_NEW_ROWS", value);
    }
    for (int i = 0; i < credits->GetRowCount(); ++i) credits->GetRow(i);
    MemDelete(made);
  }
  fuzzsupport::ResetFileLayer();
  return 0;
}
