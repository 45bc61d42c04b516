#include "machine/dos/dos_services.h"

#include "machine/dos/task_strings.h"
#include "platform/dos_records.h"

namespace machine::dos {
namespace {

// A name the task passed, as host text.
std::string HostName(const hostfs::FileSystem& files, std::string ansi) {
  return files.codePage().FromAnsi(ansi);
}

}  // namespace

void DosServices::FindFirst16(FarPtr pattern, uint16_t attrMask, FarPtr rec) {
  const std::string text = HostName(files_, ReadLeading(memory_, pattern, kNameMax));
  auto record = memory_.Load<platform::DosSearchRec>(rec);
  // The mask is a byte; the search state lives in the record itself.
  const uint16_t status = files_.DosFindFirst(text, static_cast<uint8_t>(attrMask), record);
  // Nothing to deliver at the start is "file not found"; "no more files" belongs to FindNext16.
  SearchStatus =
      status == hostfs::ERROR_NO_MORE_FILES ? uint16_t{hostfs::ERROR_FILE_NOT_FOUND} : status;
  memory_.Store(rec, record);
}

void DosServices::FindNext16(FarPtr rec) {
  auto record = memory_.Load<platform::DosSearchRec>(rec);
  SearchStatus = files_.DosFindNext(record);
  memory_.Store(rec, record);
}

uint16_t DosServices::GetFileAttr16(FarPtr name) {
  const hostfs::Result<uint8_t> attr =
      files_.DosGetFileAttributes(HostName(files_, ReadLeading(memory_, name, kNameMax)));
  SearchStatus = static_cast<uint16_t>(attr.error());
  return attr ? *attr : 0;
}

void DosServices::ExpandPath16(FarPtr dest, FarPtr name) {
  memory_.WriteString(dest, files_.DosExpandPath(memory_.ReadString(name)));
}

FarPtr DosServices::GetEnv16(FarPtr name) {
  return environment_.ValueOf(memory_, memory_.ReadString(name));
}

void DosServices::GetCurrentDir16(uint8_t drive, FarPtr dest, uint8_t capacity) {
  const hostfs::Result<std::string> dir = files_.DosGetCurrentDirectory(drive);
  if (dir) {
    WriteShortString(memory_, dest, files_.codePage().ToAnsi(*dir), capacity);
    return;
  }
  // An invalid drive still names itself: its letter, a colon and a backslash.
  const char letter = drive == 0 ? files_.CurrentDrive() : static_cast<char>('@' + drive);
  WriteShortString(memory_, dest, std::string{letter, ':', '\\'}, capacity);
}

void DosServices::ChangeDir16(FarPtr path) {
  lastIoError_ =
      files_.DosChangeDirectory(HostName(files_, ReadShortString(memory_, path, kChangeDirMax)));
}

uint16_t DosServices::LastIoError16() {
  const uint16_t error = lastIoError_;
  lastIoError_ = 0;
  return error;
}

}  // namespace machine::dos
