// SPDX-License-Identifier: LGPL-2.1-or-later
#include "EngineDisplay.h"

#include <glib.h>

namespace OSGK {
namespace Impl {

namespace {

// Long enough for a server that starts on a busy machine; a display that
// has not come by then is taken as none.
constexpr std::chrono::milliseconds kStartPatience(20000);

} // namespace

EngineDisplay& EngineDisplay::Instance()
{
    static EngineDisplay display;
    return display;
}

EngineDisplay::~EngineDisplay()
{
    End();
}

void EngineDisplay::StartPrivate()
{
    if (state != State::NotChosen)
        return;
    server = PrivateXServer::Start();
    state = server.Failure() ? State::PrivateFailed : State::Starting;
}

void EngineDisplay::KeepHost(const std::string& reason)
{
    if (state != State::NotChosen)
        return;
    hostReason = reason;
    state = State::Host;
}

void EngineDisplay::Use()
{
    if (state != State::Starting)
        return;
    if (!server.WaitUntilReady(kStartPatience)) {
        state = State::PrivateFailed;
        return;
    }
    g_setenv("DISPLAY", server.DisplayName().c_str(), TRUE);
    g_setenv("XAUTHORITY", server.AuthorityPath().c_str(), TRUE);
    state = State::Private;
}

void EngineDisplay::End()
{
    server = PrivateXServer();
}

std::string EngineDisplay::Description() const
{
    switch (state) {
    case State::NotChosen:
    case State::Starting:
    case State::Private:
        return std::string();
    case State::Host:
        return "the page's web processes see the host's display: " + hostReason;
    case State::PrivateFailed:
        return "no private display: " + server.DescribeFailure();
    }
    return std::string();
}

} // namespace Impl
} // namespace OSGK
