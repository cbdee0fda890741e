// SPDX-License-Identifier: LGPL-2.1-or-later
#pragma once

namespace OSGK {
namespace Impl {

// The engine draws pages in software. Left alone, this process still loads
// the system's GL driver (Mesa and, through it, libLLVM, about 45 MB
// resident): the toolkit makes a GL context for the engine (GLX), and the
// engine opens EGL (a requirements probe when its settings are made, the
// render device at each web-process launch). Called before the toolkit
// starts, this turns the toolkit's GL off, makes the engine skip its probe
// and EGL in this process find no driver at all; the engine then draws
// without acceleration, as it was asked to. Called later, it still keeps
// EGL out. Web processes keep the system's EGL: this engine's web process
// opens its EGL display when it starts, WebGL or not, and ends at once when
// it finds none. Main thread.
void KeepGraphicsDriverOutOfThisProcess();

} // namespace Impl
} // namespace OSGK
