// SPDX-License-Identifier: LGPL-2.1-or-later
// The site's own player controls: a play/pause button and a running clock.
(function () {
    var video = document.getElementById("feature");
    var button = document.getElementById("playpause");
    var clock = document.getElementById("clock");
    var played = document.getElementById("played");

    function minutes(seconds) {
        seconds = Math.floor(seconds || 0);
        var s = seconds % 60;
        return Math.floor(seconds / 60) + ":" + (s < 10 ? "0" : "") + s;
    }

    function show() {
        clock.textContent = minutes(video.currentTime) + " / " + minutes(video.duration);
        played.style.width = (video.duration ? 100 * video.currentTime / video.duration : 0) + "%";
        button.innerHTML = video.paused ? "&#9654;" : "&#10074;&#10074;";
        button.setAttribute("aria-label", video.paused ? "Play" : "Pause");
    }

    button.addEventListener("click", function () {
        if (video.paused)
            video.play();
        else
            video.pause();
        show();
    });
    ["timeupdate", "play", "pause", "durationchange"].forEach(function (name) {
        video.addEventListener(name, show);
    });
    show();
})();
