/*
 * Runs directory searches whose state sits in the caller's FindRec, so the record alone is enough
 * to go on with one. With the bridge, FindFirstRec stores handle and filter there, and each raw
 * entry goes through Deliver, which fills the record or walks on with FindNextMatch. Without the
 * bridge the DOS search works in DosRec, and CopyDosEntry spreads its entry over the same result
 * fields. A caller that stops a 32-bit search before its entries run out has to close the handle
 * itself, as ForEachFile does.
 */
#include "paths/file_search.h"

#include <cstddef>
#include <string>

#include "paths/char_field.h"
#include "paths/path_strings.h"
#include "paths/short_string_var.h"
#include "platform/dos_records.h"
#include "platform/stack_frame.h"
#include "platform/win32_records.h"

namespace paths {
namespace {

using platform::DateTimeRec;
using platform::FarPtr;
using platform::WIN32_FIND_DATA;

constexpr uint32_t kAllEntries = 63;
constexpr uint16_t kNoEntry = 2;

// The packed form holds the years 1980 to 2107; outside them, its nearest time.
uint32_t PackedTimeOf(const DateTimeRec& t) {
  if (t.Year < 1980) return platform::PackTime16(DateTimeRec{1980, 1, 1, 0, 0, 0});
  // Packed seconds count in steps of two, so 58 is the last second the form can hold.
  if (t.Year > 2107) return platform::PackTime16(DateTimeRec{2107, 12, 31, 23, 59, 58});
  return platform::PackTime16(t);
}

}  // namespace

bool FileSearch::AttrMatches(uint32_t attr, uint32_t filter) {
  // 63 is compared as a whole, not used as a mask: an entry with attribute 0x80 shares no bit with
  // 63 and still passes. With filter 0x21 the same entry fails, as its attributes are neither 0
  // nor in the filter.
  return filter == kAllEntries || (attr == 0 && (filter & platform::faArchive) != 0) ||
         (attr & filter) != 0;
}

void FileSearch::FillFindRec(FarPtr findData, FarPtr rec) {
  platform::StackFrame frame(cpu_);
  // The conversions take far pointers, so their results need room in the task's stack frame.
  const FarPtr localTime = frame.Local(sizeof(platform::FILETIME));
  const FarPtr systemTime = frame.Local(sizeof(platform::SYSTEMTIME));
  api_.FileTimeToLocalFileTime32(findData + offsetof(WIN32_FIND_DATA, ftLastWriteTime), localTime);
  api_.FileTimeToSystemTime32(localTime, systemTime);

  const auto data = memory_.Load<WIN32_FIND_DATA>(findData);
  const auto time = memory_.Load<platform::SYSTEMTIME>(systemTime);
  const std::string longName = FieldText(data.cFileName);
  std::string shortName = FieldText(data.cAlternateFileName);
  // A long name without a short one is cut to the field: its first 13 characters.
  if (shortName.empty()) shortName = longName;

  WriteCharField(memory_, rec + offsetof(FindRec, LongName), sizeof(FindRec::LongName), longName);
  WriteCharField(memory_, rec + offsetof(FindRec, ShortName), sizeof(FindRec::ShortName),
                 shortName);
  const DateTimeRec dateTime{time.wYear, time.wMonth,  time.wDay,
                             time.wHour, time.wMinute, time.wSecond};
  memory_.Store(rec + offsetof(FindRec, DateTime), dateTime);
  memory_.Store<uint32_t>(rec + offsetof(FindRec, Time), PackedTimeOf(dateTime));
  // The low 32 bits are kept as a signed number: a file of 3221225472 bytes shows as -1073741824.
  memory_.Store<int32_t>(rec + offsetof(FindRec, Size), static_cast<int32_t>(data.nFileSizeLow));
  memory_.Store(rec + offsetof(FindRec, Attr), uint32_t{data.dwFileAttributes});
}

bool FileSearch::FindNextMatch(FarPtr rec) {
  platform::StackFrame frame(cpu_);
  const FarPtr findData = frame.Local(sizeof(WIN32_FIND_DATA));
  const auto handle = memory_.Load<uint32_t>(rec + offsetof(FindRec, Handle));
  const auto filter = memory_.Load<uint32_t>(rec + offsetof(FindRec, Filter));
  // FillFindRec leaves Handle and Filter alone, so the record can carry the search on after a
  // match.
  while (api_.FindNextFile32(handle, findData) != 0) {
    // The attributes are the first field of WIN32_FIND_DATA, so they are read at findData itself.
    if (AttrMatches(memory_.Load<uint32_t>(findData), filter)) {
      dos_.SearchStatus = 0;
      FillFindRec(findData, rec);
      return true;
    }
  }
  dos_.SearchStatus = kNoEntry;
  return false;
}

void FileSearch::Deliver(FarPtr findData, FarPtr rec) {
  const auto filter = memory_.Load<uint32_t>(rec + offsetof(FindRec, Filter));
  if (AttrMatches(memory_.Load<uint32_t>(findData), filter)) {
    FillFindRec(findData, rec);
    dos_.SearchStatus = 0;
  } else if (!FindNextMatch(rec)) {  // which sets the status itself
    // The record still holds the closed handle's number, so the caller must not go on once the
    // status is non-zero.
    api_.FindClose32(memory_.Load<uint32_t>(rec + offsetof(FindRec, Handle)));
  }
}

void FileSearch::FindFirstRec(FarPtr spec, uint32_t filter, FarPtr rec) {
  if (!api_.Win32Available) {
    dos_.FindFirst16(spec, static_cast<uint16_t>(filter), rec + offsetof(FindRec, DosRec));
    // After a failed DOS search the result fields keep what they held before.
    if (dos_.SearchStatus == 0) CopyDosEntry(rec);
    return;
  }
  // Clearing first makes Handle read as 0 when the search fails to start. A spec lying inside the
  // record would be wiped before it is read.
  memory_.Fill(rec, 0, sizeof(FindRec));
  platform::StackFrame frame(cpu_);
  // A long name typed in quotes is searched without them.
  ShortStringVar pattern(frame, memory_, RemoveChar(ShortString(memory_.ReadString(spec)), '"'));
  const FarPtr findData = frame.Local(sizeof(WIN32_FIND_DATA));
  const uint32_t handle = api_.FindFirstFile32(pattern.AsZeroTerminated(), findData);
  if (handle == platform::INVALID_HANDLE_VALUE) {
    dos_.SearchStatus = kNoEntry;
    return;
  }
  // Handle and filter must be stored before Deliver, which takes both from the record.
  memory_.Store<uint32_t>(rec + offsetof(FindRec, Handle), handle);
  memory_.Store<uint32_t>(rec + offsetof(FindRec, Filter), filter);
  Deliver(findData, rec);
}

void FileSearch::FindNextRec(FarPtr rec) {
  if (!api_.Win32Available) {
    dos_.FindNext16(rec + offsetof(FindRec, DosRec));
    if (dos_.SearchStatus == 0) CopyDosEntry(rec);
    return;
  }
  platform::StackFrame frame(cpu_);
  const FarPtr findData = frame.Local(sizeof(WIN32_FIND_DATA));
  const auto handle = memory_.Load<uint32_t>(rec + offsetof(FindRec, Handle));
  // A failure of any kind counts as the end of the entries, so the handle is closed here and
  // status 2 reported.
  if (api_.FindNextFile32(handle, findData) == 0) {
    dos_.SearchStatus = kNoEntry;
    api_.FindClose32(handle);
    return;
  }
  Deliver(findData, rec);
}

void FileSearch::CopyDosEntry(FarPtr rec) {
  const FarPtr dosRec = rec + offsetof(FindRec, DosRec);
  const auto entry = memory_.Load<platform::DosSearchRec>(dosRec);
  const std::string name =
      ReadCharField(memory_, dosRec + offsetof(platform::DosSearchRec, Name), sizeof entry.Name);
  // The DOS entry has a single name, which serves as both the long and the short one.
  WriteCharField(memory_, rec + offsetof(FindRec, LongName), sizeof(FindRec::LongName), name);
  WriteCharField(memory_, rec + offsetof(FindRec, ShortName), sizeof(FindRec::ShortName), name);
  memory_.Store(rec + offsetof(FindRec, Time), uint32_t{entry.Time});
  memory_.Store<int32_t>(rec + offsetof(FindRec, Size), static_cast<int32_t>(entry.Size));
  memory_.Store(rec + offsetof(FindRec, Attr), uint32_t{entry.Attr});
  memory_.Store(rec + offsetof(FindRec, DateTime), platform::UnpackTime16(entry.Time));
}

void FileSearch::ForEachFile(FarPtr spec, uint32_t /*attr*/, FarPtr rec,
                             const FindCallback& callback) {
  if (!api_.Win32Available) return;
  FindFirstRec(spec, kAllEntries, rec);
  // Remembered apart from the record, which the callback may start another search in.
  const auto handle = memory_.Load<uint32_t>(rec + offsetof(FindRec, Handle));
  // A start that failed has left the status non-zero, so the callback is then not called at all.
  while (dos_.SearchStatus == 0) {
    if (callback) callback(rec);
    // This test must come before FindNextRec, which would overwrite the status the callback left.
    // When the entries run out instead, FindNextRec has already closed the search.
    if (dos_.SearchStatus != 0) {
      // The callback ended the enumeration while this search was still open.
      api_.FindClose32(handle);
      return;
    }
    FindNextRec(rec);
  }
}

}  // namespace paths
