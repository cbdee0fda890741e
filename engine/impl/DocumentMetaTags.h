// SPDX-License-Identifier: LGPL-2.1-or-later
#pragma once

#include "ThreadAffinity.h"

#include <webkit2/webkit2.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace OSGK {
namespace Impl {

// The name and content of every META element of a page's top document, as
// the document has them from its load event on: a script of the engine's
// own sends them at the load event, before the engine reports the load, and
// again after every change of a META, so that a META asked for once the
// document has loaded is answered without a call into the page's web
// process, which is then busy starting the page's media. Before the load
// event, after the document goes and for a document with more METAs than
// are sent, nothing is known and the caller asks the page.
// Thread: the engine's main thread, where the view's signals come.
class DocumentMetaTags {
public:
    explicit DocumentMetaTags(WebKitWebView* view);
    ~DocumentMetaTags();
    DocumentMetaTags(const DocumentMetaTags&) = delete;
    DocumentMetaTags& operator=(const DocumentMetaTags&) = delete;

    // The content of the first META whose name matches `name` without
    // regard to ASCII case; "" when that META has no content or no META
    // matches; nothing while the document's METAs are not known.
    std::optional<std::string> Find(const std::string& name) const;

private:
    using NamedContents = std::vector<std::pair<std::string, std::string>>;

    static void Received(WebKitUserContentManager* content, WebKitJavascriptResult* result, gpointer self);
    static void LoadChanged(WebKitWebView* view, WebKitLoadEvent event, gpointer self);
    static void ProcessEnded(WebKitWebView* view, WebKitWebProcessTerminationReason reason, gpointer self);

    WebKitWebView* view;
    std::optional<NamedContents> known;
    const ThreadAffinity mainThread;
};

} // namespace Impl
} // namespace OSGK
