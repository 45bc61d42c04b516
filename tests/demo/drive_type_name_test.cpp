#include <gtest/gtest.h>

#include "demo/program.h"

namespace {

TEST(DriveTypeName, EveryCodeHasAName) {
  struct Case {
    uint8_t type;
    std::string_view name;
  } cases[] = {{0, "Unknown"}, {1, "Invalid"}, {2, "Removeable"}, {3, "Fixed"},    {4, "Network"},
               {5, "CDROM"},   {6, "Ram"},     {7, "Unknown"},    {255, "Unknown"}};
  for (const Case& c : cases) EXPECT_EQ(demo::DriveTypeName(c.type), c.name) << int(c.type);
}

}  // namespace
