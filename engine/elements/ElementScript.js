// SPDX-License-Identifier: LGPL-2.1-or-later
// The element reporter: injected at document start into every frame of
// every page, in a script world of its own. It reports the frame's VIDEO,
// EMBED, OBJECT and IFRAME elements, wherever they are in the frame's tree
// (inside open shadow roots too: a player written as a custom element keeps
// its VIDEO there), to the player on the "osgkElements"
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
  var reported = {VIDEO: true, EMBED: true, OBJECT: true, IFRAME: true};
  var ids = new WeakMap();
  var nextId = 1;
  var known = new Map();
  var scheduled = false;
  // What the next report must look at. A mutation that only changes text or
  // attributes away from the reported elements (a site's running clock) costs
  // a look at each element's rectangle, not a description of each: pages
  // that change often would otherwise make garbage for the engine to collect
  // at every change.
  var walkTree = true;        // elements may have come or gone
  var describeAll = true;     // any element's description may have changed
  var touched = [];           // nodes whose own change may reach an element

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

  function scheduleAll() {
    walkTree = true;
    describeAll = true;
    schedule();
  }

  function hasElement(nodes) {
    for (var i = 0; i < nodes.length; i++) {
      if (nodes[i].nodeType === 1)
        return true;
    }
    return false;
  }

  // Elements added or removed, and style sheets edited, may change any
  // element; other changes only the elements they reach (reaches).
  function noteMutations(records) {
    for (var i = 0; i < records.length && !describeAll; i++) {
      var record = records[i];
      var target = record.type === "characterData" ? record.target.parentNode : record.target;
      if (record.type === "childList" && (hasElement(record.addedNodes) || hasElement(record.removedNodes)))
        describeAll = walkTree = true;
      else if (target && (target.localName === "style" || target.localName === "link"))
        describeAll = true;
      else if (target)
        touched.push(target);
    }
    schedule();
  }

  // Whether a change of the node can change the element's description: the
  // node is the element, a child of it (its PARAM and SOURCE children), an
  // ancestor as rendered (visibility, stacking), or a sibling of one of
  // those (style rules that reach across siblings).
  function reaches(node, element) {
    if (node.parentNode === element)
      return true;
    for (var e = element; e; e = renderedParent(e)) {
      if (e === node || e.parentNode === node.parentNode)
        return true;
    }
    return false;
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

  // The parent in the tree as it is rendered: a slotted element's slot, a
  // shadow tree's host.
  function renderedParent(element) {
    if (element.assignedSlot)
      return element.assignedSlot;
    if (element.parentElement)
      return element.parentElement;
    var parent = element.parentNode;
    return parent && parent.host ? parent.host : null;
  }

  // The element's own z-index, or the nearest ancestor's that is not auto.
  function zIndex(element) {
    for (var e = element; e && e.nodeType === 1; e = renderedParent(e)) {
      var z = getComputedStyle(e).zIndex;
      if (z !== "auto")
        return parseInt(z, 10) || 0;
    }
    return 0;
  }

  // A VIDEO whose frames the player takes from the media pipeline is not
  // painted by the page: the user style sheet hides elements with this
  // attribute. Its visibility is still the page's own, measured without it.
  var unpainted = "data-kestu-unpainted";

  function isVisible(element, box) {
    if (!element.hasAttribute(unpainted))
      return isVisibleToThePage(element, box);
    element.removeAttribute(unpainted);
    var visible = isVisibleToThePage(element, box);
    element.setAttribute(unpainted, "");
    return visible;
  }

  function isVisibleToThePage(element, box) {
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
    for (var i = 0; i < element.attributes.length; i++) {
      if (element.attributes[i].name !== unpainted)
        attributes.push([element.attributes[i].name, element.attributes[i].value]);
    }
    var description = {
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
    if (tag === "VIDEO") {
      var style = getComputedStyle(element);
      var content = contentBox(element, style);
      description.media = {src: element.currentSrc || "", w: element.videoWidth || 0, h: element.videoHeight || 0,
                           fit: style.objectFit || "contain", pos: objectPosition(style.objectPosition || ""),
                           box: [content.left, content.top, content.width, content.height]};
    }
    return description;
  }

  // The content box (inside border and padding) in the element's box.
  function contentBox(element, style) {
    var left = parseFloat(style.paddingLeft) || 0, top = parseFloat(style.paddingTop) || 0;
    var right = parseFloat(style.paddingRight) || 0, bottom = parseFloat(style.paddingBottom) || 0;
    return {left: element.clientLeft + left, top: element.clientTop + top,
            width: Math.max(0, element.clientWidth - left - right), height: Math.max(0, element.clientHeight - top - bottom)};
  }

  // Where the VIDEO's frame lies in its content box, as object-fit and
  // object-position place it (VideoBox.cpp places it the same way); the
  // whole box while its size is not known.
  function frameRect(video, style, box) {
    var width = video.videoWidth, height = video.videoHeight;
    if (!width || !height || !box.width || !box.height || style.objectFit === "fill")
      return {x: 0, y: 0, w: box.width, h: box.height};
    var contain = Math.min(box.width / width, box.height / height);
    var scale = {cover: Math.max(box.width / width, box.height / height), none: 1,
                 "scale-down": Math.min(1, contain)}[style.objectFit] || contain;
    var position = objectPosition(style.objectPosition || "");
    var w = width * scale, h = height * scale;
    return {x: (box.width - w) * position[0] / 100 + position[1], y: (box.height - h) * position[2] / 100 + position[3],
            w: w, h: h};
  }

  // A corner's radii ("20px", "20px 10px", "10%") less the sides inside it.
  function innerRadius(value, width, height, horizontalInset, verticalInset) {
    var parts = value.split(" ");
    var radius = function (text, size) {
      var number = parseFloat(text) || 0;
      return /%$/.test(text) ? number * size / 100 : number;
    };
    var horizontal = radius(parts[0] || "0", width);
    var vertical = parts.length > 1 ? radius(parts[1], height) : radius(parts[0] || "0", height);
    return Math.max(0, horizontal - horizontalInset) + "px " + Math.max(0, vertical - verticalInset) + "px";
  }

  // object-position's computed value as [x %, x px, y %, y px]: two
  // positions ("50% 50%", "calc(100% - 30px) 10px") or keywords with
  // offsets ("right 10px bottom 20px"); centred when it cannot be read.
  function objectPosition(value) {
    var keywords = {left: ["x", 0], right: ["x", 100], top: ["y", 0], bottom: ["y", 100], center: ["", 50]};
    var tokens = value.trim().match(/calc\([^)]*\)|\S+/g) || [];
    var axes = {x: [50, 0], y: [50, 0]};
    var length = function (token) {
      var sum = /^calc\((-?[0-9.]+)% ([+-]) ([0-9.]+)px\)$/.exec(token);
      if (sum && isFinite(parseFloat(sum[1])) && isFinite(parseFloat(sum[3])))
        return [parseFloat(sum[1]), (sum[2] === "-" ? -1 : 1) * parseFloat(sum[3])];
      var match = /^(-?[0-9.]+(?:e-?[0-9]+)?)(%|px)$/.exec(token);
      if (!match || !isFinite(parseFloat(match[1])))
        return null;
      return match[2] === "%" ? [parseFloat(match[1]), 0] : [0, parseFloat(match[1])];
    };
    var centred = [50, 0, 50, 0];
    if (tokens.length === 2) {
      var first = keywords[tokens[0]] ? null : length(tokens[0]);
      var second = keywords[tokens[1]] ? null : length(tokens[1]);
      var swap = (keywords[tokens[0]] && keywords[tokens[0]][0] === "y") ||
          (keywords[tokens[1]] && keywords[tokens[1]][0] === "x");
      var one = first || (keywords[tokens[0]] ? [keywords[tokens[0]][1], 0] : null);
      var two = second || (keywords[tokens[1]] ? [keywords[tokens[1]][1], 0] : null);
      if (!one || !two)
        return centred;
      axes = swap ? {x: two, y: one} : {x: one, y: two};
    } else if (tokens.length === 4 || tokens.length === 3) {
      var index = 0;
      for (var n = 0; n < 2 && index < tokens.length; n++) {
        var keyword = keywords[tokens[index]];
        if (!keyword || !keyword[0])
          return centred;
        var offset = index + 1 < tokens.length ? length(tokens[index + 1]) : null;
        var side = keyword[1] === 100 ? -1 : 1;
        axes[keyword[0]] = offset ? [keyword[1] + side * offset[0], side * offset[1]] : [keyword[1], 0];
        index += offset ? 2 : 1;
      }
    } else {
      return centred;
    }
    return [axes.x[0], axes.x[1], axes.y[0], axes.y[1]];
  }

  // What a VIDEO plays and its natural size change without any mutation.
  function watchMedia(element) {
    if (element.tagName.toUpperCase() !== "VIDEO")
      return;
    ["loadstart", "loadedmetadata", "resize", "emptied"].forEach(function (type) {
      element.addEventListener(type, function () {
        touched.push(element);
        schedule();
      });
    });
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

  // Mutations inside a shadow tree do not reach the document's observer:
  // each open shadow root is observed too. A root found in no walk is let go.
  var watching = {childList: true, subtree: true, attributes: true};
  var mutations = new MutationObserver(noteMutations);
  var roots = new Set();

  function observeRoots(found) {
    var gone = false;
    roots.forEach(function (root) {
      if (!found.has(root))
        gone = true;
    });
    if (gone) {
      mutations.disconnect();
      mutations.observe(document, watching);
      roots.clear();
    }
    found.forEach(function (root) {
      if (!roots.has(root)) {
        mutations.observe(root, watching);
        roots.add(root);
      }
    });
  }

  // A custom element that is not defined yet gets its shadow root when the
  // page defines it, which changes nothing the observers see.
  var awaited = new Set();

  function awaitDefinition(element) {
    var name = element.localName;
    if (awaited.has(name) || !window.customElements)
      return;
    awaited.add(name);
    window.customElements.whenDefined(name).then(scheduleAll, function () {});
  }

  // The reported elements of a tree in tree order, a shadow tree's at its
  // host; the open shadow roots met are added to found.
  function collect(root, elements, found) {
    var all = root.querySelectorAll("*");
    for (var i = 0; i < all.length; i++) {
      var element = all[i];
      if (reported[element.tagName.toUpperCase()])
        elements.push(element);
      var shadow = element.shadowRoot;
      if (shadow) {
        found.add(shadow);
        collect(shadow, elements, found);
      } else if (element.localName.indexOf("-") > 0 && !element.matches(":defined")) {
        awaitDefinition(element);
      }
    }
  }

  // The rectangle as reported, in page pixels.
  function place(element, offset) {
    var box = element.getBoundingClientRect();
    return Math.round(box.left + offset.x) + "," + Math.round(box.top + offset.y) + "," +
      Math.round(box.width) + "," + Math.round(box.height);
  }

  function mayHaveChanged(element, entry, where) {
    if (describeAll || where !== entry.place)
      return true;
    for (var i = 0; i < touched.length; i++) {
      if (reaches(touched[i], element))
        return true;
    }
    return false;
  }

  var elements = [];

  function report() {
    scheduled = false;
    var offset = frameOffset();
    if (!offset)
      return;
    if (walkTree) {
      elements = [];
      var found = new Set();
      collect(document, elements, found);
      observeRoots(found);
    }
    var changed = [];
    var seen = new Set();
    elements.forEach(function (element) {
      var id = ids.get(element);
      if (!id) {
        id = nextId++;
        ids.set(element, id);
        resizes.observe(element);
        watchMedia(element);
      }
      seen.add(id);
      var old = known.get(id);
      var where = place(element, offset);
      if (old && !mayHaveChanged(element, old, where))
        return;
      var description = describe(element, id, offset);
      var text = JSON.stringify(description);
      if (!old || old.text !== text)
        changed.push(description);
      known.set(id, {element: element, text: text, place: where});
    });
    var removed = [];
    known.forEach(function (entry, id) {
      if (!seen.has(id)) {
        removed.push(id);
        resizes.unobserve(entry.element);
        known.delete(id);
      }
    });
    walkTree = describeAll = false;
    touched = [];
    places.forEach(function (shown, video) {
      if (video.isConnected)
        shown.fit();
      else
        hidePlace(video);
    });
    // The measuring of unpainted elements changed their attribute, and the
    // places of unpainted ones were fitted to them.
    mutations.takeRecords();
    if (changed.length || removed.length) {
      post({changed: changed, removed: removed});
      tellFrames();
    }
  }

  // Where a VIDEO is not painted, an element of ours just before it paints
  // what the page would paint of the video's box but the video and its
  // cues: its background and border (copied) and the frame's place in
  // black; the engine's own cue display is kept visible over it. For a moment a
  // part of the frame's place is painted white instead (paintPlace): from
  // the two pictures the player recovers what the page paints over the
  // video, with its alpha, and lays it over the video's frames; where the
  // frame does not reach, the element's own box is recovered as opaque.
  var places = new Map();
  var copiedStyle = ["backgroundColor", "backgroundImage", "backgroundPosition", "backgroundSize", "backgroundRepeat",
                     "backgroundOrigin", "backgroundClip", "borderTopWidth", "borderRightWidth", "borderBottomWidth",
                     "borderLeftWidth", "borderTopStyle", "borderRightStyle", "borderBottomStyle", "borderLeftStyle",
                     "borderTopColor", "borderRightColor", "borderBottomColor", "borderLeftColor",
                     "borderTopLeftRadius", "borderTopRightRadius", "borderBottomRightRadius", "borderBottomLeftRadius"];

  function showPlace(video) {
    if (places.has(video))
      return;
    var place = document.createElement("div");
    var clip = document.createElement("div");
    var hole = document.createElement("div");
    var white = document.createElement("div");
    place.setAttribute("data-kestu-place", "");
    place.style.cssText = "position:absolute;pointer-events:none;margin:0;padding:0;overflow:hidden;" +
      "box-sizing:border-box";
    // The content box, clipped with its corners; the frame's place in it.
    clip.style.cssText = "position:absolute;margin:0;padding:0;border:0;overflow:hidden";
    hole.style.cssText = "position:absolute;margin:0;padding:0;border:0;overflow:hidden;background:#000";
    // Shown and hidden by its visibility: a change of its display would
    // have the engine repaint the whole place.
    white.style.cssText = "position:absolute;margin:0;padding:0;border:0;background:#fff;visibility:hidden;" +
      "left:0;top:0;width:0;height:0";
    hole.appendChild(white);
    clip.appendChild(hole);
    place.appendChild(clip);
    var frame = {x: 0, y: 0};
    function fit() {
      var size = [video.offsetLeft, video.offsetTop, video.offsetWidth, video.offsetHeight];
      var style = getComputedStyle(video);
      var box = contentBox(video, style);
      var shown = frameRect(video, style, box);
      var copied = copiedStyle.map(function (name) { return style[name]; });
      var text = JSON.stringify([size, box, shown, copied]);
      if (place.dataset.fit === text)
        return;
      place.dataset.fit = text;
      copiedStyle.forEach(function (name, i) { place.style[name] = copied[i]; });
      place.style.left = size[0] + "px";
      place.style.top = size[1] + "px";
      place.style.width = size[2] + "px";
      place.style.height = size[3] + "px";
      // Children are placed in the place's padding box.
      clip.style.left = (box.left - video.clientLeft) + "px";
      clip.style.top = (box.top - video.clientTop) + "px";
      clip.style.width = box.width + "px";
      clip.style.height = box.height + "px";
      var insets = {Left: box.left, Top: box.top, Right: size[2] - box.left - box.width,
                    Bottom: size[3] - box.top - box.height};
      [["TopLeft", "Left", "Top"], ["TopRight", "Right", "Top"], ["BottomRight", "Right", "Bottom"],
       ["BottomLeft", "Left", "Bottom"]].forEach(function (corner) {
        clip.style["border" + corner[0] + "Radius"] =
          innerRadius(style["border" + corner[0] + "Radius"], size[2], size[3], insets[corner[1]], insets[corner[2]]);
      });
      hole.style.left = shown.x + "px";
      hole.style.top = shown.y + "px";
      hole.style.width = shown.w + "px";
      hole.style.height = shown.h + "px";
      frame = {x: box.left + shown.x, y: box.top + shown.y};
    }
    // Before the video: the engine's own cue display, which the user style
    // sheet keeps visible in the hidden video, paints over it.
    video.insertAdjacentElement("beforebegin", place);
    fit();
    // Resolves once the page has painted the place so: two animation
    // frames later, the first one's picture has been painted and sent.
    function paint(x, y, width, height, inWhite) {
      if (inWhite)
        white.style.cssText += ";left:" + (x - frame.x) + "px;top:" + (y - frame.y) + "px;width:" + width +
          "px;height:" + height + "px;visibility:visible";
      else
        white.style.visibility = "hidden";
      return new Promise(function (resolve) {
        window.requestAnimationFrame(function () {
          window.requestAnimationFrame(function () { resolve(true); });
        });
      });
    }
    places.set(video, {
      fit: fit,
      paint: paint,
      stop: function () {
        place.remove();
      }
    });
  }

  function hidePlace(video) {
    var shown = places.get(video);
    if (shown) {
      shown.stop();
      places.delete(video);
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
  mutations.observe(document, watching);
  window.addEventListener("resize", schedule);
  window.addEventListener("scroll", schedule, true);
  // At the load event the report goes at once, not at the next animation
  // frame: it then reaches the player before the engine tells it the
  // document has loaded, and the control script hears of the load with the
  // page's elements known.
  window.addEventListener("load", function () {
    walkTree = true;
    describeAll = true;
    report();
  });
  window.addEventListener("osgk-relayout", schedule);
  document.addEventListener("DOMContentLoaded", function () {
    resizes.observe(document.documentElement);
    scheduleAll();
  });
  window.addEventListener("pagehide", function () {
    post({gone: true});
  });
  window.addEventListener("pageshow", function (event) {
    if (event.persisted) {
      known.clear();
      scheduleAll();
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
        if (element.getRootNode().activeElement !== element && !element.hasAttribute("tabindex")) {
          element.setAttribute("tabindex", "-1");
          element.focus();
        }
      });
    },
    // Stops (or lets again) the page painting a VIDEO; it keeps playing.
    // Its place is shown instead while it is not painted.
    paint: function (token, id, on) {
      inFrame(token, function () {
        var element = find(id);
        if (!element)
          return;
        if (on) {
          element.removeAttribute(unpainted);
          hidePlace(element);
        } else {
          element.setAttribute(unpainted, "");
          showPlace(element);
        }
        mutations.takeRecords();
      });
    },
    // Paints a part of an unpainted VIDEO's place white, or all of it
    // black again; resolves when that is painted (false without a place).
    paintPlace: function (token, id, x, y, width, height, white) {
      var painted = null;
      inFrame(token, function () {
        var element = find(id);
        var shown = element && places.get(element);
        if (shown)
          painted = shown.paint(x, y, width, height, white);
        mutations.takeRecords();
      });
      return painted || Promise.resolve(false);
    },
    resize: function (token, id, width, height) {
      inFrame(token, function () {
        var element = find(id);
        if (element) {
          element.style.width = width + "px";
          element.style.height = height + "px";
        }
      });
    },
    // Calls work with the element id of the frame with the given token
    // (null when it is gone), in the script world of the caller.
    withElement: function (token, id, work) {
      return inFrame(token, function () { work(find(id)); });
    }
  };
  schedule();
})();
