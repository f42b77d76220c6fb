// Loaded into navlog-export by a test (LD_PRELOAD): the first time the
// program looks up the name $NAVLOG_RACE_NAME and finds nothing there, a
// link of that name to $NAVLOG_RACE_TARGET appears at once, as if another
// program made it between the program's check and its replacement of the
// file. The window is then hit on every run, not by luck of timing.
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace {

bool done = false;

bool names_the_target(const char *path) {
    const char *name = std::getenv("NAVLOG_RACE_NAME");
    if (done || name == nullptr || path == nullptr)
        return false;
    const char *slash = std::strrchr(path, '/');
    return std::strcmp(slash != nullptr ? slash + 1 : path, name) == 0;
}

// After a look-up that found nothing, the link appears.
int after(int result, int folder, const char *path) {
    if (result != 0 && errno == ENOENT && names_the_target(path)) {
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
    return after(real(path, st), AT_FDCWD, path);
}

extern "C" int lstat(const char *path, struct stat *st) {
    static auto real = next<int (*)(const char *, struct stat *)>("lstat");
    return after(real(path, st), AT_FDCWD, path);
}

extern "C" int fstatat(int folder, const char *path, struct stat *st, int flags) {
    static auto real = next<int (*)(int, const char *, struct stat *, int)>("fstatat");
    return after(real(folder, path, st, flags), folder, path);
}
