// SPDX-License-Identifier: LGPL-2.1-or-later
#pragma once

// kestusrc: the video of a web page, played by the Kestu player, as a live
// GStreamer source of raw video. It drives the player through flashclient
// as any host does.
//
// Threads:
// - the application's threads set the properties and change the state:
//   READY to PAUSED opens the player (start), PAUSED to READY closes it
//   (stop), PLAYING to PAUSED sends a pause and the next PAUSED to PLAYING
//   the play that undoes it;
// - the pump thread (FramePump) calls FlashUpdate all the time the player
//   is open and notes each new picture;
// - the source's streaming thread waits for a noted picture in create,
//   renegotiates when the picture's size changed, and copies the picture
//   once, under the frame buffer's lock, into a buffer of the pool;
// - the client's event thread calls the listener (PlayerEvents): each
//   status event is posted as an element message "kestu-status", the end
//   of the playback becomes end-of-stream and a player that died an error;
// - navigation events, queries and the volume reach the player from
//   whatever thread sends them (the client's commands may be sent from any).

#include <gst/base/gstpushsrc.h>
#include <gst/gst.h>

G_BEGIN_DECLS

#define GST_TYPE_KESTU_SRC (gst_kestu_src_get_type())
G_DECLARE_FINAL_TYPE(GstKestuSrc, gst_kestu_src, GST, KESTU_SRC, GstPushSrc)

G_END_DECLS
