// SPDX-License-Identifier: LGPL-2.1-or-later
#include "CommandLine.h"

#include "PlaySetup.h"

#include <cstdio>
#include <cstdlib>

namespace {

// The value of "--param NAME=VALUE": appends the pair, or says why the text
// is not one.
bool AddParameterOption(const std::string& pair, StartupParameters* parameters, std::string* error)
{
    // Splits at the first '=', so "a=b=c" gives name "a" and value "b=c", and "a=" gives an empty
    // value. No '=', or nothing before it, is refused.
    const size_t equals = pair.find('=');
    if (equals == std::string::npos || equals == 0) {
        *error = "--param wants NAME=VALUE, not " + pair;
        return false;
    }
    parameters->emplace_back(pair.substr(0, equals), pair.substr(equals + 1));
    return true;
}

} // namespace

// Gives the exit code to use, or -1 to go on. A parse error prints the message and usage to stderr
// and wins over help. Help prints the usage to stdout and gives 0.
int AfterCommandLine(const char* program, const char* usage, bool parsed, bool help, const std::string& error)
{
    if (!parsed) {
        std::fprintf(stderr, "%s: %s\n\n%s", program, error.c_str(), usage);
        return kBadUsage;
    }
    if (help) {
        std::printf("%s", usage);
        return 0;
    }
    return -1;
}

bool ParseSeconds(const char* text, double* value)
{
    char* end = nullptr;
    *value = std::strtod(text, &end);
    // The whole text must be a number of at least 0. "" fails on *text, "3s" fails because end
    // stops short, "-1" fails the sign test, and "nan" fails the comparison.
    return *text && *end == '\0' && *value >= 0;
}

// The field pointer must stay valid for as long as the CommandLine may parse. The value is stored
// as given and never refused.
CommandLine::Value CommandLine::Into(std::string* field)
{
    return [field](const std::string& value, std::string*) {
        *field = value;
        return true;
    };
}

bool CommandLine::Parse(int argc, char** argv, HostOptions* options, std::string* error) const
{
    HostOptions& read = *options;
    // Help and flags are matched first. After them, any "--" word that is last on the line is
    // reported as needing a value, even an unknown one. A value option takes the next word as its
    // value even when that word begins with "--".
    for (int i = 1; i < argc; ++i) {
        const std::string option = argv[i];
        const bool hasValue = i + 1 < argc;
        if (option == "--help" || option == "-h") {
            read.help = true;
        } else if (const auto flag = flags.find(option); flag != flags.end()) {
            flag->second();
        } else if (!hasValue && option.rfind("--", 0) == 0) {
            *error = option + " needs a value";
            return false;
        } else if (option == "--script") {
            read.script = argv[++i];
        } else if (option == "--param") {
            if (!AddParameterOption(argv[++i], &read.parameters, error))
                return false;
        } else if (option == "--player-dir") {
            read.playerFolder = argv[++i];
        } else if (option == "--seconds") {
            if (!ParseSeconds(argv[++i], &read.seconds)) {
                *error = "--seconds wants a number of seconds";
                return false;
            }
        } else if (const auto value = values.find(option); value != values.end()) {
            if (!value->second(argv[++i], error))
                return false;
        } else if (const auto taker = words.find(option); taker != words.end()) {
            // Word takers get i by pointer and may consume any number of the following words.
            if (!taker->second(argc, argv, &i, error))
                return false;
        } else if (option.rfind("--", 0) == 0) {
            *error = "unknown option " + option;
            return false;
        } else if (!read.page.empty()) {
            *error = "one page at a time: " + read.page + " and " + option;
            return false;
        } else {
            read.page = option;
        }
    }
    return true;
}
