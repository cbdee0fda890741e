#pragma once

#include <string>

// CPU time used so far, in seconds: by this process, and by its child
// processes whose command name begins with `childName`.
double OwnCpuSeconds();
double ChildrenCpuSeconds(const std::string& childName);
