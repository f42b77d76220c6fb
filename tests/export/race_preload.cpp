// Loaded into navlog-export by a test (LD_PRELOAD): once the program has
// looked up the name $NAVLOG_RACE_NAME and found nothing there as many
// times as $NAVLOG_RACE_AFTER says, and then once more, a link of that name
// to $NAVLOG_RACE_TARGET appears at once, as if another program made it
// right after that look-up. The window is then hit on every run, not by
// luck of timing.
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace {

bool done = false;
int misses = 0;

bool names_the_target(const char *path) {
    const char *name = std::getenv("NAVLOG_RACE_NAME");
    if (done || name == nullptr || path == nullptr)
        return false;
    const char *slash = std::strrchr(path, '/');
    return std::strcmp(slash != nullptr ? slash + 1 : path, name) == 0;
}

// After a look-up that found nothing, the link appears.
int looked_up(int result, int folder, const char *path) {
    const char *after = std::getenv("NAVLOG_RACE_AFTER");
    if (result != 0 && errno == ENOENT && names_the_target(path) &&
        misses++ == (after != nullptr ? std::atoi(after) : 0)) {
        done = true;
        int error = errno;
        if (const char *target = std::getenv("NAVLOG_RACE_TARGET"))
            ::symlinkat(target, folder, path);
        errno = error;
    }
    return result;
}

template <class F> F next(const char *name) {
    return reinterpret_cast<F>(::dlsym(RTLD_NEXT, name));
}

}  // namespace

extern "C" int stat(const char *path, struct stat *st) {
    static auto real = next<int (*)(const char *, struct stat *)>("stat");
    return looked_up(real(path, st), AT_FDCWD, path);
}

extern "C" int lstat(const char *path, struct stat *st) {
    static auto real = next<int (*)(const char *, struct stat *)>("lstat");
    return looked_up(real(path, st), AT_FDCWD, path);
}

extern "C" int fstatat(int folder, const char *path, struct stat *st, int flags) {
    static auto real = next<int (*)(int, const char *, struct stat *, int)>("fstatat");
    return looked_up(real(folder, path, st, flags), folder, path);
}
