// SPDX-License-Identifier: LGPL-2.1-or-later
#pragma once

#include "PrivateXServer.h"

#include <string>

namespace OSGK {
namespace Impl {

// Which X display the engine draws on: a private one (PrivateXServer), so
// that nothing of the host's display reaches the page's web processes, or
// the host's (DISPLAY as given), when asked to keep it or when no private
// one could start. The engine's processes find it in DISPLAY and
// XAUTHORITY, which Use sets before the toolkit opens its display. A
// process that chooses neither keeps the host's and is not told about it.
//
// One per process; main thread.
class EngineDisplay {
public:
    static EngineDisplay& Instance();

    // Starts the private display in the background. First thing, before
    // the toolkit opens a display.
    void StartPrivate();
    // The host's display, for this reason.
    void KeepHost(const std::string& reason);
    // Waits for the private display, when one was started, and points the
    // toolkit and the engine's processes at it. Before the toolkit opens
    // its display.
    void Use();
    // Ends the private display and removes its files.
    void End();

    // A private display was asked for and none could start: the engine's
    // processes see the host's display.
    bool PrivateFailed() const { return state == State::PrivateFailed; }
    // For the sandbox's line: "" for the private display, as for a process
    // that chose none; else that the engine's processes see the host's
    // display, and why ("no private display: ..." when PrivateFailed).
    std::string Description() const;

private:
    EngineDisplay() = default;
    ~EngineDisplay();

    enum class State { NotChosen, Starting, Private, Host, PrivateFailed };
    State state = State::NotChosen;
    PrivateXServer server;
    std::string hostReason;
};

} // namespace Impl
} // namespace OSGK
