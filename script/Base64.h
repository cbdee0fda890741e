// SPDX-License-Identifier: LGPL-2.1-or-later
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// Base64 (standard alphabet) as the encrypted control-script format uses it:
// a size rule that forgives trailing line breaks and extra fill characters,
// and a decoder that keeps what it decoded before an error. Both report
// problems on standard error. Any thread: no state.
namespace base64 {

size_t DecodedSize(const std::string& text);
// Writes at most capacity bytes to out; false on a decoding error (the bytes
// written so far stay).
bool Decode(const std::string& text, uint8_t* out, size_t capacity);

} // namespace base64
