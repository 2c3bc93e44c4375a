// SPDX-License-Identifier: Zlib
// The browser back end: the canvas, the pointer, touches and keys of the page, through EM_JS.
#include "platform/web_backend.h"

#include <emscripten.h>

#include <algorithm>
#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "platform/display_timing.h"
#include "platform/machine.h"
#include "platform/pc_keys.h"

namespace platform {

namespace {

// ImageData holds red, green, blue, alpha bytes: little-endian, that is alpha in the top byte.
constexpr FrameWatch::ColourLayout kRgbaBytes{0, 8, 16};

// What web_peek_event hands over of an event, and the longest key name it passes.
constexpr int kEventInts = 7;
// What an event is (web_peek_event's out[3]).
constexpr int kPointerEvent = 0;
constexpr int kKeyEvent = 1;
constexpr int kFingerEvent = 2;
constexpr int kKeyNameBytes = 16;

// The page's keys (KeyboardEvent.key) as the host's.
struct NamedKey {
  const char* name;
  HostKey key;
};
constexpr NamedKey kKeys[] = {
    {"Tab", HostKey::kTab},        {"ArrowRight", HostKey::kRight}, {"ArrowDown", HostKey::kDown},
    {"ArrowLeft", HostKey::kLeft}, {"ArrowUp", HostKey::kUp},       {"Enter", HostKey::kEnter},
    {" ", HostKey::kSpace},        {"Escape", HostKey::kEscape},
};

// The page's names of the PC's keys that have no character, as SDL names them. The function keys
// stay the browser's (F5 reloads the page).
constexpr std::pair<std::string_view, std::string_view> kPcKeys[] = {
    {"Enter", "Return"},   {"Escape", "Escape"},
    {"Tab", "Tab"},        {"Backspace", "Backspace"},
    {"ArrowLeft", "Left"}, {"ArrowRight", "Right"},
    {"ArrowUp", "Up"},     {"ArrowDown", "Down"},
    {"Home", "Home"},      {"End", "End"},
    {"PageUp", "PageUp"},  {"PageDown", "PageDown"},
    {"Insert", "Insert"},  {"Delete", "Delete"}};

// Their names and the characters, one a line, for the page to know which keys to take.
std::string key_names() {
  std::string names;
  for (const NamedKey& named : kKeys) names += std::string(named.name) + "\n";
  for (const auto& [page, sdl] : kPcKeys) names += std::string(page) + "\n";
  for (char c = '!'; c <= '~'; ++c) names += std::string(1, c) + "\n";
  return names;
}

// The page's key as the PC's: a character by the key that types it, another key by its name.
std::optional<uint16_t> pc_key(std::string_view name, bool shift) {
  if (name.size() == 1) return pc_key_typing(name[0]);
  for (const auto& [page, sdl] : kPcKeys) {
    if (name == page) return pc_key_named(sdl, {shift});
  }
  return std::nullopt;
}

std::optional<HostKey> host_key(std::string_view name) {
  for (const NamedKey& named : kKeys) {
    if (name == named.name) return named.key;
  }
  return std::nullopt;
}

// clang-format would break the JavaScript of the EM_JS blocks below.
// clang-format off
// The page's state lives in Module.web: the pointer events and keys not yet taken, the canvas's
// 2D context, and a count of the frames drawn (what the idle measurement reads). A run of moves
// with the same buttons is kept as its last one; a change of buttons is an event of its own, and
// so is each key. Every event carries the buttons held when it came.
EM_JS(void, web_attach, (const char* key_names), {
  const canvas = Module.canvas;
  const hostKeys = new Set(UTF8ToString(key_names).split("\n"));
  const state = {queue: [], buttons: 0, presents: 0, wake: null, context: canvas.getContext("2d"),
                 ends: {last: true, first: true}};
  Module.web = state;
  const push = (event) => {
    state.queue.push(event);
    if (state.wake) state.wake();
  };
  const held = () => {
    const last = state.queue[state.queue.length - 1];
    return last ? last.buttons : state.buttons;
  };
  const pixel = (at, size) => Math.min(Math.max(Math.floor(at), 0), size - 1);
  const point = (event) => {
    const box = canvas.getBoundingClientRect();
    return {x: pixel((event.clientX - box.left) * canvas.width / box.width, canvas.width),
            y: pixel((event.clientY - box.top) * canvas.height / box.height, canvas.height)};
  };
  const move = ({x, y}, buttons) => {
    const last = state.queue[state.queue.length - 1];
    const before = state.queue.length > 1 ? state.queue[state.queue.length - 2].buttons
                                          : state.buttons;
    if (last && last.key === null && last.finger === undefined && last.buttons === buttons &&
        before === buttons) {
      last.x = x;
      last.y = y;
      if (state.wake) state.wake();
    } else {
      push({x: x, y: y, buttons: buttons, key: null, shift: false, repeat: false});
    }
  };
  // A finger goes to the host's touch rule as it is (down, moved, lifted, taken away), at the
  // picture pixel it is on, with the distance that makes it a swipe: 10 CSS pixels, as picture
  // pixels at the size the canvas is shown.
  const kSwipeCssPx = 10;
  const kFingerPhases = {pointerdown: 0, pointermove: 1, pointerup: 2, pointercancel: 3};
  const take = (event) => {
    if (event.pointerType !== "touch") {
      move(point(event), event.buttons & 7);
      return;
    }
    const box = canvas.getBoundingClientRect();
    const at = point(event);
    push({x: at.x, y: at.y, buttons: held(), key: null, shift: false, repeat: false,
          finger: kFingerPhases[event.type], id: event.pointerId,
          swipe: Math.ceil(kSwipeCssPx * canvas.width / box.width)});
  };
  canvas.addEventListener("pointermove", take);
  // A click also gives the canvas the keys, as the browser would without preventDefault.
  canvas.addEventListener("pointerdown", (event) => {
    canvas.setPointerCapture(event.pointerId);
    event.preventDefault();
    canvas.focus({preventScroll: true});
    take(event);
  });
  canvas.addEventListener("pointerup", take);
  canvas.addEventListener("pointercancel", take);
  canvas.addEventListener("contextmenu", (event) => event.preventDefault());
  // The keys the host knows (key_names) are taken by their names; what each does is the host's
  // to say. With Ctrl, Alt or Meta held a key is the browser's. Tab past the last zone
  // (Shift+Tab before the first) is the browser's too: it leaves the canvas for the page's next
  // control (previous) instead of going round, once the keys before it have been taken.
  const leaves = (event) => event.key === "Tab" && !state.queue.some((e) => e.key !== null) &&
                            (event.shiftKey ? state.ends.first : state.ends.last);
  state.press = (key, shift = false, repeat = false) => {
    push({x: 0, y: 0, buttons: held(), key: key, shift: shift, repeat: repeat});
  };
  canvas.addEventListener("keydown", (event) => {
    if (event.ctrlKey || event.altKey || event.metaKey || !hostKeys.has(event.key)) return;
    if (leaves(event)) return;
    event.preventDefault();
    state.press(event.key, event.shiftKey, event.repeat);
  });
});

// The oldest event not yet taken into out[0..6]: canvas pixel x, y, the buttons, what it is
// (kPointerEvent, kKeyEvent, kFingerEvent), then a key's Shift and repeat as bits 0 and 1, or a
// finger's phase (HostEvent::Finger), its id and its swipe distance; the key's name into `key`
// (empty for other events).
EM_JS(int, web_peek_event, (int* out, char* key, int key_size), {
  const event = Module.web.queue[0];
  if (!event) return 0;
  HEAP32[out >> 2] = event.x;
  HEAP32[(out >> 2) + 1] = event.y;
  HEAP32[(out >> 2) + 2] = event.buttons;
  const finger = event.finger !== undefined;
  HEAP32[(out >> 2) + 3] = event.key !== null ? 1 : finger ? 2 : 0;
  HEAP32[(out >> 2) + 4] = finger ? event.finger : (event.shift ? 1 : 0) | (event.repeat ? 2 : 0);
  HEAP32[(out >> 2) + 5] = finger ? event.id : 0;
  HEAP32[(out >> 2) + 6] = finger ? event.swipe : 0;
  stringToUTF8(event.key === null ? "" : event.key, key, key_size);
  return 1;
});

EM_JS(void, web_take_event, (), {
  const state = Module.web;
  state.buttons = state.queue.shift().buttons;
});

// Returns on the next event, or after `ms` (never when it is negative). A program that exits
// before it waits again unwinds as ExitStatus, which is its end and no error of the page.
EM_JS(void, web_wait_input, (int ms), {
  const state = Module.web;
  Asyncify.handleSleep((wakeUp) => {
    const timer = ms >= 0 ? setTimeout(() => state.wake(), ms) : null;
    state.wake = () => {
      clearTimeout(timer);
      state.wake = null;
      try {
        wakeUp();
      } catch (error) {
        if (!(error instanceof ExitStatus)) throw error;
      }
    };
  });
});

// The page says what the zone under the pointer is called (Module.showZoneLabel), for a screen
// reader; empty over none.
EM_JS(void, web_show_label, (const char* label), {
  if (Module.showZoneLabel) Module.showZoneLabel(UTF8ToString(label));
});

// Whether Tab (Shift+Tab) from the zone under the pointer goes past the end of the zones.
EM_JS(void, web_show_ends, (bool last, bool first), {
  Module.web.ends = {last: last, first: first};
});

// The page is told each screen shown (Module.showScreen: its name and text), and the menu's
// language (Module.setLanguage, "" when the menu names none).
EM_JS(void, web_show_screen, (const char* name, const char* text), {
  if (Module.showScreen) Module.showScreen(UTF8ToString(name), UTF8ToString(text));
});

EM_JS(void, web_set_language, (const char* lang), {
  if (Module.setLanguage) Module.setLanguage(UTF8ToString(lang));
});

// A new size clears the canvas; it is painted black, as the screen of a PC is.
EM_JS(void, web_resize, (int width, int height), {
  const state = Module.web;
  Module.canvas.width = width;
  Module.canvas.height = height;
  state.context.fillStyle = "black";
  state.context.fillRect(0, 0, width, height);
  state.presents++;
  if (Module.presented) Module.presented();
});

EM_JS(void, web_put_image, (const uint32_t* rgba, int width, int height), {
  const state = Module.web;
  const pixels = new Uint8ClampedArray(HEAPU8.buffer, rgba, width * height * 4);
  state.context.putImageData(new ImageData(pixels, width, height), 0, 0);
  state.presents++;
  if (Module.presented) Module.presented();
});

// clang-format on

int64_t host_now_ns() { return static_cast<int64_t>(emscripten_get_now() * 1e6); }

}  // namespace

WebBackend::WebBackend() : PacedBackend(host_now_ns, kRgbaBytes) {
  web_attach(key_names().c_str());
  web_resize(watch_.shown_width(), watch_.shown_height());
}

void WebBackend::wait_for_input(Machine& machine, int ms) {
  int event[kEventInts];
  char key[kKeyNameBytes];
  if (web_peek_event(event, key, sizeof key) == 0 && ms != 0) {
    web_wait_input(ms);
    last_yield_ns_ = pacer_.host_ns();
    machine.advance_to(last_yield_ns_);
  }
  take_input(machine);
}

// The page's last turn counts from the start.
void WebBackend::start(Machine& machine) {
  if (pacer_.started()) return;
  pacer_.start(machine);
  last_yield_ns_ = machine.now_ns();
}

// The browser runs nothing else while the program runs: a program ahead of the clock sleeps,
// and one behind it still lets the page have a turn once a frame.
void WebBackend::pace(Machine& machine) {
  const int64_t ahead = pacer_.catch_up(machine);
  if (ahead > HostPacer::kMaxAheadNs) {
    sleep_ms(static_cast<int>((ahead + kNsPerMs - 1) / kNsPerMs));
    return;
  }
  if (pacer_.host_ns() - last_yield_ns_ > DisplayTiming::kFrameNs) sleep_ms(0);
}

void WebBackend::sleep_ms(int ms) {
  emscripten_sleep(static_cast<unsigned>(ms));
  last_yield_ns_ = pacer_.host_ns();
}

void WebBackend::take_input(Machine& machine) {
  int event[kEventInts];
  char name[kKeyNameBytes];
  while (web_peek_event(event, name, sizeof name) != 0) {
    web_take_event();
    if (event[3] == kKeyEvent) {
      const bool shift = (event[4] & 1) != 0;
      const std::optional<HostKey> key = host_key(name);
      const std::optional<uint16_t> pc = pc_key(name, shift);
      if (key || pc) {
        take(machine, HostEvent::pressed({key.value_or(HostKey::kOther), shift, false,
                                          (event[4] & 2) != 0, pc.value_or(0)}));
      }
    } else if (event[3] == kFingerEvent) {
      set_swipe_pixels(event[6]);
      take(machine, HostEvent::touched(static_cast<HostEvent::Finger>(event[4]), event[5], event[0],
                                       event[1]));
    } else if (event[3] == kPointerEvent) {
      take(machine, HostEvent::pointer(event[0], event[1]));
      take(machine, HostEvent::buttons_held(static_cast<uint8_t>(event[2])));
    }
  }
}

void WebBackend::pointer_to(Machine& machine, int x, int y) {
  machine.mouse().move_to(x * kUnitsPerPixel, y * kUnitsPerPixel);
}

void WebBackend::buttons_to(Machine& machine, uint8_t buttons) {
  machine.mouse().set_buttons(buttons);
}

void WebBackend::show_label(const std::string& label) { web_show_label(label.c_str()); }

void WebBackend::show_ends(ZoneEnds ends) { web_show_ends(ends.last, ends.first); }

void WebBackend::show_screen(const std::string& name, const std::string& text) {
  web_show_screen(name.c_str(), text.c_str());
}

void WebBackend::set_language(const std::string& lang) { web_set_language(lang.c_str()); }

void WebBackend::present(FrameWatch::Change change) {
  if (change.mode) {
    rgba_.assign(watch_.pixels().size(), 0);
    web_resize(watch_.shown_width(), watch_.shown_height());
  }
  if (change.picture && watch_.width() > 0) draw();
}

void WebBackend::draw() {
  const std::array<uint32_t, 256>& colours = watch_.colours();
  std::transform(watch_.pixels().begin(), watch_.pixels().end(), rgba_.begin(),
                 [&colours](uint8_t index) { return colours[index]; });
  web_put_image(rgba_.data(), watch_.width(), watch_.height());
}

}  // namespace platform
