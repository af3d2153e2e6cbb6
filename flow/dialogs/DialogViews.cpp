#include "flow/dialogs/DialogViews.h"

#include <atomic>

namespace Widgets {

static std::atomic<IDialogViewAccess*> g_dialogViewAccess{nullptr};

IDialogViewAccess* GetDialogViewAccess() { return g_dialogViewAccess.load(std::memory_order_acquire); }

void SetDialogViewAccess(IDialogViewAccess* access) { g_dialogViewAccess.store(access, std::memory_order_release); }

}  // namespace Widgets
