// SPDX-License-Identifier: LGPL-2.1-or-later
#include "ProgramRun.h"

#include <glib.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

// Runs `arguments[0]` with the rest as its arguments and waits for it to end. With
// `G_SPAWN_DEFAULT` the PATH is not searched, so the program must be given by path. If the spawn
// fails, `status` stays -1 and `err` holds glib's message.
ProgramRun ProgramRun::Of(const std::vector<std::string>& arguments)
{
    std::vector<gchar*> argv;
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<gchar*>(argument.c_str()));
    // `g_spawn_sync` needs a null-terminated argv.
    argv.push_back(nullptr);
    ProgramRun run;
    gchar* out = nullptr;
    gchar* err = nullptr;
    gint wait = 0;
    GError* error = nullptr;
    // Standard input is not the test's terminal.
    if (!g_spawn_sync(nullptr, argv.data(), nullptr, G_SPAWN_DEFAULT, nullptr, nullptr, &out, &err, &wait, &error)) {
        run.err = error->message;
        g_error_free(error);
        return run;
    }
    run.out = out ? out : "";
    run.err = err ? err : "";
    g_free(out);
    g_free(err);
    // Mirrors a shell: a normal exit gives its code, and a signal gives 128 plus the signal
    // number, so a kill by signal 9 reads 137.
    run.status = WIFEXITED(wait) ? WEXITSTATUS(wait) : 128 + WTERMSIG(wait);
    return run;
}

std::vector<std::string> ProgramRun::OutLines() const
{
    std::vector<std::string> lines;
    std::istringstream stream(out);
    // `getline` drops each newline, and a final newline adds no empty last line.
    for (std::string line; std::getline(stream, line);)
        lines.push_back(line);
    return lines;
}

ScratchFolder::ScratchFolder()
{
    // `mkdtemp` fills in the X's in place. On failure `path` stays empty, and the destructor then
    // removes nothing.
    char pattern[] = "/tmp/kestu-host-test-XXXXXX";
    if (mkdtemp(pattern))
        path = pattern;
}

ScratchFolder::~ScratchFolder()
{
    if (!path.empty())
        std::filesystem::remove_all(path);
}

std::string ScratchFolder::Write(const std::string& name, const std::string& contents) const
{
    // Returns the file's full path, replacing any earlier contents; a file that cannot be opened
    // is not reported.
    const std::string file = path + "/" + name;
    std::ofstream(file) << contents;
    return file;
}
