// SPDX-License-Identifier: LGPL-2.1-or-later
#pragma once

#include "EngineDisplay.h"

#include <webkit2/webkit2.h>

#include <string>
#include <vector>

namespace OSGK {
namespace Impl {

// Whether the engine's web processes run in the engine's sandbox
// (bubblewrap: a mount, process-id and network namespace of their own, where
// only system folders and the paths added here are seen), as KESTU_SANDBOX
// asks: "require", "auto" (the default) or "off". The engine runs
// /usr/bin/bwrap and aborts the whole process when that cannot make its
// namespaces, so the sandbox is tried once before it is turned on.
//
// Decided once, at the engine's start, on the main thread, before any web
// process exists.
struct SandboxChoice {
    enum class Setting { Require, Auto, Off };

    Setting setting = Setting::Auto;
    bool enabled = false;
    // Required but not possible: the engine must not start.
    bool refused = false;
    // The line the player writes about it, "sandbox: ...".
    std::string report;
};

// Starts the run of bubblewrap that ChooseSandbox waits for, in the
// background, when the setting allows the sandbox: called early, beside the
// rest of the process's start, it keeps the trial off the engine's start.
void StartSandboxTrial();

// Reads the setting and tries the sandbox when the setting allows it. A
// sandbox that would show the page the host's display because no private
// one could start is refused where the setting requires the sandbox; the
// line says which display the engine draws on.
SandboxChoice ChooseSandbox(const EngineDisplay& display);

// Turns the sandbox on for the context's web processes, with readWrite
// (each an existing absolute folder) seen by them; nothing when the choice
// leaves it off.
void ConfineWebProcesses(WebKitWebContext* context, const SandboxChoice& choice,
                         const std::vector<std::string>& readWrite);

// Removes the descriptions the engine wrote for this process's sandboxes,
// which it never removes itself.
void RemoveOwnSandboxDescriptions();

} // namespace Impl
} // namespace OSGK
