// SPDX-License-Identifier: Zlib
// The stop signals, which every back end honours: SIGTERM and SIGINT end a run the same way
// whichever back end shows it.
#pragma once

#include <csignal>

namespace platform {

class Machine;

// SIGTERM and SIGINT end a run with status `status_base` + the signal (128 is what shells and
// supervisors expect). The handler only notes the signal; the back ends end the program through
// Machine::exit at their next tick or idle, after the snapshot being written, if any, has been
// finished or dropped. SIGINT is caught even when it was ignored at start (a background job's),
// so that both signals end every run alike.
void catch_stop_signals(int status_base);
namespace detail {
extern volatile std::sig_atomic_t caught_stop_signal;
}
// The stop signal caught, 0 when none. Inline: the machine asks after every call.
inline int stop_signal() { return detail::caught_stop_signal; }
// Ends the program with the status base + the stop signal when one was caught.
void end_if_stopped(Machine& machine);

}  // namespace platform
