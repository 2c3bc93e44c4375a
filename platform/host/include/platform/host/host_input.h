// SPDX-License-Identifier: Zlib
// Host input as one stream: every back end that shows the machine maps its native input (SDL's
// events, the page's DOM events) to HostEvents, one mapping per back end, and hands them to one
// InputRouter. The router takes the pointer and the buttons to the mouse driver by the back end's
// own pointer path, and asks a HostPolicy where each key goes and whether a close request ends
// the program.
//
// The default policy: once the program has read the keyboard (any int 16h call), every key goes
// to it, into the BIOS's type-ahead buffer. Until then, a key held with Ctrl, Alt or the system
// key belongs to the desktop's shortcuts and goes nowhere; a key the zones know (zone_key()) walks
// the zones (ZoneRoute: a move and a click, taken as the user's own); any other goes nowhere. A
// close request ends the program.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "platform/host/touch_taps.h"
#include "platform/host/zone_route.h"

namespace platform {

class Machine;

// The keys of the host that mean something to it, whatever the native key codes.
// kOther: a key that means something to the program alone.
enum class HostKey : uint8_t { kTab, kRight, kDown, kLeft, kUp, kEnter, kSpace, kEscape, kOther };

struct KeyPress {
  HostKey key;
  bool shift = false;
  bool shortcut = false;  // held with Ctrl, Alt or the system key
  bool repeat = false;    // the key is held and this is its repetition
  // The key as the PC's keyboard gives it to the program (pc_keys.h); 0 for none: a back end
  // whose text comes apart from its keys hands the zones the key and the program the text.
  uint16_t pc = 0;
};

struct HostEvent {
  enum class Kind : uint8_t { kPointer, kButtons, kKey, kClose, kFinger };
  // What a finger on a touch screen did (kFinger), TouchTaps deciding what that means.
  enum class Finger : uint8_t { kDown, kMove, kUp, kCancel };
  Kind kind;
  int x = 0;  // kPointer, kFinger: picture pixel
  int y = 0;
  uint8_t buttons = 0;  // kButtons: bit 0 left, 1 right, 2 middle
  KeyPress key{};       // kKey
  Finger finger = Finger::kDown;
  int64_t finger_id = 0;  // the host's id for the finger

  static HostEvent pointer(int x, int y) { return {Kind::kPointer, x, y}; }
  static HostEvent buttons_held(uint8_t buttons) { return {Kind::kButtons, 0, 0, buttons}; }
  static HostEvent pressed(KeyPress key) { return {Kind::kKey, 0, 0, 0, key}; }
  static HostEvent close() { return {Kind::kClose}; }
  static HostEvent touched(Finger finger, int64_t id, int x, int y) {
    return {Kind::kFinger, x, y, 0, {}, finger, id};
  }
};

// What a key does on the zones: Tab, the arrows, Enter, Space and Escape; Shift+Tab goes back.
ZoneKey zone_key(const KeyPress& press);

// Where a key goes.
enum class KeyGoes : uint8_t {
  kZones,    // the zone route: a move and a click on the mouse driver
  kProgram,  // the program's own keyboard (InputSink::key_to)
  kNowhere,
};

class HostPolicy {
 public:
  virtual ~HostPolicy() = default;
  // Where a key goes while the program has not read the keyboard.
  virtual KeyGoes key_goes(const KeyPress& press) const;
  // Where a key goes once it has.
  virtual KeyGoes key_goes_when_read(const KeyPress& press) const {
    (void)press;
    return KeyGoes::kProgram;
  }
  // Whether a close request (the window's close button) ends the program.
  virtual bool close_ends() const { return true; }
  // Whether the key ends the program, as closing it does (before it goes anywhere else).
  virtual bool ends_program(const KeyPress& press) const {
    (void)press;
    return false;
  }
};

// A kiosk's: the window cannot be closed, and one chord ends the program for the operator
// (kOperatorExit); every other key goes where the default policy sends it.
class KioskPolicy : public HostPolicy {
 public:
  // Ctrl+Shift+Escape: not a key a visitor presses by chance, nor one a desktop takes.
  static constexpr const char* kOperatorExit = "Ctrl+Shift+Escape";

  bool close_ends() const override { return false; }
  bool ends_program(const KeyPress& press) const override;
};

// What the router drives in the back end: its way from host input to the mouse driver.
class InputSink {
 public:
  // The pointer to picture pixel (x, y), and the buttons to `buttons`, as the host's own pointer
  // reaches the mouse driver.
  virtual void pointer_to(Machine& machine, int x, int y) = 0;
  virtual void buttons_to(Machine& machine, uint8_t buttons) = 0;
  // A key has moved the pointer to (x, y): a host pointer of the back end's own may follow.
  virtual void key_moved_pointer(int x, int y) { (void)x, (void)y; }
  // A key for the program: into the BIOS buffer (dropped when that is full). A back end that
  // records its input writes it down here.
  virtual void key_to(Machine& machine, const KeyPress& press);
  // Ends the program as closing it does.
  virtual void close(Machine& machine) { (void)machine; }

 protected:
  ~InputSink() = default;
};

class InputRouter {
 public:
  explicit InputRouter(InputSink& sink) : sink_(sink) {}

  void take(Machine& machine, const HostEvent& event);
  void set_policy(std::unique_ptr<const HostPolicy> policy) { policy_ = std::move(policy); }

  // The zones the keys walk, over a picture of the size given.
  ZoneRoute& route() { return route_; }
  // The fingers of a touch screen as the pointer and taps.
  TouchTaps& touch() { return touch_; }
  const ZoneRoute& route() const { return route_; }
  // The zone under the mouse driver's pointer, where the program draws its cursor; nullptr over
  // none.
  const HostZone* zone_under_pointer(Machine& machine) const;
  // After a key's click has left a screen, the pointer goes back to where that screen was opened
  // from (ZoneRoute::take_return), as a key's move takes it.
  void return_focus(Machine& machine);

 private:
  void take_key(Machine& machine, const KeyPress& press);
  void walk_zones(Machine& machine, const KeyPress& press);
  void take_finger(Machine& machine, const HostEvent& event);

  InputSink& sink_;
  std::unique_ptr<const HostPolicy> policy_ = std::make_unique<HostPolicy>();
  ZoneRoute route_;
  TouchTaps touch_;
};

}  // namespace platform
