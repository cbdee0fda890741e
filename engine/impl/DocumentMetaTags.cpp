// SPDX-License-Identifier: LGPL-2.1-or-later
#include "DocumentMetaTags.h"

namespace OSGK {
namespace Impl {

namespace {

constexpr const char* kChannel = "osgkMetaTags";
constexpr const char* kWorld = "osgk-meta";
// A document with more METAs than this sends none, and is asked instead.
constexpr int kMostMetas = 256;

// Sends the top document's address and its [name in ASCII lower case,
// content] pairs, in document order, at the load event and after every
// change that reaches a META; null pairs when there are more than the limit.
// The page's own load listeners run after this one: a META they add is sent
// by the observer before the engine reports the load.
std::string ReporterSource()
{
    return R"((function () {
  "use strict";
  var channel = window.webkit && window.webkit.messageHandlers && window.webkit.messageHandlers.osgkMetaTags;
  if (!channel)
    return;
  function low(text) { return text.replace(/[A-Z]/g, function (c) { return c.toLowerCase(); }); }
  function send() {
    var metas = document.getElementsByTagName("meta");
    if (metas.length > )" + std::to_string(kMostMetas) + R"() {
      channel.postMessage([document.URL, null]);
      return;
    }
    var pairs = [];
    for (var i = 0; i < metas.length; i++) {
      var name = metas[i].getAttribute("name");
      if (name === null)
        continue;
      var content = metas[i].getAttribute("content");
      pairs.push([low(name), content === null ? "" : content]);
    }
    channel.postMessage([document.URL, pairs]);
  }
  function isOrHoldsMeta(node) {
    return node.nodeType === 1 && (node.localName === "meta" || node.getElementsByTagName("meta").length > 0);
  }
  function reachesMeta(record) {
    if (record.type === "attributes")
      return record.target.localName === "meta";
    return Array.prototype.some.call(record.addedNodes, isOrHoldsMeta) ||
           Array.prototype.some.call(record.removedNodes, isOrHoldsMeta);
  }
  window.addEventListener("load", function () {
    send();
    new MutationObserver(function (records) {
      if (records.some(reachesMeta))
        send();
    }).observe(document, {childList: true, subtree: true, attributes: true, attributeFilter: ["name", "content"]});
  });
})();)";
}

std::string LowerAscii(std::string text)
{
    for (char& c : text)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return text;
}

std::optional<std::string> StringAt(JSCValue* array, unsigned index)
{
    JSCValue* item = jsc_value_object_get_property_at_index(array, index);
    std::optional<std::string> text;
    if (jsc_value_is_string(item)) {
        gchar* chars = jsc_value_to_string(item);
        text = chars ? chars : "";
        g_free(chars);
    }
    g_object_unref(item);
    return text;
}

int LengthOf(JSCValue* array)
{
    JSCValue* length = jsc_value_object_get_property(array, "length");
    const int count = jsc_value_is_number(length) ? jsc_value_to_int32(length) : -1;
    g_object_unref(length);
    return count;
}

std::optional<std::vector<std::pair<std::string, std::string>>> ReadPairs(JSCValue* pairs)
{
    if (!jsc_value_is_array(pairs))
        return std::nullopt;
    const int count = LengthOf(pairs);
    if (count < 0 || count > kMostMetas)
        return std::nullopt;
    std::vector<std::pair<std::string, std::string>> read;
    for (int i = 0; i < count; ++i) {
        JSCValue* pair = jsc_value_object_get_property_at_index(pairs, i);
        std::optional<std::string> name, content;
        if (jsc_value_is_array(pair) && LengthOf(pair) == 2) {
            name = StringAt(pair, 0);
            content = StringAt(pair, 1);
        }
        g_object_unref(pair);
        if (!name || !content)
            return std::nullopt;
        read.emplace_back(std::move(*name), std::move(*content));
    }
    return read;
}

} // namespace

DocumentMetaTags::DocumentMetaTags(WebKitWebView* view) : view(view)
{
    WebKitUserContentManager* content = webkit_web_view_get_user_content_manager(view);
    WebKitUserScript* script =
        webkit_user_script_new_for_world(ReporterSource().c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                         WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, kWorld, nullptr, nullptr);
    webkit_user_content_manager_add_script(content, script);
    webkit_user_script_unref(script);
    webkit_user_content_manager_register_script_message_handler_in_world(content, kChannel, kWorld);
    const std::string signal = std::string("script-message-received::") + kChannel;
    g_signal_connect(content, signal.c_str(), G_CALLBACK(Received), this);
    g_signal_connect(view, "load-changed", G_CALLBACK(LoadChanged), this);
    g_signal_connect(view, "web-process-terminated", G_CALLBACK(ProcessEnded), this);
}

DocumentMetaTags::~DocumentMetaTags()
{
    WebKitUserContentManager* content = webkit_web_view_get_user_content_manager(view);
    g_signal_handlers_disconnect_by_data(content, this);
    g_signal_handlers_disconnect_by_data(view, this);
    webkit_user_content_manager_unregister_script_message_handler_in_world(content, kChannel, kWorld);
}

std::optional<std::string> DocumentMetaTags::Find(const std::string& name) const
{
    mainThread.Check();
    if (!known)
        return std::nullopt;
    const std::string wanted = LowerAscii(name);
    for (const auto& [metaName, content] : *known)
        if (metaName == wanted)
            return content;
    return std::string();
}

// Anything but the view's own address and a list of [text, text] pairs
// within the limit leaves the document's METAs unknown: a message of a
// document the view has left is not taken for the new one's.
void DocumentMetaTags::Received(WebKitUserContentManager*, WebKitJavascriptResult* result, gpointer data)
{
    auto* self = static_cast<DocumentMetaTags*>(data);
    self->known.reset();
    JSCValue* message = webkit_javascript_result_get_js_value(result);
    if (!jsc_value_is_array(message) || LengthOf(message) != 2)
        return;
    const char* address = webkit_web_view_get_uri(self->view);
    if (!address || StringAt(message, 0) != std::string(address))
        return;
    JSCValue* pairs = jsc_value_object_get_property_at_index(message, 1);
    self->known = ReadPairs(pairs);
    g_object_unref(pairs);
}

void DocumentMetaTags::LoadChanged(WebKitWebView*, WebKitLoadEvent event, gpointer data)
{
    if (event == WEBKIT_LOAD_STARTED || event == WEBKIT_LOAD_COMMITTED)
        static_cast<DocumentMetaTags*>(data)->known.reset();
}

void DocumentMetaTags::ProcessEnded(WebKitWebView*, WebKitWebProcessTerminationReason, gpointer data)
{
    static_cast<DocumentMetaTags*>(data)->known.reset();
}

} // namespace Impl
} // namespace OSGK
