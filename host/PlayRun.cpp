// SPDX-License-Identifier: LGPL-2.1-or-later
#include "PlayRun.h"

#include "TerminalKeys.h"

#include <glib.h>
#include <glib/gstdio.h>

#include <csignal>
#include <cstring>

namespace {

// The player has this long to say it started.
constexpr double kStartPatienceSeconds = 30;
// Update waits up to 10 000 µs (10 ms) for a frame, so each pass checks the end, due actions and
// keys about every 10 ms.
constexpr int kUpdateMicroseconds = 10000;

// Written only by OnInterrupt and read by EndReason.
volatile sig_atomic_t interrupted = 0;

void OnInterrupt(int)
{
    interrupted = 1;
}

// With this handler SIGINT and SIGTERM no longer end the process at once: the loop sees the flag
// and still closes the player and sums up.
void CatchInterrupts()
{
    struct sigaction action = {};
    action.sa_handler = OnInterrupt;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

} // namespace

PlayRun::PlayRun(PlayOptions chosen) : options(std::move(chosen)), session([this] { OnFrame(); }) {}

// Own() is the original standard error once diagnostics has started, which keeps the host's
// messages out of the player's pipe.
int PlayRun::Fail(int status, const std::string& message)
{
    std::fprintf(diagnostics.Own(), "kestu-play: %s\n", message.c_str());
    return status;
}

int PlayRun::Execute()
{
    // Started before the console is made, so the console writes to the original standard error.
    diagnostics.Start(options.verbose);
    console.reset(new PlayConsole(options.json, diagnostics.Own()));
    const int prepared = Prepare();
    if (prepared != kPlayOk)
        return prepared;
    CatchInterrupts();
    return Loop();
}

int PlayRun::Prepare()
{
    setup = PlaySetup::Prepare(options.playerFolder, options.page, options.script, options.checkPage);
    if (setup.status != kPlayOk)
        return Fail(setup.status, setup.error);
    if (!setup.script.empty())
        diagnostics.WatchScript(setup.script);
    if (!options.framesFolder.empty()) {
        // Succeeds when the folder already exists; on failure errno holds the reason.
        if (g_mkdir_with_parents(options.framesFolder.c_str(), 0755) != 0)
            return Fail(kBadUsage, "cannot make the folder " + options.framesFolder + ": " + std::strerror(errno));
        frameWriter.reset(new FrameSequenceWriter(options.framesFolder));
    }
    return kPlayOk;
}

int PlayRun::Loop()
{
    if (!session.Open(setup.playerFolder, setup.Parameters(options.width, options.height, options.parameters)))
        return Fail(kPlayerFailed, "the player could not be started from " + setup.playerFolder);
    std::unique_ptr<TerminalKeys> keys;
    if (options.keys) {
        keys.reset(new TerminalKeys());
        if (keys->Active())
            console->Note(0, kRemoteKeysHelp);
    }
    std::string end;
    // Each pass lets the player deliver frames, takes its events, runs due actions, reads keys and
    // shows progress, then checks the failures and the end.
    while (end.empty()) {
        session.Update(kUpdateMicroseconds);
        TakeEvents();
        RunDueActions();
        if (keys)
            TakeKeys(*keys);
        console->Progress(progress.Status(session.Seconds()));

        std::string failure;
        // The outcome is known only once the player has announced its start; a failure then ends
        // the run with kBadScript and no summary.
        if (diagnostics.ScriptOutcomeKnown(&failure) && !failure.empty()) {
            session.Close();
            diagnostics.Stop();
            return Fail(kBadScript, "the control script " + options.script + " does not load: " + failure);
        }
        // The 30 s count from Open; the message quotes the player's last standard-error lines, at
        // most 30, one per indented line.
        if (!session.Listener().Started() && session.Seconds() > kStartPatienceSeconds) {
            session.Close();
            std::string lastWords;
            for (const std::string& line : diagnostics.LastLines())
                lastWords += "\n  " + line;
            diagnostics.Stop();
            return Fail(kPlayerFailed, "the player did not start within " +
                                           std::to_string(static_cast<int>(kStartPatienceSeconds)) +
                                           " s; its last words:" + lastWords);
        }
        end = EndReason();
    }
    Finish(end);
    return kPlayOk;
}

// The first reason that holds wins, in this order; "" keeps the loop going.
std::string PlayRun::EndReason()
{
    if (interrupted)
        return "interrupted";
    if (quitAsked)
        return "quit";
    if (session.Listener().Ended())
        return "playback ended";
    if (untilSeen)
        return options.until;
    // A negative --seconds means no limit; the limit counts from the player's start, like the
    // timeline.
    if (options.seconds >= 0 && session.Listener().SecondsSincePlayerStart() >= options.seconds)
        return "time up";
    return std::string();
}

void PlayRun::TakeEvents()
{
    for (const PlayerEvent& event : session.Listener().TakeEvents()) {
        progress.Event(event.text);
        console->Event(event.seconds, event.text);
        // Stays true once set; an empty --until never matches, and only the whole event text does.
        untilSeen = untilSeen || (!options.until.empty() && event.text == options.until);
    }
}

void PlayRun::RunDueActions()
{
    const double playing = session.Listener().SecondsSincePlayerStart();
    // Actions run in list order and the walk stops at the first one not yet due, so several can
    // run in one pass and nothing runs while playing is negative; nextAction only grows, so each
    // action runs once.
    while (playing >= 0 && nextAction < options.timeline.size() && options.timeline[nextAction].at <= playing) {
        const TimedAction& action = options.timeline[nextAction++];
        if (action.command)
            Send(*action.command);
        else
            WriteSnapshot(action.snapshot);
    }
}

void PlayRun::TakeKeys(TerminalKeys& keys)
{
    // A snapshot key names its file by milliseconds since Open, truncated: 12.3456 s gives
    // snapshot-12345.png.
    for (RemoteKey key : keys.Take()) {
        if (key == RemoteKey::Quit)
            quitAsked = true;
        else if (key == RemoteKey::Snapshot)
            WriteSnapshot("snapshot-" + std::to_string(static_cast<long>(session.Seconds() * 1000)) + ".png");
        else if (auto command = remote.CommandFor(key, session.Listener().Paused()))
            Send(*command);
    }
}

void PlayRun::Send(const RemoteCommand& command)
{
    session.Send(command);
    console->Sent(session.Seconds(), command.Describe());
}

void PlayRun::OnFrame()
{
    FrameImage frame;
    // A frame that cannot be copied is not counted, written or kept.
    if (!frame.CopyFrom(session.Client()))
        return;
    // Before the player sets the frame up for its content the frame shows its
    // preloader page; a frame of one colour is one the player has cleared.
    const bool videoPicture = session.Listener().ContentConfigured() && !frame.OneColour();
    // Asked before stats.Add sees this frame, so the frame's own entry cannot change the answer.
    const bool firstVideoPicture = videoPicture && stats.FirstVideoPictureSeconds() < 0;
    const bool distinct =
        stats.Add(session.Seconds(), frame.Fingerprint(), frame.width, frame.height, videoPicture);
    if (firstVideoPicture && !options.firstPicture.empty())
        WritePicture(frame, options.firstPicture, "first picture of the video");
    if (distinct && frameWriter)
        frameWriter->Add(frame);
    progress.Frame();
    latest = std::move(frame);
}

// The last frame received; before the first one, whatever the frame buffer holds.
void PlayRun::WriteSnapshot(const std::string& path)
{
    // A copy, so filling it from the frame buffer leaves latest empty.
    FrameImage picture = latest;
    const bool received = !picture.Empty();
    if (!received)
        picture.CopyFrom(session.Client());
    WritePicture(picture, path, received ? "snapshot" : "snapshot, before any frame came");
}

void PlayRun::WritePicture(const FrameImage& picture, const std::string& path, const std::string& what)
{
    std::string error;
    if (picture.WritePng(path, &error))
        console->Note(session.Seconds(), what + " " + path + " (" + std::to_string(picture.width) + " x " +
                                             std::to_string(picture.height) + ")");
    else
        console->Note(session.Seconds(), "no " + what + ": " + error);
}

void PlayRun::Finish(const std::string& end)
{
    // Written before Close, so the fallback reads the frame buffer of a client that is still open.
    if (!options.snapshot.empty())
        WriteSnapshot(options.snapshot);
    // Taken before Close, so the played time leaves out the closing, which is reported on its own.
    const double played = session.Seconds();
    const double closeSeconds = session.Close();
    // Takes the events that came while closing; diagnostics stops after Close so the player's last
    // lines are read too.
    TakeEvents();
    diagnostics.Stop();

    PlaySummary summary;
    summary.page = setup.page;
    summary.end = end;
    summary.framesReceived = stats.Received();
    summary.distinctFrames = stats.Distinct();
    summary.framesPerSecond = stats.FramesPerSecond();
    summary.distinctPerSecond = stats.DistinctPerSecond();
    summary.firstFrameSeconds = stats.FirstFrameSeconds();
    summary.firstVideoPictureSeconds = stats.FirstVideoPictureSeconds();
    // With no frame counted, the size the listener reports is used.
    summary.width = stats.Width() ? stats.Width() : session.Listener().Width();
    summary.height = stats.Height() ? stats.Height() : session.Listener().Height();
    summary.playedSeconds = played;
    summary.closeSeconds = closeSeconds;
    summary.sandbox = diagnostics.Sandbox();
    if (frameWriter) {
        frameWriter->Finish();
        summary.framesWritten = frameWriter->Written();
        summary.framesDropped = frameWriter->Dropped();
        if (!frameWriter->FirstError().empty())
            console->Note(played, "frames: " + frameWriter->FirstError());
    }
    console->Summary(summary.Text(), summary.Json());
}
