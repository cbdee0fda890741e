// SPDX-License-Identifier: LGPL-2.1-or-later
#include "PlayerLaunch.h"

#include "FrameBuffer.h"

#include <cstring>
#include <strings.h>

namespace {

// The interposer and engine directory for this build's word size.
#if defined(__x86_64__) || defined(__LP64__)
constexpr const char* kPreloadLibrary = "./drawhook-x86_64-linux.so";
constexpr const char* kEngineLibraryPath = "xulrunner-x86_64-linux/bin";
#else
constexpr const char* kPreloadLibrary = "./drawhook-i486-linux.so";
constexpr const char* kEngineLibraryPath = "xulrunner-i486-linux/bin";
#endif

// The null entry ends the list both for C callers and for the loop in IsOwnedParameter.
constexpr const char* kOwnedNames[] = {"sem", "mm", "ms", "ipc_name", nullptr};

bool NameIs(const char* entry, const char* name)
{
    const size_t length = std::strlen(name);
    // Matches only the exact name followed by '=': "LD_PRELOAD=x" matches "LD_PRELOAD", but
    // "LD_PRELOAD2=x" does not. Unlike IsOwnedParameter, this comparison is case-sensitive.
    return std::strncmp(entry, name, length) == 0 && entry[length] == '=';
}

} // namespace

const char* PlayerProgramPath()
{
    return "./" KESTU_PLAYER_PROGRAM;
}

const char* const* OwnedParameterNames()
{
    return kOwnedNames;
}

bool IsOwnedParameter(const std::string& name)
{
    // The comparison ignores case, so "SEM" or "Ipc_Name" also count as owned.
    for (const char* const* owned = kOwnedNames; *owned; ++owned)
        if (strcasecmp(name.c_str(), *owned) == 0)
            return true;
    return false;
}

PlayerLaunch MakePlayerLaunch(const PlayerChannel& channel, const ParamPairs& hostPairs, bool useXComposite,
                              const char* const* hostEnvironment)
{
    PlayerLaunch launch;
    launch.program = PlayerProgramPath();
    // The channel's four values come first, in a fixed order. The key and size are printed as
    // unsigned decimal, so key 4660 becomes "sem=4660".
    launch.arguments = {launch.program, "sem=" + std::to_string(static_cast<unsigned long>(channel.semaphoreKey)),
                        "mm=" + channel.framePath, "ms=" + std::to_string(static_cast<unsigned long>(channel.frameSize)),
                        "ipc_name=" + channel.queueName};
    ParamPairs secrets;
    // Host pairs keep their order. Pairs that IsPrivateParam selects are kept out of the argument
    // list and sent only through the environment.
    for (const auto& pair : hostPairs) {
        if (IsPrivateParam(pair.first))
            secrets.push_back(pair);
        else
            launch.arguments.push_back(pair.first + "=" + pair.second);
    }

    // A null environment is accepted. Entries this function sets itself are dropped so that each
    // appears only once. LD_PRELOAD is kept as the host had it in compositing mode.
    for (const char* const* entry = hostEnvironment; entry && *entry; ++entry) {
        if ((!useXComposite && NameIs(*entry, "LD_PRELOAD")) || NameIs(*entry, "LD_LIBRARY_PATH") ||
            NameIs(*entry, kFrameLayoutVariable) || NameIs(*entry, kPrivateParamsVariable))
            continue;
        launch.environment.emplace_back(*entry);
    }
    if (!useXComposite)
        launch.environment.push_back(std::string("LD_PRELOAD=") + kPreloadLibrary);
    launch.environment.push_back(std::string("LD_LIBRARY_PATH=") + kEngineLibraryPath);
    launch.environment.push_back(std::string(kFrameLayoutVariable) + "=" +
                                 FrameHeaderLayoutName(NativeFrameHeaderLayout()));
    // The secrets variable is added only when at least one host pair was private.
    if (!secrets.empty())
        launch.environment.push_back(std::string(kPrivateParamsVariable) + "=" + EncodePrivateParams(secrets));
    return launch;
}
