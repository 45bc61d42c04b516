#include "machine/terminal/desktop/desktop.h"

#include <algorithm>
#include <utility>

#include "machine/terminal/desktop/dialog_layout.h"
#include "platform/user16.h"

namespace machine::terminal {

namespace {

// A window beside the program's takes the room to its right when at least this wide.
constexpr int kLeastBesideWidth = 40;
constexpr uint16_t kYesNoQuestion = platform::MB_YESNO | platform::MB_ICONQUESTION;

}  // namespace

Desktop::Desktop(DesktopConsoles& consoles, std::function<void(EndRequest)> requestEnd)
    : consoles_(consoles), requestEnd_(std::move(requestEnd)) {}

void Desktop::SetScreenSize(int columns, int rows) {
  columns_ = std::max(columns, 1);
  rows_ = std::max(rows, 1);
  Relayout();
  for (const Placement& p : wm_.ZOrder()) Follow(p.id);
}

void Desktop::OpenProgram(ScreenModel& screen, const WindowSettings& settings) {
  program_ = &screen;
  wm_.Add(kProgram, RequestedFrame(settings, columns_, rows_));
  Relayout();
}

void Desktop::CloseProgram() {
  wm_.Remove(kProgram);
  messageBox_.reset();
  if (menu_.id == kProgram) menu_ = Menu{};
}

Extent Desktop::ExtentOf(WindowId id) const {
  Extent e;
  if (id == kProgram && program_ != nullptr) {
    e = Extent{program_->Lines(), program_->Columns(), program_->CursorRow(),
               program_->CursorColumn(), !program_->Inactive()};
  } else if (const DesktopConsole* c = consoles_.Console(id)) {
    e = c->BufferExtent();
  }
  e.cursorShown = e.cursorShown && ShownDialog() == nullptr;
  return e;
}

WindowLayout Desktop::LayoutOf(const Placement& p) const {
  return LayOut(wm_.FrameOf(p, columns_, rows_));
}

std::string Desktop::CaptionOf(WindowId id) const {
  if (id == kProgram) return program_ == nullptr ? std::string() : program_->Caption();
  const DesktopConsole* c = consoles_.Console(id);
  return c == nullptr ? std::string() : c->Caption();
}

bool Desktop::Finished(WindowId id) const {
  if (id == kProgram) return program_ != nullptr && program_->Inactive();
  const DesktopConsole* c = consoles_.Console(id);
  return c != nullptr && !c->Running();
}

Desktop::TaskBar Desktop::TaskBarLayout() const {
  TaskBar bar;
  bar.notice = consoles_.LastStart();
  const int noticeWidth =
      bar.notice.empty() ? 0 : std::min(TextWidth(bar.notice) + 2, columns_ * 2 / 3);
  bar.noticeAt = Rect{columns_ - noticeWidth, rows_ - 1, noticeWidth, 1};
  const std::vector<WindowId>& all = wm_.InOrder();
  const auto focused = std::find(all.begin(), all.end(), wm_.Focused());
  const size_t keep = focused == all.end() ? 0 : static_cast<size_t>(focused - all.begin());
  const TaskBarRow row = LayOutTaskBar(all.size(), keep, columns_ - noticeWidth, rows_ - 1);
  bar.buttons = row.buttons;
  bar.more = row.more;
  if (row.hidden > 0) bar.moreText = "+" + std::to_string(row.hidden);
  for (size_t i = 0; i < row.buttons.size(); ++i) {
    const WindowId id = all[row.first + i];
    const std::string command =
        id == kProgram ? CaptionOf(id) : consoles_.Console(id)->CommandLine();
    bar.ids.push_back(id);
    bar.labels.push_back(
        TaskLabel(command, StateOf(id), row.buttons[i].width - 2, ascii_ ? "~" : "\u2026"));
  }
  return bar;
}

std::string Desktop::StateOf(WindowId id) const {
  std::string state;
  if (const DesktopConsole* c = consoles_.Console(id); c != nullptr && c->ExitCode()) {
    state = "exit " + std::to_string(*c->ExitCode());
  }
  if (const Placement* p = wm_.Find(id); p != nullptr && p->minimised) {
    state += state.empty() ? "min" : ", min";
  }
  return state.empty() ? state : "(" + state + ")";
}

const Dialog* Desktop::ShownDialog() const {
  if (messageBox_) return &*messageBox_;
  if (question_) return &question_->dialog;
  return nullptr;
}

void Desktop::ShowMessageBox(Dialog dialog) {
  messageBox_ = std::move(dialog);
  answer_.reset();
}

std::optional<int16_t> Desktop::TakeAnswer() {
  if (answer_) messageBox_.reset();
  return std::exchange(answer_, std::nullopt);
}

void Desktop::CloseMessageBox() {
  messageBox_.reset();
  answer_.reset();
}

void Desktop::Relayout() {
  for (const Placement& placement : wm_.ZOrder()) {
    Placement& p = *wm_.Find(placement.id);
    const WindowLayout l = LayoutOf(p);
    if (DesktopConsole* c = consoles_.Console(p.id)) {
      c->Resize(std::max(l.client.height, 1), std::max(l.client.width, 1));
    }
    const Extent e = ExtentOf(p.id);
    p.view = Clamp(p.view, l.client, e.lines, e.columns);
  }
}

void Desktop::Follow(WindowId id) {
  Placement* p = wm_.Find(id);
  if (p == nullptr) return;
  const Extent e = ExtentOf(id);
  p->view = terminal::Follow(p->view, e.cursorLine, e.cursorColumn, LayoutOf(*p).client, e.lines,
                             e.columns);
}

void Desktop::ScrollBy(WindowId id, int rows, int columns) {
  Placement* p = wm_.Find(id);
  if (p == nullptr) return;
  const Extent e = ExtentOf(id);
  p->view = Clamp(View{p->view.top + rows, p->view.left + columns}, LayoutOf(*p).client, e.lines,
                  e.columns);
}

int Desktop::PageOf(WindowId id) const {
  const Placement* p = wm_.Find(id);
  return p == nullptr ? 1 : std::max(LayoutOf(*p).client.height, 1);
}

void Desktop::UpdateConsoles(Clock::time_point now) {
  std::set<WindowId> ids = unshown_;
  for (WindowId id : consoles_.TakeChanged()) ids.insert(id);
  for (WindowId id : ids) {
    DesktopConsole* c = consoles_.Console(id);
    if (c == nullptr) {
      unshown_.erase(id);
      continue;
    }
    const bool news = c->TakeNews();
    if (c->EndedSilently()) {
      CloseNow(id);
      continue;
    }
    if (!wm_.Has(id)) {
      if (!c->WroteAnything() && c->Running() &&
          now - c->StartedAt() < DesktopConsole::kSilentEnd) {
        unshown_.insert(id);
        continue;
      }
      unshown_.erase(id);
      ShowConsole(id);
    }
    changed_.insert(id);
    if (c->Running() && c->WantsAllMotion()) {
      allMotion_.insert(id);
    } else {
      allMotion_.erase(id);
    }
    if (news) Follow(id);
    if (!c->Running() && ended_.insert(id).second) {
      ++endsSeen_;
      if (question_ && question_->id == id) question_.reset();  // nothing left to end
      if (wm_.Focused() == id) GiveFocusBack(id);
    }
  }
}

std::set<WindowId> Desktop::TakeChangedWindows() {
  return std::exchange(changed_, {});
}

int Desktop::NextDeadline(Clock::time_point now) const {
  int timeout = -1;
  for (WindowId id : unshown_) {
    const DesktopConsole* c = consoles_.Console(id);
    if (c == nullptr || !c->Running()) continue;
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(c->StartedAt() +
                                                                   DesktopConsole::kSilentEnd - now)
                          .count();
    const int ms = static_cast<int>(std::max<int64_t>(left, 0));
    timeout = timeout < 0 ? ms : std::min(timeout, ms);
  }
  return timeout;
}

void Desktop::ShowConsole(WindowId id) {
  const WindowId from = wm_.Focused();
  Rect frame =
      wm_.Cascade(DesktopConsole::kColumns + 1, DesktopConsole::kRows + 2, columns_, rows_);
  const Placement* program = wm_.Find(kProgram);
  if (program != nullptr && consoles_.Console(id)->Beside()) {
    const Rect left = wm_.FrameOf(*program, columns_, rows_);
    const int x = left.x + left.width;
    if (columns_ - x >= kLeastBesideWidth) frame = Rect{x, 0, columns_ - x, rows_ - 1};
  }
  wm_.Add(id, frame);
  focusTakenFrom_[id] = from;
  Relayout();
  Follow(id);
}

void Desktop::GiveFocusBack(WindowId id) {
  const auto from = focusTakenFrom_.find(id);
  if (from != focusTakenFrom_.end()) {
    const Placement* p = wm_.Find(from->second);
    if (p != nullptr && !p->minimised && !Finished(p->id)) {
      wm_.Raise(p->id);
      return;
    }
  }
  if (const WindowId front = FrontUnfinished(); front != kNoWindow) {
    wm_.Raise(front);
  } else {
    wm_.Unfocus();
  }
}

WindowId Desktop::FrontUnfinished() const {
  const std::vector<Placement>& order = wm_.ZOrder();
  for (auto it = order.rbegin(); it != order.rend(); ++it)
    if (!it->minimised && !Finished(it->id)) return it->id;
  return kNoWindow;
}

void Desktop::CloseWindow(WindowId id) {
  if (id == kProgram) {
    if (Finished(kProgram)) {
      CloseNow(kProgram);
    } else {
      requestEnd_(EndRequest::Close);
    }
    return;
  }
  const DesktopConsole* c = consoles_.Console(id);
  if (c == nullptr) return;
  if (!c->Running()) {
    CloseNow(id);
    return;
  }
  wm_.Raise(id);
  question_ = Question{id, MakeDialog("This program is still running. Do you want to end it?",
                                      c->Caption(), kYesNoQuestion)};
  question_->dialog.set.escape = platform::IDNO;
}

void Desktop::CloseNow(WindowId id) {
  const bool hadFocus = wm_.Focused() == id;
  wm_.Remove(id);
  if (id != kProgram) {
    consoles_.Close(id);
    ended_.erase(id);
    unshown_.erase(id);
    allMotion_.erase(id);
    focusTakenFrom_.erase(id);
  }
  if (menu_.id == id) menu_ = Menu{};
  if (drag_.id == id) drag_ = Drag{};
  if (selection_.id == id) selection_ = Selection{};
  // The focus goes on to a window whose program still runs where there is one.
  if (const WindowId front = FrontUnfinished(); hadFocus && front != kNoWindow) wm_.Raise(front);
}

}  // namespace machine::terminal
