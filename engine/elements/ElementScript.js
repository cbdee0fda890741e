// The element reporter: injected at document start into every frame of
// every page, in a script world of its own. It reports the frame's VIDEO,
// EMBED, OBJECT and IFRAME elements to the player on the "osgkElements"
// message channel whenever they appear, change or go (the message format is
// described in ElementScript.h), and answers the player's focus and resize
// calls through window.__osgkElements.
(function () {
  "use strict";
  if (window.__osgkElements)
    return;
  var channel = window.webkit && window.webkit.messageHandlers && window.webkit.messageHandlers.osgkElements;
  if (!channel)
    return;
  var frame = Math.random().toString(36).slice(2) + Date.now().toString(36);
  var selector = "video,embed,object,iframe";
  var ids = new WeakMap();
  var nextId = 1;
  var known = new Map();
  var scheduled = false;

  function post(message) {
    message.frame = frame;
    channel.postMessage(JSON.stringify(message));
  }

  function schedule() {
    if (scheduled)
      return;
    scheduled = true;
    window.requestAnimationFrame(report);
  }

  // Where this frame's viewport lies in the top page; null when a frame on
  // the way up belongs to another origin.
  function frameOffset() {
    var x = 0, y = 0;
    for (var w = window; w !== w.top; w = w.parent) {
      var holder;
      try {
        holder = w.frameElement;
      } catch (error) {
        return null;
      }
      if (!holder)
        return null;
      var box = holder.getBoundingClientRect();
      var style = w.parent.getComputedStyle(holder);
      x += box.left + holder.clientLeft + (parseFloat(style.paddingLeft) || 0);
      y += box.top + holder.clientTop + (parseFloat(style.paddingTop) || 0);
    }
    return {x: x, y: y};
  }

  // The element's own z-index, or the nearest ancestor's that is not auto.
  function zIndex(element) {
    for (var e = element; e && e.nodeType === 1; e = e.parentElement) {
      var z = getComputedStyle(e).zIndex;
      if (z !== "auto")
        return parseInt(z, 10) || 0;
    }
    return 0;
  }

  function isVisible(element, box) {
    if (!element.isConnected || box.width <= 0 || box.height <= 0)
      return false;
    var style = getComputedStyle(element);
    if (style.display === "none" || style.visibility !== "visible")
      return false;
    if (element.checkVisibility)
      return element.checkVisibility({checkOpacity: true, checkVisibilityCSS: true});
    return true;
  }

  function childValues(element, tag) {
    var values = [];
    for (var child = element.firstElementChild; child; child = child.nextElementSibling) {
      var name = child.tagName.toUpperCase();
      if (tag === "OBJECT" && name === "PARAM")
        values.push([child.getAttribute("name") || "", child.getAttribute("value") || ""]);
      if (tag === "VIDEO" && name === "SOURCE") {
        if (child.hasAttribute("src"))
          values.push(["src", child.getAttribute("src")]);
        if (child.hasAttribute("type"))
          values.push(["type", child.getAttribute("type")]);
      }
    }
    return values;
  }

  function describe(element, id, offset) {
    var box = element.getBoundingClientRect();
    var tag = element.tagName.toUpperCase();
    var attributes = [];
    for (var i = 0; i < element.attributes.length; i++)
      attributes.push([element.attributes[i].name, element.attributes[i].value]);
    return {
      id: id,
      tag: tag,
      x: Math.round(box.left + offset.x),
      y: Math.round(box.top + offset.y),
      w: Math.round(box.width),
      h: Math.round(box.height),
      visible: isVisible(element, box),
      z: zIndex(element),
      attributes: attributes,
      children: childValues(element, tag)
    };
  }

  // Same-origin frames inside this one place their elements from this
  // frame's layout: they are told when it changed.
  function tellFrames() {
    for (var i = 0; i < window.frames.length; i++) {
      try {
        window.frames[i].dispatchEvent(new Event("osgk-relayout"));
      } catch (error) {
      }
    }
  }

  function report() {
    scheduled = false;
    var offset = frameOffset();
    if (!offset)
      return;
    var changed = [];
    var seen = new Set();
    document.querySelectorAll(selector).forEach(function (element) {
      var id = ids.get(element);
      if (!id) {
        id = nextId++;
        ids.set(element, id);
        resizes.observe(element);
      }
      seen.add(id);
      var description = describe(element, id, offset);
      var text = JSON.stringify(description);
      var old = known.get(id);
      if (!old || old.text !== text)
        changed.push(description);
      known.set(id, {element: element, text: text});
    });
    var removed = [];
    known.forEach(function (entry, id) {
      if (!seen.has(id)) {
        removed.push(id);
        resizes.unobserve(entry.element);
        known.delete(id);
      }
    });
    if (changed.length || removed.length) {
      post({changed: changed, removed: removed});
      tellFrames();
    }
  }

  function find(id) {
    var entry = known.get(id);
    return entry ? entry.element : null;
  }

  // Calls work in the frame with the given token, searching this frame and
  // the same-origin frames inside it.
  function inFrame(token, work) {
    if (token === frame) {
      work();
      return true;
    }
    for (var i = 0; i < window.frames.length; i++) {
      try {
        var inner = window.frames[i].__osgkElements;
        if (inner && inner.inFrame(token, work))
          return true;
      } catch (error) {
      }
    }
    return false;
  }

  var resizes = new ResizeObserver(schedule);
  new MutationObserver(schedule).observe(document, {childList: true, subtree: true, attributes: true});
  window.addEventListener("resize", schedule);
  window.addEventListener("scroll", schedule, true);
  window.addEventListener("load", schedule);
  window.addEventListener("osgk-relayout", schedule);
  document.addEventListener("DOMContentLoaded", function () {
    resizes.observe(document.documentElement);
    schedule();
  });
  window.addEventListener("pagehide", function () {
    post({gone: true});
  });
  window.addEventListener("pageshow", function (event) {
    if (event.persisted) {
      known.clear();
      schedule();
    }
  });

  window.__osgkElements = {
    inFrame: function (token, work) { return inFrame(token, work); },
    // An element the page did not make focusable (a VIDEO without
    // controls) is made focusable by script alone, out of the tab order.
    focus: function (token, id, on) {
      inFrame(token, function () {
        var element = find(id);
        if (!element)
          return;
        if (!on) {
          element.blur();
          return;
        }
        element.focus();
        if (document.activeElement !== element && !element.hasAttribute("tabindex")) {
          element.setAttribute("tabindex", "-1");
          element.focus();
        }
      });
    },
    resize: function (token, id, width, height) {
      inFrame(token, function () {
        var element = find(id);
        if (element) {
          element.style.width = width + "px";
          element.style.height = height + "px";
        }
      });
    }
  };
  schedule();
})();
