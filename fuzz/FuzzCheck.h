// SPDX-License-Identifier: LGPL-2.1-or-later
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sanitizer/common_interface_defs.h>
#include <string>

// A property every input must keep. A broken one stops the fuzzer, which
// saves the input as a crash. The message goes through the sanitizers'
// report stream, which stays open when the fuzzer closes the target's
// standard error to silence parsers that talk there.
#define FUZZ_CHECK(condition)                                                                        \
    do {                                                                                             \
        if (!(condition))                                                                            \
            fuzz_check::Fail(#condition, __FILE__, __LINE__);                                        \
    } while (0)

namespace fuzz_check {

[[noreturn]] inline void Fail(const char* condition, const char* file, int line)
{
    const std::string message =
        std::string("property broken: ") + condition + " at " + file + ":" + std::to_string(line);
    __sanitizer_report_error_summary(message.c_str());
    std::abort();
}

// The input as one line the way a reader hands it on: up to its first line
// feed, at most limit bytes, and ending at a NUL like the C string it is.
inline std::string FirstLine(const uint8_t* data, size_t size, size_t limit)
{
    std::string line(reinterpret_cast<const char*>(data), size);
    line = line.substr(0, line.find('\n'));
    line = line.substr(0, limit);
    return line.c_str();
}

} // namespace fuzz_check
