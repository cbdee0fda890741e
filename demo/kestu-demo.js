// SPDX-License-Identifier: LGPL-2.1-or-later
// Control script of the Kestu demo site (kestu-demo.localhost). The player
// finds it in its run directory by the site's name.
//
// It reports what the host shows: load progress, whether pausing, skipping
// and the volume work, the clip's duration, its running time, pause and
// resume. Pause and play press the site's own button; steps move the clip.

var lastTime = -1;
var lastPaused = null;
var durationSent = false;
var progress = 0;

function reportProgress(percent) {
    if (percent > progress) {
        progress = percent;
        kestu.notifyCurrentProgress(percent);
    }
}

// The feature clip's state, read in the page: {t, d, p} or null.
function featureState() {
    var text = browser.execute(
        "(function () { var v = document.getElementById('feature');" +
        " return v ? JSON.stringify({t: v.currentTime, d: v.duration, p: v.paused}) : ''; })()");
    if (!text)
        return null;
    try {
        return JSON.parse(text);
    } catch (e) {
        return null;
    }
}

function reportState() {
    var state = featureState();
    if (!state)
        return;
    if (!durationSent && state.d > 0 && isFinite(state.d)) {
        kestu.setDuration(Math.round(state.d));
        durationSent = true;
    }
    var time = Math.floor(state.t);
    if (time != lastTime) {
        lastTime = time;
        kestu.notifyCurrentTime(time);
    }
    if (state.p !== lastPaused) {
        if (lastPaused !== null || state.p) {
            if (state.p)
                kestu.notifyPlaybackPaused();
            else
                kestu.notifyPlaybackResumed();
        }
        lastPaused = state.p;
    }
}

// The plug-in window of the feature clip, through the widget interface.
function featureWidget() {
    var widgets = kestu.getWidgets();
    for (var i = 0; i < widgets.length; i++) {
        if (widgets[i].getTagName() == "VIDEO" && widgets[i].getAttribute("id") == "feature")
            return widgets[i];
    }
    return null;
}

// Should the player not have chosen a window by then, the feature clip is
// shown rather than the advertisement.
function makeSureTheFeatureIsShown() {
    if (kestu.getActiveWidget())
        return;
    var feature = featureWidget();
    if (feature)
        feature.setActive();
}

// Presses the site's own play/pause button, in the page, so that the page
// has acted by the time this returns.
function pressPlayPause() {
    browser.execute("document.getElementById('playpause').click()");
}

function seekBy(seconds) {
    browser.execute(
        "(function () { var v = document.getElementById('feature');" +
        " v.currentTime = Math.max(0, Math.min(v.duration - 0.1, v.currentTime + (" + seconds + "))); })()");
    reportState();
}

kestu.onInit = function () {
    kestu.setCanPause(true);
    kestu.setCanSkip(true);
    kestu.setCanSetVolume(false);
    reportProgress(5);
};

kestu.onDocumentLoading = function () {
    reportProgress(20);
};

kestu.onNotifyUrl = function (url) {
    if (progress < 90)
        reportProgress(progress + 10);
};

kestu.onDocumentLoaded = function () {
    reportProgress(100);
    setInterval(reportState, 250);
    setTimeout(makeSureTheFeatureIsShown, 4000);
};

kestu.onPause = function () {
    var state = featureState();
    if (state && !state.p)
        pressPlayPause();
    reportState();
};

kestu.onPlay = function () {
    var state = featureState();
    if (state && state.p)
        pressPlayPause();
    reportState();
};

kestu.onSkip = function () { seekBy(10); };
kestu.onBack = function () { seekBy(-10); };
kestu.onBigSkip = function () { seekBy(60); };
kestu.onBigBack = function () { seekBy(-60); };
