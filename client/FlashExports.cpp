// SPDX-License-Identifier: LGPL-2.1-or-later
// The exported C interface: each function checks the handle and
// forwards to one FlashClient operation; the extensions follow them.

#include "FlashClient.h"

#include "ClientLog.h"
#include "PlayerLaunch.h"

#include <new>

extern "C" {

// Uses a nothrow new, so a failed allocation gives the host a null handle rather than an
// exception; the pitch is stored before any open because the next Open reads it.
FlashClient* FlashCreate(int destPitch)
{
    FlashClient* client = new (std::nothrow) FlashClient();
    if (client)
        client->SetDestPitch(destPitch);
    return client;
}

int FlashOpen(FlashClient* client, int count, const char** names, const char** values)
{
    // A null handle reports failure as 0, as does any exception that escapes Open.
    if (!client)
        return 0;
    // Nothing throws across the interface: Open undoes and names its own
    // failures, this catches what its message could not say.
    try {
        return client->Open(count, names, values);
    } catch (...) {
        return 0;
    }
}

void FlashClose(FlashClient* client)
{
    if (client)
        client->Close();
}

// FlashClient::FlashUpdate returns whether it succeeded, but this interface drops that result.
void FlashUpdate(FlashClient* client, int timeout)
{
    if (client)
        client->FlashUpdate(timeout);
}

// The bool that says whether the frame lock was taken is dropped here.
void FlashLockImage(FlashClient* client)
{
    if (client)
        client->LockImage();
}

void FlashUnlockImage(FlashClient* client)
{
    if (client)
        client->UnlockImage();
}

void* FlashGetImage(FlashClient* client)
{
    // A null handle gives nullptr here, and the numeric getters below give 0.
    return client ? client->GetImage() : nullptr;
}

int FlashGetWidth(FlashClient* client)
{
    return client ? client->GetWidth() : 0;
}

int FlashGetHeight(FlashClient* client)
{
    return client ? client->GetHeight() : 0;
}

int FlashGetPitch(FlashClient* client)
{
    return client ? client->GetPitch() : 0;
}

int FlashGetDepth(FlashClient* client)
{
    return client ? client->GetDepth() : 0;
}

void FlashSetDestPitch(FlashClient* client, int pitch)
{
    if (client)
        client->SetDestPitch(pitch);
}

void FlashSetWorkingPath(FlashClient* client, const char* path)
{
    if (client)
        client->SetWorkingPath(path);
}

void FlashSendKeyStroke(FlashClient* client, int key)
{
    if (client)
        client->SendKeyStroke(key);
}

void FlashSendMouseClick(FlashClient* client, int x, int y)
{
    if (client)
        client->SendMouseClick(x, y);
}

void FlashSendMouseMove(FlashClient* client, int x, int y)
{
    if (client)
        client->SendMouseMove(x, y);
}

void FlashSetCrop(FlashClient* client, int left, int top, int right, int bottom)
{
    if (client)
        client->SetCrop(left, top, right, bottom);
}

// The host's callback is the client's listener.
void FlashSetCallback(FlashClient* client, IFlashPlayerListener* listener)
{
    if (client)
        client->SetListener(listener);
}

void FlashSmallStep(FlashClient* client, bool back)
{
    if (client)
        client->SmallStep(back);
}

void FlashBigStep(FlashClient* client, bool back)
{
    if (client)
        client->BigStep(back);
}

void FlashPause(FlashClient* client)
{
    if (client)
        client->Pause();
}

void FlashPlay(FlashClient* client)
{
    if (client)
        client->Play();
}

bool FlashIsPaused(FlashClient* client)
{
    // FlashClient's IsPaused and IsDone return false in every case, so these two always return
    // false.
    return client ? client->IsPaused() : false;
}

bool FlashIsDone(FlashClient* client)
{
    return client ? client->IsDone() : false;
}

void FlashSetVolume(FlashClient* client, int volume)
{
    if (client)
        client->SetVolume(volume);
}

void FlashActivateExt(FlashClient* client, int extension)
{
    if (client)
        client->ActivateExt(extension);
}

void FlashUserText(FlashClient* client, const char* text, const char* callback, bool flag)
{
    if (client)
        client->SendUserText(text, callback, flag);
}

// Extensions.

FlashPlayerEnd FlashGetPlayerEnd(FlashClient* client, int* detail)
{
    // A null handle reports a default-constructed PlayerEndStatus. The detail is written only when
    // the caller passes a place for it, and the kind is returned either way.
    const PlayerEndStatus end = client ? client->GetPlayerEnd() : PlayerEndStatus();
    if (detail)
        *detail = end.detail;
    return end.kind;
}

const char* const* FlashGetOwnedParameterNames(void)
{
    // The list is null-terminated and lives in static storage, so the pointer stays valid after
    // the call.
    return OwnedParameterNames();
}

void FlashSetLogFunction(FlashLogFunction function, void* data)
{
    // Takes no handle: the function and its data pointer are handed on without being checked.
    SetLogFunction(function, data);
}

} // extern "C"
