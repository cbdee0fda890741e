// SPDX-License-Identifier: LGPL-2.1-or-later
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

// What the test program's dll_ functions, standing in for the host's, last
// received and returned.
struct HostCall {
    std::string function;
    std::vector<std::uint64_t> arguments;
    std::optional<std::uint64_t> result;  // none from a function returning nothing
    std::string text;                     // what a format and its argument list print
};

HostCall& LastHostCall();

// Makes the next host function return exactly `value`, reduced to its result
// type. Otherwise each call returns a fresh value that fills the result type.
void SetNextHostResult(std::uint64_t value);

// From now on a call to any host function ends the process with exit
// status 3, for death tests that must fail when the host is reached.
void ExitOnHostCall();

// An argument or result as a 64-bit word: pointers by address, signed
// integers sign-extended.
template <typename T>
std::uint64_t Word(T value)
{
    if constexpr (std::is_pointer_v<T>)
        return reinterpret_cast<std::uintptr_t>(value);
    else if constexpr (std::is_signed_v<T>)
        return static_cast<std::uint64_t>(static_cast<std::int64_t>(value));
    else
        return static_cast<std::uint64_t>(value);
}

template <typename... T>
std::vector<std::uint64_t> Words(T... values)
{
    return {Word(values)...};
}
