// What a started program writes, kept within what the terminal emulator library survives. The
// bytes go through the DEC ANSI parser's state machine (ground, escape, CSI, DCS, OSC and the
// SOS/PM/APC strings, as the VT500 parser diagram has them, in UTF-8: the 8-bit C1 controls are
// text there); a sequence that completes within the limits below is passed on as one piece, and
// anything else is dropped whole. The library then sees only well-formed sequences:
// - a CSI or DCS with at most kMaxParameters parameters (sub-parameters after ':' count too),
//   each at most kMaxParameterValue, one private marker and at most kMaxIntermediates;
// - REP (CSI Ps b) never: it is written out as copies of the character before it, up to the
//   screen's width, and dropped when no character comes right before it;
// - OSC strings of at most kMaxStringBytes; of DCS only the status requests libvterm answers;
//   SOS, PM and APC strings not at all.
// A sequence may arrive split over writes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace machine::terminal {

class VtGuard {
 public:
  static constexpr int kMaxParameters = 16;
  static constexpr int32_t kMaxParameterValue = 32767;
  static constexpr size_t kMaxIntermediates = 2;
  static constexpr size_t kMaxStringBytes = 4096;

  // The screen's width bounds REP's copies.
  void SetColumns(int columns) { columns_ = columns; }

  // Appends to `out` what of `bytes` passes.
  void Filter(std::string_view bytes, std::string& out);

 private:
  enum class State : uint8_t {
    Ground,
    Escape,
    EscapeIntermediate,
    CsiEntry,
    CsiParam,
    CsiIntermediate,
    CsiIgnore,
    DcsEntry,
    DcsParam,
    DcsIntermediate,
    DcsPassthrough,
    DcsIgnore,
    OscString,
    IgnoredString,  // SOS, PM and APC
  };

  void Ground(std::string_view bytes, size_t& i, std::string& out);
  void Step(unsigned char byte, std::string& out);
  void Enter(State state);
  void Clear();
  void Collect(unsigned char byte);
  void Param(unsigned char byte);
  // The parameters, private marker and intermediates as they were collected, limits kept.
  void AppendSequenceBody(std::string& out) const;
  void DispatchEscape(unsigned char final, std::string& out);
  void DispatchCsi(unsigned char final, std::string& out);
  void Repeat(std::string& out);
  void Put(unsigned char byte);
  bool KnownDcs() const;
  void EndString(std::string& out);

  State state_ = State::Ground;
  int columns_ = 80;
  // The sequence being collected: parameters as text (digits, ';' and ':', each value clamped),
  // the private marker, the intermediates; `bad` once it broke a limit.
  std::string params_;
  int paramCount_ = 0;
  int32_t value_ = -1;  // the parameter being read; -1 before a digit
  char private_ = 0;
  std::string intermediates_;
  bool bad_ = false;
  // A DCS's or OSC's string so far.
  std::string string_;
  // The text printed since the last control or sequence (its tail), for REP.
  std::string lastText_;
};

}  // namespace machine::terminal
