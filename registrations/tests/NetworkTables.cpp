#include "Tables.h"

#include "net/CRN_System.h"
#include "net/PC_TUSTask.h"

namespace Registrations {

// The online back end's texts: the ids and the folder are set by the application's start-up.
const Table& NetworkTable() {
  static const Table table{
      "network",
      {
          String("", &g_BackEndDevId),
          String("", &g_BackEndAppId),
          String("", &g_UserStorageFolder),
          String("local.dat", &g_UserStorageFileName),
      }};
  return table;
}

}  // namespace Registrations
