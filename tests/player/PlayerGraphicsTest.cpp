// SPDX-License-Identifier: LGPL-2.1-or-later
// WebGL and the GL driver in the real player: a page gets no WebGL context
// unless the site's control script turns WebGL on, and the player itself
// never loads the GL driver (Mesa, and libLLVM through it). Either way the
// page's web process lives: it keeps the system's EGL, which this engine's
// web process opens when it starts.
#include "PagePlayer.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

namespace {

// The first file of the GL driver the process has mapped; "" for none.
std::string GraphicsDriverMappedBy(pid_t pid)
{
    std::ifstream maps("/proc/" + std::to_string(pid) + "/maps");
    for (std::string line; std::getline(maps, line);) {
        for (const char* driver : {"libLLVM", "_dri.so", "libEGL_mesa", "libGLX_mesa"})
            if (line.find(driver) != std::string::npos)
                return line.substr(line.rfind(' ') + 1);
    }
    return std::string();
}

const char kAsksForWebGL[] = "kestu.enableLog(true);\n"
                             "kestu.parseKestuTags = false;\n"
                             "kestu.preloader = '';\n"
                             "kestu.onDocumentLoaded = function () {\n"
                             "  kestu.log('webgl [' + browser.execute(\"askForWebGL()\") + ']');\n"
                             "  setTimeout(function () { kestu.log('then [' + browser.execute(\"'alive'\") + ']'); }, 0);\n"
                             "};\n";

const char kPage[] = "<html><body><script>\n"
                     "function askForWebGL() {\n"
                     "  var gl = document.createElement('canvas').getContext('webgl');\n"
                     "  if (!gl) return 'none';\n"
                     "  gl.clearColor(0, 1, 0, 1);\n"
                     "  gl.clear(gl.COLOR_BUFFER_BIT);\n"
                     "  var pixel = new Uint8Array(4);\n"
                     "  gl.readPixels(0, 0, 1, 1, gl.RGBA, gl.UNSIGNED_BYTE, pixel);\n"
                     "  return 'drawn ' + pixel.join(',');\n"
                     "}\n"
                     "</script>page</body></html>";

struct WebGLCase {
    const char* what;
    // Set by the site's control script before the page loads.
    const char* setting;
    const char* answer;
};

const WebGLCase kCases[] = {
    {"ByDefault", "", "webgl [none]"},
    {"TurnedOnAtTheTopOfTheScript", "kestu.enableWebGL = true;\n", "webgl [drawn 0,255,0,255]"},
    {"TurnedOnInOnInit", "kestu.onInit = function () { kestu.enableWebGL = true; };\n", "webgl [drawn 0,255,0,255]"},
    {"TurnedOff", "kestu.enableWebGL = false;\n", "webgl [none]"},
};

void PrintTo(const WebGLCase& c, std::ostream* out)
{
    *out << c.what;
}

class PlayerWebGL : public ::testing::TestWithParam<WebGLCase> {};

TEST_P(PlayerWebGL, APageGetsAContextOnlyWhenTheScriptTurnsItOnAndThePlayerLoadsNoDriver)
{
    const WebGLCase& c = GetParam();
    LocalHttpServer server;
    server.Route("/page.html", Page(kPage));
    PagePlayer player(server, std::string(kAsksForWebGL) + c.setting);
    ASSERT_TRUE(player.WaitForLog(c.answer));

    EXPECT_EQ(GraphicsDriverMappedBy(player.Host().Pid()), "") << "the player";
    // The page still answers afterwards, and was loaded once.
    ASSERT_TRUE(player.WaitForLog("then [alive]"));
    EXPECT_EQ(player.CountLog(c.answer), 1);
    for (const std::string& line : player.Host().Diagnostics().Lines())
        EXPECT_EQ(line.find("engine process ended"), std::string::npos) << line;
}

INSTANTIATE_TEST_SUITE_P(Graphics, PlayerWebGL, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<WebGLCase>& info) { return std::string(info.param.what); });

} // namespace
