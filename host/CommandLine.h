// SPDX-License-Identifier: LGPL-2.1-or-later
#pragma once

#include "PlayerSession.h"

#include <functional>
#include <map>
#include <string>

// What every host program reads from its command line.
struct HostOptions {
    std::string page;             // empty: the bundled demo
    std::string script;           // "ks-jsactions"
    StartupParameters parameters; // --param NAME=VALUE, in order
    std::string playerFolder;
    double seconds = -1;          // < 0: not given
    bool help = false;
};

// The option loop the host programs share: --help, the options every host
// program takes (--script, --param, --player-dir, --seconds) and at most one
// page, with the program's own options from a table. Runs on the main thread
// before anything starts.
struct CommandLine {
    using Value = std::function<bool(const std::string& value, std::string* error)>;

    // The program's own options: flags, options with one value (false with
    // *error when the value is wrong), and options that take the words they
    // need from argv themselves, leaving *index on the last one taken.
    std::map<std::string, std::function<void()>> flags;
    std::map<std::string, Value> values;
    std::map<std::string, std::function<bool(int argc, char** argv, int* index, std::string* error)>> words;

    // An option whose value is kept as it is in *field.
    static Value Into(std::string* field);

    // false with *error when the command line is wrong.
    bool Parse(int argc, char** argv, HostOptions* options, std::string* error) const;
};

// What a program does after reading its command line (parsed, or false
// with error): -1 to go on, else the exit status once the usage is printed,
// on standard output when it was asked for (--help), else on standard error
// after the error.
int AfterCommandLine(const char* program, const char* usage, bool parsed, bool help, const std::string& error);

// Reads argv into options (PlayOptions, ViewOptions); as AfterCommandLine.
template <class Options>
int ReadCommandLine(int argc, char** argv, const char* program, const char* usage, Options* options)
{
    std::string error;
    const bool parsed = options->Parse(argc, argv, &error);
    return AfterCommandLine(program, usage, parsed, options->help, error);
}

// A time in seconds: a number of zero or more and nothing else.
bool ParseSeconds(const char* text, double* value);
