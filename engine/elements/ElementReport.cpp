// SPDX-License-Identifier: LGPL-2.1-or-later
#include "ElementReport.h"

#include <json-glib/json-glib.h>

#include <cmath>
#include <cstdint>
#include <cstring>

namespace OSGK {
namespace Impl {

namespace {

// Far beyond any page, well inside an int when added together.
constexpr double kCoordinateLimit = 1 << 24;

// A report nests five deep. json-glib parses nesting by recursion, so text
// nested deep enough would overflow the stack before any field is checked.
constexpr int kNestingLimit = 32;

// Plain JSON, as the element script writes it, nested at most
// kNestingLimit deep. Brackets are counted outside double-quoted strings;
// json-glib's own extensions (single-quoted strings, comments) could hide
// brackets from that count, so a quote or slash outside strings, like a NUL
// anywhere, is refused too.
bool IsShallowPlainJson(const std::string& text)
{
    // Counts open brackets seen outside strings; the limit applies to this running count.
    int depth = 0;
    bool inString = false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\0')
            return false;
        if (inString) {
            // Skipping the character after a backslash keeps an escaped quote from ending the
            // string.
            if (c == '\\')
                ++i;
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '\'' || c == '/') {
            return false;
        } else if (c == '[' || c == '{') {
            // The 33rd nested opening bracket is refused, before json-glib ever recurses that
            // deep.
            if (++depth > kNestingLimit)
                return false;
        } else if (c == ']' || c == '}') {
            // A closing bracket without an opener is refused at once.
            if (--depth < 0)
                return false;
        }
    }
    return true;
}

bool IsKnownTag(const char* tag)
{
    // The match is exact and case-sensitive, so "video" is refused.
    for (const char* known : {"VIDEO", "EMBED", "OBJECT", "IFRAME"})
        if (std::strcmp(tag, known) == 0)
            return true;
    return false;
}

bool ReadNumber(JsonNode* node, double lowest, double highest, double& value)
{
    // Objects, arrays and null are not numbers.
    if (!node || !JSON_NODE_HOLDS_VALUE(node))
        return false;
    const GType type = json_node_get_value_type(node);
    // A boolean is a value too, but its type is neither of these, so it is refused;
    // json_node_get_double converts an integer node.
    if (type != G_TYPE_INT64 && type != G_TYPE_DOUBLE)
        return false;
    const double number = json_node_get_double(node);
    // NaN and infinities are refused; both bounds are inclusive.
    if (!std::isfinite(number) || number < lowest || number > highest)
        return false;
    value = number;
    return true;
}

bool ReadInt(JsonObject* object, const char* name, double lowest, double highest, int& value)
{
    double number = 0;
    // The range check runs before the cast, and every caller's bounds lie within int, so the cast
    // cannot overflow. A whole-valued double such as 3.0 passes; 3.5 fails.
    if (!ReadNumber(json_object_get_member(object, name), lowest, highest, number) || number != std::floor(number))
        return false;
    value = static_cast<int>(number);
    return true;
}

// json-glib lets a malformed or lone-surrogate \u escape put bytes that are
// not UTF-8 into a string; these become U+FFFD, as a page shows them.
bool ReadString(JsonNode* node, std::string& value)
{
    if (!node || !JSON_NODE_HOLDS_VALUE(node) || json_node_get_value_type(node) != G_TYPE_STRING)
        return false;
    // A newly allocated valid copy is made, then freed once it is copied into value.
    gchar* valid = g_utf8_make_valid(json_node_get_string(node), -1);
    value = valid;
    g_free(valid);
    return true;
}

// [[name, value], ...]
bool ReadNamedValues(JsonObject* object, const char* name, NamedValues& values)
{
    JsonNode* node = json_object_get_member(object, name);
    if (!node || !JSON_NODE_HOLDS_ARRAY(node))
        return false;
    JsonArray* pairs = json_node_get_array(node);
    for (guint i = 0; i < json_array_get_length(pairs); ++i) {
        JsonNode* pairNode = json_array_get_element(pairs, i);
        // Every entry must be a pair of strings; one bad entry fails the whole list. Pairs read
        // before it stay in values, but the report that holds them is then discarded.
        if (!JSON_NODE_HOLDS_ARRAY(pairNode) || json_array_get_length(json_node_get_array(pairNode)) != 2)
            return false;
        JsonArray* pair = json_node_get_array(pairNode);
        std::string first, second;
        if (!ReadString(json_array_get_element(pair, 0), first) || !ReadString(json_array_get_element(pair, 1), second))
            return false;
        values.emplace_back(std::move(first), std::move(second));
    }
    return true;
}

// "fit": object-fit's computed value; "pos": [x %, x px, y %, y px] of
// object-position; "box": [left, top, width, height] of the content box in
// the element. All optional: contain, centred, the whole element.
bool ReadVideoBox(JsonObject* media, VideoBox& box)
{
    // A "fit" that is present but not a string fails the report; an absent one leaves box.fit as
    // it was.
    if (JsonNode* fit = json_object_get_member(media, "fit")) {
        std::string name;
        if (!ReadString(fit, name))
            return false;
        box.fit = ObjectFitNamed(name.c_str());
    }
    if (JsonNode* content = json_object_get_member(media, "box")) {
        // Exactly four numbers, each from 0 to kCoordinateLimit; three or five entries fail.
        if (!JSON_NODE_HOLDS_ARRAY(content) || json_array_get_length(json_node_get_array(content)) != 4)
            return false;
        JsonArray* sides = json_node_get_array(content);
        if (!ReadNumber(json_array_get_element(sides, 0), 0, kCoordinateLimit, box.content.left) ||
            !ReadNumber(json_array_get_element(sides, 1), 0, kCoordinateLimit, box.content.top) ||
            !ReadNumber(json_array_get_element(sides, 2), 0, kCoordinateLimit, box.content.width) ||
            !ReadNumber(json_array_get_element(sides, 3), 0, kCoordinateLimit, box.content.height))
            return false;
    }
    // An absent "pos" keeps the box's default position.
    JsonNode* node = json_object_get_member(media, "pos");
    if (!node)
        return true;
    if (!JSON_NODE_HOLDS_ARRAY(node) || json_array_get_length(json_node_get_array(node)) != 4)
        return false;
    JsonArray* position = json_node_get_array(node);
    // Percentages may be far beyond 100 within ±1e6; pixel offsets get the same ±2^24 bound as
    // coordinates.
    return ReadNumber(json_array_get_element(position, 0), -1e6, 1e6, box.x.percent) &&
           ReadNumber(json_array_get_element(position, 1), -kCoordinateLimit, kCoordinateLimit, box.x.pixels) &&
           ReadNumber(json_array_get_element(position, 2), -1e6, 1e6, box.y.percent) &&
           ReadNumber(json_array_get_element(position, 3), -kCoordinateLimit, kCoordinateLimit, box.y.pixels);
}

// {"src", "w", "h", "fit", "pos", "box"}, optional.
bool ReadMedia(JsonObject* object, ElementDescription& element)
{
    JsonNode* node = json_object_get_member(object, "media");
    // Media is optional, but when present "src", "w" and "h" are all required.
    if (!node)
        return true;
    if (!JSON_NODE_HOLDS_OBJECT(node))
        return false;
    JsonObject* media = json_node_get_object(node);
    return ReadString(json_object_get_member(media, "src"), element.mediaSource) &&
           ReadInt(media, "w", 0, kCoordinateLimit, element.mediaWidth) &&
           ReadInt(media, "h", 0, kCoordinateLimit, element.mediaHeight) && ReadVideoBox(media, element.videoBox);
}

bool ReadDescription(JsonNode* node, ElementDescription& element)
{
    if (!JSON_NODE_HOLDS_OBJECT(node))
        return false;
    JsonObject* object = json_node_get_object(node);
    // "visible" must be a JSON boolean: 1 or "true" fails the element.
    JsonNode* visible = json_object_get_member(object, "visible");
    // Ids start at 1; z may be any 32-bit int, negative included.
    if (!ReadInt(object, "id", 1, INT32_MAX, element.id) || !ReadString(json_object_get_member(object, "tag"), element.tag) ||
        !IsKnownTag(element.tag.c_str()) || !ReadInt(object, "x", -kCoordinateLimit, kCoordinateLimit, element.x) ||
        !ReadInt(object, "y", -kCoordinateLimit, kCoordinateLimit, element.y) ||
        !ReadInt(object, "w", 0, kCoordinateLimit, element.width) ||
        !ReadInt(object, "h", 0, kCoordinateLimit, element.height) ||
        !ReadInt(object, "z", INT32_MIN, INT32_MAX, element.zIndex) || !visible || !JSON_NODE_HOLDS_VALUE(visible) ||
        json_node_get_value_type(visible) != G_TYPE_BOOLEAN || !ReadNamedValues(object, "attributes", element.attributes) ||
        !ReadNamedValues(object, "children", element.children) || !ReadMedia(object, element))
        return false;
    // Read only after every other field has passed.
    element.visible = json_node_get_boolean(visible);
    return true;
}

bool ReadReport(JsonNode* root, ElementReport& report)
{
    if (!JSON_NODE_HOLDS_OBJECT(root))
        return false;
    JsonObject* object = json_node_get_object(root);
    // Every report must name a non-empty frame.
    if (!ReadString(json_object_get_member(object, "frame"), report.frame) || report.frame.empty())
        return false;
    if (JsonNode* gone = json_object_get_member(object, "gone")) {
        // A report carrying "gone" is only a frame-removal notice: "gone": true succeeds without
        // reading changed or removed, and any other value fails the whole report.
        report.frameGone = JSON_NODE_HOLDS_VALUE(gone) && json_node_get_value_type(gone) == G_TYPE_BOOLEAN &&
                           json_node_get_boolean(gone);
        return report.frameGone;
    }
    JsonNode* changed = json_object_get_member(object, "changed");
    JsonNode* removed = json_object_get_member(object, "removed");
    // Both arrays are required, even when empty.
    if (!changed || !JSON_NODE_HOLDS_ARRAY(changed) || !removed || !JSON_NODE_HOLDS_ARRAY(removed))
        return false;
    JsonArray* changes = json_node_get_array(changed);
    for (guint i = 0; i < json_array_get_length(changes); ++i) {
        ElementDescription element;
        if (!ReadDescription(json_array_get_element(changes, i), element))
            return false;
        report.changed.push_back(std::move(element));
    }
    JsonArray* removals = json_node_get_array(removed);
    for (guint i = 0; i < json_array_get_length(removals); ++i) {
        JsonNode* id = json_array_get_element(removals, i);
        // Only integer tokens pass: 3 is accepted, but 3.0 parses as a double and is refused,
        // unlike ReadInt. Values outside 1..INT32_MAX are refused before the cast.
        if (!JSON_NODE_HOLDS_VALUE(id) || json_node_get_value_type(id) != G_TYPE_INT64 ||
            json_node_get_int(id) < 1 || json_node_get_int(id) > INT32_MAX)
            return false;
        report.removed.push_back(static_cast<int>(json_node_get_int(id)));
    }
    return true;
}

} // namespace

std::optional<ElementReport> ParseElementReport(const std::string& text)
{
    // The depth check runs first, so deeply nested text never reaches json-glib's recursive
    // parser.
    if (!IsShallowPlainJson(text))
        return std::nullopt;
    JsonParser* parser = json_parser_new();
    ElementReport report;
    const bool parsed = json_parser_load_from_data(parser, text.data(), static_cast<gssize>(text.size()), nullptr) &&
                        ReadReport(json_parser_get_root(parser), report);
    // ReadReport copied every string and number out of the tree, so the parser can be released
    // before the result is used.
    g_object_unref(parser);
    if (!parsed)
        return std::nullopt;
    // Any failure returns nullopt above, so a partly filled report is never returned.
    return report;
}

} // namespace Impl
} // namespace OSGK
