// SPDX-License-Identifier: LGPL-2.1-or-later
// The built-in control of the media element the player shows: injected at
// document start into every frame, in the element reporter's script world,
// so that it reaches the reported elements through window.__osgkElements.
//
// The player tells the top frame which element to follow (follow) and
// what to do with it (command). An element in a frame of this origin is
// driven from here; a frame of another origin (the player shows its
// IFRAME) is told by a window message, and its own copy of this script
// follows the main video of that frame. The followed element's state goes
// to the player on the "osgkMedia" channel whenever it changes, and at
// each new second of media time:
//   {paused, ended, time, duration}
// with duration -1 while unknown and Infinity for a live stream.
// A followed element that has ended or left the page gives way to the next
// one that starts playing in its document or shadow tree (a playlist,
// autoplay-next).
(function () {
  "use strict";
  if (window.__kestuMedia)
    return;
  var channel = window.webkit && window.webkit.messageHandlers && window.webkit.messageHandlers.osgkMedia;
  if (!channel)
    return;
  var kMessageKey = "kestuMediaControl";
  var watched = ["play", "playing", "pause", "ended", "durationchange", "loadedmetadata", "emptied", "seeked"];
  var followed = null;
  var remote = null;          // the other origin's frame told to follow
  var remoteHolder = null;    // its IFRAME
  var wanted = false;         // following, though no element plays yet
  var lastSecond = -1;
  var roots = new WeakSet();

  function report() {
    var v = followed;
    if (!v)
      return;
    var duration = v.duration;
    lastSecond = Math.floor(v.currentTime);
    channel.postMessage({paused: v.paused, ended: v.ended, time: v.currentTime,
                         duration: isNaN(duration) ? -1 : duration});
  }

  function onTime() {
    if (followed && Math.floor(followed.currentTime) !== lastSecond)
      report();
  }

  function isMedia(element) {
    return element.localName === "video" || element.localName === "audio";
  }

  // The next element to start playing in a document (or the shadow tree)
  // where the followed one has ended or gone takes its place.
  function watchForNext(root) {
    if (roots.has(root))
      return;
    roots.add(root);
    root.addEventListener("playing", function (event) {
      var element = event.target;
      if (!wanted || element === followed || !isMedia(element))
        return;
      if (!followed || followed.ended || !followed.isConnected)
        attach(element);
    }, true);
  }

  function detach() {
    if (followed) {
      watched.forEach(function (type) { followed.removeEventListener(type, report); });
      followed.removeEventListener("timeupdate", onTime);
    }
    followed = null;
  }

  function attach(element) {
    detach();
    followed = element;
    wanted = true;
    watched.forEach(function (type) { element.addEventListener(type, report); });
    element.addEventListener("timeupdate", onTime);
    watchForNext(element.ownerDocument);
    watchForNext(element.getRootNode());
    report();
  }

  function tellRemote(message) {
    var data = {};
    data[kMessageKey] = message;
    try {
      remote.postMessage(data, "*");
    } catch (error) {
    }
  }

  // A frame of another origin that loads a new document (its next video)
  // is told again.
  function followAgain() {
    if (remoteHolder && remoteHolder.contentWindow === remote)
      tellRemote({follow: true});
  }

  function stopFollowing() {
    if (remote)
      tellRemote({follow: false});
    if (remoteHolder)
      remoteHolder.removeEventListener("load", followAgain);
    remote = remoteHolder = null;
    wanted = false;
    detach();
  }

  // The frame's own main video: the one playing, else the largest.
  function ownVideo() {
    var videos = [];
    (function collect(root) {
      var all = root.querySelectorAll("*");
      for (var i = 0; i < all.length; i++) {
        if (all[i].localName === "video")
          videos.push(all[i]);
        if (all[i].shadowRoot)
          collect(all[i].shadowRoot);
      }
    })(document);
    var best = null, bestArea = -1;
    videos.forEach(function (video) {
      var box = video.getBoundingClientRect();
      var area = (video.paused ? 0 : 1e9) + box.width * box.height;
      if (area > bestArea) {
        best = video;
        bestArea = area;
      }
    });
    return best;
  }

  function followElement(element) {
    stopFollowing();
    if (!element)
      return;
    if (element.localName === "iframe") {
      var inner = null;
      try {
        inner = element.contentDocument;
      } catch (error) {
      }
      if (inner) {
        wanted = true;
        watchForNext(inner);
        var video = inner.querySelector("video");
        if (video)
          attach(video);
        return;
      }
      remote = element.contentWindow;
      if (!remote)
        return;
      remoteHolder = element;
      element.addEventListener("load", followAgain);
      tellRemote({follow: true});
      return;
    }
    wanted = true;
    if (isMedia(element))
      attach(element);
  }

  function within(value, low, high) {
    return Math.max(low, Math.min(high, value));
  }

  function act(name, value) {
    var v = followed;
    if (!v)
      return;
    if (name === "play") {
      v.muted = false;
      var started = v.play();
      if (started && started.catch)
        started.catch(function () {});
    } else if (name === "pause") {
      v.pause();
    } else if (name === "seek") {
      var ranges = v.seekable;
      if (ranges.length)
        v.currentTime = within(v.currentTime + value, ranges.start(0), ranges.end(ranges.length - 1));
    } else if (name === "volume") {
      v.volume = within(value / 100, 0, 1);
      if (value > 0)
        v.muted = false;
    }
  }

  function command(name, value) {
    if (remote)
      tellRemote({command: name, value: value});
    else
      act(name, value);
  }

  // A frame of another origin hears from the frame that holds it.
  window.addEventListener("message", function (event) {
    var message = event.data && event.data[kMessageKey];
    if (!message || event.source !== window.parent)
      return;
    if (message.follow === true) {
      wanted = true;
      watchForNext(document);
      var video = ownVideo();
      if (video)
        attach(video);
    } else if (message.follow === false) {
      stopFollowing();
    } else if (typeof message.command === "string") {
      act(message.command, Number(message.value) || 0);
    }
  });

  window.__kestuMedia = {
    follow: function (token, id) {
      var elements = window.__osgkElements;
      if (elements && elements.withElement)
        elements.withElement(token, id, followElement);
    },
    // "play", "pause", "seek" (by value seconds), "volume" (value 0-100),
    // or "back" (by value seconds, but out of full screen first when the
    // page shows something full screen).
    command: function (name, value) {
      if (name === "back" && document.fullscreenElement) {
        var left = document.exitFullscreen();
        if (left && left.catch)
          left.catch(function () {});
        return;
      }
      command(name === "back" ? "seek" : name, value);
    }
  };
})();
