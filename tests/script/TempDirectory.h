// SPDX-License-Identifier: LGPL-2.1-or-later
#pragma once

#include <cstdlib>
#include <fstream>
#include <string>
#include <unistd.h>

// A private directory under /tmp, removed with its files at the end.
class TempDirectory {
public:
    TempDirectory()
    {
        char pattern[] = "/tmp/kestu-test-XXXXXX";
        path = mkdtemp(pattern);
    }
    ~TempDirectory() { std::system(("rm -rf '" + path + "'").c_str()); }

    const std::string& Path() const { return path; }

    // Writes a file below the directory and returns its absolute path.
    std::string Write(const std::string& name, const std::string& content) const
    {
        const std::string file = path + "/" + name;
        std::ofstream(file, std::ios::binary) << content;
        return file;
    }

private:
    std::string path;
};

// Changes the working directory for the life of the object.
class WorkingDirectory {
public:
    explicit WorkingDirectory(const std::string& directory)
    {
        char current[4096];
        previous = getcwd(current, sizeof current) ? current : "/";
        if (chdir(directory.c_str()) != 0)
            std::abort();
    }
    ~WorkingDirectory() { (void)!chdir(previous.c_str()); }

private:
    std::string previous;
};
