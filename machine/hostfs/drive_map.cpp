#include "machine/hostfs/drive_map.h"

#include <unistd.h>

#include <algorithm>
#include <filesystem>

#include "machine/hostfs/case_fold.h"
#include "machine/hostfs/mount_table.h"
#include "platform/win32_records.h"

namespace machine::hostfs {
namespace {

bool IsLetter(char c) {
  return AsciiUpper(c) >= 'A' && AsciiUpper(c) <= 'Z';
}

// Absolute, lexically normal, without a trailing '/'; the host root is "".
std::string NormalHostFolder(std::string_view folder) {
  std::filesystem::path path(folder);
  if (path.is_relative()) {
    std::error_code error;
    path = std::filesystem::current_path(error) / path;
  }
  std::string out = path.lexically_normal().string();
  while (!out.empty() && out.back() == '/') out.pop_back();
  return out;
}

// The parts of `path` below `root`, when root holds it.
std::optional<std::vector<std::string>> PartsBelow(std::string_view root, std::string_view path) {
  if (path.substr(0, root.size()) != root) return std::nullopt;
  std::string_view rest = path.substr(root.size());
  if (!rest.empty() && rest[0] != '/') return std::nullopt;
  std::vector<std::string> parts;
  while (!rest.empty()) {
    rest.remove_prefix(1);
    const size_t slash = std::min(rest.find('/'), rest.size());
    if (slash > 0) parts.emplace_back(rest.substr(0, slash));
    rest.remove_prefix(slash);
  }
  return parts;
}

uint32_t TypeOfFolder(const std::vector<MountEntry>& table, const std::string& folder,
                      const std::string& sysBlock) {
  const MountEntry* mount = MountOf(table, folder);
  return mount ? DriveTypeOfMount(*mount, sysBlock) : platform::DRIVE_FIXED;
}

}  // namespace

DriveMap DriveMap::Build(const HostFsConfig& config) {
  DriveMap map;
  const std::vector<MountEntry> table = ReadMountTable(config.mountTable);
  const auto removed = [&](char letter) {
    return std::any_of(config.removedLetters.begin(), config.removedLetters.end(),
                       [&](char r) { return AsciiUpper(r) == letter; });
  };
  const auto add = [&](char letter, std::string_view folder, std::optional<uint32_t> type) {
    Drive drive;
    drive.letter = letter;
    drive.hostRoot = NormalHostFolder(folder);
    drive.type = type ? *type : TypeOfFolder(table, drive.hostRoot, config.sysBlock);
    map.letters_[letter - 'A'] = std::move(drive);
  };

  add('C', "/", std::nullopt);
  for (const DriveMapping& mapping : config.drives) {
    if (IsLetter(mapping.letter)) add(AsciiUpper(mapping.letter), mapping.hostFolder, mapping.type);
  }
  for (char letter = 'A'; letter <= 'Z'; ++letter) {
    if (removed(letter)) map.letters_[letter - 'A'].reset();
  }

  if (config.drivesFromMounts) {
    char next = 'D';
    for (const MountEntry& mount : table) {
      const uint32_t type = DriveTypeOfMount(mount, config.sysBlock);
      if (!IsDriveMount(type)) continue;
      const std::string root = NormalHostFolder(mount.mountPoint);
      const bool mapped = std::any_of(map.letters_.begin(), map.letters_.end(),
                                      [&](auto& d) { return d && d->hostRoot == root; });
      if (mapped) continue;
      while (next <= 'Z' && (map.letters_[next - 'A'] || removed(next))) ++next;
      if (next > 'Z') break;
      add(next, root, type);
    }
  }

  for (const ShareMapping& mapping : config.shares) {
    Drive share;
    share.hostRoot = NormalHostFolder(mapping.hostFolder);
    share.type = platform::DRIVE_REMOTE;
    share.server = mapping.server;
    share.share = mapping.share;
    map.shares_.push_back(std::move(share));
  }
  return map;
}

const Drive* DriveMap::Find(char letter) const {
  if (!IsLetter(letter)) return nullptr;
  const auto& drive = letters_[AsciiUpper(letter) - 'A'];
  return drive ? &*drive : nullptr;
}

const Drive* DriveMap::FindShare(std::string_view server, std::string_view share) const {
  for (const Drive& drive : shares_) {
    if (EqualsFolded(drive.server, server) && EqualsFolded(drive.share, share)) return &drive;
  }
  return nullptr;
}

uint32_t DriveMap::LogicalDrivesMask() const {
  uint32_t mask = 0;
  for (size_t i = 0; i < letters_.size(); ++i) {
    if (letters_[i]) mask |= 1u << i;
  }
  return mask;
}

std::optional<HostLocation> DriveMap::Locate(std::string_view hostPath) const {
  const std::string path = NormalHostFolder(hostPath);
  std::optional<HostLocation> best;
  size_t bestLength = 0;
  const auto consider = [&](const Drive& drive) {
    auto parts = PartsBelow(drive.hostRoot, path);
    if (parts && (!best || drive.hostRoot.size() > bestLength)) {
      best = HostLocation{&drive, std::move(*parts)};
      bestLength = drive.hostRoot.size();
    }
  };
  for (const auto& drive : letters_) {
    if (drive) consider(*drive);
  }
  for (const Drive& share : shares_) consider(share);
  return best;
}

}  // namespace machine::hostfs
