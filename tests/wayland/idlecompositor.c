/* Helper program of the tests: a Wayland compositor that shows nothing and
 * tells its clients when its one seat is idle, for the idle agent's tests
 * where no real compositor offers the protocol at hand.
 *
 *   wayland_idlecompositor [--no-ext] [--kde] SOCKET
 *
 * Listens on SOCKET (a name in $XDG_RUNTIME_DIR) and offers wl_seat (no
 * devices), ext_idle_notifier_v1 (unless --no-ext) and, with --kde, KDE's
 * org_kde_kwin_idle. A notification is sent `idled` once its timeout has
 * passed without input, and `resumed` at the next input after that.
 *
 * The test drives it through lines on stdin:
 *   input   the user did something: every idle notification is resumed and
 *           every timeout counts from now
 *   (end of input) the compositor ends, closing every client's connection
 * and reads what it did on stdout, one line each:
 *   ready                  listening
 *   armed PROTOCOL MS      a client asked to hear of MS milliseconds without
 *                          input, through ext_idle_notifier_v1 (PROTOCOL ext)
 *                          or org_kde_kwin_idle (kde)
 *   idled PROTOCOL MS, resumed PROTOCOL MS   sent to a client
 *   released PROTOCOL MS   a client dropped its notification
 *   ok                     an input line was handled
 */
#define _POSIX_C_SOURCE 200809L
#include "ext-idle-notify-v1-server.h"
#include "kde-idle-server.h"

#include <stdbool.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>
#include <wayland-server.h>

struct notification {
    struct wl_resource *resource;
    struct wl_event_source *timer;
    uint32_t timeout_ms;
    bool kde;    /* org_kde_kwin_idle_timeout, else ext_idle_notification_v1 */
    bool idle;
    struct wl_list link;
};

static struct wl_display *display;
static struct wl_list notifications;

static void say(const char *what, const struct notification *n)
{
    printf("%s %s %u\n", what, n->kde ? "kde" : "ext", n->timeout_ms);
    fflush(stdout);
}

static int timed_out(void *data)
{
    struct notification *n = data;
    if (!n->idle) {
        n->idle = true;
        if (n->kde)
            org_kde_kwin_idle_timeout_send_idle(n->resource);
        else
            ext_idle_notification_v1_send_idled(n->resource);
        say("idled", n);
    }
    return 0;
}

static void arm(struct notification *n)
{
    /* 0 would disarm the timer: an immediate timeout fires after 1 ms. */
    wl_event_source_timer_update(n->timer, n->timeout_ms ? (int)n->timeout_ms : 1);
}

static void input(void)
{
    struct notification *n;
    wl_list_for_each(n, &notifications, link) {
        if (n->idle) {
            n->idle = false;
            if (n->kde)
                org_kde_kwin_idle_timeout_send_resumed(n->resource);
            else
                ext_idle_notification_v1_send_resumed(n->resource);
            say("resumed", n);
        }
        arm(n);
    }
}

static void notification_gone(struct wl_resource *resource)
{
    struct notification *n = wl_resource_get_user_data(resource);
    say("released", n);
    wl_event_source_remove(n->timer);
    wl_list_remove(&n->link);
    free(n);
}

static void destroy_resource(struct wl_client *client, struct wl_resource *resource)
{
    (void)client;
    wl_resource_destroy(resource);
}

static void simulate_user_activity(struct wl_client *client, struct wl_resource *resource)
{
    (void)client;
    (void)resource;
    input();
}

static const struct ext_idle_notification_v1_interface ext_notification_impl = {destroy_resource};
static const struct org_kde_kwin_idle_timeout_interface kde_timeout_impl = {destroy_resource,
                                                                             simulate_user_activity};

static void make_notification(struct wl_client *client, struct wl_resource *parent, uint32_t id,
                              uint32_t timeout, bool kde)
{
    struct notification *n = calloc(1, sizeof *n);
    const struct wl_interface *interface = kde ? &org_kde_kwin_idle_timeout_interface
                                               : &ext_idle_notification_v1_interface;
    n->resource = n ? wl_resource_create(client, interface, wl_resource_get_version(parent), id) : NULL;
    if (!n || !n->resource) {
        free(n);
        wl_client_post_no_memory(client);
        return;
    }
    n->timeout_ms = timeout;
    n->kde = kde;
    n->timer = wl_event_loop_add_timer(wl_display_get_event_loop(display), timed_out, n);
    wl_list_insert(&notifications, &n->link);
    wl_resource_set_implementation(n->resource, kde ? (const void *)&kde_timeout_impl
                                                    : (const void *)&ext_notification_impl,
                                   n, notification_gone);
    say("armed", n);
    arm(n);
}

static void get_idle_notification(struct wl_client *client, struct wl_resource *resource, uint32_t id,
                                  uint32_t timeout, struct wl_resource *seat)
{
    (void)seat;
    make_notification(client, resource, id, timeout, false);
}

static void get_idle_timeout(struct wl_client *client, struct wl_resource *resource, uint32_t id,
                             struct wl_resource *seat, uint32_t timeout)
{
    (void)seat;
    make_notification(client, resource, id, timeout, true);
}

static const struct ext_idle_notifier_v1_interface ext_notifier_impl = {destroy_resource, get_idle_notification};
static const struct org_kde_kwin_idle_interface kde_idle_impl = {get_idle_timeout};

static void bind_ext(struct wl_client *client, void *data, uint32_t version, uint32_t id)
{
    (void)data;
    struct wl_resource *r = wl_resource_create(client, &ext_idle_notifier_v1_interface, (int)version, id);
    if (r)
        wl_resource_set_implementation(r, &ext_notifier_impl, NULL, NULL);
}

static void bind_kde(struct wl_client *client, void *data, uint32_t version, uint32_t id)
{
    (void)data;
    struct wl_resource *r = wl_resource_create(client, &org_kde_kwin_idle_interface, (int)version, id);
    if (r)
        wl_resource_set_implementation(r, &kde_idle_impl, NULL, NULL);
}

/* The seat: no pointer, keyboard or touch; a client asking for one anyway
 * gets an object that never sends anything. */
static void release_device(struct wl_client *client, struct wl_resource *resource)
{
    (void)client;
    wl_resource_destroy(resource);
}

static const struct wl_pointer_interface pointer_impl = {NULL, release_device};
static const struct wl_keyboard_interface keyboard_impl = {release_device};
static const struct wl_touch_interface touch_impl = {release_device};

static void get_pointer(struct wl_client *client, struct wl_resource *seat, uint32_t id)
{
    struct wl_resource *r = wl_resource_create(client, &wl_pointer_interface, wl_resource_get_version(seat), id);
    if (r)
        wl_resource_set_implementation(r, &pointer_impl, NULL, NULL);
}

static void get_keyboard(struct wl_client *client, struct wl_resource *seat, uint32_t id)
{
    struct wl_resource *r = wl_resource_create(client, &wl_keyboard_interface, wl_resource_get_version(seat), id);
    if (r)
        wl_resource_set_implementation(r, &keyboard_impl, NULL, NULL);
}

static void get_touch(struct wl_client *client, struct wl_resource *seat, uint32_t id)
{
    struct wl_resource *r = wl_resource_create(client, &wl_touch_interface, wl_resource_get_version(seat), id);
    if (r)
        wl_resource_set_implementation(r, &touch_impl, NULL, NULL);
}

static const struct wl_seat_interface seat_impl = {get_pointer, get_keyboard, get_touch, release_device};

static void bind_seat(struct wl_client *client, void *data, uint32_t version, uint32_t id)
{
    (void)data;
    struct wl_resource *r = wl_resource_create(client, &wl_seat_interface, (int)version, id);
    if (!r)
        return;
    wl_resource_set_implementation(r, &seat_impl, NULL, NULL);
    wl_seat_send_capabilities(r, 0);
    if (version >= WL_SEAT_NAME_SINCE_VERSION)
        wl_seat_send_name(r, "seat0");
}

static char pending[256];
static size_t pending_length;

static int control(int fd, uint32_t mask, void *data)
{
    (void)mask;
    (void)data;
    const ssize_t n = read(fd, pending + pending_length, sizeof pending - pending_length - 1);
    if (n <= 0) {
        wl_display_terminate(display);
        return 0;
    }
    pending_length += (size_t)n;
    char *end;
    while ((end = memchr(pending, '\n', pending_length))) {
        *end = '\0';
        if (strcmp(pending, "input") == 0)
            input();
        else
            fprintf(stderr, "unknown line: %s\n", pending);
        wl_display_flush_clients(display);
        printf("ok\n");
        fflush(stdout);
        const size_t used = (size_t)(end - pending) + 1;
        memmove(pending, end + 1, pending_length - used);
        pending_length -= used;
    }
    if (pending_length == sizeof pending - 1)
        pending_length = 0;   /* a line too long for any command */
    return 0;
}

int main(int argc, char **argv)
{
    bool ext = true, kde = false;
    const char *socket = NULL;
    for (int i = 1; i < argc; ++i) {
        if (strcmp(argv[i], "--no-ext") == 0)
            ext = false;
        else if (strcmp(argv[i], "--kde") == 0)
            kde = true;
        else
            socket = argv[i];
    }
    if (!socket) {
        fprintf(stderr, "usage: %s [--no-ext] [--kde] SOCKET\n", argv[0]);
        return 2;
    }
    wl_list_init(&notifications);
    display = wl_display_create();
    if (!display || wl_display_add_socket(display, socket) != 0) {
        fprintf(stderr, "cannot listen on %s (XDG_RUNTIME_DIR: %s)\n", socket, getenv("XDG_RUNTIME_DIR"));
        return 1;
    }
    if (!wl_global_create(display, &wl_seat_interface, 7, NULL, bind_seat) ||
        (ext && !wl_global_create(display, &ext_idle_notifier_v1_interface, 1, NULL, bind_ext)) ||
        (kde && !wl_global_create(display, &org_kde_kwin_idle_interface, 1, NULL, bind_kde)))
        return 1;
    struct wl_event_source *input_lines =
        wl_event_loop_add_fd(wl_display_get_event_loop(display), STDIN_FILENO, WL_EVENT_READABLE, control, NULL);
    printf("ready\n");
    fflush(stdout);
    wl_display_run(display);
    wl_event_source_remove(input_lines);
    wl_display_destroy_clients(display);
    wl_display_destroy(display);
    return 0;
}
