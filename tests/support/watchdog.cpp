/*
 * Arm stores the message and descriptor, then sets a SIGALRM handler and the alarm. When it fires,
 * the handler writes the message and a newline, then ends the process with status 124.
 */
#include "watchdog.h"

#include <signal.h>
#include <unistd.h>

#include <cstring>

namespace watchdog {

namespace {

const char* volatile g_message = "watchdog: no progress, giving up";
volatile int g_fd = 2;

void OnAlarm(int) {
    const char* message = g_message;
    (void)!write(g_fd, message, std::strlen(message));
    (void)!write(g_fd, "\n", 1);
    _exit(124);
}

}  // namespace

void Arm(unsigned seconds, const char* message, int fd) {
    g_message = message;
    g_fd = fd;
    struct sigaction action = {};
    action.sa_handler = OnAlarm;
    sigemptyset(&action.sa_mask);
    sigaction(SIGALRM, &action, nullptr);
    alarm(seconds);
}

}  // namespace watchdog
