// SPDX-License-Identifier: LGPL-2.1-or-later
#include "CookieJar.h"

#include "TempDirectory.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// The "name=value" entries of a cookie text, sorted: libcurl decides the
// order in which it writes the jar.
std::vector<std::string> Entries(const std::string& cookies)
{
    // Only entries followed by "; " are collected, so text without a final "; " loses its last
    // entry; the jar's own texts end with "; ".
    std::vector<std::string> entries;
    for (size_t start = 0, end; (end = cookies.find("; ", start)) != std::string::npos; start = end + 2)
        entries.push_back(cookies.substr(start, end - start));
    std::sort(entries.begin(), entries.end());
    return entries;
}

using Names = std::vector<std::string>;

class CookieJarTest : public ::testing::Test {
protected:
    // Each test gets a fresh jar inside its own temporary directory, removed with the fixture.
    void SetUp() override { ASSERT_TRUE(jar.Create(files.Path() + "/jar.dmp")); }

    TempDirectory files;
    CookieJar jar;
};

TEST(CookieJarPath, NamedAfterTheProcess)
{
    // The path is built from the process id: 4242 gives `/tmp/ks-fw-cookie-4242.dmp`.
    EXPECT_EQ(CookieJar::PathForProcess(4242), "/tmp/ks-fw-cookie-4242.dmp");
}

// The jar must be created as a regular file with mode 0600. `Remove` deletes it and clears `Path`,
// and a second `Remove` on the cleared jar must do no harm.
TEST_F(CookieJarTest, CreatedOwnerOnlyAndRemoved)
{
    struct stat info;
    ASSERT_EQ(lstat(jar.Path().c_str(), &info), 0);
    EXPECT_TRUE(S_ISREG(info.st_mode));
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    const std::string path = jar.Path();
    jar.Remove();
    EXPECT_NE(access(path.c_str(), F_OK), 0);
    EXPECT_EQ(jar.Path(), "");
    jar.Remove();
}

// A symlink already at the jar's path makes `Create` fail with a "not ours" message and leave
// `Path` empty. `Set` on that jar returns nothing, and the link's target keeps its content.
TEST_F(CookieJarTest, NeverWritesThroughAPlantedLink)
{
    const std::string target = files.Write("victim.txt", "keep");
    const std::string planted = files.Path() + "/planted.dmp";
    ASSERT_EQ(symlink(target.c_str(), planted.c_str()), 0);
    CookieJar other;
    testing::internal::CaptureStderr();
    EXPECT_FALSE(other.Create(planted));
    EXPECT_NE(testing::internal::GetCapturedStderr().find("not ours"), std::string::npos);
    EXPECT_EQ(other.Path(), "");
    EXPECT_EQ(other.Set("a=1", ".example.com"), "");
    std::ifstream victim(target);
    std::string content((std::istreambuf_iterator<char>(victim)), std::istreambuf_iterator<char>());
    EXPECT_EQ(content, "keep");
}

// A regular file left at the path, with mode 0644 and an old cookie, is replaced: the old cookie
// is gone and the mode becomes 0600.
TEST_F(CookieJarTest, AStaleJarOfOurOwnIsReplaced)
{
    const std::string stale = files.Write("stale.dmp", ".example.com\tTRUE\t/\tFALSE\t0\told\t1\n");
    chmod(stale.c_str(), 0644);
    CookieJar fresh;
    ASSERT_TRUE(fresh.Create(stale));
    EXPECT_EQ(fresh.Get(".example.com"), "");
    struct stat info;
    ASSERT_EQ(stat(stale.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
}

// `Set` answers with every cookie of the given domain, each as "name=value; ". A cookie carrying
// its own `domain` attribute is stored under that domain, so it shows in `Get(".other.org")` and
// not among the example.com cookies.
TEST_F(CookieJarTest, SetThenGet)
{
    EXPECT_EQ(jar.Get(".example.com"), "");
    EXPECT_EQ(jar.Set("session=abc", ".example.com"), "session=abc; ");
    // `Entries` sorts the list because libcurl chooses the order of the jar's entries.
    EXPECT_EQ(Entries(jar.Set("pref=hd; ", ".example.com")), (Names{"pref=hd", "session=abc"}));
    EXPECT_EQ(Entries(jar.Set("other=1; domain=.other.org", ".example.com")), (Names{"pref=hd", "session=abc"}));
    EXPECT_EQ(jar.Get(".other.org"), "other=1; ");
    struct stat info;
    ASSERT_EQ(stat(jar.Path().c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u) << "libcurl keeps the jar owner-only";
}

// `Preset` takes only entries ended by ';', so "a=1; b=2" keeps `a` and drops the unterminated
// `b`.
TEST_F(CookieJarTest, PresetTakesEveryCookieEndedBySemicolon)
{
    jar.Preset("a=1; b=2;", ".example.com");
    EXPECT_EQ(Entries(jar.Get(".example.com")), (Names{"a=1", "b=2"}));

    CookieJar unterminated;
    ASSERT_TRUE(unterminated.Create(files.Path() + "/second.dmp"));
    unterminated.Preset("a=1; b=2", ".example.com");
    EXPECT_EQ(unterminated.Get(".example.com"), "a=1; ");
}

// Comment, blank and malformed lines are skipped, and only two of the three seven-field lines
// reach the callback, the first being `id`. A zero expiry becomes one week (7×24×3600 = 604800
// seconds) from the load. A missing file returns false.
TEST(LoadCookieFile, SevenFieldLinesReachTheBrowser)
{
    TempDirectory files;
    const std::string path = files.Write("cookies.txt",
                                         "# Netscape HTTP Cookie File\n"
                                         "\n"
                                         ".example.com\tTRUE\t/\tFALSE\t2000000000\tid\t42\n"
                                         ".example.com\tTRUE\t/\tFALSE\t0\tsession\tabc\n"
                                         ".example.com\tTRUE\t/\tFALSE\t0\tempty\t\n"
                                         "garbage line\n");
    struct Cookie {
        std::string domain, name, value;
        time_t expiry;
    };
    std::vector<Cookie> cookies;
    // The time is taken before the load, so the two bounds bracket the moment the expiry was
    // computed.
    const time_t before = time(nullptr);
    ASSERT_TRUE(LoadCookieFile(path, [&](const std::string& d, const std::string& n, const std::string& v, time_t e) {
        cookies.push_back({d, n, v, e});
    }));
    ASSERT_EQ(cookies.size(), 2u);
    EXPECT_EQ(cookies[0].name, "id");
    EXPECT_EQ(cookies[0].value, "42");
    EXPECT_EQ(cookies[0].expiry, 2000000000);
    EXPECT_EQ(cookies[1].domain, ".example.com");
    EXPECT_GE(cookies[1].expiry, before + 604800);
    EXPECT_LE(cookies[1].expiry, time(nullptr) + 604800);
    EXPECT_FALSE(LoadCookieFile(files.Path() + "/absent.txt", [](auto&&...) {}));
}

} // namespace
