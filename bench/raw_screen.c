/* The least a full-screen terminal program does at its start, the anchor beside the viewer's
 * start: raw mode, the alternate screen, one screen of text (FILE's first line on the top
 * row), then a key read and the terminal given back. Plain C on libc alone.
 *   curveview-bench-raw-screen FILE */
#include <stdio.h>
#include <string.h>
#include <termios.h>
#include <unistd.h>

int main(int argc, char** argv) {
    char line[256] = "";
    FILE* f = argc > 1 ? fopen(argv[1], "r") : NULL;
    if (!f || !fgets(line, sizeof line, f)) return 2;
    fclose(f);
    line[strcspn(line, "\n")] = '\0';
    struct termios saved, raw;
    if (tcgetattr(0, &saved) != 0) return 2;
    raw = saved;
    cfmakeraw(&raw);
    tcsetattr(0, TCSANOW, &raw);
    char screen[4096];
    int n = snprintf(screen, sizeof screen, "\033[?1049h\033[H\033[2J%s", line);
    for (int row = 2; row <= 25 && n < (int)sizeof screen - 16; ++row)
        n += snprintf(screen + n, sizeof screen - (size_t)n, "\033[%d;1H\033[K", row);
    n += snprintf(screen + n, sizeof screen - (size_t)n, "\033[1;%zuH", strlen(line) + 1);
    if (write(1, screen, (size_t)n) != n) return 1;
    char key;
    if (read(0, &key, 1) < 0) return 1;
    tcsetattr(0, TCSANOW, &saved);
    const char end[] = "\033[?1049l";
    return write(1, end, sizeof end - 1) == (ssize_t)(sizeof end - 1) ? 0 : 1;
}
