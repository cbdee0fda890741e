// SPDX-License-Identifier: LGPL-2.1-or-later
// Stand-in for the page engine, which is not part of the player yet: it
// plays the plug-in elements of a page inside a real pagehost. Preloaded
// beside drawhook, it reads one command per line from the FIFO named by
// KESTU_STANDIN_CONTROL on the player's main thread, creates plug-in windows
// through the player's exported operations, draws into them with
// gdk_draw_image as a plug-in does, and reports on standard error, every
// line beginning with "standin ": what reached its elements (keys, pointer
// events, repaints) and "standin ok <n>" after its n-th command.
//
// Commands:
//   window NAME X Y W H [z=N] [tag=T] [hidden] [active] [fullscreen] [crop=L,T,R,B] [updates]
//               [dirty] [attr:NAME=VALUE]...
//   set NAME active|inactive|fullscreen|dirty|z=N|crop=L,T,R,B|attr:NAME=VALUE
//   draw TARGET MARK XSRC YSRC XDEST YDEST W H [IMAGEW IMAGEH]
//        TARGET: NAME, NAME/child (a child window of it) or main
//   pixel NAME COLUMN ROW       reports the window's pixel
//   dirty NAME                  reports the window's dirty flag (0 or 1)
//   renderinplace 0|1           the window registry's switch
//   renderbrowser 0|1           the player's render-browser mode
//   mode N                      the script's setMode
//   config W H                  the script's notifyConfigChange
//   activate TAG                the script's setActive on the first window
//                               of the page engine's elements with that tag
//   param NAME                  reports the start-up parameter
//   env NAME                    reports the player's environment variable
//   unlockregion 0|1            takes and lends back the frame lock
//   holdregion                  takes the frame lock and keeps it
//   mouse                       reports the registry's pointer position
//   active                      reports the active window's name, size and crop
//   pid                         reports the player's process id

#include "Gtk2Image.h"
#include "IWindowWidget.h"
#include "KestuWindow.h"
#include "KestuWindowManager.h"
#include "PageEngineSeam.h"
#include "PluginManager.h"
#include "StandInPixels.h"

#include <gdk/gdk.h>
#include <glib-unix.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <map>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

void Report(const std::string& text)
{
    const std::string line = "standin " + text + "\n";
    (void)!write(STDERR_FILENO, line.data(), line.size());
}

class StandInWidget : public IWindowWidget {
public:
    explicit StandInWidget(std::string name) : name(std::move(name)) {}

    std::string GetTagName() override { return tag; }
    std::string GetAttribute(const std::string& attribute) override
    {
        if (attribute == "type")
            return type;
        const auto found = attributes.find(attribute);
        return found == attributes.end() ? "" : found->second;
    }
    bool IsVisible() override { return visible; }
    int GetZIndex() override { return z; }
    void Update() override
    {
        if (reportUpdates)
            Report(name + " update");
    }
    void DeliverPointer(PointerEvent event, int x, int y) override
    {
        const char* kind = event == PointerEvent::Motion ? "motion" : event == PointerEvent::Press ? "press" : "release";
        Report(name + " " + kind + " " + std::to_string(x) + " " + std::to_string(y));
    }
    void DeliverKey(bool down, int code) override
    {
        Report(name + (down ? " key-down " : " key-up ") + std::to_string(code));
    }

    std::string name;
    std::string tag = "EMBED";
    std::string type = "application/x-shockwave-flash";
    std::map<std::string, std::string> attributes;
    bool visible = true;
    int z = 0;
    bool reportUpdates = false;
};

struct StandInWindow {
    StandInWidget* widget;
    KestuWindow* window;
    GdkWindow* child = nullptr;
};

std::map<std::string, StandInWindow> windows;
int commandsRun = 0;
std::string pendingInput;

std::vector<std::string> Words(const std::string& line)
{
    std::istringstream stream(line);
    std::vector<std::string> words;
    for (std::string word; stream >> word;)
        words.push_back(word);
    return words;
}

int Number(const std::vector<std::string>& words, size_t index)
{
    return index < words.size() ? std::atoi(words[index].c_str()) : 0;
}

void ApplyOption(StandInWindow& entry, const std::string& option)
{
    if (option == "active")
        entry.window->SetActive(true);
    else if (option == "inactive")
        entry.window->SetActive(false);
    else if (option == "fullscreen")
        entry.window->SetFullScreen();
    else if (option == "dirty")
        entry.window->SetDirty(true);
    else if (option == "hidden")
        entry.widget->visible = false;
    else if (option == "updates")
        entry.widget->reportUpdates = true;
    else if (option.rfind("z=", 0) == 0)
        entry.widget->z = std::atoi(option.c_str() + 2);
    else if (option.rfind("tag=", 0) == 0)
        entry.widget->tag = option.substr(4);
    else if (option.rfind("attr:type=", 0) == 0)
        entry.widget->type = option.substr(10);
    else if (option.rfind("attr:", 0) == 0 && option.find('=') != std::string::npos)
        entry.widget->attributes[option.substr(5, option.find('=') - 5)] = option.substr(option.find('=') + 1);
    else if (option.rfind("crop=", 0) == 0) {
        int left = 0, top = 0, right = 0, bottom = 0;
        std::sscanf(option.c_str() + 5, "%d,%d,%d,%d", &left, &top, &right, &bottom);
        entry.window->SetCrop(left, top, right, bottom);
    }
}

void CreateWindow(const std::vector<std::string>& words)
{
    StandInWindow entry;
    entry.widget = new StandInWidget(words[1]);
    entry.window = new KestuWindow(entry.widget);
    entry.window->Create(Number(words, 2), Number(words, 3), Number(words, 4), Number(words, 5));
    for (size_t i = 6; i < words.size(); ++i)
        ApplyOption(entry, words[i]);
    windows[words[1]] = entry;
    Report("window " + words[1] + " xid " + std::to_string(entry.window->GetNativePort()));
}

GdkWindow* ChildOf(StandInWindow& entry)
{
    if (!entry.child) {
        GdkWindowAttr attributes = {};
        attributes.window_type = GDK_WINDOW_CHILD;
        attributes.wclass = GDK_INPUT_OUTPUT;
        attributes.width = 16;
        attributes.height = 16;
        entry.child = gdk_window_new(entry.window->GetNativeWindow(), &attributes, 0);
    }
    return entry.child;
}

GdkWindow* DrawTarget(const std::string& target)
{
    if (target == "main") {
        KestuWindow* main = KestuWindowManager::GetInstance()->GetMainWindow();
        return main ? main->GetNativeWindow() : nullptr;
    }
    const size_t slash = target.find('/');
    const auto found = windows.find(target.substr(0, slash));
    if (found == windows.end())
        return nullptr;
    return slash == std::string::npos ? found->second.window->GetNativeWindow() : ChildOf(found->second);
}

// An image whose every pixel says where in the image it lies.
void Draw(const std::vector<std::string>& words)
{
    const uint32_t mark = static_cast<uint32_t>(Number(words, 2));
    const int xsrc = Number(words, 3), ysrc = Number(words, 4);
    const int width = Number(words, 7), height = Number(words, 8);
    const int imageWidth = words.size() > 10 ? Number(words, 9) : std::max(xsrc + width, 1);
    const int imageHeight = words.size() > 10 ? Number(words, 10) : std::max(ysrc + height, 1);
    std::vector<uint32_t> pixels(static_cast<size_t>(imageWidth) * imageHeight);
    for (int row = 0; row < imageHeight; ++row)
        for (int column = 0; column < imageWidth; ++column)
            pixels[static_cast<size_t>(row) * imageWidth + column] = StandInPixel(mark, column, row);
    GdkImage image = {};
    image.width = imageWidth;
    image.height = imageHeight;
    image.depth = 24;
    image.bpp = 4;
    image.bpl = static_cast<guint16>(imageWidth * 4);
    image.bits_per_pixel = 32;
    image.mem = pixels.data();
    gdk_draw_image(reinterpret_cast<GdkDrawable*>(DrawTarget(words[1])), nullptr, &image, xsrc, ysrc,
                   Number(words, 5), Number(words, 6), width, height);
}

void ReportPixel(const std::vector<std::string>& words)
{
    const auto found = windows.find(words[1]);
    const uint32_t pixel = found == windows.end() ? 0 : found->second.window->GetPixel(Number(words, 2), Number(words, 3));
    char text[32];
    std::snprintf(text, sizeof text, "0x%08x", pixel);
    Report("pixel " + words[1] + " " + words[2] + " " + words[3] + " " + text);
}

void ReportActive(KestuWindow* active)
{
    if (!active) {
        Report("active none");
        return;
    }
    std::string name = "unknown";
    for (const auto& entry : windows)
        if (entry.second.window == active)
            name = entry.first;
    int left, top, right, bottom;
    active->GetCrop(left, top, right, bottom);
    Report("active " + name + " " + std::to_string(active->GetWidth()) + "x" + std::to_string(active->GetHeight()) +
           " crop=" + std::to_string(left) + "," + std::to_string(top) + "," + std::to_string(right) + "," +
           std::to_string(bottom));
}

// Reports the window's size, or "none".
void ActivateElementWindow(const std::string& tag)
{
    for (KestuWindow* window : KestuWindowManager::GetInstance()->GetWindows()) {
        const bool standIn = std::any_of(windows.begin(), windows.end(),
                                         [&](const auto& entry) { return entry.second.window == window; });
        if (window->GetTagName() != tag || standIn)
            continue;
        window->SetActive(true);
        Report("activated " + tag + " " + std::to_string(window->GetWidth()) + " " +
               std::to_string(window->GetHeight()));
        return;
    }
    Report("activated " + tag + " none");
}

void Execute(const std::string& line)
{
    const std::vector<std::string> words = Words(line);
    if (words.empty())
        return;
    const std::string& command = words[0];
    PluginManager* player = PluginManager::GetInstance();
    KestuWindowManager* registry = KestuWindowManager::GetInstance();
    if (command == "window" && words.size() >= 6) {
        CreateWindow(words);
    } else if (command == "set" && words.size() >= 3 && windows.count(words[1])) {
        for (size_t i = 2; i < words.size(); ++i)
            ApplyOption(windows[words[1]], words[i]);
    } else if (command == "draw" && words.size() >= 9) {
        Draw(words);
    } else if (command == "pixel" && words.size() >= 4) {
        ReportPixel(words);
    } else if (command == "dirty" && words.size() >= 2 && windows.count(words[1])) {
        Report("dirty " + words[1] + " " + (windows[words[1]].window->IsDirty() ? "1" : "0"));
    } else if (command == "renderinplace") {
        registry->SetRenderInPlace(Number(words, 1) != 0);
    } else if (command == "renderbrowser") {
        player->SetRenderBrowser(Number(words, 1) != 0);
    } else if (command == "mode") {
        player->ModeChange(Number(words, 1));
    } else if (command == "activate" && words.size() >= 2) {
        ActivateElementWindow(words[1]);
    } else if (command == "config") {
        player->ConfigChange(Number(words, 1), Number(words, 2));
    } else if (command == "param" && words.size() >= 2) {
        Report("param " + words[1] + " [" + player->GetParam(words[1]) + "]");
    } else if (command == "env" && words.size() >= 2) {
        const char* value = std::getenv(words[1].c_str());
        Report("env " + words[1] + (value ? " [" + std::string(value) + "]" : " unset"));
    } else if (command == "unlockregion") {
        registry->LockGlobalSurface();
        registry->UnlockGlobalSurface(Number(words, 1) != 0);
    } else if (command == "holdregion") {
        registry->LockGlobalSurface();
    } else if (command == "pid") {
        Report("pid " + std::to_string(getpid()));
    } else if (command == "mouse") {
        Report("mouse " + std::to_string(registry->GetMouseX()) + " " + std::to_string(registry->GetMouseY()));
    } else if (command == "active") {
        ReportActive(registry->GetActiveWindow());
    }
    Report("ok " + std::to_string(++commandsRun));
}

gboolean OnControl(gint fd, GIOCondition condition, gpointer data)
{
    char bytes[4096];
    const ssize_t count = read(fd, bytes, sizeof bytes);
    if (count > 0)
        pendingInput.append(bytes, static_cast<size_t>(count));
    for (size_t end; (end = pendingInput.find('\n')) != std::string::npos;) {
        const std::string line = pendingInput.substr(0, end);
        pendingInput.erase(0, end + 1);
        Execute(line);
    }
    return G_SOURCE_CONTINUE;
}

__attribute__((constructor)) void WatchControl()
{
    const char* path = std::getenv("KESTU_STANDIN_CONTROL");
    if (!path)
        return;
    const int fd = open(path, O_RDWR | O_NONBLOCK | O_CLOEXEC);
    if (fd != -1)
        g_unix_fd_add(fd, G_IO_IN, OnControl, nullptr);
}

} // namespace

// The suites that play only stand-in windows ask for a player without its
// page engine with KESTU_TEST_NO_PAGE_ENGINE=1; the player hears of it only
// through this library.
bool kestu_test_without_page_engine()
{
    const char* off = std::getenv("KESTU_TEST_NO_PAGE_ENGINE");
    return off && off[0] == '1';
}
