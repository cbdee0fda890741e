# SPDX-License-Identifier: LGPL-2.1-or-later
# Makes one clip of the demo with GStreamer: a test pattern of WIDTH x HEIGHT
# at FPS frames a second for SECONDS, with its running time written into
# the picture when TIMECODE is ON, as WebM (VP8) at OUTPUT; BACKGROUND (an
# ARGB word such as 0xff000080) is the ball pattern's ground, black unless
# given, FOREGROUND (the same) the solid-color pattern's colour.
#   cmake -DOUTPUT=... -DWIDTH=... -DHEIGHT=... -DFPS=... -DSECONDS=... -DPATTERN=... -DTIMECODE=ON|OFF
#         [-DBACKGROUND=...] [-DFOREGROUND=...] -P MakeClip.cmake
find_program(GST_LAUNCH gst-launch-1.0 REQUIRED)
math(EXPR buffers "${FPS} * ${SECONDS}")
math(EXPR font_size "${HEIGHT} / 9")
set(overlay)
if(TIMECODE)
  set(overlay ! timeoverlay "font-desc=Sans Bold ${font_size}px" halignment=center valignment=center
      shaded-background=true)
endif()
set(ground)
if(BACKGROUND)
  set(ground background-color=${BACKGROUND})
endif()
if(FOREGROUND)
  list(APPEND ground foreground-color=${FOREGROUND})
endif()
execute_process(
  COMMAND ${GST_LAUNCH} -q videotestsrc num-buffers=${buffers} pattern=${PATTERN} ${ground}
    ! video/x-raw,width=${WIDTH},height=${HEIGHT},framerate=${FPS}/1
    ${overlay}
    ! vp8enc deadline=1 ! webmmux ! filesink location=${OUTPUT}.part
  RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "gst-launch-1.0 could not make ${OUTPUT} (the timeoverlay element is in gstreamer1.0-x, "
                      "vp8enc and webmmux in gstreamer1.0-plugins-good)")
endif()
file(RENAME ${OUTPUT}.part ${OUTPUT})
