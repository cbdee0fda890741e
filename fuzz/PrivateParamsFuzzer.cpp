// SPDX-License-Identifier: LGPL-2.1-or-later
// The player's decoder of its private start-up parameters, fed any text; and
// pairs of any bytes must come back from encoding and decoding unchanged.
#include "FuzzCheck.h"
#include "PrivateParams.h"

#include <cctype>
#include <cstdint>
#include <fuzzer/FuzzedDataProvider.h>

namespace {

// The encoded form lives in an environment variable: no NUL, no blanks, no
// line breaks.
bool IsPlainText(const std::string& encoded)
{
    for (unsigned char c : encoded)
        if (!std::isgraph(c))
            return false;
    return true;
}

void CheckRoundTrip(const ParamPairs& pairs)
{
    const std::string encoded = EncodePrivateParams(pairs);
    FUZZ_CHECK(IsPlainText(encoded));
    FUZZ_CHECK(DecodePrivateParams(encoded) == pairs);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const ParamPairs decoded = DecodePrivateParams(std::string(reinterpret_cast<const char*>(data), size));
    for (const auto& pair : decoded)
        FUZZ_CHECK(!pair.first.empty());
    CheckRoundTrip(decoded);

    // The same bytes read as name, value, name, value, ...; a pair needs a
    // name.
    FuzzedDataProvider provider(data, size);
    ParamPairs pairs;
    while (provider.remaining_bytes() > 0) {
        std::string name = provider.ConsumeRandomLengthString();
        std::string value = provider.ConsumeRandomLengthString();
        if (!name.empty())
            pairs.emplace_back(std::move(name), std::move(value));
    }
    CheckRoundTrip(pairs);
    return 0;
}
