// SPDX-License-Identifier: LGPL-2.1-or-later
#include "SourceSession.h"

#include "ClientHandles.h"
#include "ClientMessages.h"
#include "PlayerEnd.h"

#include "flashclient.h"

#include <vector>

// The client handle is taken from the pool here and given back in the destructor. The listener's
// status handler passes each structure on, or frees it when the session has no status handler.
// Frames go to the pump and ends to Ended.
SourceSession::SourceSession(Handlers given)
    : handlers(std::move(given)),
      client(client_handles::Take()),
      events({[this](GstStructure* status) {
                  if (handlers.status)
                      handlers.status(status);
                  else
                      gst_structure_free(status);
              },
              [this] { pump.NoteFrame(); }, [this](bool started) { Ended(started); }})
{
}

SourceSession::~SourceSession()
{
    Close();
    client_handles::Give(client);
}

void SourceSession::BeginRun()
{
    // The pump is stopped before it and the listener forget the last run, so no pump thread
    // touches them while they are reset.
    pump.Stop();
    pump.Reset();
    events.Reset();
}

bool SourceSession::Open(const StartupPairs& pairs, const std::string& folder, std::string* reason)
{
    // Closing first ends any earlier run before reopening. names and values point into pairs'
    // strings, which must outlive FlashOpen.
    Close();
    BeginRun();
    std::vector<const char*> names, values;
    for (const auto& pair : pairs) {
        names.push_back(pair.first.c_str());
        values.push_back(pair.second.c_str());
    }
    FlashSetCallback(client, &events);
    FlashSetWorkingPath(client, folder.c_str());
    // Discards any earlier client message, so the message read after a failed open belongs to this
    // open.
    client_messages::TakeLast();
    // open is set and this thread recorded before FlashOpen. An end reported on this thread inside
    // FlashOpen is then ignored by Ended, because Open returns the reason itself. An end reported
    // on the event thread meanwhile still counts.
    openingThread = std::this_thread::get_id();
    open = true;
    const bool opened = FlashOpen(client, static_cast<int>(names.size()), names.data(), values.data()) == 1;
    openingThread = std::thread::id();
    open = opened;
    if (!opened) {
        *reason = client_messages::TakeLast();
        return false;
    }
    // The pump starts only after a successful open.
    pump.Start(client);
    return true;
}

void SourceSession::Close()
{
    // exchange makes FlashClose run once even when Close is called again, as the destructor does
    // after an explicit Close.
    openingThread = std::thread::id();
    pump.Stop();
    if (open.exchange(false))
        FlashClose(client);
}

void SourceSession::Ended(bool started)
{
    // Ignores ends while closed and ends reported on the opening thread during FlashOpen.
    if (!open || std::this_thread::get_id() == openingThread.load())
        return;
    int detail = 0;
    const FlashPlayerEnd end = FlashGetPlayerEnd(client, &detail);
    std::string failure = PlayerEndFailure(end, detail);
    // A clean exit still fails when playback never started.
    if (failure.empty() && !started)
        failure = "the player ended before its playback started";
    // The application's failure handler runs before the pump hears of the end. The pump is told
    // even of a clean end, with an empty failure.
    if (!failure.empty() && handlers.failed)
        handlers.failed(failure);
    pump.NoteEnd(failure);
}
