// SPDX-License-Identifier: Zlib
// The one way every program, back end and tool of the system tells its user something: one line
// on stderr, "PROGRAM: what", as command-line tools do.
#pragma once

#include <string>

namespace platform {

void tell(const std::string& program, const std::string& what);

}  // namespace platform
