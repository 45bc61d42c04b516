#include <algorithm>
#include <string>
#include <vector>

#include "bridge_fixture.h"

namespace bridge_test {
namespace {

using bridge::ProcId;
using bridge::WindowArg;
using platform::HWND16;

class WindowHandleTest : public BridgeTest {
 protected:
  WindowHandleTest() : wi_(Bind("WI", "testmod", "wi")), w_(Bind("W", "testmod", "w")) {}

  // The 32-bit procedure's first argument when `window` is passed as a 'w' argument.
  uint32_t Passed(uint32_t window) {
    Call(w_, WindowArg{window});
    return seen_.args.at(0);
  }
  size_t GetCaptureLookups() const {
    return static_cast<size_t>(
        std::count(kernel_.lookups.begin(), kernel_.lookups.end(), "GetCapture"));
  }

  ProcId wi_, w_;
  machine::kernel16::User& user_16 = m_.user();
};

TEST_F(WindowHandleTest, OnlyTheSlotsMarkedWAreConverted) {
  const HWND16 window = user_16.CreateWindow();
  Call(wi_, WindowArg{window}, uint32_t{window});  // "wi": S3 converted, S2 not
  EXPECT_EQ(seen_.args, (std::vector<uint32_t>{user_16.Window32Of(window), window}));
}

TEST_F(WindowHandleTest, WhatIsNoSixteenBitWindowIsPassedUnchanged) {
  const HWND16 window = user_16.CreateWindow();
  const uint32_t withHighWord = 0x00010000u | window;
  user_.isWindowCalls = 0;
  EXPECT_EQ(Passed(withHighWord), withHighWord);
  EXPECT_EQ(user_.isWindowCalls, 0u);  // not asked for a handle with a high word
  EXPECT_EQ(Passed(0x7777), 0x7777u);  // no such window
  EXPECT_EQ(user_.isWindowCalls, 1u);
  EXPECT_EQ(Passed(0), 0u);
  EXPECT_EQ(user_.isWindowCalls, 1u);
  EXPECT_EQ(Passed(window), user_16.Window32Of(window));
}

TEST_F(WindowHandleTest, TheCaptureIsGivenBackAsItWas) {
  const HWND16 window = user_16.CreateWindow(), holder = user_16.CreateWindow();
  EXPECT_EQ(Passed(window), user_16.Window32Of(window));
  EXPECT_EQ(user_16.Capture(), 0);  // released: nobody had it
  user_16.SetCapture(holder);
  EXPECT_EQ(Passed(window), user_16.Window32Of(window));
  EXPECT_EQ(user_16.Capture(), holder);
}

TEST_F(WindowHandleTest, GetCaptureIsLookedUpOnceFoundAndAgainWhileMissing) {
  const HWND16 window = user_16.CreateWindow();
  m_.faults().missingWin32Exports = {"user32!GetCapture"};
  kernel_.lookups.clear();
  EXPECT_EQ(Passed(window), window);
  EXPECT_EQ(Passed(0), 0u);  // also a 0 gets as far as the lookup
  EXPECT_EQ(GetCaptureLookups(), 2u);
  EXPECT_EQ(bridge_.GetCapture32, 0u);
  EXPECT_EQ(user_16.Capture(), 0);

  m_.faults().missingWin32Exports.clear();
  EXPECT_EQ(Passed(window), user_16.Window32Of(window));
  EXPECT_NE(bridge_.GetCapture32, 0u);
  EXPECT_EQ(Passed(window), user_16.Window32Of(window));
  EXPECT_EQ(GetCaptureLookups(), 3u);
  EXPECT_EQ(m_.modules32().References("user32"), 0u);  // the lookup's reference went back
}

// GetCapture (user32), of a user32 that sees no capture.
uint32_t NoCapture(machine::win32::Env&, machine::win32::Args) {
  return 0;
}
constexpr machine::win32::Export kBlindUser32[] = {{"GetCapture", "", NoCapture}};

TEST_F(WindowHandleTest, AGetCaptureThatGivesZeroLeavesTheArgument) {
  m_.modules32().Register(machine::win32::ModuleDef{"user32", kBlindUser32});
  const HWND16 window = user_16.CreateWindow();
  EXPECT_EQ(Passed(window), window);
  EXPECT_NE(bridge_.GetCapture32, 0u);
  EXPECT_EQ(user_16.Capture(), 0);
}

}  // namespace
}  // namespace bridge_test
