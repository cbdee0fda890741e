// SPDX-License-Identifier: LGPL-2.1-or-later
// /proc/PID/stat read and parsed: names that hold spaces and parentheses,
// lines that are not stat lines, and processes that end or are gone.
#include "ProcessStat.h"

#include <gtest/gtest.h>

#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

namespace {

// A stat line as the kernel writes it, with the given name and the fields
// read: state, parent, utime, stime and rss.
std::string StatLine(const std::string& name, const std::string& state = "S")
{
    return "4242 (" + name + ") " + state +
           " 17 4242 4242 0 -1 4194560 120 0 0 0 31 11 0 0 20 0 1 0 8000 10000000 523 18446744073709551615 1 1 0 0 "
           "0 0 0 0 0 0 0 0 17 1 0 0 0 0 0\n";
}

// A child of this process that has given itself the name and waits, killed
// and reaped at the end; pid is -1 when it could not be started.
struct NamedChild {
    explicit NamedChild(const char* name)
    {
        int ready[2];
        if (pipe(ready) != 0)
            return;
        pid = fork();
        if (pid == 0) {
            prctl(PR_SET_NAME, name);
            const char go = 1;
            if (write(ready[1], &go, 1) == 1)
                pause();
            _exit(0);
        }
        close(ready[1]);
        char go = 0;
        if (pid > 0 && read(ready[0], &go, 1) != 1) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
            pid = -1;
        }
        close(ready[0]);
    }
    ~NamedChild()
    {
        if (pid > 0) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
    }
    NamedChild(const NamedChild&) = delete;
    NamedChild& operator=(const NamedChild&) = delete;

    pid_t pid = -1;
};

struct Case {
    const char* why;
    std::string text;
};

TEST(ProcessStat, TheNameRunsToTheLastParenthesis)
{
    const Case names[] = {
        {"a plain name", "pagehost"},
        {"spaces", "Web Content"},
        {"a closing parenthesis and a space", "a) S 99 (b"},
        {"parentheses only", "(())"},
        {"an empty name", ""},
    };
    for (const Case& c : names) {
        const std::optional<ProcessStat> stat = ParseProcessStat(StatLine(c.text));
        ASSERT_TRUE(stat) << c.why;
        EXPECT_EQ(stat->name, c.text) << c.why;
        EXPECT_EQ(stat->state, 'S') << c.why;
        EXPECT_EQ(stat->parent, 17) << c.why;
        EXPECT_EQ(stat->cpuTicks, 42u) << c.why;
        EXPECT_EQ(stat->residentPages, 523) << c.why;
    }
}

TEST(ProcessStat, TextThatIsNotAStatLineIsRefused)
{
    const Case lines[] = {
        {"nothing", ""},
        {"no name", "4242 S 17 4242\n"},
        {"no closing parenthesis", "4242 (pagehost S 17 4242 4242 0\n"},
        {"cut after the parent", "4242 (pagehost) S 17\n"},
        {"cut before the resident pages", StatLine("x").substr(0, StatLine("x").find(" 10000000"))},
        {"a parent that is not a number", "4242 (x) S p 1 1 0 -1 0 0 0 0 0 31 11 0 0 20 0 1 0 1 1 523\n"},
    };
    for (const Case& c : lines)
        EXPECT_FALSE(ParseProcessStat(c.text)) << c.why;
}

TEST(ProcessStat, ARunningProcessIsReadWithItsOwnName)
{
    const NamedChild named("a) b (c");
    ASSERT_GT(named.pid, 0);
    const pid_t child = named.pid;

    const std::optional<ProcessStat> stat = ReadProcessStat(child);
    ASSERT_TRUE(stat);
    EXPECT_EQ(stat->name, "a) b (c");
    EXPECT_EQ(stat->parent, getpid());
    EXPECT_GT(stat->residentPages, 0);
}

// A child named as a launcher stands between this process and what it
// starts only while the launcher's name and the count allow.
TEST(ProcessStat, AProcessIsStartedThroughLaunchersOfTheGivenNameAndNumber)
{
    const NamedChild named("bwrap");
    ASSERT_GT(named.pid, 0);
    const pid_t launcher = named.pid;

    const struct {
        const char* why;
        pid_t process;
        const char* name;
        int most;
        bool started;
    } cases[] = {
        {"the ancestor itself, with no launcher allowed", getpid(), "bwrap", 0, true},
        {"through one launcher of that name", launcher, "bwrap", 1, true},
        {"through one launcher, two allowed", launcher, "bwrap", 2, true},
        {"no launcher allowed", launcher, "bwrap", 0, false},
        {"a launcher of another name", launcher, "other", 2, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsOrStartedThrough(c.process, getpid(), c.name, c.most), c.started) << c.why;
}

TEST(ProcessStat, AProcessThatEndedIsAZombieUntilReapedAndThenGone)
{
    const pid_t child = fork();
    ASSERT_NE(child, -1);
    if (child == 0)
        _exit(0);
    siginfo_t info = {};
    ASSERT_EQ(waitid(P_PID, static_cast<id_t>(child), &info, WEXITED | WNOWAIT), 0);
    const std::optional<ProcessStat> zombie = ReadProcessStat(child);
    ASSERT_TRUE(zombie);
    EXPECT_EQ(zombie->state, 'Z');

    ASSERT_EQ(waitpid(child, nullptr, 0), child);
    EXPECT_FALSE(ReadProcessStat(child));
}

} // namespace
