// SPDX-License-Identifier: LGPL-2.1-or-later
#include "LocalHttpServer.h"
#include "RecordingPlayer.h"
#include "ScriptCipher.h"
#include "ScriptHostTest.h"
#include "TempDirectory.h"
#include "UrlFetch.h"

#include <cstdlib>

namespace {

using namespace script_cipher;
using testing::internal::CaptureStderr;
using testing::internal::GetCapturedStderr;

// Sets both key variables before each test, overwriting any values already there, so encrypted
// scripts made with either key can be loaded.
class Loading : public ScriptHostTest {
protected:
    void SetUp() override
    {
        ScriptHostTest::SetUp();
        // Writes the named file in the temporary directory and returns its path as a file URL.
        setenv(ScriptKeys::kDefaultKeyVariable, Hex(kDefaultKey).c_str(), 1);
        setenv(ScriptKeys::kAlternateKeyVariable, Hex(kAlternateKey).c_str(), 1);
    }

    std::string FileUrl(const std::string& name, const std::string& content)
    {
        return "file://" + files.Write(name, content);
    }

    // Loads url; its result and what it wrote on standard error.
    std::pair<bool, std::string> Load(const std::string& url)
    {
        CaptureStderr();
        // Only what InitActions writes is captured, so each test can compare the whole message
        // text.
        const bool loaded = host.InitActions(url.c_str());
        return {loaded, GetCapturedStderr()};
    }

    static std::string About(const std::string& url) { return "about to eval script from: <" + url + ">\n"; }
    static std::string Success(const std::string& url) { return "successfully evaluated script from " + url + "\n"; }

    TempDirectory files;
};

TEST_F(Loading, PlainScriptRunsInTheSharedContext)
{
    // The script runs and sets kestu.browserWidth, which the host then reads back as 800.
    const std::string url = FileUrl("a.js", "var shared = 'from a'; kestu.browserWidth = 800;");
    EXPECT_EQ(Load(url), std::make_pair(true, About(url) + Success(url)));
    EXPECT_EQ(host.GetIntKestuProp("browserWidth", 0), 800);
    const std::string later = FileUrl("b.js", "var seenByB = shared;");
    // loadJS returns true and runs the second file in the same context, so it sees the first
    // file's global.
    EXPECT_EQ(Eval("kestu.loadJS('" + later + "')"), "true");
    EXPECT_EQ(Eval("seenByB"), "from a");
}

TEST_F(Loading, EncryptedScriptsWithEitherKey)
{
    const std::string script = "var secret = 'default key';";
    // The trailing "\n" after the encoded body must not stop the file from loading.
    const std::string url = FileUrl("d.js", EncryptedFile(EncipherArea(Bytes(script, 32), kDefaultKey), "\n"));
    EXPECT_EQ(Load(url).first, true);
    EXPECT_EQ(Eval("secret"), "default key");

    const std::string alternate = "var secret = 'alternate key';";
    const std::string alternateUrl =
        FileUrl("e.js", EncryptedFile(WithSelector(EncipherArea(Bytes(alternate, 32), kAlternateKey))));
    EXPECT_EQ(Load(alternateUrl).first, true);
    EXPECT_EQ(Eval("secret"), "alternate key");
}

TEST_F(Loading, EncryptedScriptEndsAtItsFirstZeroByte)
{
    auto area = Bytes("var before = 1;", 48);
    const std::string after = "var after = 1;";
    // "var before = 1;" has 15 characters, so the zeros at offsets 15 to 19 end the text before
    // "after" at offset 20.
    std::copy(after.begin(), after.end(), area.begin() + 20);
    EXPECT_TRUE(Load(FileUrl("z.js", EncryptedFile(EncipherArea(area, kDefaultKey)))).first);
    EXPECT_EQ(Eval("typeof before + ',' + typeof after"), "number,undefined");
}

TEST_F(Loading, EncryptedAreasOf16kPlus12And16kPlus4)
{
    // 28 bytes: both groups are deciphered; 20 bytes: the last 4 stay as sent.
    EXPECT_TRUE(Load(FileUrl("p12.js", EncryptedFile(EncipherArea(Bytes("var twelve = 'abcdefghijk';", 28),
                                                                  kDefaultKey))))
                    .first);
    // The 27-character script fills 28 bytes, and its second group is deciphered because both of
    // its halves lie inside the area.
    EXPECT_EQ(Eval("twelve"), "abcdefghijk");
    // Only the first 16 bytes are enciphered; the four appended bytes stay plain and still join
    // the deciphered text, giving "abcdef".
    auto area = EncipherArea(Bytes("var four = 'abcd", 16), kDefaultKey);
    for (char c : std::string("ef';"))
        area.push_back(static_cast<uint8_t>(c));
    EXPECT_TRUE(Load(FileUrl("p4.js", EncryptedFile(area))).first);
    EXPECT_EQ(Eval("four"), "abcdef");
}

TEST_F(Loading, MissingKeyFailsWithAClearMessage)
{
    // Removes only the alternate key set in SetUp, so the load fails with a message naming that
    // key's variable.
    unsetenv(ScriptKeys::kAlternateKeyVariable);
    const std::string url = FileUrl("k.js", EncryptedFile(WithSelector(EncipherArea(Bytes("var k;", 16), kAlternateKey))));
    const auto result = Load(url);
    EXPECT_FALSE(result.first);
    EXPECT_EQ(result.second, About(url) + "cannot decipher script <" + url +
                                 ">: no alternate script key is configured (KESTU_SCRIPT_KEY_ALT)\n");
}

TEST_F(Loading, FailuresAndTheirMessages)
{
    struct Case {
        const char* name;
        const char* content;
        std::string (*message)(const std::string& url);
    };
    // An empty file fails with no message after the "about" line. An uppercase marker is not
    // recognized, so the file is compiled as plain text and fails. A script that throws still
    // keeps what it did before the exception.
    const Case cases[] = {
        {"empty.js", "", [](const std::string&) { return std::string(); }},
        {"marker-case.js", "0XQ7RAvar x = 1;",
         [](const std::string& url) { return "failed to compile <" + url + ">\n"; }},
        {"syntax.js", "function (", [](const std::string& url) { return "failed to compile <" + url + ">\n"; }},
        {"throws.js", "var partial = 1; nope();",
         [](const std::string& url) {
             return "error executing script " + url + ": ReferenceError: nope is not defined\n";
         }},
    };
    for (const Case& c : cases) {
        const std::string url = FileUrl(c.name, c.content);
        EXPECT_EQ(Load(url), std::make_pair(false, About(url) + c.message(url))) << c.name;
    }
    EXPECT_EQ(Eval("partial"), "1") << "statements before the exception keep their effect";
}

TEST_F(Loading, MarkerAloneIsAnEmptyScript)
{
    const std::string url = FileUrl("marker.js", "0xq7ra");
    // The marker alone gives an empty script, and the load fails without a compile-failure
    // message.
    const auto result = Load(url);
    EXPECT_FALSE(result.first);
    EXPECT_EQ(result.second.find("failed to compile"), std::string::npos) << result.second;
}

TEST_F(Loading, RelativeFileUrlIsReadFromTheWorkingDirectory)
{
    files.Write("actions.js", "var relative = 'found';");
    // While inFiles exists the working directory is the temporary directory, which is where a
    // relative file URL is resolved.
    WorkingDirectory inFiles(files.Path());
    EXPECT_EQ(url_fetch::ResolveRelativeFileURL("file://actions.js"), "file://" + files.Path() + "/actions.js");
    // An absolute file URL is returned unchanged.
    EXPECT_EQ(url_fetch::ResolveRelativeFileURL("file:///etc/x.js"), "file:///etc/x.js");
    EXPECT_TRUE(Load("file://actions.js").first);
    EXPECT_EQ(Eval("relative"), "found");
}

TEST_F(Loading, NoArgumentLoadsTheTextUndefined)
{
    CaptureStderr();
    // With no argument the URL is the text "undefined", so the load fails after printing only the
    // "about" line.
    EXPECT_EQ(Eval("kestu.loadJS()"), "false");
    EXPECT_EQ(GetCapturedStderr(), About("undefined"));
}

TEST_F(Loading, EvaluateStringResults)
{
    const std::pair<const char*, const char*> cases[] = {
        {"1 + 2", "3"}, {"undefined", ""}, {"throw new Error('x')", ""}, {"function (", ""}, {"'text'", "text"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Eval(c.first), c.second) << c.first;
}

class HttpLoading : public Loading {
protected:
    // Each HTTP test gets its own local server with its own routes.
    LocalHttpServer server;
};

TEST_F(HttpLoading, ErrorStatusBodyIsNeverRun)
{
    server.Route("/missing.js", {404, "text/plain", "var ranFrom404 = true;"});
    server.Route("/broken.js", {500, "text/plain", "var ranFrom500 = true;"});
    server.Route("/good.js", {200, "text/plain", "var ranFrom200 = true;"});
    // A 404 or 500 response fails the load, and its body is never run, as the typeof checks below
    // show.
    EXPECT_FALSE(Load(server.Url("/missing.js")).first);
    EXPECT_FALSE(Load(server.Url("/broken.js")).first);
    EXPECT_TRUE(Load(server.Url("/good.js")).first);
    EXPECT_EQ(Eval("[typeof ranFrom404, typeof ranFrom500, ranFrom200].join()"), "undefined,undefined,true");
}

TEST_F(HttpLoading, RedirectsAreFollowedButNeverIntoAFile)
{
    const std::string file = files.Write("local.js", "var local = true;");
    server.Redirect("/moved.js", server.Url("/good.js"));
    server.Route("/good.js", {200, "text/plain", "var redirected = true;"});
    server.Redirect("/to-file.js", "file://" + file);
    EXPECT_TRUE(Load(server.Url("/moved.js")).first);
    // Redirects between HTTP routes are followed, but one that leads to a file URL fails, and the
    // file never runs.
    EXPECT_FALSE(Load(server.Url("/to-file.js")).first);
    EXPECT_EQ(Eval("[redirected, typeof local].join()"), "true,undefined");
}

TEST_F(HttpLoading, RequestCarriesTheUserAgentAndHeaders)
{
    RecordingPlayer player;
    host.SetPlayer(&player);
    server.Route("/h.js", {200, "text/plain", "1;"});
    EXPECT_TRUE(Load(server.Url("/h.js")).first);
    // The user agent comes from the player's GetUserAgent, which is why the player is attached for
    // this test.
    EXPECT_EQ(server.LastHeader("user-agent"), "KestuTest/1.0");
    EXPECT_EQ(server.LastHeader("accept-language"), "en-us,en;q=0.5");
    EXPECT_EQ(server.LastHeader("accept-charset"), "ISO-8859-1,utf-8;q=0.7,*;q=0.7");
    // The request must not carry an Expect header.
    EXPECT_EQ(server.LastHeader("expect"), "");
    host.SetPlayer(nullptr);
}

TEST_F(HttpLoading, GetHttpReadsHttpButNeverAFile)
{
    const std::string file = files.Write("secret.txt", "secret");
    server.Route("/data", {200, "text/plain", "payload"});
    server.Route("/gone", {404, "text/plain", "gone"});
    // getHttp returns the body only for a successful HTTP response; an error status, a file URL in
    // either case and a refused connection all give an empty string.
    const std::pair<std::string, std::string> cases[] = {
        {server.Url("/data"), "payload"},
        {server.Url("/gone"), ""},
        {"file://" + file, ""},
        {"FILE://" + file, ""},
        {"http://127.0.0.1:1/closed", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Eval("kestu.getHttp('" + c.first + "')"), c.second) << c.first;
}

TEST_F(HttpLoading, StalledServerEndsWithTheTimeOut)
{
    server.Hold("/stall");
    url_fetch::Settings settings;
    settings.transferTimeoutSeconds = 1;
    // The held request never completes, so the one-second transfer time-out ends it with an empty
    // result.
    EXPECT_EQ(url_fetch::Fetch(server.Url("/stall"), settings), "");
}

// The same routes on a server with the suites' self-signed certificate and
// on a plain one: getHttp and control-script loading read only the plain one.
TEST_F(HttpLoading, SelfSignedHttpsIsRefusedWherePlainHttpIsRead)
{
    // A server using the suite's self-signed certificate.
    LocalHttpServer secure(true);
    struct Case {
        LocalHttpServer* server;
        const char* name;
        bool read;
    } cases[] = {{&server, "plain", true}, {&secure, "secure", false}};
    for (const Case& c : cases) {
        c.server->Route("/data", {200, "text/plain", "payload"});
        c.server->Route("/control.js", {200, "text/plain", std::string("var loadedOver") + c.name + " = true;"});
    }
    for (const Case& c : cases) {
        EXPECT_EQ(Eval("kestu.getHttp('" + c.server->Url("/data") + "')"), c.read ? "payload" : "") << c.name;
        EXPECT_EQ(Load(c.server->Url("/control.js")).first, c.read) << c.name;
        EXPECT_EQ(Eval(std::string("typeof loadedOver") + c.name), c.read ? "boolean" : "undefined") << c.name;
    }
    // The refusal happens before any request is sent over the unverified connection.
    EXPECT_EQ(secure.Requests().size(), 0u) << "no request goes out over an unverified connection";
}

TEST(HttpsLoading, SelfSignedCertificateIsRefused)
{
    LocalHttpServer server(true);
    server.Route("/s.js", {200, "text/plain", "var insecure = true;"});
    EXPECT_EQ(url_fetch::Fetch(server.Url("/s.js"), url_fetch::Settings()), "");
    EXPECT_EQ(server.Requests().size(), 0u) << "no request goes out over an unverified connection";
}

TEST(PageScriptLocation, OnlyHttpAndHttps)
{
    // Only http and https are allowed, with the scheme matched in any case; file URLs, other
    // schemes and an empty string are refused.
    const std::pair<const char*, bool> cases[] = {
        {"http://a.test/s.js", true}, {"HTTPS://a.test/s.js", true}, {"file:///etc/passwd", false},
        {"file://s.js", false},       {"ftp://a.test/s.js", false},  {"javascript:1", false},
        {"", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(url_fetch::IsPageScriptLocationAllowed(c.first), c.second) << c.first;
}

} // namespace
