// SPDX-License-Identifier: LGPL-2.1-or-later
#pragma once

#include "BrowserWrapper.h"

#include <gtest/gtest.h>

#include <string>

// A freshly initialised script host for each test, with no player.
class ScriptHostTest : public ::testing::Test {
protected:
    void SetUp() override { host.Init(nullptr); }
    void TearDown() override { host.DeInit(); }

    std::string Eval(const std::string& source) { return host.EvaluateString(source); }

    BrowserWrapper host;
};
