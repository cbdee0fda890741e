// SPDX-License-Identifier: LGPL-2.1-or-later
#pragma once

#include <string>

// Percent coding as libcurl does it, the one interface for it. Any thread.
// Both fail only for a text longer than libcurl takes (2 GiB) or when memory
// runs out, and then say so rather than hand the text on uncoded.

// All but ASCII letters, digits and "-._~" percent-encoded; "" on failure.
std::string URLEncode(const std::string& text);
// Every "%XX" decoded ('+' stays, a '%' without two hex digits stays); false
// on failure, with decoded left alone.
bool URLDecode(const std::string& text, std::string& decoded);
