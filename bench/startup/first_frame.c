/* first_frame.c -- starts a program and reports when its window first gets pixels, and its peak RSS
 *
 *   first_frame [-s SETTLE_MS] [-t TIMEOUT_MS] PROGRAM [ARGS...]
 *
 * Prints one line on success:
 *   frame_ms=F map_ms=M hwm_kb=H rss_kb=R cpu_ms=C
 * F: exec to the first XDamage report on the program's top-level window after it
 *    was mapped; M: exec to that MapNotify; H, R: VmHWM and VmRSS of the program,
 *    read SETTLE_MS after the first frame (so that whatever it does right after
 *    its first paint is counted), just before it is sent SIGTERM; C: the CPU time
 *    the program had used by then (from /proc/PID/schedstat), which a busy machine
 *    disturbs far less than F.
 * Run it against an X server with no other clients creating windows: the first
 * top-level window mapped after the exec is taken to be the program's.
 */
#define _GNU_SOURCE
#include <X11/Xlib.h>
#include <X11/extensions/Xdamage.h>
#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#define MAX_CANDIDATES 64

static double now_ms(void) {
  struct timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

static void die(const char *what) {
  fprintf(stderr, "first_frame: %s\n", what);
  exit(2);
}

/* The X server reports a request on a window that is already gone as an error;
 * a short-lived helper window of the program may vanish under us, which is fine. */
static int ignore_x_error(Display *d, XErrorEvent *e) {
  (void)d;
  (void)e;
  return 0;
}

static long status_kb(pid_t pid, const char *key) {
  char path[64], line[256];
  snprintf(path, sizeof path, "/proc/%d/status", (int)pid);
  FILE *f = fopen(path, "r");
  if (!f) return -1;
  long value = -1;
  size_t n = strlen(key);
  while (fgets(line, sizeof line, f)) {
    if (strncmp(line, key, n) == 0 && line[n] == ':') {
      value = strtol(line + n + 1, NULL, 10);
      break;
    }
  }
  fclose(f);
  return value;
}

static double cpu_ms(pid_t pid) {
  char path[64];
  snprintf(path, sizeof path, "/proc/%d/schedstat", (int)pid);
  FILE *f = fopen(path, "r");
  if (!f) return -1;
  unsigned long long ns = 0;
  const int got = fscanf(f, "%llu", &ns);
  fclose(f);
  return got == 1 ? ns / 1e6 : -1;
}

/* The program runs in a process group of its own, so that whatever it started
 * (or a wrapper such as strace started) ends with it. */
static void end_child(pid_t pid) {
  kill(-pid, SIGTERM);
  for (int i = 0; i < 200; i++) {
    if (waitpid(pid, NULL, WNOHANG) == pid) {
      kill(-pid, SIGKILL);
      return;
    }
    usleep(10000);
  }
  kill(-pid, SIGKILL);
  waitpid(pid, NULL, 0);
}

int main(int argc, char **argv) {
  int settle_ms = 300, timeout_ms = 20000, opt;
  while ((opt = getopt(argc, argv, "+s:t:")) != -1) {
    if (opt == 's') settle_ms = atoi(optarg);
    else if (opt == 't') timeout_ms = atoi(optarg);
    else die("usage: first_frame [-s SETTLE_MS] [-t TIMEOUT_MS] PROGRAM [ARGS...]");
  }
  if (optind >= argc) die("usage: first_frame [-s SETTLE_MS] [-t TIMEOUT_MS] PROGRAM [ARGS...]");

  Display *dpy = XOpenDisplay(NULL);
  if (!dpy) die("cannot open the display");
  int damage_event, damage_error;
  if (!XDamageQueryExtension(dpy, &damage_event, &damage_error)) die("the X server has no DAMAGE");
  XSetErrorHandler(ignore_x_error);
  Window root = DefaultRootWindow(dpy);
  XSelectInput(dpy, root, SubstructureNotifyMask);
  /* Damage is watched on the root, which sees what is drawn in every window below
   * it, from before the program starts: a window created, mapped and drawn before
   * this client could react to its creation still cannot be drawn in unseen. */
  XDamageCreate(dpy, root, XDamageReportRawRectangles);
  XSync(dpy, False);

  /* The child stamps the time just before its exec here, so fork's cost and the
   * parent's scheduling stay out of the figure; a close-on-exec pipe tells the
   * parent whether the exec itself failed. */
  double *exec_stamp = mmap(NULL, sizeof *exec_stamp, PROT_READ | PROT_WRITE,
                            MAP_SHARED | MAP_ANONYMOUS, -1, 0);
  if (exec_stamp == MAP_FAILED) die("mmap failed");
  int report[2];
  if (pipe2(report, O_CLOEXEC) != 0) die("pipe failed");

  pid_t pid = fork();
  if (pid < 0) die("fork failed");
  if (pid == 0) {
    close(report[0]);
    close(ConnectionNumber(dpy)); /* the child opens its own connection */
    setpgid(0, 0);
    *exec_stamp = now_ms();
    execvp(argv[optind], argv + optind);
    int err = errno;
    if (write(report[1], &err, sizeof err) < 0) _exit(127);
    _exit(127);
  }
  setpgid(pid, pid); /* whichever of the two runs first */
  close(report[1]);
  int exec_errno = 0;
  if (read(report[0], &exec_errno, sizeof exec_errno) == (ssize_t)sizeof exec_errno) {
    waitpid(pid, NULL, 0);
    fprintf(stderr, "first_frame: cannot run %s: %s\n", argv[optind], strerror(exec_errno));
    return 2;
  }
  close(report[0]);
  const double t_exec = *exec_stamp;

  /* Top-level windows the program creates, with their place on the root. */
  struct { Window id; int x, y, w, h; } wins[MAX_CANDIDATES];
  int n_wins = 0, shown = -1;
  double t_map = -1, t_frame = -1;
  const int fd = ConnectionNumber(dpy);
  const double deadline = now_ms() + timeout_ms;

  while (t_frame < 0) {
    if (!XPending(dpy)) {
      struct pollfd p = {fd, POLLIN, 0};
      int left = (int)(deadline - now_ms());
      if (left <= 0) break;
      if (poll(&p, 1, left > 100 ? 100 : left) <= 0) {
        if (waitpid(pid, NULL, WNOHANG) == pid) {
          kill(-pid, SIGKILL);
          die("the program ended before drawing its window");
        }
        continue;
      }
    }
    XEvent ev;
    XNextEvent(dpy, &ev);
    const double t = now_ms();
    if (ev.type == CreateNotify && ev.xcreatewindow.parent == root) {
      if (n_wins == MAX_CANDIDATES) continue;
      XCreateWindowEvent *c = &ev.xcreatewindow;
      wins[n_wins].id = c->window;
      wins[n_wins].x = c->x;
      wins[n_wins].y = c->y;
      wins[n_wins].w = c->width + 2 * c->border_width;
      wins[n_wins].h = c->height + 2 * c->border_width;
      n_wins++;
    } else if (ev.type == ConfigureNotify && ev.xconfigure.event == root) {
      XConfigureEvent *c = &ev.xconfigure;
      for (int i = 0; i < n_wins; i++) {
        if (wins[i].id == c->window) {
          wins[i].x = c->x;
          wins[i].y = c->y;
          wins[i].w = c->width + 2 * c->border_width;
          wins[i].h = c->height + 2 * c->border_width;
        }
      }
    } else if (ev.type == MapNotify && ev.xmap.event == root && shown < 0) {
      for (int i = 0; i < n_wins; i++) {
        XWindowAttributes attrs;
        /* An input-only window never holds pixels: not the one to wait for. */
        if (wins[i].id == ev.xmap.window && XGetWindowAttributes(dpy, wins[i].id, &attrs) &&
            attrs.class == InputOutput) {
          shown = i;
          t_map = t;
        }
      }
    } else if (ev.type == damage_event + XDamageNotify && shown >= 0) {
      const XDamageNotifyEvent *de = (const XDamageNotifyEvent *)&ev;
      const XRectangle *a = &de->area;
      if (a->x < wins[shown].x + wins[shown].w && wins[shown].x < a->x + a->width &&
          a->y < wins[shown].y + wins[shown].h && wins[shown].y < a->y + a->height) {
        t_frame = t;
      }
    }
  }
  if (t_frame < 0) {
    end_child(pid);
    die(shown < 0 ? "no window was mapped in time" : "the window was never drawn in time");
  }

  usleep((useconds_t)settle_ms * 1000);
  const long hwm = status_kb(pid, "VmHWM"), rss = status_kb(pid, "VmRSS");
  const double cpu = cpu_ms(pid);
  end_child(pid);
  if (hwm < 0) die("the program ended before its memory could be read");
  printf("frame_ms=%.3f map_ms=%.3f hwm_kb=%ld rss_kb=%ld cpu_ms=%.3f\n", t_frame - t_exec,
         t_map - t_exec, hwm, rss, cpu);
  XCloseDisplay(dpy);
  return 0;
}
