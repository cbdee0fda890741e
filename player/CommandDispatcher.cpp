// SPDX-License-Identifier: LGPL-2.1-or-later
#include "CommandDispatcher.h"

#include "BrowserWrapper.h"
#include "CommandTrace.h"
#include "KestuWindow.h"
#include "KestuWindowManager.h"
#include "UrlCoding.h"

using protocol::CommandType;

namespace {

// The first field of a text reply, decoded, without the '@' the host puts
// before every text.
std::string TextReply(const std::string& field)
{
    std::string text;
    if (!URLDecode(field, text))
        text = field;
    if (!text.empty())
        text.erase(0, 1);
    return text;
}

std::string Quoted(const std::string& text)
{
    return "\"" + text + "\"";
}

} // namespace

void CommandDispatcher::Run(const std::string& line)
{
    mainThread.Check();
    const protocol::Command command = protocol::ParseCommand(line.c_str());
    switch (command.type) {
    case CommandType::Stop:
        TraceCommand(line, "SignalQuit");
        stop();
        break;
    case CommandType::Key:
        DeliverKey(line, command.value);
        break;
    case CommandType::Click:
        DeliverClick(line, command.value, command.y);
        break;
    case CommandType::Move:
        DeliverMove(line, command.value, command.y);
        break;
    case CommandType::Step:
    case CommandType::BigStep:
    case CommandType::Pause:
    case CommandType::Play:
    case CommandType::Volume:
    case CommandType::Ext:
    case CommandType::Text:
        RaiseScriptEvent(line, command);
        break;
    case CommandType::Ping:
    case CommandType::Unknown:
        TraceCommand(line, "nothing");
        break;
    }
}

void CommandDispatcher::DeliverKey(const std::string& line, int code)
{
    KestuWindow* window = KestuWindowManager::GetInstance()->GetActiveWindow();
    TraceCommand(line, window ? "KeyDown, KeyUp" : "no active window");
    if (!window)
        return;
    window->KeyDown(code);
    window->KeyUp(code);
}

void CommandDispatcher::DeliverClick(const std::string& line, int x, int y)
{
    KestuWindow* window = KestuWindowManager::GetInstance()->GetActiveWindow();
    TraceCommand(line, window ? "MouseDown, MouseUp" : "no active window");
    if (!window)
        return;
    window->MouseDown(x, y);
    window->MouseUp(x, y);
}

void CommandDispatcher::DeliverMove(const std::string& line, int x, int y)
{
    KestuWindow* window = KestuWindowManager::GetInstance()->GetActiveWindow();
    TraceCommand(line, window ? "MouseMove" : "no active window");
    if (window)
        window->MouseMove(x, y);
}

void CommandDispatcher::RaiseScriptEvent(const std::string& line, const protocol::Command& command)
{
    const bool back = command.value != 0;
    const bool browse = browsing;
    switch (command.type) {
    case CommandType::Step:
        if (browse) {
            TraceCommand(line, back ? "JSLeft" : "JSRight");
            back ? scriptHost.JSLeft() : scriptHost.JSRight();
        } else {
            TraceCommand(line, back ? "JSStep(back)" : "JSStep(forward)");
            scriptHost.JSStep(back);
        }
        break;
    case CommandType::BigStep:
        if (browse) {
            TraceCommand(line, back ? "JSDown" : "JSUp");
            back ? scriptHost.JSDown() : scriptHost.JSUp();
        } else {
            TraceCommand(line, back ? "JSBigStep(back)" : "JSBigStep(forward)");
            scriptHost.JSBigStep(back);
        }
        break;
    case CommandType::Pause:
        TraceCommand(line, browse ? "JSBack" : "JSPause");
        browse ? scriptHost.JSBack() : scriptHost.JSPause();
        break;
    case CommandType::Play:
        TraceCommand(line, browse ? "JSEnter" : "JSPlay");
        browse ? scriptHost.JSEnter() : scriptHost.JSPlay();
        break;
    case CommandType::Volume:
        TraceCommand(line, "JSVolume(" + std::to_string(command.value) + ")");
        scriptHost.JSVolume(command.value);
        break;
    case CommandType::Ext:
        TraceCommand(line, "JSActivateExt(" + std::to_string(command.value) + ")");
        scriptHost.JSActivateExt(command.value);
        break;
    case CommandType::Text: {
        // A reply without the name of the function to call has nowhere to go.
        if (command.callback.empty()) {
            TraceCommand(line, "nothing");
            break;
        }
        const std::string text = TextReply(command.text);
        const bool confirmed = command.flag == 1;
        TraceCommand(line, "JSActivateKeyboardCallback(" + command.callback + ", " + Quoted(text) + ", " +
                               (confirmed ? "true" : "false") + ")");
        scriptHost.JSActivateKeyboardCallback(command.callback, text, confirmed);
        break;
    }
    default:
        break;
    }
}
