// SPDX-License-Identifier: LGPL-2.1-or-later
// Element reports come from the page's side: only well-formed ones count.

#include "ElementReport.h"

#include <glib.h>
#include <gtest/gtest.h>

using OSGK::Impl::ElementReport;
using OSGK::Impl::ParseElementReport;

namespace {

// A changed element with every field set, including a negative x and z, two attribute pairs and
// one child pair; the drop cases below edit copies of this text one member at a time, so each
// dropped case differs from a taken report by that member alone.
const char* kElement =
    R"({"id":7,"tag":"OBJECT","x":-5,"y":30,"w":640,"h":360,"visible":true,"z":-2,)"
    R"("attributes":[["data","m.swf"],["id","movie"]],"children":[["SRC","p.swf"]]})";

// Wraps one element in a report for frame "f1" whose removed list is [3, 4], so a test varies only
// the element it passes in.
std::string Report(const std::string& element)
{
    return R"({"frame":"f1","changed":[)" + element + R"(],"removed":[3,4]})";
}

TEST(ElementReport, AWellFormedReportIsTakenWhole)
{
    const std::optional<ElementReport> report = ParseElementReport(Report(kElement));
    ASSERT_TRUE(report);
    EXPECT_EQ(report->frame, "f1");
    EXPECT_FALSE(report->frameGone);
    EXPECT_EQ(report->removed, (std::vector<int>{3, 4}));
    ASSERT_EQ(report->changed.size(), 1u);
    const auto& element = report->changed[0];
    EXPECT_EQ(element.id, 7);
    EXPECT_EQ(element.tag, "OBJECT");
    EXPECT_EQ(element.x, -5);
    EXPECT_EQ(element.y, 30);
    EXPECT_EQ(element.width, 640);
    EXPECT_EQ(element.height, 360);
    EXPECT_TRUE(element.visible);
    EXPECT_EQ(element.zIndex, -2);
    // NamedValues is compared pair by pair, so the pairs must come out in the order and letter
    // case they were sent in.
    EXPECT_EQ(element.attributes, (OSGK::Impl::NamedValues{{"data", "m.swf"}, {"id", "movie"}}));
    EXPECT_EQ(element.children, (OSGK::Impl::NamedValues{{"SRC", "p.swf"}}));
    EXPECT_EQ(element.mediaSource, "") << "no media member: nothing known of a media";

    // A VIDEO with a media member but no fit, position or box: the source and the media's own size
    // are taken, and the box falls back to defaults.
    const std::optional<ElementReport> video =
        ParseElementReport(Report(R"({"id":2,"tag":"VIDEO","x":0,"y":0,"w":64,"h":36,"visible":true,"z":0,)"
                                  R"("attributes":[],"children":[],"media":{"src":"http://a/v.webm","w":640,"h":360}})"));
    ASSERT_TRUE(video);
    EXPECT_EQ(video->changed.at(0).mediaSource, "http://a/v.webm");
    EXPECT_EQ(video->changed.at(0).mediaWidth, 640);
    EXPECT_EQ(video->changed.at(0).mediaHeight, 360);
    EXPECT_EQ(video->changed.at(0).videoBox.fit, OSGK::Impl::ObjectFit::Contain) << "no fit: contain, centred";
    // Centred shows as a horizontal position of 50 percent; only x is checked here.
    EXPECT_EQ(video->changed.at(0).videoBox.x.percent, 50);

    // Fit, position and content box all given: pos is read as [x percent, x pixels, y percent, y
    // pixels] and box as [left, top, width, height], as the checks below show, and fractions such
    // as 12.5 and 20.5 are kept, unlike an element's place, which must be whole.
    const std::optional<ElementReport> fitted = ParseElementReport(
        Report(R"({"id":2,"tag":"VIDEO","x":0,"y":0,"w":64,"h":36,"visible":true,"z":0,"attributes":[],"children":[],)"
               R"("media":{"src":"v","w":640,"h":360,"fit":"cover","pos":[100,-30,0,12.5],"box":[8,20.5,600,300]}})"));
    ASSERT_TRUE(fitted);
    const OSGK::Impl::VideoBox& box = fitted->changed.at(0).videoBox;
    EXPECT_EQ(box.fit, OSGK::Impl::ObjectFit::Cover);
    EXPECT_EQ(box.x.percent, 100);
    EXPECT_EQ(box.x.pixels, -30);
    EXPECT_EQ(box.y.percent, 0);
    EXPECT_EQ(box.y.pixels, 12.5);
    EXPECT_EQ(box.content.left, 8);
    EXPECT_EQ(box.content.top, 20.5);
    EXPECT_EQ(box.content.width, 600);
    EXPECT_EQ(box.content.height, 300);

    // With gone set to true, neither changed nor removed is needed; without it, a report that has
    // no removed list is dropped, as a case below shows.
    const std::optional<ElementReport> gone = ParseElementReport(R"({"frame":"f1","gone":true})");
    ASSERT_TRUE(gone);
    EXPECT_TRUE(gone->frameGone);

    // 31 opening brackets inside the top object make 32 levels, and the string in the middle holds
    // brackets, quotes and slashes that must not count as nesting; the "33 deep" case below adds
    // one level and is dropped, so 32 is the deepest nesting taken.
    const std::string deepest = std::string(31, '[') + "\"]}'/\\\"\"" + std::string(31, ']');
    EXPECT_TRUE(ParseElementReport(R"({"frame":"f","changed":[],"removed":[],"x":)" + deepest + "}"))
        << "32 deep, brackets, quotes and slashes inside a string";
}

// json-glib turns a malformed or lone-surrogate escape into bytes that are
// not UTF-8; the report keeps its texts valid.
TEST(ElementReport, TextsAreValidUtf8WhateverTheEscapes)
{
    const std::optional<ElementReport> report = ParseElementReport(
        Report(R"({"id":1,"tag":"EMBED","x":0,"y":0,"w":1,"h":1,"visible":true,"z":0,)"
               R"("attributes":[["src","a\u00e)" "\xc6\xa3" R"(b"],["title","\ud800c"]],"children":[]})"));
    ASSERT_TRUE(report);
    // Both attributes are checked, so each faulty escape must be replaced on its own, not just the
    // first one met.
    for (const auto& attribute : report->changed.at(0).attributes) {
        EXPECT_TRUE(g_utf8_validate(attribute.second.data(), attribute.second.size(), nullptr)) << attribute.first;
        EXPECT_NE(attribute.second.find("\xef\xbf\xbd"), std::string::npos) << attribute.first << ": U+FFFD";
    }
}

TEST(ElementReport, AnythingElseIsDropped)
{
    const std::string element = kElement;
    // Replaces the first occurrence of from in the element text; if from is absent, find gives
    // npos and replace throws, so every from must appear in kElement exactly as written.
    auto with = [&](const std::string& from, const std::string& to) {
        std::string changed = element;
        changed.replace(changed.find(from), from.size(), to);
        return Report(changed);
    };
    // Each case is a whole report text that fails for the one reason in why: for example,
    // 4294967297 is 2^32 + 1, "children missing" shows that children is required while media is
    // optional, and the NUL case builds its text with an explicit length of 9 so the NUL byte
    // stays inside the string.
    const struct {
        const char* why;
        std::string text;
    } cases[] = {
        {"not JSON", "{\"frame\":"},
        {"not an object", "[1,2]"},
        {"no frame", R"({"changed":[],"removed":[]})"},
        {"an empty frame", R"({"frame":"","changed":[],"removed":[]})"},
        {"a frame that is not text", R"({"frame":5,"changed":[],"removed":[]})"},
        {"no removed list", R"({"frame":"f","changed":[]})"},
        {"gone that is not true", R"({"frame":"f","gone":1})"},
        {"an id below 1", R"({"frame":"f","changed":[],"removed":[0]})"},
        {"an id past 32 bits", R"({"frame":"f","changed":[],"removed":[4294967297]})"},
        {"an unknown tag", with("\"OBJECT\"", "\"SCRIPT\"")},
        {"a lower-case tag", with("\"OBJECT\"", "\"object\"")},
        {"a fractional place", with("\"x\":-5", "\"x\":-5.5")},
        {"a place beyond any page", with("\"y\":30", "\"y\":1e12")},
        {"a negative width", with("\"w\":640", "\"w\":-1")},
        {"a height that is text", with("\"h\":360", "\"h\":\"360\"")},
        {"a visibility that is not a boolean", with("\"visible\":true", "\"visible\":1")},
        {"an attribute that is not a pair", with("[\"data\",\"m.swf\"]", "[\"data\"]")},
        {"an attribute value that is not text", with("[\"data\",\"m.swf\"]", "[\"data\",3]")},
        {"a media that is not an object", with("\"z\":-2,", "\"z\":-2,\"media\":\"v.webm\",")},
        {"a media size that is negative", with("\"z\":-2,", "\"z\":-2,\"media\":{\"src\":\"v\",\"w\":-1,\"h\":1},")},
        {"a fit that is not text", with("\"z\":-2,", "\"z\":-2,\"media\":{\"src\":\"v\",\"w\":1,\"h\":1,\"fit\":1},")},
        {"a position of three numbers",
         with("\"z\":-2,", "\"z\":-2,\"media\":{\"src\":\"v\",\"w\":1,\"h\":1,\"pos\":[1,2,3]},")},
        {"a content box of three numbers",
         with("\"z\":-2,", "\"z\":-2,\"media\":{\"src\":\"v\",\"w\":1,\"h\":1,\"box\":[1,2,3]},")},
        {"a content box before the element",
         with("\"z\":-2,", "\"z\":-2,\"media\":{\"src\":\"v\",\"w\":1,\"h\":1,\"box\":[-1,2,3,4]},")},
        {"a position beyond any page",
         with("\"z\":-2,", "\"z\":-2,\"media\":{\"src\":\"v\",\"w\":1,\"h\":1,\"pos\":[1,1e12,3,4]},")},
        {"children missing", with(",\"children\":[[\"SRC\",\"p.swf\"]]", "")},
        {"a member nested a million deep",
         R"({"frame":"f","changed":[],"removed":[],"x":)" + std::string(1000000, '[') + std::string(1000000, ']') + "}"},
        {"a member nested 33 deep", R"({"frame":"f","changed":[],"removed":[],"x":)" + std::string(32, '[') +
                                        std::string(32, ']') + "}"},
        {"a single-quoted string", with("\"m.swf\"", "'m.swf'")},
        {"a comment", with("\"visible\":true", "\"visible\":/* */true")},
        {"a NUL byte", with("\"w\":640", std::string("\"w\":640\0", 9))},
    };
    // Every case must give an empty optional; the reason is printed on failure, which tells the
    // malformed forms apart inside a single test.
    for (const auto& c : cases)
        EXPECT_FALSE(ParseElementReport(c.text)) << c.why;
}

} // namespace
