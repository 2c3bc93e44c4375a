// SPDX-License-Identifier: Zlib
// The browser back end; the one file of the system with JavaScript in it (EM_JS).
#include "platform/web_backend.h"

#include <emscripten.h>

#include <algorithm>
#include <array>

#include "platform/display_timing.h"
#include "platform/machine.h"

namespace platform {

namespace {

// ImageData holds red, green, blue, alpha bytes: little-endian, that is alpha in the top byte.
constexpr FrameWatch::ColourLayout kRgbaBytes{0, 8, 16};

// What web_peek_event hands over of an event.
constexpr int kEventInts = 5;

// clang-format would break the JavaScript of the EM_JS blocks below.
// clang-format off
// The page's state lives in Module.web: the pointer events and keys not yet taken, the canvas's
// 2D context, and a count of the frames drawn (what the idle measurement reads). A run of moves
// with the same buttons is kept as its last one; a change of buttons is an event of its own, and
// so is each key. Every event carries the buttons held when it came.
EM_JS(void, web_attach, (), {
  const canvas = Module.canvas;
  const state = {queue: [], buttons: 0, presents: 0, wake: null, context: canvas.getContext("2d")};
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
  const take = (event) => {
    const box = canvas.getBoundingClientRect();
    const x = pixel((event.clientX - box.left) * canvas.width / box.width, canvas.width);
    const y = pixel((event.clientY - box.top) * canvas.height / box.height, canvas.height);
    const buttons = event.buttons & 7;
    const last = state.queue[state.queue.length - 1];
    const before = state.queue.length > 1 ? state.queue[state.queue.length - 2].buttons
                                          : state.buttons;
    if (last && last.key < 0 && last.buttons === buttons && before === buttons) {
      last.x = x;
      last.y = y;
      if (state.wake) state.wake();
    } else {
      push({x: x, y: y, buttons: buttons, key: -1, repeat: false});
    }
  };
  canvas.addEventListener("pointermove", take);
  canvas.addEventListener("pointerdown", (event) => {
    canvas.setPointerCapture(event.pointerId);
    event.preventDefault();
    take(event);
  });
  canvas.addEventListener("pointerup", take);
  canvas.addEventListener("contextmenu", (event) => event.preventDefault());
  // The keys that walk the zones, as ZoneKey numbers them: next, previous, press, back. With
  // Ctrl, Alt or Meta held a key is the browser's. Tab and Shift+Tab go round the zones, and
  // do not take the focus off the canvas while the program runs.
  const zoneKey = (event) => {
    if (event.ctrlKey || event.altKey || event.metaKey) return -1;
    switch (event.key) {
      case "Tab": return event.shiftKey ? 1 : 0;
      case "ArrowRight": case "ArrowDown": return 0;
      case "ArrowLeft": case "ArrowUp": return 1;
      case "Enter": case " ": return 2;
      case "Escape": return 3;
      default: return -1;
    }
  };
  canvas.addEventListener("keydown", (event) => {
    const key = zoneKey(event);
    if (key < 0) return;
    event.preventDefault();
    push({x: 0, y: 0, buttons: held(), key: key, repeat: event.repeat});
  });
});

// The oldest event not yet taken into out[0..4]: canvas pixel x, y, the buttons, the key (-1 for
// a pointer event) and whether it repeats.
EM_JS(int, web_peek_event, (int* out), {
  const event = Module.web.queue[0];
  if (!event) return 0;
  HEAP32[out >> 2] = event.x;
  HEAP32[(out >> 2) + 1] = event.y;
  HEAP32[(out >> 2) + 2] = event.buttons;
  HEAP32[(out >> 2) + 3] = event.key;
  HEAP32[(out >> 2) + 4] = event.repeat ? 1 : 0;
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

// A new size clears the canvas; it is painted black, as the screen of a PC is.
EM_JS(void, web_resize, (int width, int height), {
  const state = Module.web;
  Module.canvas.width = width;
  Module.canvas.height = height;
  state.context.fillStyle = "black";
  state.context.fillRect(0, 0, width, height);
  state.presents++;
});

EM_JS(void, web_put_image, (const uint32_t* rgba, int width, int height), {
  const state = Module.web;
  const pixels = new Uint8ClampedArray(HEAPU8.buffer, rgba, width * height * 4);
  state.context.putImageData(new ImageData(pixels, width, height), 0, 0);
  state.presents++;
});

// clang-format on

int64_t host_now_ns() { return static_cast<int64_t>(emscripten_get_now() * 1e6); }

}  // namespace

WebBackend::WebBackend() : PacedBackend(host_now_ns, kRgbaBytes) {
  web_attach();
  web_resize(watch_.shown_width(), watch_.shown_height());
}

void WebBackend::wait_for_input(Machine& machine, int ms) {
  int event[kEventInts];
  if (web_peek_event(event) == 0 && ms != 0) {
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
  while (web_peek_event(event) != 0) {
    web_take_event();
    if (event[3] >= 0) {
      take_key(machine, static_cast<ZoneKey>(event[3]), event[4] != 0);
      continue;
    }
    pointer_to(machine, event[0], event[1]);
    buttons_to(machine, static_cast<uint8_t>(event[2]));
  }
}

void WebBackend::pointer_to(Machine& machine, int x, int y) {
  machine.mouse().move_to(x * kUnitsPerPixel, y * kUnitsPerPixel);
}

void WebBackend::buttons_to(Machine& machine, uint8_t buttons) {
  machine.mouse().set_buttons(buttons);
}

void WebBackend::show_label(const std::string& label) { web_show_label(label.c_str()); }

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
