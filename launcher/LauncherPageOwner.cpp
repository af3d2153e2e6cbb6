#include "launcher/LauncherPageOwner.h"

namespace Vestibule {

int NextPageIndex(int current, int count, bool previous) {
  if (count <= 0) return -1;
  if (current < 0 || current >= count) return 0;
  if (previous) return current == 0 ? count - 1 : current - 1;
  return current + 1 == count ? 0 : current + 1;
}

}  // namespace Vestibule
