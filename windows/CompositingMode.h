// SPDX-License-Identifier: LGPL-2.1-or-later
#pragma once

// Compositing mode: the host shows real X windows instead of the frame
// pixels. Selected by KESTU_USE_XCOMPOSITE starting with '1'. Any thread:
// it reads the environment only.
bool UseXCompositeFromEnvironment();
