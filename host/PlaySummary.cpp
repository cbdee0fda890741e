// SPDX-License-Identifier: LGPL-2.1-or-later
#include "PlaySummary.h"

#include <json-glib/json-glib.h>

#include <cstdio>

namespace {

// snprintf cuts any result longer than 63 characters.
std::string Format(const char* format, double value)
{
    char text[64];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

// Long values (a player's message) are kept whole.
std::string Row(const char* name, const std::string& value)
{
    // The name is padded to 22 columns after two spaces, so values start at column 26; a name too
    // long for the 64-byte label is cut, the value never. Row("page", "x") gives "  page", 18
    // spaces, a space and "x".
    char label[64];
    std::snprintf(label, sizeof label, "  %-22s ", name);
    return label + value + "\n";
}

} // namespace

std::string PlaySummary::Text() const
{
    // The heading carries the end reason, as in "summary (time up):".
    std::string text = "summary (" + end + "):\n";
    text += Row("page", page);
    text += Row("frames received", std::to_string(framesReceived));
    text += Row("distinct frames", std::to_string(distinctFrames));
    text += Row("frames per second", Format("%.1f", framesPerSecond) + " (distinct " +
                                         Format("%.1f", distinctPerSecond) + ")");
    // Negative times mean nothing came and print "none came" instead of a number.
    text += Row("first frame", firstFrameSeconds < 0 ? "none came" : Format("%.3f s after open", firstFrameSeconds));
    text += Row("first video picture",
                firstVideoPictureSeconds < 0 ? "none came" : Format("%.3f s after open", firstVideoPictureSeconds));
    text += Row("picture size", std::to_string(width) + " x " + std::to_string(height));
    text += Row("played", Format("%.1f s", playedSeconds));
    text += Row("close", Format("%.3f s", closeSeconds));
    // A negative count means no frames folder was asked for, so the row is left out.
    if (framesWritten >= 0)
        text += Row("frames written", std::to_string(framesWritten) + " (dropped " + std::to_string(framesDropped) + ")");
    text += Row("sandbox", sandbox.empty() ? "not reported" : sandbox);
    return text;
}

// Builds {"summary": {...}} member by member, in the order of Text, with snake_case names.
std::string PlaySummary::Json() const
{
    JsonBuilder* builder = json_builder_new();
    json_builder_begin_object(builder);
    json_builder_set_member_name(builder, "summary");
    json_builder_begin_object(builder);
    // Each member call names the next value; the comma joins the name and its value into one
    // statement.
    auto member = [builder](const char* name) { json_builder_set_member_name(builder, name); };
    member("page"), json_builder_add_string_value(builder, page.c_str());
    member("end"), json_builder_add_string_value(builder, end.c_str());
    member("frames_received"), json_builder_add_int_value(builder, framesReceived);
    member("distinct_frames"), json_builder_add_int_value(builder, distinctFrames);
    member("frames_per_second"), json_builder_add_double_value(builder, framesPerSecond);
    member("distinct_frames_per_second"), json_builder_add_double_value(builder, distinctPerSecond);
    // Where Text prints "none came" or "not reported", the JSON has null.
    member("first_frame_seconds");
    if (firstFrameSeconds < 0)
        json_builder_add_null_value(builder);
    else
        json_builder_add_double_value(builder, firstFrameSeconds);
    member("first_video_picture_seconds");
    if (firstVideoPictureSeconds < 0)
        json_builder_add_null_value(builder);
    else
        json_builder_add_double_value(builder, firstVideoPictureSeconds);
    member("width"), json_builder_add_int_value(builder, width);
    member("height"), json_builder_add_int_value(builder, height);
    member("played_seconds"), json_builder_add_double_value(builder, playedSeconds);
    member("close_seconds"), json_builder_add_double_value(builder, closeSeconds);
    if (framesWritten >= 0) {
        member("frames_written"), json_builder_add_int_value(builder, framesWritten);
        member("frames_dropped"), json_builder_add_int_value(builder, framesDropped);
    }
    member("sandbox");
    if (sandbox.empty())
        json_builder_add_null_value(builder);
    else
        json_builder_add_string_value(builder, sandbox.c_str());
    json_builder_end_object(builder);
    json_builder_end_object(builder);
    // json_builder_get_root returns a new reference, released below along with the builder.
    JsonNode* root = json_builder_get_root(builder);
    // FALSE turns off pretty-printing, so the whole summary is one line.
    gchar* text = json_to_string(root, FALSE);
    std::string json = text;
    g_free(text);
    json_node_unref(root);
    g_object_unref(builder);
    return json;
}
