// SPDX-License-Identifier: LGPL-2.1-or-later
// Stand-in for the player process `pagehost` in the client library's tests.
//
// The client starts it exactly as it starts the real player (the tests put
// it in a temporary working folder under the player's program name). Like a
// player it attaches to the frame-buffer semaphore, the frame-buffer file and
// the frame-signal queue named by its arguments; instead of playing a page it
// records what it was given and follows a script.
//
// Environment:
//   KESTU_STANDIN_DIR     folder for the records (required)
//   KESTU_STANDIN_SCRIPT  script file (optional; without one it only waits)
//
// Records, in KESTU_STANDIN_DIR:
//   argv      every argument, each followed by a NUL byte
//   env       the whole environment, each "NAME=value" followed by a NUL byte
//   cwd       the working directory
//   pid       the process id
//   fds       the descriptors it started with ("0 1 2"), in directory order
//   stderr    where its standard error leads (/proc/self/fd/2)
//   attach    "sem=ok|fail mm=ok|fail queue=ok|fail"
//   commands  every byte read from standard input, as read
//   lines     each command line with the time it was read: "<ms> <line>"
//   signals   one line per SIGINT: "INT exit" or "INT ignored"
//   exit      why it ended: "stop", "eof", "script", "sigint"
//   mark-NAME files made by the script's "mark" steps; "mark-script-done" at its end
//
// Script steps, one per line ("#" starts a comment line):
//   say TEXT          write TEXT and a line feed (like the player's put-line)
//   raw TEXT          write TEXT as is
//   rep COUNT CHAR    write CHAR COUNT times
//     (TEXT takes the escapes \n \t \s (space) \\ and \xHH)
//   sleep MS
//   frame HEX [ID]    under the semaphore: fill width × height pixels (from the
//                     header) with the byte HEX, write ID as the window id,
//                     raise the finished-frame flag (64-bit layout); then post
//                     one frame signal
//   windowid ID       write ID into the header's window id
//   post N            post N frame signals
//   hold MS           take the semaphore, mark "held", keep it MS, release,
//                     mark "released"
//   waitcmd PREFIX    wait (at most 10 s) for a command line starting with PREFIX
//   onstop exit|end|ignore   on "STOP": exit; write "END PLAYBACK 2" and exit;
//                     or only record it (default exit)
//   oneof exit|ignore on end of input (default exit)
//   onint exit|ignore on SIGINT (default exit)
//   closeout          close standard output (the client sees end of file)
//   mark NAME         create mark-NAME
//   exit CODE         end now with exit status CODE

#include "SharedFrameBuffer.h"
#include "IpcEvent.h"
#include "Protocol.h"

#include <atomic>
#include <cctype>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <dirent.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <mutex>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

std::string recordDir;
std::mutex outputMutex;
std::mutex commandMutex;
std::condition_variable commandArrived;
std::vector<std::string> commandLines;
std::atomic<int> stopPolicy{0}; // 0 exit, 1 end, 2 ignore
std::atomic<bool> exitOnEof{true};
std::atomic<bool> exitOnInt{true};
int signalsFd = -1;

SharedFrameBuffer frameBuffer;
IpcEventPoster poster;

std::string RecordPath(const std::string& name)
{
    return recordDir + "/" + name;
}

void WriteAll(int fd, const char* bytes, size_t length)
{
    while (length > 0) {
        const ssize_t written = write(fd, bytes, length);
        if (written <= 0)
            return;
        bytes += written;
        length -= static_cast<size_t>(written);
    }
}

// Records are written to a temporary name and renamed, so that a reader
// never sees half of one.
void Record(const std::string& name, const std::string& content)
{
    const std::string temporary = RecordPath("." + name + ".tmp");
    const int fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (fd == -1)
        return;
    WriteAll(fd, content.data(), content.size());
    close(fd);
    rename(temporary.c_str(), RecordPath(name).c_str());
}

void AppendRecord(const std::string& name, const char* bytes, size_t length)
{
    const int fd = open(RecordPath(name).c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
    if (fd == -1)
        return;
    WriteAll(fd, bytes, length);
    close(fd);
}

[[noreturn]] void End(const char* why, int status = 0)
{
    Record("exit", why);
    _exit(status);
}

void Output(const std::string& bytes)
{
    std::lock_guard<std::mutex> lock(outputMutex);
    WriteAll(STDOUT_FILENO, bytes.data(), bytes.size());
}

// The exit record's path, made before any signal can come.
char exitRecordPath[4096];

void OnInterrupt(int)
{
    if (exitOnInt) {
        if (signalsFd != -1)
            WriteAll(signalsFd, "INT exit\n", 9);
        const int fd = open(exitRecordPath, O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (fd != -1) {
            WriteAll(fd, "sigint", 6);
            close(fd);
        }
        _exit(0);
    }
    if (signalsFd != -1)
        WriteAll(signalsFd, "INT ignored\n", 12);
}

void ReadCommands()
{
    std::string pending;
    char bytes[4096];
    for (;;) {
        const ssize_t count = read(STDIN_FILENO, bytes, sizeof bytes);
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0) {
            if (exitOnEof)
                End("eof");
            return;
        }
        AppendRecord("commands", bytes, static_cast<size_t>(count));
        pending.append(bytes, static_cast<size_t>(count));
        size_t end;
        while ((end = pending.find('\n')) != std::string::npos) {
            const std::string line = pending.substr(0, end);
            pending.erase(0, end + 1);
            const long long ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                                     std::chrono::steady_clock::now().time_since_epoch())
                                     .count();
            const std::string timed = std::to_string(ms) + " " + line + "\n";
            AppendRecord("lines", timed.data(), timed.size());
            {
                std::lock_guard<std::mutex> lock(commandMutex);
                commandLines.push_back(line);
            }
            commandArrived.notify_all();
            if (protocol::ParseCommand(line.c_str()).type == protocol::CommandType::Stop) {
                if (stopPolicy == 0)
                    End("stop");
                if (stopPolicy == 1) {
                    protocol::Event end;
                    end.type = protocol::EventType::End;
                    Output(protocol::FormatEvent(end) + "\n");
                    End("stop");
                }
            }
        }
    }
}

std::string Unescape(const std::string& text)
{
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\\' || i + 1 == text.size()) {
            out += text[i];
            continue;
        }
        const char next = text[++i];
        if (next == 'n')
            out += '\n';
        else if (next == 't')
            out += '\t';
        else if (next == 's')
            out += ' ';
        else if (next == 'x' && i + 2 < text.size() && std::isxdigit(static_cast<unsigned char>(text[i + 1])) &&
                 std::isxdigit(static_cast<unsigned char>(text[i + 2]))) {
            out += static_cast<char>(std::stoi(text.substr(i + 1, 2), nullptr, 16));
            i += 2;
        } else
            out += next;
    }
    return out;
}

void Mark(const std::string& name)
{
    Record("mark-" + name, "");
}


void Attach(const std::vector<std::string>& arguments)
{
    std::string sem, mm, ms, ipcName;
    for (size_t i = 1; i < arguments.size(); ++i) {
        const size_t equals = arguments[i].find('=');
        if (equals == std::string::npos)
            continue;
        const std::string name = arguments[i].substr(0, equals);
        const std::string value = arguments[i].substr(equals + 1);
        if (name == "sem")
            sem = value;
        else if (name == "mm")
            mm = value;
        else if (name == "ms")
            ms = value;
        else if (name == "ipc_name")
            ipcName = value;
    }
    const FrameBufferFailure failure =
        frameBuffer.Attach(sem.empty() ? -1 : static_cast<key_t>(std::strtoul(sem.c_str(), nullptr, 10)), mm,
                           std::strtoul(ms.c_str(), nullptr, 10), FrameHeaderLayoutFromEnvironment());
    const bool semOk = !failure || failure.step != FrameBufferStep::FindSemaphore;
    const bool queueOk = !ipcName.empty() && poster.Init(ipcName, false);
    Record("attach", std::string("sem=") + (semOk ? "ok" : "fail") + " mm=" + (frameBuffer.IsMapped() ? "ok" : "fail") +
                         " queue=" + (queueOk ? "ok" : "fail"));
}

void WaitForCommand(const std::string& prefix)
{
    std::unique_lock<std::mutex> lock(commandMutex);
    commandArrived.wait_for(lock, std::chrono::seconds(10), [&] {
        for (const std::string& line : commandLines)
            if (line.compare(0, prefix.size(), prefix) == 0)
                return true;
        return false;
    });
}

void RunStep(const std::string& line)
{
    std::istringstream words(line);
    std::string step;
    words >> step;
    const std::string rest = line.size() > step.size() + 1 ? line.substr(step.size() + 1) : std::string();
    if (step == "say") {
        Output(Unescape(rest) + "\n");
    } else if (step == "raw") {
        Output(Unescape(rest));
    } else if (step == "rep") {
        size_t count = 0;
        std::string character;
        words >> count >> character;
        Output(std::string(count, Unescape(character).empty() ? ' ' : Unescape(character)[0]));
    } else if (step == "sleep") {
        int ms = 0;
        words >> ms;
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    } else if (step == "frame") {
        std::string hex;
        unsigned long long windowId = 0;
        words >> hex >> windowId;
        if (frameBuffer.IsMapped()) {
            frameBuffer.Lock(2000);
            FrameHeaderView header = frameBuffer.Header();
            const long long bytes = static_cast<long long>(header.Width()) * header.Height() * 4;
            if (frameBuffer.Fits(header.Width(), header.Height()))
                std::memset(frameBuffer.Pixels(), static_cast<int>(std::strtoul(hex.c_str(), nullptr, 16)),
                            static_cast<size_t>(bytes));
            header.SetWindowId(windowId);
            header.RaiseNewFrameFlag();
            frameBuffer.Unlock();
        }
        poster.Post(nullptr);
    } else if (step == "windowid") {
        unsigned long long windowId = 0;
        words >> windowId;
        if (frameBuffer.IsMapped())
            frameBuffer.Header().SetWindowId(windowId);
    } else if (step == "post") {
        int count = 0;
        words >> count;
        for (int i = 0; i < count; ++i)
            poster.Post(nullptr);
    } else if (step == "hold") {
        int ms = 0;
        words >> ms;
        if (frameBuffer.Lock(2000)) {
            Mark("held");
            std::this_thread::sleep_for(std::chrono::milliseconds(ms));
            frameBuffer.Unlock();
            Mark("released");
        } else {
            Mark("hold-failed");
        }
    } else if (step == "waitcmd") {
        WaitForCommand(Unescape(rest));
    } else if (step == "onstop") {
        stopPolicy = rest == "end" ? 1 : rest == "ignore" ? 2 : 0;
    } else if (step == "oneof") {
        exitOnEof = rest != "ignore";
    } else if (step == "onint") {
        exitOnInt = rest != "ignore";
    } else if (step == "closeout") {
        std::lock_guard<std::mutex> lock(outputMutex);
        close(STDOUT_FILENO);
    } else if (step == "mark") {
        Mark(rest);
    } else if (step == "exit") {
        int status = 0;
        words >> status;
        End("script", status);
    }
}

} // namespace

int main(int argc, char** argv)
{
    const char* dir = std::getenv("KESTU_STANDIN_DIR");
    if (!dir) {
        std::fprintf(stderr, "standin player: KESTU_STANDIN_DIR is not set\n");
        return 2;
    }
    // The descriptors it was started with, before it opens any.
    std::string descriptors;
    if (DIR* fds = opendir("/proc/self/fd")) {
        while (const dirent* entry = readdir(fds)) {
            if (entry->d_name[0] == '.' || std::atoi(entry->d_name) == dirfd(fds))
                continue;
            descriptors += std::string(descriptors.empty() ? "" : " ") + entry->d_name;
        }
        closedir(fds);
    }
    char stderrTarget[4096] = {};
    (void)!readlink("/proc/self/fd/2", stderrTarget, sizeof stderrTarget - 1);

    recordDir = dir;
    mkdir(recordDir.c_str(), 0700);
    Record("fds", descriptors);
    Record("stderr", stderrTarget);

    std::vector<std::string> arguments(argv, argv + argc);
    std::string text;
    for (const std::string& argument : arguments)
        text.append(argument).push_back('\0');
    Record("argv", text);
    text.clear();
    for (char** entry = environ; *entry; ++entry)
        text.append(*entry).push_back('\0');
    Record("env", text);
    char cwd[4096] = {};
    Record("cwd", getcwd(cwd, sizeof cwd) ? cwd : "");
    Record("pid", std::to_string(getpid()));

    signalsFd = open(RecordPath("signals").c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
    std::snprintf(exitRecordPath, sizeof exitRecordPath, "%s", RecordPath("exit").c_str());
    struct sigaction action = {};
    action.sa_handler = OnInterrupt;
    sigaction(SIGINT, &action, nullptr);
    signal(SIGPIPE, SIG_IGN);

    Attach(arguments);

    // Script steps that set policies take effect before input is read.
    std::vector<std::string> steps;
    if (const char* script = std::getenv("KESTU_STANDIN_SCRIPT")) {
        std::ifstream in(script);
        std::string line;
        while (std::getline(in, line))
            if (!line.empty() && line[0] != '#')
                steps.push_back(line);
    }
    for (const std::string& step : steps)
        if (step.rfind("onstop ", 0) == 0 || step.rfind("oneof ", 0) == 0 || step.rfind("onint ", 0) == 0)
            RunStep(step);
    std::thread reader(ReadCommands);
    reader.detach();

    for (const std::string& step : steps)
        RunStep(step);
    Mark("script-done");
    for (;;)
        pause();
}
