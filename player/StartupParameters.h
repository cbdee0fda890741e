// SPDX-License-Identifier: LGPL-2.1-or-later
#pragma once

#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <sys/types.h>

// The player's start-up parameters as given: each value percent-decoded
// (kept as given when it cannot be decoded), a later duplicate replacing an
// earlier one, and the few names the player acts on picked out.
class StartupParameters {
public:
    void Record(const std::string& name, const std::string& rawValue);

    // Every parameter, name to decoded value; "type" is always present and
    // "src" holds the source when one was given under either name.
    std::map<std::string, std::string> Values() const;

    const std::optional<std::string>& Source() const { return source; }
    std::string Type() const;
    const std::optional<std::string>& Cookie() const { return cookie; }
    const std::optional<std::string>& JsActions() const { return jsActions; }
    key_t SemaphoreKey() const { return semaphoreKey; }
    const std::string& FramePath() const { return framePath; }
    size_t FrameSize() const { return frameSize; }
    const std::string& IpcName() const { return ipcName; }

private:
    std::map<std::string, std::string> values;
    std::optional<std::string> source;
    std::optional<std::string> type;
    std::optional<std::string> cookie;
    std::optional<std::string> jsActions;
    key_t semaphoreKey = -1;
    std::string framePath;
    size_t frameSize = 0;
    std::string ipcName;
};
