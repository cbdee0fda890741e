// SPDX-License-Identifier: LGPL-2.1-or-later
#pragma once

#include <string>
#include <vector>

// A host program run to its end, as a user runs it.
struct ProgramRun {
    int status = -1;
    std::string out;
    std::string err;

    static ProgramRun Of(const std::vector<std::string>& arguments);
    // The lines of the standard output.
    std::vector<std::string> OutLines() const;
};

// A fresh folder under /tmp, removed with the object.
class ScratchFolder {
public:
    ScratchFolder();
    ~ScratchFolder();
    const std::string& Path() const { return path; }
    std::string Write(const std::string& name, const std::string& contents) const;

private:
    std::string path;
};
