// Whole sessions of the real reda through the plain front end, on a fixture folder mapped as
// drive C: and booted inside its "Program Files". Transcripts are compared byte for byte; only
// the host's memory figures are masked.
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "tests/e2e/fixture.h"
#include "tests/e2e/reda_process.h"
#include "tests/support/temp_folder.h"

namespace e2e {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

class PlainSession : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    fixture_ = new test_support::TempFolder("e2e-plain");
    const test_support::TempFolder& f = *fixture_;
    f.Folder("Program Files/Common Files");
    f.File("Program Files/README.TXT", std::string(1234, 'x'));
    f.File("Program Files/A name longer than its column.txt", std::string(5, 'x'));
    f.File("Program Files/locked.txt");
    fs::permissions(f.Host("Program Files/locked.txt"),
                    fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    f.File("Program Files/.profile", std::string(17, 'x'));
    f.File("Program Files/DVD image.iso");
    // Sparse: 3 GiB, whose low 32 bits read as a negative size.
    fs::resize_file(f.Host("Program Files/DVD image.iso"), 3ull << 30);
    // A program the machine starts by its DOS path: it leaves a file named by its argument.
    f.Folder("tools");
    std::ofstream(f.Host("tools/leave-file")) << "#!/bin/sh\necho left > \"$1\"\n";
    fs::permissions(f.Host("tools/leave-file"), fs::perms::owner_all);
    f.Folder("cd");
    f.Folder("stick");
    f.Folder("server");
    f.Folder("ram");
  }
  static void TearDownTestSuite() {
    delete fixture_;
    fixture_ = nullptr;
  }

  // C: the fixture, D: to G: one drive of each further type, booted in C:\Program Files.
  static Launch Session(std::vector<std::string> args = {}) {
    const test_support::TempFolder& f = *fixture_;
    for (const std::string& drive :
         {"--drive=C=" + f.root() + ",fixed", "--drive=D=" + f.Host("cd") + ",cdrom",
          "--drive=E=" + f.Host("stick") + ",removable",
          "--drive=F=" + f.Host("server") + ",network", "--drive=G=" + f.Host("ram") + ",ram"}) {
      args.push_back(drive);
    }
    return PlainLaunch(f.Host("Program Files"), std::move(args));
  }

  static test_support::TempFolder* fixture_;
  std::error_code ignored_;
};
test_support::TempFolder* PlainSession::fixture_ = nullptr;

// The report on a machine with the bridge, its memory figures masked.
constexpr std::string_view kReport =
    "Win32 Init Status = TRUE\r\n"
    "\r\n"
    "System memory in use : #%\r\n"
    "Total physical memory: # bytes\r\n"
    "Free  physical memory: # bytes\r\n"
    "Total page file      : # bytes\r\n"
    "Free  page file      : # bytes\r\n"
    "Total virtual memory : # bytes\r\n"
    "Free  virtual memory : # bytes\r\n"
    "\r\n"
    "Drive A: = Invalid drive\r\n"
    "Drive B: = Invalid drive\r\n"
    "Drive C: = Fixed drive\r\n"
    "Drive D: = CDROM drive\r\n"
    "Drive E: = Removeable drive\r\n"
    "Drive F: = Network drive\r\n"
    "Drive G: = Ram drive\r\n"
    "Drive H: = Invalid drive\r\n"
    "\r\n"
    "The current directory is: C:\\Program Files\r\n"
    "The current drive is    : C:\r\n"
    "\\WIN95 is on this drive : FALSE\r\n"
    "Your Windows is in      : C:\\WINDOWS\r\n"
    "Your TEMP directory is  : C:\\TEMP\r\n"
    "\r\n";

// The listing of "*.*" in C:\Program Files, in the order the search gives: by name without
// regard to case, "." and ".." first.
constexpr std::string_view kProgramFilesListing =
    ".            = .                    [DIR]         0 bytes\r\n"
    "..           = ..                   [DIR]         0 bytes\r\n"
    "PROFIL~1     = .profile             [34]         17 bytes\r\n"
    "ANAMEL~1.TXT = A name longer than its column.txt [32]          5 bytes\r\n"
    "COMMON~1     = Common Files         [DIR]         0 bytes\r\n"
    "DVDIMA~1.ISO = DVD image.iso        [32]   -1073741824 bytes\r\n"
    "locked.txt   = locked.txt           [33]          0 bytes\r\n"
    "README.TXT   = README.TXT           [32]       1234 bytes\r\n";

std::string Transcript(const Outcome& outcome) {
  return MaskMemoryFigures(outcome.out);
}

TEST_F(PlainSession, ReportThenListingsAndPromptsUntilAnEmptyProgramName) {
  const Outcome outcome = RunReda(Session(), "*.*\nnothing-to-start\n\"Common Files\"\n\n");
  EXPECT_EQ(Transcript(outcome), std::string(kReport) + "Enter a File Spec: *.*\r\n" +
                                     std::string(kProgramFilesListing) +
                                     "\r\n"
                                     "Enter a Program name: nothing-to-start\r\n"
                                     "Enter a File Spec: \"Common Files\"\r\n"
                                     "COMMON~1     = Common Files         [DIR]         0 bytes\r\n"
                                     "\r\n"
                                     "Enter a Program name: \r\n");
  // The program says nothing of the failed start; reda does, as a shell would, beside it.
  EXPECT_EQ(outcome.err, "reda: nothing-to-start: The system cannot find the file specified.\n");
  EXPECT_EQ(outcome.exitCode, 0);
}

// Patterns as a user types them, listed as Windows lists them: "?" gives "." and "..", a
// trailing blank drops the period before it ("*. " is every entry), "*." the names without an
// extension (".profile" through its alias PROFIL~1), "nul" the device, as Windows 98 reports it.
TEST_F(PlainSession, PatternsListAsOnWindows) {
  const std::string dots =
      ".            = .                    [DIR]         0 bytes\r\n"
      "..           = ..                   [DIR]         0 bytes\r\n";
  const Outcome outcome = RunReda(Session(), "?\nnothing\n*. \nnothing\n*.\nnothing\nnul\nq\n");
  EXPECT_EQ(Transcript(outcome), std::string(kReport) + "Enter a File Spec: ?\r\n" + dots +
                                     "\r\nEnter a Program name: nothing\r\n"
                                     "Enter a File Spec: *. \r\n" +
                                     std::string(kProgramFilesListing) +
                                     "\r\nEnter a Program name: nothing\r\n"
                                     "Enter a File Spec: *.\r\n" +
                                     dots +
                                     "PROFIL~1     = .profile             [34]         17 bytes\r\n"
                                     "COMMON~1     = Common Files         [DIR]         0 bytes\r\n"
                                     "\r\nEnter a Program name: nothing\r\n"
                                     "Enter a File Spec: nul\r\n"
                                     "nul          = nul                  [64]          0 bytes\r\n"
                                     "\r\nEnter a Program name: q\r\n");
  EXPECT_EQ(outcome.exitCode, 0);
}

TEST_F(PlainSession, WaysOfEndingAtThePrompts) {
  struct Case {
    std::string_view input;
    std::string_view afterReport;
  } cases[] = {
      // q at the first prompt ends before any listing.
      {"q\n*.*\n", "Enter a File Spec: q\r\n"},
      // q at the program prompt, after a specification that matches nothing.
      {"no-such-file\nq\n", "Enter a File Spec: no-such-file\r\n\r\nEnter a Program name: q\r\n"},
      // Upper-case Q and a q with blanks are specifications; an empty one lists nothing.
      {"Q\n q \n\nq\n",
       "Enter a File Spec: Q\r\n\r\nEnter a Program name:  q \r\n"
       "Enter a File Spec: \r\n\r\nEnter a Program name: q\r\n"},
      // The end of input reads as an empty line.
      {"", "Enter a File Spec: \r\n\r\nEnter a Program name: \r\n"},
  };
  for (const Case& c : cases) {
    const Outcome outcome = RunReda(Session(), c.input);
    EXPECT_EQ(Transcript(outcome), std::string(kReport) + std::string(c.afterReport))
        << "input: " << c.input;
    EXPECT_EQ(outcome.exitCode, 0);
  }
}

TEST_F(PlainSession, AStartedProgramRunsInTheCurrentDirectory) {
  // By its DOS path, and by a bare name from the host's PATH, which no drive holds here.
  const struct {
    std::string program;
    uintmax_t madeSize;
  } cases[] = {{"C:\\tools\\leave-file \"made by child.txt\"", 5},
               {"touch \"made by child.txt\"", 0}};
  const std::string made = fixture_->Host("Program Files/made by child.txt");
  for (const auto& c : cases) {
    const Outcome outcome = RunReda(Session(), "nothing\n" + c.program + "\nq\n");
    EXPECT_EQ(Transcript(outcome), std::string(kReport) +
                                       "Enter a File Spec: nothing\r\n\r\n"
                                       "Enter a Program name: " +
                                       c.program +
                                       "\r\n"
                                       "Enter a File Spec: q\r\n");
    EXPECT_EQ(outcome.exitCode, 0);
    // The loop does not wait for the program; give it a moment.
    for (int i = 0; i < 100 && fs::file_size(made, ignored_) != c.madeSize; ++i) {
      std::this_thread::sleep_for(20ms);
    }
    EXPECT_EQ(fs::file_size(made, ignored_), c.madeSize) << c.program;
    fs::remove(made, ignored_);
  }
}

TEST_F(PlainSession, AStartedProgramWritesToStandardErrorOnly) {
  // The quotes split the typed line from what the program writes.
  const Outcome outcome = RunReda(Session(), "nothing\necho child\"\"-output\nq\n");
  EXPECT_EQ(Transcript(outcome), std::string(kReport) +
                                     "Enter a File Spec: nothing\r\n\r\n"
                                     "Enter a Program name: echo child\"\"-output\r\n"
                                     "Enter a File Spec: q\r\n");
  EXPECT_NE(outcome.err.find("child-output\n"), std::string::npos) << outcome.err;
  EXPECT_EQ(outcome.exitCode, 0);
}

// Without the bridge each of the nine direct 32-bit calls of the report asks whether to go on.
constexpr std::string_view kQuestion = "Call32: Error calling 32 bit function, continue? [Yes/No] ";

// The report without the bridge up to its drives: every memory figure is 0.
constexpr std::string_view kStatusAndMemoryWithoutBridge =
    "Win32 Init Status = FALSE\r\n"
    "\r\n"
    "System memory in use : 0%\r\n"
    "Total physical memory: 0 bytes\r\n"
    "Free  physical memory: 0 bytes\r\n"
    "Total page file      : 0 bytes\r\n"
    "Free  page file      : 0 bytes\r\n"
    "Total virtual memory : 0 bytes\r\n"
    "Free  virtual memory : 0 bytes\r\n"
    "\r\n";

TEST_F(PlainSession, WithoutTheBridgeTheReportAsksNineTimesAndListsNothing) {
  const Outcome outcome = RunReda(Session({"--system=win31", "--answer=yes"}), "*.*\nq\n");
  EXPECT_EQ(outcome.out, std::string(kStatusAndMemoryWithoutBridge) +
                             "Drive A: = Unknown drive\r\n"
                             "Drive B: = Unknown drive\r\n"
                             "Drive C: = Unknown drive\r\n"
                             "Drive D: = Unknown drive\r\n"
                             "Drive E: = Unknown drive\r\n"
                             "Drive F: = Unknown drive\r\n"
                             "Drive G: = Unknown drive\r\n"
                             "Drive H: = Unknown drive\r\n"
                             "\r\n"
                             "The current directory is: C:\\PROGRA~1\r\n"
                             "The current drive is    : C:\r\n"
                             "\\WIN95 is on this drive : FALSE\r\n"
                             "Your Windows is in      : C:\\WINDOWS\r\n"
                             "Your TEMP directory is  : C:\\TEMP\r\n"
                             "\r\n"
                             "Enter a File Spec: *.*\r\n"
                             "\r\n"
                             "Enter a Program name: q\r\n");
  std::string nine;
  for (int i = 0; i < 9; ++i) nine += std::string(kQuestion) + "Yes\n";
  EXPECT_EQ(outcome.err, nine);
  EXPECT_EQ(outcome.exitCode, 0);
}

TEST_F(PlainSession, StoppingAtTheQuestionEndsWithOne) {
  struct Case {
    std::string answerOption;
    std::string_view input;
    std::string out, err;
  } cases[] = {
      {"--answer=no", "", "Win32 Init Status = FALSE\r\n\r\n", std::string(kQuestion) + "No\n"},
      // Asked on standard input: the memory query goes on, drive A's stops.
      {"--answer=ask", "y\nno\n", std::string(kStatusAndMemoryWithoutBridge) + "Drive A: = ",
       std::string(kQuestion) + "y\n" + std::string(kQuestion) + "no\n"},
  };
  for (const Case& c : cases) {
    const Outcome outcome = RunReda(Session({"--system=win31", c.answerOption}), c.input);
    EXPECT_EQ(outcome.out, c.out);
    EXPECT_EQ(outcome.err, c.err);
    EXPECT_EQ(outcome.exitCode, 1);
  }
}

TEST_F(PlainSession, CtrlCAtAPromptEndsWith255) {
  RedaProcess reda(Session());
  ASSERT_TRUE(reda.WaitForOutput("Enter a File Spec: ", 5s));
  reda.Write("*.*\n");
  ASSERT_TRUE(reda.WaitForOutput("Enter a Program name: ", 5s));
  reda.Signal(SIGINT);
  const Outcome outcome = reda.Finish(RedaProcess::Input::KeepOpen);
  EXPECT_EQ(Transcript(outcome), std::string(kReport) + "Enter a File Spec: *.*\r\n" +
                                     std::string(kProgramFilesListing) +
                                     "\r\nEnter a Program name: ");
  EXPECT_EQ(outcome.exitCode, 255);
}

TEST(Launcher, BadOptionsStopBeforeAnythingStarts) {
  // The last two are found bad only when the launcher acts on them: standard input here is a
  // pipe, no terminal.
  for (const char* option : {"--system=win2000", "--ui", "--drive=D=/no/such/folder", "extra",
                             "--trace=/no/such/folder/trace.log", "--ui=window"}) {
    const Outcome outcome = RunReda(PlainLaunch("/", {option}), "q\n");
    EXPECT_EQ(outcome.out, "") << option;
    EXPECT_EQ(outcome.err.rfind("reda: ", 0), 0u) << outcome.err;
    EXPECT_NE(outcome.err.find("Try 'reda --help'"), std::string::npos) << outcome.err;
    EXPECT_EQ(outcome.exitCode, 2);
  }
}

TEST(Launcher, HelpAndVersion) {
  const Outcome help = RunReda(PlainLaunch("/", {"--help"}), "");
  EXPECT_EQ(help.exitCode, 0);
  EXPECT_EQ(help.out.rfind("Usage: reda [OPTION]...\n", 0), 0u);
  EXPECT_NE(help.out.find("--system=NAME"), std::string::npos);
  const Outcome version = RunReda(PlainLaunch("/", {"--version"}), "");
  EXPECT_EQ(version.exitCode, 0);
  EXPECT_EQ(version.out.rfind("reda ", 0), 0u);
}

}  // namespace
}  // namespace e2e
