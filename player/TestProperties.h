#pragma once

#include <string>

// Test-only: control-script settings given through the environment, for the
// tests and benchmarks that run the player without a control script.
// KESTU_TEST_PROPERTIES holds "name=value" pairs separated by commas, for
// example "renderBrowser=1,browserFps=60"; a setting named there stands in
// for what a control script would have set. Players in use never have it.
namespace test_properties {

constexpr const char* kVariable = "KESTU_TEST_PROPERTIES";

bool Bool(const char* name, bool fallback);
int Int(const char* name, int fallback);

// Test-only: KESTU_TEST_NO_PAGE_ENGINE=1 starts the player without its page
// engine, for the tests of plug-in windows that stand-ins play, which need
// no page and no preloader.
bool PageEngineDisabled();

} // namespace test_properties
