// The window's settings, its exit hook and the ways the program ends, with a front end that
// records what the window asks of it.
#include "machine/terminal/window/terminal_window.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <functional>
#include <string>
#include <vector>

#include "machine/machine.h"
#include "platform/user16.h"
#include "tests/support/code_pages.h"

namespace {

using namespace machine::terminal;

struct Recorder : FrontEnd {
  std::vector<std::string>& events;
  ScreenModel* screen = nullptr;
  EndWatch* ends = nullptr;
  WindowSettings opened{};
  std::string written;
  std::function<std::optional<std::string>()> onRead = [] { return std::string("line"); };
  EndRequest onWrite = EndRequest::None;
  EndRequest onAsk = EndRequest::None;
  std::optional<int16_t> answer = platform::IDYES;

  explicit Recorder(std::vector<std::string>& e) : events(e) {}
  void Attach(ScreenModel& s, EndWatch& e) override {
    screen = &s;
    ends = &e;
  }
  void Open(const WindowSettings& settings) override {
    opened = settings;
    events.push_back("open");
  }
  void Wrote(std::string_view bytes) override {
    written += bytes;
    ends->Request(onWrite);
  }
  std::optional<std::string> ReadLine(size_t) override { return onRead(); }
  std::optional<int16_t> AskMessageBox(std::string_view text, std::string_view, uint16_t) override {
    events.push_back("ask " + std::string(text));
    ends->Request(onAsk);
    return answer;
  }
  void ShowScriptedAnswer(std::string_view text, std::string_view, uint16_t,
                          int16_t answer) override {
    events.push_back("scripted " + std::string(text) + " " + std::to_string(answer));
  }
  void WaitUntilClosed() override { events.push_back("wait " + screen->Caption()); }
  void Destroy() override { events.push_back("destroy"); }
};

struct WindowFixture {
  machine::Machine machine;
  std::vector<std::string> events;
  Recorder* front;
  TerminalWindow window;

  explicit WindowFixture(Answers answers = Answers::Ask,
                         const machine::text::CodePage& page = machine::text::CodePage::Utf8())
      : front(new Recorder(events)),
        window(machine.cpu(), machine.runtime(), std::unique_ptr<FrontEnd>(front), "C:\\REDA.EXE",
               answers, page) {
    // An exit hook installed before the terminal's, as the bridge's is.
    machine.runtime().SetExitProc(machine.cpu().Register("earlier", &Earlier, this));
  }
  static uint32_t Earlier(void* self, platform::Cpu& cpu) {
    static_cast<WindowFixture*>(self)->events.push_back("earlier hook");
    cpu.ReturnFar(0);
    return 0;
  }
  int Run(const std::function<void(TerminalWindow&)>& body) {
    return machine.RunTask([&] {
      window.InitTerminal();
      body(window);
    });
  }
};

// The program's ANSI text is shown as Unicode: listing lines padded in ANSI bytes keep their
// columns on the screen, one cell a byte (two for a double-byte character); a typed line and a
// message box's text cross the same way.
TEST(TerminalWindowTest, ShowsTheAnsiPageAsUnicode) {
  const struct {
    const char* page;
    std::string_view line;  // as the program writes it
    std::string_view shown;
    const char* question;  // a message box's text, as the program passes it
    const char* asked;     // as the front end shows it
  } cases[] = {
      {"1252", "caf\xE9.txt     = caf\xE9.txt             [32]",
       "caf\xC3\xA9.txt     = caf\xC3\xA9.txt             [32]", "caf\xE9?", "ask caf\xC3\xA9?"},
      {"932",
       "\x93\xFA\x96\x7B\x8C\xEA~1.TXT = \x93\xFA\x96\x7B\x8C\xEA\x82\xCC\x83\x74\x83\x40"
       "\x83\x43\x83\x8B.txt [32]",
       "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E~1.TXT = \xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E"
       "\xE3\x81\xAE\xE3\x83\x95\xE3\x82\xA1\xE3\x82\xA4\xE3\x83\xAB.txt [32]",
       "\x93\xFA?", "ask \xE6\x97\xA5?"},
  };
  for (const auto& c : cases) {
    WindowFixture f(Answers::Ask, test_support::CodePageNamed(c.page));
    f.front->onRead = [] { return std::string("caf\xC3\xA9"); };
    std::string typed;
    f.Run([&](TerminalWindow& w) {
      w.Write(c.line);
      w.WriteLn();
      typed = w.ReadLine(259);
      w.Dialogs().AskMessageBox(c.question, "C", platform::MB_YESNO);
      w.CloseTerminal();
    });
    const ScreenModel& s = f.window.Screen();
    EXPECT_EQ(s.RowText(0), c.shown) << c.page;
    EXPECT_EQ(s.At(0, 35).ch, U' ') << c.page;  // " [" from column 36
    EXPECT_EQ(s.At(0, 36).ch, U'[') << c.page;
    EXPECT_EQ(typed, c.page == std::string_view("932") ? "caf?" : "caf\xE9") << c.page;
    EXPECT_NE(std::find(f.events.begin(), f.events.end(), c.asked), f.events.end()) << c.page;
  }
}

TEST(TerminalWindowTest, TakesTheSettingsAtTheFirstCharacterWritten) {
  WindowFixture f;
  f.Run([&](TerminalWindow& w) {
    EXPECT_STREQ(w.TermTitle, "C:\\REDA.EXE");
    w.TermWindowPos = {1, 1};
    w.TermBufferSize = {12, 4};
    w.TermWindowSize = {700, 550};
    std::strcpy(w.TermTitle, " Sample");
    w.Write("");  // no character: no window yet
    EXPECT_FALSE(w.WindowExists());
    w.Write("Win32 Init Status = ");
    EXPECT_TRUE(w.WindowExists());
    w.TermBufferSize = {80, 25};  // too late
    std::strcpy(w.TermTitle, "other");
    w.WriteBool(true);
    w.WriteLn();
    w.WriteInt(-42, 6);
    w.WriteChar('%');
    w.CloseTerminal();
  });
  EXPECT_EQ(f.front->opened.position.x, 1);
  EXPECT_EQ(f.front->opened.size.y, 550);
  const ScreenModel& s = f.window.Screen();
  EXPECT_EQ(s.Columns(), 12);
  EXPECT_EQ(s.Lines(), 4);
  EXPECT_EQ(s.Title(), " Sample");
  EXPECT_EQ(s.RowText(0), "Win32 Init S");
  EXPECT_EQ(s.RowText(1), "tatus = TRUE");
  EXPECT_EQ(s.RowText(2), "");  // TRUE filled the line: the cursor wrapped before the CR
  EXPECT_EQ(s.RowText(3), "   -42%");
  EXPECT_EQ(f.front->written, "Win32 Init Status = TRUE\r\n   -42%");
}

TEST(TerminalWindowTest, TitleFromALongModuleNameIsCutToWholeCharacters) {
  machine::Machine m;
  std::vector<std::string> events;
  const std::string name = std::string(78, 'a') + "\xc3\xa9";  // 80 bytes
  TerminalWindow w(m.cpu(), m.runtime(), std::make_unique<Recorder>(events), name);
  w.InitTerminal();
  EXPECT_EQ(std::string(w.TermTitle), std::string(78, 'a'));
}

struct EndCase {
  const char* what;
  std::function<void(WindowFixture&)> arrange;
  std::function<void(TerminalWindow&)> body;
  int exitCode;
  std::vector<std::string> events;
};

class TerminalWindowEnds : public testing::TestWithParam<EndCase> {};

TEST_P(TerminalWindowEnds, RunTheHooksAndLeaveTheWindowAsTheyShould) {
  const EndCase& c = GetParam();
  WindowFixture f;
  std::strcpy(f.window.TermTitle, "T");
  if (c.arrange) c.arrange(f);
  EXPECT_EQ(f.Run([&](TerminalWindow& w) {
    std::strcpy(w.TermTitle, "T");
    c.body(w);
  }),
            c.exitCode);
  EXPECT_EQ(f.events, c.events);
  EXPECT_FALSE(f.window.WindowExists());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TerminalWindowEnds,
    testing::Values(EndCase{"CloseTerminal destroys the window and ends with 0",
                            nullptr,
                            [](TerminalWindow& w) {
                              w.Write("x");
                              w.CloseTerminal();
                            },
                            0,
                            {"open", "destroy", "earlier hook"}},
                    EndCase{"the end of the program leaves the window inactive until closed",
                            nullptr,
                            [](TerminalWindow& w) { w.Write("x"); },
                            0,
                            {"open", "wait (Inactive T)", "destroy", "earlier hook"}},
                    EndCase{"a second InitTerminal hooks the exit only once",
                            nullptr,
                            [](TerminalWindow& w) {
                              w.InitTerminal();
                              w.Write("x");
                            },
                            0,
                            {"open", "wait (Inactive T)", "destroy", "earlier hook"}},
                    EndCase{"a halt with the window never shown does not wait",
                            nullptr,
                            [](TerminalWindow&) {},
                            0,
                            {"earlier hook"}},
                    EndCase{"Ctrl+C in a read ends with 255, the window left inactive",
                            [](WindowFixture& f) {
                              f.front->onRead = [&f]() -> std::optional<std::string> {
                                f.front->ends->Request(EndRequest::Interrupt);
                                return std::nullopt;
                              };
                            },
                            [](TerminalWindow& w) {
                              w.Write("Enter a File Spec: ");
                              w.ReadLine(259);
                              ADD_FAILURE() << "the read came back";
                            },
                            255,
                            {"open", "wait (Inactive T)", "destroy", "earlier hook"}},
                    EndCase{"closing the window ends with 255 at the write, without the wait",
                            [](WindowFixture& f) { f.front->onWrite = EndRequest::Close; },
                            [](TerminalWindow& w) {
                              w.Write("x");
                              ADD_FAILURE() << "the write came back";
                            },
                            255,
                            {"open", "destroy", "earlier hook"}},
                    EndCase{"SIGINT ends with 255 at the next write, the window left inactive",
                            nullptr,
                            [](TerminalWindow& w) {
                              w.Write("x");
                              raise(SIGINT);
                              w.Write("y");
                              ADD_FAILURE() << "the write came back";
                            },
                            255,
                            {"open", "wait (Inactive T)", "destroy", "earlier hook"}},
                    EndCase{"SIGHUP ends with 255 at the next write, the window gone",
                            nullptr,
                            [](TerminalWindow& w) {
                              w.Write("x");
                              raise(SIGHUP);
                              w.Write("y");
                              ADD_FAILURE() << "the write came back";
                            },
                            255,
                            {"open", "destroy", "earlier hook"}},
                    EndCase{"a close outweighs an interrupt",
                            [](WindowFixture& f) {
                              f.front->onRead = [&f]() -> std::optional<std::string> {
                                f.front->ends->Request(EndRequest::Interrupt);
                                f.front->ends->Request(EndRequest::Close);
                                return std::nullopt;
                              };
                            },
                            [](TerminalWindow& w) { w.ReadLine(259); },
                            255,
                            {"open", "destroy", "earlier hook"}},
                    EndCase{"an interrupt during a message box ends with 255 after it",
                            [](WindowFixture& f) {
                              f.front->answer = std::nullopt;
                              f.front->onAsk = EndRequest::Interrupt;
                            },
                            [](TerminalWindow& w) {
                              w.Write("x");
                              w.Dialogs().AskMessageBox("Q?", "C", platform::MB_YESNO);
                              ADD_FAILURE() << "the message box came back";
                            },
                            255,
                            {"open", "ask Q?", "wait (Inactive T)", "destroy", "earlier hook"}}),
    [](const testing::TestParamInfo<EndCase>& info) {
      std::string name;
      for (const char* p = info.param.what; *p != 0; ++p)
        name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
      return name;
    });

TEST(TerminalWindowTest, MessageBoxesAreAskedOrAnsweredByTheScript) {
  WindowFixture asking;
  EXPECT_EQ(asking.window.Dialogs().AskMessageBox("Q?", "C", platform::MB_YESNO), platform::IDYES);
  asking.front->answer = std::nullopt;  // no answer and no end: the box's refusal
  EXPECT_EQ(asking.window.Dialogs().AskMessageBox("Q?", "C", platform::MB_YESNO), platform::IDNO);
  EXPECT_EQ(asking.events, (std::vector<std::string>{"ask Q?", "ask Q?"}));

  for (auto [answers, id] :
       {std::pair{Answers::Yes, platform::IDYES}, std::pair{Answers::No, platform::IDNO}}) {
    WindowFixture scripted(answers);
    EXPECT_EQ(scripted.window.Dialogs().AskMessageBox("Q?", "C", platform::MB_YESNO), id);
    EXPECT_EQ(scripted.events, std::vector<std::string>{"scripted Q? " + std::to_string(id)});
  }
}

}  // namespace
