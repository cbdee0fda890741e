// SPDX-License-Identifier: LGPL-2.1-or-later
#pragma once

class KestuWindow;

// Hears of plug-in windows as they come and go. Called on the registry's
// thread with the registry monitor held (re-entrant: a listener may call the
// registry).
class IKestuWindowsListener {
public:
    virtual ~IKestuWindowsListener() = default;
    // A plug-in window was registered.
    virtual void NewWindow(KestuWindow* window) {}
    // A window is about to create its native window.
    virtual void PreCreateWindow(KestuWindow* window) {}
};
