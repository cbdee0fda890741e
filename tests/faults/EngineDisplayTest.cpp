// SPDX-License-Identifier: LGPL-2.1-or-later
// The player's engine draws on a private X display of its own, through the
// real client and player: a page's web process, which an attacker may own,
// finds nothing of the host's display (the media centre's screen, its key
// presses, its input), neither its socket nor its authority; the private
// display ends with the player however the player ends; where no private
// display can start, the sandbox's setting decides and the player says so.
#include "ClipSite.h"
#include "FlashClient.h"
#include "FrameHost.h"
#include "PageProcesses.h"
#include "ProcessStat.h"
#include "ProgramRun.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <glib.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <regex>
#include <sstream>
#include <thread>

// After gtest: Xlib's macros would rename its names.
#include "CompositedWindow.h"

#include <X11/Xatom.h>

namespace {

constexpr std::chrono::seconds kPatience(60);

std::map<std::string, std::string> EnvironmentOf(pid_t process)
{
    std::ifstream file("/proc/" + std::to_string(process) + "/environ");
    std::map<std::string, std::string> variables;
    std::string entry;
    while (std::getline(file, entry, '\0')) {
        const size_t equals = entry.find('=');
        if (equals != std::string::npos)
            variables[entry.substr(0, equals)] = entry.substr(equals + 1);
    }
    return variables;
}

std::string Text(const std::string& path)
{
    std::ifstream file(path);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

bool Exists(const std::string& path)
{
    return access(path.c_str(), F_OK) == 0;
}

// The display this test runs under, as the host gives it to the player.
struct HostDisplay {
    std::string name;      // ":N"
    std::string socket;    // its socket file; the abstract socket is named "@" + socket
    std::string authority; // its authority file, where the player would find one

    static std::optional<HostDisplay> OfEnvironment()
    {
        const char* name = std::getenv("DISPLAY");
        std::cmatch parts;
        if (!name || !std::regex_match(name, parts, std::regex(R"(:(\d+)(\.\d+)?)")))
            return std::nullopt;
        const char* authority = std::getenv("XAUTHORITY");
        return HostDisplay{name, "/tmp/.X11-unix/X" + parts[1].str(),
                           authority ? authority : std::string(g_get_home_dir()) + "/.Xauthority"};
    }
};

// Whether the unix sockets a process's network namespace holds (as it sees
// them) include the socket, by its file or as an abstract one.
bool SocketListed(pid_t process, const std::string& socket)
{
    std::istringstream lines(Text("/proc/" + std::to_string(process) + "/net/unix"));
    for (std::string line; std::getline(lines, line);) {
        const size_t lastSpace = line.rfind(' ');
        const std::string path = lastSpace == std::string::npos ? "" : line.substr(lastSpace + 1);
        if (path == socket || path == "@" + socket)
            return true;
    }
    return false;
}

// Whether a top-level window of the process is on the display; empty when
// the display does not open with the authority given.
std::optional<bool> HasWindowOf(const std::string& display, const std::string& authority, pid_t process)
{
    const char* saved = std::getenv("XAUTHORITY");
    const std::string kept = saved ? saved : "";
    setenv("XAUTHORITY", authority.c_str(), 1);
    Display* x = XOpenDisplay(display.c_str());
    if (saved)
        setenv("XAUTHORITY", kept.c_str(), 1);
    else
        unsetenv("XAUTHORITY");
    if (!x)
        return std::nullopt;
    bool found = false;
    const Atom processAtom = XInternAtom(x, "_NET_WM_PID", False);
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    if (XQueryTree(x, DefaultRootWindow(x), &root, &parent, &children, &count)) {
        for (unsigned int i = 0; i < count && !found; ++i) {
            Atom type = 0;
            int format = 0;
            unsigned long items = 0, after = 0;
            unsigned char* value = nullptr;
            if (XGetWindowProperty(x, children[i], processAtom, 0, 1, False, XA_CARDINAL, &type, &format, &items,
                                   &after, &value) == Success &&
                value && format == 32 && items == 1)
                found = static_cast<pid_t>(*reinterpret_cast<unsigned long*>(value)) == process;
            if (value)
                XFree(value);
        }
        XFree(children);
    }
    XCloseDisplay(x);
    return found;
}

// The X server the player started, if any.
pid_t XServerOf(pid_t player)
{
    pid_t found = 0;
    DIR* processes = opendir("/proc");
    while (const dirent* entry = processes ? readdir(processes) : nullptr) {
        const pid_t process = static_cast<pid_t>(std::atol(entry->d_name));
        const std::optional<ProcessStat> stat = process > 0 ? ReadProcessStat(process) : std::nullopt;
        if (stat && stat->parent == player && stat->name == "Xvfb")
            found = process;
    }
    if (processes)
        closedir(processes);
    return found;
}

bool Ended(pid_t process)
{
    const std::optional<ProcessStat> stat = ReadProcessStat(process);
    return !stat || stat->state == 'Z';
}

// Keeps the host's side going until the condition holds; false when the
// time ran out first.
template <typename Condition>
bool WaitUntil(FrameHost* host, Condition condition)
{
    for (auto deadline = std::chrono::steady_clock::now() + kPatience; std::chrono::steady_clock::now() < deadline;) {
        if (condition())
            return true;
        if (host)
            FlashUpdate(host->Client(), 50000);
        else
            usleep(50000);
    }
    return condition();
}

// The page's first web process, once it has one.
pid_t WaitForPageProcess(FrameHost& host)
{
    std::vector<pid_t> found;
    WaitUntil(&host, [&] {
        found = PageProcessesOf(host.Client()->GetPlayerPid());
        return !found.empty();
    });
    return found.empty() ? 0 : found.front();
}

class EngineDisplay : public ::testing::Test {
protected:
    void SetUp() override
    {
        const std::optional<HostDisplay> display = HostDisplay::OfEnvironment();
        if (!display)
            GTEST_SKIP() << "the host's display is not a local one, :N";
        host = *display;
    }
    void TearDown() override { unsetenv("KESTU_SANDBOX"); }

    ClipSite site;
    HostDisplay host;
};

// In the sandbox, the web process's files and unix sockets hold nothing of
// the host's display; in it or not, the web process is told of the private
// display, and the player's windows are there and not on the host's.
TEST_F(EngineDisplay, TheWebProcessSeesNothingOfTheHostsDisplay)
{
    ASSERT_TRUE(Exists(host.socket) || SocketListed(getpid(), host.socket)) << host.socket;
    for (const char* setting : {"require", "off"}) {
        SCOPED_TRACE(std::string("KESTU_SANDBOX=") + setting);
        setenv("KESTU_SANDBOX", setting, 1);
        FrameHost player;
        ASSERT_TRUE(site.Serving() && player.Open(site.PlayerParameters("<html><body>page</body></html>", "")));
        const pid_t process = WaitForPageProcess(player);
        ASSERT_NE(process, 0) << "the page has a web process";
        const pid_t playerProcess = player.Client()->GetPlayerPid();

        std::map<std::string, std::string> environment = EnvironmentOf(process);
        const std::string display = environment["DISPLAY"], authority = environment["XAUTHORITY"];
        EXPECT_NE(display, host.name) << "the web process is told of another display";
        EXPECT_NE(authority, host.authority);
        std::optional<bool> onPrivate;
        EXPECT_TRUE(WaitUntil(&player, [&] {
            onPrivate = HasWindowOf(display, authority, playerProcess);
            return onPrivate.value_or(false);
        })) << "the player's window on " << display << (onPrivate ? "" : ", which does not open");
        EXPECT_EQ(HasWindowOf(host.name, host.authority, playerProcess), false) << "nor on the host's display";

        if (std::strcmp(setting, "off") == 0)
            continue;
        const std::string inside = "/proc/" + std::to_string(process) + "/root";
        ASSERT_TRUE(Exists(inside + "/usr/lib")) << "its files are read through " << inside;
        EXPECT_FALSE(Exists(inside + host.socket)) << host.socket << " is seen inside";
        EXPECT_FALSE(SocketListed(process, host.socket)) << host.socket << " is reached inside";
        if (Exists(host.authority))
            EXPECT_FALSE(Exists(inside + host.authority)) << host.authority << " is seen inside";
    }
}

// Compositing mode shows the player's windows on the host's screen: there,
// the host's display is kept, and no private one is started.
TEST_F(EngineDisplay, CompositingModeKeepsTheHostsDisplay)
{
    CompositingEnvironment compositing;
    FrameHost player;
    ASSERT_TRUE(site.Serving() && player.Open(site.PlayerParameters("<html><body>page</body></html>", "")));
    const pid_t process = WaitForPageProcess(player);
    ASSERT_NE(process, 0);
    EXPECT_EQ(EnvironmentOf(process)["DISPLAY"], host.name);
    EXPECT_EQ(XServerOf(player.Client()->GetPlayerPid()), 0);
}

// Closed or killed, the player's X server ends with it; the folder of its
// authority goes with a player that ends, and, of one that was killed, when
// the next one starts.
TEST_F(EngineDisplay, ThePrivateDisplayEndsWithThePlayer)
{
    for (const bool killed : {false, true}) {
        SCOPED_TRACE(killed ? "killed" : "closed");
        auto player = std::make_unique<FrameHost>();
        ASSERT_TRUE(site.Serving() && player->Open(site.PlayerParameters("<html><body>page</body></html>", "")));
        const pid_t process = WaitForPageProcess(*player);
        ASSERT_NE(process, 0);
        const pid_t playerProcess = player->Client()->GetPlayerPid();
        const pid_t server = XServerOf(playerProcess);
        ASSERT_NE(server, 0) << "the player started its X server";
        gchar* folderText = g_path_get_dirname(EnvironmentOf(process)["XAUTHORITY"].c_str());
        const std::string folder = folderText;
        g_free(folderText);
        ASSERT_TRUE(Exists(folder + "/authority")) << folder;

        if (killed)
            kill(playerProcess, SIGKILL);
        player.reset();
        EXPECT_TRUE(WaitUntil(nullptr, [&] { return Ended(playerProcess) && Ended(server); }))
            << "the X server " << server << " ends";
        if (killed) {
            FrameHost next;
            ASSERT_TRUE(next.Open(site.PlayerParameters("<html><body>next</body></html>", "")));
        }
        EXPECT_FALSE(Exists(folder)) << folder << " is left";
    }
}

// What the host hands the player privately (a cookie for the page) stays
// out of the X server's environment, as out of the engine's processes'.
TEST_F(EngineDisplay, TheXServerIsHandedNothingPrivate)
{
    constexpr const char* kSecret = "kestu-private-cookie-value";
    std::vector<std::pair<std::string, std::string>> parameters =
        site.PlayerParameters("<html><body>page</body></html>", "");
    parameters.emplace_back("ks-cookie", kSecret);
    FrameHost player;
    ASSERT_TRUE(site.Serving() && player.Open(parameters));
    const pid_t server = XServerOf(player.Client()->GetPlayerPid());
    ASSERT_NE(server, 0) << "the player started its X server";
    const std::string environment = Text("/proc/" + std::to_string(server) + "/environ");
    EXPECT_EQ(environment.find(kSecret), std::string::npos);
    EXPECT_EQ(environment.find("KESTU_PRIVATE_PARAMS"), std::string::npos);
}

// Players that start together each find a display number of their own and
// reach their own server: none replaces another's socket on its way to a
// free number.
TEST_F(EngineDisplay, PlayersStartingTogetherEachReachTheirOwnDisplay)
{
    constexpr int kPlayers = 4;
    for (int round = 0; round < 2; ++round) {
        std::vector<ProgramRun> runs(kPlayers);
        std::vector<std::thread> players;
        for (ProgramRun& run : runs)
            players.emplace_back([&run] {
                run = ProgramRun::Of({KESTU_PLAY_PROGRAM, "--no-keys", "--verbose", "--seconds", "2"});
            });
        for (std::thread& player : players)
            player.join();
        for (const ProgramRun& run : runs) {
            EXPECT_EQ(run.status, 0) << run.err;
            EXPECT_NE(run.err.find("sandbox: on\n"), std::string::npos) << run.err;
        }
    }
}

// Where no private display can start (here: the player runs in a mount
// namespace of its own whose X server program always fails, which needs
// root), the sandbox's setting decides, as it does where the sandbox itself
// cannot start: auto and off play on the host's display, require refuses to
// play; the line says which. A playing demo is watched until its clip's
// second play time, however long a loaded machine takes to get there.
TEST_F(EngineDisplay, WithoutAPrivateDisplayTheSettingDecidesAndTheLineSays)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "hiding the X server program in a mount namespace needs root";
    const struct {
        const char* setting;
        const char* line;
        bool plays;
    } cases[] = {
        {"auto", "sandbox: on, WARNING: no private display: /usr/bin/Xvfb ended before it was ready", true},
        {"require", "sandbox: refused to play: no private display: /usr/bin/Xvfb ended before it was ready", false},
        {"off", "the page's web processes run with all of the player's rights; no private display", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.setting);
        const ProgramRun run = ProgramRun::Of(
            {"/usr/bin/unshare", "--mount", "--propagation", "private", "/bin/sh", "-c",
             "mount --bind /bin/false /usr/bin/Xvfb && exec \"$@\"", "sh", "/usr/bin/env",
             std::string("KESTU_SANDBOX=") + c.setting, KESTU_PLAY_PROGRAM, "--no-keys", "--verbose", "--seconds", "120",
             "--until", "TIME 2"});
        ASSERT_EQ(run.status, 0) << run.err;
        EXPECT_NE(run.err.find(c.line), std::string::npos) << run.err;
        std::smatch distinct;
        ASSERT_TRUE(std::regex_search(run.out, distinct, std::regex(R"(distinct frames +(\d+))"))) << run.out;
        EXPECT_EQ(std::stoi(distinct[1]) >= 2, c.plays) << run.out;
        for (const char* crash : {"readPIDFromPeer", "Aborted", "Segmentation", "core dumped"})
            EXPECT_EQ(run.err.find(crash), std::string::npos) << run.err;
    }
}

} // namespace
