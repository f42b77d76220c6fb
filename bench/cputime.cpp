// Times two commands side by side: round after round, A then B, each with
// its standard output sent to the same regular file, and prints the median
// CPU time (user + system) of each in microseconds, then the median, the
// least and the greatest of the rounds' ratios A / B.
//
//   navlog_cputime ROUNDS OUT -- A... -- B...
//
// The parent empties the file before each run, so that neither command is
// charged for throwing away the other's output, and keeps both on the one
// processor it started on.

#include <fcntl.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

long run_once(char *const *argv, int out) {
    if (ftruncate(out, 0) != 0 || lseek(out, 0, SEEK_SET) != 0) {
        std::perror("navlog_cputime: cannot empty the output file");
        std::exit(1);
    }
    pid_t pid = fork();
    if (pid == 0) {
        if (dup2(out, 1) < 0)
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

template <typename T> T median(std::vector<T> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

[[noreturn]] void usage() {
    std::fprintf(stderr, "usage: navlog_cputime ROUNDS OUT -- A... -- B...\n");
    std::exit(2);
}

}  // namespace

int main(int argc, char *argv[]) {
    if (argc < 6 || std::strcmp(argv[3], "--") != 0)
        usage();
    int rounds = std::atoi(argv[1]);
    int out = open(argv[2], O_WRONLY | O_CREAT, 0644);
    if (out < 0) {
        std::perror(argv[2]);
        return 1;
    }
    std::vector<char *> a, b;
    std::vector<char *> *cur = &a;
    for (int i = 4; i < argc; ++i) {
        if (std::strcmp(argv[i], "--") == 0 && cur == &a)
            cur = &b;
        else
            cur->push_back(argv[i]);
    }
    if (rounds < 1 || a.empty() || b.empty())
        usage();
    a.push_back(nullptr);
    b.push_back(nullptr);
    // Both commands run on the processor the harness starts on: a run that
    // the scheduler moves, or that shares its processor's caches with
    // other work, measures the machine more than the program.
    cpu_set_t one;
    CPU_ZERO(&one);
    int cpu = sched_getcpu();
    if (cpu >= 0) {
        CPU_SET(cpu, &one);
        sched_setaffinity(0, sizeof one, &one);
    }
    std::vector<long> ta, tb;
    std::vector<double> ratios;
    for (int i = 0; i < rounds; ++i) {
        ta.push_back(run_once(a.data(), out));
        tb.push_back(run_once(b.data(), out));
        // A clock tick can make a run read 0; such a round has no ratio.
        if (tb.back() > 0)
            ratios.push_back(static_cast<double>(ta.back()) / static_cast<double>(tb.back()));
    }
    if (ratios.empty()) {
        std::fprintf(stderr, "navlog_cputime: B took no measurable time\n");
        return 1;
    }
    std::printf("%ld %ld %.3f %.3f %.3f\n", median(ta), median(tb), median(ratios),
                *std::min_element(ratios.begin(), ratios.end()),
                *std::max_element(ratios.begin(), ratios.end()));
}
