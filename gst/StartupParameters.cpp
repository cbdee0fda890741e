// SPDX-License-Identifier: LGPL-2.1-or-later
#include "StartupParameters.h"

#include "flashclient.h"

#include <gst/gst.h>

#include <cctype>
#include <strings.h>

namespace {

// Set from the properties: never taken from params, nor are the names the
// client sets for its channel to the player.
constexpr const char* kPropertyNames[] = {"src", "source", "width", "height", "ks-jsactions"};

// Compares without case, so "SRC" or "Width" is refused too. The client's list of owned names ends
// with a null pointer.
bool Reserved(const std::string& name)
{
    for (const char* reserved : kPropertyNames)
        if (strcasecmp(name.c_str(), reserved) == 0)
            return true;
    for (const char* const* owned = FlashGetOwnedParameterNames(); *owned; ++owned)
        if (strcasecmp(name.c_str(), *owned) == 0)
            return true;
    return false;
}

// Accepts only a non-empty name of ASCII letters, digits, '-' and '_'. The unsigned char keeps
// isalnum defined for bytes above 127.
bool PlainName(const std::string& name)
{
    if (name.empty())
        return false;
    for (unsigned char c : name)
        if (!std::isalnum(c) && c != '-' && c != '_')
            return false;
    return true;
}

std::string Encoded(const std::string& value)
{
    // With no reserved characters allowed and UTF-8 not kept, everything but unreserved characters
    // is percent-encoded. For example, "a b,c" becomes "a%20b%2Cc".
    gchar* escaped = g_uri_escape_string(value.c_str(), nullptr, FALSE);
    std::string text = escaped;
    g_free(escaped);
    return text;
}

struct FieldWalk {
    StartupPairs* pairs;
    std::string* error;
};

// Returning FALSE stops gst_structure_foreach at the first bad field, with *error set.
gboolean AddField(GQuark field, const GValue* value, gpointer data)
{
    FieldWalk* walk = static_cast<FieldWalk*>(data);
    const std::string name = g_quark_to_string(field);
    if (!PlainName(name)) {
        *walk->error = "params: \"" + name + "\" is not a parameter name (letters, digits, - and _)";
        return FALSE;
    }
    if (Reserved(name)) {
        *walk->error = "params: \"" + name + "\" cannot be given there (use the element's properties)";
        return FALSE;
    }
    std::string text;
    // A value the parser typed, such as the integer 5, is serialized back to text ("5"). A null
    // string becomes empty.
    if (G_VALUE_HOLDS_STRING(value)) {
        text = g_value_get_string(value) ? g_value_get_string(value) : "";
    } else {
        gchar* serialized = gst_value_serialize(value);
        text = serialized ? serialized : "";
        g_free(serialized);
    }
    walk->pairs->emplace_back(name, Encoded(text));
    return TRUE;
}

} // namespace

bool MakeStartupPairs(const StartupRequest& request, StartupPairs* pairs, std::string* error)
{
    // Cleared so pairs from an earlier call never mix in. The pairs run src, width, height, the
    // optional ks-jsactions, and then params in their order.
    pairs->clear();
    if (request.location.empty()) {
        *error = "no location: set the page to play";
        return false;
    }
    pairs->emplace_back("src", Encoded(request.location));
    pairs->emplace_back("width", std::to_string(request.width));
    pairs->emplace_back("height", std::to_string(request.height));
    if (!request.controlScript.empty())
        pairs->emplace_back("ks-jsactions", Encoded(request.controlScript));

    // An empty or all-whitespace params text adds no pairs.
    bool blank = true;
    for (unsigned char c : request.params)
        blank = blank && std::isspace(c);
    if (blank)
        return true;
    // A structure name is prepended so the fields parse, so `ks-lang=en` becomes `params,
    // ks-lang=en`.
    const std::string text = "params, " + request.params;
    GstStructure* fields = gst_structure_from_string(text.c_str(), nullptr);
    if (!fields) {
        *error = "params: cannot be read (write name=value, name=\"value, with commas\")";
        return false;
    }
    FieldWalk walk{pairs, error};
    // The result is false when a field was refused. Pairs added before that field stay in *pairs.
    const bool read = gst_structure_foreach(fields, AddField, &walk);
    gst_structure_free(fields);
    return read;
}
