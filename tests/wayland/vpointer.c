/* Helper program of the Wayland tests: one virtual pointer for a whole test
 * session (sway's headless backend has no pointer of its own, and a pointer
 * made and dropped for every move once brought sway down).
 *
 *   wayland_vpointer WIDTH HEIGHT
 *
 * WIDTH x HEIGHT is the output layout's extent in pixels: absolute positions
 * are given in layout coordinates. Reads commands from stdin, one a line:
 *   move X Y          the pointer to X,Y of the layout
 *   press BUTTON      BUTTON pressed (1 left, 2 middle, 3 right)
 *   release BUTTON
 *   click BUTTON      pressed and released
 *   scroll STEPS      vertical wheel steps, positive down
 * and answers each with "ok" once the compositor has taken it (a round trip),
 * or "error: ..." for a line it does not understand. Prints "ready" once the
 * pointer exists; ends at the end of stdin. */
#include "virtual-pointer-v1-client.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <wayland-client.h>

#define BTN_LEFT 0x110
#define BTN_RIGHT 0x111
#define BTN_MIDDLE 0x112

static struct zwlr_virtual_pointer_manager_v1 *manager;
static struct wl_seat *seat;

static void global(void *data, struct wl_registry *registry, uint32_t name, const char *interface, uint32_t version)
{
    (void)data;
    (void)version;
    if (strcmp(interface, zwlr_virtual_pointer_manager_v1_interface.name) == 0)
        manager = wl_registry_bind(registry, name, &zwlr_virtual_pointer_manager_v1_interface, 1);
    else if (strcmp(interface, wl_seat_interface.name) == 0 && !seat)
        seat = wl_registry_bind(registry, name, &wl_seat_interface, 1);
}

static void global_remove(void *data, struct wl_registry *registry, uint32_t name)
{
    (void)data;
    (void)registry;
    (void)name;
}

static const struct wl_registry_listener registry_listener = {global, global_remove};

static uint32_t now_ms(void)
{
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return (uint32_t)(ts.tv_sec * 1000 + ts.tv_nsec / 1000000);
}

static int button_code(int button)
{
    switch (button) {
    case 1: return BTN_LEFT;
    case 2: return BTN_MIDDLE;
    case 3: return BTN_RIGHT;
    default: return -1;
    }
}

int main(int argc, char **argv)
{
    if (argc != 3 || atoi(argv[1]) <= 0 || atoi(argv[2]) <= 0) {
        fprintf(stderr, "usage: %s LAYOUT_WIDTH LAYOUT_HEIGHT\n", argv[0]);
        return 2;
    }
    const uint32_t width = (uint32_t)atoi(argv[1]), height = (uint32_t)atoi(argv[2]);
    struct wl_display *display = wl_display_connect(NULL);
    if (!display) {
        fprintf(stderr, "no Wayland display (WAYLAND_DISPLAY=%s)\n", getenv("WAYLAND_DISPLAY"));
        return 1;
    }
    struct wl_registry *registry = wl_display_get_registry(display);
    wl_registry_add_listener(registry, &registry_listener, NULL);
    wl_display_roundtrip(display);
    if (!manager) {
        fprintf(stderr, "the compositor offers no zwlr_virtual_pointer_manager_v1\n");
        return 1;
    }
    struct zwlr_virtual_pointer_v1 *pointer = zwlr_virtual_pointer_manager_v1_create_virtual_pointer(manager, seat);
    if (wl_display_roundtrip(display) < 0) {
        fprintf(stderr, "the compositor refused the virtual pointer\n");
        return 1;
    }
    printf("ready\n");
    fflush(stdout);

    char line[256];
    while (fgets(line, sizeof line, stdin)) {
        char command[32];
        long a = 0, b = 0;
        const int fields = sscanf(line, "%31s %ld %ld", command, &a, &b);
        const char *error = NULL;
        if (fields >= 3 && strcmp(command, "move") == 0) {
            if (a < 0 || b < 0 || a >= (long)width || b >= (long)height)
                error = "position outside the layout";
            else {
                zwlr_virtual_pointer_v1_motion_absolute(pointer, now_ms(), (uint32_t)a, (uint32_t)b, width, height);
                zwlr_virtual_pointer_v1_frame(pointer);
            }
        } else if (fields >= 2 && (strcmp(command, "press") == 0 || strcmp(command, "release") == 0 ||
                                   strcmp(command, "click") == 0)) {
            const int code = button_code((int)a);
            if (code < 0)
                error = "buttons are 1, 2 and 3";
            else {
                if (strcmp(command, "release") != 0) {
                    zwlr_virtual_pointer_v1_button(pointer, now_ms(), (uint32_t)code, WL_POINTER_BUTTON_STATE_PRESSED);
                    zwlr_virtual_pointer_v1_frame(pointer);
                }
                if (strcmp(command, "press") != 0) {
                    zwlr_virtual_pointer_v1_button(pointer, now_ms(), (uint32_t)code, WL_POINTER_BUTTON_STATE_RELEASED);
                    zwlr_virtual_pointer_v1_frame(pointer);
                }
            }
        } else if (fields >= 2 && strcmp(command, "scroll") == 0) {
            zwlr_virtual_pointer_v1_axis_source(pointer, WL_POINTER_AXIS_SOURCE_WHEEL);
            zwlr_virtual_pointer_v1_axis_discrete(pointer, now_ms(), WL_POINTER_AXIS_VERTICAL_SCROLL,
                                                  wl_fixed_from_int((int)a * 15), (int32_t)a);
            zwlr_virtual_pointer_v1_frame(pointer);
        } else {
            error = "unknown command (move X Y, press N, release N, click N, scroll STEPS)";
        }
        if (!error && wl_display_roundtrip(display) < 0)
            error = "the connection to the compositor is lost";
        if (error)
            printf("error: %s\n", error);
        else
            printf("ok\n");
        fflush(stdout);
        if (wl_display_get_error(display))
            return 1;
    }
    zwlr_virtual_pointer_v1_destroy(pointer);
    zwlr_virtual_pointer_manager_v1_destroy(manager);
    wl_display_roundtrip(display);
    wl_display_disconnect(display);
    return 0;
}
