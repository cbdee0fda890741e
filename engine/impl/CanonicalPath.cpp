// SPDX-License-Identifier: LGPL-2.1-or-later
#include "CanonicalPath.h"

#include <glib.h>

#include <climits>
#include <cstdlib>

namespace OSGK {
namespace Impl {

namespace {

// Answers the path as realpath resolves it, through a PATH_MAX buffer, or an empty string when any
// component is missing or cannot be resolved.
std::string Resolved(const std::string& path)
{
    char buffer[PATH_MAX];
    if (realpath(path.c_str(), buffer))
        return buffer;
    return {};
}

std::string Absolute(const std::string& path)
{
    gchar* absolute = g_canonicalize_filename(path.c_str(), nullptr);
    std::string result = absolute;
    g_free(absolute);
    return result;
}

} // namespace

// An empty path answers an empty string rather than the current directory.
std::string CanonicalPath(const std::string& path)
{
    if (path.empty())
        return {};
    std::string resolved = Resolved(path);
    if (!resolved.empty())
        return resolved;

    // The path does not resolve as a whole, so it is made absolute against the current directory
    // lexically; then only its parent is resolved and the last component is kept as given. For
    // "/tmp/new" with "/tmp" present this gives "/tmp/new".
    std::string absolute = Absolute(path);
    gchar* parent = g_path_get_dirname(absolute.c_str());
    gchar* last = g_path_get_basename(absolute.c_str());
    std::string resolvedParent = Resolved(parent);
    std::string result = resolvedParent.empty() ? absolute : std::string(resolvedParent) + "/" + last;
    // Joining onto the root would give "//new", so the root parent is joined with a single slash.
    // If the parent cannot be resolved either, the lexical absolute form is answered, with links
    // unresolved.
    if (resolvedParent == "/")
        result = std::string("/") + last;
    g_free(parent);
    g_free(last);
    return result;
}

} // namespace Impl
} // namespace OSGK
