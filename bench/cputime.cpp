// Times two commands side by side: round after round, A then B, each with
// its standard output sent to the same regular file, and prints the median
// CPU time (user + system) of each in microseconds.
//
//   navlog_cputime ROUNDS OUT -- A... -- B...

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

long run_once(char *const *argv, const char *out) {
    pid_t pid = fork();
    if (pid == 0) {
        int fd = open(out, O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (fd < 0 || dup2(fd, 1) < 0)
            _exit(126);
        execvp(argv[0], argv);
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    if (pid < 0 || wait4(pid, &status, 0, &usage) < 0 || !WIFEXITED(status) ||
        WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "navlog_cputime: %s failed\n", argv[0]);
        std::exit(1);
    }
    auto us = [](const timeval &t) { return t.tv_sec * 1000000L + t.tv_usec; };
    return us(usage.ru_utime) + us(usage.ru_stime);
}

long median(std::vector<long> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

}  // namespace

int main(int argc, char *argv[]) {
    if (argc < 6 || std::strcmp(argv[3], "--") != 0) {
        std::fprintf(stderr, "usage: navlog_cputime ROUNDS OUT -- A... -- B...\n");
        return 2;
    }
    int rounds = std::atoi(argv[1]);
    const char *out = argv[2];
    std::vector<char *> a, b;
    std::vector<char *> *cur = &a;
    for (int i = 4; i < argc; ++i) {
        if (std::strcmp(argv[i], "--") == 0 && cur == &a)
            cur = &b;
        else
            cur->push_back(argv[i]);
    }
    if (rounds < 1 || a.empty() || b.empty()) {
        std::fprintf(stderr, "usage: navlog_cputime ROUNDS OUT -- A... -- B...\n");
        return 2;
    }
    a.push_back(nullptr);
    b.push_back(nullptr);
    std::vector<long> ta, tb;
    for (int i = 0; i < rounds; ++i) {
        ta.push_back(run_once(a.data(), out));
        tb.push_back(run_once(b.data(), out));
    }
    std::printf("%ld %ld\n", median(ta), median(tb));
}
