// SPDX-License-Identifier: LGPL-2.1-or-later
#include "SoftwareRendering.h"

#include <EGL/egl.h>
#include <glib.h>

#include <optional>
#include <string>

namespace OSGK {
namespace Impl {

namespace {

// The EGL dispatcher's list of driver descriptions, read once per process at
// its first call.
constexpr const char* kEglVendorFiles = "__EGL_VENDOR_LIBRARY_FILENAMES";
// A path that cannot exist: no driver is described.
constexpr const char* kNoEglVendor = "/dev/null/no-egl-vendor.json";

std::optional<std::string> Variable(const char* name)
{
    const char* value = g_getenv(name);
    return value ? std::optional<std::string>(value) : std::nullopt;
}

} // namespace

void KeepGraphicsDriverOutOfThisProcess()
{
    // Once: the environment is changed only while the process is young.
    static bool done = false;
    if (done)
        return;
    done = true;
    // Read by the toolkit when it starts.
    g_setenv("GDK_GL", "disable", TRUE);
    // The engine's requirements probe, and the GL context it makes, are
    // skipped; its processes inherit this.
    g_setenv("WEBKIT_DISABLE_DMABUF_RENDERER", "1", TRUE);

    const std::optional<std::string> vendorFiles = Variable(kEglVendorFiles);
    g_setenv(kEglVendorFiles, kNoEglVendor, TRUE);
    // The dispatcher reads its driver list now, and keeps it empty for the
    // life of this process.
    (void)eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
    if (vendorFiles)
        g_setenv(kEglVendorFiles, vendorFiles->c_str(), TRUE);
    else
        g_unsetenv(kEglVendorFiles);
}

} // namespace Impl
} // namespace OSGK
