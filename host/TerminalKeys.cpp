// SPDX-License-Identifier: LGPL-2.1-or-later
#include "TerminalKeys.h"

#include <fcntl.h>
#include <unistd.h>

// Puts a terminal's standard input into non-canonical, non-echoing, non-blocking mode while the
// object lives, and restores the saved settings on destruction only if the change took effect.
// Take drains every byte waiting, keeps them in pending and converts them into RemoteKeys. Arrow
// escapes are decoded, and an escape not yet complete is left for the next call.
TerminalKeys::TerminalKeys()
{
    if (!isatty(STDIN_FILENO) || tcgetattr(STDIN_FILENO, &saved) != 0)
        return;
    termios raw = saved;
    // ISIG is left set, which is why Ctrl-C still interrupts.
    raw.c_lflag &= ~(ICANON | ECHO);
    // A minimum of zero bytes and a zero wait make read return at once with 0 when nothing was
    // typed, which ends the draining loop in Take.
    raw.c_cc[VMIN] = 0;
    raw.c_cc[VTIME] = 0;
    active = tcsetattr(STDIN_FILENO, TCSANOW, &raw) == 0;
}

TerminalKeys::~TerminalKeys()
{
    if (active)
        tcsetattr(STDIN_FILENO, TCSANOW, &saved);
}

std::vector<RemoteKey> TerminalKeys::Take()
{
    std::vector<RemoteKey> keys;
    if (!active)
        return keys;
    char buffer[64];
    ssize_t got;
    while ((got = read(STDIN_FILENO, buffer, sizeof buffer)) > 0)
        pending.append(buffer, static_cast<size_t>(got));
    while (!pending.empty()) {
        // Arrows arrive as ESC [ A..D (or ESC O A..D); a lone ESC is dropped.
        if (pending[0] == '\x1b') {
            // Three bytes from ESC on are always consumed together, and only a third byte of A to
            // D gives a key, so Esc itself never gives Quit here.
            if (pending.size() < 3)
                break;
            const char arrow = pending[2];
            pending.erase(0, 3);
            if (arrow == 'A') keys.push_back(RemoteKey::Up);
            else if (arrow == 'B') keys.push_back(RemoteKey::Down);
            else if (arrow == 'C') keys.push_back(RemoteKey::Right);
            else if (arrow == 'D') keys.push_back(RemoteKey::Left);
            continue;
        }
        const char key = pending[0];
        pending.erase(0, 1);
        switch (key) {
        case '\r':
        case '\n': keys.push_back(RemoteKey::Enter); break;
        case ' ': keys.push_back(RemoteKey::Space); break;
        case '+':
        case '=': keys.push_back(RemoteKey::Plus); break;
        case '-': keys.push_back(RemoteKey::Minus); break;
        case 's': keys.push_back(RemoteKey::Snapshot); break;
        case 'q': keys.push_back(RemoteKey::Quit); break;
        default: break;
        }
    }
    return keys;
}
