// SPDX-License-Identifier: LGPL-2.1-or-later
#pragma once

#include <cstddef>
#include <string>
#include <vector>

// Cuts the bytes of the command pipe into lines (without their line feeds).
// A line longer than protocol::kMaxCommandLine characters comes out in
// pieces of that length; empty lines are dropped.
class CommandLineSplitter {
public:
    std::vector<std::string> Feed(const char* bytes, size_t count);

private:
    std::string pending;
};
