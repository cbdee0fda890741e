// SPDX-License-Identifier: LGPL-2.1-or-later
#include "EngineSandbox.h"

#include <dirent.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace OSGK {
namespace Impl {

namespace {

// Where the engine runs them from (fixed when it was built); PATH plays no
// part.
constexpr const char* kBubblewrap = "/usr/bin/bwrap";
constexpr const char* kBusProxy = "/usr/bin/xdg-dbus-proxy";
constexpr const char* kSettingVariable = "KESTU_SANDBOX";
constexpr const char* kEngineOptOut = "WEBKIT_DISABLE_SANDBOX_THIS_IS_DANGEROUS";
constexpr const char* kUnconfined = "the page's web processes run with all of the player's rights";
constexpr const char* kSeesHostDisplay = "the page's web processes see the host's display";

SandboxChoice::Setting ReadSetting(std::string* note)
{
    const char* value = g_getenv(kSettingVariable);
    if (!value || !*value || std::strcmp(value, "auto") == 0)
        return SandboxChoice::Setting::Auto;
    if (std::strcmp(value, "require") == 0)
        return SandboxChoice::Setting::Require;
    if (std::strcmp(value, "off") == 0)
        return SandboxChoice::Setting::Off;
    // A mistyped setting asks for no less than the strictest.
    *note = std::string(kSettingVariable) + "=" + value + " is not require, auto or off; taken as require";
    return SandboxChoice::Setting::Require;
}

std::string FirstLine(const char* text)
{
    std::string line = text ? text : "";
    const size_t end = line.find('\n');
    return end == std::string::npos ? line : line.substr(0, end);
}

// A run of bubblewrap as the engine will run it, in namespaces of every
// kind: started, then waited for.
class BubblewrapTrial {
public:
    void Start()
    {
        const gchar* const arguments[] = {kBubblewrap, "--ro-bind", "/", "/", "--dev", "/dev", "--proc", "/proc",
                                          "--unshare-all", "--die-with-parent", "true", nullptr};
        GError* error = nullptr;
        started = true;
        if (!g_spawn_async_with_pipes(nullptr, const_cast<gchar**>(arguments), nullptr,
                                      GSpawnFlags(G_SPAWN_DO_NOT_REAP_CHILD | G_SPAWN_STDOUT_TO_DEV_NULL), nullptr,
                                      nullptr, &process, nullptr, nullptr, &errors, &error)) {
            why = std::string(kBubblewrap) + " does not run: " + error->message;
            g_error_free(error);
            process = 0;
        }
    }
    bool Started() const { return started; }
    // "" when it worked, else why not.
    std::string Finish()
    {
        if (process <= 0)
            return why;
        std::string said;
        char bytes[256];
        for (ssize_t got; (got = read(errors, bytes, sizeof bytes)) != 0;) {
            if (got > 0)
                said.append(bytes, static_cast<size_t>(got));
            else if (errno != EINTR)
                break;
        }
        close(errors);
        int status = 0;
        while (waitpid(process, &status, 0) < 0 && errno == EINTR) {
        }
        process = 0;
        if (!g_spawn_check_wait_status(status, nullptr)) {
            said = FirstLine(said.c_str());
            why = std::string(kBubblewrap) + " cannot make its namespaces here" + (said.empty() ? "" : ": " + said);
        }
        return why;
    }

private:
    bool started = false;
    GPid process = 0;
    int errors = -1;
    std::string why;
};

// The one started ahead of the engine, when one was.
BubblewrapTrial& EarlyTrial()
{
    static BubblewrapTrial trial;
    return trial;
}

// "" when nothing outside bubblewrap's own run keeps the engine from its
// sandbox.
std::string WhySandboxCannotBeTried()
{
    const char* optOut = g_getenv(kEngineOptOut);
    if (optOut && std::strcmp(optOut, "0") != 0)
        return std::string(kEngineOptOut) + " is set";
    if (access(kBubblewrap, X_OK) != 0)
        return std::string(kBubblewrap) + " is missing (package bubblewrap)";
    // The engine proxies the session bus into the sandbox when there is one.
    if (g_getenv("DBUS_SESSION_BUS_ADDRESS") && access(kBusProxy, X_OK) != 0)
        return std::string(kBusProxy) + " is missing (package xdg-dbus-proxy)";
    return std::string();
}

// "" when the engine can start its web processes in the sandbox.
std::string WhySandboxIsNotPossible()
{
    if (const std::string why = WhySandboxCannotBeTried(); !why.empty())
        return why;
    BubblewrapTrial& trial = EarlyTrial();
    if (!trial.Started())
        trial.Start();
    return trial.Finish();
}

// The engine shares the folder of GStreamer's registry with its sandbox,
// writable: by default that is the whole of ~/.cache. The web processes get
// a registry in a folder of their own there instead, unless the user named
// one.
void KeepGStreamerRegistryApart()
{
    if (g_getenv("GST_REGISTRY") || g_getenv("GST_REGISTRY_1_0"))
        return;
    gchar* folder = g_build_filename(g_get_user_cache_dir(), "kestu-gstreamer", nullptr);
    if (g_mkdir_with_parents(folder, 0700) == 0) {
        // One per word size, as GStreamer's own names are per architecture.
        const std::string name = "registry-" + std::to_string(sizeof(void*) * 8) + ".bin";
        gchar* registry = g_build_filename(folder, name.c_str(), nullptr);
        g_setenv("GST_REGISTRY", registry, TRUE);
        g_free(registry);
    } else {
        std::fprintf(stderr, "no folder %s for the web processes' GStreamer registry: %s\n", folder, g_strerror(errno));
    }
    g_free(folder);
}

// The engine describes each sandbox it starts in a folder of its own,
// "<runtime folder>/.flatpak/webkit-<its process>-<n>/bwrapinfo.json", and
// never removes them. Removes those of the processes `whose` picks.
template <typename Whose>
void RemoveSandboxDescriptions(Whose whose)
{
    const std::string parent = std::string(g_get_user_runtime_dir()) + "/.flatpak";
    constexpr const char* kPrefix = "webkit-";
    DIR* folder = opendir(parent.c_str());
    if (!folder)
        return;
    while (const dirent* entry = readdir(folder)) {
        char* end = nullptr;
        if (std::strncmp(entry->d_name, kPrefix, std::strlen(kPrefix)) != 0)
            continue;
        const long process = std::strtol(entry->d_name + std::strlen(kPrefix), &end, 10);
        if (process <= 0 || *end != '-' || !whose(static_cast<pid_t>(process)))
            continue;
        const std::string instance = parent + "/" + entry->d_name;
        struct stat about {};
        if (lstat(instance.c_str(), &about) != 0 || !S_ISDIR(about.st_mode) || about.st_uid != geteuid())
            continue;
        unlink((instance + "/bwrapinfo.json").c_str());
        rmdir(instance.c_str());
    }
    closedir(folder);
}

// This process's descriptions go at its end; those of engines that ended
// without removing theirs (killed, or ended at once) when the next starts.
class SandboxDescriptionsRemoved {
public:
    SandboxDescriptionsRemoved()
    {
        RemoveSandboxDescriptions([](pid_t process) { return kill(process, 0) != 0 && errno == ESRCH; });
    }
    ~SandboxDescriptionsRemoved() { RemoveOwnSandboxDescriptions(); }
};

} // namespace

void StartSandboxTrial()
{
    std::string note;
    if (ReadSetting(&note) != SandboxChoice::Setting::Off && WhySandboxCannotBeTried().empty())
        EarlyTrial().Start();
}

void RemoveOwnSandboxDescriptions()
{
    RemoveSandboxDescriptions([](pid_t process) { return process == getpid(); });
}

SandboxChoice ChooseSandbox(const EngineDisplay& display)
{
    SandboxChoice choice;
    std::string note;
    choice.setting = ReadSetting(&note);
    if (!note.empty())
        std::fprintf(stderr, "%s\n", note.c_str());
    const std::string aboutDisplay = display.Description().empty() ? "" : "; " + display.Description();
    if (choice.setting == SandboxChoice::Setting::Off) {
        choice.report = std::string("sandbox: off (") + kSettingVariable + "=off): " + kUnconfined + aboutDisplay;
    } else if (const std::string why = WhySandboxIsNotPossible(); !why.empty()) {
        if (choice.setting == SandboxChoice::Setting::Require) {
            choice.refused = true;
            choice.report = "sandbox: refused to play: " + why + "; " + kSettingVariable + "=require plays only in it";
        } else {
            choice.report = "sandbox: off, WARNING: " + why + "; " + kUnconfined + " (" + kSettingVariable +
                            "=require refuses to play then)" + aboutDisplay;
        }
    } else if (!display.PrivateFailed()) {
        choice.enabled = true;
        choice.report = "sandbox: on" + aboutDisplay;
    } else if (choice.setting == SandboxChoice::Setting::Require) {
        // A sandbox that shows the page the host's display is no sandbox
        // for the screen and the keys.
        choice.refused = true;
        choice.report = "sandbox: refused to play: " + display.Description() + "; " + kSettingVariable +
                        "=require plays only in it, with nothing of the host's display";
    } else {
        choice.enabled = true;
        choice.report = "sandbox: on, WARNING: " + display.Description() + "; " + kSeesHostDisplay + " (" +
                        kSettingVariable + "=require refuses to play then)";
    }
    std::fprintf(stderr, "%s\n", choice.report.c_str());
    return choice;
}

void ConfineWebProcesses(WebKitWebContext* context, const SandboxChoice& choice,
                         const std::vector<std::string>& readWrite)
{
    if (!choice.enabled)
        return;
    KeepGStreamerRegistryApart();
    static SandboxDescriptionsRemoved descriptions;
    webkit_web_context_set_sandbox_enabled(context, TRUE);
    for (const std::string& path : readWrite)
        webkit_web_context_add_path_to_sandbox(context, path.c_str(), FALSE);
}

} // namespace Impl
} // namespace OSGK
