// A machine's file system over a small tree in a temporary folder, mapped as C:.
#pragma once

#include <sys/stat.h>

#include <string>
#include <vector>

#include "machine/hostfs/file_system.h"
#include "temp_tree.h"

namespace machine::hostfs::test {

class FileSystemTest : public ::testing::Test {
 protected:
  // Made in this order, so "Program Files" is older than "Program Data".
  void SetUp() override {
    tree_.Folder("Program Files/Common Files");
    tree_.File("Program Files/Common Files/tool.exe", "12345");
    tree_.File("Program Files/readme.txt", "read me");
    tree_.WaitUntilYoungerThan("Program Files");
    tree_.Folder("Program Data");
    tree_.File("a+b.txt", "ab");
    tree_.File(".hidden");
    tree_.File("ro.txt");
    chmod(tree_.Host("ro.txt").c_str(), 0444);
    tree_.Folder("rodir");
    chmod(tree_.Host("rodir").c_str(), 0555);
    tree_.Folder("share");
    tree_.File("share/long name.txt");
  }

  HostFsConfig Config() const {
    HostFsConfig config;
    config.drives = {{'C', tree_.root(), std::nullopt},
                     {'D', tree_.Host("Program Data"), std::nullopt}};
    config.shares = {{"SRV", "SHARE", tree_.Host("share")}};
    config.drivesFromMounts = false;
    config.mountTable = tree_.Host("no mount table");
    config.hostCurrentDirectory = tree_.root();
    return config;
  }

  // Every entry a Win32 search yields, as "name|alternate".
  static std::vector<std::string> List(FileSystem& fs, const std::string& pattern) {
    std::vector<std::string> out;
    Result<Win32Search> search = fs.FindFirstFile(pattern);
    if (!search) return {"error " + std::to_string(search.error())};
    FoundEntry entry;
    while (search->Next(entry)) {
      out.push_back(std::string(entry.name) + "|" + std::string(entry.alternateName));
    }
    return out;
  }

  TempTree tree_;
};

}  // namespace machine::hostfs::test
