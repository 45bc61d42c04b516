/*
 * Prepares the API layer for use: it aims the typed entries at Call32, binds every row and then
 * works out which system is running. The order matters, because the version query at the end is
 * itself a bound call and needs its target, its ProcId and Win32Available already set.
 */
#include <cstddef>

#include "platform/heap.h"
#include "platform/kernel16.h"
#include "platform/win32_records.h"
#include "win32api/api.h"

namespace win32api {

// Keeps references only, so the bridge must outlive this object; nothing is bound until
// InitApiBindings.
Api::Api(const platform::Task& task, bridge::Bridge& bridge)
    : memory_(task.memory),
      cpu_(task.cpu),
      data_(task.data),
      heap_(task.heap),
      kernel_(task.kernel),
      dos_(task.dos),
      bridge_(bridge) {}

void Api::InitApiBindings() {
  const platform::FarProc call32 = bridge_.Call32Address();
#define WIN32API_POINT_AT_CALL32(function, ...) Entries.function.target = call32;
  WIN32API_BINDINGS(WIN32API_POINT_AT_CALL32)
#undef WIN32API_POINT_AT_CALL32

  for (size_t i = 0; i < ApiBindings.size(); ++i) {
    const ApiBinding& row = ApiBindings[i];
    ProcIds[i] = bridge_.BindProc32(data_.Literal(row.Name), data_.Literal(row.Module),
                                    data_.Literal(row.Template));
  }
  Win32Available = bridge_.BindFailed == 0;
  IsWinNT = (kernel_.GetWinFlags() & platform::WF_WINNT) != 0;
  // On NT, or without the bridge, IsWin95 and IsWin98 both stay false.
  if (!Win32Available || IsWinNT) return;

  const platform::HeapBlock version(heap_, sizeof(platform::OSVERSIONINFO));
  // GetVersionEx requires the record's size in its first field before the call.
  memory_.Store<uint32_t>(version.Ptr(), sizeof(platform::OSVERSIONINFO));
  GetVersionEx32(version.Ptr());
  const auto major =
      memory_.Load<uint32_t>(version.Ptr() + offsetof(platform::OSVERSIONINFO, dwMajorVersion));
  const auto minor =
      memory_.Load<uint32_t>(version.Ptr() + offsetof(platform::OSVERSIONINFO, dwMinorVersion));
  IsWin98 = major == 4 && minor == 10;
  // Every version but 4.10 that gets here sets IsWin95, so 4.90 does as well as 4.0.
  IsWin95 = !IsWin98;
}

int32_t Api::GetVersionEx32(platform::FarPtr info) {
  if (!Win32Available) return 0;
  return static_cast<int32_t>(Entries.GetVersionEx(cpu_, info, ProcIds[row::GetVersionEx]));
}

}  // namespace win32api
