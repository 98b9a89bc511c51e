// Wall time of whole short processes, several commands measured in turn (A, B, C, A,
// B, C, ...) so that a machine that slows down or speeds up weighs on all alike.
//   curveview-bench-spawn RUNS NAME CMD ARG... [";" NAME CMD ARG...]...
// Each run starts the command (posix_spawn, output to /dev/null) and waits for it; a run
// that does not end with status 0 stops the benchmark. Prints, for each NAME,
// "NAME_ms median min max" over the RUNS runs, after one untimed warm-up run each, and for
// each NAME after the first, "FIRST_over_NAME median min max" of the ratios of the runs
// made one after the other (the first's run k over this one's run k).
#define _GNU_SOURCE
#include <fcntl.h>
#include <spawn.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

extern char** environ;

static double Now(void) {
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return (double)t.tv_sec * 1e3 + (double)t.tv_nsec / 1e6;
}

static int Ascending(const void* a, const void* b) {
    const double x = *(const double*)a, y = *(const double*)b;
    return (x > y) - (x < y);
}

// One run of argv; its wall time in ms, or -1 when it failed.
static double Run(char** argv) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    const double start = Now();
    pid_t pid;
    if (posix_spawn(&pid, argv[0], &actions, NULL, argv, environ) != 0) return -1;
    int status = 0;
    if (waitpid(pid, &status, 0) != pid) return -1;
    const double took = Now() - start;
    posix_spawn_file_actions_destroy(&actions);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? took : -1;
}

int main(int argc, char** argv) {
    if (argc < 4) {
        fprintf(stderr, "usage: %s RUNS NAME CMD ARG... [\";\" NAME CMD ARG...]...\n", argv[0]);
        return 2;
    }
    const int runs = atoi(argv[1]);
    char** names[64];
    char** commands[64];
    int count = 0;
    for (int i = 2; i < argc && count < 64;) {
        names[count] = &argv[i];
        commands[count] = &argv[i + 1];
        int j = i + 1;
        while (j < argc && strcmp(argv[j], ";") != 0)
            ++j;
        argv[j < argc ? j : argc] = NULL;
        ++count;
        i = j + 1;
    }
    double* times = calloc((size_t)(runs * count), sizeof *times);
    if (!times || runs < 1) return 2;
    for (int r = -1; r < runs; ++r)
        for (int c = 0; c < count; ++c) {
            const double t = Run(commands[c]);
            if (t < 0) {
                fprintf(stderr, "%s: %s failed\n", argv[0], *names[c]);
                return 1;
            }
            if (r >= 0) times[c * runs + r] = t;
        }
    double* ratios = calloc((size_t)runs, sizeof *ratios);
    if (!ratios) return 2;
    for (int c = 1; c < count; ++c) {
        for (int r = 0; r < runs; ++r)
            ratios[r] = times[r] / times[c * runs + r];
        qsort(ratios, (size_t)runs, sizeof *ratios, Ascending);
        const double median =
            runs % 2 ? ratios[runs / 2] : (ratios[runs / 2 - 1] + ratios[runs / 2]) / 2;
        printf("%s_over_%s %.3f %.3f %.3f\n", *names[0], *names[c], median, ratios[0],
               ratios[runs - 1]);
    }
    free(ratios);
    for (int c = 0; c < count; ++c) {
        double* t = times + c * runs;
        qsort(t, (size_t)runs, sizeof *t, Ascending);
        const double median = runs % 2 ? t[runs / 2] : (t[runs / 2 - 1] + t[runs / 2]) / 2;
        printf("%s_ms %.3f %.3f %.3f\n", *names[c], median, t[0], t[runs - 1]);
    }
    free(times);
    return 0;
}
