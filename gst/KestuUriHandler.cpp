// SPDX-License-Identifier: LGPL-2.1-or-later
#include "KestuUriHandler.h"

#include <cstring>

namespace kestu_uri_handler {

namespace {

constexpr const char* kPrefix = "kestu+";

bool KestuUri(const char* uri)
{
    return uri && (g_ascii_strncasecmp(uri, "kestu+http://", 13) == 0 ||
                   g_ascii_strncasecmp(uri, "kestu+https://", 14) == 0);
}

GstURIType Type(GType)
{
    return GST_URI_SRC;
}

const gchar* const* Protocols(GType)
{
    static const gchar* const protocols[] = {"kestu+http", "kestu+https", nullptr};
    return protocols;
}

gchar* Uri(GstURIHandler* handler)
{
    gchar* location = nullptr;
    g_object_get(handler, "location", &location, nullptr);
    // An unset or empty location gives no URI rather than a bare prefix.
    gchar* uri = location && *location ? g_strconcat(kPrefix, location, nullptr) : nullptr;
    g_free(location);
    return uri;
}

gboolean SetUri(GstURIHandler* handler, const gchar* uri, GError** error)
{
    if (!KestuUri(uri)) {
        g_set_error(error, GST_URI_ERROR, GST_URI_ERROR_UNSUPPORTED_PROTOCOL,
                    "kestusrc plays kestu+http:// and kestu+https:// addresses");
        return FALSE;
    }
    // The location is read only when the element starts, so a change after READY would go unused;
    // it is refused instead.
    if (GST_STATE(handler) > GST_STATE_READY) {
        g_set_error(error, GST_URI_ERROR, GST_URI_ERROR_BAD_STATE, "the address is set before the element starts");
        return FALSE;
    }
    g_object_set(handler, "location", uri + std::strlen(kPrefix), nullptr);
    return TRUE;
}

} // namespace

void Init(gpointer iface, gpointer)
{
    auto* handler = static_cast<GstURIHandlerInterface*>(iface);
    handler->get_type = Type;
    handler->get_protocols = Protocols;
    handler->get_uri = Uri;
    handler->set_uri = SetUri;
}

} // namespace kestu_uri_handler
