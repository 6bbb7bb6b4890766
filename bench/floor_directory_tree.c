/* The floor of the directory tree benchmark: the same file-system work in a
 * plain C loop. Expand: list the folder, then for each visible sub-folder
 * open it and read entries until its first visible sub-folder. FindPath: the
 * same for each of the 10 levels on the way down. Prints the best of N runs
 * in milliseconds: "expand <ms>" and "findpath <ms>".
 * Usage: floor_directory_tree <bench tree root> [runs] */
#define _GNU_SOURCE
#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

static int is_folder(int dirfd, const struct dirent* de) {
    struct stat st;
    if (de->d_type == DT_DIR)
        return 1;
    if (de->d_type != DT_UNKNOWN)
        return 0;
    return fstatat(dirfd, de->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(st.st_mode);
}

static int has_subfolder(int parentfd, const char* name) {
    int fd = openat(parentfd, name, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return 0;
    DIR* dir = fdopendir(fd);
    if (!dir) {
        close(fd);
        return 0;
    }
    int found = 0;
    struct dirent* de;
    while (!found && (de = readdir(dir)) != NULL)
        found = de->d_name[0] != '.' && is_folder(fd, de);
    closedir(dir);
    return found;
}

/* Lists the folder and probes each visible sub-folder; returns the count. */
static long expand(const char* path) {
    DIR* dir = opendir(path);
    if (!dir)
        return -1;
    int fd = dirfd(dir);
    long count = 0;
    struct dirent* de;
    while ((de = readdir(dir)) != NULL) {
        if (de->d_name[0] == '.' || !is_folder(fd, de))
            continue;
        count += 1 + has_subfolder(fd, de->d_name);
    }
    closedir(dir);
    return count;
}

static double now_ms(void) {
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

int main(int argc, char** argv) {
    if (argc < 2) {
        fprintf(stderr, "usage: %s <bench tree root> [runs]\n", argv[0]);
        return 2;
    }
    int runs = argc > 2 ? atoi(argv[2]) : 5;
    char big[4096], level[4096];
    snprintf(big, sizeof big, "%s/home/Desktop/big", argv[1]);
    double best_expand = 1e30, best_find = 1e30;
    long sink = 0;
    for (int r = 0; r <= runs; ++r) { /* run 0 warms the cache */
        double t0 = now_ms();
        sink += expand(big);
        double t1 = now_ms();
        snprintf(level, sizeof level, "%s/home/Desktop", argv[1]);
        sink += expand(level);
        size_t n = strlen(level);
        n += (size_t)snprintf(level + n, sizeof level - n, "/chain");
        for (int l = 1; l <= 10; ++l) {
            sink += expand(level);
            n += (size_t)snprintf(level + n, sizeof level - n, "/l%d", l);
        }
        double t2 = now_ms();
        if (r > 0 && t1 - t0 < best_expand)
            best_expand = t1 - t0;
        if (r > 0 && t2 - t1 < best_find)
            best_find = t2 - t1;
    }
    printf("expand %.3f\nfindpath %.3f\nsink %ld\n", best_expand, best_find, sink);
    return 0;
}
