// The desktop's rules without a terminal: consoles stand in for started programs, keys and mouse
// reports are the desktop's own events.
#include "machine/terminal/desktop/desktop.h"

#include <map>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "platform/user16.h"

namespace machine::terminal {
namespace {

class FakeConsole final : public DesktopConsole {
 public:
  Extent BufferExtent() const override { return Extent{25, 80, 0, 0, running}; }
  std::string Caption() const override {
    return running ? command : "(Finished, exit " + std::to_string(exitCode) + ") " + command;
  }
  std::string CommandLine() const override { return command; }
  bool Running() const override { return running; }
  std::optional<uint32_t> ExitCode() const override {
    return running ? std::nullopt : std::optional<uint32_t>(exitCode);
  }
  bool WroteAnything() const override { return wrote; }
  Clock::time_point StartedAt() const override { return started; }
  bool EndedSilently() const override { return !running && !wrote; }
  bool TakeNews() override { return std::exchange(news, false); }
  void Resize(int, int) override {}
  void Type(const Key& key) override { typed.push_back(key); }
  void Paste(std::string_view text) override { pasted += text; }
  std::string Text(int line, int from, int to) const override {
    const std::string row = line < static_cast<int>(lines.size()) ? lines[line] : "";
    std::string text = row.substr(std::min<size_t>(from, row.size()), to - from);
    return text.erase(text.find_last_not_of(' ') + 1);
  }
  bool WantsMouse() const override { return wantsMouse; }
  bool WantsAllMotion() const override { return wantsAllMotion; }
  bool AlternateScreen() const override { return alternateScreen; }
  int ScreenRows() const override { return 25; }
  void SendMouse(const Mouse& m, int row, int column) override {
    mouse.push_back({m.action, row, column});
  }
  struct Report {
    Mouse::Action action;
    int row, column;
    friend bool operator==(const Report&, const Report&) = default;
  };
  bool wantsMouse = false, wantsAllMotion = false, alternateScreen = false;
  std::vector<std::string> lines;
  std::string pasted;
  std::vector<Report> mouse;

  std::string command = "cmd";
  uint32_t exitCode = 0;
  bool running = true, wrote = true, news = false;
  Clock::time_point started = Clock::now();
  std::vector<Key> typed;
};

class FakeConsoles final : public DesktopConsoles {
 public:
  // Every console counts as changed each turn unless a test says which did.
  std::vector<WindowId> TakeChanged() override {
    if (changed) return std::exchange(*changed, {});
    std::vector<WindowId> ids;
    for (const auto& [id, c] : consoles) ids.push_back(id);
    return ids;
  }
  DesktopConsole* Console(WindowId id) override {
    const auto it = consoles.find(id);
    return it == consoles.end() ? nullptr : &it->second;
  }
  const DesktopConsole* Console(WindowId id) const override {
    const auto it = consoles.find(id);
    return it == consoles.end() ? nullptr : &it->second;
  }
  void Close(WindowId id) override {
    closed.push_back(id);
    consoles.erase(id);
  }

  std::string_view LastStart() const override { return lastStart; }

  std::map<WindowId, FakeConsole> consoles;
  std::optional<std::vector<WindowId>> changed;
  std::vector<WindowId> closed;
  std::string lastStart;
};

constexpr Modifiers kAlt{false, true, false}, kShift{true, false, false};

class DesktopTest : public testing::Test {
 protected:
  DesktopTest() {
    screen_.Create(120, 250, "Program");
    desktop_.SetScreenSize(120, 45);
    desktop_.OpenProgram(screen_, WindowSettings{{0, 0}, {700, 550}});
  }

  // A console whose program has written: it shows at the next look, with the focus.
  FakeConsole& Start(WindowId id) {
    FakeConsole& c = consoles_.consoles[id];
    c.command = "cmd" + std::to_string(id);
    desktop_.UpdateConsoles(Clock::now());
    return c;
  }
  void End(WindowId id) {
    consoles_.consoles[id].running = false;
    desktop_.UpdateConsoles(Clock::now());
  }
  WindowId Focused() const { return desktop_.Windows().Focused(); }
  bool Press(const Key& k) { return desktop_.Handle(k); }
  void Click(int x, int y) {
    desktop_.Handle(Mouse{Mouse::Action::Press, 0, x, y, {}});
    desktop_.Handle(Mouse{Mouse::Action::Release, 0, x, y, {}});
  }
  Rect FrameOf(WindowId id) const {
    return desktop_.Windows().FrameOf(*desktop_.Windows().Find(id), 120, 45);
  }

  using Clock = Desktop::Clock;
  static constexpr WindowId kProgram = Desktop::kProgram;
  ScreenModel screen_;
  FakeConsoles consoles_;
  std::vector<EndRequest> requests_;
  Desktop desktop_{consoles_, [this](EndRequest r) { requests_.push_back(r); }};
};

TEST_F(DesktopTest, AConsoleThatEndsGivesTheFocusBack) {
  Start(1);
  EXPECT_EQ(Focused(), 1) << "a console comes with the focus";
  EXPECT_TRUE(Press(CharKey(U'x')));
  EXPECT_EQ(consoles_.consoles[1].typed.size(), 1u) << "keys go to its program";

  End(1);
  EXPECT_EQ(Focused(), kProgram) << "back to the window it took the focus from";
  EXPECT_TRUE(desktop_.Windows().Has(1)) << "its window stays, with its text";
  EXPECT_FALSE(Press(CharKey(U'*'))) << "typed text is the program window's again";
  EXPECT_EQ(consoles_.consoles[1].typed.size(), 1u);

  // The window it came from has ended meanwhile: the front-most running one takes the focus.
  Start(2);
  Start(3);
  End(2);
  EXPECT_EQ(Focused(), 3);
  End(3);
  EXPECT_EQ(Focused(), kProgram);
}

TEST_F(DesktopTest, WhenEveryOtherWindowIsFinishedOrMinimisedNoneHasTheFocus) {
  Start(1);
  End(1);
  Start(2);
  desktop_.Handle(CharKey(U' ', kAlt));  // the system menu of 2, then Minimize
  desktop_.Handle(CharKey(U'n'));
  EXPECT_TRUE(desktop_.Windows().Find(2)->minimised);
  ASSERT_EQ(Focused(), kProgram) << "the window behind it";
  Start(3);
  EXPECT_EQ(Focused(), 3);
  // The program's window is gone; 1 has ended and 2 is minimised.
  desktop_.CloseProgram();
  End(3);
  EXPECT_EQ(Focused(), kNoWindow);
  EXPECT_TRUE(Press(CharKey(U'a')));
  EXPECT_TRUE(desktop_.TakeBeep()) << "a key no window takes is heard to go nowhere";
}

TEST_F(DesktopTest, AFinishedConsoleGivenTheFocusClosesOnItsKeys) {
  for (const Key& close : {CodeKey(KeyCode::Escape), CharKey(U'q'), CharKey(U'Q'),
                           CodeKey(KeyCode::Enter), FunctionKey(4, kAlt)}) {
    Start(1);
    End(1);
    Press(CodeKey(KeyCode::Tab, kAlt));
    ASSERT_EQ(Focused(), 1);
    EXPECT_TRUE(desktop_.Finished(1));
    EXPECT_EQ(desktop_.CaptionOf(1), "(Finished, exit 0) cmd1");
    EXPECT_TRUE(Press(CharKey(U'x')));
    EXPECT_TRUE(desktop_.TakeBeep()) << "an ended program takes no keys";
    EXPECT_TRUE(desktop_.Windows().Has(1));
    Press(close);
    EXPECT_FALSE(desktop_.Windows().Has(1));
    EXPECT_EQ(consoles_.closed.back(), 1);
    EXPECT_EQ(Focused(), kProgram);
  }
}

TEST_F(DesktopTest, KeysBelongToTheProgramsButTheDesktopsFew) {
  FakeConsole& c = Start(1);
  Start(2);
  FakeConsole& c2 = consoles_.consoles[2];
  // F1..F12 and Ctrl and Alt combinations reach the program.
  for (const Key& k : {FunctionKey(6), FunctionKey(6, kShift), CharKey(U'x', kAlt), CharKey(3),
                       CodeKey(KeyCode::Escape), CharKey(kCtrlL)}) {
    c2.typed.clear();
    EXPECT_TRUE(Press(k));
    ASSERT_EQ(c2.typed.size(), 1u);
    EXPECT_EQ(c2.typed[0], k);
  }
  EXPECT_TRUE(desktop_.TakeRedraw()) << "Ctrl+L redraws as well";
  EXPECT_EQ(Focused(), 2);

  // Alt+Tab and Alt+Shift+Tab go round in the order the windows came.
  Press(CodeKey(KeyCode::Tab, kAlt));
  EXPECT_EQ(Focused(), kProgram);
  Press(CodeKey(KeyCode::Tab, Modifiers{true, true, false}));
  EXPECT_EQ(Focused(), 2);
  // The prefix and a key do the same where Alt does not arrive; typed twice it is the program's.
  Press(CharKey(kPrefixKey));
  Press(CodeKey(KeyCode::Tab));
  EXPECT_EQ(Focused(), kProgram);
  Press(CharKey(kPrefixKey));
  Press(CharKey(U'p'));
  EXPECT_EQ(Focused(), 2);
  c2.typed.clear();
  Press(CharKey(kPrefixKey));
  Press(CharKey(kPrefixKey));
  ASSERT_EQ(c2.typed.size(), 1u);
  EXPECT_EQ(c2.typed[0], CharKey(kPrefixKey));
  Press(CharKey(kPrefixKey));
  Press(CharKey(U'z'));
  EXPECT_TRUE(desktop_.TakeBeep()) << "the prefix with a key it does not know";
  EXPECT_EQ(c2.typed.size(), 1u);
  // Alt+Esc: the front window to the back, the focus to the one then in front.
  Press(CodeKey(KeyCode::Escape, kAlt));
  EXPECT_EQ(desktop_.Windows().ZOrder().front().id, 2);
  EXPECT_EQ(Focused(), kProgram);
  EXPECT_TRUE(c.typed.empty());
  // Alt+Space: the system menu, by the prefix as well.
  Press(CharKey(kPrefixKey));
  Press(CharKey(U' '));
  EXPECT_EQ(desktop_.OpenMenu().id, kProgram);
}

TEST_F(DesktopTest, TheProgramsMenuOpensTheTraceOnlyWhereItCanBeWatched) {
  EXPECT_EQ(desktop_.SystemMenuOf(kProgram).size(), kSystemMenu.size()) << "nothing offered";
  int opened = 0;
  desktop_.OfferTrace([&] { ++opened; });
  Start(1);
  EXPECT_EQ(desktop_.SystemMenuOf(1).size(), kSystemMenu.size()) << "a console's menu";
  ASSERT_EQ(desktop_.SystemMenuOf(kProgram).size(), kProgramMenu.size());
  Press(CodeKey(KeyCode::Escape, kAlt));  // the program's window to the front
  ASSERT_EQ(Focused(), kProgram);
  Press(CharKey(U' ', kAlt));
  ASSERT_EQ(desktop_.OpenMenu().id, kProgram);
  Press(CharKey(U't'));
  EXPECT_EQ(opened, 1);
  EXPECT_EQ(desktop_.OpenMenu().id, kNoWindow) << "the menu closes";
}

TEST_F(DesktopTest, ClosingARunningConsoleAsksFirst) {
  Start(1);
  Press(FunctionKey(4, kAlt));
  const Dialog* question = desktop_.ShownDialog();
  ASSERT_NE(question, nullptr);
  EXPECT_EQ(question->text, "This program is still running. Do you want to end it?");
  EXPECT_TRUE(Press(CharKey(U'n')));
  EXPECT_EQ(desktop_.ShownDialog(), nullptr);
  EXPECT_TRUE(consoles_.closed.empty());

  // The close box, then Yes.
  const Rect f = FrameOf(1);
  Click(LayOut(f).closeBoxX + 1, f.y);
  ASSERT_NE(desktop_.ShownDialog(), nullptr);
  EXPECT_FALSE(Press(CharKey(U'x')) && !desktop_.ShownDialog()) << "the question stays up";
  Press(CharKey(U'y'));
  EXPECT_EQ(consoles_.closed, std::vector<WindowId>{1});
  EXPECT_FALSE(desktop_.Windows().Has(1));

  // An ended program's window closes at once.
  Start(2);
  End(2);
  Press(CodeKey(KeyCode::Tab, kAlt));
  Press(FunctionKey(4, kAlt));
  EXPECT_EQ(desktop_.ShownDialog(), nullptr);
  EXPECT_FALSE(desktop_.Windows().Has(2));
}

TEST_F(DesktopTest, SilentAndLateConsoles) {
  FakeConsole& late = consoles_.consoles[1];
  late.wrote = false;
  consoles_.changed = {1};  // its start is the last news it gives
  desktop_.UpdateConsoles(late.started);
  EXPECT_FALSE(desktop_.Windows().Has(1)) << "a console shows once its program wrote or ran";
  EXPECT_GT(desktop_.NextDeadline(late.started), 0);
  desktop_.UpdateConsoles(late.started + DesktopConsole::kSilentEnd);
  EXPECT_TRUE(desktop_.Windows().Has(1)) << "shown when it is due, with no news of its own";
  EXPECT_EQ(desktop_.NextDeadline(late.started), -1);
  consoles_.changed.reset();

  FakeConsole& silent = consoles_.consoles[2];
  silent.wrote = silent.running = false;
  desktop_.UpdateConsoles(silent.started);
  EXPECT_FALSE(desktop_.Windows().Has(2));
  EXPECT_EQ(consoles_.closed, std::vector<WindowId>{2}) << "an at-once silent end never shows";
}

TEST_F(DesktopTest, TheProgramsWindowKeysAndItsEnd) {
  EXPECT_FALSE(Press(CharKey(U'a')));
  EXPECT_TRUE(Press(CharKey(kCtrlC)));
  EXPECT_EQ(requests_, std::vector<EndRequest>{EndRequest::Interrupt});
  Press(FunctionKey(4, kAlt));
  EXPECT_EQ(requests_.back(), EndRequest::Close) << "a running program's window is asked to end";
  screen_.SetInactive();
  EXPECT_FALSE(Press(CharKey(U'a')));
  Press(CharKey(U'q'));
  EXPECT_FALSE(desktop_.Windows().Has(kProgram)) << "q closes the ended program's window";
}

TEST_F(DesktopTest, TheMouseMovesSizesMinimisesAndRestores) {
  Start(1);
  const Rect before = FrameOf(1);
  // The lower right corner dragged two cells right and one down.
  desktop_.Handle(Mouse{
      Mouse::Action::Press, 0, before.x + before.width - 1, before.y + before.height - 1, {}});
  desktop_.Handle(
      Mouse{Mouse::Action::Motion, 0, before.x + before.width + 1, before.y + before.height, {}});
  EXPECT_EQ(FrameOf(1), (Rect{before.x, before.y, before.width + 2, before.height + 1}))
      << "the frame follows the pointer while the button is held";
  desktop_.Handle(
      Mouse{Mouse::Action::Release, 0, before.x + before.width + 1, before.y + before.height, {}});
  // The caption dragged moves it.
  const Rect sized = FrameOf(1);
  desktop_.Handle(Mouse{Mouse::Action::Press, 0, sized.x + 10, sized.y, {}});
  desktop_.Handle(Mouse{Mouse::Action::Release, 0, sized.x + 13, sized.y + 2, {}});
  EXPECT_EQ(FrameOf(1), (Rect{sized.x + 3, sized.y + 2, sized.width, sized.height}));
  // The desktop just outside the right edge sizes it from there.
  const Rect moved = FrameOf(1);
  ASSERT_EQ(desktop_.Windows().At(moved.x + moved.width, moved.y + 5, 120, 45), kNoWindow);
  desktop_.Handle(Mouse{Mouse::Action::Press, 0, moved.x + moved.width, moved.y + 5, {}});
  desktop_.Handle(Mouse{Mouse::Action::Release, 0, moved.x + moved.width + 2, moved.y + 5, {}});
  EXPECT_EQ(FrameOf(1), (Rect{moved.x, moved.y, moved.width + 2, moved.height}));

  // The minimise box leaves the task-bar button, which restores the window with the focus.
  const Rect f = FrameOf(1);
  Click(LayOut(f).minimiseBoxX + 1, f.y);
  EXPECT_TRUE(desktop_.Windows().Find(1)->minimised);
  EXPECT_EQ(Focused(), kProgram);
  const std::vector<Rect> buttons = desktop_.TaskBarLayout().buttons;
  Click(buttons[1].x + 1, 44);
  EXPECT_FALSE(desktop_.Windows().Find(1)->minimised);
  EXPECT_EQ(Focused(), 1);
}

TEST_F(DesktopTest, TheMouseGoesToAProgramThatAskedForIt) {
  FakeConsole& c = Start(1);
  const WindowLayout l = LayOut(FrameOf(1));
  const int x = l.client.x + 4, y = l.client.y + 2;
  using A = Mouse::Action;
  // Not asked for: a click focuses, a drag in the text area is the desktop's.
  desktop_.Handle(Mouse{A::Press, 0, x, y, {}});
  EXPECT_TRUE(c.mouse.empty());
  c.wantsMouse = true;
  desktop_.Handle(Mouse{A::Release, 0, x, y, {}});
  EXPECT_TRUE(c.mouse.empty()) << "a release of a press the desktop took stays the desktop's";
  // Asked for: at cells of the program's screen; the pointer is the program's until the release,
  // even past the text area.
  desktop_.Handle(Mouse{A::Press, 0, x, y, {}});
  desktop_.Handle(Mouse{A::Motion, 0, x + 100, y, {}});
  desktop_.Handle(Mouse{A::Release, 0, x + 100, y, {}});
  desktop_.Handle(Mouse{A::WheelDown, 0, x, y, {}});
  EXPECT_EQ(c.mouse, (std::vector<FakeConsole::Report>{{A::Press, 2, 4},
                                                       {A::Motion, 2, l.client.width - 1},
                                                       {A::Release, 2, l.client.width - 1},
                                                       {A::WheelDown, 2, 4}}));
  // The frame stays the window manager's; Shift keeps the text area the desktop's too.
  c.mouse.clear();
  desktop_.Handle(Mouse{A::Press, 0, l.frame.x + 10, l.frame.y, {}});
  desktop_.Handle(Mouse{A::Release, 0, l.frame.x + 10, l.frame.y, {}});
  desktop_.Handle(Mouse{A::Press, 0, x, y, kShift});
  desktop_.Handle(Mouse{A::Release, 0, x, y, kShift});
  EXPECT_TRUE(c.mouse.empty());

  // Motion with no button held only where the program asked for it (1003), which the host
  // terminal is then asked for too.
  EXPECT_FALSE(desktop_.WantsAllMotion());
  desktop_.Handle(Mouse{A::Motion, 3, x, y, {}});
  EXPECT_TRUE(c.mouse.empty());
  c.wantsAllMotion = true;  // asked for in its output, which the next turn looks at
  desktop_.UpdateConsoles(Clock::now());
  EXPECT_TRUE(desktop_.WantsAllMotion());
  desktop_.Handle(Mouse{A::Motion, 3, x, y, {}});
  EXPECT_EQ(c.mouse, (std::vector<FakeConsole::Report>{{A::Motion, 2, 4}}));
  c.wantsAllMotion = false;

  // No mouse asked for on the alternate screen: the wheel is cursor keys.
  c.wantsMouse = false;
  c.alternateScreen = true;
  desktop_.Handle(Mouse{A::WheelUp, 0, x, y, {}});
  EXPECT_EQ(c.typed, std::vector<Key>(3, CodeKey(KeyCode::Up)));
}

TEST_F(DesktopTest, CopyAndPasteByTheEditMenu) {
  FakeConsole& c = Start(1);
  c.lines = {"first line   ", "second", "", ""};
  // Alt+Space, E, S selects the window's whole text; Enter copies it, without frames.
  for (const Key& k : {CharKey(U' ', kAlt), CharKey(U'e'), CharKey(U's')}) Press(k);
  ASSERT_EQ(desktop_.Selected().id, 1);
  ASSERT_TRUE(desktop_.SelectionOnScreen());
  Press(CodeKey(KeyCode::Enter));
  EXPECT_EQ(desktop_.TakeCopied(), "first line\nsecond");
  EXPECT_FALSE(desktop_.TakeCopied()) << "once";
  EXPECT_TRUE(c.typed.empty()) << "no key of the menu's reached the program";

  // Mark: the keys move the block's corner, Shift stretches it.
  for (const Key& k : {CharKey(U' ', kAlt), CharKey(U'e'), CharKey(U'k')}) Press(k);
  for (const Key& k : {CodeKey(KeyCode::Right), CodeKey(KeyCode::Right, kShift),
                       CodeKey(KeyCode::Right, kShift), CodeKey(KeyCode::Down, kShift)}) {
    Press(k);
  }
  Press(CharKey(U'x'));
  EXPECT_TRUE(desktop_.TakeBeep()) << "Mark mode takes only its own keys";
  Press(CodeKey(KeyCode::Enter));
  EXPECT_EQ(desktop_.TakeCopied(), "irs\neco");

  // Paste: into the console's program, and into the program's typed line.
  for (const Key& k : {CharKey(U' ', kAlt), CharKey(U'e'), CharKey(U'p')}) Press(k);
  EXPECT_EQ(c.pasted, "irs\neco");
  Press(CodeKey(KeyCode::Tab, kAlt));
  ASSERT_EQ(Focused(), kProgram);
  for (const Key& k : {CharKey(U' ', kAlt), CharKey(U'e'), CharKey(U'p')}) Press(k);
  EXPECT_EQ(desktop_.TakeProgramKeys(),
            (std::vector<Key>{CharKey(U'i'), CharKey(U'r'), CharKey(U's'), CodeKey(KeyCode::Enter),
                              CharKey(U'e'), CharKey(U'c'), CharKey(U'o')}));
}

TEST_F(DesktopTest, ADragSelectsWhereTheProgramDoesNotTakeTheMouse) {
  FakeConsole& c = Start(1);
  c.lines = {"abcdef", "ghijkl"};
  const Rect client = LayOut(FrameOf(1)).client;
  using A = Mouse::Action;
  desktop_.Handle(Mouse{A::Press, 0, client.x + 1, client.y, {}});
  desktop_.Handle(Mouse{A::Motion, 0, client.x + 3, client.y + 1, {}});
  desktop_.Handle(Mouse{A::Release, 0, client.x + 3, client.y + 1, {}});
  EXPECT_EQ(desktop_.SelectionOnScreen(), (Rect{client.x + 1, client.y, 3, 2}));
  for (const Key& k : {CharKey(U' ', kAlt), CharKey(U'e'), CharKey(U'y')}) Press(k);
  EXPECT_EQ(desktop_.TakeCopied(), "bcd\nhij");
  // A click alone selects nothing.
  desktop_.Handle(Mouse{A::Press, 0, client.x + 1, client.y, {}});
  desktop_.Handle(Mouse{A::Release, 0, client.x + 1, client.y, {}});
  EXPECT_FALSE(desktop_.SelectionOnScreen());
}

TEST_F(DesktopTest, TheLastStartsOutcomeStandsAtTheTaskBarsRightEnd) {
  Start(1);
  consoles_.lastStart = "nosuchprog: The system cannot find the file specified.";
  const Desktop::TaskBar bar = desktop_.TaskBarLayout();
  EXPECT_EQ(bar.notice, consoles_.lastStart);
  EXPECT_EQ(bar.noticeAt.x + bar.noticeAt.width, 120);
  ASSERT_EQ(bar.buttons.size(), 2u);
  EXPECT_LE(bar.buttons[1].x + bar.buttons[1].width, bar.noticeAt.x) << "the buttons beside it";
}

}  // namespace
}  // namespace machine::terminal
