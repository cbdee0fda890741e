// SPDX-License-Identifier: LGPL-2.1-or-later
#include "CommandDispatcher.h"

#include "BrowserWrapper.h"
#include "BuiltInControl.h"
#include "CommandTrace.h"
#include "KestuWindow.h"
#include "KestuWindowManager.h"
#include "UrlCoding.h"

using OSGK::MediaCommand;
using protocol::CommandType;

namespace {

// The built-in control's steps.
constexpr int kStepSeconds = 10;
// Big steps seek this many seconds, forward or back.
constexpr int kBigStepSeconds = 60;

// The first field of a text reply, decoded, without the '@' the host puts
// before every text.
std::string TextReply(const std::string& field)
{
    std::string text;
    // For example, "%40hello" decodes to "@hello" and gives "hello"; a field that does not decode
    // is used as it stands.
    if (!URLDecode(field, text))
        text = field;
    if (!text.empty())
        text.erase(0, 1);
    return text;
}

std::string Quoted(const std::string& text)
{
    // Used only for the trace; the text goes in as it is.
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
        // Traced before stop runs, so the trace records the command ahead of anything stop sets
        // off.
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
    // PING and unrecognised lines are only traced.
    case CommandType::Unknown:
        TraceCommand(line, "nothing");
        break;
    }
}

void CommandDispatcher::DeliverKey(const std::string& line, int code)
{
    KestuWindow* window = KestuWindowManager::GetInstance()->GetActiveWindow();
    // Without an active window, the command is traced and dropped.
    TraceCommand(line, window ? "KeyDown, KeyUp" : "no active window");
    if (!window)
        return;
    // A full press, key down then key up with the same code, so the page sees one keystroke.
    window->KeyDown(code);
    window->KeyUp(code);
}

void CommandDispatcher::DeliverClick(const std::string& line, int x, int y)
{
    KestuWindow* window = KestuWindowManager::GetInstance()->GetActiveWindow();
    TraceCommand(line, window ? "MouseDown, MouseUp" : "no active window");
    if (!window)
        return;
    // Down and up at the same point make one click there.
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

void CommandDispatcher::RunPlayback(const std::string& line, const char* handler, const std::string& scriptCall,
                                    const std::function<void()>& raise, const std::string& builtInCall,
                                    const std::function<void()>& builtInRun)
{
    // The built-in control takes the command only when it follows an element, its mode allows it
    // and the script has no such handler; otherwise the script's event is raised.
    if (builtIn.Takes(handler)) {
        TraceCommand(line, builtInCall);
        builtInRun();
        return;
    }
    TraceCommand(line, scriptCall);
    raise();
}

void CommandDispatcher::RaiseScriptEvent(const std::string& line, const protocol::Command& command)
{
    // A nonzero value means backwards for STEP and BIGSTEP, and sign then makes the step size
    // negative.
    const bool back = command.value != 0;
    // Read once, so the whole command runs in one mode.
    const bool browse = browsing;
    const int sign = back ? -1 : 1;
    switch (command.type) {
    case CommandType::Step:
        if (browse) {
            TraceCommand(line, back ? "JSLeft" : "JSRight");
            // While browsing, STEP moves left or right instead of seeking.
            back ? scriptHost.JSLeft() : scriptHost.JSRight();
        } else {
            // Built-in: a forward STEP seeks +10 s, while back sends Back with -10.
            RunPlayback(line, back ? "onBack" : "onSkip", back ? "JSStep(back)" : "JSStep(forward)",
                        [&] { scriptHost.JSStep(back); }, back ? "built-in back" : "built-in step",
                        [&] { builtIn.Run(back ? MediaCommand::Back : MediaCommand::Seek, sign * kStepSeconds); });
        }
        break;
    case CommandType::BigStep:
        if (browse) {
            TraceCommand(line, back ? "JSDown" : "JSUp");
            // While browsing, BIGSTEP moves down when back and up otherwise.
            back ? scriptHost.JSDown() : scriptHost.JSUp();
        } else {
            // Both built-in big steps use Seek: back seeks -60 s, forward +60 s.
            RunPlayback(line, back ? "onBigBack" : "onBigSkip", back ? "JSBigStep(back)" : "JSBigStep(forward)",
                        [&] { scriptHost.JSBigStep(back); }, back ? "built-in big back" : "built-in big step",
                        [&] { builtIn.Run(MediaCommand::Seek, sign * kBigStepSeconds); });
        }
        break;
    case CommandType::Pause:
        if (browse) {
            TraceCommand(line, "JSBack");
            // While browsing, PAUSE acts as a back key, and PLAY below acts as enter.
            scriptHost.JSBack();
        } else {
            RunPlayback(line, "onPause", "JSPause", [&] { scriptHost.JSPause(); }, "built-in pause",
                        [&] { builtIn.Run(MediaCommand::Pause); });
        }
        break;
    case CommandType::Play:
        if (browse) {
            TraceCommand(line, "JSEnter");
            scriptHost.JSEnter();
        } else {
            RunPlayback(line, "onPlay", "JSPlay", [&] { scriptHost.JSPlay(); }, "built-in play",
                        [&] { builtIn.Run(MediaCommand::Play); });
        }
        break;
    case CommandType::Volume: {
        // The script's kestu.currentVolume follows the host's volume either way.
        const std::string call = "JSVolume(" + std::to_string(command.value) + ")";
        // The lambdas capture by reference; RunPlayback calls them before it returns, so command
        // and call are still alive.
        RunPlayback(line, "onSetVolume", call, [&] { scriptHost.JSVolume(command.value); }, "built-in volume, " + call,
                    [&] {
                        builtIn.Run(MediaCommand::Volume, command.value);
                        scriptHost.JSVolume(command.value);
                    });
        break;
    }
    case CommandType::Ext:
        TraceCommand(line, "JSActivateExt(" + std::to_string(command.value) + ")");
        // EXT always goes to the script; there is no built-in alternative.
        scriptHost.JSActivateExt(command.value);
        break;
    case CommandType::Text: {
        // A reply without the name of the function to call has nowhere to go.
        if (command.callback.empty()) {
            TraceCommand(line, "nothing");
            break;
        }
        const std::string text = TextReply(command.text);
        // Only flag 1 confirms; any other flag value is passed as false.
        const bool confirmed = command.flag == 1;
        TraceCommand(line, "JSActivateKeyboardCallback(" + command.callback + ", " + Quoted(text) + ", " +
                               (confirmed ? "true" : "false") + ")");
        // The text arrives here decoded and without its leading character.
        scriptHost.JSActivateKeyboardCallback(command.callback, text, confirmed);
        break;
    }
    default:
        break;
    }
}
