// SPDX-License-Identifier: LGPL-2.1-or-later
#pragma once

// Test-side helpers for pipelines with kestusrc: the plugin of this build
// loaded into the registry, a pipeline from a launch line whose bus
// messages are kept, and the threads of the test process by name.

#include <gst/app/gstappsink.h>
#include <gst/gst.h>

#include <gtest/gtest.h>

#include <chrono>
#include <dirent.h>
#include <fstream>
#include <functional>
#include <pthread.h>
#include <string>
#include <thread>
#include <vector>

namespace gst_harness {

using Clock = std::chrono::steady_clock;

// Loads the plugin of this build once; false with a test failure when it
// cannot be loaded.
inline bool LoadPlugin()
{
    static bool loaded = [] {
        gst_init(nullptr, nullptr);
        GError* error = nullptr;
        GstPlugin* plugin = gst_plugin_load_file(KESTU_GST_PLUGIN_FILE, &error);
        if (!plugin) {
            ADD_FAILURE() << "cannot load " << KESTU_GST_PLUGIN_FILE << ": " << (error ? error->message : "?");
            g_clear_error(&error);
            return false;
        }
        gst_object_unref(plugin);
        return true;
    }();
    return loaded;
}

// The command name of every thread of this process.
inline std::vector<std::string> ThreadNames()
{
    std::vector<std::string> names;
    DIR* tasks = opendir("/proc/self/task");
    if (!tasks)
        return names;
    while (const dirent* entry = readdir(tasks)) {
        if (entry->d_name[0] == '.')
            continue;
        std::ifstream in(std::string("/proc/self/task/") + entry->d_name + "/comm");
        std::string name;
        std::getline(in, name);
        names.push_back(name);
    }
    closedir(tasks);
    return names;
}

inline int ThreadsNamed(const std::string& name)
{
    int count = 0;
    for (const std::string& each : ThreadNames())
        count += each == name;
    return count;
}

// The test's thread name: threads started from it (the client's event
// thread, made in the open on the state-change thread) inherit it, so that
// the test can count them.
constexpr const char* kTestThreadName = "kestu-gst-test";

inline bool WaitUntil(const std::function<bool()>& condition, std::chrono::milliseconds patience)
{
    const auto deadline = Clock::now() + patience;
    while (!condition()) {
        if (Clock::now() >= deadline)
            return condition();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

// A pipeline from a gst-launch line; every bus message is kept.
class Pipeline {
public:
    explicit Pipeline(const std::string& description)
    {
        GError* error = nullptr;
        pipeline = gst_parse_launch(description.c_str(), &error);
        if (!pipeline)
            ADD_FAILURE() << "cannot make \"" << description << "\": " << (error ? error->message : "?");
        g_clear_error(&error);
    }
    // Takes a pipeline made in code (playbin).
    explicit Pipeline(GstElement* made) : pipeline(made) {}
    ~Pipeline()
    {
        if (!pipeline)
            return;
        gst_element_set_state(pipeline, GST_STATE_NULL);
        for (GstMessage* message : messages)
            gst_message_unref(message);
        gst_object_unref(pipeline);
    }
    Pipeline(const Pipeline&) = delete;
    Pipeline& operator=(const Pipeline&) = delete;

    bool Made() const { return pipeline != nullptr; }
    GstElement* Get() const { return pipeline; }
    // An element by name; the pipeline keeps it.
    GstElement* Element(const char* name) const
    {
        GstElement* element = gst_bin_get_by_name(GST_BIN(pipeline), name);
        if (element)
            gst_object_unref(element);
        return element;
    }

    // Sets the state and waits (20 s at most) for the change to complete;
    // the change's result (NO_PREROLL for a live pipeline going to PAUSED,
    // ASYNC while a live sink waits for its first buffer).
    GstStateChangeReturn SetState(GstState state)
    {
        GstStateChangeReturn result = gst_element_set_state(pipeline, state);
        if (result == GST_STATE_CHANGE_ASYNC)
            result = gst_element_get_state(pipeline, nullptr, nullptr, 20 * GST_SECOND);
        return result;
    }

    // Waits for a message the predicate accepts among those of the given
    // types (kept messages first); the message, owned by the pipeline, or
    // null after the patience.
    GstMessage* WaitFor(GstMessageType types, const std::function<bool(GstMessage*)>& accept,
                        std::chrono::milliseconds patience)
    {
        for (GstMessage* message : messages)
            if ((GST_MESSAGE_TYPE(message) & types) && accept(message))
                return message;
        GstBus* bus = gst_element_get_bus(pipeline);
        const auto deadline = Clock::now() + patience;
        GstMessage* found = nullptr;
        // The messages already posted are read even with no patience.
        while (!found) {
            const auto left = std::chrono::duration_cast<std::chrono::nanoseconds>(deadline - Clock::now());
            GstMessage* message = gst_bus_timed_pop(bus, static_cast<GstClockTime>(std::max<int64_t>(left.count(), 0)));
            if (!message)
                break;
            messages.push_back(message);
            if ((GST_MESSAGE_TYPE(message) & types) && accept(message))
                found = message;
        }
        gst_object_unref(bus);
        return found;
    }

    GstMessage* WaitFor(GstMessageType types, std::chrono::milliseconds patience)
    {
        return WaitFor(types, [](GstMessage*) { return true; }, patience);
    }

    // A kestu-status message whose "event" is event.
    const GstStructure* WaitForStatus(const std::string& event, std::chrono::milliseconds patience)
    {
        GstMessage* message = WaitFor(
            GST_MESSAGE_ELEMENT,
            [&](GstMessage* m) {
                const GstStructure* s = gst_message_get_structure(m);
                return s && gst_structure_has_name(s, "kestu-status") &&
                       g_strcmp0(gst_structure_get_string(s, "event"), event.c_str()) == 0;
            },
            patience);
        return message ? gst_message_get_structure(message) : nullptr;
    }

    // The text of the first error message (its message and debug text).
    std::string FirstError(std::chrono::milliseconds patience)
    {
        GstMessage* message = WaitFor(GST_MESSAGE_ERROR, patience);
        if (!message)
            return std::string();
        GError* error = nullptr;
        gchar* debug = nullptr;
        gst_message_parse_error(message, &error, &debug);
        std::string text = std::string(error ? error->message : "") + " | " + (debug ? debug : "");
        g_clear_error(&error);
        g_free(debug);
        return text;
    }

private:
    GstElement* pipeline = nullptr;
    std::vector<GstMessage*> messages;
};

// The size in a sample's caps.
inline bool SampleSize(GstSample* sample, int* width, int* height)
{
    const GstStructure* s = gst_caps_get_structure(gst_sample_get_caps(sample), 0);
    return gst_structure_get_int(s, "width", width) && gst_structure_get_int(s, "height", height);
}

} // namespace gst_harness
