// SPDX-License-Identifier: LGPL-2.1-or-later
#pragma once

#include <cstdio>
#include <string>

// One measured figure, as a line that scripts/run-bench gathers over several
// runs: "FIGURE <name> <value> <unit> | <limit or target>". Figures are
// printed, never judged.
inline void PrintFigure(const std::string& name, double value, const std::string& unit,
                        const std::string& beside = std::string())
{
    std::printf("FIGURE %s %.4f %s | %s\n", name.c_str(), value, unit.c_str(), beside.c_str());
    std::fflush(stdout);
}
