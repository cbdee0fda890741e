// SPDX-License-Identifier: LGPL-2.1-or-later
// A frame's element report, any text the page puts on its channel. A report
// is taken whole or not at all: one taken has a frame, known tags, positive
// ids, rectangles whose far edges still fit an int and UTF-8 texts; written
// out again as JSON it reads back the same.
#include "ElementReport.h"
#include "FuzzCheck.h"

#include <json-glib/json-glib.h>

#include <climits>
#include <cstdint>
#include <cstring>

using OSGK::Impl::ElementDescription;
using OSGK::Impl::ElementReport;
using OSGK::Impl::NamedValues;
using OSGK::Impl::ParseElementReport;

namespace {

// Offsets must lie within ±16777216 (2^24) and sizes within 0..16777216, so the largest far edge
// is 16777216 + 16777216 = 33554432, far inside an int.
constexpr int64_t kPageLimit = 1 << 24;

// The comparison is case-sensitive, so a lower-case "video" is not a known tag.
bool IsKnownTag(const std::string& tag)
{
    return tag == "VIDEO" || tag == "EMBED" || tag == "OBJECT" || tag == "IFRAME";
}

bool IsUtf8(const std::string& text)
{
    // With an explicit length, g_utf8_validate also rejects embedded NUL bytes, so the c_str()
    // calls in the JSON builder see the whole text.
    return g_utf8_validate(text.data(), static_cast<gssize>(text.size()), nullptr);
}

// Both the name and the value of every pair must validate; an empty list passes.
bool AreUtf8(const NamedValues& values)
{
    for (const auto& pair : values)
        if (!IsUtf8(pair.first) || !IsUtf8(pair.second))
            return false;
    return true;
}

bool FitsAnInt(int64_t value)
{
    return value >= INT_MIN && value <= INT_MAX;
}

void CheckElement(const ElementDescription& element)
{
    FUZZ_CHECK(element.id >= 1);
    FUZZ_CHECK(IsKnownTag(element.tag));
    FUZZ_CHECK(element.width >= 0 && element.width <= kPageLimit);
    FUZZ_CHECK(element.height >= 0 && element.height <= kPageLimit);
    FUZZ_CHECK(element.x >= -kPageLimit && element.x <= kPageLimit);
    FUZZ_CHECK(element.y >= -kPageLimit && element.y <= kPageLimit);
    // Each sum is formed in int64_t, so a far edge past INT_MAX is caught rather than wrapping
    // first.
    FUZZ_CHECK(FitsAnInt(int64_t(element.x) + element.width) && FitsAnInt(int64_t(element.y) + element.height));
    FUZZ_CHECK(AreUtf8(element.attributes) && AreUtf8(element.children));
}

// Each pair becomes a two-string array [name, value] inside one outer array under the member name,
// in list order; an empty list gives [].
void AddNamedValues(JsonBuilder* builder, const char* member, const NamedValues& values)
{
    json_builder_set_member_name(builder, member);
    json_builder_begin_array(builder);
    for (const auto& pair : values) {
        json_builder_begin_array(builder);
        json_builder_add_string_value(builder, pair.first.c_str());
        json_builder_add_string_value(builder, pair.second.c_str());
        json_builder_end_array(builder);
    }
    json_builder_end_array(builder);
}

void AddInt(JsonBuilder* builder, const char* member, int value)
{
    json_builder_set_member_name(builder, member);
    json_builder_add_int_value(builder, value);
}

// Every field that SameElement compares is written, including zIndex, which has no range check but
// must still survive the reparse.
void AddElement(JsonBuilder* builder, const ElementDescription& element)
{
    json_builder_begin_object(builder);
    AddInt(builder, "id", element.id);
    json_builder_set_member_name(builder, "tag");
    json_builder_add_string_value(builder, element.tag.c_str());
    AddInt(builder, "x", element.x);
    AddInt(builder, "y", element.y);
    AddInt(builder, "w", element.width);
    AddInt(builder, "h", element.height);
    AddInt(builder, "z", element.zIndex);
    json_builder_set_member_name(builder, "visible");
    json_builder_add_boolean_value(builder, element.visible);
    AddNamedValues(builder, "attributes", element.attributes);
    AddNamedValues(builder, "children", element.children);
    json_builder_end_object(builder);
}

// The report as the page's script writes it.
std::string ToJson(const ElementReport& report)
{
    JsonBuilder* builder = json_builder_new();
    json_builder_begin_object(builder);
    json_builder_set_member_name(builder, "frame");
    json_builder_add_string_value(builder, report.frame.c_str());
    if (report.frameGone) {
        json_builder_set_member_name(builder, "gone");
        json_builder_add_boolean_value(builder, true);
    } else {
        json_builder_set_member_name(builder, "changed");
        json_builder_begin_array(builder);
        for (const ElementDescription& element : report.changed)
            AddElement(builder, element);
        json_builder_end_array(builder);
        json_builder_set_member_name(builder, "removed");
        json_builder_begin_array(builder);
        for (int id : report.removed)
            json_builder_add_int_value(builder, id);
        json_builder_end_array(builder);
    }
    json_builder_end_object(builder);
    JsonNode* root = json_builder_get_root(builder);
    // FALSE asks for compact output without pretty-printing.
    gchar* text = json_to_string(root, FALSE);
    std::string json(text);
    g_free(text);
    json_node_unref(root);
    g_object_unref(builder);
    return json;
}

bool SameElement(const ElementDescription& a, const ElementDescription& b)
{
    return a.id == b.id && a.tag == b.tag && a.x == b.x && a.y == b.y && a.width == b.width &&
           a.height == b.height && a.visible == b.visible && a.zIndex == b.zIndex && a.attributes == b.attributes &&
           a.children == b.children;
}

bool SameReport(const ElementReport& a, const ElementReport& b)
{
    // Removed ids are compared as vectors, so their order must also survive the round trip.
    if (a.frame != b.frame || a.frameGone != b.frameGone || a.removed != b.removed ||
        a.changed.size() != b.changed.size())
        return false;
    for (size_t i = 0; i < a.changed.size(); ++i)
        if (!SameElement(a.changed[i], b.changed[i]))
            return false;
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Building the string with an explicit size keeps embedded NUL bytes in the parser's input.
    const std::optional<ElementReport> report =
        ParseElementReport(std::string(reinterpret_cast<const char*>(data), size));
    // Rejected input is allowed; the properties apply only to reports the parser accepts.
    if (!report)
        return 0;
    FUZZ_CHECK(!report->frame.empty() && IsUtf8(report->frame));
    if (report->frameGone)
        FUZZ_CHECK(report->changed.empty() && report->removed.empty());
    for (const ElementDescription& element : report->changed)
        CheckElement(element);
    for (int id : report->removed)
        FUZZ_CHECK(id >= 1);

    // The parser must accept its own report as JSON and give back every field unchanged.
    const std::optional<ElementReport> again = ParseElementReport(ToJson(*report));
    FUZZ_CHECK(again && SameReport(*report, *again));
    return 0;
}
